// codecs.cpp - the UPER and OER encoders and decoders of a module: for every type one
// encoder template and one decoder template, written against the codec adapters of
// <libasn1/asn1_generated.hpp> and instantiated for both codecs; the C functions of the
// assigned types run them over the caller's buffer.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "gen/gen.hpp"
#include "gen/names.hpp"
#include "gen/support.hpp"

namespace asn1gen {

namespace {

// A literal of type std::int64_t / std::uint64_t.
std::string i64(Int v) {
    // The most negative value cannot be spelled as a literal: C++ reads a minus sign applied to
    // 9223372036854775808, which does not fit a signed 64-bit type. The macro stands in for that
    // one value; -5, for instance, becomes std::int64_t{-5LL}.
    if (v == kI64Min) return "INT64_MIN";
    return "std::int64_t{" + decimal(v) + "LL}";
}
std::string u64(Int v) { return decimal(v) + "ULL"; }
// Callers pass 0xffffffff for a missing upper bound, so an absent bound and one too large for 32
// bits both come out as ASN1_UNBOUNDED, while 64 becomes "64u".
std::string u32(std::uint64_t v) { return v >= 0xffffffffu ? "ASN1_UNBOUNDED" : std::to_string(v) + "u"; }

// C string literal of an ASN.1 name (identifiers need no escapes).
std::string quoted(const std::string &s) { return "\"" + s + "\""; }

// Gives the class number written into a CHOICE's tag table. The numbers are those of the tag class
// bits in BER; private tags take the default branch.
unsigned tag_class(TagClass c) {
    switch (c) {
        case TagClass::universal:
            return 0;
        case TagClass::application:
            return 1;
        case TagClass::context:
            return 2;
        default:
            return 3;
    }
}

// Writes the codec part of one module's C++ unit as text. Each type's bodies are built as strings
// first, while the constants they refer to go into out_ or pending_defaults_, so a constant stands
// ahead of the templates that name it.
class CodecWriter {
public:
    // Keeps references to all four arguments, which must therefore outlive the writer. The
    // namespace name is derived from the module name and is used again by entries() to qualify its
    // calls.
    CodecWriter(const Model &model, const Module &m, const Names &names, std::string &out)
        : model_(model), m_(m), names_(names), out_(out), ns_("asn1gen_" + Names::ident(m.name)) {}

    // The templates go into the module's namespace first and the C functions after it, since the
    // latter call the former by qualified name.
    void write() {
        out_ += "\n// ---- UPER and OER codecs ----\n\n#include <libasn1/asn1_generated.hpp>\n\n";
        out_ += "namespace " + ns_ + " {\n\nusing asn1::kernel::Why;\n\n";
        // Every type this module's types reach, theirs from other modules included (their
        // templates live in each unit that uses them), in the order their parts need.
        for (const Type &t : model_.types)
            if (t.module == m_.name) visit(t.id);
        out_ += "}  // namespace " + ns_ + "\n\n";
        entries();
    }

private:
    const Type &type(TypeId id) const { return model_.type(id); }
    std::string ctype(TypeId id) const { return names_.type(id); }
    // Definitions and calls both take their names from here and from dec(), so a change of the
    // naming scheme stays consistent across all bodies.
    std::string enc(TypeId id) const { return "enc_" + ctype(id); }
    std::string dec(TypeId id) const { return "dec_" + ctype(id); }

    // Lists the types held directly by t: root components, the components of all additions, then
    // the element of a list. Duplicates may appear and are harmless, because visit() skips a type
    // it has seen. Scalars and strings give an empty list.
    std::vector<TypeId> parts(const Type &t) const {
        std::vector<TypeId> out;
        for (const Component &c : t.root) out.push_back(c.type);
        for (const Addition &a : t.additions)
            for (const Component &c : a.components) out.push_back(c.type);
        if (t.element != kNoType) out.push_back(t.element);
        return out;
    }

    // Depth-first walk that defines a type after its parts. If A holds B and C, and B holds C, the
    // output order is C, B, A, and the second arrival at C returns at once.
    void visit(TypeId id) {
        if (done_.count(id) != 0) return;
        // Marked before the parts are walked, not after, so a type that reaches itself ends the
        // recursion instead of repeating it without end.
        done_.insert(id);
        for (const TypeId p : parts(type(id))) visit(p);
        define(type(id));
    }

    // The call of a part's encoder or decoder, its refusal handed up with its name.
    static std::string guarded(const std::string &call, const std::string &who, const std::string &adapter,
                               bool index = false) {
        // The call's text must use the same adapter whose err is named here: inside an open type
        // that is "in", outside it "e" or "d". `who` is pasted as a C++ expression, so a name has
        // to arrive already quoted.
        return "if (const Why w = " + call +
               "; w != Why::none) [[unlikely]]\n        return asn1::gen::" + (index ? "enter_index(" : "enter(") +
               adapter + ".err, w, " + who + ");\n";
    }

