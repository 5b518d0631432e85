// support.cpp - the support section of a module's implementation file: for every type of the
// module an initialiser, an equality and a constraint check (assigned types with the
// prototypes of the header, inline ones as static functions of the same names), the constants
// of DEFAULT values that the codecs use, and the definitions of the value assignments.
#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>

#include "gen/gen.hpp"
#include "gen/names.hpp"
#include "gen/support.hpp"

namespace asn1gen {

namespace support {

__extension__ typedef unsigned __int128 UInt;

// The value must fit the 64-bit type the literal is for, and be at least 0 when as_unsigned is
// set, since nothing is tested here. The lowest int64_t needs its own spelling: C++ reads a minus
// sign as an operator on a positive literal, and 9223372036854775808 does not fit a long long.
// Negative literals are put in parentheses so that they can stand inside larger expressions.
std::string int_literal(Int v, bool as_unsigned) {
    if (as_unsigned) return decimal(v) + "ULL";
    if (v == -(static_cast<Int>(1) << 63)) return "(-9223372036854775807LL - 1)";
    if (v < 0) return "(" + decimal(v) + "LL)";
    return decimal(v) + "LL";
}

// Only the low eight bits count, so 0x141 gives "0x41". The mask also bounds the text to four
// characters and the terminator, which the buffer holds with room to spare.
std::string hex_byte(std::uint32_t b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(b & 0xffu));
    return buf;
}

// A missing bound is written as the ASN.1 keyword, so a lower bound of 0 without an upper one
// gives "0..MAX". The result goes into the format strings that refuse() writes; it holds no
// percent sign or quote that would need escaping there.
std::string bounds_text(const std::optional<Int> &lb, const std::optional<Int> &ub) {
    return (lb ? decimal(*lb) : std::string("MIN")) + ".." + (ub ? decimal(*ub) : std::string("MAX"));
}

std::string size_text(const SizeRange &s) {
    return std::to_string(s.lb) + ".." + (s.ub ? std::to_string(*s.ub) : std::string("MAX"));
}

// The namespace carries the module's name so that the helper functions of several modules can be
// compiled in one unit without defining the same name twice.
std::string module_ns(const std::string &module) { return "asn1gen_" + Names::ident(module); }

// The kinds whose values same() can compare in place, without calling an equal function. NULL is
// among them, but same() answers for it before it asks here.
bool scalar(const Type &t) {
    return t.kind == Kind::boolean || t.kind == Kind::null || t.kind == Kind::integer || t.kind == Kind::enumerated;
}

// Looks one level deep: the direct components and list elements of the given types, not the parts
// of those parts. Types come out in the order they are first met, without duplicates, so the
// result does not depend on how a set orders its entries.
std::vector<TypeId> foreign_parts(const Model &model, const std::string &module, const std::vector<TypeId> &types) {
    std::vector<TypeId> out;
    std::set<TypeId> seen;
    const auto note = [&](TypeId p) {
        if (model.type(p).module != module && seen.insert(p).second) out.push_back(p);
    };
    for (const TypeId id : types) {
        const Type &t = model.type(id);
        for (const Component &c : t.root) note(c.type);
        for (const Addition &a : t.additions)
            for (const Component &c : a.components) note(c.type);
        if (t.element != kNoType) note(t.element);
    }
    return out;
}

// Keeps the order of the model and takes assigned and inline types alike; callers that treat the
// two differently must test Type::assigned themselves.
std::vector<TypeId> module_types(const Model &model, const Module &m) {
    std::vector<TypeId> out;
    for (const Type &t : model.types)
        if (t.module == m.name) out.push_back(t.id);
    return out;
}

// The octets come back in the same element type as the code points, so initializer() can handle
// either list as the units of a string.
std::vector<std::uint32_t> utf8_octets(const std::vector<std::uint32_t> &chars) {
    std::vector<std::uint32_t> o;
    for (const std::uint32_t c : chars) append_utf8(o, c);
    return o;
}

}  // namespace support

namespace {

using namespace support;

// Writes the support section of one module by appending text to out_. write() fixes the order of
// the parts; the methods below it each produce one piece, and the per-type ones switch on
// Type::kind. The code they generate works together as well: init copies the constants that
// defaults() wrote, and equal and check call the functions of a type's parts. A new kind therefore
// needs a case in initializer, equal and check, and in needs_init and init too if all zero octets
// are not its starting value.
class SupportWriter {
public:
    SupportWriter(const Model &model, const Module &m, const Names &names, std::string &out)
        : model_(model), m_(m), names_(names), out_(out), ns_(module_ns(m.name)) {}

