// jer.cpp - placeholder: the X.697 (JER) printer of a module.
#include "gen/gen.hpp"

namespace asn1gen {
void emit_jer(const Model &, const Module &, const Names &, std::string &) {}
}  // namespace asn1gen
