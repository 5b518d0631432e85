// oer_rules.hpp - the OER wire rules on the cursors of asn1_kernel.hpp: the standard X.696
// forms and this library's compact forms, shared by the C functions and the C++ layer.
//
// Header only, C++20. Not an API of its own (the names may change between versions):
// include <libasn1/oer.h> or <libasn1/asn1.hpp> instead.
//
// Every rule returns a kernel::Why (values come out through references):
//   room        the octets needed pass what is left of the bound (a truncated message);
//   constraint  a writer's value outside its constraint, or a value read that the
//               constraint, the destination or the result type cannot take;
//   malformed   an encoding no X.696 writer produces (the indefinite length 80, a number
//               in more octets than the fewest, nonzero padding, a bad tag...);
//   argument    a request no octets can meet (lb > ub, an empty bitmap, a destination that
//               cannot hold the smallest size the constraint allows...).
//
// Standard-form writers check everything before they write anything, so a refusal writes
// and moves nothing. Standard-form readers may read ahead and give up: the caller keeps the
// cursor only when the rule accepted, and a reader writes its destination only after every
// check. The compact forms keep their own meaning (see their section): the composites made
// of several transfers keep the transfers that were accepted.
#ifndef LIBASN1_OER_RULES_HPP
#define LIBASN1_OER_RULES_HPP

#include <bit>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "asn1_kernel.hpp"