    // The order of the output matters. Helpers come first because the function bodies use them,
    // then prototypes of the inline types' functions, because a body may call the function of a
    // part that is defined further down. The DEFAULT constants must precede the bodies too, since
    // init names them.
    void write() {
        // The module's types, and the inline types of other modules that they hold (an alias
        // of another module's type holds that type's inline components): the functions of
        // inline types are static, so every file that needs them has its own copy, under a
        // guard that keeps one copy when several modules are compiled as one unit.
        std::vector<TypeId> types = module_types(model_, m_);
        // Seeding the set with the module's own types keeps the loop below from adding one of them
        // a second time.
        std::set<TypeId> seen(types.begin(), types.end());
        // The list grows while it is walked, so that parts of parts are found too: a foreign
        // inline list whose element is an inline SEQUENCE brings in both. The loop must go by
        // index, as push_back may move the vector's storage and would leave iterators dangling.
        // parts() returns a vector of its own, which the push does not touch.
        for (std::size_t i = 0; i < types.size(); ++i)
            for (const TypeId p : parts(model_.type(types[i]))) {
                const Type &u = model_.type(p);
                // Assigned types of other modules are left out because their functions are not
                // static: they are defined once, with their own module, and a second definition
                // here would clash at link time.
                if (u.module != m_.name && !u.assigned && seen.insert(p).second) types.push_back(p);
            }
        out_ +=
            "// ---- support: initialisers, equality, constraint checks, constants ----\n\n#include "
            "<libasn1/asn1_generated.hpp>\n\n";
        helpers();
        bool any_inline = false;
        for (const TypeId id : types) {
            const Type &t = model_.type(id);
            if (t.assigned) continue;
            if (!any_inline) out_ += "// the functions of the types written inline in others\n";
            any_inline = true;
            const std::string c = names_.type(id);
            // These prototypes stand outside the guards used further down, as C++ allows a
            // function to be declared repeatedly but defined once. The attribute is there because
            // a static function that nothing calls would otherwise draw a warning.
            out_ += "[[maybe_unused]] static void " + fn(id, "init") + "(" + c + " *v);\n";
            out_ += "[[maybe_unused]] static bool " + fn(id, "equal") + "(const " + c + " *a, const " + c + " *b);\n";
            out_ +=
                "[[maybe_unused]] static ASN1_Refusal " + fn(id, "check") + "(const " + c + " *v, ASN1_Error *err);\n";
        }
        if (any_inline) out_ += "\n";
        defaults(types);
        values();
        for (const TypeId id : types) {
            const Type &t = model_.type(id);
            const std::string guard = "ASN1GEN_SUPPORT_" + names_.type(id);
            // The guard is built from the type's C name, which carries its module's prefix, so two
            // files that copy the same inline type arrive at the same guard and the second one
            // skips the bodies.
            if (!t.assigned) out_ += "#ifndef " + guard + "\n#define " + guard + "\n\n";
            init(t);
            equal(t);
            check(t);
            if (!t.assigned) out_ += "#endif\n\n";
        }
    }

    // The types that `t` holds directly: components or alternatives, members of extension
    // additions, and the element of a list. A type used twice appears twice; write() removes the
    // duplicates.
    static std::vector<TypeId> parts(const Type &t) {
        std::vector<TypeId> out;
        for (const Component &c : t.root) out.push_back(c.type);
        for (const Addition &a : t.additions)
            for (const Component &c : a.components) out.push_back(c.type);
        if (t.element != kNoType) out.push_back(t.element);
        return out;
    }

private:
    std::string fn(TypeId id, const char *what) const { return names_.function(id, what); }
    std::string storage(const Type &t) const { return t.assigned ? "" : "static "; }

    // The helpers are written for each module whether or not its types need them; being inline,
    // unused ones cause no warning. In bits_equal, n = 10 compares one whole octet and then the
    // second under the mask 0xC0, so bits past the count have no influence. at_most lets equal run
    // on a value that was not checked: a count above the capacity is cut down instead of reading
    // past the array.
    void helpers() {
        out_ += "namespace " + ns_ + "::support {\n\n";
        out_ +=
            "// the first n bits of a and b are the same (bit 0 the top bit of octet 0)\n"
            "inline bool bits_equal(const uint8_t *a, const uint8_t *b, uint32_t n) {\n"
            "    const uint32_t whole = n / 8;\n"
            "    if (std::memcmp(a, b, whole) != 0) return false;\n"
            "    if (n % 8 == 0) return true;\n"
            "    const unsigned mask = (0xffu << (8 - n % 8)) & 0xffu;\n"
            "    return ((a[whole] ^ b[whole]) & mask) == 0;\n"
            "}\n\n"
            "// characters of the first n octets of UTF-8 text (octets that do not continue one)\n"
            "inline uint32_t utf8_count(const char *s, uint32_t n) {\n"
            "    uint32_t chars = 0;\n"
            "    for (uint32_t i = 0; i < n; ++i) chars += (static_cast<unsigned char>(s[i]) & 0xc0u) != 0x80u;\n"
            "    return chars;\n"
            "}\n\n"
            "inline uint32_t at_most(uint32_t n, uint32_t cap) { return n < cap ? n : cap; }\n\n"
            "// hands a component's refusal up, with its name or index in front of the path\n"
            "inline ASN1_Refusal up(ASN1_Error *err, const char *name, ASN1_Refusal r) {\n"
            "    asn1_error_enter(err, name);\n    return r;\n}\n"
            "inline ASN1_Refusal up(ASN1_Error *err, uint32_t index, ASN1_Refusal r) {\n"
            "    asn1_error_enter_index(err, index);\n    return r;\n}\n\n";
        out_ += "}  // namespace " + ns_ + "::support\n\n";
    }

    // Whether init must do more than zero the value.
    bool needs_init(TypeId id) {
        // Results are kept per type, since the same type can be reached from many components and
        // is asked about again by init.
        const auto it = needs_init_.find(id);
        if (it != needs_init_.end()) return it->second;
        // The provisional entry ends the recursion if a type is reached again from its own
        // components; the real answer replaces it at the end.
        needs_init_[id] = false;
        const Type &t = model_.type(id);
        bool r = false;
        switch (t.kind) {
            case Kind::bit_string:
            case Kind::octet_string:
            case Kind::char_string:
                // A fixed SIZE above zero needs a nonzero count, which zeroed memory does not
                // give. With SIZE (2..5) the value starts empty, so zeroing is enough even though
                // check will refuse that value until it is filled.
                r = t.size.fixed() && t.size.lb > 0;
                break;
            case Kind::sequence_of:
            case Kind::set_of:
                // The element type need not be asked about: with a fixed size the count alone
                // already calls for init, and without one the list starts with no elements.
                r = t.size.fixed() && t.size.lb > 0;
                break;
            case Kind::sequence:
            case Kind::set:
                // Extension additions are not looked at, because they start absent and their zero
                // presence flag says so. A CHOICE falls to the default below, as zero is its "none
                // chosen" selector.
                for (const Component &c : t.root) r = r || c.default_value.has_value() || needs_init(c.type);
                break;
            default:
                break;
        }
        needs_init_[id] = r;
        return r;
    }

