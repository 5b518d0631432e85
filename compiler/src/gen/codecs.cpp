// codecs.cpp - placeholder: the UPER and OER encoders and decoders of a module.
#include "gen/gen.hpp"

namespace asn1gen {
void emit_codecs(const Model &, const Module &, const Names &, std::string &) {}
}  // namespace asn1gen
