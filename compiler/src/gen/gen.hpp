// gen.hpp - the code generators: from the resolved model to one C99 header and one C++20
// implementation file per module. The generated API and the layout of its structs are
// described in docs/generated-code.md; names.hpp computes every name and C type of it, so
// that the parts below agree on them.
#ifndef ASN1GEN_GEN_HPP
#define ASN1GEN_GEN_HPP

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "model.hpp"

namespace asn1gen {

struct Options {
    // Capacity (elements, octets, characters or bits, as the type counts its size) of a
    // string or list with no upper bound, or whose size constraint is extensible.
    std::uint32_t default_capacity = 64;
    // Per-type capacities, by the type's model name (Type::name, `Outer_field` for an inline
    // type), optionally qualified by its module (`Module.Type`).
    std::map<std::string, std::uint32_t> capacity;
    // Octets kept per value for extension additions or alternatives the schema does not know.
    std::uint32_t unknown_capacity = 64;
    // Prefix of every C name of a module; empty: the module's name (non-alphanumerics as
    // `_`) followed by `_`.
    std::map<std::string, std::string> prefix;
    // Also the JER decoders (M_jer.h, M_jer.cpp; they need libasn1::asn1_jer_read).
    bool jer_decode = false;
};

// The files of one module.
struct Output {
    std::string module;
    std::string header_name;  // "Module.h"
    std::string header;
    std::string impl_name;  // "Module.cpp"
    std::string impl;
    // With Options::jer_decode: "Module_jer.h", "Module_jer.cpp" (empty names otherwise).
    std::string jer_header_name, jer_header, jer_impl_name, jer_impl;
};

// Generates the files of every module of `model`. False, with errors in `diags`, for a
// schema the generated code cannot represent (a recursive type, an integer range no C type
// holds, two C names that clash).
bool generate(const Model &model, const Options &opts, std::vector<Output> &out, std::vector<Diagnostic> &diags);

class Names;

// The parts of the generated files, each written by its own generator and put together by
// generate() (gen.cpp), in this order:
//   header: emit_header (includes, structs, every prototype)
//   impl:   includes, emit_support (initialisers, equality, constraint checks, constants of
//           value assignments and DEFAULT values), emit_codecs (UPER and OER encode/decode),
//           emit_jer (the X.697 printer), emit_tables (the run-time tables of types and values)
// Each appends the text for the types of module `m` to `out`.
void emit_header(const Model &model, const Module &m, const Names &names, std::string &out);
void emit_support(const Model &model, const Module &m, const Names &names, std::string &out);
void emit_codecs(const Model &model, const Module &m, const Names &names, std::string &out);
void emit_jer(const Model &model, const Module &m, const Names &names, std::string &out);
void emit_tables(const Model &model, const Module &m, const Names &names, std::string &out);
// With Options::jer_decode: the init hooks the JER decoders use (appended to the impl), and
// the JER decoders' own header and implementation file (jer_decode.cpp).
void emit_jer_init_hooks(const Model &model, const Module &m, const Names &names, std::string &out);
void emit_jer_decode_header(const Model &model, const Module &m, const Names &names, std::string &out);
void emit_jer_decode(const Model &model, const Module &m, const Names &names, std::string &out);

}  // namespace asn1gen

#endif