    // The count a value of `t` holds after init.
    std::uint64_t init_count(const Type &t) const {
        // SIZE (4) starts with four zero units, while SIZE (2..5) starts with none. The minimum
        // with the capacity keeps the count within the array when the schema's fixed size is
        // larger than the storage.
        if (!t.size.fixed()) return 0;
        return std::min<std::uint64_t>(t.size.lb, names_.capacity(t));
    }

    // ---- constants ------------------------------------------------------------------

    const Value *member_value(const Value *v, const std::string &name) const {
        // A null value passes straight through, so callers can ask for a member of a value that is
        // itself absent. Null is also the answer when the written value leaves the component out,
        // which is how initializer() learns to use the DEFAULT. The pointer refers into the model
        // and stays good as long as the model does.
        if (v == nullptr) return nullptr;
        for (const auto &[n, idx] : v->members)
            if (n == name) return &model_.values.at(idx);
        return nullptr;
    }

    std::string array(const std::vector<std::string> &elems) const {
        // Elements that are not listed are zeroed by C++ aggregate initialisation, so a short list
        // is enough for an array of any capacity.
        if (elems.empty()) return "{}";
        std::string s = "{";
        for (std::size_t i = 0; i < elems.size(); ++i) s += (i ? ", " : "") + elems[i];
        return s + "}";
    }

    // An empty record of unknown extensions: two numbers and then the data array. The shape must
    // follow the record's struct, because the initialisers are positional.
    std::string unknown_init() const { return "{0, 0, {0}}"; }

    // A C initializer of a value of type `id`: `v`, or the value init gives when v is null.
    std::string initializer(TypeId id, const Value *v) {
        // Recurses through components, elements and alternatives and returns one nested brace
        // expression. Except for a CHOICE alternative the entries carry no member names, so their
        // order here must be the member order of the generated struct. Contents beyond the
        // capacity are cut off and the count is taken from what is left, so count and data agree.
        const Type &t = model_.type(id);
        const std::string c = names_.type(id);
        switch (t.kind) {
            case Kind::boolean:
                return v != nullptr && v->boolean ? "true" : "false";
            case Kind::null:
                return "0";
            case Kind::integer:
                return v != nullptr ? int_literal(v->integer, Names::int_unsigned(t)) : "0";
            case Kind::enumerated:
                if (v != nullptr && !v->identifier.empty()) return names_.item(id, v->identifier);
                // Zero is what memset leaves in init, whether or not an item of the type has that
                // number, so a constant and an initialised value start out the same.
                return "static_cast<" + c + ">(0)";
            case Kind::bit_string: {
                const std::uint32_t cap = names_.capacity(t);
                // The count is in bits. Without a value no octets are listed below, so a
                // fixed-size string gets its count and all bits zero.
                std::uint64_t n = v != nullptr ? std::min<std::uint64_t>(v->nbits, cap) : init_count(t);
                std::vector<std::string> octets;
                if (v != nullptr)
                    for (std::size_t i = 0; i < (n + 7) / 8 && i < v->octets.size(); ++i) {
                        std::uint32_t b = v->octets[i];
                        // Clears the bits behind the last one that counts. For 10 bits from the
                        // octets FF FF, i = 1 is the partial octet, the mask is 0xC0 and the
                        // result is {10, {0xFF, 0xC0}}.
                        if (i == n / 8 && n % 8 != 0) b &= (0xffu << (8 - n % 8)) & 0xffu;
                        octets.push_back(hex_byte(b));
                    }
                return "{" + std::to_string(n) + ", " + array(octets) + "}";
            }
            case Kind::octet_string:
            case Kind::open_type: {
                // an open type holds the encoding of its value, which depends on the codec: a
                // value written in the schema (Type : value) is left empty here
                const std::uint32_t cap = names_.capacity(t);
                std::vector<std::string> octets;
                if (v != nullptr)
                    for (std::size_t i = 0; i < v->octets.size() && i < cap; ++i)
                        octets.push_back(hex_byte(v->octets[i]));
                const std::uint64_t n = v != nullptr ? octets.size() : init_count(t);
                return "{" + std::to_string(n) + ", " + array(octets) + "}";
            }
            case Kind::char_string: {
                const std::uint32_t cap = names_.capacity(t);
                std::vector<std::string> units;
                if (v != nullptr) {
                    // A UTF8String stores octets, so its code points are encoded before anything
                    // is counted or cut. The single character U+00E9 becomes the units 0xC3 and
                    // 0xA9 with a count of 2, while in a BMPString it is the one unit 233.
                    const std::vector<std::uint32_t> codes =
                        t.chars == CharKind::utf8 ? utf8_octets(v->chars) : v->chars;
                    for (std::size_t i = 0; i < codes.size() && i < cap; ++i) {
                        // The forms differ because a braced initialiser must not narrow: a
                        // constant above 0xffff would be an error for uint16_t, and 0xC3 would be
                        // one where char is signed. Hence the 16-bit mask and the explicit cast to
                        // char.
                        if (t.chars == CharKind::bmp)
                            units.push_back(std::to_string(codes[i] & 0xffffu));
                        else if (t.chars == CharKind::universal)
                            units.push_back(std::to_string(codes[i]) + "u");
                        else
                            units.push_back("static_cast<char>(" + hex_byte(codes[i]) + ")");
                    }
                }
                const std::uint64_t n = v != nullptr ? units.size() : init_count(t);
                return "{" + std::to_string(n) + ", " + array(units) + "}";
            }
            case Kind::sequence_of:
            case Kind::set_of: {
                const std::uint32_t cap = names_.capacity(t);
                std::vector<std::string> items;
                if (v != nullptr) {
                    for (std::size_t i = 0; i < v->items.size() && i < cap; ++i)
                        items.push_back(initializer(t.element, &model_.values.at(v->items[i])));
                } else {
                    // The elements are written out even though they are all alike, because array
                    // slots left out would be zero and lose the DEFAULT values inside the element.
                    // SIZE (3) OF a SEQUENCE whose one component has DEFAULT 5 gives three entries
                    // that each hold 5.
                    for (std::uint64_t i = 0; i < init_count(t); ++i) items.push_back(initializer(t.element, nullptr));
                }
                return "{" + std::to_string(items.size()) + ", " + array(items) + "}";
            }
            case Kind::sequence:
            case Kind::set: {
                std::vector<std::string> fields;
                // `flagged` says that the struct has a presence flag in front of the member. Each
                // flagged component thus adds two entries and each other one a single entry, and
                // leaving one out would shift all that follow.
                auto component = [&](const Component &comp, bool flagged) {
                    const Value *mv = member_value(v, comp.name);
                    if (flagged) fields.push_back(mv != nullptr ? "true" : "false");
                    // A component without a flag cannot be absent in the struct, so when the value
                    // omits it the DEFAULT is filled in. A flagged one stays absent, and its
                    // contents are just the starting value of its type.
                    if (mv == nullptr && comp.default_value && !flagged) mv = &model_.values.at(*comp.default_value);
                    fields.push_back(initializer(comp.type, mv));
                };
                for (const Component &comp : t.root) component(comp, comp.optional);
                for (const Addition &a : t.additions)
                    for (const Component &comp : a.components) component(comp, true);
                if (t.extensible) fields.push_back(unknown_init());
                if (fields.empty()) fields.push_back("0");
                return array(fields);
            }
            case Kind::choice: {
                // The value keeps the chosen alternative's name in `identifier` and its contents
                // as the first member. The alternatives share a union, where plain braces would
                // initialise the first one, so the chosen member is named: `b : 5` for an unsigned
                // INTEGER gives {P_T_CHOICE_b, {.b = 5ULL}}. Without a value, or if no alternative
                // has that name, the selector stays at none.
                std::string sel = names_.choice_none(id), val = "{}";
                if (v != nullptr && !v->members.empty()) {
                    const Value &alt = model_.values.at(v->members[0].second);
                    auto find = [&](const Component &comp) {
                        if (comp.name != v->identifier) return;
                        sel = names_.choice_item(id, comp.name);
                        val = "{." + Names::member(comp.name) + " = " + initializer(comp.type, &alt) + "}";
                    };
                    for (const Component &comp : t.root) find(comp);
                    for (const Addition &a : t.additions)
                        for (const Component &comp : a.components) find(comp);
                }
                return "{" + sel + ", " + val + (t.extensible ? ", " + unknown_init() : "") + "}";
            }
        }
        return "{}";
    }

