// jer_decode.cpp - the X.697 (JER) decoders of a module (asn1gen --jer-decode), in files of
// their own (M_jer.h, M_jer.cpp) so that code that does not read JSON needs no JSON library:
// for every type a decoder from the JSON tree of the library's JER reading rules
// (asn1_jer_read.hpp), in the module's namespace, and for every assigned type the public
// P_T_decode_jer and its C++ overload. Every JSON rule is the library's; the decoders only
// walk the type. They put values in their init state through hooks that M.cpp gets with the
// same option (the init functions of inline types are local to M.cpp).
#include <set>
#include <string>

#include "gen/gen.hpp"
#include "gen/names.hpp"
#include "gen/support.hpp"

namespace asn1gen {

namespace {

using namespace support;

std::string init_hook(const Names &names, TypeId id) { return "jer_init_" + names.type(id); }
std::string decoder(const Names &names, TypeId id) { return "jerd_" + names.type(id); }

std::string quoted(const std::string &s) { return "\"" + s + "\""; }

class JerDecodeWriter {
public:
    JerDecodeWriter(const Model &model, const Module &m, const Names &names, std::string &out)
        : model_(model), m_(m), names_(names), out_(out), ns_(module_ns(m.name)) {}

    void write() {
        const std::vector<TypeId> types = module_types(model_, m_);
        out_ += "#include <libasn1/asn1_jer_read.hpp>\n\n";
        imported(types);
        out_ += "namespace " + ns_ + " {\n\n";
        for (const TypeId id : types) out_ += hook_signature(id) + ";\n" + signature(id) + ";\n";
        out_ += "\n";
        for (const TypeId id : types) body(model_.type(id));
        out_ += "}  // namespace " + ns_ + "\n\nextern \"C\" {\n\n";
        for (const TypeId id : m_.types) {
            const std::string c = names_.type(id);
            out_ += "ASN1_Refusal " + names_.function(id, "decode_jer") + "(" + c +
                    " *v, const char *text, size_t len, ASN1_Error *err) {\n"
                    "    asn1_error_clear(err);\n    " +
                    names_.function(id, "init") +
                    "(v);\n"
                    "    asn1::jer::Node root;\n"
                    "    ASN1_Refusal r = asn1::jer::parse(text, len, root, err);\n"
                    "    if (r == ASN1_ACCEPTED) r = " +
                    ns_ + "::" + decoder(names_, id) +
                    "(root, v, err);\n    if (r == ASN1_ACCEPTED) r = " + names_.function(id, "check") +
                    "(v, err);\n    if (r != ASN1_ACCEPTED) " + names_.function(id, "init") +
                    "(v);\n    return r;\n}\n\n";
        }
        tables();
        out_ += "}  // extern \"C\"\n";
    }

private:
    std::string hook_signature(TypeId id) const {
        return "void " + init_hook(names_, id) + "(" + names_.type(id) + " *v)";
    }
    std::string signature(TypeId id) const {
        return "ASN1_Refusal " + decoder(names_, id) + "(const asn1::jer::Node &n, " + names_.type(id) +
               " *v, ASN1_Error *err)";
    }
    std::string qualified(TypeId id, const std::string &fn) const {
        const Type &t = model_.type(id);
        return (t.module == m_.name ? "" : module_ns(t.module) + "::") + fn;
    }

    // Declarations of the decoders and hooks of other modules' types that this module's hold.
    void imported(const std::vector<TypeId> &types) {
        const std::vector<TypeId> parts = foreign_parts(model_, m_.name, types);
        for (const TypeId p : parts) {
            const Type &u = model_.type(p);
            out_ += "namespace " + module_ns(u.module) + " {\n" + hook_signature(p) + ";\n" + signature(p) + ";\n}\n";
        }
        if (!parts.empty()) out_ += "\n";
    }

