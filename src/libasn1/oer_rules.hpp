// oer_rules.hpp - the wire rules of the standard OER forms on the cursors of asn1_kernel.hpp,
// shared by the C functions and the C++ layer (header only, C++20).
#ifndef LIBASN1_OER_RULES_HPP
#define LIBASN1_OER_RULES_HPP

#include "asn1_kernel.hpp"

#endif  // LIBASN1_OER_RULES_HPP