    void defaults(const std::vector<TypeId> &types) {
        // Set when the first constant is written, so that the heading appears once and a module
        // without DEFAULT values gets neither heading nor blank line.
        bool any = false;
        for (const TypeId id : types) {
            const Type &t = model_.type(id);
            auto one = [&](const Component &comp) {
                if (!comp.default_value) return;
                if (!any)
                    out_ += "// DEFAULT values (decoders fill them in, encoders leave out a value equal to one)\n";
                any = true;
                // The initialiser spells nested values out in full and does not refer to another
                // DEFAULT constant, so the order of these definitions does not matter.
                out_ += "[[maybe_unused]] static const " + names_.type(comp.type) + " " +
                        names_.default_value(id, comp.name) + " = " +
                        initializer(comp.type, &model_.values.at(*comp.default_value)) + ";\n";
            };
            if (t.kind != Kind::sequence && t.kind != Kind::set) continue;
            // Tested ahead of writing so that an inline type without DEFAULT values does not leave
            // an empty guard behind. Members of extension additions count too: init does not use
            // their constants, but they are defined all the same.
            const bool has = std::any_of(t.root.begin(), t.root.end(),
                                         [](const Component &c) { return c.default_value.has_value(); }) ||
                             std::any_of(t.additions.begin(), t.additions.end(), [](const Addition &a) {
                                 return std::any_of(a.components.begin(), a.components.end(),
                                                    [](const Component &c) { return c.default_value.has_value(); });
                             });
            if (!has) continue;
            // an inline type's constants may be in several files of one unit (see write())
            const std::string guard = "ASN1GEN_DEFAULTS_" + names_.type(id);
            if (!t.assigned) out_ += "#ifndef " + guard + "\n#define " + guard + "\n";
            for (const Component &comp : t.root) one(comp);
            for (const Addition &a : t.additions)
                for (const Component &comp : a.components) one(comp);
            if (!t.assigned) out_ += "#endif\n";
        }
        if (any) out_ += "\n";
    }

    void values() {
        bool any = false;
        for (const ValueAssignment &va : model_.value_assignments) {
            if (va.module != m_.name) continue;
            const Value &v = model_.values.at(va.value);
            // An INTEGER value written as a plain number gets no definition here. Both tests are
            // needed: a value of another form, or one of another type, still goes through
            // initializer().
            if (v.form == Value::Form::integer && model_.type(va.type).kind == Kind::integer) continue;
            if (!any) out_ += "// value assignments\n";
            any = true;
            // In C++ a const at namespace scope is local to its file unless an extern declaration
            // came before it, so other files can use these names only if such a declaration has
            // been seen by this point.
            out_ += "const " + names_.type(va.type) + " " + names_.value(va) + " = " + initializer(va.type, &v) + ";\n";
        }
        if (any) out_ += "\n";
    }

    // ---- init -----------------------------------------------------------------------

