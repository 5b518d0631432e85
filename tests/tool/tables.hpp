// tables.hpp - the earlier name of the value-table and hex helpers: they live in
// tests/common/vectors.hpp (namespace vectors); `tables::` names the same functions.
#ifndef ASN1INTERP_TESTS_TABLES_HPP
#define ASN1INTERP_TESTS_TABLES_HPP

#include "../common/vectors.hpp"

namespace tables = vectors;

#endif