namespace asn1::oer_rules {

using kernel::OerIn;
using kernel::OerOut;
using kernel::Why;

// ---- sizes of the forms ----------------------------------------------------------------

// Octets of the canonical length determinant of `len`: the short form up to 127, else
// 0x80 | N and N length octets, the fewest (X.696 8.6).
constexpr std::uint32_t length_octets(std::uint32_t len) noexcept {
    return len < 0x80 ? 1u : 1u + (static_cast<std::uint32_t>(std::bit_width(len)) + 7u) / 8u;
}

// Fewest octets (at least one) of `v` as an unsigned number.
constexpr std::uint32_t unsigned_octets(std::uint64_t v) noexcept {
    const auto bits = static_cast<std::uint32_t>(std::bit_width(v));
    return bits == 0 ? 1u : (bits + 7u) / 8u;
}

// Fewest octets of `v` in two's complement: its significant bits and a sign bit.
constexpr std::uint32_t signed_octets(std::int64_t v) noexcept {
    const auto u = static_cast<std::uint64_t>(v);
    return static_cast<std::uint32_t>(std::bit_width(v < 0 ? ~u : u)) / 8u + 1u;
}

// Octets of a fixed-size integer lb..ub (X.696 10.2, 10.3): the unsigned rows when lb >= 0,
// the two's complement rows otherwise. Constant bounds fold to a constant.
constexpr std::uint32_t fixed_octets(std::int64_t lb, std::int64_t ub) noexcept {
    if (lb >= 0) return ub <= 0xff ? 1u : ub <= 0xffff ? 2u : ub <= 0xffffffffll ? 4u : 8u;
    if (lb >= INT8_MIN && ub <= INT8_MAX) return 1;
    if (lb >= INT16_MIN && ub <= INT16_MAX) return 2;
    if (lb >= INT32_MIN && ub <= INT32_MAX) return 4;
    return 8;
}
constexpr std::uint32_t fixed_octets_unsigned(std::uint64_t ub) noexcept {
    return ub <= 0xffu ? 1u : ub <= 0xffffu ? 2u : ub <= 0xffffffffu ? 4u : 8u;
}

// Octets holding `nbits` bits.
constexpr std::uint32_t bit_octets(std::uint32_t nbits) noexcept { return nbits / 8u + (nbits % 8u != 0 ? 1u : 0u); }

// Mask of the bits of the last octet of an `nbits`-bit field (0xff when it is full).
constexpr std::uint8_t last_octet_mask(std::uint64_t nbits) noexcept {
    const auto used = static_cast<std::uint32_t>(nbits % 8u);
    return used == 0 ? std::uint8_t{0xff} : static_cast<std::uint8_t>(0xffu << (8u - used));
}

// Octets of a variable-size bit field of `nbits` bits: determinant, unused-bits octet, bits.
constexpr std::uint64_t bit_field_octets(std::uint32_t nbits) noexcept {
    const std::uint32_t content = 1u + bit_octets(nbits);
    return static_cast<std::uint64_t>(length_octets(content)) + content;
}

// A size constraint (lb, ub, ext) fixes the size when it is not extensible and lb == ub;
// an extensible one allows any size (OER does not see it), another one lb..ub.
constexpr bool fixed_size(std::uint32_t lb, std::uint32_t ub, std::uint32_t ext) noexcept {
    return ext == 0 && lb == ub;
}
constexpr bool size_allowed(std::uint64_t n, std::uint32_t lb, std::uint32_t ub, std::uint32_t ext) noexcept {
    return ext != 0 || (n >= lb && n <= ub);
}

// Mask of the low `n` bits, n = 0..64.
constexpr std::uint64_t low_mask(std::uint32_t n) noexcept {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

// ---- octets of the forms (plain functions of buffers and values) -----------------------

// Stores the canonical determinant of `len` at `p`; returns its octets.
LIBASN1_INLINE std::uint32_t store_length(std::uint8_t *p, std::uint32_t len) noexcept {
    if (len < 0x80) {
        p[0] = static_cast<std::uint8_t>(len);
        return 1;
    }
    const std::uint32_t n = length_octets(len) - 1u;  // 1..4
    p[0] = static_cast<std::uint8_t>(0x80u | n);
    kernel::store_window(p + 1, n, static_cast<std::uint64_t>(len) << (64u - 8u * n));
    return n + 1u;
}

// Parses a determinant from the `avail` octets at `p` into `len` and `octets` (its own
// octets). Any definite form is accepted (a long form with leading zero octets, or for a
// length below 128), as BASIC-OER readers must. Refused: none left (room), the indefinite
// 80 (malformed), a long form past `avail` (room), a length above 32 bits (room: no bound
// buffer holds what it counts).
LIBASN1_INLINE Why parse_length(const std::uint8_t *p, std::uint32_t avail, std::uint32_t &len,
                                std::uint32_t &octets) noexcept {
    if (avail == 0) return Why::room;
    const std::uint32_t first = p[0];
    if ((first & 0x80u) == 0) {
        len = first;
        octets = 1;
        return Why::none;
    }
    const std::uint32_t n = first & 0x7fu;
    if (n == 0) return Why::malformed;
    if (n >= avail) return Why::room;
    std::uint32_t v = 0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        if ((v >> 24) != 0) return Why::room;  // a fifth significant octet
        v = (v << 8) | p[i];
    }
    len = v;
    octets = n + 1u;
    return Why::none;
}

// The n octets (1..8) at `p` as an unsigned and as a two's complement number.
LIBASN1_INLINE std::uint64_t load_uint(const std::uint8_t *p, std::uint32_t n) noexcept {
    return kernel::load_window(p, n) >> (64u - 8u * n);
}
LIBASN1_INLINE std::int64_t load_int(const std::uint8_t *p, std::uint32_t n) noexcept {
    return static_cast<std::int64_t>(kernel::load_window(p, n)) >> (64u - 8u * n);  // arithmetic in C++20
}
// The low 8n bits of `u` (n = 1..8) as a two's complement number.
constexpr std::int64_t sign_extend(std::uint64_t u, std::uint32_t n) noexcept {
    return static_cast<std::int64_t>(u << (64u - 8u * n)) >> (64u - 8u * n);
}

// True when the n octets at `p` are the fewest for their value: no leading 00 (unsigned),
// no leading 00 or FF that only repeats the sign (two's complement).
LIBASN1_INLINE bool minimal_unsigned(const std::uint8_t *p, std::uint32_t n) noexcept { return n == 1 || p[0] != 0; }
LIBASN1_INLINE bool minimal_signed(const std::uint8_t *p, std::uint32_t n) noexcept {
    if (n == 1) return true;
    return !((p[0] == 0x00 && (p[1] & 0x80u) == 0) || (p[0] == 0xff && (p[1] & 0x80u) != 0));
}

// Stores `nbits` bits from `bits` at `p`, 0 bits to a whole octet (`bits` may overlap `p`).
LIBASN1_INLINE void store_bits(std::uint8_t *p, const std::uint8_t *bits, std::uint32_t nbits) noexcept {
    const std::uint32_t n = bit_octets(nbits);
    if (n == 0) return;
    std::memmove(p, bits, n);
    p[n - 1] = static_cast<std::uint8_t>(p[n - 1] & last_octet_mask(nbits));
}

// Stores a variable-size bit field at `p`; returns its octets.
LIBASN1_INLINE std::uint32_t store_bit_field(std::uint8_t *p, const std::uint8_t *bits, std::uint32_t nbits) noexcept {
    const std::uint32_t n = bit_octets(nbits);
    std::uint32_t at = store_length(p, 1u + n);
    p[at++] = static_cast<std::uint8_t>((8u - nbits % 8u) % 8u);
    store_bits(p + at, bits, nbits);
    return at + n;
}

// A variable-size bit field as parsed from the wire.
struct BitField {
    std::uint32_t octets = 0;            // the whole field, determinant included
    std::uint32_t nbits = 0;             // bits it carries
    const std::uint8_t *bits = nullptr;  // first octet of the bits
};

// Parses a variable-size bit field from the `avail` octets at `p`. Refused: a bad
// determinant, a run past `avail` (room); a length of 0, an unused-bits count above 7 (or
// above 0 with no bit octet), nonzero padding bits (malformed).
LIBASN1_INLINE Why parse_bit_field(const std::uint8_t *p, std::uint32_t avail, BitField &f) noexcept {
    std::uint32_t len = 0, head = 0;
    if (const Why w = parse_length(p, avail, len, head); w != Why::none) return w;
    if (len == 0) return Why::malformed;
    if (len > avail - head) return Why::room;
    const std::uint32_t unused = p[head];
    const std::uint32_t n = len - 1u;
    if (unused > 7 || (n == 0 && unused != 0)) return Why::malformed;
    const std::uint8_t *bits = p + head + 1;
    if (n != 0 && (bits[n - 1] & static_cast<std::uint8_t>((1u << unused) - 1u)) != 0) return Why::malformed;
    f.octets = head + len;
    f.nbits = 8u * n - unused;
    f.bits = bits;
    return Why::none;
}

// The preamble of `n` octets at `p`: the extension bit when `lead`, then the presence bits
// from `presence` (pn octets), `total` bits in all, 0 bits to a whole octet. Built from the
// last octet up, which keeps it right if `presence` overlaps the output.
[[gnu::noinline]] inline void store_preamble(std::uint8_t *p, const std::uint8_t *presence, std::uint32_t pn,
                                             std::uint32_t n, std::uint32_t lead, std::uint32_t extended,
                                             std::uint64_t total) noexcept {
    if (lead == 0) {
        std::memmove(p, presence, pn);
    } else {
        for (std::uint32_t i = n; i-- > 0;) {
            const std::uint32_t hi =
                i == 0 ? (extended != 0 ? 0x80u : 0u) : static_cast<std::uint32_t>(presence[i - 1] << 7);
            const std::uint32_t lo = i < pn ? static_cast<std::uint32_t>(presence[i] >> 1) : 0u;
            p[i] = static_cast<std::uint8_t>(hi | lo);
        }
    }
    p[n - 1] = static_cast<std::uint8_t>(p[n - 1] & last_octet_mask(total));
}

// The presence bits of a preamble of `n` octets at `p` into `presence` (pn octets), with
// the extension bit first when `lead`. `presence` may overlap `p`: the octets are moved
// first, then shifted in place.
[[gnu::noinline]] inline void load_preamble(std::uint8_t *presence, const std::uint8_t *p, std::uint32_t pn,
                                            std::uint32_t n, std::uint32_t lead) noexcept {
    if (lead == 0) {
        std::memmove(presence, p, pn);
        return;
    }
    const std::uint32_t extra = pn < n ? static_cast<std::uint32_t>(p[pn] >> 7) : 0u;  // read before any write
    std::memmove(presence, p, pn);
    for (std::uint32_t i = 0; i < pn; ++i) {
        const std::uint32_t next = i + 1 < pn ? static_cast<std::uint32_t>(presence[i + 1] >> 7) : extra;
        presence[i] = static_cast<std::uint8_t>((presence[i] << 1) | next);
    }
}

// Alphabets of the known-multiplier strings, one octet a character (X.696 27).
enum class Alphabet : std::uint8_t { any, ia5, visible, numeric };

LIBASN1_INLINE bool in_alphabet(const std::uint8_t *p, std::uint32_t n, Alphabet a) noexcept {
    switch (a) {
        case Alphabet::any:
            return true;
        case Alphabet::ia5:
            for (std::uint32_t i = 0; i < n; ++i)
                if (p[i] > 0x7f) return false;
            return true;
        case Alphabet::visible:
            for (std::uint32_t i = 0; i < n; ++i)
                if (p[i] < 0x20 || p[i] > 0x7e) return false;
            return true;
        case Alphabet::numeric:
            for (std::uint32_t i = 0; i < n; ++i)
                if (p[i] != ' ' && (p[i] < '0' || p[i] > '9')) return false;
            return true;
    }
    return false;
}

// ---- cursor steps ------------------------------------------------------------------------

// True when the cursor stands on an octet boundary (a bit skip can leave it inside one).
template <class Cursor>
LIBASN1_INLINE bool on_octet(const Cursor &c) noexcept {
    return c.record().bit == 0;
}

// True when `n` octets can be moved: n <= c.room(), in a form whose tests fold for a
// constant n (inside the bound buffer, consumed + 8n below the bound, on an octet boundary).
template <class Cursor>
LIBASN1_INLINE bool fits(const Cursor &c, std::uint64_t n) noexcept {
    return n == 0 || (n <= c.left() && c.consumed() + 8 * n < c.max() && on_octet(c));
}

// Moves a standard-form cursor `n` octets on (8 bits each).
LIBASN1_INLINE void advance(OerOut &c, std::uint32_t n) noexcept { c.move(n, 8u * n); }
LIBASN1_INLINE void advance(OerIn &c, std::uint32_t n) noexcept { c.move(n, 8u * n); }

// Writes the low 8n bits of `v` (n = 1..8). With 8 octets left in the bound buffer the
// room is one test of the octets and one of the bits, and the value one 8-octet store.
LIBASN1_INLINE Why put_number(OerOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    if (__builtin_expect(static_cast<long>(c.left() >= 8 && c.consumed() + 8 * n < c.max() && on_octet(c)), 1) != 0) {
        c.put_be(v, n, 8u * n);
        return Why::none;
    }
    if (!fits(c, n)) return Why::room;
    c.put_be(v, n, 8u * n);
    return Why::none;
}

// Reads n octets (1..8) as an unsigned number into `u`; false (room) when they do not fit.
// With 8 octets left in the bound buffer the room is two tests and the value one load.
LIBASN1_INLINE bool get_number(OerIn &c, std::uint32_t n, std::uint64_t &u) noexcept {
    if (__builtin_expect(static_cast<long>(c.left() >= 8 && c.consumed() + 8 * n < c.max() && on_octet(c)), 1) != 0) {
        u = c.get_be(n, 8u * n);
        return true;
    }
    if (!fits(c, n)) return false;
    u = c.get_be(n, 8u * n);
    return true;
}

// Writes a determinant of the `n` value octets (1..8), then the low 8n bits of `v`.
LIBASN1_INLINE Why put_counted(OerOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    if (!fits(c, 1u + n)) return Why::room;
    c.put_octet(n);
    c.put_be(v, n, 8u * n);
    return Why::none;
}

// A determinant and the value octets it counts, taken (the caller checks their form and
// keeps the cursor only on acceptance). Refused: a bad determinant, a run past the room,
// a count of 0 (malformed).
LIBASN1_INLINE Why take_counted(OerIn &c, std::uint32_t &n, const std::uint8_t *&value) noexcept {
    const std::uint32_t avail = c.room();
    std::uint32_t len = 0, head = 0;
    if (const Why w = parse_length(c.cursor(), avail, len, head); w != Why::none) return w;
    if (len == 0) return Why::malformed;
    if (len > avail - head) return Why::room;
    value = c.cursor() + head;
    n = len;
    advance(c, head + len);
    return Why::none;
}

// ---- length determinant (X.696 8.6) -----------------------------------------------------

LIBASN1_INLINE Why put_length_determinant(OerOut &c, std::uint32_t len, std::uint32_t &octets) noexcept {
    const std::uint32_t n = length_octets(len);
    if (!fits(c, n)) return Why::room;
    if (n == 1) {
        c.put_octet(len);
    } else {
        store_length(c.cursor(), len);
        advance(c, n);
    }
    octets = n;
    return Why::none;
}

LIBASN1_INLINE Why get_length_determinant(OerIn &c, std::uint32_t &len, std::uint32_t &octets) noexcept {
    if (const Why w = parse_length(c.cursor(), c.room(), len, octets); w != Why::none) return w;
    advance(c, octets);
    return Why::none;
}

// ---- INTEGER (X.696 10) -----------------------------------------------------------------

// Constrained lb..ub: the value itself in the 1, 2, 4 or 8 octets of the range.
LIBASN1_INLINE Why put_int(OerOut &c, std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
    if (lb > ub) return Why::argument;
    if (v < lb || v > ub) return Why::constraint;
    return put_number(c, static_cast<std::uint64_t>(v), fixed_octets(lb, ub));
}

LIBASN1_INLINE Why get_int(OerIn &c, std::int64_t lb, std::int64_t ub, std::int64_t &v) noexcept {
    if (lb > ub) return Why::argument;
    const std::uint32_t n = fixed_octets(lb, ub);
    std::uint64_t u = 0;
    if (!get_number(c, n, u)) return Why::room;
    if (lb >= 0) {
        // Above INT64_MAX is above ub as well.
        if (u > static_cast<std::uint64_t>(ub) || static_cast<std::int64_t>(u) < lb) return Why::constraint;
        v = static_cast<std::int64_t>(u);
    } else {
        const std::int64_t x = sign_extend(u, n);
        if (x < lb || x > ub) return Why::constraint;
        v = x;
    }
    return Why::none;
}

LIBASN1_INLINE Why put_uint(OerOut &c, std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
    if (lb > ub) return Why::argument;
    if (v < lb || v > ub) return Why::constraint;
    return put_number(c, v, fixed_octets_unsigned(ub));
}

LIBASN1_INLINE Why get_uint(OerIn &c, std::uint64_t lb, std::uint64_t ub, std::uint64_t &v) noexcept {
    if (lb > ub) return Why::argument;
    std::uint64_t u = 0;
    if (!get_number(c, fixed_octets_unsigned(ub), u)) return Why::room;
    if (u < lb || u > ub) return Why::constraint;
    v = u;
    return Why::none;
}

// Semi-constrained lb..MAX: a length, then the fewest octets, unsigned when lb >= 0.
LIBASN1_INLINE Why put_semi_int(OerOut &c, std::int64_t v, std::int64_t lb) noexcept {
    if (v < lb) return Why::constraint;
    const auto u = static_cast<std::uint64_t>(v);
    return put_counted(c, u, lb >= 0 ? unsigned_octets(u) : signed_octets(v));
}

LIBASN1_INLINE Why get_semi_int(OerIn &c, std::int64_t lb, std::int64_t &v) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, n, p); w != Why::none) return w;
    std::int64_t x;
    if (lb >= 0) {
        if (!minimal_unsigned(p, n)) return Why::malformed;
        if (n > 8) return Why::constraint;  // more than 64 bits
        const std::uint64_t u = load_uint(p, n);
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return Why::constraint;
        x = static_cast<std::int64_t>(u);
    } else {
        if (!minimal_signed(p, n)) return Why::malformed;
        if (n > 8) return Why::constraint;
        x = load_int(p, n);
    }
    if (x < lb) return Why::constraint;
    v = x;
    return Why::none;
}