    void init(const Type &t) {
        // The generated function zeroes the whole struct and then sets just what must not be zero.
        // Absent flags, empty counts and the "none" selector all rely on that first step, so
        // assignments have to come after it.
        const std::string c = names_.type(t.id);
        out_ += storage(t) + "void " + fn(t.id, "init") + "(" + c + " *v) {\n    std::memset(v, 0, sizeof *v);\n";
        switch (t.kind) {
            case Kind::bit_string:
            case Kind::octet_string:
            case Kind::char_string:
            case Kind::sequence_of:
            case Kind::set_of:
                // For SIZE (3) this writes a count of 3 and, if the element type itself needs more
                // than zeroing, a loop that runs the element's init on slots 0 to 2. Slots beyond
                // the count stay zero.
                if (needs_init(t.id)) {
                    const std::string n = std::to_string(init_count(t));
                    out_ += "    v->count = " + n + ";\n";
                    if ((t.kind == Kind::sequence_of || t.kind == Kind::set_of) && needs_init(t.element))
                        out_ += "    for (uint32_t i = 0; i < " + n + "; ++i) " + fn(t.element, "init") +
                                "(&v->items[i]);\n";
                }
                break;
            case Kind::sequence:
            case Kind::set:
                for (const Component &comp : t.root) {
                    const std::string mem = "v->" + Names::member(comp.name);
                    // The DEFAULT is asked about first because its constant already describes the
                    // whole component; running the type's own init as well would be wasted. An
                    // OPTIONAL component whose type needs init is prepared too, although its flag
                    // stays false.
                    if (comp.default_value)
                        out_ += "    " + mem + " = " + names_.default_value(t.id, comp.name) + ";\n";
                    else if (needs_init(comp.type))
                        out_ += "    " + fn(comp.type, "init") + "(&" + mem + ");\n";
                }
                break;
            default:
                break;
        }
        out_ += "}\n\n";
    }

    // ---- equal ----------------------------------------------------------------------

    std::string same(TypeId id, const std::string &a, const std::string &b) const {
        // Returns an expression, which callers put behind a "!". The parentheses around the scalar
        // comparison are needed for that, as "!" would otherwise bind to the left operand alone.
        const Type &t = model_.type(id);
        if (t.kind == Kind::null) return "true";
        if (scalar(t)) return "(" + a + " == " + b + ")";
        return fn(id, "equal") + "(&" + a + ", &" + b + ")";
    }

    void equal(const Type &t) {
        // The generated function can run on values that have not been checked: counts are compared
        // first, then limited to the capacity before any array is read. Lists are compared
        // position by position, for SET OF as well as SEQUENCE OF, so the same elements in another
        // order are not equal.
        const std::string c = names_.type(t.id);
        const std::string cap = std::to_string(names_.capacity(t));
        out_ += storage(t) + "bool " + fn(t.id, "equal") + "(const " + c + " *a, const " + c + " *b) {\n";
        switch (t.kind) {
            case Kind::null:
                out_ += "    (void)a;\n    (void)b;\n    return true;\n";
                break;
            case Kind::boolean:
            case Kind::integer:
            case Kind::enumerated:
                out_ += "    return *a == *b;\n";
                break;
            case Kind::bit_string:
                out_ += "    return a->count == b->count && " + ns_ + "::support::bits_equal(a->bits, b->bits, " + ns_ +
                        "::support::at_most(a->count, " + cap + "));\n";
                break;
            case Kind::octet_string:
            case Kind::open_type:
            case Kind::char_string:
                // The capacity counts units, not octets, hence the factor: three characters of a
                // BMPString compare six octets. Data past the count is ignored.
                out_ += "    return a->count == b->count && std::memcmp(a->data, b->data, " + ns_ +
                        "::support::at_most(a->count, " + cap + ") * sizeof a->data[0]) == 0;\n";
                break;
            case Kind::sequence_of:
            case Kind::set_of:
                out_ += "    if (a->count != b->count) return false;\n";
                out_ += "    const uint32_t n = " + ns_ + "::support::at_most(a->count, " + cap + ");\n";
                out_ += "    for (uint32_t i = 0; i < n; ++i)\n        if (!" +
                        same(t.element, "a->items[i]", "b->items[i]") + ") return false;\n    return true;\n";
                break;
            case Kind::sequence:
            case Kind::set: {
                auto component = [&](const Component &comp, bool flagged) {
                    const std::string m = Names::member(comp.name);
                    // A mandatory NULL therefore adds no code, and a flagged one adds just the
                    // comparison of the flags.
                    const bool null = model_.type(comp.type).kind == Kind::null;  // holds nothing but presence
                    if (null && !flagged) return;
                    const std::string eq = same(comp.type, "a->" + m, "b->" + m);
                    if (flagged) {
                        const std::string h = Names::presence(comp.name);
                        // The flags are compared before the contents, so testing a's flag alone is
                        // enough on the next line. Contents left behind in an absent component do
                        // not make two values differ.
                        out_ += "    if (a->" + h + " != b->" + h + ") return false;\n";
                        if (!null) out_ += "    if (a->" + h + " && !" + eq + ") return false;\n";
                    } else {
                        out_ += "    if (!" + eq + ") return false;\n";
                    }
                };
                for (const Component &comp : t.root) component(comp, comp.optional);
                for (const Addition &a : t.additions)
                    for (const Component &comp : a.components) component(comp, true);
                // Unknown extensions take part through their size and octets; the other number in
                // the record is not compared.
                if (t.extensible)
                    out_ +=
                        "    if (a->unknown.size != b->unknown.size) return false;\n"
                        "    if (std::memcmp(a->unknown.data, b->unknown.data, " +
                        ns_ + "::support::at_most(a->unknown.size, sizeof a->unknown.data)) != 0) return false;\n";
                if (t.root.empty() && t.additions.empty() && !t.extensible) out_ += "    (void)a;\n    (void)b;\n";
                out_ += "    return true;\n";
                break;
            }
            case Kind::choice: {
                // Once the selectors agree, one case reads the one union member that is in use.
                // Reading any other would interpret the chosen alternative's octets as a different
                // type.
                out_ += "    if (a->choice != b->choice) return false;\n    switch (a->choice) {\n";
                auto alt = [&](const Component &comp) {
                    const std::string m = "value." + Names::member(comp.name);
                    out_ += "        case " + names_.choice_item(t.id, comp.name) + ":\n            return " +
                            same(comp.type, "a->" + m, "b->" + m) + ";\n";
                };
                for (const Component &comp : t.root) alt(comp);
                for (const Addition &a : t.additions)
                    for (const Component &comp : a.components) alt(comp);
                if (t.extensible)
                    out_ += "        case " + names_.choice_unknown(t.id) +
                            ":\n            return a->unknown.size == b->unknown.size && std::memcmp(a->unknown.data, "
                            "b->unknown.data, " +
                            ns_ + "::support::at_most(a->unknown.size, sizeof a->unknown.data)) == 0;\n";
                // Two values with nothing chosen land here and are equal, as are two with the same
                // selector value that no case names.
                out_ += "        default:\n            return true;\n    }\n";
                break;
            }
        }
        out_ += "}\n\n";
    }

