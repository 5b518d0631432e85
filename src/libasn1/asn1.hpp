// asn1.hpp - thin C++20 layer over the C API of libasn1 (header only).
//
// One writer and one reader type per codec: asn1::uper::Writer / Reader and
// asn1::oer::Writer / Reader. Each holds one ASN1_Stream bound over a std::span and
// forwards every call to the C function of the same name, at the cost of a test of the
// error flag around each call (to record the reason of a refusal). What the layer adds is what a span makes possible:
//
//   - the bound comes from the span, so no transfer reaches past it: 8 x size bits for a
//     writer; 8 x size + 1 for a reader, so that it reads every bit of a span of exactly
//     the message and refuses the first bit past it (both at most 65535);
//   - the UPER writer zeroes its span when it binds it (UPER writers OR bits in);
//   - the OER writer checks the room left in the span before each write (the C writers
//     refuse such a write too; the check comes first and names the reason);
//   - the octet-string readers check that the target span holds `max` octets;
//   - an empty span yields a stream that starts refused (ok() is false);
//   - reason() tells why the first refusal happened, and readers have at_end(),
//     remaining() and skip().
//
// A refusal shows as in C: the stream's error flag is set (ok() turns false, sticky),
// nothing moves and readers return 0. Check ok() after a composite, not after each call.
//
// The C API stays the primary interface; native() gives the bound ASN1_Stream for any
// C call that has no member here.
#ifndef LIBASN1_ASN1_HPP
#define LIBASN1_ASN1_HPP

#if !defined(__cplusplus) || __cplusplus < 202002L
#  error "libasn1/asn1.hpp needs C++20; C callers use uper.h and oer.h"
#endif

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>

#include "asn1common.h"
#include "asn1version.h"
#include "oer.h"
#include "uper.h"

namespace asn1 {

// A size constraint of the standard-form operations: lower and upper bound in units
// (bits, octets, characters or components), the upper bound ASN1_UNBOUNDED for none, and
// whether the constraint is extensible. Build one with size(), size_fixed(), size_ext()
// or take `unbounded`.
struct Size {
    std::uint32_t lb = 0;
    std::uint32_t ub = ASN1_UNBOUNDED;
    bool ext = false;
};
// SIZE(lb..ub)
constexpr Size size(std::uint32_t lb, std::uint32_t ub) noexcept { return Size{lb, ub, false}; }
// SIZE(n)
constexpr Size size_fixed(std::uint32_t n) noexcept { return Size{n, n, false}; }
// SIZE(lb..ub, ...)
constexpr Size size_ext(std::uint32_t lb, std::uint32_t ub) noexcept { return Size{lb, ub, true}; }
// No size constraint.
inline constexpr Size unbounded{};

// Why an operation was refused: the first refusal of a stream, as reason() gives it.
enum class Refusal : std::uint8_t {
    none,         // nothing refused
    out_of_room,  // the transfer would pass the end of the span (a truncated message)
    constraint,   // a value outside its constraint (an octet-string length above `max`, ...)
    malformed,    // an encoding the layer cannot tell more about, or a refusal made through native()
    argument,     // a request that cannot be met whatever the octets (a target span too small,
                  // more than 64 bits in one field, an empty preamble, ...)
};

constexpr const char *to_string(Refusal r) noexcept {
    switch (r) {
        case Refusal::none:
            return "none";
        case Refusal::out_of_room:
            return "out of room";
        case Refusal::constraint:
            return "value outside its constraint";
        case Refusal::malformed:
            return "malformed encoding";
        case Refusal::argument:
            return "invalid argument";
    }
    return "unknown";
}

namespace detail {

// Bound in bits of a stream over `octets` octets: 8 x octets + 1, so that the last bit
// accepted (bound - 2) is the span's last bit and the bound buffer is the span itself:
// every bit of the span can be written or read, and nothing past it is touched. Spans
// above 8191 octets keep the widest bound, 65535.
constexpr std::uint32_t bound_bits(std::size_t octets) noexcept {
    return octets > (0xffffu - 1) / 8 ? 0xffffu : static_cast<std::uint32_t>(octets * 8 + 1);
}

// Whether a SEQUENCE OF count of `n` under `z` is written in fragments: in the general
// form (ub of 64K or more, or a count outside an extensible root) from 16K on.
constexpr bool count_fragments(std::uint32_t n, Size z) noexcept {
    const bool general = z.ub >= 65536u || (z.ext && (n < z.lb || n > z.ub));
    return general && n >= 16384u;
}

// A span length as the C API's 32-bit count (longer runs are refused by the bound anyway).
constexpr std::uint32_t count32(std::size_t n) noexcept {
    return n > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(n);
}

// Octets of an OER length determinant of `len`.
constexpr std::uint32_t oer_length_octets(std::uint32_t len) noexcept { return len < 0x80 ? 1u : 3u; }

// Octets of an OER value of `size` bits (nothing for 0 or above 64: the codec moves none).
constexpr std::uint32_t oer_value_octets(std::uint32_t size) noexcept {
    return size == 0 || size > 64 ? 0u : (size + 7) / 8;
}

// Shared state and queries of the four stream types.
class StreamBase {
public:
    // True while no operation on this stream has been refused.
    [[nodiscard]] bool ok() const noexcept { return s_.error == 0; }
    // Why the first refusal happened; none while ok(). A refusal made through native()
    // reads `malformed`: the layer did not see its cause.
    [[nodiscard]] Refusal reason() const noexcept {
        return s_.error == 0 ? Refusal::none : reason_ != Refusal::none ? reason_ : Refusal::malformed;
    }
    // Bits accounted so far (the stream's `consumed`).
    [[nodiscard]] std::uint32_t bits() const noexcept { return s_.consumed; }
    // The bound in bits (the stream's `max`).
    [[nodiscard]] std::uint32_t bound() const noexcept { return s_.max; }
    // Octets used so far: from the start of the span up to and including the octet that
    // holds the last bit written or read.
    [[nodiscard]] std::size_t size() const noexcept { return cursor_offset() + (s_.bit != 0 ? 1u : 0u); }
    // The bound C record, for C calls that have no member here.
    [[nodiscard]] ASN1_Stream *native() noexcept { return &s_; }
    [[nodiscard]] const ASN1_Stream *native() const noexcept { return &s_; }

protected:
    StreamBase() noexcept = default;