    // Decodes node `node` into `target` (an lvalue) of type `id`; on a refusal, puts `enter`
    // (a call of asn1_error_enter or _enter_index) on the path and returns.
    std::string child(TypeId id, const std::string &node, const std::string &target, const std::string &enter,
                      const std::string &indent) const {
        return indent + "if (const ASN1_Refusal r = " + qualified(id, decoder(names_, id)) + "(" + node + ", &" +
               target + ", err)) {\n" + indent + "    " + enter + ";\n" + indent + "    return r;\n" + indent + "}\n";
    }

    static std::string name_list(const std::vector<const Component *> &cs) {
        std::string s = "    static const char *const names[] = {";
        for (std::size_t i = 0; i < cs.size(); ++i) s += (i ? ", " : "") + quoted(cs[i]->name);
        return s + "};\n";
    }

    void body(const Type &t) {
        const std::string cap = std::to_string(names_.capacity(t));
        out_ += signature(t.id) + " {\n";
        switch (t.kind) {
            case Kind::boolean:
                out_ += "    return asn1::jer::read_bool(n, *v, err);\n";
                break;
            case Kind::null:
                out_ += "    (void)v;\n    return asn1::jer::read_null(n, err);\n";
                break;
            case Kind::integer:
                out_ += "    return asn1::jer::read_integer(n, *v, err);\n";
                break;
            case Kind::enumerated: {
                std::string names = "    static const char *const names[] = {";
                std::string items = "    static const " + names_.type(t.id) + " items[] = {";
                std::size_t k = 0;
                for (const auto *list : {&t.root_items, &t.addition_items})
                    for (const Enumerator &e : *list) {
                        names += (k ? ", " : "") + quoted(e.name);
                        items += (k ? ", " : "") + names_.item(t.id, e.name);
                        ++k;
                    }
                out_ += names + "};\n" + items + "};\n";
                out_ += "    std::size_t i = 0;\n    if (const ASN1_Refusal r = asn1::jer::read_identifier(n, names, " +
                        std::to_string(k) + ", i, err)) return r;\n    *v = items[i];\n    return ASN1_ACCEPTED;\n";
                break;
            }
            case Kind::bit_string:
                out_ += "    return asn1::jer::read_bits(n, " + std::string(t.size.fixed() ? "true" : "false") + ", " +
                        std::to_string(t.size.lb) + "u, v->bits, " + cap + ", v->count, err);\n";
                break;
            case Kind::octet_string:
            case Kind::open_type:
                // an open type is kept (and printed) as the encoding of its value: its hex
                out_ += "    return asn1::jer::read_hex(n, v->data, " + cap + ", v->count, err);\n";
                break;
            case Kind::char_string: {
                const char *fn = "read_latin1";
                if (t.chars == CharKind::utf8) fn = "read_utf8";
                if (t.chars == CharKind::bmp) fn = "read_bmp";
                if (t.chars == CharKind::universal) fn = "read_ucs4";
                out_ += std::string("    return asn1::jer::") + fn + "(n, v->data, " + cap + ", v->count, err);\n";
                break;
            }
            case Kind::sequence_of:
            case Kind::set_of:
                out_ += "    if (const ASN1_Refusal r = asn1::jer::read_array(n, " + cap + ", err)) return r;\n";
                out_ += "    const uint32_t count = static_cast<uint32_t>(n.items.size());\n";
                out_ += "    for (uint32_t i = 0; i < count; ++i) {\n";
                out_ += "        " + qualified(t.element, init_hook(names_, t.element)) + "(&v->items[i]);\n";
                out_ += child(t.element, "n.items[i]", "v->items[i]", "asn1_error_enter_index(err, i)", "        ");
                out_ += "    }\n    v->count = count;\n    return ASN1_ACCEPTED;\n";
                break;
            case Kind::sequence:
            case Kind::set:
                sequence(t);
                break;
            case Kind::choice:
                choice(t);
                break;
        }
        out_ += "}\n\n";
    }