    // ---- check ----------------------------------------------------------------------

    // The range of values the C type of integer type `t` holds.
    static std::pair<Int, Int> ctype_range(const std::string &ctype) {
        const Int one = 1;
        if (ctype == "uint8_t") return {0, 0xff};
        if (ctype == "uint16_t") return {0, 0xffff};
        if (ctype == "uint32_t") return {0, 0xffffffffLL};
        // The shift by 64 works because Int is wider than 64 bits; in a 64-bit type neither it nor
        // the result's comparison with signed bounds would be possible.
        if (ctype == "uint64_t") return {0, (one << 64) - 1};
        if (ctype == "int8_t") return {-0x80, 0x7f};
        if (ctype == "int16_t") return {-0x8000, 0x7fff};
        if (ctype == "int32_t") return {-0x80000000LL, 0x7fffffffLL};
        // What remains is int64_t, the type used for unbounded and extensible integers as well as
        // for wide signed ranges.
        return {-(one << 63), (one << 63) - 1};
    }

    // Code that checks one component `expr` of type `id` and hands a refusal up with the
    // path entry `entry` (a quoted name, or an index expression for an element).
    std::string check_call(TypeId id, const std::string &expr, const std::string &entry,
                           const std::string &indent) const {
        // The generated test counts on ASN1_ACCEPTED being zero, so that any other result is a
        // refusal. The path is built from the inside out: when element 2 of component "list"
        // fails, its own check sets the message, then the index 2 and then "list" are put in front
        // on the way up. A quoted entry selects the helper that takes a name, a plain `i` the one
        // that takes an index.
        return indent + "if (const ASN1_Refusal r = " + fn(id, "check") + "(&" + expr + ", err)) return " + ns_ +
               "::support::up(err, " + entry + ", r);\n";
    }

    static std::string quoted(const std::string &asn1) { return "\"" + asn1 + "\""; }

    // The condition that character code `c` is permitted by alphabet ranges `ranges`.
    static std::string in_ranges(const std::vector<std::pair<std::uint32_t, std::uint32_t>> &ranges,
                                 const std::string &c) {
        // The numeric ranges {32,32} and {48,57} give "ch == 32u || (ch >= 48u && ch <= 57u)". A
        // range from 0 omits its lower test, which would be true for every unsigned value and draw
        // a warning.
        std::string s;
        for (const auto &[lo, hi] : ranges) {
            if (!s.empty()) s += " || ";
            if (lo == hi)
                s += c + " == " + std::to_string(lo) + "u";
            else if (lo == 0)
                s += c + " <= " + std::to_string(hi) + "u";
            else
                s += "(" + c + " >= " + std::to_string(lo) + "u && " + c + " <= " + std::to_string(hi) + "u)";
        }
        // An alphabet without ranges permits no character, so the test must fail for each one
        // rather than vanish.
        return s.empty() ? "false" : s;
    }

    // The character set of a known-multiplier string kind without a FROM constraint (empty
    // when every code its C type holds is permitted).
    static std::vector<std::pair<std::uint32_t, std::uint32_t>> kind_alphabet(CharKind k) {
        switch (k) {
            case CharKind::ia5:
                return {{0, 127}};
            case CharKind::visible:
                return {{32, 126}};
            case CharKind::numeric:
                return {{32, 32}, {48, 57}};
            case CharKind::printable:
                return {{32, 32}, {39, 41}, {43, 58}, {61, 61}, {63, 63}, {65, 90}, {97, 122}};
            default:
                // For the remaining kinds check() takes the empty list as a sign to write no
                // character loop at all.
                return {};
        }
    }

    // `fmt` is copied as it is into a quoted C string that serves as a format, so it must hold no
    // bare quotes, and its conversions must match the casts given in `args`.
    void refuse(const std::string &indent, const std::string &fmt, const std::string &args = "") {
        out_ += indent + "return asn1_error_set(err, ASN1_CONSTRAINT, \"" + fmt + "\"" +
                (args.empty() ? "" : ", " + args) + ");\n";
    }