    // Records the reason of a refusal. Made before a call into the C API and dropped
    // after it: when the call turned `error` from 0 to 1 and no reason is stored yet, the
    // reason becomes `likely` (or what fix() set meanwhile). Use: `auto g = settle(r);`
    // then the C call.
    class [[nodiscard]] Settle {
    public:
        Settle(StreamBase &b, Refusal likely) noexcept : b_(b), likely_(likely), was_ok_(b.s_.error == 0) {}
        Settle(const Settle &) = delete;
        Settle &operator=(const Settle &) = delete;
        ~Settle() {
            if (was_ok_ && b_.s_.error != 0 && b_.reason_ == Refusal::none) b_.reason_ = likely_;
        }
        // Changes the reason to record, once the call has told more.
        void fix(Refusal r) noexcept { likely_ = r; }
        // True when the call turned `error` on.
        [[nodiscard]] bool refused() const noexcept { return was_ok_ && b_.s_.error != 0; }

    private:
        StreamBase &b_;
        Refusal likely_;
        bool was_ok_;
    };
    Settle settle(Refusal likely) noexcept { return Settle(*this, likely); }

    // The likely reason of a standard-form writer's refusal: `constraint` when the value
    // breaks the constraint the caller gave, `out_of_room` otherwise.
    static constexpr Refusal unless(bool within_constraint) noexcept {
        return within_constraint ? Refusal::out_of_room : Refusal::constraint;
    }
    // Whether a size of `n` units meets a size constraint.
    static constexpr bool in_size(std::uint64_t n, Size z) noexcept { return z.ext || (n >= z.lb && n <= z.ub); }
    // Whether every character of `s` is in the alphabet `in`.
    template <class In>
    static constexpr bool all_of(std::string_view s, In in) noexcept {
        for (const char c : s)
            if (!in(static_cast<unsigned char>(c))) return false;
        return true;
    }
    static constexpr bool ia5(unsigned char c) noexcept { return c < 128; }
    static constexpr bool visible(unsigned char c) noexcept { return c >= 32 && c <= 126; }
    static constexpr bool numeric(unsigned char c) noexcept { return c == ' ' || (c >= '0' && c <= '9'); }

    // Refuses on the layer's own account: error set, `r` recorded if it is the first.
    void refuse(Refusal r) noexcept {
        if (s_.error == 0) reason_ = r;
        s_.error = 1;
    }

    // Marks a stream over an empty span as refused: it can hold nothing.
    void refuse_if_unbound() noexcept {
        if (s_.buf == nullptr) refuse(Refusal::out_of_room);
    }

    // Bits still readable: below the bound (max - 1 - consumed) and inside the bound
    // buffer from the cursor on (the OER value operations count fewer bits than the
    // octets they move, so the cursor can be nearer the end than `consumed` says).
    [[nodiscard]] std::uint32_t remaining_bits() const noexcept {
        if (s_.max == 0) return 0;
        const std::uint32_t limit = s_.max - 1u;
        const std::uint32_t by_bits = s_.consumed < limit ? limit - s_.consumed : 0u;
        const std::uintptr_t total = (static_cast<std::uint32_t>(s_.max) + 6u) / 8u, off = cursor_offset();
        const std::uintptr_t by_octets = off < total ? 8u * (total - off) - s_.bit : 0u;
        return by_octets < by_bits ? static_cast<std::uint32_t>(by_octets) : by_bits;
    }

    // Moves the cursor `n` bits on, all or nothing: refused (out_of_room) past the end.
    bool skip_bits(std::uint32_t n) noexcept {
        if (n > remaining_bits()) {
            refuse(Refusal::out_of_room);
            return false;
        }
        const std::uint32_t target = s_.bit + n;
        s_.ptr += target / 8;
        s_.bit = static_cast<std::uint16_t>(target % 8);
        s_.consumed = static_cast<std::uint16_t>(s_.consumed + n);
        return true;
    }
    // Octets from `buf` to the cursor, on addresses (a skip may move the cursor past the span).
    [[nodiscard]] std::size_t cursor_offset() const noexcept {
        return reinterpret_cast<std::uintptr_t>(s_.ptr) - reinterpret_cast<std::uintptr_t>(s_.buf);
    }

    ASN1_Stream s_{};
    Refusal reason_ = Refusal::none;
};

}  // namespace detail

// ---- UPER -------------------------------------------------------------------------

namespace uper {

// Tag for a Writer whose span is known to be zero already (the writer does not clear it).
struct prezeroed_t {
    explicit prezeroed_t() = default;
};
inline constexpr prezeroed_t prezeroed{};

// Writes UPER fields into a span, bit by bit. The span is zeroed on binding.
class Writer : public detail::StreamBase {
public:
    // Zeroes `out` and binds it with a bound of 8 x out.size() bits.
    explicit Writer(std::span<std::uint8_t> out) noexcept : Writer(zeroed(out), prezeroed) {}
    // Binds `out`, which the caller has zeroed, without clearing it.
    Writer(std::span<std::uint8_t> out, prezeroed_t) noexcept {
        uper_init_stream(&s_, out.data(), detail::bound_bits(out.size()));
        refuse_if_unbound();
    }