    // Emits everything for one type in a fixed order: constants and tables, then the encoder
    // template, then the decoder template. The helpers called in the switch may append tables to
    // out_ at once, but they only return the bodies, which are written last.
    void define(const Type &t) {
        const std::string c = ctype(t.id);
        out_ += "// " + t.name + "\n";
        std::string e_body, d_body;
        // Tell whether a body mentions its parameters. When it does not, the parameter is left
        // unnamed below, so the generated code has no unused parameter.
        bool e_uses = true, d_uses = true;
        switch (t.kind) {
            case Kind::boolean:
                e_body = "return e.boolean(v);\n";
                // The value is read into a local and copied to v only after the read succeeded.
                d_body =
                    "bool x = false;\n    if (const Why w = d.boolean(x); w != Why::none) return w;\n    v = x;\n    "
                    "return Why::none;\n";
                break;
            case Kind::null:
                e_body = "return Why::none;\n";
                // NULL carries no content, so nothing is read from d; v is still set, to give the
                // caller a defined value.
                d_body = "v = 0;\n    return Why::none;\n";
                e_uses = false;
                d_uses = false;
                break;
            case Kind::integer:
                integer(t, e_body, d_body);
                break;
            case Kind::enumerated:
                enumerated(t, e_body, d_body);
                break;
            case Kind::bit_string:
            case Kind::octet_string:
            case Kind::char_string:
            case Kind::open_type:
                string(t, e_body, d_body);
                break;
            case Kind::sequence:
            case Kind::set:
                // SET shares this path with SEQUENCE: components are written and read in the order
                // in which t.root holds them, so that order must already be the one the encoding
                // wants.
                sequence(t, e_body, d_body);
                break;
            case Kind::sequence_of:
            case Kind::set_of:
                list(t, e_body, d_body);
                break;
            case Kind::choice:
                choice(t, e_body, d_body);
                break;
        }
        // Constants collected by imported_default() while the bodies were built are written here,
        // ahead of the templates that refer to them, and the buffer is emptied so the next type
        // does not repeat them.
        out_ += pending_defaults_;
        pending_defaults_.clear();
        // Scalars and strings are forced inline (a field or two of the adapter); a constructed
        // type is left to the compiler, which inlines it where it is used once and calls it
        // where it is used often: forcing every type inline into every type that holds it
        // repeats whole subtrees in each entry function.
        const bool constructed = t.kind == Kind::sequence || t.kind == Kind::set || t.kind == Kind::choice ||
                                 t.kind == Kind::sequence_of || t.kind == Kind::set_of;
        const std::string attr = constructed ? "inline" : "LIBASN1_INLINE";
        // Both templates are noexcept and report failure through the returned Why, so a body must
        // return on every path; each helper closes its text with a return or with a switch whose
        // branches all return.
        out_ += "template <class E>\n" + attr + " Why " + enc(t.id) + "(E &" + (e_uses ? "e" : "") + ", const " + c +
                " &" + (e_uses ? "v" : "") + ") noexcept {\n    " + e_body + "}\n";
        out_ += "template <class D>\n" + attr + " Why " + dec(t.id) + "(D &" + (d_uses ? "d" : "") + ", " + c +
                " &v) noexcept {\n    " + d_body + "}\n\n";
    }

    // INTEGER: the form its constraint asks for; the member's C type takes every value the
    // decoder gives (names.cpp picks it from the same range).
    void integer(const Type &t, std::string &e, std::string &d) const {
        // Picks one adapter function from the bounds and the extension marker, and uses the same
        // function name and template arguments in both directions. INTEGER (0..255) gives
        // int_bounded with 0 and 255; INTEGER (0..18446744073709551615) gives uint_bounded, as its
        // upper bound passes the signed range.
        const ValueRange &r = t.range;
        const std::string c = ctype(t.id);
        std::string member, vt = "std::int64_t", targs;
        if (!r.extensible && r.lb && r.ub) {
            // Only an upper bound above the signed 64-bit maximum needs the unsigned form; a range
            // such as 0..100 stays signed although it has no negative value.
            if (*r.ub > kI64Max) {
                member = "uint_bounded";
                vt = "std::uint64_t";
                targs = u64(*r.lb) + ", " + u64(*r.ub);
            } else {
                member = "int_bounded";
                targs = i64(*r.lb) + ", " + i64(*r.ub);
            }
        } else if (!r.extensible && r.lb) {
            // With no upper bound, a lower bound of zero or more selects the unsigned form, so
            // values above the signed maximum can still be carried.
            if (*r.lb >= 0) {
                member = "uint_semi";
                vt = "std::uint64_t";
                targs = u64(*r.lb);
            } else {
                member = "int_semi";
                targs = i64(*r.lb);
            }
        } else if (r.extensible && r.lb && r.ub && *r.ub <= kI64Max) {
            member = "int_ext";
            targs = i64(*r.lb) + ", " + i64(*r.ub);
        } else if (r.extensible && r.lb && !r.ub) {
            member = "int_ext_semi";
            targs = i64(*r.lb);
        } else {
            // This form takes no bounds, so targs stays empty and the call below is written
            // without template arguments.
            member = "int_unconstrained";
        }
        // The adapter's type is a template parameter in the generated code, so a member called
        // with explicit template arguments needs the word "template" before its name; without it
        // the "<" would be parsed as a comparison.
        const std::string call = targs.empty() ? member : "template " + member + "<" + targs + ">";
        e = "return e." + call + "(static_cast<" + vt + ">(v));\n";
        // The adapter works on a 64-bit variable, whatever the width of the member's C type; the
        // narrowing cast relies on that type having been picked from the same range.
        d = vt + " x = 0;\n    if (const Why w = d." + call + "(x); w != Why::none) return w;\n    v = static_cast<" +
            c + ">(x);\n    return Why::none;\n";
    }

    // Builds one table of values, root items first and additions after them, and a switch from
    // each C enumerator to its position in that table. With root items a(0), b(5) and addition
    // c(9) the table is {0, 5, 9}, c maps to index 2, and the template arguments are <2u, true,
    // 1u>.
    void enumerated(const Type &t, std::string &e, std::string &d) {
        const std::string c = ctype(t.id);
        const std::string table = "values_" + c;
        const std::size_t nroot = t.root_items.size(), nadd = t.addition_items.size();
        out_ += "inline constexpr std::int64_t " + table + "[] = {";
        std::string cases;
        std::uint32_t index = 0;
        // The index runs on from the root items into the additions. Both lists must keep the
        // model's order, because the table, the cases and the index handed to the codec all depend
        // on it.
        for (const auto *items : {&t.root_items, &t.addition_items})
            for (const Enumerator &it : *items) {
                out_ += std::to_string(it.value) + "LL, ";
                cases += "        case " + names_.item(t.id, it.name) +
                         ":\n            i = " + std::to_string(index++) + ";\n            break;\n";
            }
        out_ += "};\n";
        const std::string targs = "<" + std::to_string(nroot) + "u, " + (t.extensible ? "true" : "false") + ", " +
                                  std::to_string(nadd) + "u>";
        // The call passes both the index and the numeric value, since PER codes an enumerated item
        // by index and OER by value. The unknown item of an extensible type has no case, so it is
        // refused like any other value outside the list.
        e = "std::uint32_t i = 0;\n    switch (v) {\n" + cases +
            "        default:\n            return asn1::gen::note_text(e.err, Why::constraint, e.bit_at(), \"item\", "
            "static_cast<std::uint64_t>(v), " +
            std::to_string(nroot + nadd) + ");\n    }\n    return e.template enumerated" + targs +
            "(i, static_cast<std::int64_t>(v));\n";
        // For an extensible type `unknown` is tested before the table is used, so i is not taken
        // as an index when the item was not recognised.
        d = "std::uint32_t i = 0;\n    bool unknown = false;\n    if (const Why w = d.template enumerated" + targs +
            "(" + table + ", i, unknown); w != Why::none) return w;\n    v = " +
            (t.extensible ? "unknown ? " + names_.item_unknown(t.id) + " : " : std::string()) + "static_cast<" + c +
            ">(" + table + "[i]);\n    return Why::none;\n";
    }