    // The capacity and SIZE tests of a string or list; `count_expr` counts its size (for a
    // UTF8String, the characters of its octets).
    void check_size(const Type &t, std::string count_expr, const std::string &count_name) {
        // Kept aside because count_expr is replaced by the name of a local variable for UTF-8, and
        // the full expression is still needed to initialise that variable.
        const std::string chars_expr = count_expr;
        const std::string cap = std::to_string(names_.capacity(t));
        // This test is written for every string and list and must stay first: the counting and the
        // loops that follow read the array up to v->count and rely on it being within the storage.
        out_ += "    if (v->count > " + cap + "u)\n";
        refuse("        ", count_name + " %u above the capacity " + cap, "static_cast<unsigned>(v->count)");
        const SizeRange &s = t.size;
        // An extensible SIZE lets sizes outside its root through, so the storage is the one limit
        // left.
        if (s.extensible) return;
        const bool utf8 = t.kind == Kind::char_string && t.chars == CharKind::utf8;
        std::string cond;
        if (utf8) count_expr = "chars";
        // For SIZE (2..5) with a capacity of 5 this gives "v->count < 2u" and no upper test; a
        // count of 6 is refused as above the capacity. For a UTF8String with SIZE (1..10) both
        // tests appear, on `chars`. A lower bound of 0 is skipped because an unsigned count cannot
        // fall below it.
        if (s.lb > 0) cond = count_expr + " < " + std::to_string(s.lb) + "u";
        // past the capacity the test above has refused already (a UTF-8 bound counts characters)
        if (s.ub && (utf8 || *s.ub < names_.capacity(t)))
            cond += (cond.empty() ? "" : " || ") + count_expr + " > " + std::to_string(*s.ub) + "u";
        if (cond.empty()) return;
        // Placed after the capacity test, so the count reads inside the array, and held in a
        // variable so that the text is walked once although the size is used in both tests and the
        // message.
        if (utf8) out_ += "    const uint32_t chars = " + chars_expr + ";\n";
        out_ += "    if (" + cond + ")\n";
        refuse("        ", "size %u outside " + size_text(s), "static_cast<unsigned>(" + count_expr + ")");
    }