    void sequence(const Type &t) {
        std::vector<const Component *> cs;
        for (const Component &c : t.root) cs.push_back(&c);
        for (const Addition &a : t.additions)
            for (const Component &c : a.components) cs.push_back(&c);
        if (cs.empty()) {
            out_ += "    (void)v;\n    return asn1::jer::read_object(n, nullptr, 0, " +
                    std::string(t.extensible ? "true" : "false") + ", nullptr, err);\n";
            return;
        }
        out_ += name_list(cs);
        out_ += "    const asn1::jer::Node *m[" + std::to_string(cs.size()) + "];\n";
        out_ += "    if (const ASN1_Refusal r = asn1::jer::read_object(n, names, " + std::to_string(cs.size()) + ", " +
                (t.extensible ? "true" : "false") + ", m, err)) return r;\n";
        std::size_t k = 0;
        auto one = [&](const Component &c, bool flagged) {
            const std::string at = "m[" + std::to_string(k) + "]";
            const std::string enter = "asn1_error_enter(err, " + quoted(c.name) + ")";
            const std::string member = "v->" + Names::member(c.name);
            if (!flagged && !c.optional && !c.default_value) {
                out_ += "    if (" + at + " == nullptr) return asn1::jer::missing(" + quoted(c.name) + ", err);\n";
                out_ += child(c.type, "*" + at, member, enter, "    ");
            } else {
                out_ += "    if (" + at + " != nullptr) {\n";
                if (c.optional || flagged) out_ += "        v->" + Names::presence(c.name) + " = true;\n";
                out_ += child(c.type, "*" + at, member, enter, "        ");
                out_ += "    }\n";
            }
            ++k;
        };
        for (const Component &c : t.root) one(c, false);
        for (const Addition &a : t.additions) {
            const std::size_t first = k;
            for (const Component &c : a.components) one(c, true);
            if (!a.group) continue;
            // a group is present as a whole: with any of its members, its mandatory ones too
            std::string any;
            for (std::size_t j = first; j < k; ++j) any += (j > first ? " || " : "") + ("m[" + std::to_string(j) + "]");
            for (std::size_t j = first; j < k; ++j) {
                const Component &c = *cs[j];
                if (c.optional || c.default_value) continue;
                out_ += "    if ((" + any + ") && m[" + std::to_string(j) + "] == nullptr) return asn1::jer::missing(" +
                        quoted(c.name) + ", err);\n";
            }
        }
        out_ += "    return ASN1_ACCEPTED;\n";
    }

    void choice(const Type &t) {
        std::vector<const Component *> cs;
        for (const Component &c : t.root) cs.push_back(&c);
        for (const Addition &a : t.additions)
            for (const Component &c : a.components) cs.push_back(&c);
        out_ += name_list(cs);
        out_ += "    std::size_t i = 0;\n    const asn1::jer::Node *value = nullptr;\n";
        out_ += "    if (const ASN1_Refusal r = asn1::jer::read_choice(n, names, " + std::to_string(cs.size()) +
                ", i, value, err)) return r;\n";
        out_ += "    switch (i) {\n";
        for (std::size_t k = 0; k < cs.size(); ++k) {
            const Component &c = *cs[k];
            const std::string member = "v->value." + Names::member(c.name);
            out_ += "        case " + std::to_string(k) + ":\n";
            out_ += "            v->choice = " + names_.choice_item(t.id, c.name) + ";\n";
            out_ += "            " + qualified(c.type, init_hook(names_, c.type)) + "(&" + member + ");\n";
            out_ += child(c.type, "*value", member, "asn1_error_enter(err, " + quoted(c.name) + ")", "            ");
            out_ += "            return ASN1_ACCEPTED;\n";
        }
        out_ += "        default:\n            return ASN1_ACCEPTED;\n    }\n";
    }