    // The alphabet constant of a known-multiplier string.
    std::string alphabet(const Type &t) {
        // Octets taken by one stored character: 2 for BMP, 4 for universal, 1 for the rest. It is
        // used only for an alphabet built from a constraint; the library's own constants are
        // returned without it.
        const char *width = t.chars == CharKind::bmp ? "2" : t.chars == CharKind::universal ? "4" : "1";
        if (!t.alphabet.present) {
            switch (t.chars) {
                case CharKind::visible:
                    return "asn1::alpha::visible";
                case CharKind::numeric:
                    return "asn1::alpha::numeric";
                case CharKind::printable:
                    return "asn1::alpha::printable";
                case CharKind::bmp:
                    return "asn1::alpha::bmp";
                case CharKind::universal:
                    return "asn1::alpha::universal";
                default:
                    return "asn1::alpha::ia5";
            }
        }
        // The constant is named after the type and written to out_ immediately, which puts it
        // before the templates because define() holds the bodies back until later.
        const std::string name = "alphabet_" + ctype(t.id);
        const auto &rs = t.alphabet.ranges;
        // A single range needs only its ends: "A".."Z" in a one-octet string becomes range(65u,
        // 90u, 1). Several ranges are spelled out code by code instead.
        if (rs.size() == 1) {
            out_ += "inline constexpr ASN1_Alphabet " + name + " = asn1::alpha::range(" + std::to_string(rs[0].first) +
                    "u, " + std::to_string(rs[0].second) + "u, " + width + ");\n";
        } else {
            out_ += "inline constexpr std::uint32_t codes_" + ctype(t.id) + "[] = {";
            std::uint32_t n = 0;
            // The 64-bit counter lets a range ending at 0xffffffff finish, where a 32-bit one
            // would wrap to zero and loop forever. Ranges 48..49 and 65..66 give the codes 48, 49,
            // 65, 66 and n = 4.
            for (const auto &[lo, hi] : rs)
                for (std::uint64_t x = lo; x <= hi; ++x, ++n) out_ += std::to_string(x) + "u,";
            out_ += "};\ninline constexpr ASN1_Alphabet " + name + " = asn1::alpha::list(codes_" + ctype(t.id) + ", " +
                    std::to_string(n) + "u, " + width + ");\n";
        }
        return name;
    }

    // Handles everything stored as a count plus an array. Two limits are kept apart: the SIZE
    // constraint goes to the adapter as template arguments, while the storage of the C type is
    // tested in the encoder's own text and passed to the decoder as the room available.
    void string(const Type &t, std::string &e, std::string &d) {
        // At least one unit, because C++ has no arrays of length zero; an upper bound of zero is
        // still carried by the size arguments.
        const std::uint32_t cap = std::max<std::uint32_t>(1, names_.capacity(t));
        // SIZE (1..64) becomes "<1u, 64u, false>", and a string without a SIZE upper bound gets
        // ASN1_UNBOUNDED in second place.
        const SizeRange &s = t.size;
        const std::string size =
            "<" + u32(s.lb) + ", " + u32(s.ub ? *s.ub : 0xffffffffu) + ", " + (s.extensible ? "true" : "false") + ">";
        std::string units = std::to_string(cap);
        // Bit strings are stored in whole octets, so the room is rounded up to a multiple of eight
        // bits: a capacity of 12 bits gives 16.
        if (t.kind == Kind::bit_string) units = std::to_string(std::uint64_t{8} * ((cap + 7) / 8));
        // A count past the storage is refused before any octet of it is read.
        const std::string over = "if (v.count > " + units +
                                 "u) [[unlikely]]\n        return asn1::gen::note_text(e.err, Why::constraint, "
                                 "e.bit_at(), \"size\", v.count, " +
                                 units + ");\n    ";
        switch (t.kind) {
            case Kind::bit_string:
                if (!t.named_numbers.empty()) {
                    // named bits: written without trailing zero bits, then lengthened with zero
                    // bits to the size's lower bound (from a copy of at least a word, which the
                    // transfers may read whole)
                    // (a count past the capacity is refused as the check refuses it, though the
                    // storage's last octet may hold a few more bits)
                    e = "if (v.count > " + std::to_string(cap) +
                        "u) [[unlikely]]\n        return asn1::gen::note_text(e.err, Why::constraint, e.bit_at(), "
                        "\"size\", v.count, " +
                        std::to_string(cap) + ");\n    ";
                    // From here n, not v.count, is the length to write. It can be shorter than the
                    // count, when trailing zero bits are dropped, or longer, when the lower bound
                    // asks for more.
                    e += "const std::uint32_t n = asn1::gen::named_bits_length(v.bits, v.count, " + u32(s.lb) +
                         ");\n    ";
                    // Only a lower bound above zero can make n exceed the count. The copy has room
                    // for that bound in octets but at least 8: a bound of 100 bits gives 13
                    // octets, a bound of 9 gives 8 rather than 2.
                    if (s.lb > 0)
                        e += "if (n > v.count) {\n        std::uint8_t z[" +
                             std::to_string(std::max<std::uint64_t>(8, (std::uint64_t{s.lb} + 7) / 8)) +
                             "] = {};\n        asn1::gen::zero_extend_bits(v.bits, v.count, z, n);\n        return "
                             "e.template bits" +
                             size + "(z, n);\n    }\n    ";
                    // When no lengthening is needed the caller's own bits are written, cut to n.
                    e += "return e.template bits" + size + "(v.bits, n);\n";
                } else {
                    e = over + "return e.template bits" + size + "(v.bits, v.count);\n";
                }
                // Named bits make no difference to the decoder: it takes the bits as they come,
                // and the room is given in bits, not octets.
                d = "return d.template bits" + size + "(v.bits, " + units + "u, v.count);\n";
                break;
            case Kind::octet_string:
                e = over + "return e.template octets" + size + "(v.data, v.count);\n";
                d = "return d.template octets" + size + "(v.data, " + units + "u, v.count);\n";
                break;
            case Kind::open_type:
                // An open type passes no size arguments; its content is limited by the storage
                // alone.
                e = over + "return e.open_octets(v.data, v.count);\n";
                d = "return d.open_octets(v.data, " + units + "u, v.count);\n";
                break;
            default:
                // Counts of a UTF-8 string are octets, while an ASN.1 SIZE counts characters, so
                // the size arguments are not handed on here. The casts are needed because the data
                // member holds plain char.
                if (t.chars == CharKind::utf8) {
                    e = over + "return e.utf8(reinterpret_cast<const std::uint8_t *>(v.data), v.count);\n";
                    d = "return d.utf8(reinterpret_cast<std::uint8_t *>(v.data), " + units + "u, v.count);\n";
                } else {
                    const std::string a = alphabet(t);
                    // Dropping the "<" of the size text lets the alphabet go in front: "<1u, 64u,
                    // false>" becomes "<alphabet_X, 1u, 64u, false>" for a type X with its own
                    // alphabet.
                    const std::string targs = "<" + a + ", " + size.substr(1);
                    e = over + "return e.template chars" + targs + "(v.data, v.count);\n";
                    d = "return d.template chars" + targs + "(v.data, " + units + "u, v.count);\n";
                }
                break;
        }
    }

