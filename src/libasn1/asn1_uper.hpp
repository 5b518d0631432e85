// asn1_uper.hpp - the UPER classes of the C++ layer; include <libasn1/asn1.hpp>, which
// includes this header.
#ifndef LIBASN1_ASN1_UPER_HPP
#define LIBASN1_ASN1_UPER_HPP

#include "asn1.hpp"

namespace asn1 {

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

static_assert(std::is_trivially_copyable_v<uper::Writer> && std::is_trivially_copyable_v<uper::Reader>);

}  // namespace asn1

#endif  // LIBASN1_ASN1_UPER_HPP
