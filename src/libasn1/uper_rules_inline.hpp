// uper_rules_inline.hpp - the composite UPER rules (lengths, semi-constrained and
// unconstrained whole numbers, strings, preamble, counts, indexes, open types, the compact
// forms) as inline functions on the cursors. The library compiles them once, out of line
// (uper_rules.cpp, namespace `lib`), for the C functions; the C++ members run them inline
// (namespace `inl`), so that a message's cursor stays in registers between members.
//
// Not an API of its own: the names here may change between versions. No include guard:
// uper_rules.cpp includes it under its own namespace name.
#include <cstddef>
#include <cstring>
#include <utility>

#include "uper_rules.hpp"

#ifndef LIBASN1_UPER_RULES_NS
#  define LIBASN1_UPER_RULES_NS inl
#endif

#ifndef LIBASN1_UPER_RULES_OUTLINED
#  define LIBASN1_UPER_RULES_OUTLINED 0
#endif

// The C++ members keep a message's cursor in registers only when every rule they run is
// inlined into them (a rule left out of line sees the cursor's address); the library copy
// leaves the choice to the compiler.
#undef LIBASN1_RULE
#if LIBASN1_UPER_RULES_OUTLINED
#  define LIBASN1_RULE inline
#else
#  define LIBASN1_RULE LIBASN1_INLINE
#endif