    // The DEFAULT value of component `c` of `owner`: the constant emit_support defines in
    // the owner's module; for a type of another module (whose constants are private to its
    // file), a scalar default as a literal.
    std::string default_of(const Type &owner, const Component &c) const {
        // Returns a C++ expression, not a value. It is used twice for a component: in the
        // encoder's test against the default and in the decoder's assignment when the component is
        // absent.
        const Type &ct = type(c.type);
        if (owner.module != m_.name && c.default_value) {
            const Value &v = model_.values.at(*c.default_value);
            if (ct.kind == Kind::boolean) return v.boolean ? "true" : "false";
            // The literal's signedness follows the member's C type, as Names decides it, so the
            // cast around it does not change the value.
            if (ct.kind == Kind::integer)
                return "static_cast<" + ctype(ct.id) + ">(" +
                       (Names::int_unsigned(ct) ? u64(v.integer) : i64(v.integer)) + ")";
            if (ct.kind == Kind::enumerated) return names_.item(ct.id, v.identifier);
            if (const std::string k = imported_default(owner, c); !k.empty()) return k;
        }
        return names_.default_value(owner.id, c.name);
    }

    // A string DEFAULT of a type of another module, as a constant of this file's own
    // (written once, before the templates that use it); empty for other forms.
    std::string imported_default(const Type &owner, const Component &c) const {
        // Besides returning the name it queues the definition on first use, through the mutable
        // members. The name joins owner and component, so two components of the same type with
        // different defaults get separate constants.
        const Type &ct = type(c.type);
        const Value &v = model_.values.at(*c.default_value);
        const std::string name = "default_" + ctype(owner.id) + "_" + Names::ident(c.name);
        // Several calls for one component are normal, as both directions ask for it and members()
        // runs twice over an addition group; only the first call adds a definition.
        if (emitted_defaults_.count(name) != 0) return name;
        std::string items;
        std::uint64_t count = 0;
        auto octet = [&](std::uint32_t x) { items += std::to_string(x & 0xffu) + "u, "; };
        if (ct.kind == Kind::octet_string && v.form == Value::Form::octets) {
            for (std::uint8_t o : v.octets) octet(o);
            count = v.octets.size();
        } else if (ct.kind == Kind::bit_string && v.form == Value::Form::bits) {
            for (std::uint8_t o : v.octets) octet(o);
            // The count of a bit string is in bits although the items are octets: 12 bits give a
            // count of 12 and two items.
            count = v.nbits;
        } else if (ct.kind == Kind::char_string && v.form == Value::Form::chars) {
            const bool wide = ct.chars == CharKind::bmp || ct.chars == CharKind::universal;
            // UTF-8 text is stored as octets, so the characters are expanded first: the single
            // character U+00E9 becomes 195 and 169, with a count of 2.
            const std::vector<std::uint32_t> units =
                ct.chars == CharKind::utf8 ? support::utf8_octets(v.chars) : v.chars;
            for (std::uint32_t u : units) {
                // Narrow units are cast because brace initialization rejects a constant that does
                // not fit the element type, and 195 does not fit a signed char.
                items += wide ? std::to_string(u) + "u, " : "static_cast<char>(" + std::to_string(u) + "), ";
                ++count;
            }
        } else {
            // Returns before anything is queued or recorded; default_of() sees the empty name and
            // goes on to its general case.
            return "";
        }
        // The initializer assumes that the C type holds the count first and the array second. An
        // octet string of 10 and 11 gives {2u, {10u, 11u, }}; array elements not listed are zero.
        pending_defaults_ +=
            "static const " + ctype(ct.id) + " " + name + " = {" + std::to_string(count) + "u, {" + items + "}};\n";
        emitted_defaults_.insert(name);
        return name;
    }

    // The test that a DEFAULT component differs from its default (it is then written).
    std::string differs(const Type &owner, const Component &c, const std::string &obj) const {
        // The resulting expression is true when the component must be written. It is evaluated
        // once, in the preamble, and its result then steers the encoding through the presence bit.
        const Type &ct = type(c.type);
        const std::string def = default_of(owner, c);
        const std::string m = obj + "." + Names::member(c.name);
        switch (ct.kind) {
            case Kind::boolean:
            case Kind::integer:
            case Kind::enumerated:
            case Kind::null:
                return "!(" + m + " == " + def + ")";
            default:
                if (owner.module != m_.name &&
                    (ct.kind == Kind::octet_string || ct.kind == Kind::bit_string || ct.kind == Kind::char_string)) {
                    // (the other module's equal functions of inline types are its own)
                    const std::string data = ct.kind == Kind::bit_string ? "bits" : "data";
                    // memcmp wants octets: bits are rounded up, so 12 bits compare 2 octets, and
                    // characters are multiplied by their width, so 3 BMP characters compare 6.
                    const std::string units = ct.kind == Kind::bit_string
                                                  ? "(" + m + ".count + 7u) / 8u"
                                                  : m + ".count * sizeof " + m + "." + data + "[0]";
                    // The counts are compared first, so memcmp runs only when both sides have the
                    // same length and the default's length bounds the read.
                    return "!(" + m + ".count == " + def + ".count && std::memcmp(" + m + "." + data + ", " + def +
                           "." + data + ", " + units + ") == 0)";
                }
                return "!" + names_.function(ct.id, "equal") + "(&" + m + ", &" + def + ")";
        }
    }

