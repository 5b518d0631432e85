// parser.hpp - recursive descent over the tokens of a file: modules, assignments, types,
// constraints and values, as in ast.hpp. Errors are thrown (Error) at the token found.
#ifndef ASN1GEN_FRONT_PARSER_HPP
#define ASN1GEN_FRONT_PARSER_HPP

#include <string>
#include <vector>

#include "front/ast.hpp"

namespace asn1gen::front {

// The modules of one file, in order.
std::vector<ModuleNode> parse_file(const std::string &file, const std::string &text);

// A value that starts at token `at` of module `m` (a braced body kept for later).
ValuePtr parse_value_at(const ModuleNode &m, std::size_t at);
// The braced body at token `at` read as the set of values of a value set assignment.
ConstraintPtr parse_value_set_at(const ModuleNode &m, std::size_t at);

}  // namespace asn1gen::front

#endif
