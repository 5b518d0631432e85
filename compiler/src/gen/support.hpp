// support.hpp - small text helpers shared by the generators of the implementation file.
#ifndef ASN1GEN_GEN_SUPPORT_HPP
#define ASN1GEN_GEN_SUPPORT_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model.hpp"

namespace asn1gen {

struct Module;

namespace support {

using asn1gen::decimal;
// A C literal of v of the signedness of a C integer type (ULL or LL).
std::string int_literal(Int v, bool as_unsigned);
// "0xAB".
std::string hex_byte(std::uint32_t b);
// "lb..ub" with MIN/MAX for an absent bound.
std::string bounds_text(const std::optional<Int> &lb, const std::optional<Int> &ub);
std::string size_text(const SizeRange &s);
// The namespace of a module's internal code in its implementation file.
std::string module_ns(const std::string &module);
// BOOLEAN, NULL, INTEGER and ENUMERATED: C types compared and copied as they are.
bool scalar(const Type &t);
// Every type of module m (assigned and inline), in the model's order.
std::vector<TypeId> module_types(const Model &model, const Module &m);
// The types of other modules than `module` that the components and elements of `types` are
// of, each once, in order of first use (what an implementation file declares before use).
std::vector<TypeId> foreign_parts(const Model &model, const std::string &module, const std::vector<TypeId> &types);
// The UTF-8 octets of character codes.
std::vector<std::uint32_t> utf8_octets(const std::vector<std::uint32_t> &chars);

}  // namespace support

}  // namespace asn1gen

#endif
