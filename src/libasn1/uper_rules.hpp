// uper_rules.hpp - every UPER wire rule, the standard X.691 forms and this library's compact
// forms, as inline functions on the cursors of asn1_kernel.hpp (header only, C++20).
//
// The C functions (uper_x691_*.cpp, uper_put_/uper_get_ext, _octet, _bits.cpp) and the C++
// classes (asn1_uper.hpp) both run these, so each rule has one implementation. A rule
// returns why it refused (kernel::Why) and gives its results through references:
//   - room: the transfer would pass the bound (a truncated message);
//   - constraint: a value outside its constraint (writers), or a value or length the
//     constraint or the caller's destination forbids (readers);
//   - malformed: an encoding no X.691 writer produces;
//   - argument: a request no octets can meet (lb above ub, a null buffer with a count, ...).
//
// Standard forms are all or nothing: a writer checks everything before it writes the first
// bit, so a refusal leaves the cursor as it was; a reader may read on and give up, and the
// caller keeps the cursor only when the rule accepted. A reader writes its destination only
// once the whole encoding has been checked. Readers set their results only on acceptance.
//
// Compact forms keep what they managed: the cursor is always kept (a refused field moves
// nothing, the fields after it are still attempted) and the result is the first reason.
//
// Not an API of its own: the names here may change between versions.
#ifndef LIBASN1_UPER_RULES_HPP
#define LIBASN1_UPER_RULES_HPP

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "asn1_alphabet.hpp"
#include "asn1_kernel.hpp"