LIBASN1_INLINE Why put_semi_uint(OerOut &c, std::uint64_t v, std::uint64_t lb) noexcept {
    if (v < lb) return Why::constraint;
    return put_counted(c, v, unsigned_octets(v));
}

LIBASN1_INLINE Why get_semi_uint(OerIn &c, std::uint64_t lb, std::uint64_t &v) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, n, p); w != Why::none) return w;
    if (!minimal_unsigned(p, n)) return Why::malformed;
    if (n > 8) return Why::constraint;
    const std::uint64_t u = load_uint(p, n);
    if (u < lb) return Why::constraint;
    v = u;
    return Why::none;
}

// Unconstrained (and extensible constraints, which OER does not see: X.696 8.2.2): a
// length, then two's complement in the fewest octets.
LIBASN1_INLINE Why put_unconstrained_int(OerOut &c, std::int64_t v) noexcept {
    return put_counted(c, static_cast<std::uint64_t>(v), signed_octets(v));
}

LIBASN1_INLINE Why get_unconstrained_int(OerIn &c, std::int64_t &v) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, n, p); w != Why::none) return w;
    if (!minimal_signed(p, n)) return Why::malformed;
    if (n > 8) return Why::constraint;
    v = load_int(p, n);
    return Why::none;
}

// ---- BOOLEAN, ENUMERATED (X.696 9, 11) ----------------------------------------------------

