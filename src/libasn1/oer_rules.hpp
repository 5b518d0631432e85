// oer_rules.hpp - the OER wire rules on the cursors of asn1_kernel.hpp: the standard X.696
// forms and this library's compact forms, shared by the C functions and the C++ layer.
//
// C++20. Not an API of its own (the names may change between versions): include
// <libasn1/oer.h> or <libasn1/asn1.hpp> instead. Inline here: the octet helpers, the rules
// that are one field and a compare (constrained whole numbers, BOOLEAN), the one-octet
// common cases of the preamble, ENUMERATED and the count, and the compact forms, whose C
// functions are the per-field calls of a message (out of line, the benchmarks of those
// calls and of the C++ members ran 25% to 4x slower). Every other rule, and the general
// case of those, is compiled once, in the OER library, and called by its C function and by
// the C++ member alike.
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
#include <cstdint>
#include <cstring>

#include "asn1_alphabet.h"
#include "asn1_kernel.hpp"

namespace asn1::oer_rules {

using kernel::OerIn;
using kernel::OerOut;
using kernel::Why;

using kernel::low_mask;
using kernel::signed_octets;
using kernel::unsigned_octets;

// ---- tracing -------------------------------------------------------------------------------

}  // namespace asn1::oer_rules

// The trace points of the compact forms, the lines they print (oer_trace.cpp renders them;
// a cursor carries one only while tracing is on).
struct asn1::kernel::OerTracer {
    void (*ext_value)(std::uint64_t value, const char *dir, std::uint32_t shift) noexcept;  // the bitmap word
    void (*ext_len)(std::uint32_t len) noexcept;                                            // an extension length
    void (*octet)(std::uint32_t max, std::uint32_t len) noexcept;                           // an octet string
};