namespace asn1::uper_rules::LIBASN1_UPER_RULES_NS {

// Every field of the composites goes through these. Inline for the C++ members (their
// cursor stays in registers); in the library (LIBASN1_UPER_RULES_OUTLINED) one copy of the
// cursor transfers serves every composite, which keeps the library small.
#if LIBASN1_UPER_RULES_OUTLINED
[[gnu::noinline]] Why out_field(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept;
[[gnu::noinline]] Why in_field(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept;
[[gnu::noinline]] Why out_run(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept;
[[gnu::noinline]] Why in_run(UperIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept;
// The fields of the common messages (preamble, indexes, short lengths, whole numbers of a
// few octets): the library inlines the common case of such a field (no tracer, room for
// any field) and calls out for the rest.
LIBASN1_INLINE Why out_field_hot(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    if (c.put_quick(v, n)) [[likely]]
        return Why::none;
    return out_field(c, v, n);
}
LIBASN1_INLINE Why in_field_hot(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept {
    if (c.get_quick(n, v)) [[likely]]
        return Why::none;
    return in_field(c, n, v);
}
#else
LIBASN1_INLINE Why out_field(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept { return put_field(c, v, n); }
LIBASN1_INLINE Why in_field(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept { return get_field(c, n, v); }
LIBASN1_INLINE Why out_run(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept { return put_run(c, src, n); }
LIBASN1_INLINE Why in_run(UperIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    return get_run(c, dst, n, got);
}
LIBASN1_INLINE Why out_field_hot(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept { return put_field(c, v, n); }
LIBASN1_INLINE Why in_field_hot(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept { return get_field(c, n, v); }
#endif

// A reader storing into a destination that overlaps the stream's bound buffer reads from
// a copy of that buffer (a stream holds at most 8192 octets), so that what it stores is
// what the octets said before the first store, as memmove would give. A cursor over a
// larger raw buffer has no such copy: that request is refused (argument), nothing moved.
// (The reason and the position come back packed in one number: nothing of the caller's
// cursor goes through memory, so a C++ member's cursor stays in registers.)
template <class Body>
[[gnu::noinline, gnu::cold]] std::uint64_t on_snapshot(const UperIn &c, Body &body) noexcept {
    std::uint8_t copy[8192];
    if (c.bound_size() > sizeof copy)
        return static_cast<std::uint64_t>(c.position()) << 8 | static_cast<std::uint64_t>(Why::argument);
    std::memcpy(copy, c.base(), c.bound_size());
    UperIn t = c.rebased(copy);
    const Why w = body(t);
    return static_cast<std::uint64_t>(t.position()) << 8 | static_cast<std::uint64_t>(w);
}

template <class Body>
LIBASN1_RULE Why snapshot_into(UperIn &c, Body &&body) noexcept {
    const UperIn at = c;  // (the call sees this copy, not the caller's cursor)
    const std::uint64_t r = on_snapshot(at, body);
    c.set_position(static_cast<std::uint32_t>(r >> 8));
    return static_cast<Why>(r & 0xffu);
}

// Writes the header of the next part (the caller has checked that it fits) and gives the
// part's units.
LIBASN1_RULE Why put_part_header(UperOut &c, std::uint32_t remaining, std::uint32_t &units) noexcept {
    if (remaining < 128) {
        units = remaining;
        return out_field_hot(c, remaining, 8);
    }
    if (remaining < k16K) {
        units = remaining;
        return out_field_hot(c, 0x8000u | remaining, 16);
    }
    units = part_units(remaining);
    return out_field_hot(c, 0xc0u | (units / k16K), 8);
}

// Reads the header of one part: its units, and `more` set after a fragment header.
// Malformed: a header of 11000000 or 11mmmmmm with m above 4, and the two-octet form of a
// length below 128, which has a one-octet form.
LIBASN1_RULE Why get_part_header(UperIn &c, std::uint32_t &units, bool &more) noexcept {
    std::uint64_t first;
    if (const Why w = in_field_hot(c, 8, first); w != Why::none) return w;
    more = false;
    if ((first & 0x80u) == 0) {
        units = static_cast<std::uint32_t>(first);
        return Why::none;
    }
    if ((first & 0x40u) == 0) {
        std::uint64_t second;
        if (const Why w = in_field_hot(c, 8, second); w != Why::none) return w;
        units = static_cast<std::uint32_t>(((first & 0x3fu) << 8) | second);
        return units < 128 && !c.lenient() ? Why::malformed
                                           : Why::none;  // (lenient: the longer form of a short length)
    }
    const std::uint32_t m = static_cast<std::uint32_t>(first & 0x3fu);
    if (m < 1 || m > 4) return Why::malformed;
    units = m * k16K;
    more = true;
    return Why::none;
}

// Writes a whole general length of `n` units, each part's units after its header through
// emit(cursor, first unit, count). The caller has checked that everything fits.
template <class Emit>
LIBASN1_RULE Why put_general(UperOut &c, std::uint32_t n, Emit &&emit) noexcept {
    std::uint32_t done = 0;
    for (;;) {
        const std::uint32_t remaining = n - done;
        std::uint32_t units = 0;
        if (const Why w = put_part_header(c, remaining, units); w != Why::none) return w;
        if (units != 0)
            if (const Why w = emit(c, done, units); w != Why::none) return w;
        done += units;
        if (remaining < k16K) return Why::none;
    }
}

// The first `n` (0..64) bits of the ceil(n / 8) octets at `p`, right-aligned.
LIBASN1_RULE std::uint64_t load_bits(const std::uint8_t *p, std::uint32_t n) noexcept {
    return n == 0 ? 0 : kernel::load_window(p, (n + 7) / 8) >> (64 - n);
}

// Writes `n` bits from `p` (first bit in the top bit of p[0]): whole octets through the
// octet-run primitive, the rest as one bit field.
LIBASN1_RULE Why put_bit_run(UperOut &c, const std::uint8_t *p, std::uint32_t n) noexcept {
    if (n > 64) {
        const std::uint32_t k = n / 8;
        if (const Why w = out_run(c, p, k); w != Why::none) return w;
        p += k;
        n -= 8 * k;
    }
    return n != 0 ? out_field_hot(c, load_bits(p, n), n) : Why::none;
}

// Reads `n` bits into `p`; the bits after the last one in its octet are cleared, and no
// octet past ceil(n / 8) is written. The caller has checked that the bits are there.
LIBASN1_RULE Why get_bit_run(UperIn &c, std::uint8_t *p, std::uint32_t n) noexcept {
    if (n > 64) {
        const std::uint32_t k = n / 8;
        std::uint32_t got = 0;
        if (const Why w = in_run(c, p, k, got); w != Why::none) return w;
        p += k;
        n -= 8 * k;
    }
    if (n == 0) return Why::none;
    std::uint64_t v;
    if (const Why w = in_field_hot(c, n, v); w != Why::none) return w;
    kernel::store_window(p, (n + 7) / 8, v << (64 - n));
    return Why::none;
}

// Moves the cursor `nbits` on without reading, under the bound test of a transfer.
LIBASN1_RULE Why skip_bits(UperIn &c, std::uint64_t nbits) noexcept {
    if (!fits(c, nbits)) return Why::room;
    c.skip(static_cast<std::uint32_t>(nbits));
    return Why::none;
}

// The length form of a size inside lb..ub: none for a fixed size below 64K, a constrained
// number for ub below 64K, the general form otherwise (ASN1_UNBOUNDED included).
constexpr Form root_form(std::uint32_t lb, std::uint32_t ub) noexcept {
    if (ub >= k64K) return Form::general;
    return lb == ub ? Form::none : Form::constrained;
}

// How a length of `n` units is written under (lb, ub, ext).
struct LengthPlan {
    Form form = Form::none;
    bool outside = false;     // the extension bit is 1
    std::uint32_t width = 0;  // bits of a constrained length

    // Refused when lb is above ub (argument) or n lies outside lb..ub of a constraint that
    // is not extensible (constraint).
    constexpr Why make(std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext) noexcept {
        if (lb > ub) return Why::argument;
        outside = n < lb || n > ub;
        if (outside && !ext) return Why::constraint;
        form = outside ? Form::general : root_form(lb, ub);
        width = form == Form::constrained ? range_bits(ub - lb) : 0;
        return Why::none;
    }
    // Bits before the first unit (all of them for a general length).
    [[nodiscard]] constexpr std::uint64_t head_bits(std::uint32_t n, bool ext) const noexcept {
        return (ext ? 1u : 0u) + (form == Form::general ? general_header_bits(n) : width);
    }
};

// Writes a length of `n` units of `unit_bits` bits each under (lb, ub, ext), with the units
// through emit(cursor, first unit, count); all or nothing.
template <class Emit>
LIBASN1_RULE Why put_sized(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext,
                           std::uint32_t unit_bits, Emit &&emit) noexcept {
    LengthPlan plan;
    if (const Why w = plan.make(n, lb, ub, ext); w != Why::none) return w;
    if (!fits(c, plan.head_bits(n, ext) + static_cast<std::uint64_t>(n) * unit_bits)) return Why::room;
    if (ext)
        if (const Why w = out_field_hot(c, plan.outside ? 1u : 0u, 1); w != Why::none) return w;
    if (plan.form == Form::general) return on_copy(c, [n, &emit](UperOut &t) { return put_general(t, n, emit); });
    if (plan.form == Form::constrained)
        if (const Why w = out_field_hot(c, n - lb, plan.width); w != Why::none) return w;
    return n != 0 ? emit(c, 0u, n) : Why::none;
}

// One walk over a size-constrained length and its units. `take(cursor, first, count,
// commit)` passes over `count` units: without `commit` it only checks them (bound,
// alphabet) and moves past them, with `commit` it reads them into the destination, which
// has room for `room` units. Accepts only the encoding an X.691 writer produces: a general
// length inside the root of an extensible constraint is malformed, a length outside lb..ub
// of one that is not breaks the constraint, and a fragment of less than 64K units followed
// by another fragment is malformed.
// The parts of a general length (fragments included) and their units, for walk_sized.
template <class Take>
LIBASN1_RULE Why walk_general(UperIn &c, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool outside,
                              bool commit, Take &take, std::uint32_t &n) noexcept {
    std::uint64_t total = 0;
    bool short_fragment = false;
    for (;;) {
        std::uint32_t units = 0;
        bool more = false;
        if (const Why w = get_part_header(c, units, more); w != Why::none) return w;
        if (more && short_fragment) return Why::malformed;
        if (total + units > room) return Why::constraint;
        if (units != 0)
            if (const Why w = take(c, static_cast<std::uint32_t>(total), units, commit); w != Why::none) return w;
        total += units;
        if (!more) break;
        short_fragment = units < k64K;
    }
    n = static_cast<std::uint32_t>(total);
    const bool inside = n >= lb && n <= ub;
    if (outside && inside) return Why::malformed;
    if (!outside && !inside) return Why::constraint;
    return Why::none;
}

// The extension bit of a length or count under (lb, ub, ext), when `ext`, and the form of
// what follows: the general form outside the root, the root's form inside it.
LIBASN1_INLINE Why get_length_form(UperIn &c, std::uint32_t lb, std::uint32_t ub, bool ext, bool &outside,
                                   Form &form) noexcept {
    outside = false;
    if (ext) {
        std::uint64_t bit;
        if (const Why w = in_field_hot(c, 1, bit); w != Why::none) return w;
        outside = bit != 0;
    }
    form = outside ? Form::general : root_form(lb, ub);
    return Why::none;
}

// One walk over a size-constrained length and its units. `take(cursor, first, count,
// commit)` passes over `count` units: without `commit` it only checks them (bound,
// alphabet) and moves past them, with `commit` it reads them into the destination, which
// has room for `room` units. Accepts only the encoding an X.691 writer produces: a general
// length inside the root of an extensible constraint is malformed, a length outside lb..ub
// of one that is not breaks the constraint, and a fragment of less than 64K units followed
// by another fragment is malformed.
template <class Take>
LIBASN1_RULE Why walk_sized(UperIn &c, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool ext, bool commit,
                            Take &take, std::uint32_t &n) noexcept {
    bool outside = false;
    Form form = Form::none;
    if (const Why w = get_length_form(c, lb, ub, ext, outside, form); w != Why::none) return w;
    if (form == Form::general)
        return on_copy(c, [&](UperIn &t) { return walk_general(t, room, lb, ub, outside, commit, take, n); });
    n = lb;
    if (form == Form::constrained) {
        std::uint64_t off;
        if (const Why w = in_field_hot(c, range_bits(ub - lb), off); w != Why::none) return w;
        if (off > ub - lb) return Why::constraint;
        n = lb + static_cast<std::uint32_t>(off);
    }
    if (n > room) return Why::constraint;
    return n == 0 ? Why::none : take(c, 0u, n, commit);
}

// Reads a size-constrained length and its units: a first walk (on a copy of the cursor)
// checks everything, the second reads the units into the destination, so a refusal leaves
// the destination as it was. Gives the units in `n`.
template <class Take>
LIBASN1_RULE Why get_sized(UperIn &c, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool ext, Take &&take,
                           std::uint32_t &n) noexcept {
    if (lb > ub) return Why::argument;
    // (A walk moves only the cursor's position: keeping that, rather than a copy of the
    // cursor, keeps the library's cursor out of a copy through memory.)
    const std::uint32_t at = c.position();
    std::uint32_t count = 0;
    if (const Why w = walk_sized(c, room, lb, ub, ext, false, take, count); w != Why::none) {
        c.set_position(at);
        return w;
    }
    c.set_position(at);
    (void)walk_sized(c, room, lb, ub, ext, true, take, count);
    n = count;
    return Why::none;
}

// A length octet and `octets` octets of `v`; the caller has checked that they fit.
LIBASN1_RULE Why put_octets(UperOut &c, std::uint64_t v, std::uint32_t octets) noexcept {
    if (const Why w = out_field_hot(c, octets, 8); w != Why::none) return w;
    return out_field_hot(c, v, 8 * octets);
}

// Reads a length of 1..8 octets and that many octets; the callers check that no fewer
// octets would have held the value. A length of 0 is malformed; one above 8 (or a
// fragment) carries a value past the 64 bits of the result.
LIBASN1_RULE Why get_octets(UperIn &c, std::uint64_t &v, std::uint32_t &octets) noexcept {
    std::uint32_t len = 0;
    bool more = false;
    if (const Why w = get_part_header(c, len, more); w != Why::none) return w;
    if (len == 0 && !more) return Why::malformed;
    if (more || len > 8) return Why::constraint;
    octets = len;
    return in_field_hot(c, 8 * len, v);
}

LIBASN1_RULE Why put_semi_offset(UperOut &c, std::uint64_t off) noexcept {
    const std::uint32_t k = unsigned_octets(off);
    if (!fits(c, octets_bits(k))) return Why::room;
    return put_octets(c, off, k);
}

LIBASN1_RULE Why put_semi_uint(UperOut &c, std::uint64_t v, std::uint64_t lb) noexcept {
    if (v < lb) return Why::constraint;
    return put_semi_offset(c, v - lb);
}

LIBASN1_RULE Why put_semi_int(UperOut &c, std::int64_t v, std::int64_t lb) noexcept {
    if (v < lb) return Why::constraint;
    return put_semi_offset(c, static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(lb));
}

// Semi-constrained offset: a leading 00 octet is malformed (not the fewest octets).
LIBASN1_RULE Why get_semi_offset(UperIn &c, std::uint64_t &off) noexcept {
    std::uint32_t k = 0;
    if (const Why w = get_octets(c, off, k); w != Why::none) return w;
    const std::uint32_t fewest = unsigned_octets(off);
    return fewest == k || (fewest < k && c.lenient()) ? Why::none : Why::malformed;  // (lenient: leading 00 octets)
}

LIBASN1_RULE Why get_semi_uint(UperIn &c, std::uint64_t lb, std::uint64_t &v) noexcept {
    std::uint64_t off;
    if (const Why w = get_semi_offset(c, off); w != Why::none) return w;
    if (off > UINT64_MAX - lb) return Why::constraint;  // past the result type
    v = lb + off;
    return Why::none;
}

LIBASN1_RULE Why get_semi_int(UperIn &c, std::int64_t lb, std::int64_t &v) noexcept {
    std::uint64_t off;
    if (const Why w = get_semi_offset(c, off); w != Why::none) return w;
    // INT64_MAX - lb, computed modulo 2^64: exact, since it lies in 0..2^64 - 1.
    if (off > static_cast<std::uint64_t>(INT64_MAX) - static_cast<std::uint64_t>(lb)) return Why::constraint;
    v = static_cast<std::int64_t>(static_cast<std::uint64_t>(lb) + off);
    return Why::none;
}

LIBASN1_RULE Why put_unconstrained_int(UperOut &c, std::int64_t v) noexcept {
    const std::uint32_t k = signed_octets(v);
    if (!fits(c, octets_bits(k))) return Why::room;
    return put_octets(c, static_cast<std::uint64_t>(v), k);
}

// Two's-complement value: sign-extended from 8k bits; an octet that only repeats the sign
// is malformed (not the fewest octets).
LIBASN1_RULE Why get_unconstrained_int(UperIn &c, std::int64_t &v) noexcept {
    std::uint64_t raw;
    std::uint32_t k = 0;
    if (const Why w = get_octets(c, raw, k); w != Why::none) return w;
    const std::uint32_t sh = 64 - 8 * k;
    const std::int64_t x = static_cast<std::int64_t>(raw << sh) >> sh;  // arithmetic shift (C++20)
    if (signed_octets(x) != k && !c.lenient()) return Why::malformed;   // (lenient: redundant sign octets)
    v = x;
    return Why::none;
}

// Extensible constraint (lb..ub, ...): bit 0 and the constrained form inside lb..ub, bit 1
// and the unconstrained form outside.
LIBASN1_RULE Why put_int_ext(UperOut &c, std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
    if (lb > ub) return Why::argument;
    if (v >= lb && v <= ub) {
        const std::uint32_t width = range_bits(static_cast<std::uint64_t>(ub) - static_cast<std::uint64_t>(lb));
        if (!fits(c, 1 + width)) return Why::room;
        if (const Why w = out_field(c, 0, 1); w != Why::none) return w;
        return out_field(c, static_cast<std::uint64_t>(v) - static_cast<std::uint64_t>(lb), width);
    }
    const std::uint32_t k = signed_octets(v);
    if (!fits(c, 1 + octets_bits(k))) return Why::room;
    if (const Why w = out_field(c, 1, 1); w != Why::none) return w;
    return put_octets(c, static_cast<std::uint64_t>(v), k);
}

// A value inside lb..ub that comes with the extension bit set is malformed: the writer
// uses the root form for it.
LIBASN1_RULE Why get_int_ext(UperIn &c, std::int64_t lb, std::int64_t ub, std::int64_t &v) noexcept {
    if (lb > ub) return Why::argument;
    std::uint64_t flag;
    if (const Why w = in_field(c, 1, flag); w != Why::none) return w;
    if (flag == 0) return get_int(c, lb, ub, v);
    std::int64_t x = 0;
    if (const Why w = get_unconstrained_int(c, x); w != Why::none) return w;
    if (x >= lb && x <= ub) return Why::malformed;
    v = x;
    return Why::none;
}

// Writes one; the caller has checked that small_bits(v) fit.
LIBASN1_RULE Why put_small_fitted(UperOut &c, std::uint64_t v) noexcept {
    if (v < 64) return out_field_hot(c, v, 7);
    if (const Why w = out_field_hot(c, 1, 1); w != Why::none) return w;
    return put_octets(c, v, unsigned_octets(v));
}

LIBASN1_RULE Why put_small_number(UperOut &c, std::uint64_t v) noexcept {
    if (!fits(c, small_bits(v))) return Why::room;
    return put_small_fitted(c, v);
}

// The long form must carry a value of 64 or more: below that the short form is the one.
LIBASN1_RULE Why get_small_number(UperIn &c, std::uint64_t &v) noexcept {
    std::uint64_t flag;
    if (const Why w = in_field_hot(c, 1, flag); w != Why::none) return w;
    if (flag == 0) return in_field_hot(c, 6, v);
    std::uint64_t x;
    if (const Why w = get_semi_offset(c, x); w != Why::none) return w;
    if (x < 64) return Why::malformed;
    v = x;
    return Why::none;
}

// Index of an ENUMERATED item or CHOICE alternative: root items 0..nroot-1, extension
// items from nroot on.
LIBASN1_RULE Why put_index(UperOut &c, std::uint32_t index, std::uint32_t nroot, bool ext,
                           std::uint32_t nknown) noexcept {
    if (nroot == 0) return Why::argument;
    if (index >= nroot && (!ext || index - nroot >= nknown)) return Why::constraint;
    const std::uint32_t root_bits = range_bits(nroot - 1u);
    if (!ext) {
        if (!fits(c, root_bits)) return Why::room;
        return out_field_hot(c, index, root_bits);
    }
    const bool outside = index >= nroot;
    if (!fits(c, 1 + (outside ? small_bits(index - nroot) : root_bits))) return Why::room;
    if (const Why w = out_field_hot(c, outside ? 1u : 0u, 1); w != Why::none) return w;
    return outside ? put_small_fitted(c, index - nroot) : out_field_hot(c, index, root_bits);
}

// A root index of nroot or more breaks the constraint, and so does an extension index past
// 32 bits.
// Any extension index is accepted (a reader meets items added after it was written);
// `unknown` tells one beyond the `nknown` extension items the caller knows.
LIBASN1_RULE Why get_index(UperIn &c, std::uint32_t nroot, bool ext, std::uint32_t nknown, std::uint32_t &index,
                           bool &unknown) noexcept {
    if (nroot == 0) return Why::argument;
    bool outside = false;
    if (ext) {
        std::uint64_t bit;
        if (const Why w = in_field_hot(c, 1, bit); w != Why::none) return w;
        outside = bit != 0;
    }
    std::uint64_t v;
    if (outside) {
        if (const Why w = get_small_number(c, v); w != Why::none) return w;
        if (v > UINT32_MAX - nroot) return Why::constraint;
        unknown = v >= nknown;
        v += nroot;
    } else if (const Why w = get_offset(c, nroot - 1u, v); w != Why::none) {
        return w;
    } else {
        unknown = false;
    }
    index = static_cast<std::uint32_t>(v);
    return Why::none;
}

// The next part of a general length; gives the units to write before the next part.
LIBASN1_RULE Why put_length_part(UperOut &c, std::uint32_t remaining, std::uint32_t &units) noexcept {
    if (!fits(c, part_header_bits(remaining))) return Why::room;
    return put_part_header(c, remaining, units);
}

LIBASN1_RULE Why get_length_part(UperIn &c, std::uint32_t &units, bool &more) noexcept {
    std::uint32_t u = 0;
    bool m = false;
    if (const Why w = get_part_header(c, u, m); w != Why::none) return w;
    units = u;
    more = m;
    return Why::none;
}

// The count of a SEQUENCE OF or SET OF: gives the components to write now (the first
// fragment in the general form from 16K on, with `more` set).
LIBASN1_RULE Why put_count(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext,
                           std::uint32_t &part, bool &more) noexcept {
    LengthPlan plan;
    if (const Why w = plan.make(n, lb, ub, ext); w != Why::none) return w;
    const std::uint64_t bits = (ext ? 1u : 0u) + (plan.form == Form::general ? part_header_bits(n) : plan.width);
    if (!fits(c, bits)) return Why::room;
    if (ext)
        if (const Why w = out_field_hot(c, plan.outside ? 1u : 0u, 1); w != Why::none) return w;
    more = plan.form == Form::general && n >= k16K;
    if (plan.form == Form::general) return put_part_header(c, n, part);
    part = n;
    return plan.form == Form::constrained ? out_field_hot(c, n - lb, plan.width) : Why::none;
}

// A count written whole: one that needs fragments (16K components or more in the general
// form) cannot be, and is refused before anything is written.
LIBASN1_RULE Why put_count_whole(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext,
                                 std::uint32_t &part) noexcept {
    const bool general = ub >= k64K || (ext && (n < lb || n > ub));
    if (general && n >= k16K) return Why::argument;
    bool more = false;
    return put_count(c, n, lb, ub, ext, part, more);
}

// A final count is checked against the constraint as walk_sized checks a length; after a
// fragment header only the fragment itself can be checked (against ub in the root).
LIBASN1_RULE Why get_count(UperIn &c, std::uint32_t lb, std::uint32_t ub, bool ext, std::uint32_t &count,
                           bool &more) noexcept {
    if (lb > ub) return Why::argument;
    bool outside = false;
    Form form = Form::none;
    if (const Why w = get_length_form(c, lb, ub, ext, outside, form); w != Why::none) return w;
    std::uint32_t n = lb;
    bool m = false;
    if (form == Form::constrained) {
        std::uint64_t off;
        if (const Why w = get_offset(c, ub - lb, off); w != Why::none) return w;
        n = lb + static_cast<std::uint32_t>(off);
    } else if (form == Form::general) {
        if (const Why w = get_part_header(c, n, m); w != Why::none) return w;
        if (m) {
            if (!outside && n > ub) return Why::constraint;
        } else {
            const bool inside = n >= lb && n <= ub;
            if (outside && inside) return Why::malformed;
            if (!outside && !inside) return Why::constraint;
        }
    }
    count = n;
    more = m;
    return Why::none;
}

// Units of each string type: an emitter writes them, a taker checks or reads them.
struct BitUnits {
    const std::uint8_t *src;
    LIBASN1_RULE Why operator()(UperOut &c, std::uint32_t first, std::uint32_t count) const noexcept {
        return put_bit_run(c, src + first / 8, count);
    }
};

// Fragments hold multiples of 16K bits, so every part starts on an octet of `dst`.
struct BitTake {
    std::uint8_t *dst;
    LIBASN1_RULE Why operator()(UperIn &c, std::uint32_t first, std::uint32_t count, bool commit) const noexcept {
        if (!commit) return skip_bits(c, count);
        return get_bit_run(c, dst + first / 8, count);
    }
};

struct OctetUnits {
    const std::uint8_t *src;
    LIBASN1_RULE Why operator()(UperOut &c, std::uint32_t first, std::uint32_t count) const noexcept {
        return out_run(c, src + first, count);
    }
};

struct OctetTake {
    std::uint8_t *dst;
    LIBASN1_RULE Why operator()(UperIn &c, std::uint32_t first, std::uint32_t count, bool commit) const noexcept {
        if (!commit) return skip_bits(c, 8 * static_cast<std::uint64_t>(count));
        std::uint32_t got = 0;
        return in_run(c, dst + first, count, got);
    }
};

// Characters go as fields of as many whole characters as 64 bits hold, each its value in
// the alphabet (its code, or its index when the alphabet is indexed); an alphabet of one
// character writes none. The writer has checked every character beforehand.
template <class K>
struct CharUnits {
    K k;
    const void *src;
    LIBASN1_RULE Why operator()(UperOut &c, std::uint32_t first, std::uint32_t count) const noexcept {
        const ASN1_Alphabet &a = k.a();
        const std::uint32_t b = a.bits;
        if (b == 0) return Why::none;
        const std::uint32_t per = 64 / (b != 0 ? b : 1u);  // (b is not 0 here: a known alphabet folds the test)
        while (count != 0) {
            const std::uint32_t run = count < per ? count : per;
            std::uint64_t acc = 0;
            for (std::uint32_t i = 0; i < run; ++i)
                acc = (acc << b) | static_cast<std::uint64_t>(alpha::unit(a, alpha::char_at(src, a.width, first + i)));
            if (const Why w = out_field(c, acc, run * b); w != Why::none) return w;
            first += run;
            count -= run;
        }
        return Why::none;
    }
};

// Character `i` of a string of `width`-octet characters, stored.
LIBASN1_RULE void store_char(void *chars, std::uint8_t width, std::uint32_t i, std::uint32_t code) noexcept {
    auto *p = static_cast<unsigned char *>(chars);
    if (width == 1) {
        p[i] = static_cast<unsigned char>(code);
    } else if (width == 2) {
        const auto v = static_cast<std::uint16_t>(code);
        std::memcpy(p + 2 * static_cast<std::size_t>(i), &v, 2);
    } else {
        std::memcpy(p + 4 * static_cast<std::size_t>(i), &code, 4);
    }
}

// Without `commit` the values are only checked against the alphabet (skipped when every
// value of the field is a character); with it the characters are stored. A value no
// character has is malformed.
template <class K>
struct CharTake {
    K k;
    void *dst;
    LIBASN1_RULE Why operator()(UperIn &c, std::uint32_t first, std::uint32_t count, bool commit) const noexcept {
        const ASN1_Alphabet &a = k.a();
        const std::uint32_t b = a.bits;
        if (!commit && every_value(a)) return skip_bits(c, static_cast<std::uint64_t>(count) * b);
        if (!fits(c, static_cast<std::uint64_t>(count) * b)) return Why::room;
        if (b == 0) {
            if (commit)
                for (std::uint32_t i = 0; i < count; ++i) store_char(dst, a.width, first + i, a.lo);
            return Why::none;
        }
        const std::uint32_t per = 64 / (b != 0 ? b : 1u);  // (b is not 0 here: a known alphabet folds the test)
        const std::uint64_t mask = kernel::low_mask(b);
        while (count != 0) {
            const std::uint32_t run = count < per ? count : per;
            std::uint64_t acc;
            if (const Why w = in_field(c, run * b, acc); w != Why::none) return w;
            for (std::uint32_t i = 0; i < run; ++i) {
                const std::int64_t ch =
                    alpha::code_of(a, static_cast<std::uint32_t>((acc >> ((run - 1 - i) * b)) & mask));
                if (ch < 0) return Why::malformed;
                if (commit) store_char(dst, a.width, first + i, static_cast<std::uint32_t>(ch));
            }
            first += run;
            count -= run;
        }
        return Why::none;
    }
};

// BIT STRING of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
LIBASN1_RULE Why put_bit_string(UperOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb,
                                std::uint32_t ub, bool ext) noexcept {
    if (bits == nullptr && nbits != 0) return Why::argument;
    return put_sized(c, nbits, lb, ub, ext, 1, BitUnits{bits});
}

// Reads one into `bits` (room for `room` bits); gives its size in bits.
LIBASN1_RULE Why get_bit_string(UperIn &c, std::uint8_t *bits, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
                                bool ext, std::uint32_t &nbits) noexcept {
    if (LIBASN1_UPER_RULES_OUTLINED && c.overlaps(bits, (static_cast<std::size_t>(room) + 7) / 8)) [[unlikely]]
        return snapshot_into(
            c, [&](UperIn &t) { return get_sized(t, bits != nullptr ? room : 0u, lb, ub, ext, BitTake{bits}, nbits); });
    return get_sized(c, bits != nullptr ? room : 0u, lb, ub, ext, BitTake{bits}, nbits);
}

LIBASN1_RULE Why put_octet_string(UperOut &c, const std::uint8_t *octets, std::uint32_t len, std::uint32_t lb,
                                  std::uint32_t ub, bool ext) noexcept {
    if (octets == nullptr && len != 0) return Why::argument;
    return put_sized(c, len, lb, ub, ext, 8, OctetUnits{octets});
}

LIBASN1_RULE Why get_octet_string(UperIn &c, std::uint8_t *octets, std::uint32_t room, std::uint32_t lb,
                                  std::uint32_t ub, bool ext, std::uint32_t &len) noexcept {
    if (LIBASN1_UPER_RULES_OUTLINED && c.overlaps(octets, room)) [[unlikely]]
        return snapshot_into(c, [&](UperIn &t) {
            return get_sized(t, octets != nullptr ? room : 0u, lb, ub, ext, OctetTake{octets}, len);
        });
    return get_sized(c, octets != nullptr ? room : 0u, lb, ub, ext, OctetTake{octets}, len);
}

// A known-multiplier character string on the alphabet `k.a()` (a FROM constraint
// included): `len` characters of a.width octets each. A character outside the alphabet
// breaks the constraint; an alphabet record that is not one asn1_alphabet.h describes is
// an argument error. `k` is Known<alphabet> (its operations fold) or Given.
template <class K>
LIBASN1_RULE Why put_chars_on(UperOut &c, K k, const void *chars, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                              bool ext) noexcept {
    const ASN1_Alphabet &a = k.a();
    if (!well_formed(a) || (chars == nullptr && len != 0)) return Why::argument;
    for (std::uint32_t i = 0; i < len; ++i)
        if (alpha::unit(a, alpha::char_at(chars, a.width, i)) < 0) return Why::constraint;
    return put_sized(c, len, lb, ub, ext, a.bits, CharUnits<K>{k, chars});
}

// Reads one into `chars` (room for `room` characters of a.width octets); gives its length.
template <class K>
LIBASN1_RULE Why get_chars_on(UperIn &c, K k, void *chars, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
                              bool ext, std::uint32_t &len) noexcept {
    const ASN1_Alphabet &a = k.a();
    if (!well_formed(a)) return Why::argument;
    void *const dst = chars;  // the characters are stored through it
    if (LIBASN1_UPER_RULES_OUTLINED && c.overlaps(dst, static_cast<std::size_t>(room) * a.width)) [[unlikely]]
        return snapshot_into(c, [&](UperIn &t) {
            return get_sized(t, dst != nullptr ? room : 0u, lb, ub, ext, CharTake<K>{k, dst}, len);
        });
    return get_sized(c, dst != nullptr ? room : 0u, lb, ub, ext, CharTake<K>{k, dst}, len);
}

LIBASN1_RULE Why put_chars(UperOut &c, const ASN1_Alphabet &a, const void *chars, std::uint32_t len, std::uint32_t lb,
                           std::uint32_t ub, bool ext) noexcept {
    return put_chars_on(c, Given{a}, chars, len, lb, ub, ext);
}

LIBASN1_RULE Why get_chars(UperIn &c, const ASN1_Alphabet &a, void *chars, std::uint32_t room, std::uint32_t lb,
                           std::uint32_t ub, bool ext, std::uint32_t &len) noexcept {
    return get_chars_on(c, Given{a}, chars, room, lb, ub, ext, len);
}

// UTF8String: a general length in octets, no PER-visible constraint.
LIBASN1_RULE Why put_utf8_string(UperOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept {
    return put_octet_string(c, octets, len, 0, ASN1_UNBOUNDED, false);
}

LIBASN1_RULE Why get_utf8_string(UperIn &c, std::uint8_t *octets, std::uint32_t room, std::uint32_t &len) noexcept {
    return get_octet_string(c, octets, room, 0, ASN1_UNBOUNDED, false, len);
}

// The preamble: the extension bit when `ext`, then `noptional` presence bits.
LIBASN1_RULE Why put_preamble(UperOut &c, bool ext, bool extended, const std::uint8_t *presence,
                              std::uint32_t noptional) noexcept {
    if ((presence == nullptr && noptional != 0) || (!ext && extended)) return Why::argument;
    if (!fits(c, static_cast<std::uint64_t>(ext ? 1u : 0u) + noptional)) return Why::room;
    if (ext)
        if (const Why w = out_field_hot(c, extended ? 1u : 0u, 1); w != Why::none) return w;
    return put_bit_run(c, presence, noptional);
}

// Reads it: the presence bits into `presence`, the extension bit (false for a type that is
// not extensible) into `extended`.
LIBASN1_RULE Why get_preamble_to(UperIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional,
                                 bool &extended) noexcept {
    if (!fits(c, static_cast<std::uint64_t>(ext ? 1u : 0u) + noptional)) return Why::room;
    std::uint64_t bit = 0;
    if (ext)
        if (const Why w = in_field_hot(c, 1, bit); w != Why::none) return w;
    if (const Why w = get_bit_run(c, presence, noptional); w != Why::none) return w;
    extended = bit != 0;
    return Why::none;
}

LIBASN1_RULE Why get_preamble(UperIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional,
                              bool &extended) noexcept {
    if (presence == nullptr && noptional != 0) return Why::argument;
    if (LIBASN1_UPER_RULES_OUTLINED && c.overlaps(presence, (static_cast<std::size_t>(noptional) + 7) / 8)) [[unlikely]]
        return snapshot_into(c, [&](UperIn &t) { return get_preamble_to(t, ext, presence, noptional, extended); });
    return get_preamble_to(c, ext, presence, noptional, extended);
}

LIBASN1_RULE Why put_extension_bitmap(UperOut &c, const std::uint8_t *present, std::uint32_t n) noexcept {
    if (n == 0 || present == nullptr) return Why::argument;
    if (!fits(c, bitmap_head_bits(n) + n)) return Why::room;
    if (n <= 64) {
        if (const Why w = out_field(c, n - 1, 7); w != Why::none) return w;
        return put_bit_run(c, present, n);
    }
    if (const Why w = out_field(c, 1, 1); w != Why::none) return w;
    return on_copy(c, [n, present](UperOut &t) { return put_general(t, n, BitUnits{present}); });
}

// Reads the bitmap into `present` (room for `room` bits); gives the count. The general
// form must carry more than 64 bits: up to 64 the short form is the one.
LIBASN1_RULE Why get_extension_bitmap_to(UperIn &c, std::uint8_t *present, std::uint32_t room,
                                         std::uint32_t &n) noexcept {
    std::uint64_t flag;
    if (const Why w = in_field(c, 1, flag); w != Why::none) return w;
    if (flag == 0) {
        std::uint64_t v;
        if (const Why w = in_field(c, 6, v); w != Why::none) return w;
        const std::uint32_t count = static_cast<std::uint32_t>(v) + 1;
        if (count > room) return Why::constraint;
        if (!fits(c, count)) return Why::room;
        if (const Why w = get_bit_run(c, present, count); w != Why::none) return w;
        n = count;
        return Why::none;
    }
    // After the flag comes a general length of bits (fragments included) and the bits.
    UperIn t = c;
    std::uint32_t count = 0;
    BitTake take{present};
    if (const Why w = walk_sized(t, room, 0, ASN1_UNBOUNDED, false, false, take, count); w != Why::none) return w;
    if (count <= 64) return Why::malformed;
    (void)walk_sized(c, room, 0, ASN1_UNBOUNDED, false, true, take, count);
    n = count;
    return Why::none;
}

LIBASN1_RULE Why get_extension_bitmap(UperIn &c, std::uint8_t *present, std::uint32_t room, std::uint32_t &n) noexcept {
    if (present == nullptr) room = 0;
    if (LIBASN1_UPER_RULES_OUTLINED && c.overlaps(present, (static_cast<std::size_t>(room) + 7) / 8)) [[unlikely]]
        return snapshot_into(c, [&](UperIn &t) { return get_extension_bitmap_to(t, present, room, n); });
    return get_extension_bitmap_to(c, present, room, n);
}

// Ends a complete encoding: gives its length in octets; an empty encoding becomes the
// octet 00 (refused when those 8 bits do not fit).
LIBASN1_RULE Why complete_encoding(UperOut &c, std::uint32_t &octets) noexcept {
    if (c.consumed() != 0) {
        octets = (c.consumed() + 7) / 8;
        return Why::none;
    }
    octets = 0;
    if (const Why w = out_field(c, 0, 8); w != Why::none) return w;
    octets = 1;
    return Why::none;
}

// The complete encoding of `used` bits held at `inner` (a second stream's buffer, written
// from its start) as an open type. Its octets go through the octet-run primitive, all but
// the last one, which is written as a field with its bits after `used` cleared: the padding
// of a complete encoding is zero whatever the inner buffer held there.
// A stream whose `error` is set, or whose cursor is not `consumed` bits from `buf` inside
// its bound buffer (a forged count, a skip past the end, a null `buf` with a count), holds
// no complete encoding: refused (argument) before any of its octets is read.
LIBASN1_RULE bool holds_encoding(const ASN1_Stream &inner) noexcept {
    if (inner.error != 0) return false;
    if (inner.consumed == 0) return true;
    return inner.buf != nullptr && inner.consumed < inner.max && kernel::detail::uper_plain(inner);
}

LIBASN1_RULE Why put_open_type(UperOut &c, const ASN1_Stream &in) noexcept {
    if (!holds_encoding(in)) return Why::argument;
    const std::uint8_t *const inner = in.buf;
    const std::uint32_t used = in.consumed;
    const std::uint32_t len = used == 0 ? 1u : (used + 7) / 8;
    if (!fits(c, part_header_bits(len) + 8 * static_cast<std::uint64_t>(len))) return Why::room;
    std::uint32_t units = 0;
    if (const Why w = put_part_header(c, len, units); w != Why::none) return w;  // below 8192 octets: one part
    if (used == 0) return out_field(c, 0, 8);
    if (len > 1)
        if (const Why w = out_run(c, inner, len - 1); w != Why::none) return w;
    const std::uint32_t pad = 8 * len - used;
    return out_field(c, inner[len - 1] & (0xffu << pad) & 0xffu, 8);
}

// The same from `len` octets that hold a complete encoding; `len` 0 stands for the empty
// encoding, written as its complete form 00.
LIBASN1_RULE Why put_open_octets(UperOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept {
    if (len == 0) {
        if (!fits(c, 16)) return Why::room;
        return out_field(c, 0x0100, 16);
    }
    if (octets == nullptr) return Why::argument;
    return put_sized(c, len, 0, ASN1_UNBOUNDED, false, 8, OctetUnits{octets});
}

// Reads an open type's length and moves past its octets; gives the length in octets and
// where its content starts (the octet and the bit in it). A length of 0 is malformed (a
// complete encoding is never empty); a fragmented one (16K octets or more) cannot lie
// inside a stream, so it runs past the bound.
LIBASN1_RULE Why get_open_type(UperIn &c, std::uint32_t &len, const std::uint8_t *&start,
                               std::uint32_t &start_bit) noexcept {
    std::uint32_t n = 0;
    bool more = false;
    if (const Why w = get_part_header(c, n, more); w != Why::none) return w;
    if (more) return Why::room;
    if (n == 0) return Why::malformed;
    const std::uint8_t *const at = c.cursor();
    const std::uint32_t bit = c.bit();
    if (const Why w = skip_bits(c, 8 * static_cast<std::uint64_t>(n)); w != Why::none) return w;
    len = n;
    start = at;
    start_bit = bit;
    return Why::none;
}

// The end of a complete encoding: the bits from the cursor to the end of its octet are 0
// and no octet of the bound buffer follows. An encoding of no bits is the octet 00: at
// consumed 0 with exactly that octet left, the cursor moves past it. Anything else is
// malformed (nothing moves).
LIBASN1_RULE Why get_end(UperIn &c) noexcept {
    const std::uint32_t left = c.buffer_left();
    const std::uint32_t pad = (8u - c.bit()) & 7u;
    if (c.consumed() == 0 && left == 8) {
        if (c.cursor()[0] != 0) return Why::malformed;
        c.pass(8);
        return Why::none;
    }
    if (left != pad) return Why::malformed;
    if (pad != 0 && (c.cursor()[0] & kernel::low_mask(pad)) != 0) return Why::malformed;
    return Why::none;
}

// The marker bit, the option bitmap and, after a marker, the extension length field (8 bits
// below 128, else 16; written even for 0). A record without the marker gets `length` 0. A
// bitmap above 64 fields is not written (argument); the next field is attempted all the
// same.
LIBASN1_RULE Why put_extension(UperOut &c, ASN1_Extension &ext) noexcept {
    Why first = ext.options > 64 ? Why::argument : Why::none;
    if (ext.ellipses != 0)
        note(first, out_field(c, 1, 1));
    else
        ext.length = 0;  // no marker, so no extension length: keep the record consistent
    if (ext.options != 0 && ext.options <= 64) note(first, out_field(c, ext.value, ext.options));
    if (ext.ellipses == 0) return first;
    const std::uint32_t len = ext.length & 0x7fffu;
    if (c.tracer() != nullptr) c.tracer()->ext_length(ext.length);
    note(first, len >= 128 ? out_field(c, len | 0x8000u, 16) : out_field(c, len, 8));
    return first;
}

// The extension length field, when the record's marker is set: one octet, or two with the
// top bit set (15 bits of length). A refused first octet reads as length 0.
LIBASN1_RULE Why get_ext_length(UperIn &c, ASN1_Extension &ext, std::uint32_t &len) noexcept {
    len = 0;
    if (ext.ellipses == 0) return Why::none;
    Why first = Why::none;
    std::uint64_t a;
    note(first, in_field(c, 8, a));
    if ((a & 0x80u) != 0) {  // two-octet form
        std::uint64_t b;
        note(first, in_field(c, 8, b));
        len = static_cast<std::uint32_t>(((a & 0x7fu) << 8) | b);
    } else {
        len = static_cast<std::uint32_t>(a & 0x7fu);
    }
    ext.length = static_cast<std::uint16_t>(len);
    return first;
}

// Clears `ext` and reads a preamble of `noptions` fields, with a marker bit when
// `ellipses` & 1, and the extension length after a marker bit of 1. Gives noptions +
// (ellipses & 1), which depends on the arguments only; an empty preamble is refused, and
// a bitmap above 64 fields is not read (`value` stays 0).
LIBASN1_RULE Why get_extension(UperIn &c, ASN1_Extension &ext, std::uint32_t noptions, std::uint32_t ellipses,
                               std::uint32_t &fields) noexcept {
    ext = ASN1_Extension{};
    const std::uint32_t marker = ellipses & 1u;
    fields = noptions + marker;
    if (fields == 0) return Why::argument;  // nothing to read
    Why first = noptions > 64 ? Why::argument : Why::none;
    std::uint64_t v;
    if (marker != 0) {
        note(first, in_field(c, 1, v));
        ext.ellipses = static_cast<std::uint8_t>(v);
    }
    if (noptions != 0) {
        ext.options = static_cast<std::uint8_t>(noptions);
        if (noptions <= 64) {
            note(first, in_field(c, noptions, v));
            ext.value = v;
        }
    }
    if (ext.ellipses != 0) {
        std::uint32_t len;
        note(first, get_ext_length(c, ext, len));
        if (c.tracer() != nullptr) c.tracer()->ext_length(ext.length);
    }
    return first;
}

// Moves past `ext.length` bits of extension additions, under the bound of the stream (the
// C function uper_get_ext_skip has no bound test; the C++ reader skips with this one).
LIBASN1_RULE Why skip_extension(UperIn &c, const ASN1_Extension &ext, std::uint32_t &skipped) noexcept {
    skipped = 0;
    if (!c.fits(ext.length)) return Why::room;
    c.skip(ext.length);
    skipped = ext.length;
    return Why::none;
}

// A size-constrained octet string: when `min` < `max`, the length minus 1 in bitlen(`max`)
// bits, then the octets. A null buffer or a `max` of 0 is ignored (none, nothing moves).
// A length of 0, above `max`, or other than `max` for a fixed size (`min` >= `max`) would not
// decode back to the same string: refused before anything is written. The octets are
// attempted even when the length field was refused.
LIBASN1_RULE Why put_octet_stream(UperOut &c, const std::uint8_t *buf, std::uint32_t len, std::uint32_t min,
                                  std::uint32_t max) noexcept {
    if (buf == nullptr || max == 0) return Why::none;
    const bool fixed = min >= max;
    if (len == 0 || len > max || (fixed && len != max)) return Why::constraint;
    const std::uint32_t width = range_bits(max);  // 1..32; len - 1 always fits
    if (c.tracer() != nullptr) c.tracer()->octet_stream(width, len, max);
    Why first = Why::none;
    if (!fixed) note(first, out_field(c, len - 1u, width));
    note(first, out_run(c, buf, len));
    return first;
}

// Reads one into `buf` (room for `max` octets); gives the octets read. A length above `max`
// breaks the constraint: the cursor goes back before the string and nothing is copied. A
// refused length field reads 0, so the string then asks for one octet.
LIBASN1_RULE Why get_octet_stream(UperIn &c, std::uint8_t *buf, std::uint32_t min, std::uint32_t max,
                                  std::uint32_t &got) noexcept {
    got = 0;
    if (buf == nullptr || max == 0) return Why::none;
    const std::uint32_t width = range_bits(max);
    const std::uint32_t at = c.position();  // (reading moves only the position)
    Why first = Why::none;
    // The field holds the length minus 1; with a width of 32 the length reaches 2^32.
    std::uint64_t n = max;
    if (min < max) {
        std::uint64_t v;
        note(first, in_field(c, width, v));
        n = v + 1u;
    }
    if (n > max) {
        c.set_position(at);
        return Why::constraint;
    }
    if (c.tracer() != nullptr) c.tracer()->octet_stream(width, static_cast<std::uint32_t>(n), max);
    note(first, in_run(c, buf, static_cast<std::uint32_t>(n), got));
    return first;
}

// The low `bs.max` bits of the record's value as one field (more than 64: nothing written,
// argument).
LIBASN1_RULE Why put_bitstream(UperOut &c, const ASN1_BitStream &bs) noexcept {
    if (bs.max > 64) return Why::argument;
    return out_field(c, bs.value, bs.max);
}

// Reads a `max`-bit string into the record and gives `max` (0 for a `max` of 0, which is
// ignored). More than 64: nothing read, `value` 0 (argument); a refused read leaves
// `value` 0 too.
LIBASN1_RULE Why get_bitstream(UperIn &c, ASN1_BitStream &bs, std::uint32_t max, std::uint32_t &result) noexcept {
    result = 0;
    if (max == 0) return Why::none;
    Why first = Why::argument;
    std::uint64_t v = 0;
    if (max <= 64) first = in_field(c, max, v);
    bs.value = v;
    bs.max = static_cast<std::uint16_t>(max);
    result = max;
    return first;
}

}  // namespace asn1::uper_rules::LIBASN1_UPER_RULES_NS