LIBASN1_INLINE Why put_boolean(OerOut &c, bool v) noexcept {
    if (!fits(c, 1)) return Why::room;
    c.put_octet(v ? 0xffu : 0x00u);
    return Why::none;
}

// Any nonzero octet is TRUE.
LIBASN1_INLINE Why get_boolean(OerIn &c, bool &v) noexcept {
    if (!fits(c, 1)) return Why::room;
    v = c.get_octet() != 0;
    return Why::none;
}

// One octet for 0..127, else 0x80 | N and the value in the fewest N octets.
LIBASN1_INLINE Why put_enumerated(OerOut &c, std::int64_t v) noexcept {
    if (v >= 0 && v < 0x80) {
        if (!fits(c, 1)) return Why::room;
        c.put_octet(static_cast<std::uint32_t>(v));
        return Why::none;
    }
    const std::uint32_t n = signed_octets(v);
    if (!fits(c, 1u + n)) return Why::room;
    c.put_octet(0x80u | n);
    c.put_be(static_cast<std::uint64_t>(v), n, 8u * n);
    return Why::none;
}

// The long form only for a value the short form cannot carry, in the fewest octets.
LIBASN1_INLINE Why get_enumerated(OerIn &c, std::int64_t &v) noexcept {
    const std::uint32_t avail = c.room();
    if (avail == 0) return Why::room;
    const std::uint8_t *p = c.cursor();
    if ((p[0] & 0x80u) == 0) {
        v = p[0];
        advance(c, 1);
        return Why::none;
    }
    const std::uint32_t n = p[0] & 0x7fu;
    if (n == 0) return Why::malformed;
    if (n >= avail) return Why::room;
    if (!minimal_signed(p + 1, n)) return Why::malformed;
    if (n > 8) return Why::constraint;
    const std::int64_t x = load_int(p + 1, n);
    if (x >= 0 && x < 0x80) return Why::malformed;
    v = x;
    advance(c, 1u + n);
    return Why::none;
}