    // The module's JER decoders on untyped values, one entry per entry of P_types[].
    void tables() {
        const std::string p = names_.prefix(m_.name);
        for (const TypeId id : m_.types) {
            const std::string c = names_.type(id);
            out_ += "static ASN1_Refusal " + c +
                    "_decode_jer_any(void *v, const char *text, size_t len, ASN1_Error *err) {\n    return " +
                    names_.function(id, "decode_jer") + "(static_cast<" + c + " *>(v), text, len, err);\n}\n";
        }
        out_ += "\nconst ASN1_JerDecodeEntry " + p + "jer_types[] = {\n";
        for (std::size_t i = 0; i < m_.types.size(); ++i)
            out_ +=
                "    {&" + p + "types[" + std::to_string(i) + "], " + names_.type(m_.types[i]) + "_decode_jer_any},\n";
        if (m_.types.empty()) out_ += "    {nullptr, nullptr},\n";
        out_ += "};\nconst size_t " + p + "jer_type_count = " + std::to_string(m_.types.size()) + ";\n\n";
    }

    const Model &model_;
    const Module &m_;
    const Names &names_;
    std::string &out_;
    const std::string ns_;
};

}  // namespace

void emit_jer_init_hooks(const Model &model, const Module &m, const Names &names, std::string &out) {
    const std::string ns = module_ns(m.name);
    out += "// ---- init hooks of the JER decoders (M_jer.cpp) ----\n\nnamespace " + ns + " {\n\n";
    for (const TypeId id : module_types(model, m)) {
        const std::string c = names.type(id);
        out += "void " + init_hook(names, id) + "(" + c + " *v);\nvoid " + init_hook(names, id) + "(" + c + " *v) { " +
               names.function(id, "init") + "(v); }\n";
    }
    out += "\n}  // namespace " + ns + "\n\n";
}

void emit_jer_decode_header(const Model &model, const Module &m, const Names &names, std::string &out) {
    const std::string base = Names::ident(m.name);
    std::string guard = "ASN1GEN_";
    for (char c : base) guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    guard += "_JER_H";
    const std::string p = names.prefix(m.name);
    out += "/* " + base + "_jer.h - generated by asn1gen from module " + m.name + " (" + m.file +
           "); do not edit.\n * JER decoders of the module's types (link libasn1::asn1_jer_read). */\n";
    out += "#ifndef " + guard + "\n#define " + guard + "\n\n#include \"" + base + ".h\"\n\n";
    out += "#ifdef __cplusplus\nextern \"C\" {\n#endif\n\n";
    out +=
        "/* Reads the JSON text of `len` octets as a value of the type and checks its constraints; a\n"
        " * refusal fills `err` and leaves *v in its init state. */\n";
    for (const TypeId id : m.types) {
        const std::string c = names.type(id);
        out += "ASN1_Refusal " + names.function(id, "decode_jer") + "(" + c +
               " *v, const char *text, size_t len, ASN1_Error *err);\n";
    }
    out += "\n/* One entry per entry of " + p + "types[], in the same order. */\n";
    out += "extern const ASN1_JerDecodeEntry " + p + "jer_types[];\nextern const size_t " + p + "jer_type_count;\n\n";
    out += "#ifdef __cplusplus\n}  /* extern \"C\" */\n#endif\n\n";
    out += "#if defined(__cplusplus) && __cplusplus >= 202002L\n#include <string_view>\n\nnamespace " + base + " {\n\n";
    for (const TypeId id : m.types) {
        const Type &t = model.type(id);
        if (t.kind == Kind::boolean || t.kind == Kind::null || t.kind == Kind::integer) continue;
        out += "inline ASN1_Refusal decode_jer(" + names.type(id) +
               " &v, std::string_view text, ASN1_Error *err = nullptr) {\n    return " +
               names.function(id, "decode_jer") + "(&v, text.data(), text.size(), err);\n}\n";
    }
    out += "\n}  // namespace " + base + "\n#endif\n\n#endif\n";
}

void emit_jer_decode(const Model &model, const Module &m, const Names &names, std::string &out) {
    const std::string base = Names::ident(m.name);
    out += "// " + base + "_jer.cpp - generated by asn1gen from module " + m.name + " (" + m.file +
           "); do not edit.\n#include \"" + base + "_jer.h\"\n\n#include <cstddef>\n#include <cstdint>\n\n";
    JerDecodeWriter(model, m, names, out).write();
}

}  // namespace asn1gen
