// json_canon.hpp - the earlier name of the JSON comparison: it lives in
// tests/common/vectors.hpp (vectors::canon, vectors::parse_json).
#ifndef ASN1GEN_TESTS_JSON_CANON_HPP
#define ASN1GEN_TESTS_JSON_CANON_HPP

#include "../common/vectors.hpp"

namespace json_canon {
using vectors::canon;
}  // namespace json_canon

#endif