// ---- quantity of SEQUENCE OF / SET OF (X.696 17) -----------------------------------------

LIBASN1_INLINE Why put_count(OerOut &c, std::uint32_t n) noexcept { return put_counted(c, n, unsigned_octets(n)); }

LIBASN1_INLINE Why get_count(OerIn &c, std::uint32_t &count) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, n, p); w != Why::none) return w;
    if (!minimal_unsigned(p, n)) return Why::malformed;
    if (n > 4) return Why::constraint;  // more than 32 bits
    count = static_cast<std::uint32_t>(load_uint(p, n));
    return Why::none;
}

// ---- BIT STRING (X.696 13) ----------------------------------------------------------------

// Fixed size: the bits, 0 bits to a whole octet. Otherwise a determinant, the unused-bits
// octet and the bits.
LIBASN1_INLINE Why put_bit_string(OerOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb,
                                  std::uint32_t ub, std::uint32_t ext) noexcept {
    if (!size_allowed(nbits, lb, ub, ext)) return Why::constraint;
    if (fixed_size(lb, ub, ext)) {
        const std::uint32_t n = bit_octets(nbits);
        if (!fits(c, n)) return Why::room;
        store_bits(c.cursor(), bits, nbits);
        advance(c, n);
        return Why::none;
    }
    if (!fits(c, bit_field_octets(nbits))) return Why::room;
    advance(c, store_bit_field(c.cursor(), bits, nbits));
    return Why::none;
}

// Reads into `bits` (room for `room_bits`) and sets `nbits`. The destination cannot hold
// the size (constraint), or not even the smallest size the constraint allows (argument).
LIBASN1_INLINE Why get_bit_string(OerIn &c, std::uint8_t *bits, std::uint32_t room_bits, std::uint32_t lb,
                                  std::uint32_t ub, std::uint32_t ext, std::uint32_t &nbits) noexcept {
    if (ext == 0 && lb > room_bits) return Why::argument;
    const std::uint32_t avail = c.room();
    BitField f{};
    if (fixed_size(lb, ub, ext)) {
        f.nbits = lb;
        f.octets = bit_octets(lb);
        f.bits = c.cursor();
        if (f.octets > avail) return Why::room;
        if (f.octets != 0 && (f.bits[f.octets - 1] & static_cast<std::uint8_t>(~last_octet_mask(lb))) != 0)
            return Why::malformed;
    } else {
        if (const Why w = parse_bit_field(c.cursor(), avail, f); w != Why::none) return w;
        if (!size_allowed(f.nbits, lb, ub, ext)) return Why::constraint;
    }
    if (f.nbits > room_bits) return Why::constraint;
    const std::uint32_t n = bit_octets(f.nbits);
    if (n != 0) std::memmove(bits, f.bits, n);
    advance(c, f.octets);
    nbits = f.nbits;
    return Why::none;
}

// ---- OCTET STRING and the character strings (X.696 14, 27) --------------------------------

// `len` octets from `data`, after a determinant unless the constraint fixes the size.
LIBASN1_INLINE Why put_run(OerOut &c, const std::uint8_t *data, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                           std::uint32_t ext, Alphabet a) noexcept {
    if (!size_allowed(len, lb, ub, ext) || !in_alphabet(data, len, a)) return Why::constraint;
    const bool fixed = fixed_size(lb, ub, ext);
    const std::uint64_t need = static_cast<std::uint64_t>(fixed ? 0u : length_octets(len)) + len;
    if (!fits(c, need)) return Why::room;
    std::uint8_t *p = c.cursor();
    const std::uint32_t head = fixed ? 0u : store_length(p, len);
    if (len != 0) std::memmove(p + head, data, len);
    advance(c, head + len);
    return Why::none;
}

// Reads a run written by put_run into `out` (room for `room_octets`) and sets `len`. A
// size the constraint or the destination does not allow is `constraint`, a character
// outside the type's alphabet `malformed`.
LIBASN1_INLINE Why get_run(OerIn &c, std::uint8_t *out, std::uint32_t room_octets, std::uint32_t lb, std::uint32_t ub,
                           std::uint32_t ext, Alphabet a, std::uint32_t &len) noexcept {
    if (ext == 0 && lb > room_octets) return Why::argument;
    const std::uint32_t avail = c.room();
    std::uint32_t head = 0, n = lb;
    if (!fixed_size(lb, ub, ext)) {
        if (const Why w = parse_length(c.cursor(), avail, n, head); w != Why::none) return w;
        if (!size_allowed(n, lb, ub, ext) || n > room_octets) return Why::constraint;
    }
    if (n > avail - head) return Why::room;
    const std::uint8_t *p = c.cursor() + head;
    if (!in_alphabet(p, n, a)) return Why::malformed;  // a code no writer of the type sends
    if (n != 0) std::memmove(out, p, n);
    advance(c, head + n);
    len = n;
    return Why::none;
}

// ---- SEQUENCE / SET preamble, extension-addition bitmap (X.696 16) -----------------------

// The extension bit when `ext`, then `noptional` presence bits from `presence`, 0 bits to a
// whole octet; no octet when there is no bit.
LIBASN1_INLINE Why put_preamble(OerOut &c, bool ext, bool extended, const std::uint8_t *presence,
                                std::uint32_t noptional) noexcept {
    const std::uint32_t lead = ext ? 1u : 0u;
    const std::uint64_t total = static_cast<std::uint64_t>(noptional) + lead;
    const std::uint64_t n = (total + 7u) / 8u;
    if (!fits(c, n)) return Why::room;
    if (n == 0) return Why::none;
    if (n == 1) {
        const std::uint32_t bits = noptional != 0 ? presence[0] : 0u;
        const std::uint32_t head = lead != 0 ? (extended ? 0x80u : 0u) | bits >> 1 : bits;
        c.put_octet(head & last_octet_mask(total));
        return Why::none;
    }
    store_preamble(c.cursor(), presence, bit_octets(noptional), static_cast<std::uint32_t>(n), lead, extended ? 1u : 0u,
                   total);
    advance(c, static_cast<std::uint32_t>(n));
    return Why::none;
}