namespace asn1::oer_rules {

// The tracer of trace level `level` (asn1common.h): null for 0.
ASN1_API const kernel::OerTracer *tracer_of(std::uint8_t level) noexcept;
// The tracer of the process-wide trace level, read now (as a cursor is taken up).
LIBASN1_INLINE const kernel::OerTracer *tracer() noexcept {
    return _asn1_debug_on_ == 0 ? nullptr : tracer_of(_asn1_debug_on_);
}

// ---- sizes of the forms ----------------------------------------------------------------

// Octets of the canonical length determinant of `len`: the short form up to 127, else
// 0x80 | N and N length octets, the fewest (X.696 8.6).
constexpr std::uint32_t length_octets(std::uint32_t len) noexcept {
    return len < 0x80 ? 1u : 1u + (static_cast<std::uint32_t>(std::bit_width(len)) + 7u) / 8u;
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
// octets). A long form may carry leading zero octets; a long form for a length below 128 is
// taken only when `lenient` (malformed otherwise). Refused: none left (room), the
// indefinite 80 (malformed), a long form past `avail` (room), a length above 32 bits (room:
// no bound buffer holds what it counts).
inline Why parse_length(const std::uint8_t *p, std::uint32_t avail, std::uint32_t &len, std::uint32_t &octets,
                        bool lenient) noexcept {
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
    if (v < 0x80 && !lenient) return Why::malformed;  // the short form carries it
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

// The n octets of a length-prefixed integer at `p`, checked for the fewest octets, or with
// `lenient` moved past the octets that only repeat a leading 00 (unsigned) or the sign
// (two's complement), so that `p` and `n` are the fewest. False (malformed) for a
// non-minimal form when not lenient.
inline bool minimal_form(const std::uint8_t *&p, std::uint32_t &n, bool is_signed, bool lenient) noexcept {
    if (is_signed ? minimal_signed(p, n) : minimal_unsigned(p, n)) return true;
    if (!lenient) return false;
    do {
        ++p;
        --n;
    } while (!(is_signed ? minimal_signed(p, n) : minimal_unsigned(p, n)));
    return true;
}

// Stores `nbits` bits from `bits` at `p`, 0 bits to a whole octet (`bits` may overlap `p`).
LIBASN1_INLINE void store_bits(std::uint8_t *p, const std::uint8_t *bits, std::uint32_t nbits) noexcept {
    const std::uint32_t n = bit_octets(nbits);
    if (n == 0) return;
    std::memmove(p, bits, n);
    p[n - 1] = static_cast<std::uint8_t>(p[n - 1] & last_octet_mask(nbits));
}

// Stores a variable-size bit field at `p`; returns its octets.
inline std::uint32_t store_bit_field(std::uint8_t *p, const std::uint8_t *bits, std::uint32_t nbits) noexcept {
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
inline Why parse_bit_field(const std::uint8_t *p, std::uint32_t avail, BitField &f, bool lenient) noexcept {
    std::uint32_t len = 0, head = 0;
    if (const Why w = parse_length(p, avail, len, head, lenient); w != Why::none) return w;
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

// ---- cursor steps ------------------------------------------------------------------------

// True when `n` octets can be moved: n <= c.room(), in a form whose tests fold for a
// constant n (inside the bound buffer, consumed + 8n below the bound, on an octet boundary).
template <class Cursor>
LIBASN1_INLINE bool fits(const Cursor &c, std::uint64_t n) noexcept {
    return n == 0 || (n <= c.left() && c.consumed() + 8 * n < c.max() && c.on_octet());
}

// Runs an out-of-line rule on a copy of the cursor (kernel::on_copy), so that the cursor
// itself can stay in registers on the inline paths.
using kernel::on_copy;

// Moves a standard-form cursor `n` octets on (8 bits each).
LIBASN1_INLINE void advance(OerOut &c, std::uint32_t n) noexcept { c.move(n, 8u * n); }
LIBASN1_INLINE void advance(OerIn &c, std::uint32_t n) noexcept { c.move(n, 8u * n); }

// Writes the low 8n bits of `v` (n = 1..8). With 8 octets left in the bound buffer the
// room is one test of the octets and one of the bits.
LIBASN1_INLINE Why put_number(OerOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    if (__builtin_expect(static_cast<long>(c.left() >= 8 && c.consumed() + 8 * n < c.max() && c.on_octet()), 1) != 0) {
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
    if (__builtin_expect(static_cast<long>(c.left() >= 8 && c.consumed() + 8 * n < c.max() && c.on_octet()), 1) != 0) {
        u = c.get_be(n, 8u * n);
        return true;
    }
    if (!fits(c, n)) return false;
    u = c.get_be(n, 8u * n);
    return true;
}

// ---- length determinant (X.696 8.6) -----------------------------------------------------

ASN1_API Why put_length_determinant(OerOut &c, std::uint32_t len, std::uint32_t &octets) noexcept;

ASN1_API Why get_length_determinant(OerIn &c, std::uint32_t &len, std::uint32_t &octets) noexcept;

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
ASN1_API Why put_semi_int(OerOut &c, std::int64_t v, std::int64_t lb) noexcept;

ASN1_API Why get_semi_int(OerIn &c, std::int64_t lb, std::int64_t &v) noexcept;

ASN1_API Why put_semi_uint(OerOut &c, std::uint64_t v, std::uint64_t lb) noexcept;

ASN1_API Why get_semi_uint(OerIn &c, std::uint64_t lb, std::uint64_t &v) noexcept;

// Unconstrained (and extensible constraints, which OER does not see: X.696 8.2.2): a
// length, then two's complement in the fewest octets.
ASN1_API Why put_unconstrained_int(OerOut &c, std::int64_t v) noexcept;

ASN1_API Why get_unconstrained_int(OerIn &c, std::int64_t &v) noexcept;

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
ASN1_API Why put_enumerated_any(OerOut &c, std::int64_t v) noexcept;

// One octet for 0..127 inline, the long form out of line.
LIBASN1_INLINE Why put_enumerated(OerOut &c, std::int64_t v) noexcept {
    if (v >= 0 && v < 0x80) {
        if (!fits(c, 1)) return Why::room;
        c.put_octet(static_cast<std::uint32_t>(v));
        return Why::none;
    }
    return on_copy(c, [&](OerOut &t) noexcept { return put_enumerated_any(t, v); });
}

// The long form only for a value the short form cannot carry, in the fewest octets.
ASN1_API Why get_enumerated_any(OerIn &c, std::int64_t &v) noexcept;

LIBASN1_INLINE Why get_enumerated(OerIn &c, std::int64_t &v) noexcept {
    if (fits(c, 1) && (c.cursor()[0] & 0x80u) == 0) {
        v = c.cursor()[0];
        advance(c, 1);
        return Why::none;
    }
    return on_copy(c, [&](OerIn &t) noexcept { return get_enumerated_any(t, v); });
}

// ---- quantity of SEQUENCE OF / SET OF (X.696 17) -----------------------------------------

ASN1_API Why put_count_any(OerOut &c, std::uint32_t n) noexcept;

// A count below 256 (01 and one octet) inline.
LIBASN1_INLINE Why put_count(OerOut &c, std::uint32_t n) noexcept {
    if (n < 0x100) {
        if (!fits(c, 2)) return Why::room;
        c.put_octet(1);
        c.put_octet(n);
        return Why::none;
    }
    return on_copy(c, [&](OerOut &t) noexcept { return put_count_any(t, n); });
}

ASN1_API Why get_count_any(OerIn &c, std::uint32_t &count) noexcept;

LIBASN1_INLINE Why get_count(OerIn &c, std::uint32_t &count) noexcept {
    if (fits(c, 2) && c.cursor()[0] == 1) {
        count = c.cursor()[1];
        advance(c, 2);
        return Why::none;
    }
    return on_copy(c, [&](OerIn &t) noexcept { return get_count_any(t, count); });
}

// ---- BIT STRING (X.696 13) ----------------------------------------------------------------

// Fixed size: the bits, 0 bits to a whole octet. Otherwise a determinant, the unused-bits
// octet and the bits.
ASN1_API Why put_bit_string_any(OerOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb,
                                std::uint32_t ub, std::uint32_t ext) noexcept;

// A fixed size inline: the bits, 0 bits to a whole octet.
LIBASN1_INLINE Why put_bit_string(OerOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb,
                                  std::uint32_t ub, std::uint32_t ext) noexcept {
    if (fixed_size(lb, ub, ext) && nbits == lb) {
        const std::uint32_t n = bit_octets(nbits);
        if (!fits(c, n)) return Why::room;
        store_bits(c.cursor(), bits, nbits);
        advance(c, n);
        return Why::none;
    }
    return on_copy(c, [&](OerOut &t) noexcept { return put_bit_string_any(t, bits, nbits, lb, ub, ext); });
}

// Reads into `bits` (room for `room_bits`) and sets `nbits`. The destination cannot hold
// the size (constraint), or not even the smallest size the constraint allows (argument).
ASN1_API Why get_bit_string_any(OerIn &c, std::uint8_t *bits, std::uint32_t room_bits, std::uint32_t lb,
                                std::uint32_t ub, std::uint32_t ext, std::uint32_t &nbits) noexcept;

LIBASN1_INLINE Why get_bit_string(OerIn &c, std::uint8_t *bits, std::uint32_t room_bits, std::uint32_t lb,
                                  std::uint32_t ub, std::uint32_t ext, std::uint32_t &nbits) noexcept {
    if (fixed_size(lb, ub, ext) && lb <= room_bits) {
        const std::uint32_t n = bit_octets(lb);
        if (n > c.room()) return Why::room;
        const std::uint8_t *p = c.cursor();
        if (n != 0 && (p[n - 1] & static_cast<std::uint8_t>(~last_octet_mask(lb))) != 0) return Why::malformed;
        if (n != 0) std::memmove(bits, p, n);
        advance(c, n);
        nbits = lb;
        return Why::none;
    }
    return on_copy(c, [&](OerIn &t) noexcept { return get_bit_string_any(t, bits, room_bits, lb, ub, ext, nbits); });
}

// ---- OCTET STRING, UTF8String (X.696 14, 27.3) ------------------------------------------

// `len` octets from `data`, after a determinant unless the constraint fixes the size.
ASN1_API Why put_run_any(OerOut &c, const std::uint8_t *data, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                         std::uint32_t ext) noexcept;

// An octet string of fewer than 128 octets inline.
LIBASN1_INLINE Why put_run(OerOut &c, const std::uint8_t *data, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                           std::uint32_t ext) noexcept {
    if (len < 0x80) {
        if (!size_allowed(len, lb, ub, ext)) return Why::constraint;
        const std::uint32_t head = fixed_size(lb, ub, ext) ? 0u : 1u;
        if (!fits(c, head + len)) return Why::room;
        std::uint8_t *p = c.cursor();
        if (head != 0) p[0] = static_cast<std::uint8_t>(len);
        if (len != 0) std::memmove(p + head, data, len);
        advance(c, head + len);
        return Why::none;
    }
    return on_copy(c, [&](OerOut &t) noexcept { return put_run_any(t, data, len, lb, ub, ext); });
}

// Reads a run written by put_run into `out` (room for `room_octets`) and sets `len`. A
// size the constraint or the destination does not allow is `constraint`.
ASN1_API Why get_run_any(OerIn &c, std::uint8_t *out, std::uint32_t room_octets, std::uint32_t lb, std::uint32_t ub,
                         std::uint32_t ext, std::uint32_t &len) noexcept;

LIBASN1_INLINE Why get_run(OerIn &c, std::uint8_t *out, std::uint32_t room_octets, std::uint32_t lb, std::uint32_t ub,
                           std::uint32_t ext, std::uint32_t &len) noexcept {
    const std::uint32_t avail = c.room();
    if ((ext != 0 || lb <= room_octets) && avail != 0) {
        const bool fixed = fixed_size(lb, ub, ext);
        const std::uint8_t *p = c.cursor();
        if (fixed || (p[0] & 0x80u) == 0) {
            const std::uint32_t head = fixed ? 0u : 1u, n = fixed ? lb : p[0];
            if (!fixed && (!size_allowed(n, lb, ub, ext) || n > room_octets)) return Why::constraint;
            if (n > avail - head) return Why::room;
            if (n != 0) std::memmove(out, p + head, n);
            advance(c, head + n);
            len = n;
            return Why::none;
        }
    }
    return on_copy(c, [&](OerIn &t) noexcept { return get_run_any(t, out, room_octets, lb, ub, ext, len); });
}

// ---- the known-multiplier character strings (X.696 27) ------------------------------------
// One rule for every such type, on the effective alphabet `a` (asn1_alphabet.h: the type's
// own, or narrowed by FROM): each character in a.width octets (1, 2 or 4), big-endian;
// after a determinant of the octets unless the constraint fixes the size. The alphabet is
// only checked. In memory a character is a.width octets in native order (unsigned char,
// uint16_t, uint32_t); sizes and rooms count characters.

// The writer: a size outside the constraint or a character outside `a` is `constraint`; a
// width other than 1, 2 or 4 `argument`.
ASN1_API Why put_chars(OerOut &c, const ASN1_Alphabet &a, const void *chars, std::uint32_t len, std::uint32_t lb,
                       std::uint32_t ub, std::uint32_t ext) noexcept;

// The reader, into `out` (room for `room` characters), sets `len`. Octets that are not a
// whole number of characters, or a character outside `a` (no writer of the type sends
// one), are `malformed`; a size the constraint or the room does not allow `constraint`.
ASN1_API Why get_chars(OerIn &c, const ASN1_Alphabet &a, void *out, std::uint32_t room, std::uint32_t lb,
                       std::uint32_t ub, std::uint32_t ext, std::uint32_t &len) noexcept;

// ---- SEQUENCE / SET preamble, extension-addition bitmap (X.696 16) -----------------------

// The extension bit when `ext`, then `noptional` presence bits from `presence`, 0 bits to a
// whole octet; no octet when there is no bit.
ASN1_API Why put_preamble_any(OerOut &c, bool ext, bool extended, const std::uint8_t *presence,
                              std::uint32_t noptional) noexcept;

// A preamble of one octet inline.
LIBASN1_INLINE Why put_preamble(OerOut &c, bool ext, bool extended, const std::uint8_t *presence,
                                std::uint32_t noptional) noexcept {
    const std::uint32_t lead = ext ? 1u : 0u;
    if (noptional < 8 && noptional + lead != 0 && noptional + lead <= 8) {
        if (!fits(c, 1)) return Why::room;
        const std::uint32_t bits = noptional != 0 ? presence[0] : 0u;
        const std::uint32_t head = lead != 0 ? (extended ? 0x80u : 0u) | bits >> 1 : bits;
        c.put_octet(head & last_octet_mask(noptional + lead));
        return Why::none;
    }
    return on_copy(c, [&](OerOut &t) noexcept { return put_preamble_any(t, ext, extended, presence, noptional); });
}

// Reads it into `presence` (bits after the last cleared) and sets `extended`.
ASN1_API Why get_preamble_any(OerIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional,
                              bool &extended) noexcept;

LIBASN1_INLINE Why get_preamble(OerIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional,
                                bool &extended) noexcept {
    const std::uint32_t lead = ext ? 1u : 0u;
    if (noptional < 8 && noptional + lead != 0 && noptional + lead <= 8) {
        if (!fits(c, 1)) return Why::room;
        const std::uint32_t p0 = c.cursor()[0];
        if ((p0 & static_cast<std::uint8_t>(~last_octet_mask(noptional + lead))) != 0) return Why::malformed;
        extended = lead != 0 && (p0 & 0x80u) != 0;
        if (noptional != 0) presence[0] = static_cast<std::uint8_t>(lead != 0 ? p0 << 1 : p0);
        advance(c, 1);
        return Why::none;
    }
    return on_copy(c, [&](OerIn &t) noexcept { return get_preamble_any(t, ext, presence, noptional, extended); });
}

// A determinant, the unused-bits octet, one bit per addition from `present`.
ASN1_API Why put_extension_bitmap(OerOut &c, const std::uint8_t *present, std::uint32_t n) noexcept;

// Reads it into `present` (room for `room_bits`) and sets `n`. An empty bitmap is malformed
// (no writer sends one); more additions than the room is `constraint`.
ASN1_API Why get_extension_bitmap(OerIn &c, std::uint8_t *present, std::uint32_t room_bits, std::uint32_t &n) noexcept;

// ---- CHOICE tag (X.696 8.7, 20) -----------------------------------------------------------

// The class in the top two bits, the number in the other six (0..62), or 111111 and the
// number in base 128 in the fewest octets.
ASN1_API Why put_choice_tag(OerOut &c, std::uint32_t tag_class, std::uint32_t number) noexcept;

// A long form with a leading 80 group or for a number below 63 is malformed; a number
// above 32 bits is `constraint`.
ASN1_API Why get_choice_tag(OerIn &c, std::uint32_t &tag_class, std::uint32_t &number) noexcept;

// ---- open types (X.696 30) ----------------------------------------------------------------

ASN1_API Why put_open_octets(OerOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept;

// The octets written so far into `inner` (from its start). A nested encoding that lost a
// write, or a record whose cursor lies outside its bound buffer, carries no value
// (argument).
ASN1_API Why put_open_type(OerOut &c, const ASN1_Stream &inner) noexcept;

// Reads an open type's length and moves past its `len` octets, which start at `content`.
ASN1_API Why get_open_type(OerIn &c, const std::uint8_t *&content, std::uint32_t &len) noexcept;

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
// go to the cursor's tracer, when it has one.

// The reason of a refused value transfer of `size` bits: above 64 bits no octets can
// carry it.
LIBASN1_INLINE Why value_why(Why w, std::uint32_t size) noexcept {
    return w != Why::none && size > 64 ? Why::argument : w;
}

// The bitmap of `options` + marker bits, zero-filled to whole octets, then for a record
// with the marker its length (0 included). Updates the record: the marker is kept as bit
// `options` of `value` (when that bit exists); a record without it gets `length` 0. A
// bitmap above 64 bits is refused (argument) and the length is written all the same.
LIBASN1_INLINE Why put_extension(OerOut &c, ASN1_Extension &ext) noexcept {
    const std::uint32_t marker = ext.ellipses != 0 ? 1u : 0u;
    if (marker != 0) {
        if (ext.options < 64) ext.value |= std::uint64_t{1} << ext.options;
    } else {
        ext.length = 0;
    }
    const std::uint32_t nbits = ext.options + marker;
    const std::uint32_t shift = (0u - nbits) & 7u;  // fill bits up to the octet boundary
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->ext_value(ext.value, "<<", shift);
    const Why first = value_why(kernel::put_value(c, ext.value << shift, nbits), nbits);  // nothing for 0 bits
    if (marker == 0) return first;
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->ext_len(ext.length);
    std::uint32_t octets = 0;
    const Why w = kernel::put_length(c, ext.length & 0x7fffu, octets);
    return first != Why::none ? first : w;
}

// Reads a bitmap of `noptions` + (`ellipses` & 1) bits and, for an extensible type, the
// extension length whatever the marker says; sets `width` to the bitmap's bits. An empty
// preamble is refused (argument) with the record untouched; a bitmap above 64 bits
// (argument) reads as 0 and the length is read all the same; a refused length reads 0.
LIBASN1_INLINE Why get_extension(OerIn &c, ASN1_Extension &ext, std::uint32_t noptions, std::uint32_t ellipses,
                                 std::uint32_t &width) noexcept {
    const std::uint32_t marker = ellipses & 1u;
    const std::uint64_t nbits = static_cast<std::uint64_t>(noptions) + marker;
    width = 0;
    if (nbits == 0) return Why::argument;
    const std::uint32_t size = nbits > 64 ? 65u : static_cast<std::uint32_t>(nbits);
    std::uint64_t raw = 0;
    Why first = value_why(kernel::get_value(c, size, raw), size);
    if (first != Why::none) raw = 0;
    const std::uint32_t shift = (0u - static_cast<std::uint32_t>(nbits)) & 7u;  // fill bits of the last octet
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->ext_value(raw, ">>", shift);
    // For an extensible type the marker stays in `value`, as bit `noptions`.
    ext.value = size > 64 ? 0 : (raw >> shift) & low_mask(size);
    if (marker != 0) {
        ext.ellipses = static_cast<std::uint8_t>(noptions < 64 ? (ext.value >> noptions) & 1u : 0u);
        std::uint32_t len = 0, octets = 0;
        const Why w = kernel::get_length(c, len, octets);
        if (w != Why::none || octets == 0) len = 0;
        if (first == Why::none) first = w;
        ext.length = static_cast<std::uint16_t>(len);
        if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
            t->ext_len(ext.length);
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
                                    std::uint32_t max) noexcept {
    if (buf == nullptr || max == 0) return Why::none;
    const bool fixed = min >= max;
    const std::uint32_t head = fixed ? 0u : len < 0x80 ? 1u : 3u;
    if (len > max || (fixed && len != max) || (!fixed && len > 0xffffu)) return Why::constraint;
    if (c.cursor() != nullptr && static_cast<std::uint64_t>(head) + len > c.left()) return Why::room;
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->octet(max, len);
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
                                    std::uint32_t &got) noexcept {
    got = 0;
    if (buf == nullptr || max == 0) return Why::none;
    if (c.cursor() == nullptr) {
        if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
            t->octet(max, max);
        return Why::none;
    }
    std::uint32_t len = max;
    if (min < max) {
        std::uint32_t octets = 0;
        if (const Why w = kernel::get_length(c, len, octets); w != Why::none) return w;
        if (len > max) return Why::constraint;
    }
    if (len > c.left()) return Why::room;
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->octet(max, len);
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

// A writing and a reading cursor taken up from `s` by a compact-form C function: with
// `Traced` the tracer of the trace level, else none; for the reader the lenient switch,
// read now. A C function runs on the untraced cursor unless tracing() (its trace points
// then fold away and its inline path keeps the cursor in registers), and on the traced one
// out of line, through traced().
template <bool Traced>
LIBASN1_INLINE OerOut out_of(const ASN1_Stream &s) noexcept {
    return OerOut(s, Traced ? tracer() : nullptr);
}
template <bool Traced>
LIBASN1_INLINE OerIn in_of(const ASN1_Stream &s) noexcept {
    return OerIn(s, Traced ? tracer() : nullptr, kernel::lenient_on());
}
LIBASN1_INLINE bool tracing() noexcept { return _asn1_debug_on_ != 0; }
// f(), out of line. `f` captures by value, so that nothing of its caller's needs an address.
template <class F>
[[gnu::noinline]] auto traced(F f) noexcept {
    return f();
}

// The reason a standard-form C reader stores through `why` (may be null).
LIBASN1_INLINE void tell(ASN1_Refusal *why, Why w) noexcept {
    if (why != nullptr) *why = kernel::c_reason(w);
}

// A standard-form C writer: `rule` on a cursor of `s`, kept only on acceptance. A null or
// unbound record is refused (argument) with no flag set.
template <class Rule>
LIBASN1_INLINE ASN1_Refusal c_write(ASN1_Stream *s, Rule &&rule) noexcept {
    return kernel::run_standard(  // (no trace point)
        s, usable(s), nullptr, [](const ASN1_Stream &r) { return OerOut(r); }, rule);
}

// A standard-form C reader: `rule` on a cursor of `s`, kept only on acceptance; the reason
// goes to `why`. Returns the acceptance.
template <class Rule>
LIBASN1_INLINE bool c_read(ASN1_Stream *s, ASN1_Refusal *why, Rule &&rule) noexcept {
    return kernel::run_standard(
               s, usable(s), why, [](const ASN1_Stream &r) { return OerIn(r, nullptr, kernel::lenient_on()); }, rule) ==
           ASN1_ACCEPTED;
}

// The end of a complete encoding: the cursor exactly at the end of the bound buffer
// (malformed: octets left, or a cursor inside an octet).
LIBASN1_INLINE Why get_end(const OerIn &c) noexcept { return c.at_end() ? Why::none : Why::malformed; }

}  // namespace asn1::oer_rules

#endif  // LIBASN1_OER_RULES_HPP
