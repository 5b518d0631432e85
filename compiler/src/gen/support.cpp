// support.cpp - placeholder: initialisers, equality, constraint checks, value constants.
#include "gen/gen.hpp"

namespace asn1gen {
void emit_support(const Model &, const Module &, const Names &, std::string &) {}
}  // namespace asn1gen
