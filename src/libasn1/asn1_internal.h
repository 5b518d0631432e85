// asn1_internal.h - private helpers shared by the UPER and OER codecs.
//
// Everything here is inline, so each codec carries its own copy and neither links the
// other. Not installed, not part of the public API.
#ifndef LIBASN1_ASN1_INTERNAL_H
#define LIBASN1_ASN1_INTERNAL_H

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asn1common.h"

namespace asn1_detail {

// ---- trace switch ------------------------------------------------------------------

inline bool trace_basic() { return _asn1_debug_on_ != 0; }
inline bool trace_detail() { return _asn1_debug_on_ == 2; }

// ---- big-endian access -------------------------------------------------------------

inline uint64_t load_be64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

inline void store_be64(uint8_t *p, uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

inline uint32_t load_be32(const uint8_t *p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}

inline void store_be32(uint8_t *p, uint32_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}

inline uint32_t load_be16(const uint8_t *p) {
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
    return v;
}

inline void store_be16(uint8_t *p, uint32_t v) {
    uint16_t x = static_cast<uint16_t>(v);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap16(x);
    std::memcpy(p, &x, sizeof x);
}

// The k octets (1..8) from `p` as the top 8k bits of a 64-bit number, read with at most
// two loads (for k of 3 and 5..7 the two overlap); no octet outside the k is touched.
inline uint64_t load_window(const uint8_t *p, uint32_t k) {
    if (k == 8) return load_be64(p);
    if (k >= 4)
        return (static_cast<uint64_t>(load_be32(p)) << 32) |
               (static_cast<uint64_t>(load_be32(p + k - 4)) << (64 - 8 * k));
    if (k >= 2)
        return (static_cast<uint64_t>(load_be16(p)) << 48) |
               (static_cast<uint64_t>(load_be16(p + k - 2)) << (64 - 8 * k));
    return static_cast<uint64_t>(p[0]) << 56;
}

// Stores the top 8k bits of `w` into the k octets (1..8) from `p`, the mirror of
// load_window: overlapping octets receive the same value twice.
inline void store_window(uint8_t *p, uint32_t k, uint64_t w) {
    if (k == 8) return store_be64(p, w);
    if (k >= 4) {
        store_be32(p, static_cast<uint32_t>(w >> 32));
        store_be32(p + k - 4, static_cast<uint32_t>(w >> (64 - 8 * k)));
    } else if (k >= 2) {
        store_be16(p, static_cast<uint32_t>(w >> 48));
        store_be16(p + k - 2, static_cast<uint32_t>(w >> (64 - 8 * k)));
    } else {
        p[0] = static_cast<uint8_t>(w >> 56);
    }
}

// Mask of the low `n` bits, n = 0..64.
inline uint64_t low_mask(uint32_t n) { return n >= 64 ? ~UINT64_C(0) : (UINT64_C(1) << n) - 1; }

// Number of significant bits of `v`: the right shifts that bring it to 0.
inline uint32_t bit_length(uint32_t v) { return static_cast<uint32_t>(std::bit_width(v)); }

// Octets of the bound buffer: those that can hold an accepted bit. A transfer of k bits
// needs consumed + k < max, so the last accepted bit is bit max - 2 and the bound buffer
// is the first ceil((max - 1) / 8) octets of `buf` (L octets for max = 8L and 8L + 1).
inline uint32_t bound_octets(const ASN1_Stream *s) { return (static_cast<uint32_t>(s->max) + 6u) >> 3; }

// Octet offset of the cursor. Computed on addresses, since a skip may have carried the
// cursor past the buffer, where pointer subtraction would not be defined.
inline uintptr_t cursor_offset(const ASN1_Stream *s) {
    return reinterpret_cast<uintptr_t>(s->ptr) - reinterpret_cast<uintptr_t>(s->buf);
}

// Octets readable from the cursor to the end of the bound buffer; none when a skip has
// carried the cursor past the end.
inline uint32_t octets_left(const ASN1_Stream *s) {
    const uintptr_t off = cursor_offset(s);
    const uint32_t total = bound_octets(s);
    return off < total ? static_cast<uint32_t>(total - off) : 0;
}

// Moves a cursor `n` octets on without forming an out-of-range pointer expression.
inline uint8_t *advance_cursor(uint8_t *p, uint32_t n) {
    return reinterpret_cast<uint8_t *>(reinterpret_cast<uintptr_t>(p) + n);
}

// ---- stream set-up ---------------------------------------------------------------

inline void bind_stream(ASN1_Stream *s, uint8_t *p, uint32_t max, uint8_t align) {
    if (s == nullptr || p == nullptr || max == 0) return;
    s->buf = p;
    s->ptr = p;
    s->align = align;
    s->error = 0;
    s->bit = 0;
    s->max = static_cast<uint16_t>(max);
    s->consumed = 0;
}

inline ASN1_Stream *alloc_stream(uint8_t *p, uint32_t max, uint8_t align) {
    auto *s = static_cast<ASN1_Stream *>(std::calloc(1, sizeof(ASN1_Stream)));
    if (s == nullptr) return nullptr;
    if (p == nullptr && max != 0) {
        p = static_cast<uint8_t *>(std::calloc(static_cast<size_t>(max / 8) + 1, 1));
        s->alloc = 1;  // set even when the buffer could not be had: free releases the record alone
    }
    bind_stream(s, p, max, align);
    return s;
}

inline void free_stream(ASN1_Stream *s) {
    if (s == nullptr) return;
    if (s->buf != nullptr && s->alloc != 0) std::free(s->buf);
    std::free(s);
}

// ---- preamble record ---------------------------------------------------------------

// Bit position of optional field `index` in a bitmap of `options` fields, or 64 and
// above when the field lies beyond the 64-bit bitmap.
inline uint32_t option_position(uint32_t options, uint32_t index) { return options - 1u - index; }

inline void set_ext_optional(ASN1_Extension *e, uint32_t option, uint32_t val, uint32_t nbits) {
    if (e == nullptr) return;
    if (e->options == 0) e->options = static_cast<uint8_t>(nbits);
    if (option >= e->options) return;
    const uint32_t pos = option_position(e->options, option);
    if (pos >= 64) return;  // cannot be addressed in a 64-bit bitmap
    const uint64_t w = UINT64_C(1) << pos;
    if (val != 0)
        e->value |= w;
    else
        e->value &= ~w;
}

inline void set_ext_ellipses(ASN1_Extension *e) {
    if (e == nullptr) return;
    e->ellipses = 1;
    e->length = 0;
}

inline void set_ext_length(ASN1_Extension *e, uint32_t len) {
    if (e == nullptr || len == 0 || len > 0x7fff) return;
    e->ellipses = 1;
    e->length = static_cast<uint16_t>(len);
}

inline uint32_t get_ext_ellipses(const ASN1_Extension *e) { return e == nullptr ? 0 : e->ellipses; }

// The field's weight when present, 0 when absent. A weight of 2^32 or more does not fit
// the result, so such a present field reads 0xffffffff: nonzero, and never mistaken for
// the weight of another field.
inline uint32_t get_ext_optional(const ASN1_Extension *e, uint32_t index) {
    if (e == nullptr || index >= e->options) return 0;
    const uint32_t pos = option_position(e->options, index);
    if (pos >= 64) return 0;
    const uint64_t w = UINT64_C(1) << pos;
    if ((e->value & w) == 0) return 0;
    return pos < 32 ? static_cast<uint32_t>(w) : UINT32_MAX;
}

// Moves the cursor `length` bits on. A skip that would carry `consumed` past 65535 is
// refused (error set, nothing moved): a wrapped count would let later reads pass the
// bound test.
inline uint32_t get_ext_skip(ASN1_Stream *s, const ASN1_Extension *e) {
    if (s == nullptr || e == nullptr || e->length == 0) return 0;
    const uint32_t len = e->length;
    if (static_cast<uint32_t>(s->consumed) + len > 0xffffu) {
        s->error = 1;
        return 0;
    }
    const uint32_t target = s->bit + len;
    s->ptr = advance_cursor(s->ptr, target / 8);
    s->bit = static_cast<uint16_t>(target % 8);
    s->consumed = static_cast<uint16_t>(s->consumed + len);
    return len;
}

// ---- bit-string record ---------------------------------------------------------------

inline void set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max) {
    if (bs == nullptr) return;
    bs->value = value;
    bs->max = static_cast<uint16_t>(max);
}

inline void set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max) {
    if (bs == nullptr || max == 0) return;
    bs->max = static_cast<uint16_t>(max);
    if (bit >= bs->max) return;
    const uint32_t pos = bs->max - 1u - bit;
    if (pos >= 64) return;  // beyond the 64 bits a record carries
    bs->value |= UINT64_C(1) << pos;
}

inline uint64_t get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit) {
    if (bs == nullptr || bit >= bs->max) return 0;
    const uint32_t pos = bs->max - 1u - bit;
    if (pos >= 64) return 0;
    return bs->value & (UINT64_C(1) << pos);
}

}  // namespace asn1_detail

#endif  // LIBASN1_ASN1_INTERNAL_H