    void check(const Type &t) {
        const std::string c = names_.type(t.id);
        out_ += storage(t) + "ASN1_Refusal " + fn(t.id, "check") + "(const " + c + " *v, ASN1_Error *err) {\n";
        // Cleared when the generated body will not touch its parameters; the casts to void written
        // at the end then keep the compiler from warning about them.
        bool uses = true;
        switch (t.kind) {
            case Kind::boolean:
            case Kind::null:
                uses = false;
                break;
            case Kind::integer: {
                const ValueRange &r = t.range;
                // Values outside the root of an extensible range are permitted, so there is
                // nothing to test.
                if (r.extensible) {
                    uses = false;
                    break;
                }
                const auto [cmin, cmax] = ctype_range(names_.int_ctype(t));
                const bool u = Names::int_unsigned(t);
                std::string cond;
                // A bound is tested only where it is tighter than the C type. The range 0..255 in
                // a uint8_t needs no code, whereas 1..100 gives "*v < 1ULL || *v > 100ULL"; a test
                // the type already guarantees would be a comparison that cannot fail.
                if (r.lb && *r.lb > cmin) cond = "*v < " + int_literal(*r.lb, u);
                if (r.ub && *r.ub < cmax) cond += (cond.empty() ? "" : " || ") + ("*v > " + int_literal(*r.ub, u));
                if (cond.empty()) {
                    uses = false;
                    break;
                }
                out_ += "    if (" + cond + ")\n";
                refuse("        ", std::string(u ? "%llu" : "%lld") + " outside " + bounds_text(r.lb, r.ub),
                       std::string(u ? "static_cast<unsigned long long>(*v)" : "static_cast<long long>(*v)"));
                break;
            }
            case Kind::enumerated: {
                out_ += "    switch (*v) {\n";
                // The labels of all known items, additions included, run together into one
                // accepting return. The switch serves instead of a range test because the numbers
                // of an ENUMERATED may have gaps.
                for (const auto *items : {&t.root_items, &t.addition_items})
                    for (const Enumerator &e : *items) out_ += "        case " + names_.item(t.id, e.name) + ":\n";
                out_ += "            return ASN1_ACCEPTED;\n";
                // The placeholder for an unknown item is a valid state of a decoded value but no
                // value of this schema, so it is refused with a message of its own instead of a
                // bare number.
                if (t.extensible) {
                    out_ += "        case " + names_.item_unknown(t.id) + ":\n";
                    refuse("            ", "an item this schema does not know");
                }
                out_ += "        default:\n            break;\n    }\n";
                refuse("    ", "%d is no item", "static_cast<int>(*v)");
                break;
            }
            case Kind::bit_string:
            case Kind::octet_string:
            case Kind::open_type:
                if (t.kind == Kind::bit_string && !t.named_numbers.empty()) {
                    // named bits: the size of the bits as they are written (past the storage,
                    // the count itself)
                    const std::string cap = std::to_string(std::uint64_t{8} * ((names_.capacity(t) + 7) / 8));
                    check_size(t,
                               "(v->count > " + cap +
                                   "u ? v->count : asn1::gen::named_bits_length(v->bits, v->count, " +
                                   std::to_string(t.size.lb) + "u))",
                               "size");
                } else if (t.kind == Kind::open_type) {
                    const std::string cap = std::to_string(names_.capacity(t));
                    // An open type gets the storage limit alone and no SIZE test, which is why
                    // check_size is not used for it.
                    out_ += "    if (v->count > " + cap + "u)\n";
                    refuse("        ", "size %u above the capacity " + cap, "static_cast<unsigned>(v->count)");
                } else {
                    check_size(t, "v->count", "size");
                }
                break;
            case Kind::char_string: {
                if (t.chars == CharKind::utf8) {
                    // The break also leaves out the character loop below, which examines single
                    // units: in UTF-8 a unit is an octet and not a character.
                    check_size(t, ns_ + "::support::utf8_count(v->data, v->count)", "octets");
                    break;
                }
                check_size(t, "v->count", "size");
                // A FROM constraint takes the place of the kind's own character set. If it is
                // present but has no ranges the loop is still written and refuses any character;
                // the loop is dropped only when there is neither a constraint nor a set for the
                // kind.
                const auto ranges = t.alphabet.present ? t.alphabet.ranges : kind_alphabet(t.chars);
                if (ranges.empty() && !t.alphabet.present) break;
                // The step through unsigned char matters where char is signed: 0xC3 would
                // otherwise widen to 0xFFFFFFC3, and the message would show that number.
                const std::string code = t.chars == CharKind::bmp || t.chars == CharKind::universal
                                             ? "static_cast<uint32_t>(v->data[i])"
                                             : "static_cast<uint32_t>(static_cast<unsigned char>(v->data[i]))";
                out_ += "    for (uint32_t i = 0; i < v->count; ++i) {\n        const uint32_t ch = " + code + ";\n";
                out_ += "        if (!(" + in_ranges(ranges, "ch") + ")) {\n";
                // The message has to be set before the index is entered, since entering adds to
                // the path of an error that is already recorded.
                out_ +=
                    "            asn1_error_set(err, ASN1_CONSTRAINT, \"character 0x%X not permitted\", "
                    "static_cast<unsigned>(ch));\n";
                out_ += "            asn1_error_enter_index(err, i);\n            return ASN1_CONSTRAINT;\n";
                out_ += "        }\n    }\n";
                break;
            }
            case Kind::sequence_of:
            case Kind::set_of:
                check_size(t, "v->count", "size");
                out_ += "    for (uint32_t i = 0; i < v->count; ++i)\n";
                out_ += check_call(t.element, "v->items[i]", "i", "        ");
                break;
            case Kind::sequence:
            case Kind::set: {
                for (const Component &comp : t.root) {
                    const std::string mem = "v->" + Names::member(comp.name);
                    // An absent component is not checked, as its contents are without meaning. One
                    // with a DEFAULT and no flag holds a real value at all times and is checked
                    // like a mandatory one.
                    if (comp.optional) {
                        out_ += "    if (v->" + Names::presence(comp.name) + ")\n";
                        out_ += check_call(comp.type, mem, quoted(comp.name), "        ");
                    } else {
                        out_ += check_call(comp.type, mem, quoted(comp.name), "    ");
                    }
                }
                for (const Addition &a : t.additions) {
                    if (a.group) {
                        // a group is present as a whole: any member present needs every mandatory one
                        std::string any;
                        // For a group of a mandatory `a` and an OPTIONAL `b` this collects
                        // "v->has_a || v->has_b", and the code written is "if ((v->has_a ||
                        // v->has_b) && !v->has_a)". A value with just `b` is refused; one with
                        // neither passes, as the group is then absent.
                        for (const Component &comp : a.components)
                            any += (any.empty() ? "v->" : " || v->") + Names::presence(comp.name);
                        for (const Component &comp : a.components) {
                            if (comp.optional || comp.default_value) continue;
                            out_ += "    if ((" + any + ") && !v->" + Names::presence(comp.name) + ") {\n";
                            out_ +=
                                "        asn1_error_set(err, ASN1_CONSTRAINT, \"absent from a present addition "
                                "group\");\n";
                            out_ += "        return " + ns_ + "::support::up(err, " + quoted(comp.name) +
                                    ", ASN1_CONSTRAINT);\n    }\n";
                        }
                    }
                    // Runs for groups and single additions alike, after the group test, and each
                    // member sits behind its own flag because a value may come from a version of
                    // the schema without it.
                    for (const Component &comp : a.components) {
                        out_ += "    if (v->" + Names::presence(comp.name) + ")\n";
                        out_ += check_call(comp.type, "v->" + Names::member(comp.name), quoted(comp.name), "        ");
                    }
                }
                if (t.extensible) {
                    // The size here is set by whoever filled the record, so it is compared with
                    // the real array, while the message shows the configured capacity.
                    out_ += "    if (v->unknown.size > sizeof v->unknown.data)\n";
                    refuse("        ",
                           "unknown additions of %u octets above the capacity " +
                               std::to_string(names_.unknown_capacity()),
                           "static_cast<unsigned>(v->unknown.size)");
                }
                if (t.root.empty() && t.additions.empty() && !t.extensible) uses = false;
                break;
            }
            case Kind::choice: {
                out_ += "    switch (v->choice) {\n";
                auto alt = [&](const Component &comp) {
                    out_ += "        case " + names_.choice_item(t.id, comp.name) + ":\n";
                    out_ += check_call(comp.type, "v->value." + Names::member(comp.name), quoted(comp.name),
                                       "            ");
                    // Each case returns by itself, so the refusal behind the switch is reached
                    // only by a selector that has no case.
                    out_ += "            return ASN1_ACCEPTED;\n";
                };
                for (const Component &comp : t.root) alt(comp);
                for (const Addition &a : t.additions)
                    for (const Component &comp : a.components) alt(comp);
                // An initialised CHOICE is in this state, so a caller who forgets to choose an
                // alternative learns it from this message.
                out_ += "        case " + names_.choice_none(t.id) + ":\n";
                refuse("            ", "no alternative chosen");
                if (t.extensible) {
                    out_ += "        case " + names_.choice_unknown(t.id) + ":\n";
                    refuse("            ", "an alternative this schema does not know");
                }
                out_ += "        default:\n            break;\n    }\n";
                refuse("    ", "%d is no alternative", "static_cast<int>(v->choice)");
                break;
            }
        }
        if (!uses) out_ += "    (void)v;\n    (void)err;\n";
        // ENUMERATED and CHOICE already end in the refusal written after their switch, and a
        // return behind it could not be reached.
        if (t.kind != Kind::enumerated && t.kind != Kind::choice) out_ += "    return ASN1_ACCEPTED;\n";
        out_ += "}\n\n";
    }

    const Model &model_;
    const Module &m_;
    const Names &names_;
    std::string &out_;
    const std::string ns_;
    // Filled by needs_init(), which is why that method and those calling it are not const.
    std::map<TypeId, bool> needs_init_;
};

}  // namespace

// Appends to `out` and leaves what is already there. `names` must have been built for the same
// model, since type ids from one are looked up in the other. The writer keeps references, but it
// lives just for this call.
void emit_support(const Model &model, const Module &m, const Names &names, std::string &out) {
    SupportWriter(model, m, names, out).write();
}

}  // namespace asn1gen
