// asn1_oer.hpp - the OER classes of the C++ layer; include <libasn1/asn1.hpp>, which
// includes this header.
#ifndef LIBASN1_ASN1_OER_HPP
#define LIBASN1_ASN1_OER_HPP

#include "asn1.hpp"

namespace asn1 {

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

static_assert(std::is_trivially_copyable_v<oer::Writer> && std::is_trivially_copyable_v<oer::Reader>);

}  // namespace asn1

#endif  // LIBASN1_ASN1_OER_HPP
