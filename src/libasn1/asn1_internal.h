// asn1_internal.h - private helpers shared by the UPER and OER codecs: stream set-up, the
// preamble and bit-string records (the byte-order helpers come from asn1_kernel.hpp).
//
// Everything here is inline, so each codec carries its own copy and neither links the
// other. Not installed, not part of the public API.
#ifndef LIBASN1_ASN1_INTERNAL_H
#define LIBASN1_ASN1_INTERNAL_H

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asn1_kernel.hpp"  // LIBASN1_ASSERT, the byte-order helpers, the bound of a stream

namespace asn1_detail {

using asn1::kernel::bound_octets;
using asn1::kernel::cursor_offset;
using asn1::kernel::load_be16;
using asn1::kernel::load_be32;
using asn1::kernel::load_be64;
using asn1::kernel::load_window;
using asn1::kernel::store_be16;
using asn1::kernel::store_be32;
using asn1::kernel::store_be64;
using asn1::kernel::store_window;

// ---- trace switch ------------------------------------------------------------------

inline bool trace_basic() { return _asn1_debug_on_ != 0; }
inline bool trace_detail() { return _asn1_debug_on_ == 2; }

// Mask of the low `n` bits, n = 0..64.
inline uint64_t low_mask(uint32_t n) {
    LIBASN1_ASSERT(n <= 64);
    return n >= 64 ? ~UINT64_C(0) : (UINT64_C(1) << n) - 1;
}

// Number of significant bits of `v`: the right shifts that bring it to 0.
inline uint32_t bit_length(uint32_t v) { return static_cast<uint32_t>(std::bit_width(v)); }

// Octets of the bound buffer of a record (asn1::kernel::bound_octets of its bound).
inline uint32_t bound_octets(const ASN1_Stream *s) { return bound_octets(static_cast<uint32_t>(s->max)); }

// Octet offset of the cursor, on addresses (asn1::kernel::cursor_offset).
inline uintptr_t cursor_offset(const ASN1_Stream *s) { return cursor_offset(*s); }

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
    LIBASN1_ASSERT(align == 0 || align == 2);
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
inline uint32_t option_position(uint32_t options, uint32_t index) {
    LIBASN1_ASSERT(index < options);
    return options - 1u - index;
}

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