// Reads it into `presence` (bits after the last cleared) and sets `extended`.
LIBASN1_INLINE Why get_preamble(OerIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional,
                                bool &extended) noexcept {
    const std::uint32_t lead = ext ? 1u : 0u;
    const std::uint64_t total = static_cast<std::uint64_t>(noptional) + lead;
    const std::uint64_t n64 = (total + 7u) / 8u;
    if (!fits(c, n64)) return Why::room;
    extended = false;
    if (n64 == 0) return Why::none;
    const auto n = static_cast<std::uint32_t>(n64);
    const std::uint8_t *p = c.cursor();
    if ((p[n - 1] & static_cast<std::uint8_t>(~last_octet_mask(total))) != 0) return Why::malformed;
    extended = lead != 0 && (p[0] & 0x80u) != 0;
    if (n == 1) {
        if (noptional != 0) presence[0] = static_cast<std::uint8_t>(lead != 0 ? p[0] << 1 : p[0]);
    } else {
        load_preamble(presence, p, bit_octets(noptional), n, lead);
    }
    advance(c, n);
    return Why::none;
}

// A determinant, the unused-bits octet, one bit per addition from `present`.
LIBASN1_INLINE Why put_extension_bitmap(OerOut &c, const std::uint8_t *present, std::uint32_t n) noexcept {
    if (n == 0) return Why::argument;
    if (!fits(c, bit_field_octets(n))) return Why::room;
    advance(c, store_bit_field(c.cursor(), present, n));
    return Why::none;
}

// Reads it into `present` (room for `room_bits`) and sets `n`. An empty bitmap is malformed
// (no writer sends one); more additions than the room is `constraint`.
LIBASN1_INLINE Why get_extension_bitmap(OerIn &c, std::uint8_t *present, std::uint32_t room_bits,
                                        std::uint32_t &n) noexcept {
    BitField f{};
    if (const Why w = parse_bit_field(c.cursor(), c.room(), f); w != Why::none) return w;
    if (f.nbits == 0) return Why::malformed;
    if (f.nbits > room_bits) return Why::constraint;
    std::memmove(present, f.bits, bit_octets(f.nbits));
    advance(c, f.octets);
    n = f.nbits;
    return Why::none;
}

// ---- CHOICE tag (X.696 8.7, 20) -----------------------------------------------------------

// The class in the top two bits, the number in the other six (0..62), or 111111 and the
// number in base 128 in the fewest octets.
LIBASN1_INLINE Why put_choice_tag(OerOut &c, std::uint32_t tag_class, std::uint32_t number) noexcept {
    if (tag_class > 3) return Why::argument;
    const std::uint32_t cls = tag_class << 6;
    if (number < 63) {
        if (!fits(c, 1)) return Why::room;
        c.put_octet(cls | number);
        return Why::none;
    }
    const std::uint32_t groups = (static_cast<std::uint32_t>(std::bit_width(number)) + 6u) / 7u;
    if (!fits(c, 1u + groups)) return Why::room;
    std::uint8_t *p = c.cursor();
    p[0] = static_cast<std::uint8_t>(cls | 0x3fu);
    for (std::uint32_t i = 0; i < groups; ++i) {
        const std::uint32_t shift = 7u * (groups - 1u - i);
        p[1 + i] = static_cast<std::uint8_t>(((number >> shift) & 0x7fu) | (i + 1 < groups ? 0x80u : 0u));
    }
    advance(c, 1u + groups);
    return Why::none;
}

// A long form with a leading 80 group or for a number below 63 is malformed; a number
// above 32 bits is `constraint`.
LIBASN1_INLINE Why get_choice_tag(OerIn &c, std::uint32_t &tag_class, std::uint32_t &number) noexcept {
    const std::uint32_t avail = c.room();
    if (avail == 0) return Why::room;
    const std::uint8_t *p = c.cursor();
    std::uint32_t num = p[0] & 0x3fu;
    std::uint32_t n = 1;
    if (num == 63) {
        if (avail < 2) return Why::room;
        if (p[1] == 0x80) return Why::malformed;
        num = 0;
        for (;;) {
            if (n >= avail) return Why::room;
            if ((num >> 25) != 0) return Why::constraint;
            const std::uint8_t g = p[n++];
            num = (num << 7) | (g & 0x7fu);
            if ((g & 0x80u) == 0) break;
        }
        if (num < 63) return Why::malformed;
    }
    tag_class = p[0] >> 6;
    number = num;
    advance(c, n);
    return Why::none;
}

// ---- open types (X.696 30) ----------------------------------------------------------------

