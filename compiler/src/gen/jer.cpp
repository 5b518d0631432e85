// jer.cpp - the X.697 (JER) printer of a module: for every type a printer into the library's
// bounded text sink (asn1_jer.h), in the module's namespace (with external linkage, so that
// the printers of other modules that use its types can call them), and for every assigned
// type the public P_T_print_jer.
#include <set>
#include <string>

#include "gen/gen.hpp"
#include "gen/names.hpp"
#include "gen/support.hpp"

namespace asn1gen {

namespace {

using namespace support;

// Appends the printers of one module to the caller's string. It keeps references to the
// constructor's arguments, so these must outlive it. Its only changing member is cap_, which
// printer() sets for the type in hand and clamp() reads.
class JerWriter {
public:
    JerWriter(const Model &model, const Module &m, const Names &names, std::string &out)
        : model_(model), m_(m), names_(names), out_(out), ns_(module_ns(m.name)) {}

    void write() {
        const std::vector<TypeId> types = module_types(model_, m_);
        out_ +=
            "// ---- JER (X.697 JSON) printers ----\n\n#include <libasn1/asn1_generated.hpp>\n#include "
            "<libasn1/asn1_jer.h>\n\n";
        // Has to come before this module's namespace is opened: it opens other modules' namespaces
        // itself, which would otherwise end up nested inside this one.
        imported(types);
        out_ += "namespace " + ns_ + " {\n\n";
        // All prototypes precede the bodies, so a printer can call one whose definition comes
        // later, whatever order module_types() returns.
        for (const TypeId id : types) out_ += signature(id) + ";\n";
        out_ += "\n";
        for (const TypeId id : types) printer(model_.type(id));
        out_ += "}  // namespace " + ns_ + "\n\n";
        // Runs over m_.types, not the list used above, and sits outside the namespace. Each
        // wrapper calls the printer of the same id, so every id in m_.types must also be in the
        // module_types() list.
        for (const TypeId id : m_.types) {
            const std::string c = names_.type(id);
            out_ += "size_t " + names_.function(id, "print_jer") + "(const " + c +
                    " *v, char *out, size_t size) {\n    ASN1_JerSink s;\n    asn1_jer_begin(&s, out, size);\n    " +
                    ns_ + "::" + printer_name(id) + "(&s, v);\n    return asn1_jer_end(&s);\n}\n\n";
        }
    }

private:
    // The count of a string or list, at most its capacity.
    std::string clamp() const { return ns_ + "::support::at_most(v->count, " + cap_ + ")"; }
    std::string printer_name(TypeId id) const { return "jer_" + names_.type(id); }
    std::string signature(TypeId id) const {
        return "void " + printer_name(id) + "(ASN1_JerSink *s, const " + names_.type(id) + " *v)";
    }
    // The printer of type `id`, qualified when another module defines it.
    std::string call(TypeId id, const std::string &expr) const {
        const Type &t = model_.type(id);
        const std::string q = t.module == m_.name ? "" : module_ns(t.module) + "::";
        // The & takes in the whole of expr because ->, . and [] bind tighter: "v->items[i]"
        // becomes the address of that element. So expr must name an object in the generated code,
        // not a computed value.
        return q + printer_name(id) + "(s, &" + expr + ");";
    }

    // Declarations of the printers of other modules' types that this module's types hold.
    void imported(const std::vector<TypeId> &types) {
        const std::vector<TypeId> parts = foreign_parts(model_, m_.name, types);
        // Each declaration gets its own namespace block, as consecutive types may belong to
        // different modules. Using signature() here too keeps the declaration the same as the
        // definition written for the other module.
        for (const TypeId p : parts) {
            const Type &u = model_.type(p);
            out_ += "namespace " + module_ns(u.module) + " {\n" + signature(p) + ";\n}\n";
        }
        if (!parts.empty()) out_ += "\n";
    }

    // Turns text into a C string literal, escaping only quotes and backslashes. Other characters
    // pass through unchanged, so text must not hold line breaks.
    static std::string literal(const std::string &text) {
        std::string s;
        for (char c : text) {
            if (c == '"' || c == '\\') s += '\\';
            s += c;
        }
        return "\"" + s + "\"";
    }

    // The length is that of the unescaped text, which is what the literal holds once compiled. For
    // the JSON text "red" with its quotes it is 5, although the escaped source spells it with 7
    // characters.
    void raw(const std::string &indent, const std::string &text) {
        out_ += indent + "asn1_jer_raw(s, " + literal(text) + ", " + std::to_string(text.size()) + ");\n";
    }

