// header.cpp - placeholder: the C header of a module.
#include "gen/gen.hpp"

namespace asn1gen {
void emit_header(const Model &, const Module &, const Names &, std::string &) {}
}  // namespace asn1gen