LIBASN1_INLINE Why put_open_octets(OerOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept {
    if (!fits(c, static_cast<std::uint64_t>(length_octets(len)) + len)) return Why::room;
    std::uint8_t *p = c.cursor();
    const std::uint32_t head = store_length(p, len);
    if (len != 0) std::memmove(p + head, octets, len);
    advance(c, head + len);
    return Why::none;
}

// The octets written so far into `inner` (from its start). A nested encoding that lost a
// write, or a record whose cursor lies outside its bound buffer, carries no value
// (argument).
LIBASN1_INLINE Why put_open_type(OerOut &c, const ASN1_Stream &inner) noexcept {
    if (inner.error != 0) return Why::argument;
    const std::uintptr_t len = kernel::cursor_offset(inner) + (inner.bit != 0 ? 1u : 0u);
    if (len > kernel::bound_octets(inner.max)) return Why::argument;
    return put_open_octets(c, inner.buf, static_cast<std::uint32_t>(len));
}

// Reads an open type's length and moves past its `len` octets, which start at `content`.
LIBASN1_INLINE Why get_open_type(OerIn &c, const std::uint8_t *&content, std::uint32_t &len) noexcept {
    const std::uint32_t avail = c.room();
    std::uint32_t n = 0, head = 0;
    if (const Why w = parse_length(c.cursor(), avail, n, head); w != Why::none) return w;
    if (n > avail - head) return Why::room;
    content = c.cursor() + head;
    len = n;
    advance(c, head + n);
    return Why::none;
}

// The record of a reading view of exactly `len` octets at `content`, in place: 8 * len + 1
// bits let the last of its octets be read and nothing after it (len < 8192, so the bound
// fits 16 bits).
LIBASN1_INLINE ASN1_Stream open_view(const std::uint8_t *content, std::uint32_t len) noexcept {
    ASN1_Stream v{};
    v.buf = const_cast<std::uint8_t *>(content);  // the record type has no const buffer; readers only read
    v.ptr = v.buf;
    v.max = static_cast<std::uint16_t>(8u * len + 1u);
    v.align = 2;
    return v;
}

// ---- the compact forms --------------------------------------------------------------------
//
// This library's own OER forms (oer.h), on the primitive transfers of the kernel: the
// preamble (bitmap of the marker and the option bits, then the extension length), octet
// strings and bit strings. Their meaning is the C functions' exactly, quirks included: a
// request the C function ignores returns none and changes nothing; the preamble writer and
// reader are two transfers each and keep the first when the second is refused (the caller
// keeps the cursor whatever these return, and sets `error` on a refusal); the octet-string
// reader is all or nothing (the caller keeps the cursor only on acceptance). Trace lines
// print at level `trace` (asn1common.h), read once by the caller.

// Trace levels: 0 silent, 2 basic and detailed lines, any other nonzero value basic only.
constexpr bool trace_basic(std::uint8_t trace) noexcept { return trace != 0; }
constexpr bool trace_detail(std::uint8_t trace) noexcept { return trace == 2; }

[[gnu::cold, gnu::noinline]] inline void print_ext_value(std::uint64_t v, const char *dir,
                                                         std::uint32_t shift) noexcept {
    std::printf("\tEXT_VALUE = %" PRIx64 " (%" PRId64 ") %s %d\n", v, static_cast<std::int64_t>(v), dir,
                static_cast<int>(shift));
}
[[gnu::cold, gnu::noinline]] inline void print_ext_len(std::uint32_t len) noexcept {
    std::printf("\tEXT_LEN = %d\n", static_cast<int>(len));
}
[[gnu::cold, gnu::noinline]] inline void print_octet(std::uint32_t max, std::uint32_t len) noexcept {
    std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(std::bit_width(max)), static_cast<int>(len),
                static_cast<int>(max));
}

// The reason of a refused value transfer of `size` bits: above 64 bits no octets can
// carry it.
LIBASN1_INLINE Why value_why(Why w, std::uint32_t size) noexcept {
    return w != Why::none && size > 64 ? Why::argument : w;
}

// The bitmap of `options` + marker bits, zero-filled to whole octets, then for a record
// with the marker its length (0 included). Updates the record: the marker is kept as bit
// `options` of `value` (when that bit exists); a record without it gets `length` 0. A
// bitmap above 64 bits is refused (argument) and the length is written all the same.
LIBASN1_INLINE Why put_extension(OerOut &c, ASN1_Extension &ext, std::uint8_t trace) noexcept {
    const std::uint32_t marker = ext.ellipses != 0 ? 1u : 0u;
    if (marker != 0) {
        if (ext.options < 64) ext.value |= std::uint64_t{1} << ext.options;
    } else {
        ext.length = 0;
    }
    const std::uint32_t nbits = ext.options + marker;
    const std::uint32_t shift = (0u - nbits) & 7u;  // fill bits up to the octet boundary
    if (trace_detail(trace)) [[unlikely]]
        print_ext_value(ext.value, "<<", shift);
    const Why first = value_why(kernel::put_value(c, ext.value << shift, nbits), nbits);  // nothing for 0 bits
    if (marker == 0) return first;
    if (trace_basic(trace)) [[unlikely]]
        print_ext_len(ext.length);
    std::uint32_t octets = 0;
    const Why w = kernel::put_length(c, ext.length & 0x7fffu, octets);
    return first != Why::none ? first : w;
}

// Reads a bitmap of `noptions` + (`ellipses` & 1) bits and, for an extensible type, the
// extension length whatever the marker says; sets `width` to the bitmap's bits. An empty
// preamble is refused (argument) with the record untouched; a bitmap above 64 bits
// (argument) reads as 0 and the length is read all the same; a refused length reads 0.
LIBASN1_INLINE Why get_extension(OerIn &c, ASN1_Extension &ext, std::uint32_t noptions, std::uint32_t ellipses,
                                 std::uint8_t trace, std::uint32_t &width) noexcept {
    const std::uint32_t marker = ellipses & 1u;
    const std::uint64_t nbits = static_cast<std::uint64_t>(noptions) + marker;
    width = 0;
    if (nbits == 0) return Why::argument;
    const std::uint32_t size = nbits > 64 ? 65u : static_cast<std::uint32_t>(nbits);
    std::uint64_t raw = 0;
    Why first = value_why(kernel::get_value(c, size, raw), size);
    if (first != Why::none) raw = 0;
    const std::uint32_t shift = (0u - static_cast<std::uint32_t>(nbits)) & 7u;  // fill bits of the last octet
    if (trace_detail(trace)) [[unlikely]]
        print_ext_value(raw, ">>", shift);
    // For an extensible type the marker stays in `value`, as bit `noptions`.
    ext.value = size > 64 ? 0 : (raw >> shift) & low_mask(size);
    if (marker != 0) {
        ext.ellipses = static_cast<std::uint8_t>(noptions < 64 ? (ext.value >> noptions) & 1u : 0u);
        std::uint32_t len = 0, octets = 0;
        const Why w = kernel::get_length(c, len, octets);
        if (w != Why::none || octets == 0) len = 0;
        if (first == Why::none) first = w;
        ext.length = static_cast<std::uint16_t>(len);
        if (trace_basic(trace)) [[unlikely]]
            print_ext_len(ext.length);
    } else {
        ext.length = 0;
    }
    if (noptions != 0) ext.options = static_cast<std::uint8_t>(noptions);
    width = static_cast<std::uint32_t>(nbits);
    return first;
}