    // The root components (or an addition group's) after their preamble of `ext`; the
    // adapter is `a`. Writes both directions.
    void members(const Type &t, const std::vector<Component> &comps, bool ext, bool in_group, const std::string &obj,
                 const std::string &ae, const std::string &ad, std::string &e, std::string &d) const {
        // Appends to e and d and leaves the block it opens unclosed; the caller adds the final
        // return and the brace. That lets the same text serve as the rest of a function body or as
        // the body of a lambda for an addition group.
        std::vector<std::string> bit;  // presence tests, one per OPTIONAL / DEFAULT component
        for (const Component &c : comps) {
            const std::string m = obj + "." + Names::member(c.name);
            // DEFAULT is tested before OPTIONAL. In an addition group such a component also has a
            // presence flag, so it is written only if that flag is set and the value differs from
            // the default; in the root the comparison alone decides.
            if (c.default_value)
                bit.push_back(in_group ? obj + "." + Names::presence(c.name) + " && " + differs(t, c, obj)
                                       : differs(t, c, obj));
            else if (c.optional)
                bit.push_back(obj + "." + Names::presence(c.name));
        }
        const std::size_t nopt = bit.size();
        // Rounded up to whole octets, so 9 tests need 2, and never below 1, since an array needs
        // at least one element.
        const std::string bytes = std::to_string(std::max<std::size_t>(1, (nopt + 7) / 8));
        e += "{\n    std::uint8_t pre[" + bytes + "] = {};\n";
        // Bits are filled from the most significant end of each octet: test 9 sets pre[1] with the
        // mask 64.
        for (std::size_t i = 0; i < nopt; ++i)
            e += "    if (" + bit[i] + ") pre[" + std::to_string(i / 8) + "] |= " + std::to_string(0x80u >> (i % 8)) +
                 "u;\n";
        if (ext) e += "    const bool extended = " + extended_test(t, obj) + ";\n";
        // The preamble goes out before any component, which is why all presence tests are
        // collected first.
        e += "    if (const Why w = " + ae + ".preamble(" + (ext ? "true, extended" : "false, false") + ", pre, " +
             std::to_string(nopt) + "u); w != Why::none) return w;\n";
        d += "{\n    std::uint8_t pre[" + bytes + "] = {};\n    bool extended = false;\n";
        d += "    if (const Why w = " + ad + ".preamble(" + (ext ? "true" : "false") + ", pre, " +
             std::to_string(nopt) + "u, extended); w != Why::none) return w;\n";
        // Counts the presence bits a second time. It must advance for the same components as the
        // loop that filled `bit`, or every later component would read another one's bit.
        std::size_t i = 0;
        for (const Component &c : comps) {
            const std::string m = obj + "." + Names::member(c.name);
            const std::string call_e = enc(c.type) + "(" + ae + ", " + m + ")";
            const std::string call_d = dec(c.type) + "(" + ad + ", " + m + ")";
            const std::string who = quoted(c.name);
            if (c.default_value || c.optional) {
                // The encoder checks the bit it has just written instead of repeating the test, so
                // what the preamble announces and what follows cannot differ.
                const std::string present =
                    "(pre[" + std::to_string(i / 8) + "] & " + std::to_string(0x80u >> (i % 8)) + "u) != 0";
                ++i;
                e += "    if (" + present + ") {\n        " + guarded(call_e, who, ae) + "    }\n";
                if (c.default_value) {
                    // An absent DEFAULT component is filled in with its default, so the caller
                    // finds a usable value whether or not it was sent.
                    d += "    if (" + present + ") {\n        " + guarded(call_d, who, ad) + "    } else {\n        " +
                         m + " = " + default_of(t, c) + ";\n    }\n";
                    // Set in both cases, since the component has a value once its group has
                    // arrived.
                    if (in_group) d += "    " + obj + "." + Names::presence(c.name) + " = true;\n";
                } else {
                    // The flag is stored for present and absent alike, so no flag is left over
                    // from earlier contents of the caller's structure.
                    d += "    " + obj + "." + Names::presence(c.name) + " = " + present + ";\n";
                    d += "    if (" + present + ") {\n        " + guarded(call_d, who, ad) + "    }\n";
                }
            } else {
                e += "    " + guarded(call_e, who, ae);
                d += "    " + guarded(call_d, who, ad);
                // A mandatory component has no presence bit, yet in a group it has a flag, because
                // a group as a whole may be missing.
                if (in_group) d += "    " + obj + "." + Names::presence(c.name) + " = true;\n";
            }
        }
        if (!ext) d += "    (void)extended;\n";
    }

    // An addition present in the value: a group when any of its components is.
    static std::string addition_present(const Addition &ad, const std::string &obj) {
        // Relies on every component of an addition having a presence flag, mandatory ones in a
        // group included. For a group of a and b the test joins their two flags with "||".
        std::string s;
        for (const Component &c : ad.components) s += (s.empty() ? "" : " || ") + obj + "." + Names::presence(c.name);
        return s.empty() ? "false" : "(" + s + ")";
    }
    // True when something must follow the root: kept unknown additions or any known one. A value
    // decoded from a newer sender therefore sets the extension bit again when it is encoded.
    std::string extended_test(const Type &t, const std::string &obj) const {
        std::string s = obj + ".unknown.size != 0";
        for (const Addition &ad : t.additions) s += " || " + addition_present(ad, obj);
        return s;
    }