    // Writes the low `nbits` (0..64) bits of `value`.
    void put_bits(std::uint64_t value, std::uint32_t nbits) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_bits_stream(&s_, value, nbits);
    }
    // Writes the octets of `octets` at the cursor (any bit offset).
    void put_bytes(std::span<const std::uint8_t> octets) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_bytes_stream(&s_, octets.data(), detail::count32(octets.size()));
    }
    // Writes a preamble (marker bit, bitmap, extension length). May update `ext` (a record
    // without a marker gets `length` 0).
    void put_extension(ASN1_Extension &ext) noexcept {
        auto g = settle(ext.options > 64 ? Refusal::argument : Refusal::out_of_room);
        uper_put_extension(&s_, &ext);
    }
    // Writes an octet string of octets.size() octets with the size constraint min..max.
    void put_octet_string(std::span<const std::uint8_t> octets, std::uint32_t min, std::uint32_t max) noexcept {
        const std::uint32_t len = detail::count32(octets.size());
        auto g =
            settle(len == 0 || len > max || (min >= max && len != max) ? Refusal::constraint : Refusal::out_of_room);
        uper_put_octet_stream(&s_, octets.data(), len, min, max);
    }
    // Writes a bit string of bs.max bits.
    void put_bitstream(const ASN1_BitStream &bs) noexcept {
        auto g = settle(bs.max > 64 ? Refusal::argument : Refusal::out_of_room);
        uper_put_bitstream(&s_, &bs);
    }

    // The octets written so far.
    [[nodiscard]] std::span<const std::uint8_t> written() const noexcept { return {s_.buf, size()}; }

    // ---- standard X.691 forms
    // Each forwards to the uper_x691.h function of the same meaning; a span shorter than
    // the count it is given with is refused (error set, nothing written).

