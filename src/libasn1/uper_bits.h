// uper_bits.h - private inline helpers of the UPER bit operations on records: the bound test
// and the branch-free octet windows of the direct operations (uper_encode.cpp,
// uper_decode.cpp). The stream transfers themselves are the cursors of asn1_kernel.hpp.
#ifndef LIBASN1_UPER_BITS_H
#define LIBASN1_UPER_BITS_H

#include "asn1_internal.h"

namespace asn1_detail {

// A transfer of `nbits` is accepted only while consumed + nbits stays below max.
inline bool uper_fits(const ASN1_Stream *s, uint64_t nbits) {
    LIBASN1_ASSERT(s->bit <= 7);
    return s->consumed + nbits < s->max;
}

// Two octets from `p` as a little-endian number (the first octet in the low bits), and
// the mirror store.
inline uint64_t load_le16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
    return v;
}

inline void store_le16(uint8_t *p, uint64_t w) {
    uint16_t v = static_cast<uint16_t>(w);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
    std::memcpy(p, &v, sizeof v);
}

// The k octets (2..8) from `p` as the top 8k bits of a 64-bit number (the bits below them
// 0), with no branch on k and no other octet read: four 16-bit loads at offsets 0, 2, 4
// and 6, each brought back to k - 2 where it would pass the k octets. An octet read twice
// lands at the same place both times. The octets are gathered little-endian (octet i at
// bit 8i) and swapped once. The direct operations use it: their field sizes change from
// call to call, so a branch on the size would often be mispredicted.
[[gnu::always_inline]] inline uint64_t load_octets_2to8(const uint8_t *p, uint32_t k) {
    const uint32_t m = k - 2;
    const uint32_t o1 = m < 2 ? m : 2, o2 = m < 4 ? m : 4;
    const uint64_t le =
        load_le16(p) | load_le16(p + o1) << (8 * o1) | load_le16(p + o2) << (8 * o2) | load_le16(p + m) << (8 * m);
    return __builtin_bswap64(le);
}

// Stores the top 8k bits of `w` into the k octets (2..8) from `p`, the mirror of
// load_octets_2to8: an octet stored twice receives the same value both times.
[[gnu::always_inline]] inline void store_octets_2to8(uint8_t *p, uint32_t k, uint64_t w) {
    const uint32_t m = k - 2;
    const uint32_t o1 = m < 2 ? m : 2, o2 = m < 4 ? m : 4;
    const uint64_t le = __builtin_bswap64(w);
    store_le16(p, le);
    store_le16(p + o1, le >> (8 * o1));
    store_le16(p + o2, le >> (8 * o2));
    store_le16(p + m, le >> (8 * m));
}

}  // namespace asn1_detail

#endif  // LIBASN1_UPER_BITS_H
