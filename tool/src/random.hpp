// random.hpp - random valid values of any type of a resolved schema, for tests and tools.
// The generator is seeded and has its own arithmetic (xoshiro256** seeded by splitmix64, no
// standard distributions), so that a seed gives the same values on every platform and
// standard library.
#ifndef ASN1INTERP_RANDOM_HPP
#define ASN1INTERP_RANDOM_HPP

#include <cstdint>
#include <vector>

#include "interp.hpp"

namespace asn1interp {

struct RandomOptions {
    // Units of a string or elements of a list above the lower bound of its size when the
    // upper bound is further (or absent); a range of at most `max_span` is taken whole.
    std::uint32_t max_length = 24;
    std::uint32_t max_span = 256;
    // Nesting past which OPTIONAL components and extensions are left out, lists are
    // at their smallest size and a CHOICE takes its shallowest alternative.
    std::uint32_t max_depth = 12;
    // String units and list elements of one value past which every size is at its lower
    // bound and OPTIONAL components are left out (mandatory parts still make it larger).
    std::uint64_t max_units = 1u << 16;
    // Percent chances: an OPTIONAL or DEFAULT component present; an extension addition
    // present, an extension item or alternative taken, a value or size outside the root of
    // an extensible constraint.
    unsigned optional_percent = 50;
    unsigned extension_percent = 25;
};

// Values that satisfy every constraint the codecs see (ranges, sizes, permitted alphabets,
// the items of an ENUMERATED, named bits) and the others that the check refuses (a
// UTF8String's SIZE, the mandatory components of an addition group present with it).
// A value is in the form a decoder gives: a DEFAULT component left out holds its default,
// a BIT STRING's padding bits are zero. Its check accepts it and both codecs encode it.
class Random {
public:
    Random(const Interp &in, std::uint64_t seed, RandomOptions options = {});

    Value value(TypeId t);

    // The generator itself: the next 64 bits; a number below n (n > 0); true with the
    // given percent chance.
    std::uint64_t next();
    std::uint64_t below(std::uint64_t n);
    bool chance(unsigned percent);

private:
    struct Gen;
    const Interp &in_;
    RandomOptions opt_;
    std::uint64_t s_[4];
    std::vector<std::uint32_t> height_;  // the least nesting a value of each type needs
};

}  // namespace asn1interp

#endif
