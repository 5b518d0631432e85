// constraints.hpp - constraint arithmetic on the three things an encoder sees of a
// constraint: a range of whole numbers (values of an INTEGER, or sizes), and a set of
// characters (a permitted alphabet). Each may be "all" (not constrained by what was written).
#ifndef ASN1GEN_FRONT_CONSTRAINTS_HPP
#define ASN1GEN_FRONT_CONSTRAINTS_HPP

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "model.hpp"

namespace asn1gen::front {

struct Range {
    bool all = true;
    std::optional<Int> lb, ub;  // absent: unbounded on that side
    bool ext = false;
    bool empty() const { return !all && lb && ub && *lb > *ub; }
};

using CharRanges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

struct Chars {
    bool all = true;
    CharRanges set;  // sorted, disjoint, not adjacent
    bool ext = false;
};

// What one constraint (or a part of one) leaves of a type.
struct Effect {
    Range value, size;
    Chars alpha;
    bool none() const { return value.all && size.all && alpha.all; }
};

// Smallest range holding both (a union, gaps included); "all" when either side is.
Range unite(const Range &a, const Range &b);
// The overlap; an "all" side leaves the other.
Range intersect(const Range &a, const Range &b);
CharRanges normalize(CharRanges r);
Chars unite(const Chars &a, const Chars &b);
Chars intersect(const Chars &a, const Chars &b);
Effect unite(const Effect &a, const Effect &b);
Effect intersect(const Effect &a, const Effect &b);

// The characters of a character string type.
CharRanges charset(CharKind k);

}  // namespace asn1gen::front

#endif