    void printer(const Type &t) {
        // Must be set before the switch, as clamp() would otherwise bound this type by the
        // capacity of the previous one.
        cap_ = std::to_string(names_.capacity(t));
        out_ += signature(t.id) + " {\n";
        switch (t.kind) {
            case Kind::boolean:
                out_ += "    asn1_jer_bool(s, *v);\n";
                break;
            case Kind::null:
                out_ += "    (void)v;\n";
                raw("    ", "null");
                break;
            case Kind::integer:
                // The cast widens every integer type to 64 bits, so one library call per
                // signedness is enough. Printing an unsigned value above INT64_MAX through the
                // signed call would show it as negative.
                if (Names::int_unsigned(t))
                    out_ += "    asn1_jer_uint(s, static_cast<uint64_t>(*v));\n";
                else
                    out_ += "    asn1_jer_int(s, static_cast<int64_t>(*v));\n";
                break;
            case Kind::enumerated:
                out_ += "    switch (*v) {\n";
                for (const auto *items : {&t.root_items, &t.addition_items})
                    for (const Enumerator &e : *items) {
                        out_ += "        case " + names_.item(t.id, e.name) + ":\n";
                        raw("            ", "\"" + e.name + "\"");
                        // Returns instead of breaking, because the code after the switch prints
                        // the null meant for unknown values.
                        out_ += "            return;\n";
                    }
                out_ += "        default:\n            break;\n    }\n";
                raw("    ", "null");  // an item the schema does not know has no name to print
                break;
            case Kind::bit_string:
                // With bits 10100000 and a count of 8, only the first 3 bits are printed. A fixed
                // size skips this branch, since there the trailing zeros belong to the value.
                if (!t.named_numbers.empty() && !t.size.fixed()) {
                    // named bits of a size that is not fixed: printed without trailing zero bits
                    out_ += "    asn1_jer_bits(s, v->bits, asn1::gen::named_bits_length(v->bits, " + clamp() +
                            ", 0u), false);\n";
                    break;
                }
                // The last argument says whether the size is fixed. X.697 writes a fixed-size bit
                // string as plain hex, while one of varying size needs its length beside the hex
                // digits.
                out_ += std::string("    asn1_jer_bits(s, v->bits, ") + clamp() + ", " +
                        (t.size.fixed() ? "true" : "false") + ");\n";
                break;
            case Kind::octet_string:
            case Kind::open_type:
                // an open type is kept as the encoding of its value: printed as that encoding's hex
                out_ += "    asn1_jer_hex(s, v->data, " + clamp() + ");\n";
                break;
            case Kind::char_string: {
                // Latin-1 is the fallback for every character kind other than the three tested
                // below.
                const char *fn = "asn1_jer_latin1";
                if (t.chars == CharKind::utf8) fn = "asn1_jer_utf8";
                if (t.chars == CharKind::bmp) fn = "asn1_jer_bmp";
                if (t.chars == CharKind::universal) fn = "asn1_jer_ucs4";
                out_ += std::string("    ") + fn + "(s, v->data, " + clamp() + ");\n";
                break;
            }
            case Kind::sequence_of:
            case Kind::set_of:
                out_ += "    asn1_jer_char(s, '[');\n";
                // The bound is clamped once, before the loop, so a count beyond the capacity
                // cannot lead past the end of items: a count of 70 with capacity 64 prints 64
                // elements. A count of 0 gives [].
                out_ += "    const uint32_t n = " + clamp() + ";\n";
                out_ += "    for (uint32_t i = 0; i < n; ++i) {\n        if (i != 0) asn1_jer_char(s, ',');\n        " +
                        call(t.element, "v->items[i]") + "\n    }\n";
                out_ += "    asn1_jer_char(s, ']');\n";
                break;
            case Kind::sequence:
            case Kind::set: {
                // Without components nothing would read v, hence the cast to void in the generated
                // body.
                if (t.root.empty() && t.additions.empty()) {
                    out_ += "    (void)v;\n";
                    raw("    ", "{}");
                    break;
                }
                // Which member comes first is known only at run time, since optional ones may be
                // absent. The generated code therefore passes the address of one flag to each
                // asn1_jer_member call.
                out_ += "    bool first = true;\n    asn1_jer_char(s, '{');\n";
                // Writes the member name and then its value. When flagged, both go inside the test
                // of the presence field, so an absent component leaves neither a name nor a comma.
                auto component = [&](const Component &c, bool flagged) {
                    const std::string body = "asn1_jer_member(s, &first, " + literal(c.name) + ");\n";
                    const std::string print = call(c.type, "v->" + Names::member(c.name));
                    if (flagged)
                        out_ += "    if (v->" + Names::presence(c.name) + ") {\n        " + body + "        " + print +
                                "\n    }\n";
                    else
                        out_ += "    " + body + "    " + print + "\n";
                };
                for (const Component &c : t.root) component(c, c.optional);
                // Additions are tested for presence even when not marked optional, because a value
                // from a sender with an older schema may lack them.
                for (const Addition &a : t.additions)
                    for (const Component &c : a.components) component(c, true);
                out_ += "    asn1_jer_char(s, '}');\n";
                break;
            }
            case Kind::choice: {
                out_ += "    switch (v->choice) {\n";
                // A choice becomes an object with a single member: for an alternative named id,
                // the opening text is {"id": and the closing brace follows the value. The return
                // keeps the {} after the switch for values that match no case.
                auto alt = [&](const Component &c) {
                    out_ += "        case " + names_.choice_item(t.id, c.name) + ":\n";
                    raw("            ", "{\"" + c.name + "\":");
                    out_ += "            " + call(c.type, "v->value." + Names::member(c.name)) + "\n";
                    out_ += "            asn1_jer_char(s, '}');\n            return;\n";
                };
                for (const Component &c : t.root) alt(c);
                for (const Addition &a : t.additions)
                    for (const Component &c : a.components) alt(c);
                out_ += "        default:\n            break;\n    }\n";
                raw("    ", "{}");  // no alternative, or one the schema does not know
                break;
            }
        }
        out_ += "}\n\n";
    }

    const Model &model_;
    const Module &m_;
    const Names &names_;
    std::string &out_;
    const std::string ns_;
    // Capacity of the type printer() is working on, as decimal text ready to paste into generated
    // code.
    std::string cap_;
};

}  // namespace

// The writer lives only for this call, so the references it holds stay valid throughout.
void emit_jer(const Model &model, const Module &m, const Names &names, std::string &out) {
    JerWriter(model, m, names, out).write();
}

}  // namespace asn1gen
