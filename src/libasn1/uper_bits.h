// uper_bits.h - private inline helpers of the UPER bit primitives (bound test, room, cursor
// advance, octet-run shift), used by uper_encode.cpp and uper_decode.cpp only.
#ifndef LIBASN1_UPER_BITS_H
#define LIBASN1_UPER_BITS_H

#include "asn1_internal.h"

namespace asn1_detail {

// A transfer of `nbits` is accepted only while consumed + nbits stays below max.
inline bool uper_fits(const ASN1_Stream *s, uint64_t nbits) {
    LIBASN1_ASSERT(s->bit <= 7);
    return s->consumed + nbits < s->max;
}

// The fast paths of the bit primitives touch the nine octets from the cursor octet
// without looking at the field size. They lie inside the bound buffer (and any field of
// up to 64 bits passes the bound test) while consumed + 72 < max: then max - 2, the last
// accepted bit, is at least consumed + 71, which is in the ninth octet or later.
inline bool uper_nine_octets(uint32_t consumed, uint32_t max) { return consumed + 72 < max; }

// Octets from the cursor octet to the end of the bound buffer (at least 1 on a stream
// that accepted a transfer, since consumed < max).
inline uint32_t uper_room(const ASN1_Stream *s) {
    LIBASN1_ASSERT(s->consumed < s->max);  // so at least the cursor octet is left
    return bound_octets(s) - (static_cast<uint32_t>(s->consumed) >> 3);
}

// Moves the cursor to bit `end_bit` counted from the cursor octet's first bit, after a
// transfer of `nbits` (0..64) that began at the cursor.
inline void uper_advance(ASN1_Stream *s, uint32_t end_bit, uint32_t nbits) {
    LIBASN1_ASSERT(nbits <= 64 && end_bit == s->bit + nbits);
    s->ptr += end_bit >> 3;
    s->bit = static_cast<uint16_t>(end_bit & 7u);
    s->consumed = static_cast<uint16_t>(s->consumed + nbits);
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

// dst[i] = (a[i] << s) | (a[i + 1] >> (8 - s)) for i below `count`, 16 octets at a time,
// with s in 1..7: an octet run moved by s bits, which both octet-run operations need at an
// offset other than 0. Reads a[0] to a[count]; returns the octets done (the caller does
// the last count mod 16 itself). Each 64-bit lane is shifted as a little-endian number:
// the bits a lane shift carries over an octet border, and those it drops at the ends of
// the lane, are exactly the ones the two masks clear, so the lanes need no byte swap.
inline uint32_t shift_octets(uint8_t *dst, const uint8_t *a, uint32_t count, uint32_t s) {
    LIBASN1_ASSERT(s >= 1 && s <= 7);
    if constexpr (std::endian::native != std::endian::little) return 0;
    typedef uint64_t lanes __attribute__((vector_size(16)));
    const uint64_t hi = UINT64_C(0x0101010101010101) * ((0xffu << s) & 0xffu);  // top 8 - s bits of each octet
    const lanes mhi = {hi, hi}, mlo = ~mhi;
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) {
        lanes x, y;
        std::memcpy(&x, a + i, sizeof x);
        std::memcpy(&y, a + i + 1, sizeof y);
        const lanes r = ((x << s) & mhi) | ((y >> (8 - s)) & mlo);
        std::memcpy(dst + i, &r, sizeof r);
    }
    return i;
}

}  // namespace asn1_detail

#endif  // LIBASN1_UPER_BITS_H