    // Writes the root through members(), then, for an extensible type, the additions: a bitmap
    // followed by one open type for each addition present. Additions that the decoder did not know
    // are kept in v.unknown and put back by the encoder.
    void sequence(const Type &t, std::string &e, std::string &d) const {
        const bool ext = t.extensible;
        // With no components and no extension marker nothing in the bodies mentions v, so this
        // keeps it from being an unused parameter.
        if (t.root.empty() && t.additions.empty() && !ext) {
            e = "(void)v;\n    ";
            d = "(void)v;\n    ";
        }
        members(t, t.root, ext, false, "v", "e", "d", e, d);
        if (ext && t.additions.empty()) {
            // No additions known: the ones kept from a reader go through one helper per codec.
            e += "    if (extended) return asn1::gen::put_unknown_additions(e, v.unknown);\n";
            // Cleared even when no extensions follow, otherwise leftovers in the caller's
            // structure would be taken for additions on the next encoding.
            d += "    v.unknown.size = 0;\n    v.unknown.codec = 0;\n";
            d += "    if (extended) return asn1::gen::get_unknown_additions(d, v.unknown);\n";
        } else if (ext) {
            const std::size_t na = t.additions.size();
            // Encoder: the bitmap (known additions, then the unknown ones kept by this codec)
            // and an open type per present addition.
            e += "    if (extended) {\n";
            // Unknown additions are kept as encoded octets, which mean something only to the codec
            // that read them. Encoding through the other codec is refused instead of passing on
            // octets in the wrong rules.
            e += "        if (v.unknown.size != 0 && v.unknown.codec != E::kCodec) [[unlikely]]\n"
                 "            return asn1::gen::note(e.err, Why::argument, e.bit_at());\n";
            // n begins as the number of known additions and is passed on to unknown_bitmap(), so
            // the bitmap written below can cover more than the types known here.
            e += "        std::uint8_t bm[asn1::gen::kBitmapRoom / 8] = {};\n        std::uint32_t n = " +
                 std::to_string(na) + "u;\n";
            for (std::size_t i = 0; i < na; ++i)
                e += "        if " + addition_present(t.additions[i], "v") + " bm[" + std::to_string(i / 8) +
                     "] |= " + std::to_string(0x80u >> (i % 8)) + "u;\n";
            e += "        if (!asn1::gen::unknown_bitmap(v.unknown, bm, n)) [[unlikely]]\n"
                 "            return asn1::gen::note(e.err, Why::argument, e.bit_at());\n";
            e += "        if (const Why w = e.ext_bitmap(bm, n); w != Why::none) return w;\n";
            // `u` holds the next kept addition and `at` the place to go on from; `more` turns
            // false when there are none left.
            e += "        std::uint32_t at = 0;\n        asn1::gen::UnknownEntry u{};\n"
                 "        bool more = asn1::gen::unknown_addition(v.unknown, at, u);\n";
            e += "        for (std::uint32_t i = 0; i < n; ++i) {\n";
            // Merges two sources in index order: an unknown addition is written when its key comes
            // up, anything else goes through the switch. This needs the kept entries in ascending
            // key order, since only the next one is compared.
            e += "            if (more && u.key == i) {\n"
                 "                if (const Why w = e.open_octets(u.data, u.len); w != Why::none) return w;\n"
                 "                more = asn1::gen::unknown_addition(v.unknown, at, u);\n                continue;\n"
                 "            }\n";
            e += "            if ((bm[i >> 3] & (0x80u >> (i & 7u))) == 0) continue;\n";
            e += "            switch (i) {\n";
            for (std::size_t i = 0; i < na; ++i) {
                const Addition &ad = t.additions[i];
                e += "                case " + std::to_string(i) + ": {\n";
                std::string who = quoted(ad.components.empty() ? "" : ad.components[0].name);
                std::string body_e, body_d;
                if (!ad.group) {
                    const Component &c = ad.components.at(0);
                    body_e = "return " + enc(c.type) + "(in, v." + Names::member(c.name) + ");\n";
                    // The body is a generic lambda because the adapter that open() passes in need
                    // not have the type of the outer one; everything inside must write through
                    // `in`.
                    e += "                    if (const Why w = e.open([&](auto &in) noexcept { " + body_e +
                         " }); w != Why::none) [[unlikely]]\n                        return asn1::gen::enter(e.err, "
                         "w, " +
                         who + ");\n";
                } else {
                    std::string ge, gd;
                    // members() always writes both directions; only the encoder text is used here,
                    // and the decoder loop below calls it again for the other half. The group has
                    // a preamble of its own but no extension bit.
                    members(t, ad.components, false, true, "v", "in", "in", ge, gd);
                    // The refusal is returned as it is: the component inside has already added its
                    // name, and the group has none to add.
                    e += "                    if (const Why w = e.open([&](auto &in) noexcept " + ge +
                         "    return Why::none;\n}); w != Why::none) [[unlikely]]\n                        return w;\n";
                }
                e += "                    break;\n                }\n";
            }
            e += "                default:\n                    break;\n            }\n        }\n    }\n";
            // Decoder: every addition absent unless the bitmap says otherwise.
            d += "    v.unknown.size = 0;\n    v.unknown.codec = 0;\n";
            // The flags are cleared before the extension bit is looked at, so a message without
            // extensions also leaves every addition marked absent.
            for (const Addition &ad : t.additions)
                for (const Component &c : ad.components) d += "    v." + Names::presence(c.name) + " = false;\n";
            d += "    if (extended) {\n";
            d += "        std::uint8_t bm[asn1::gen::kBitmapRoom / 8] = {};\n        std::uint32_t n = 0;\n";
            d += "        if (const Why w = d.ext_bitmap(bm, asn1::gen::kBitmapRoom, n); w != Why::none) return w;\n";
            // Hands over the sender's bitmap length beside the number known here; a refusal ends
            // the decoding before any addition is read.
            d += "        if (!asn1::gen::keep_bitmap_length(v.unknown, D::kCodec, n, " + std::to_string(na) +
                 "u)) [[unlikely]]\n            return asn1::gen::note(d.err, Why::constraint, d.bit_at());\n";
            d += "        for (std::uint32_t i = 0; i < n; ++i) {\n";
            d += "            if ((bm[i >> 3] & (0x80u >> (i & 7u))) == 0) continue;\n";
            d += "            switch (i) {\n";
            for (std::size_t i = 0; i < na; ++i) {
                const Addition &ad = t.additions[i];
                d += "                case " + std::to_string(i) + ": {\n";
                if (!ad.group) {
                    const Component &c = ad.components.at(0);
                    d += "                    if (const Why w = d.open([&](auto &in) noexcept { return " + dec(c.type) +
                         "(in, v." + Names::member(c.name) +
                         "); }); w != Why::none) [[unlikely]]\n                        return asn1::gen::enter(d.err, "
                         "w, " +
                         quoted(c.name) + ");\n";
                    // Set only after the addition was decoded in full; on a refusal the generated
                    // code has returned before this.
                    d += "                    v." + Names::presence(c.name) + " = true;\n";
                } else {
                    std::string ge, gd;
                    members(t, ad.components, false, true, "v", "in", "in", ge, gd);
                    d += "                    if (const Why w = d.open([&](auto &in) noexcept " + gd +
                         "    return Why::none;\n}); w != Why::none) [[unlikely]]\n                        return w;\n";
                }
                d += "                    break;\n                }\n";
            }
            // The cases cover every known index, so this branch takes the newer ones. With 2 known
            // additions and a bitmap marking 0 and 3, index 0 is decoded by its case and index 3
            // is kept with its number as key.
            d +=
                "                default:\n                    if (const Why w = asn1::gen::keep_unknown(d, v.unknown, "
                "i); w != Why::none) return w;\n                    break;\n            }\n        }\n    }\n";
        }
        e += "    return Why::none;\n}\n";
        d += "    return Why::none;\n}\n";
        // (members() opened a block of its own: the function's brace closes after it)
    }