// Reads an extension length when the record's marker is set, into the record and
// `length`; a refused one leaves the record as it was.
LIBASN1_INLINE Why get_ext_length(OerIn &c, ASN1_Extension &ext, std::uint32_t &length) noexcept {
    length = 0;
    if (ext.ellipses == 0) return Why::none;
    std::uint32_t len = 0, octets = 0;
    const Why w = kernel::get_length(c, len, octets);
    if (w != Why::none || octets == 0) return w;
    ext.length = static_cast<std::uint16_t>(len);
    length = ext.length;
    return Why::none;
}

// An octet string: when `min` < `max` a determinant of `len` (1 or 3 octets), then the
// octets. Refused whole, nothing written: a string the reader could not take back as it
// was written (longer than `max`, a fixed size other than `max`, a length the 16-bit
// determinant cannot carry: constraint), or one that does not fit the bound buffer (room).
// A null `buf` or a `max` of 0 is ignored; a record with no buffer checks the constraint
// and prints the trace line, and writes nothing.
LIBASN1_INLINE Why put_octet_stream(OerOut &c, const std::uint8_t *buf, std::uint32_t len, std::uint32_t min,
                                    std::uint32_t max, std::uint8_t trace) noexcept {
    if (buf == nullptr || max == 0) return Why::none;
    const bool fixed = min >= max;
    const std::uint32_t head = fixed ? 0u : len < 0x80 ? 1u : 3u;
    if (len > max || (fixed && len != max) || (!fixed && len > 0xffffu)) return Why::constraint;
    if (c.cursor() != nullptr && static_cast<std::uint64_t>(head) + len > c.left()) return Why::room;
    if (trace_basic(trace)) [[unlikely]]
        print_octet(max, len);
    Why w = Why::none;
    if (!fixed) {
        std::uint32_t octets = 0;
        w = kernel::put_length(c, len, octets);
    }
    const Why d = kernel::put_data(c, buf, len);
    return w != Why::none ? w : d;
}

// Reads an octet string into `buf` (room for `max` octets) and sets `got`. All or nothing:
// a refused determinant or a run past the bound buffer (room), a length above `max`
// (constraint). A null `buf` or a `max` of 0 is ignored; a record with no buffer prints the
// trace line (the length taken as `max`) and reads nothing.
LIBASN1_INLINE Why get_octet_stream(OerIn &c, std::uint8_t *buf, std::uint32_t min, std::uint32_t max,
                                    std::uint8_t trace, std::uint32_t &got) noexcept {
    got = 0;
    if (buf == nullptr || max == 0) return Why::none;
    if (c.cursor() == nullptr) {
        if (trace_basic(trace)) [[unlikely]]
            print_octet(max, max);
        return Why::none;
    }
    std::uint32_t len = max;
    if (min < max) {
        std::uint32_t octets = 0;
        if (const Why w = kernel::get_length(c, len, octets); w != Why::none) return w;
        if (len > max) return Why::constraint;
    }
    if (len > c.left()) return Why::room;
    if (trace_basic(trace)) [[unlikely]]
        print_octet(max, len);
    return kernel::get_data(c, buf, len, got);  // nothing for an empty string
}

// A bit string record as a value of `bs.max` bits: ceil(max / 8) octets, right-aligned.
LIBASN1_INLINE Why put_bitstream(OerOut &c, const ASN1_BitStream &bs) noexcept {
    return value_why(kernel::put_value(c, bs.value, bs.max), bs.max);
}

// Reads a `max`-bit string into the record (not masked) and sets `result` to `max`; a
// refused read stores 0, and `max` is stored and returned all the same. A `max` of 0 is
// ignored.
LIBASN1_INLINE Why get_bitstream(OerIn &c, ASN1_BitStream &bs, std::uint32_t max, std::uint64_t &result) noexcept {
    result = 0;
    if (max == 0) return Why::none;
    std::uint64_t v = 0;
    const Why w = value_why(kernel::get_value(c, max, v), max);
    bs.value = w == Why::none ? v : 0;
    bs.max = static_cast<std::uint16_t>(max);
    result = max;
    return w;
}

// ---- the C functions' use -------------------------------------------------------------------

// True when a standard-form operation can run at all on `s`: a record with a bound buffer.
// Otherwise it returns at once, without a flag.
LIBASN1_INLINE bool usable(const ASN1_Stream *s) noexcept {
    return s != nullptr && s->buf != nullptr && s->ptr != nullptr;
}

// Takes a cursor up from `s` and runs `rule` on it: on acceptance the cursor is handed
// back, on refusal `error` is set and the record stays as it was. Returns the acceptance.
template <class Cursor, class Rule>
LIBASN1_INLINE bool run(ASN1_Stream &s, Rule &&rule) noexcept {
    Cursor c(s);
    if (rule(c) != Why::none) {
        s.error = 1;
        return false;
    }
    c.commit(s);
    return true;
}

// The same for the compact composites that keep what they transferred: the cursor is
// handed back whatever `rule` says, and a refusal sets `error`.
template <class Cursor, class Rule>
LIBASN1_INLINE bool run_keeping(ASN1_Stream &s, Rule &&rule) noexcept {
    Cursor c(s);
    const Why w = rule(c);
    c.commit(s);
    if (w == Why::none) return true;
    s.error = 1;
    return false;
}

}  // namespace asn1::oer_rules

#endif  // LIBASN1_OER_RULES_HPP
