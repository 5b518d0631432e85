// tables.cpp - the run-time tables of a module: its assigned types' functions on untyped
// values, and its value assignments (asn1_codec.h: ASN1_TypeEntry, ASN1_ValueEntry).
#include "gen/gen.hpp"
#include "gen/names.hpp"

namespace asn1gen {

// Appends to out the C++ text of one module's run-time tables, in two parts. First comes a
// namespace of wrappers that take untyped pointers, cast them to the C type and call its typed
// function. Then an extern "C" block holds an array of types and an array of values, each followed
// by its count. The type rows name the wrappers and the value rows point at type rows by index, so
// names and order must agree between the parts.
void emit_tables(const Model &model, const Module &m, const Names &names, std::string &out) {
    const std::string p = names.prefix(m.name);
    const std::string ns = "asn1gen_tables_" + Names::ident(m.name);
    out += "\n// ---- run-time tables ----\n\nnamespace " + ns + " {\n\n";
    for (const TypeId id : m.types) {
        const std::string c = names.type(id);
        auto fn = [&](const char *what) { return names.function(id, what); };
        out += "void " + c + "_init_any(void *v) { " + fn("init") + "(static_cast<" + c + " *>(v)); }\n";
        out += "bool " + c + "_equal_any(const void *a, const void *b) { return " + fn("equal") +
               "(static_cast<const " + c + " *>(a), static_cast<const " + c + " *>(b)); }\n";
        out += "ASN1_Refusal " + c + "_check_any(const void *v, ASN1_Error *err) { return " + fn("check") +
               "(static_cast<const " + c + " *>(v), err); }\n";
        // Each codec name serves twice: "uper" gives the wrapper suffix _encode_uper_any and,
        // through fn, the typed function for "encode_uper".
        for (const char *codec : {"uper", "oer"}) {
            const std::string cs = codec;
            out += "ASN1_Refusal " + c + "_encode_" + cs +
                   "_any(const void *v, uint8_t *buf, size_t size, size_t *len, ASN1_Error *err) {\n    return " +
                   fn(("encode_" + cs).c_str()) + "(static_cast<const " + c + " *>(v), buf, size, len, err);\n}\n";
            out += "ASN1_Refusal " + c + "_decode_" + cs +
                   "_any(void *v, const uint8_t *buf, size_t len, size_t *used, ASN1_Error *err) {\n    return " +
                   fn(("decode_" + cs).c_str()) + "(static_cast<" + c + " *>(v), buf, len, used, err);\n}\n";
        }
        out += "size_t " + c + "_print_jer_any(const void *v, char *out, size_t size) { return " + fn("print_jer") +
               "(static_cast<const " + c + " *>(v), out, size); }\n";
    }
    // INTEGER value assignments are macros: the table points at a copy.
    for (const ValueAssignment &va : model.value_assignments) {
        if (va.module != m.name) continue;
        const Value &v = model.values.at(va.value);
        // A macro has no address, so the value table needs a real object. This test must stay the
        // same as the one for macro below, or a row would name an _object that was never emitted.
        if (v.form == Value::Form::integer && model.type(va.type).kind == Kind::integer)
            out += "const " + names.type(va.type) + " " + names.value(va) + "_object = " + names.value(va) + ";\n";
    }
    out += "\n}  // namespace " + ns + "\n\nextern \"C\" {\n\n";
    out += "const ASN1_TypeEntry " + p + "types[] = {\n";
    for (const TypeId id : m.types) {
        const std::string c = ns + "::" + names.type(id);
        // The initializers are positional, so their order has to follow the fields of
        // ASN1_TypeEntry.
        out += "    {\"" + model.type(id).name + "\", sizeof(" + names.type(id) + "), " + c + "_init_any, " + c +
               "_equal_any, " + c + "_check_any, " + c + "_encode_uper_any, " + c + "_decode_uper_any, " + c +
               "_encode_oer_any, " + c + "_decode_oer_any, " + c + "_print_jer_any},\n";
    }
    // C++ has no zero-length arrays, so an empty module gets one null row while its count stays 0;
    // readers must go by the count.
    if (m.types.empty())
        out += "    {nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},\n";
    out += "};\nconst size_t " + p + "type_count = " + std::to_string(m.types.size()) + ";\n\n";
    out += "const ASN1_ValueEntry " + p + "values[] = {\n";
    std::size_t nvalues = 0;
    for (const ValueAssignment &va : model.value_assignments) {
        if (va.module != m.name) continue;
        // the entry of the value's type in the table of its module, when it is an assigned type
        std::string entry = "nullptr";
        // The type may belong to another module, so all are searched. The third type of a module
        // gives types[2] behind that module's prefix; an inline type is in no list and keeps
        // nullptr.
        for (const Module &tm : model.modules)
            for (std::size_t i = 0; i < tm.types.size(); ++i)
                if (tm.types[i] == va.type) entry = "&" + names.prefix(tm.name) + "types[" + std::to_string(i) + "]";
        const Value &v = model.values.at(va.value);
        const bool macro = v.form == Value::Form::integer && model.type(va.type).kind == Kind::integer;
        // The copy lives in the wrappers' namespace and needs qualifying; other values are named
        // directly.
        out += "    {\"" + va.name + "\", " + entry + ", &" + (macro ? ns + "::" : "") + names.value(va) +
               (macro ? "_object" : "") + "},\n";
        ++nvalues;
    }
    if (nvalues == 0) out += "    {nullptr, nullptr, nullptr},\n";
    out += "};\nconst size_t " + p + "value_count = " + std::to_string(nvalues) + ";\n\n}  // extern \"C\"\n";
}

}  // namespace asn1gen