    // Constrained whole number lb..ub (0 bits for a single value).
    void put_int(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        auto g = settle(unless(lb <= v && v <= ub));
        uper_put_int(&s_, v, lb, ub);
    }
    void put_uint(std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
        auto g = settle(unless(lb <= v && v <= ub));
        uper_put_uint(&s_, v, lb, ub);
    }
    // Semi-constrained whole number lb..MAX.
    void put_semi_int(std::int64_t v, std::int64_t lb) noexcept {
        auto g = settle(unless(v >= lb));
        uper_put_semi_int(&s_, v, lb);
    }
    void put_semi_uint(std::uint64_t v, std::uint64_t lb) noexcept {
        auto g = settle(unless(v >= lb));
        uper_put_semi_uint(&s_, v, lb);
    }
    // Unconstrained whole number.
    void put_unconstrained_int(std::int64_t v) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_unconstrained_int(&s_, v);
    }
    // Extensible constraint (lb..ub, ...).
    void put_int_ext(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_int_ext(&s_, v, lb, ub);
    }
    // Normally small non-negative whole number.
    void put_small_number(std::uint64_t v) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_small_number(&s_, v);
    }
    void put_boolean(bool v) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_boolean(&s_, v ? 1u : 0u);
    }
    // ENUMERATED by index (root 0..nroot-1, extension items from nroot on).
    void put_enumerated(std::uint32_t index, std::uint32_t nroot, bool ext = false) noexcept {
        auto g = settle(unless(nroot != 0 && (index < nroot || ext)));
        uper_put_enumerated(&s_, index, nroot, ext ? 1u : 0u);
    }
    // The next part of a general length; returns the units to write before the next call.
    std::uint32_t put_length_part(std::uint32_t remaining) noexcept {
        auto g = settle(Refusal::out_of_room);
        return uper_put_length_part(&s_, remaining);
    }
    // Bit string of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
    void put_bit_string(std::span<const std::uint8_t> bits, std::uint32_t nbits, Size size) noexcept {
        if (bits.size() < (static_cast<std::uint64_t>(nbits) + 7) / 8) return refuse(Refusal::argument);
        auto g = settle(unless(in_size(nbits, size)));
        uper_put_bit_string(&s_, bits.data(), nbits, size.lb, size.ub, size.ext ? 1u : 0u);
    }
    // Octet string under a size constraint.
    void put_octet_string(std::span<const std::uint8_t> octets, Size size) noexcept {
        auto g = settle(unless(in_size(octets.size(), size)));
        uper_put_octet_string(&s_, octets.data(), detail::count32(octets.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    // Known-multiplier character strings and UTF8String.
    void put_ia5_string(std::string_view s, Size size) noexcept {
        auto g = settle(unless(in_size(s.size(), size) && all_of(s, ia5)));
        uper_put_ia5_string(&s_, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_visible_string(std::string_view s, Size size) noexcept {
        auto g = settle(unless(in_size(s.size(), size) && all_of(s, visible)));
        uper_put_visible_string(&s_, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_numeric_string(std::string_view s, Size size) noexcept {
        auto g = settle(unless(in_size(s.size(), size) && all_of(s, numeric)));
        uper_put_numeric_string(&s_, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_utf8_string(std::string_view s) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_utf8_string(&s_, reinterpret_cast<const std::uint8_t *>(s.data()), detail::count32(s.size()));
    }
    // SEQUENCE / SET preamble: the extension bit when `ext`, then `noptional` presence bits.
    void put_preamble(bool ext, bool extended, std::span<const std::uint8_t> presence,
                      std::uint32_t noptional) noexcept {
        if (presence.size() < (static_cast<std::uint64_t>(noptional) + 7) / 8) return refuse(Refusal::argument);
        auto g = settle(extended && !ext ? Refusal::argument : Refusal::out_of_room);
        uper_put_preamble(&s_, ext ? 1u : 0u, extended ? 1u : 0u, presence.data(), noptional);
    }
    // Extension-addition bitmap of `n` additions.
    void put_extension_bitmap(std::span<const std::uint8_t> present, std::uint32_t n) noexcept {
        if (present.size() < (static_cast<std::uint64_t>(n) + 7) / 8) return refuse(Refusal::argument);
        auto g = settle(n == 0 ? Refusal::argument : Refusal::out_of_room);
        uper_put_extension_bitmap(&s_, present.data(), n);
    }
    // SEQUENCE OF / SET OF count; returns the components to write now, and `more` is true
    // after a fragment header: the rest follows through put_length_part (see uper_put_count).
    std::uint32_t put_count(std::uint32_t n, Size size, bool &more) noexcept {
        std::uint32_t m = 0;
        auto g = settle(unless(in_size(n, size)));
        const std::uint32_t part = uper_put_count(&s_, n, size.lb, size.ub, size.ext ? 1u : 0u, &m);
        more = m != 0;
        return part;
    }
    // A count written whole: one that needs fragments (16K components or more in the
    // general form) is refused, as get_count(Size) refuses one.
    std::uint32_t put_count(std::uint32_t n, Size size) noexcept {
        if (detail::count_fragments(n, size)) {
            refuse(Refusal::argument);
            return 0;
        }
        auto g = settle(unless(in_size(n, size)));
        return uper_put_count(&s_, n, size.lb, size.ub, size.ext ? 1u : 0u, nullptr);
    }
    // CHOICE index (root 0..nroot-1, extension alternatives from nroot on).
    void put_choice_index(std::uint32_t index, std::uint32_t nroot, bool ext = false) noexcept {
        auto g = settle(unless(nroot != 0 && (index < nroot || ext)));
        uper_put_choice_index(&s_, index, nroot, ext ? 1u : 0u);
    }
    // Open type holding the complete encoding written by `inner`.
    void put_open_type(const Writer &inner) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_open_type(&s_, inner.native());
    }
    // Open type holding `octets` (a complete encoding).
    void put_open_octets(std::span<const std::uint8_t> octets) noexcept {
        auto g = settle(Refusal::out_of_room);
        uper_put_open_octets(&s_, octets.data(), detail::count32(octets.size()));
    }
    // Ends a complete encoding; returns its octets (an empty one becomes 00).
    std::uint32_t complete() noexcept { return uper_complete_encoding(&s_); }

private:
    static std::span<std::uint8_t> zeroed(std::span<std::uint8_t> out) noexcept {
        if (!out.empty()) std::memset(out.data(), 0, out.size());
        return out;
    }
};

// Reads UPER fields from a span; never writes to it. Pass a span of exactly the message:
// every bit of it can be read, the first bit past it is refused (out_of_room), and no
// octet outside it is touched.
class Reader : public detail::StreamBase {
public:
    explicit Reader(std::span<const std::uint8_t> in) noexcept {
        // The C API takes a non-const buffer for both directions; readers only read it.
        if (!in.empty()) uper_init_stream(&s_, const_cast<std::uint8_t *>(in.data()), detail::bound_bits(in.size()));
        refuse_if_unbound();
    }

    // True when no bit is left to read.
    [[nodiscard]] bool at_end() const noexcept { return remaining_bits() == 0; }
    // Bits left to read, up to the end of the span.
    [[nodiscard]] std::uint32_t remaining() const noexcept { return remaining_bits(); }
    // Moves `bits` on without reading them, all or nothing: past the end of the span it
    // is refused (out_of_room) and nothing moves. Returns true when it moved.
    bool skip(std::uint32_t bits) noexcept { return skip_bits(bits); }

    // Reads `nbits` (0..64) bits; 0 when refused.
    [[nodiscard]] std::uint64_t get_bits(std::uint32_t nbits) noexcept {
        auto g = settle(Refusal::out_of_room);
        return uper_get_bits_stream(&s_, nbits);
    }
    // Reads `nbits` bits, reversed (the first bit on the wire becomes bit 0).
    [[nodiscard]] std::uint64_t get_bits_reverse(std::uint32_t nbits) noexcept {
        auto g = settle(Refusal::out_of_room);
        return uper_get_bits_stream_reverse(&s_, nbits);
    }
    // Reads out.size() octets into `out`; returns that count, 0 when refused.
    [[nodiscard]] std::uint32_t get_bytes(std::span<std::uint8_t> out) noexcept {
        auto g = settle(Refusal::out_of_room);
        return uper_get_bytes_stream(&s_, out.data(), detail::count32(out.size()));
    }
    // Reads a preamble of `noptions` optional fields, with a marker bit when `extensible`.
    std::uint32_t get_extension(ASN1_Extension &ext, std::uint32_t noptions, bool extensible) noexcept {
        auto g = settle((noptions == 0 && !extensible) || noptions > 64 ? Refusal::argument : Refusal::out_of_room);
        return uper_get_extension(&s_, &ext, noptions, extensible ? 1u : 0u);
    }
    // Reads an extension length field (when ext's marker is set).
    std::uint32_t get_ext_length(ASN1_Extension &ext) noexcept {
        auto g = settle(Refusal::out_of_room);
        return uper_get_ext_length(&s_, &ext);
    }
    // Skips ext.length bits of extension additions; returns the bits skipped. A skip past
    // the end of the span is refused (out_of_room): nothing moves, the result is 0.
    std::uint32_t get_ext_skip(const ASN1_Extension &ext) noexcept { return skip_bits(ext.length) ? ext.length : 0u; }
    // Reads an octet string with the size constraint min..max into `out`; returns the
    // octets read. `out` must hold `max` octets, else the read is refused (argument). A
    // length above `max` is refused as `constraint`.
    [[nodiscard]] std::uint32_t get_octet_string(std::span<std::uint8_t> out, std::uint32_t min,
                                                 std::uint32_t max) noexcept {
        if (out.size() < max) {
            refuse(Refusal::argument);
            return 0;
        }
        const std::uint32_t room = remaining_bits(), before = s_.consumed;
        auto g = settle(Refusal::out_of_room);
        const std::uint32_t n = uper_get_octet_stream(&s_, out.data(), min, max);
        // A length field that could be read and a cursor put back before it: the length
        // was above `max`.
        if (g.refused() && min < max && static_cast<std::uint32_t>(std::bit_width(max)) <= room &&
            s_.consumed == before)
            g.fix(Refusal::constraint);
        return n;
    }
    // Reads a bit string of `max` bits into `bs`; returns `max`.
    std::uint64_t get_bitstream(ASN1_BitStream &bs, std::uint32_t max) noexcept {
        auto g = settle(max > 64 ? Refusal::argument : Refusal::out_of_room);
        return uper_get_bitstream(&s_, &bs, max);
    }

    // ---- standard X.691 forms
    // Each forwards to the uper_x691.h function of the same meaning. Destination spans
    // give the room: a value longer than the span is refused (error set, nothing copied).

    [[nodiscard]] std::int64_t get_int(std::int64_t lb, std::int64_t ub) noexcept { return uper_get_int(&s_, lb, ub); }
    [[nodiscard]] std::uint64_t get_uint(std::uint64_t lb, std::uint64_t ub) noexcept {
        return uper_get_uint(&s_, lb, ub);
    }
    [[nodiscard]] std::int64_t get_semi_int(std::int64_t lb) noexcept { return uper_get_semi_int(&s_, lb); }
    [[nodiscard]] std::uint64_t get_semi_uint(std::uint64_t lb) noexcept { return uper_get_semi_uint(&s_, lb); }
    [[nodiscard]] std::int64_t get_unconstrained_int() noexcept { return uper_get_unconstrained_int(&s_); }
    [[nodiscard]] std::int64_t get_int_ext(std::int64_t lb, std::int64_t ub) noexcept {
        return uper_get_int_ext(&s_, lb, ub);
    }
    [[nodiscard]] std::uint64_t get_small_number() noexcept { return uper_get_small_number(&s_); }
    [[nodiscard]] bool get_boolean() noexcept { return uper_get_boolean(&s_) != 0; }
    [[nodiscard]] std::uint32_t get_enumerated(std::uint32_t nroot, bool ext = false) noexcept {
        return uper_get_enumerated(&s_, nroot, ext ? 1u : 0u);
    }
    // The next part of a general length; `more` is true after a fragment header.
    [[nodiscard]] std::uint32_t get_length_part(bool &more) noexcept {
        std::uint32_t m = 0;
        const std::uint32_t units = uper_get_length_part(&s_, &m);
        more = m != 0;
        return units;
    }
    // Bit string into `out` (room for 8 x out.size() bits); returns its size in bits.
    [[nodiscard]] std::uint32_t get_bit_string(std::span<std::uint8_t> out, Size size) noexcept {
        const std::uint64_t room = 8 * static_cast<std::uint64_t>(out.size());
        return uper_get_bit_string(&s_, out.data(), room > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(room),
                                   size.lb, size.ub, size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_octet_string(std::span<std::uint8_t> out, Size size) noexcept {
        return uper_get_octet_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                     size.ext ? 1u : 0u);
    }
    // Character strings into `out`; return the characters read (no terminating 0).
    [[nodiscard]] std::uint32_t get_ia5_string(std::span<char> out, Size size) noexcept {
        return uper_get_ia5_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_visible_string(std::span<char> out, Size size) noexcept {
        return uper_get_visible_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                       size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_numeric_string(std::span<char> out, Size size) noexcept {
        return uper_get_numeric_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                       size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_utf8_string(std::span<std::uint8_t> out) noexcept {
        return uper_get_utf8_string(&s_, out.data(), detail::count32(out.size()));
    }
    // SEQUENCE / SET preamble; returns the extension bit.
    bool get_preamble(bool ext, std::span<std::uint8_t> presence, std::uint32_t noptional) noexcept {
        if (presence.size() < (static_cast<std::uint64_t>(noptional) + 7) / 8) {
            s_.error = 1;
            return false;
        }
        return uper_get_preamble(&s_, ext ? 1u : 0u, presence.data(), noptional) != 0;
    }
    // Extension-addition bitmap into `present` (room for 8 x present.size() bits); returns
    // the count of additions the sender knows.
    [[nodiscard]] std::uint32_t get_extension_bitmap(std::span<std::uint8_t> present) noexcept {
        const std::uint64_t room = 8 * static_cast<std::uint64_t>(present.size());
        return uper_get_extension_bitmap(&s_, present.data(),
                                         room > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(room));
    }
    // SEQUENCE OF / SET OF count; `more` is true after a fragment header.
    [[nodiscard]] std::uint32_t get_count(Size size, bool &more) noexcept {
        std::uint32_t m = 0;
        const std::uint32_t n = uper_get_count(&s_, size.lb, size.ub, size.ext ? 1u : 0u, &m);
        more = m != 0;
        return n;
    }
    // A count the caller takes whole: a fragment header (16K components or more) is refused.
    [[nodiscard]] std::uint32_t get_count(Size size) noexcept {
        ASN1_Stream t = s_;
        t.error = 0;
        std::uint32_t more = 0;
        const std::uint32_t n = uper_get_count(&t, size.lb, size.ub, size.ext ? 1u : 0u, &more);
        if (t.error != 0 || more != 0) {
            s_.error = 1;
            return 0;
        }
        t.error = s_.error;
        s_ = t;
        return n;
    }
    [[nodiscard]] std::uint32_t get_choice_index(std::uint32_t nroot, bool ext = false) noexcept {
        return uper_get_choice_index(&s_, nroot, ext ? 1u : 0u);
    }
    // A reader over exactly the next open type's octets, in place; this reader moves past
    // them. When refused, the returned reader starts refused.
    [[nodiscard]] Reader get_open_type() noexcept {
        Reader inner;
        if (uper_get_open_type(&s_, &inner.s_) == 0) inner.s_ = ASN1_Stream{nullptr, nullptr, 0, 0, 1, 0, 0, 0};
        return inner;
    }

private:
    Reader() noexcept = default;
};

}  // namespace uper

// ---- OER --------------------------------------------------------------------------

namespace oer {

// Writes OER fields into a span, octet by octet. Each write is refused (error set,
// nothing written) unless its octets fit in what is left of the span.
class Writer : public detail::StreamBase {
public:
    // Binds `out` with a bound of 8 x out.size() bits. OER writers store whole octets, so
    // the span need not be zeroed.
    explicit Writer(std::span<std::uint8_t> out) noexcept {
        oer_init_stream(&s_, out.data(), detail::bound_bits(out.size()));
        room_ = detail::count32(out.size());
        refuse_if_unbound();
    }

    // Writes a length determinant; returns the octets written (0 when refused).
    std::uint32_t put_length(std::uint32_t value) noexcept {
        if (!fits(detail::oer_length_octets(value))) return 0;
        auto g = settle(Refusal::out_of_room);
        return oer_put_length(&s_, value);
    }
    // Writes the low 8 x ceil(size / 8) bits of `value`, big-endian.
    void put_value(std::uint64_t value, std::uint32_t size) noexcept {
        if (!fits(detail::oer_value_octets(size))) return;
        auto g = settle(size > 64 ? Refusal::argument : Refusal::out_of_room);
        oer_put_value(&s_, value, size);
    }
    // Copies the octets of `data` into the stream.
    void put_data(std::span<const std::uint8_t> data) noexcept {
        if (!fits(detail::count32(data.size()))) return;
        auto g = settle(Refusal::out_of_room);
        oer_put_data(&s_, data.data(), detail::count32(data.size()));
    }
    // Writes a preamble (bitmap with the marker, then the extension length for an
    // extensible type). Updates `ext` as oer_put_extension does.
    void put_extension(ASN1_Extension &ext) noexcept {
        const std::uint32_t marker = ext.ellipses != 0 ? 1u : 0u;
        std::uint32_t octets = detail::oer_value_octets(ext.options + marker);
        if (marker != 0) octets += detail::oer_length_octets(ext.length & 0x7fffu);
        if (!fits(octets)) return;
        auto g = settle(ext.options + marker > 64 ? Refusal::argument : Refusal::out_of_room);
        oer_put_extension(&s_, &ext);
    }
    // Writes an octet string of octets.size() octets with the size constraint min..max.
    void put_octet_string(std::span<const std::uint8_t> octets, std::uint32_t min, std::uint32_t max) noexcept {
        const std::uint32_t len = detail::count32(octets.size());
        const bool fixed = min >= max;
        if (max != 0 && (len > max || (fixed && len != max) || (!fixed && len > 0xffffu))) {
            auto g = settle(Refusal::constraint);
            oer_put_octet_stream(&s_, octets.data(), len, min, max);  // refuses it
            return;
        }
        const std::uint32_t head = !fixed ? detail::oer_length_octets(len) : 0u;
        if (max != 0 && !fits(static_cast<std::uint64_t>(head) + len)) return;
        auto g = settle(Refusal::out_of_room);
        oer_put_octet_stream(&s_, octets.data(), len, min, max);
    }
    // Writes a bit string of bs.max bits as ceil(bs.max / 8) octets.
    void put_bitstream(const ASN1_BitStream &bs) noexcept {
        if (!fits(detail::oer_value_octets(bs.max))) return;
        auto g = settle(bs.max > 64 ? Refusal::argument : Refusal::out_of_room);
        oer_put_bitstream(&s_, &bs);
    }

    // The octets written so far.
    [[nodiscard]] std::span<const std::uint8_t> written() const noexcept { return {s_.buf, size()}; }

    // ---- standard X.696 forms
    // Each forwards to the oer_x696.h call of the same meaning. Those writers test the
    // bound themselves (it lies within the span) and refuse all or nothing; the members
    // add only the checks of a span against the count it claims.

    // Length determinant of `len`; returns the octets written (0 when refused).
    std::uint32_t put_length_determinant(std::uint32_t len) noexcept {
        auto g = settle(Refusal::out_of_room);
        return oer_put_length_determinant(&s_, len);
    }
    // INTEGER (lb..ub): the value in the fixed size the constraint gives.
    void put_int(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        auto g = settle(unless(lb <= v && v <= ub));
        oer_put_int(&s_, v, lb, ub);
    }
    void put_uint(std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
        auto g = settle(unless(lb <= v && v <= ub));
        oer_put_uint(&s_, v, lb, ub);
    }
    // INTEGER (lb..MAX): a length and the fewest octets.
    void put_semi_int(std::int64_t v, std::int64_t lb) noexcept {
        auto g = settle(unless(v >= lb));
        oer_put_semi_int(&s_, v, lb);
    }
    void put_semi_uint(std::uint64_t v, std::uint64_t lb) noexcept {
        auto g = settle(unless(v >= lb));
        oer_put_semi_uint(&s_, v, lb);
    }
    // INTEGER without constraint.
    void put_unconstrained_int(std::int64_t v) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_unconstrained_int(&s_, v);
    }
    // INTEGER (lb..ub, ...): written as unconstrained.
    void put_int_ext(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_int_ext(&s_, v, lb, ub);
    }
    void put_boolean(bool v) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_boolean(&s_, v ? 1u : 0u);
    }
    // ENUMERATED by its numeric value.
    void put_enumerated(std::int64_t value) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_enumerated(&s_, value);
    }
    // BIT STRING of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
    void put_bit_string(std::span<const std::uint8_t> bits, std::uint32_t nbits, Size size) noexcept {
        if (bits.size() < nbits / 8u + (nbits % 8u != 0 ? 1u : 0u)) return refuse(Refusal::argument);
        auto g = settle(unless(in_size(nbits, size)));
        oer_put_bit_string(&s_, bits.data(), nbits, size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_octet_string(std::span<const std::uint8_t> octets, Size size) noexcept {
        auto g = settle(unless(in_size(octets.size(), size)));
        oer_put_octet_string(&s_, octets.data(), detail::count32(octets.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_ia5_string(std::string_view s, Size size) noexcept {
        auto g = settle(unless(in_size(s.size(), size) && all_of(s, ia5)));
        oer_put_ia5_string(&s_, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_visible_string(std::string_view s, Size size) noexcept {
        auto g = settle(unless(in_size(s.size(), size) && all_of(s, visible)));
        oer_put_visible_string(&s_, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    void put_numeric_string(std::string_view s, Size size) noexcept {
        auto g = settle(unless(in_size(s.size(), size) && all_of(s, numeric)));
        oer_put_numeric_string(&s_, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    // UTF8String: the octets of `s`, not checked.
    void put_utf8_string(std::string_view s) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_utf8_string(&s_, reinterpret_cast<const std::uint8_t *>(s.data()), detail::count32(s.size()));
    }
    // SEQUENCE / SET preamble: the extension bit when `ext`, then `noptional` presence bits.
    void put_preamble(bool ext, bool extended, std::span<const std::uint8_t> presence,
                      std::uint32_t noptional) noexcept {
        if (presence.size() < noptional / 8u + (noptional % 8u != 0 ? 1u : 0u)) return refuse(Refusal::argument);
        auto g = settle(extended && !ext ? Refusal::argument : Refusal::out_of_room);
        oer_put_preamble(&s_, ext ? 1u : 0u, extended ? 1u : 0u, presence.data(), noptional);
    }
    // Extension-addition bitmap of `n` bits from `present`.
    void put_extension_bitmap(std::span<const std::uint8_t> present, std::uint32_t n) noexcept {
        if (present.size() < n / 8u + (n % 8u != 0 ? 1u : 0u)) return refuse(Refusal::argument);
        auto g = settle(n == 0 ? Refusal::argument : Refusal::out_of_room);
        oer_put_extension_bitmap(&s_, present.data(), n);
    }
    // Quantity of a SEQUENCE OF / SET OF.
    void put_count(std::uint32_t n) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_count(&s_, n);
    }
    // CHOICE tag: class (ASN1_TAG_*) and number.
    void put_choice_tag(std::uint32_t tag_class, std::uint32_t number) noexcept {
        auto g = settle(tag_class > ASN1_TAG_PRIVATE ? Refusal::argument : Refusal::out_of_room);
        oer_put_choice_tag(&s_, tag_class, number);
    }
    // Open type holding what `inner` has written.
    void put_open_type(const Writer &inner) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_open_type(&s_, inner.native());
    }
    // Open type holding `octets`.
    void put_open_octets(std::span<const std::uint8_t> octets) noexcept {
        auto g = settle(Refusal::out_of_room);
        oer_put_open_octets(&s_, octets.data(), detail::count32(octets.size()));
    }

private:
    // True when `octets` more octets fit in the span; otherwise marks the refusal.
    bool fits(std::uint64_t octets) noexcept {
        if (cursor_offset() + octets <= room_) return true;
        refuse(Refusal::out_of_room);
        return false;
    }

    std::uint32_t room_ = 0;  // octets in the span
};

// Reads OER fields from a span; never writes to it. Pass a span of exactly the message:
// every octet of it can be read, a read past it is refused (out_of_room), and no octet
// outside it is touched, whatever the octets say.
class Reader : public detail::StreamBase {
public:
    explicit Reader(std::span<const std::uint8_t> in) noexcept {
        // The C API takes a non-const buffer for both directions; readers only read it.
        if (!in.empty()) oer_init_stream(&s_, const_cast<std::uint8_t *>(in.data()), detail::bound_bits(in.size()));
        refuse_if_unbound();
    }

    // True when nothing is left to read.
    [[nodiscard]] bool at_end() const noexcept { return remaining_bits() == 0; }
    // Bits left to read: 8 per octet left in the span (fewer when the values read so far
    // counted more bits than the octets they took).
    [[nodiscard]] std::uint32_t remaining() const noexcept { return remaining_bits(); }
    // Moves `bits` on without reading them (bits, as get_ext_skip), all or nothing: past
    // the end of the span it is refused (out_of_room) and nothing moves. Returns true when
    // it moved.
    bool skip(std::uint32_t bits) noexcept { return skip_bits(bits); }

    // Reads a length determinant into `value`; returns the octets read, 0 when refused.
    [[nodiscard]] std::uint32_t get_length(std::uint32_t &value) noexcept {
        auto g = settle(Refusal::out_of_room);
        return oer_get_length(&s_, &value);
    }
    // Reads ceil(size / 8) octets big-endian; 0 when refused.
    [[nodiscard]] std::uint64_t get_value(std::uint32_t size) noexcept {
        auto g = settle(size > 64 ? Refusal::argument : Refusal::out_of_room);
        return oer_get_value(&s_, size);
    }
    // Copies out.size() octets into `out`; returns that count, 0 when refused.
    [[nodiscard]] std::uint32_t get_data(std::span<std::uint8_t> out) noexcept {
        auto g = settle(Refusal::out_of_room);
        return oer_get_data(&s_, out.data(), detail::count32(out.size()));
    }
    // Reads a preamble of `noptions` optional fields, with the marker when `extensible`.
    std::uint32_t get_extension(ASN1_Extension &ext, std::uint32_t noptions, bool extensible) noexcept {
        const std::uint64_t width = static_cast<std::uint64_t>(noptions) + (extensible ? 1u : 0u);
        auto g = settle(width == 0 || width > 64 ? Refusal::argument : Refusal::out_of_room);
        return oer_get_extension(&s_, &ext, noptions, extensible ? 1u : 0u);
    }
    // Reads an extension length determinant (when ext's marker is set).
    std::uint32_t get_ext_length(ASN1_Extension &ext) noexcept {
        auto g = settle(Refusal::out_of_room);
        return oer_get_ext_length(&s_, &ext);
    }
    // Skips ext.length bits of extension additions; returns the bits skipped. A skip past
    // the end of the span is refused (out_of_room): nothing moves, the result is 0.
    std::uint32_t get_ext_skip(const ASN1_Extension &ext) noexcept { return skip_bits(ext.length) ? ext.length : 0u; }
    // Reads an octet string with the size constraint min..max into `out`; returns the
    // octets read. `out` must hold `max` octets, else the read is refused (argument). A
    // length above `max` is refused as `constraint`.
    [[nodiscard]] std::uint32_t get_octet_string(std::span<std::uint8_t> out, std::uint32_t min,
                                                 std::uint32_t max) noexcept {
        if (out.size() < max) {
            refuse(Refusal::argument);
            return 0;
        }
        ASN1_Stream before = s_;
        auto g = settle(Refusal::out_of_room);
        const std::uint32_t n = oer_get_octet_stream(&s_, out.data(), min, max);
        // Read the determinant again to tell a length above `max` from a truncated string.
        std::uint32_t len = 0;
        if (g.refused() && min < max && oer_get_length(&before, &len) != 0 && len > max) g.fix(Refusal::constraint);
        return n;
    }
    // Reads a bit string of `max` bits into `bs`; returns `max`.
    std::uint64_t get_bitstream(ASN1_BitStream &bs, std::uint32_t max) noexcept {
        auto g = settle(max > 64 ? Refusal::argument : Refusal::out_of_room);
        return oer_get_bitstream(&s_, &bs, max);
    }

    // ---- standard X.696 forms
    // Each forwards to the oer_x696.h call of the same meaning; destination spans give the
    // room. A refusal sets the error flag, moves nothing and leaves the destination as it was.

    // Reads a length determinant into `len`; returns its octets (0 when refused).
    std::uint32_t get_length_determinant(std::uint32_t &len) noexcept { return oer_get_length_determinant(&s_, &len); }
    [[nodiscard]] std::int64_t get_int(std::int64_t lb, std::int64_t ub) noexcept { return oer_get_int(&s_, lb, ub); }
    [[nodiscard]] std::uint64_t get_uint(std::uint64_t lb, std::uint64_t ub) noexcept {
        return oer_get_uint(&s_, lb, ub);
    }
    [[nodiscard]] std::int64_t get_semi_int(std::int64_t lb) noexcept { return oer_get_semi_int(&s_, lb); }
    [[nodiscard]] std::uint64_t get_semi_uint(std::uint64_t lb) noexcept { return oer_get_semi_uint(&s_, lb); }
    [[nodiscard]] std::int64_t get_unconstrained_int() noexcept { return oer_get_unconstrained_int(&s_); }
    [[nodiscard]] std::int64_t get_int_ext(std::int64_t lb, std::int64_t ub) noexcept {
        return oer_get_int_ext(&s_, lb, ub);
    }
    [[nodiscard]] bool get_boolean() noexcept { return oer_get_boolean(&s_) != 0; }
    [[nodiscard]] std::int64_t get_enumerated() noexcept { return oer_get_enumerated(&s_); }
    // Reads a bit string into `out` (room for 8 * out.size() bits); returns its size in bits.
    [[nodiscard]] std::uint32_t get_bit_string(std::span<std::uint8_t> out, Size size) noexcept {
        const std::size_t room = out.size() > 0xffffffffu / 8u ? 0xffffffffu : out.size() * 8u;
        return oer_get_bit_string(&s_, out.data(), static_cast<std::uint32_t>(room), size.lb, size.ub,
                                  size.ext ? 1u : 0u);
    }
    // Reads an octet string into `out`; returns its length.
    [[nodiscard]] std::uint32_t get_octet_string(std::span<std::uint8_t> out, Size size) noexcept {
        return oer_get_octet_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    // Character strings into `out`; return the characters read (no terminating 0).
    [[nodiscard]] std::uint32_t get_ia5_string(std::span<char> out, Size size) noexcept {
        return oer_get_ia5_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub, size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_visible_string(std::span<char> out, Size size) noexcept {
        return oer_get_visible_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                      size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_numeric_string(std::span<char> out, Size size) noexcept {
        return oer_get_numeric_string(&s_, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                      size.ext ? 1u : 0u);
    }
    [[nodiscard]] std::uint32_t get_utf8_string(std::span<std::uint8_t> out) noexcept {
        return oer_get_utf8_string(&s_, out.data(), detail::count32(out.size()));
    }
    // Reads a preamble into `presence`; returns the extension bit.
    bool get_preamble(bool ext, std::span<std::uint8_t> presence, std::uint32_t noptional) noexcept {
        if (presence.size() < noptional / 8u + (noptional % 8u != 0 ? 1u : 0u)) {
            s_.error = 1;
            return false;
        }
        return oer_get_preamble(&s_, ext ? 1u : 0u, presence.data(), noptional) != 0;
    }
    // Reads an extension-addition bitmap into `present` (room for 8 * present.size()
    // bits); returns the number of additions it lists.
    std::uint32_t get_extension_bitmap(std::span<std::uint8_t> present) noexcept {
        const std::size_t room = present.size() > 0xffffffffu / 8u ? 0xffffffffu : present.size() * 8u;
        return oer_get_extension_bitmap(&s_, present.data(), static_cast<std::uint32_t>(room));
    }
    // Quantity of a SEQUENCE OF / SET OF.
    [[nodiscard]] std::uint32_t get_count() noexcept { return oer_get_count(&s_); }
    // CHOICE tag: returns the number, stores the class.
    [[nodiscard]] std::uint32_t get_choice_tag(std::uint32_t &tag_class) noexcept {
        return oer_get_choice_tag(&s_, &tag_class);
    }
    // A reader over exactly the next open type's octets, in place; this reader moves past
    // them. On refusal the returned reader starts refused.
    [[nodiscard]] Reader get_open_type() noexcept {
        Reader inner{};
        if (oer_get_open_type(&s_, &inner.s_) == 0 && inner.s_.buf == nullptr) inner.s_.error = 1;
        return inner;
    }

private:
    Reader() noexcept = default;
};

}  // namespace oer

// The layer adds to the C record only the reason of the first refusal (one octet, with
// the record's padding), and the span size of an OER writer; it copies like the record:
// a copied reader is a bookmark that can read ahead.
static_assert(sizeof(detail::StreamBase) <= sizeof(ASN1_Stream) + alignof(ASN1_Stream));
static_assert(sizeof(uper::Writer) == sizeof(detail::StreamBase) && sizeof(uper::Reader) == sizeof(detail::StreamBase));
static_assert(sizeof(oer::Reader) == sizeof(detail::StreamBase));
static_assert(std::is_trivially_copyable_v<uper::Writer> && std::is_trivially_copyable_v<uper::Reader>);
static_assert(std::is_trivially_copyable_v<oer::Writer> && std::is_trivially_copyable_v<oer::Reader>);

}  // namespace asn1

#endif  // LIBASN1_ASN1_HPP