    // Both directions work in parts, since PER splits a long count into fragments: count() gives
    // the first part, count_next() each further one, and `more` tells whether another follows. A
    // short list is a single pass.
    void list(const Type &t, std::string &e, std::string &d) const {
        const std::uint32_t cap = std::max<std::uint32_t>(1, names_.capacity(t));
        const SizeRange &s = t.size;
        const std::string lb = u32(s.lb), ub = u32(s.ub ? *s.ub : 0xffffffffu);
        const std::string size = "<" + lb + ", " + ub + ", " + (s.extensible ? "true" : "false") + ">";
        // The index i runs on across the parts. If 70000 items are to be written and the first
        // part is 65536 with `more` set, count_next() is called with the 4464 still left, and the
        // inner loop goes on from item 65536.
        e = "if (v.count > " + std::to_string(cap) +
            "u) [[unlikely]]\n        return asn1::gen::note_text(e.err, Why::constraint, e.bit_at(), \"count\", "
            "v.count, " +
            std::to_string(cap) +
            ");\n    std::uint32_t part = 0, i = 0;\n    bool more = false;\n    if (const Why w = e.template count" +
            size +
            "(v.count, part, more); w != Why::none) return w;\n    for (;;) {\n        for (const std::uint32_t end = "
            "i + part; i < end; ++i)\n            if (const Why w = " +
            enc(t.element) +
            "(e, v.items[i]); w != Why::none) [[unlikely]]\n                return asn1::gen::enter_index(e.err, w, "
            "i);\n        if (!more) return Why::none;\n        if (const Why w = e.count_next(v.count - i, part, "
            "more); w != Why::none) return w;\n    }\n";
        std::string final_check, test;
        // A lower bound of zero gets no test, as an unsigned total cannot be below it. SIZE
        // (2..10) yields "total < 2u || total > 10u". An extensible size gets no test at all,
        // because counts outside its root are allowed.
        if (!s.extensible && s.lb > 0) test = "total < " + lb;
        if (!s.extensible && s.ub) test += (test.empty() ? "" : " || ") + std::string("total > ") + ub;
        // Placed after the loop because the total is known only when the last part has been read.
        if (!test.empty())
            final_check = "    if (" + test +
                          ") [[unlikely]]\n        return asn1::gen::note_text(d.err, Why::constraint, d.bit_at(), "
                          "\"count\", total, " +
                          ub + ");\n";
        // The room test compares part with what is left, not total + part with the capacity, so it
        // cannot overflow; total never exceeds the capacity, so the subtraction cannot wrap
        // either. With capacity 10, total 8 and part 5, 5 > 2 is refused and 13 is reported,
        // summed in 64 bits. v.count is set only at the end.
        d = "std::uint32_t part = 0, total = 0;\n    bool more = false;\n    if (const Why w = d.template count" +
            size + "(part, more); w != Why::none) return w;\n    for (;;) {\n        if (part > " +
            std::to_string(cap) +
            "u - total) [[unlikely]]\n            return asn1::gen::note_text(d.err, Why::constraint, d.bit_at(), "
            "\"count\", std::uint64_t{total} + part, " +
            std::to_string(cap) +
            ");\n        for (const std::uint32_t end = total + part; total < end; ++total)\n            if (const Why "
            "w = " +
            dec(t.element) +
            "(d, v.items[total]); w != Why::none) [[unlikely]]\n                return "
            "asn1::gen::enter_index(d.err, w, total);\n        if (!more) break;\n        if (const Why w = "
            "d.count_next(part, more); w != Why::none) return w;\n    }\n" +
            final_check + "    v.count = total;\n    return Why::none;\n";
    }

