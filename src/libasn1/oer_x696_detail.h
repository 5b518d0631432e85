// oer_x696_detail.h - private inline helpers of the standard OER operations (oer_x696_*.cpp):
// room left in the bound, length determinants, integer octets, bit fields.
//
// Every helper works on plain pointers and counts; the operations check the room, parse
// into locals and only then write or move the stream. Not installed.
#ifndef LIBASN1_OER_X696_DETAIL_H
#define LIBASN1_OER_X696_DETAIL_H

#include <cstdint>
#include <cstring>

#include "asn1_internal.h"

namespace asn1_x696 {

using namespace asn1_detail;

// True when the stream can take an operation at all: a record with a bound buffer. A
// null record or an unbound one makes the operations return at once, without a flag.
inline bool usable(const ASN1_Stream *s) { return s != nullptr && s->buf != nullptr && s->ptr != nullptr; }

// Whole octets that can be moved from the cursor: a transfer of n octets needs
// consumed + 8n < max and may only touch the bound buffer, the first ceil((max - 1) / 8)
// octets of `buf`. A cursor inside an octet (left there by a bit skip) has no room.
inline uint32_t room(const ASN1_Stream *s) {
    const uint32_t max = s->max, consumed = s->consumed;
    if (s->bit != 0 || max == 0 || consumed >= max) return 0;
    const uint32_t by_count = (max - 1u - consumed) / 8u;
    const uint32_t bound = (max - 1u + 7u) / 8u;
    const uintptr_t off = cursor_offset(s);
    const uint32_t by_buffer = off < bound ? static_cast<uint32_t>(bound - off) : 0u;
    return by_count < by_buffer ? by_count : by_buffer;
}

// Moves the cursor `n` octets on (the caller has checked the room).
inline void advance(ASN1_Stream *s, uint32_t n) {
    s->ptr += n;
    s->consumed = static_cast<uint16_t>(s->consumed + 8u * n);
}

inline uint32_t refuse(ASN1_Stream *s) {
    s->error = 1;
    return 0;
}

// ---- length determinant (X.696 8.6) ----------------------------------------------------

// Octets of the canonical determinant of `len`: the short form up to 127, else 0x80 | N
// and N length octets, the fewest.
inline uint32_t length_octets(uint32_t len) { return len < 0x80 ? 1u : 1u + (static_cast<uint32_t>(std::bit_width(len)) + 7u) / 8u; }

// Stores the canonical determinant of `len` at `p`; returns its octets.
inline uint32_t store_length(uint8_t *p, uint32_t len) {
    if (len < 0x80) {
        p[0] = static_cast<uint8_t>(len);
        return 1;
    }
    const uint32_t n = length_octets(len) - 1u;
    p[0] = static_cast<uint8_t>(0x80u | n);
    for (uint32_t i = 0; i < n; ++i) p[1 + i] = static_cast<uint8_t>(len >> (8u * (n - 1u - i)));
    return n + 1u;
}

// Parses a determinant from the `avail` octets at `p` into *len; returns its octets, 0
// when it is refused: the indefinite 80, a run past `avail`, a value above 32 bits. Any
// definite form is accepted (a long form with leading zero octets, or for a length
// below 128), as BASIC-OER decoders must.
inline uint32_t parse_length(const uint8_t *p, uint32_t avail, uint32_t *len) {
    if (avail == 0) return 0;
    if ((p[0] & 0x80u) == 0) {
        *len = p[0];
        return 1;
    }
    const uint32_t n = p[0] & 0x7fu;
    if (n == 0 || n >= avail) return 0;
    uint32_t v = 0;
    for (uint32_t i = 1; i <= n; ++i) {
        if ((v >> 24) != 0) return 0;  // a fifth significant octet: more than 32 bits
        v = (v << 8) | p[i];
    }
    *len = v;
    return n + 1u;
}

// ---- integer octets (X.696 10) ----------------------------------------------------------

// Fewest octets (at least one) of `v` as an unsigned number.
inline uint32_t unsigned_octets(uint64_t v) {
    const uint32_t bits = static_cast<uint32_t>(std::bit_width(v));
    return bits == 0 ? 1u : (bits + 7u) / 8u;
}

// Fewest octets of `v` in two's complement: its significant bits and a sign bit.
inline uint32_t signed_octets(int64_t v) {
    const uint64_t u = static_cast<uint64_t>(v);
    const uint64_t magnitude = v < 0 ? ~u : u;
    return static_cast<uint32_t>(std::bit_width(magnitude)) / 8u + 1u;
}

// Stores the low 8n bits (n = 1..8) of `v` big-endian.
inline void store_uint(uint8_t *p, uint32_t n, uint64_t v) { store_window(p, n, v << (64u - 8u * n)); }

// The n octets (1..8) at `p` as an unsigned number.
inline uint64_t load_uint(const uint8_t *p, uint32_t n) { return load_window(p, n) >> (64u - 8u * n); }

// The n octets (1..8) at `p` as a two's complement number.
inline int64_t load_int(const uint8_t *p, uint32_t n) {
    uint64_t u = load_uint(p, n);
    if (n < 8 && (p[0] & 0x80u) != 0) u |= ~low_mask(8u * n);
    return static_cast<int64_t>(u);
}

// True when the n octets at `p` are the fewest for their value: no leading 00 (unsigned),
// no leading 00 or FF that only repeats the sign (two's complement).
inline bool minimal_unsigned(const uint8_t *p, uint32_t n) { return n == 1 || p[0] != 0; }
inline bool minimal_signed(const uint8_t *p, uint32_t n) {
    if (n == 1) return true;
    return !((p[0] == 0x00 && (p[1] & 0x80u) == 0) || (p[0] == 0xff && (p[1] & 0x80u) != 0));
}

// Octets of a fixed-size integer with the constraint lb..ub (lb <= ub), per X.696 10.2 and
// 10.3: unsigned rows when lb >= 0, two's complement rows otherwise.
inline uint32_t fixed_octets_unsigned(uint64_t ub) {
    if (ub <= 0xffu) return 1;
    if (ub <= 0xffffu) return 2;
    if (ub <= 0xffffffffu) return 4;
    return 8;
}
inline uint32_t fixed_octets_signed(int64_t lb, int64_t ub) {
    if (lb >= INT8_MIN && ub <= INT8_MAX) return 1;
    if (lb >= INT16_MIN && ub <= INT16_MAX) return 2;
    if (lb >= INT32_MIN && ub <= INT32_MAX) return 4;
    return 8;
}

// ---- bit fields: bit strings and the extension bitmap (X.696 13.3, 16) -----------------

// Octets holding `nbits` bits.
inline uint32_t bit_octets(uint32_t nbits) { return nbits / 8u + ((nbits % 8u) != 0 ? 1u : 0u); }

// Mask of the bits of the last octet of an `nbits`-bit field (0xff when it is full).
inline uint8_t last_octet_mask(uint32_t nbits) {
    const uint32_t used = nbits % 8u;
    return used == 0 ? static_cast<uint8_t>(0xffu) : static_cast<uint8_t>(0xffu << (8u - used));
}

// Stores `nbits` bits from `bits` at `p`, 0 bits to a whole octet.
inline void store_bits(uint8_t *p, const uint8_t *bits, uint32_t nbits) {
    const uint32_t n = bit_octets(nbits);
    if (n == 0) return;
    std::memmove(p, bits, n);
    p[n - 1] = static_cast<uint8_t>(p[n - 1] & last_octet_mask(nbits));
}

// Octets of a variable-size bit field of `nbits` bits: determinant, unused-bits octet, bits.
inline uint64_t bit_field_octets(uint32_t nbits) {
    const uint32_t content = 1u + bit_octets(nbits);
    return static_cast<uint64_t>(length_octets(content)) + content;
}

// Stores a variable-size bit field at `p`; returns its octets.
inline uint32_t store_bit_field(uint8_t *p, const uint8_t *bits, uint32_t nbits) {
    const uint32_t n = bit_octets(nbits);
    uint32_t at = store_length(p, 1u + n);
    p[at++] = static_cast<uint8_t>((8u - nbits % 8u) % 8u);
    store_bits(p + at, bits, nbits);
    return at + n;
}

// A variable-size bit field parsed from the wire.
struct BitField {
    uint32_t octets = 0;         // whole field, determinant included
    uint32_t nbits = 0;          // bits it carries
    const uint8_t *bits = nullptr;  // first octet of the bits
};

// Parses a variable-size bit field from the `avail` octets at `p`; false when refused: a
// bad determinant, a length of 0, a run past `avail`, an unused-bits count above 7 (or
// above 0 with no bit octet), nonzero padding bits.
inline bool parse_bit_field(const uint8_t *p, uint32_t avail, BitField *f) {
    uint32_t len = 0;
    const uint32_t head = parse_length(p, avail, &len);
    if (head == 0 || len == 0 || len > avail - head) return false;
    const uint32_t unused = p[head];
    const uint32_t n = len - 1u;
    if (unused > 7 || (n == 0 && unused != 0)) return false;
    const uint8_t *bits = p + head + 1;
    if (n != 0 && (bits[n - 1] & static_cast<uint8_t>((1u << unused) - 1u)) != 0) return false;
    f->octets = head + len;
    f->nbits = 8u * n - unused;
    f->bits = bits;
    return true;
}

// ---- size constraints ---------------------------------------------------------------

// A size constraint (lb, ub, ext) fixes the size when it is not extensible and lb == ub.
inline bool fixed_size(uint32_t lb, uint32_t ub, uint32_t ext) { return ext == 0 && lb == ub; }

// A size is allowed by an extensible constraint whatever it is, else when within lb..ub.
inline bool size_allowed(uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext) {
    return ext != 0 || (n >= lb && n <= ub);
}

}  // namespace asn1_x696

#endif  // LIBASN1_OER_X696_DETAIL_H
