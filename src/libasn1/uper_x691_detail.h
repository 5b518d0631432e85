// uper_x691_detail.h - private helpers of the standard unaligned PER forms (uper_x691_*.cpp):
// field widths, general-form length parts, bit runs from and into caller buffers, and the
// size-constrained writer and reader that strings and counts share.
#ifndef LIBASN1_UPER_X691_DETAIL_H
#define LIBASN1_UPER_X691_DETAIL_H

#include <type_traits>

#include "uper.h"
#include "uper_bits.h"

namespace asn1_detail {

constexpr uint32_t k16K = 16384;
constexpr uint32_t k64K = 65536;

// ---- all or nothing ------------------------------------------------------------------

template <class T = uint32_t>
inline T refuse(ASN1_Stream *s) {
    s->error = 1;
    if constexpr (!std::is_void_v<T>) return T{};
}

// Readers work on the caller's stream and put it back when they refuse. A Mark keeps the
// cursor and the caller's `error`, which is cleared while the read runs so that a refusal
// of any primitive inside shows; accept() gives the flag back, refuse() puts the cursor
// back where it was and sets the flag. Only the fields that change are saved: copying the
// whole record around every read would cost more than most reads.
class Mark {
public:
    explicit Mark(ASN1_Stream *s) : ptr_(s->ptr), bit_(s->bit), consumed_(s->consumed), error_(s->error) {
        s->error = 0;
    }
    void rewind(ASN1_Stream *s) const {
        s->ptr = ptr_;
        s->bit = bit_;
        s->consumed = consumed_;
    }
    void accept(ASN1_Stream *s) const { s->error = error_; }
    template <class T = uint32_t>
    T refuse(ASN1_Stream *s) const {
        rewind(s);
        return asn1_detail::refuse<T>(s);
    }

private:
    uint8_t *ptr_;
    uint16_t bit_, consumed_;
    uint8_t error_;
};

// Moves the cursor `nbits` on without reading, under the bound test of a transfer.
inline bool skip_bits(ASN1_Stream *s, uint64_t nbits) {
    if (!uper_fits(s, nbits)) {
        s->error = 1;
        return false;
    }
    // A run of any length (the bound test above keeps it inside the bound buffer), so the
    // cursor moves here rather than through the 64-bit transfer helper.
    const uint32_t end = s->bit + static_cast<uint32_t>(nbits);
    s->ptr += end >> 3;
    s->bit = static_cast<uint16_t>(end & 7u);
    s->consumed = static_cast<uint16_t>(s->consumed + nbits);
    return true;
}

// ---- whole numbers -------------------------------------------------------------------

// Bits of a constrained whole number whose offsets run 0..span (span = ub - lb).
inline uint32_t range_bits(uint64_t span) { return static_cast<uint32_t>(std::bit_width(span)); }

// Fewest octets (1..8) of a non-negative binary integer.
inline uint32_t unsigned_octets(uint64_t v) { return v == 0 ? 1u : (range_bits(v) + 7) / 8; }

// Fewest octets (1..8) of a two's-complement binary integer: room for the value bits and
// the sign bit.
inline uint32_t signed_octets(int64_t v) {
    const uint64_t m = v < 0 ? ~static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return range_bits(m) / 8 + 1;
}

// ---- general-form lengths (X.691 11.9.3.5 to 11.9.3.8) -------------------------------

// Units of the next part of a general length with `remaining` units to go: a fragment of
// 16K, 32K, 48K or 64K units, or the final part below 16K.
inline uint32_t part_units(uint32_t remaining) {
    if (remaining < k16K) return remaining;
    const uint32_t m = remaining / k16K;
    return (m < 4 ? m : 4) * k16K;
}

// Header bits of that part.
inline uint32_t part_header_bits(uint32_t remaining) { return remaining < 128 || remaining >= k16K ? 8u : 16u; }

// Header bits of every part of a general length of `n` units.
inline uint64_t general_header_bits(uint32_t n) {
    const uint64_t fragments = n / k64K + (n % k64K >= k16K ? 1u : 0u);
    return 8 * fragments + part_header_bits(n % k16K);
}

// Writes the header of the next part (the caller has checked that it fits) and returns
// the part's units.
inline uint32_t put_part_header(ASN1_Stream *s, uint32_t remaining) {
    if (remaining < 128) {
        uper_put_bits_stream(s, remaining, 8);
        return remaining;
    }
    if (remaining < k16K) {
        uper_put_bits_stream(s, 0x8000u | remaining, 16);
        return remaining;
    }
    const uint32_t units = part_units(remaining);
    uper_put_bits_stream(s, 0xc0u | (units / k16K), 8);
    return units;
}

// Reads the header of one part: its units, and `more` set after a fragment header.
// Refuses (returns false, error set) a header of 11000000 or 11mmmmmm with m above 4, and
// the two-octet form of a length below 128, which has a one-octet form.
inline bool get_part_header(ASN1_Stream *s, uint32_t &units, bool &more) {
    const uint32_t first = static_cast<uint32_t>(uper_get_bits_stream(s, 8));
    if (s->error != 0) return false;
    more = false;
    if ((first & 0x80u) == 0) {
        units = first;
        return true;
    }
    if ((first & 0x40u) == 0) {
        const uint32_t second = static_cast<uint32_t>(uper_get_bits_stream(s, 8));
        units = ((first & 0x3fu) << 8) | second;
        if (s->error != 0 || units < 128) return refuse<bool>(s);
        return true;
    }
    const uint32_t m = first & 0x3fu;
    if (m < 1 || m > 4) return refuse<bool>(s);
    units = m * k16K;
    more = true;
    return true;
}

// Writes a whole general length of `n` units, each part's units after its header through
// emit(stream, first unit, count). The caller has checked that everything fits.
template <class Emit>
inline void put_general(ASN1_Stream *s, uint32_t n, Emit &&emit) {
    uint32_t done = 0;
    for (;;) {
        const uint32_t remaining = n - done;
        const uint32_t units = put_part_header(s, remaining);
        if (units != 0) emit(s, done, units);
        done += units;
        if (remaining < k16K) return;
    }
}

// ---- bit runs from and into caller buffers ---------------------------------------------

// The first `n` (0..64) bits of the ceil(n / 8) octets at `p`, right-aligned.
inline uint64_t load_bits(const uint8_t *p, uint32_t n) { return n == 0 ? 0 : load_window(p, (n + 7) / 8) >> (64 - n); }

// Writes `n` bits from `p` (first bit in the top bit of p[0]): whole octets through the
// octet-run primitive, the rest as one bit field.
inline void put_bit_run(ASN1_Stream *s, const uint8_t *p, uint32_t n) {
    if (n > 64) {
        const uint32_t k = n / 8;
        uper_put_bytes_stream(s, p, k);
        p += k;
        n -= 8 * k;
    }
    if (n != 0) uper_put_bits_stream(s, load_bits(p, n), n);
}

// Reads `n` bits into `p`; the bits after the last one in its octet are cleared, and no
// octet past ceil(n / 8) is written.
inline void get_bit_run(ASN1_Stream *s, uint8_t *p, uint32_t n) {
    if (n > 64) {
        const uint32_t k = n / 8;
        uper_get_bytes_stream(s, p, k);
        p += k;
        n -= 8 * k;
    }
    if (n != 0) store_window(p, (n + 7) / 8, uper_get_bits_stream(s, n) << (64 - n));
}

// ---- size-constrained lengths (X.691 11.9.4, and the extension bit of a SIZE) ----------

enum class Form : uint8_t { none, constrained, general };

// The length form of a size inside lb..ub: none for a fixed size below 64K, a constrained
// number for ub below 64K, the general form otherwise (ASN1_UNBOUNDED included).
inline Form root_form(uint32_t lb, uint32_t ub) {
    if (ub >= k64K) return Form::general;
    return lb == ub ? Form::none : Form::constrained;
}

// How a length of `n` units is written under (lb, ub, ext). False when it cannot be:
// lb above ub, or n outside lb..ub of a constraint that is not extensible.
struct LengthPlan {
    Form form;
    bool outside;    // the extension bit is 1
    uint32_t width;  // bits of a constrained length
    bool make(uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext) {
        if (lb > ub) return false;
        outside = n < lb || n > ub;
        if (outside && ext == 0) return false;
        form = outside ? Form::general : root_form(lb, ub);
        width = form == Form::constrained ? range_bits(ub - lb) : 0;
        return true;
    }
    // Bits before the first unit (all of them for a general length).
    uint64_t head_bits(uint32_t n, uint32_t ext) const {
        return (ext != 0 ? 1u : 0u) + (form == Form::general ? general_header_bits(n) : width);
    }
};

// Writes a length of `n` units of `unit_bits` bits each under (lb, ub, ext), with the units
// through emit(stream, first unit, count); all or nothing.
template <class Emit>
inline void put_sized(ASN1_Stream *s, uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t unit_bits,
                      Emit &&emit) {
    LengthPlan plan;
    if (!plan.make(n, lb, ub, ext)) return refuse<void>(s);
    if (!uper_fits(s, plan.head_bits(n, ext) + static_cast<uint64_t>(n) * unit_bits)) return refuse<void>(s);
    if (ext != 0) uper_put_bits_stream(s, plan.outside ? 1u : 0u, 1);
    if (plan.form == Form::general) return put_general(s, n, emit);
    if (plan.form == Form::constrained) uper_put_bits_stream(s, n - lb, plan.width);
    if (n != 0) emit(s, 0, n);
}

// One walk over a size-constrained length and its units. `take(stream, first, count,
// commit)` passes over `count` units: without `commit` it only checks them (bound,
// alphabet) and moves past them, with `commit` it reads them into the destination.
// Accepts only the encoding an X.691 writer produces: a general length inside the root
// of an extensible constraint, or outside lb..ub of one that is not, is refused, and so is
// a fragment of less than 64K units followed by another fragment.
template <class Take>
inline bool walk_sized(ASN1_Stream *t, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext, bool commit, Take &take,
                       uint32_t &n) {
    const bool outside = ext != 0 && uper_get_bits_stream(t, 1) != 0;
    if (t->error != 0) return false;
    const Form form = outside ? Form::general : root_form(lb, ub);
    if (form != Form::general) {
        n = lb;
        if (form == Form::constrained) {
            const uint64_t off = uper_get_bits_stream(t, range_bits(ub - lb));
            if (t->error != 0 || off > ub - lb) return false;
            n = lb + static_cast<uint32_t>(off);
        }
        if (n > room) return false;
        return n == 0 || take(t, 0u, n, commit);
    }
    uint64_t total = 0;
    bool short_fragment = false;
    for (;;) {
        uint32_t units;
        bool more;
        if (!get_part_header(t, units, more)) return false;
        if (more && short_fragment) return false;
        if (total + units > room) return false;
        if (units != 0 && !take(t, static_cast<uint32_t>(total), units, commit)) return false;
        total += units;
        if (!more) break;
        short_fragment = units < k64K;
    }
    n = static_cast<uint32_t>(total);
    const bool inside = n >= lb && n <= ub;
    return outside != inside;
}

// Reads a size-constrained length and its units: a first walk checks everything, the
// second (from the same place) reads the units into the destination, so a refusal leaves
// both the stream and the destination as they were. Returns the units.
template <class Take>
inline uint32_t get_sized(ASN1_Stream *s, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext, Take &&take) {
    if (lb > ub) return refuse(s);
    const Mark m(s);
    uint32_t n = 0;
    if (!walk_sized(s, room, lb, ub, ext, false, take, n) || s->error != 0) return m.refuse(s);
    m.rewind(s);
    walk_sized(s, room, lb, ub, ext, true, take, n);
    m.accept(s);
    return n;
}

}  // namespace asn1_detail

#endif  // LIBASN1_UPER_X691_DETAIL_H