namespace asn1::uper_rules {

using kernel::UperIn;
using kernel::UperOut;
using kernel::Why;

inline constexpr std::uint32_t k16K = 16384;
inline constexpr std::uint32_t k64K = 65536;

// ---- fields ------------------------------------------------------------------------------

// One field through the bit primitives (a field of 0 bits included: it passes the bound
// test of a transfer and prints its trace line like any other). Only the common case is
// inline (put_quick / get_quick); the rest (a tracer, 0 bits, the last octets of the bound
// buffer) is made out of line from the cursor's place (put_rest / get_rest), so that the
// cursor stays in registers and every field site stays small.
LIBASN1_INLINE Why put_field(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    if (c.put_quick(v, n)) [[likely]]
        return Why::none;
    if (n > 64) [[unlikely]]  // (a request the C writer ignores)
        return Why::none;
    if (!c.fits(n)) return Why::room;
    if (n != 0 || c.tracer() != nullptr) c.put_rest(v, n);  // (0 bits: only the trace line)
    return Why::none;
}
// Reads a field into `v`; `v` is 0 when the read is refused.
LIBASN1_INLINE Why get_field(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept {
    if (c.get_quick(n, v)) [[likely]]
        return Why::none;
    v = 0;
    if (n > 64) [[unlikely]]  // (reads 0 and moves nothing)
        return Why::none;
    if (!c.fits(n)) return Why::room;
    v = c.get_rest(n);
    return Why::none;
}

// The bound test of a transfer of `nbits`: consumed + nbits < max, with the bits inside
// the bound buffer (so a transfer of 0 bits passes it only while consumed < max).
template <class Cursor>
LIBASN1_INLINE bool fits(const Cursor &c, std::uint64_t nbits) noexcept {
    return c.fits(nbits);
}

// Keeps the first reason of a compact form that goes on after a refused field.
LIBASN1_INLINE void note(Why &first, Why w) noexcept {
    if (first == Why::none) first = w;
}

// Runs a rule on a copy of the cursor (kernel::on_copy).
using kernel::on_copy;

// The octet-run transfers (kernel::put_bytes, get_bytes); their stores are made out of
// line from the run's place, so the cursor stays in registers.
LIBASN1_INLINE Why put_run(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept {
    return kernel::put_bytes(c, src, n);
}
LIBASN1_INLINE Why get_run(UperIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    return kernel::get_bytes(c, dst, n, got);
}

// ---- whole-number widths -------------------------------------------------------------------

using kernel::range_bits;
using kernel::signed_octets;
using kernel::unsigned_octets;
// A length octet (1..8 octets follow, so always the one-octet form) and those octets.
constexpr std::uint32_t octets_bits(std::uint32_t octets) noexcept { return 8 + 8 * octets; }
// Bits of a normally small non-negative whole number (X.691 11.6).
constexpr std::uint64_t small_bits(std::uint64_t v) noexcept {
    return v < 64 ? 7u : 1u + octets_bits(unsigned_octets(v));
}

// ---- general-form length parts (X.691 11.9.3.5 to 11.9.3.8) --------------------------------

// Units of the next part of a general length with `remaining` units to go: a fragment of
// 16K, 32K, 48K or 64K units, or the final part below 16K.
constexpr std::uint32_t part_units(std::uint32_t remaining) noexcept {
    if (remaining < k16K) return remaining;
    const std::uint32_t m = remaining / k16K;
    return (m < 4 ? m : 4) * k16K;
}
// Header bits of that part.
constexpr std::uint32_t part_header_bits(std::uint32_t remaining) noexcept {
    return remaining < 128 || remaining >= k16K ? 8u : 16u;
}
// Header bits of every part of a general length of `n` units.
constexpr std::uint64_t general_header_bits(std::uint32_t n) noexcept {
    const std::uint64_t fragments = n / k64K + (n % k64K >= k16K ? 1u : 0u);
    return 8 * fragments + part_header_bits(n % k16K);
}

// ---- bit runs from and into caller buffers -------------------------------------------------

// ---- size-constrained lengths (X.691 11.9.4, and the extension bit of a SIZE) --------------

enum class Form : std::uint8_t { none, constrained, general };

// ---- constrained whole numbers (X.691 12.2.2) ----------------------------------------------

LIBASN1_INLINE Why put_uint(UperOut &c, std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
    if (lb > ub) return Why::argument;
    if (v < lb || v > ub) return Why::constraint;
    const std::uint32_t width = range_bits(ub - lb);
    if (!fits(c, width)) return Why::room;
    return put_field(c, v - lb, width);
}

// value - lb over lb..ub in uint64, so that a range of 2^64 values needs no wider type.
LIBASN1_INLINE Why put_int(UperOut &c, std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
    if (lb > ub) return Why::argument;
    if (v < lb || v > ub) return Why::constraint;
    const std::uint32_t width = range_bits(static_cast<std::uint64_t>(ub) - static_cast<std::uint64_t>(lb));
    if (!fits(c, width)) return Why::room;
    return put_field(c, static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(lb), width);
}

// An offset over 0..span; one above span breaks the constraint.
LIBASN1_INLINE Why get_offset(UperIn &c, std::uint64_t span, std::uint64_t &off) noexcept {
    if (const Why w = get_field(c, range_bits(span), off); w != Why::none) return w;
    return off > span ? Why::constraint : Why::none;
}

LIBASN1_INLINE Why get_uint(UperIn &c, std::uint64_t lb, std::uint64_t ub, std::uint64_t &v) noexcept {
    if (lb > ub) return Why::argument;
    std::uint64_t off;
    if (const Why w = get_offset(c, ub - lb, off); w != Why::none) return w;
    v = lb + off;
    return Why::none;
}

LIBASN1_INLINE Why get_int(UperIn &c, std::int64_t lb, std::int64_t ub, std::int64_t &v) noexcept {
    if (lb > ub) return Why::argument;
    std::uint64_t off;
    if (const Why w = get_offset(c, static_cast<std::uint64_t>(ub) - static_cast<std::uint64_t>(lb), off);
        w != Why::none)
        return w;
    v = static_cast<std::int64_t>(static_cast<std::uint64_t>(lb) + off);  // modular (C++20), inside lb..ub
    return Why::none;
}

// ---- semi-constrained and unconstrained whole numbers (X.691 12.2.3, 12.2.4) ---------------

ASN1_API Why put_semi_uint(UperOut &c, std::uint64_t v, std::uint64_t lb) noexcept;

ASN1_API Why put_semi_int(UperOut &c, std::int64_t v, std::int64_t lb) noexcept;

ASN1_API Why get_semi_uint(UperIn &c, std::uint64_t lb, std::uint64_t &v) noexcept;

ASN1_API Why get_semi_int(UperIn &c, std::int64_t lb, std::int64_t &v) noexcept;

ASN1_API Why put_unconstrained_int(UperOut &c, std::int64_t v) noexcept;

// Two's-complement value: sign-extended from 8k bits; an octet that only repeats the sign
// is malformed (not the fewest octets).
ASN1_API Why get_unconstrained_int(UperIn &c, std::int64_t &v) noexcept;

// Extensible constraint (lb..ub, ...): bit 0 and the constrained form inside lb..ub, bit 1
// and the unconstrained form outside.
ASN1_API Why put_int_ext(UperOut &c, std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept;

// A value inside lb..ub that comes with the extension bit set is malformed: the writer
// uses the root form for it.
ASN1_API Why get_int_ext(UperIn &c, std::int64_t lb, std::int64_t ub, std::int64_t &v) noexcept;

// ---- normally small numbers (X.691 11.6) ------------------------------------------------------

ASN1_API Why put_small_number(UperOut &c, std::uint64_t v) noexcept;

// The long form must carry a value of 64 or more: below that the short form is the one.
ASN1_API Why get_small_number(UperIn &c, std::uint64_t &v) noexcept;

// ---- BOOLEAN, ENUMERATED and CHOICE indexes (X.691 13, 14, 23) -------------------------------

LIBASN1_INLINE Why put_boolean(UperOut &c, bool v) noexcept { return put_field(c, v ? 1u : 0u, 1); }

LIBASN1_INLINE Why get_boolean(UperIn &c, bool &v) noexcept {
    std::uint64_t bit;
    const Why w = get_field(c, 1, bit);
    v = bit != 0;
    return w;
}

// Index of an ENUMERATED item or CHOICE alternative: root items 0..nroot-1, extension
// items from nroot on.
ASN1_API Why put_index(UperOut &c, std::uint32_t index, std::uint32_t nroot, bool ext, std::uint32_t nknown) noexcept;

// A root index of nroot or more breaks the constraint, and so does an extension index past
// 32 bits.
// Any extension index is accepted (a reader meets items added after it was written);
// `unknown` tells one beyond the `nknown` extension items the caller knows.
ASN1_API Why get_index(UperIn &c, std::uint32_t nroot, bool ext, std::uint32_t nknown, std::uint32_t &index,
                       bool &unknown) noexcept;

// ---- general lengths and counts ---------------------------------------------------------------

// The next part of a general length; gives the units to write before the next part.
ASN1_API Why put_length_part(UperOut &c, std::uint32_t remaining, std::uint32_t &units) noexcept;

ASN1_API Why get_length_part(UperIn &c, std::uint32_t &units, bool &more) noexcept;

// The count of a SEQUENCE OF or SET OF: gives the components to write now (the first
// fragment in the general form from 16K on, with `more` set).
ASN1_API Why put_count(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext, std::uint32_t &part,
                       bool &more) noexcept;

// A count written whole: one that needs fragments (16K components or more in the general
// form) cannot be, and is refused before anything is written.
ASN1_API Why put_count_whole(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext,
                             std::uint32_t &part) noexcept;

// A final count is checked against the constraint as walk_sized checks a length; after a
// fragment header only the fragment itself can be checked (against ub in the root).
ASN1_API Why get_count(UperIn &c, std::uint32_t lb, std::uint32_t ub, bool ext, std::uint32_t &count,
                       bool &more) noexcept;

// ---- strings ------------------------------------------------------------------------------------

// An alphabet record as asn1_alphabet.h describes one: the reader and the writer trust its
// bits, index choice and width only after this (a record built by hand may say anything).
constexpr bool well_formed(const ASN1_Alphabet &a) noexcept {
    if (a.width != 1 && a.width != 2 && a.width != 4) return false;
    if (a.lo > a.hi || (a.width < 4 && a.hi >> (8 * a.width) != 0)) return false;
    if (a.count == 0 || a.count > std::uint64_t{a.hi} - a.lo + 1) return false;
    if (a.codes == nullptr && a.count != std::uint64_t{a.hi} - a.lo + 1) return false;
    const auto b = static_cast<std::uint8_t>(a.count <= 1 ? 0 : std::bit_width(a.count - 1));
    return a.bits == b && a.indexed == alpha::indexed_for(a.hi, b);
}

// The alphabet of a character-string rule: one known where the rule is compiled (its
// bits, width and index choice fold into the code), or one given at run time.
template <const ASN1_Alphabet &A>
struct Known {
    static constexpr const ASN1_Alphabet &a() noexcept { return A; }
};
struct Given {
    const ASN1_Alphabet &r;
    constexpr const ASN1_Alphabet &a() const noexcept { return r; }
};

// Every value of a character's field is a character (the reader need not check them).
constexpr bool every_value(const ASN1_Alphabet &a) noexcept {
    return a.count == std::uint64_t{1} << a.bits && (a.indexed != 0 || a.lo == 0);
}

// BIT STRING of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
ASN1_API Why put_bit_string(UperOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb,
                            std::uint32_t ub, bool ext) noexcept;

// Reads one into `bits` (room for `room` bits); gives its size in bits.
ASN1_API Why get_bit_string(UperIn &c, std::uint8_t *bits, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
                            bool ext, std::uint32_t &nbits) noexcept;

ASN1_API Why put_octet_string(UperOut &c, const std::uint8_t *octets, std::uint32_t len, std::uint32_t lb,
                              std::uint32_t ub, bool ext) noexcept;

ASN1_API Why get_octet_string(UperIn &c, std::uint8_t *octets, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
                              bool ext, std::uint32_t &len) noexcept;

// A known-multiplier character string on the alphabet `a` (FROM included): `len`
// characters of a.width octets. A character outside the alphabet breaks the constraint.
ASN1_API Why put_chars(UperOut &c, const ASN1_Alphabet &a, const void *chars, std::uint32_t len, std::uint32_t lb,
                       std::uint32_t ub, bool ext) noexcept;

ASN1_API Why get_chars(UperIn &c, const ASN1_Alphabet &a, void *chars, std::uint32_t room, std::uint32_t lb,
                       std::uint32_t ub, bool ext, std::uint32_t &len) noexcept;

// The reader with a known alphabet folded in (IA5String).
template <const ASN1_Alphabet &A>
ASN1_API Why get_known_chars(UperIn &c, void *chars, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool ext,
                             std::uint32_t &len) noexcept;

// UTF8String: a general length in octets, no PER-visible constraint.
ASN1_API Why put_utf8_string(UperOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept;

ASN1_API Why get_utf8_string(UperIn &c, std::uint8_t *octets, std::uint32_t room, std::uint32_t &len) noexcept;

// ---- SEQUENCE and SET (X.691 19, 20) ------------------------------------------------------------

// The preamble: the extension bit when `ext`, then `noptional` presence bits.
ASN1_API Why put_preamble(UperOut &c, bool ext, bool extended, const std::uint8_t *presence,
                          std::uint32_t noptional) noexcept;

ASN1_API Why get_preamble(UperIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional,
                          bool &extended) noexcept;

// Normally small length of a bitmap of n (1..) bits (X.691 11.9.3.4): bit 0 and n - 1 in
// 6 bits up to 64, else bit 1 and the general form.
constexpr std::uint64_t bitmap_head_bits(std::uint32_t n) noexcept {
    return n <= 64 ? 7u : 1u + general_header_bits(n);
}

ASN1_API Why put_extension_bitmap(UperOut &c, const std::uint8_t *present, std::uint32_t n) noexcept;

ASN1_API Why get_extension_bitmap(UperIn &c, std::uint8_t *present, std::uint32_t room, std::uint32_t &n) noexcept;

// ---- open types and complete encodings (X.691 11.1, 11.2) ----------------------------------------

// Ends a complete encoding: gives its length in octets; an empty encoding becomes the
// octet 00 (refused when those 8 bits do not fit).
ASN1_API Why complete_encoding(UperOut &c, std::uint32_t &octets) noexcept;

ASN1_API Why put_open_type(UperOut &c, const ASN1_Stream &in) noexcept;

// The same from `len` octets that hold a complete encoding; `len` 0 stands for the empty
// encoding, written as its complete form 00.
ASN1_API Why put_open_octets(UperOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept;

// Reads an open type's length and moves past its octets; gives the length in octets and
// where its content starts (the octet and the bit in it). A length of 0 is malformed (a
// complete encoding is never empty); a fragmented one (16K octets or more) cannot lie
// inside a stream, so it runs past the bound.
ASN1_API Why get_open_type(UperIn &c, std::uint32_t &len, const std::uint8_t *&start,
                           std::uint32_t &start_bit) noexcept;

// The end of a complete encoding: the bits from the cursor to the end of its octet are 0
// and no octet of the bound buffer follows. An encoding of no bits is the octet 00: at
// consumed 0 with exactly that octet left, the cursor moves past it. Anything else is
// malformed (nothing moves).
ASN1_API Why get_end(UperIn &c) noexcept;

// The reading view of an open type's content of `len` octets, in place: every content bit
// readable, nothing past it.
LIBASN1_INLINE ASN1_Stream open_view(const std::uint8_t *start, std::uint32_t start_bit, std::uint32_t len) noexcept {
    ASN1_Stream v{};
    v.buf = const_cast<std::uint8_t *>(start);
    v.ptr = v.buf;
    v.bit = static_cast<std::uint16_t>(start_bit);
    v.consumed = static_cast<std::uint16_t>(start_bit);
    v.max = static_cast<std::uint16_t>(start_bit + 8 * len + 1);
    return v;
}

// ---- compact forms ----------------------------------------------------------------------------------
// This library's own preamble, octet-string and bit-string forms. They keep what they
// managed (see the top of this file). Their rules are in uper_rules_inline.hpp only: the C
// functions of the compact forms run them inline as the C++ members do, since the compact
// forms are most of a small message.

// ---- the C functions ------------------------------------------------------------------------------
// Each C function takes a cursor up from its stream, runs one rule through kernel::run_on
// and hands the stream back: a standard form only when the rule accepted, a compact form
// whenever it moved. `error` is set on refusal and kept otherwise. A null stream, and a
// record with no buffer bound, is refused (argument) with no flag set.

LIBASN1_INLINE bool c_bound(const ASN1_Stream *s) noexcept { return s != nullptr && s->buf != nullptr; }

// A standard-form writer that gives no result.
template <class Rule>
inline ASN1_Refusal c_put(ASN1_Stream *s, Rule &&rule) noexcept {
    return kernel::run_standard(
        s, c_bound(s), nullptr, [](const ASN1_Stream &r) { return UperOut(r); }, rule);
}
// A standard form that gives a result (0 when refused) and its reason in *why (may be null).
template <class Cursor, class T, class Rule>
inline T c_call(ASN1_Stream *s, ASN1_Refusal *why, Rule &&rule) noexcept {
    T v{};
    const ASN1_Refusal r = kernel::run_standard(
        s, c_bound(s), why, [](const ASN1_Stream &rec) { return Cursor(rec); }, [&](Cursor &c) { return rule(c, v); });
    return r == ASN1_ACCEPTED ? v : T{};
}
// A compact form: the cursor is kept as the rule left it.
template <class Cursor, class Rule>
inline kernel::Why c_keep(ASN1_Stream *s, Rule &&rule) noexcept {
    return kernel::run_on<kernel::Keep::moved>(*s, Cursor(*s), rule);
}

// ---- the direct paths of the C functions (uper_x691_field.cpp) ------------------------------------
// The standard forms that are one field on the wire (constrained whole numbers, BOOLEAN,
// ENUMERATED and CHOICE indexes of a type that is not extensible, short preambles, fixed-size
// bit strings of up to 64 bits) and octet strings under a constrained length: their C
// functions check their arguments and come here, where the cursor is taken up, the transfers
// run inline and the record is handed back, with no composite rule between. Each takes a
// record that c_bound() accepts; a refusal sets `error` and moves nothing, as c_put / c_call.

// A refusal of the C function's own argument checks, made before the cursor is taken up.
LIBASN1_INLINE ASN1_Refusal c_refuse(ASN1_Stream *s, Why w) noexcept {
    s->error = 1;
    return kernel::c_reason(w);
}
// The reason of a reader, stored through `why` (may be null).
LIBASN1_INLINE ASN1_Refusal c_tell(ASN1_Refusal *why, ASN1_Refusal r) noexcept {
    if (why != nullptr) *why = r;
    return r;
}

// The first `n` (1..64) bits of the octets at `p`, right-aligned.
LIBASN1_INLINE std::uint64_t top_bits(const std::uint8_t *p, std::uint32_t n) noexcept {
    return kernel::load_window(p, (n + 7) / 8) >> (64 - n);
}
// The low `n` (1..64) bits of `v` into the ceil(n / 8) octets at `p`, the first bit in the
// top bit of p[0]; the bits after the last one in its octet are cleared.
LIBASN1_INLINE void store_top_bits(std::uint8_t *p, std::uint64_t v, std::uint32_t n) noexcept {
    kernel::store_window(p, (n + 7) / 8, v << (64 - n));
}

// Writes `v` as one field of `n` (0..64) bits; c_put_bit for one bit (v 0 or 1).
ASN1_Refusal c_put_field(ASN1_Stream *s, std::uint64_t v, std::uint32_t n) noexcept;
ASN1_Refusal c_put_bit(ASN1_Stream *s, std::uint32_t v) noexcept;
// Reads one field of `n` (0..64) bits, accepted when it is at most `span`: gives lb + the
// field (modulo 2^64), 0 when refused; the reason through `why` (may be null).
std::uint64_t c_get_number(ASN1_Stream *s, std::uint32_t n, std::uint64_t span, std::uint64_t lb,
                           ASN1_Refusal *why) noexcept;
// The same for one bit.
std::uint32_t c_get_bit(ASN1_Stream *s, ASN1_Refusal *why) noexcept;
// An octet string of `len` octets from `src` under a constrained length: the length field
// `field` of `width` bits first (none for a width of 0, a fixed size); all or nothing.
ASN1_Refusal c_put_counted(ASN1_Stream *s, std::uint32_t field, std::uint32_t width, const std::uint8_t *src,
                           std::uint32_t len) noexcept;
// Reads one of lb..ub octets (ub below 64K, lb <= ub; not extensible) into `dst`, which is
// not null and has room for `room` octets: the length field when lb < ub, then the octets.
// Gives the length, 0 when refused.
std::uint32_t c_get_counted(ASN1_Stream *s, std::uint8_t *dst, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
                            ASN1_Refusal *why) noexcept;
// The extension-addition bitmap into `present` (room for `room` bits), as get_extension_bitmap:
// the short form (up to 64 bits) directly. Gives the count, 0 when refused.
std::uint32_t c_get_bitmap(ASN1_Stream *s, std::uint8_t *present, std::uint32_t room, ASN1_Refusal *why) noexcept;
// An open type's length and the move past its octets, as get_open_type: the one- and
// two-octet length forms directly. Gives the length, 0 when refused.
std::uint32_t c_get_open(ASN1_Stream *s, const std::uint8_t *&start, std::uint32_t &start_bit,
                         ASN1_Refusal *why) noexcept;

}  // namespace asn1::uper_rules

#endif  // LIBASN1_UPER_RULES_HPP