    // An alternative is identified by its position in `alts`, root ones first and additions after
    // them. The tag table, the case numbers and the template arguments all use that numbering, so
    // they must be built from the same list.
    void choice(const Type &t, std::string &e, std::string &d) {
        const std::string c = ctype(t.id);
        std::vector<const Component *> alts;
        for (const Component &a : t.root) alts.push_back(&a);
        for (const Addition &ad : t.additions)
            for (const Component &a : ad.components) alts.push_back(&a);
        const std::size_t nroot = t.root.size(), nadd = alts.size() - nroot;
        const std::string targs = "<" + std::to_string(nroot) + "u, " + (t.extensible ? "true" : "false") + ", " +
                                  std::to_string(nadd) + "u>";
        const std::string tags = "tags_" + c;
        out_ += "inline constexpr asn1::gen::Tag " + tags + "[] = {";
        for (const Component *a : alts) {
            // An alternative without a tag of its own, such as an untagged CHOICE inside this one,
            // is represented by the smallest tag recorded for it.
            const Tag &tg = a->tag.present ? a->tag : a->smallest;
            out_ += "{" + std::to_string(tag_class(tg.cls)) + "u, " + std::to_string(tg.number) + "u}, ";
        }
        // Keeps the table from having no elements, which C++ does not allow.
        if (alts.empty()) out_ += "{0u, 0u}";
        out_ += "};\n";
        e = "switch (v.choice) {\n";
        d = "std::uint32_t i = 0, key = 0;\n    bool unknown = false;\n    if (const Why w = d.template choice" +
            targs + "(" + tags + ", i, unknown, key); w != Why::none) return w;\n";
        if (t.extensible) {
            d += "    v.unknown.size = 0;\n    v.unknown.codec = 0;\n";
            // Handled before the switch, as i names no known alternative here. The content is kept
            // under its key, and v.choice tells the caller that it was not understood.
            d += "    if (unknown) {\n        v.choice = " + names_.choice_unknown(t.id) +
                 ";\n        return asn1::gen::keep_unknown(d, v.unknown, key);\n    }\n";
        } else {
            d += "    (void)unknown;\n    (void)key;\n";
        }
        d += "    switch (i) {\n";
        for (std::size_t i = 0; i < alts.size(); ++i) {
            const Component &a = *alts[i];
            const std::string m = "v.value." + Names::member(a.name);
            const std::string who = quoted(a.name);
            // The encoder passes the position and the tag together, because PER selects an
            // alternative by index and OER by tag.
            e += "        case " + names_.choice_item(t.id, a.name) +
                 ":\n            if (const Why w = e.template choice" + targs + "(" + std::to_string(i) + "u, " + tags +
                 "[" + std::to_string(i) + "]); w != Why::none) return w;\n";
            d += "        case " + std::to_string(i) + ":\n            v.choice = " + names_.choice_item(t.id, a.name) +
                 ";\n";
            // Root alternatives are coded directly; additions are wrapped in an open type, whose
            // length lets an older reader step over one it does not know.
            if (i < nroot) {
                e += "            " + guarded(enc(a.type) + "(e, " + m + ")", who, "e") +
                     "            return Why::none;\n";
                d += "            " + guarded(dec(a.type) + "(d, " + m + ")", who, "d") +
                     "            return Why::none;\n";
            } else {
                e +=
                    "            " +
                    guarded("e.open([&](auto &in) noexcept { return " + enc(a.type) + "(in, " + m + "); })", who, "e") +
                    "            return Why::none;\n";
                d +=
                    "            " +
                    guarded("d.open([&](auto &in) noexcept { return " + dec(a.type) + "(in, " + m + "); })", who, "d") +
                    "            return Why::none;\n";
            }
        }
        // Writes back an alternative kept by the decoder. It is refused if another codec kept it
        // or if no entry can be read from v.unknown, which covers a caller who selects this item
        // without content.
        if (t.extensible)
            e += "        case " + names_.choice_unknown(t.id) +
                 ": {\n            asn1::gen::UnknownEntry u{};\n            std::uint32_t at = 0;\n            if "
                 "(v.unknown.codec != E::kCodec || !asn1::gen::unknown_at(v.unknown, at, u)) [[unlikely]]\n          "
                 "      return asn1::gen::note(e.err, Why::argument, e.bit_at());\n            if (const Why w = "
                 "e.template choice_unknown" +
                 targs +
                 "(u.key); w != Why::none) return w;\n            return e.open_octets(u.data, u.len);\n        }\n";
        // Catches a selector outside the listed items, for example in a structure the caller
        // filled in wrongly.
        e += "        default:\n            return asn1::gen::note_text(e.err, Why::constraint, e.bit_at(), "
             "\"alternative\", static_cast<std::uint64_t>(v.choice), " +
             std::to_string(alts.size()) + ");\n    }\n";
        // Every branch of the switch returns, so this also closes the function: an index without a
        // case is refused as malformed.
        d += "        default:\n            return asn1::gen::note(d.err, Why::malformed, d.bit_at());\n    }\n";
    }

    // Writes four C functions per type, encode and decode for each of the two codecs. Only the
    // types listed in m_.types get them; types reached in other modules have templates here but no
    // entry functions.
    void entries() {
        out_ += "extern \"C\" {\n\n";
        for (const TypeId id : m_.types) {
            const std::string c = ctype(id);
            for (const char *codec : {"uper", "oer"}) {
                const std::string cs = codec;
                const std::string E = cs == "uper" ? "asn1::gen::UperEnc" : "asn1::gen::OerEnc";
                const std::string D = cs == "uper" ? "asn1::gen::UperDec" : "asn1::gen::OerDec";
                out_ += "ASN1_Refusal " + names_.function(id, ("encode_" + cs).c_str()) + "(const " + c +
                        " *v, uint8_t *buf, size_t size, size_t *len, ASN1_Error *err) {\n";
                // Tested before anything dereferences v, in the decoder as well, where the reset
                // at the end would also need it.
                out_ += "    if (v == nullptr) return asn1::gen::refuse_argument(err);\n";
                // encoder() reports an unusable argument through r, in which case the function
                // returns before the template runs.
                out_ += "    ASN1_Refusal r = ASN1_ACCEPTED;\n    " + E + " e = asn1::gen::encoder<" + E +
                        ">(buf, size, len, err, r);\n    if (r != ASN1_ACCEPTED) return r;\n";
                out_ += "    return asn1::gen::encoded(e, " + ns_ + "::" + enc(id) + "(e, *v), len);\n}\n";
                out_ += "ASN1_Refusal " + names_.function(id, ("decode_" + cs).c_str()) + "(" + c +
                        " *v, const uint8_t *buf, size_t len, size_t *used, ASN1_Error *err) {\n";
                out_ += "    if (v == nullptr) return asn1::gen::refuse_argument(err);\n";
                out_ += "    ASN1_Refusal r = ASN1_ACCEPTED;\n    " + D + " d = asn1::gen::decoder<" + D +
                        ">(buf, len, err, r);\n";
                // Unlike the encoder, a refusal while setting up does not return at once, so that
                // it too passes through the reset below.
                out_ += "    if (r == ASN1_ACCEPTED) r = asn1::gen::decoded(d, " + ns_ + "::" + dec(id) +
                        "(d, *v), used);\n";
                // On any refusal the whole structure is put back to its initial state, so the
                // caller never sees a half-decoded value. This is what allows the templates to
                // write straight into v and stop anywhere.
                out_ += "    if (r != ASN1_ACCEPTED) [[unlikely]]\n        " + names_.function(id, "init") +
                        "(v);\n    return r;\n}\n";
            }
        }
        out_ += "\n}  // extern \"C\"\n";
    }

    const Model &model_;
    const Module &m_;
    const Names &names_;
    std::string &out_;
    std::string ns_;
    // Types already defined in this unit; visit() consults it, so each template is written once
    // however many types share the part.
    std::set<TypeId> done_;
    // Mutable, like the buffer below, because the const functions that write bodies add to it on
    // the way.
    mutable std::set<std::string> emitted_defaults_;
    mutable std::string pending_defaults_;  // constants made while a type's bodies are written
};

}  // namespace

// Appends to `out`. A new writer for each call means that no record of defined types or constants
// carries over, so each module's unit gets its own copy of every template it needs.
void emit_codecs(const Model &model, const Module &m, const Names &names, std::string &out) {
    CodecWriter(model, m, names, out).write();
}

}  // namespace asn1gen
