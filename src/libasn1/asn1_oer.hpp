// asn1_oer.hpp - the OER classes of the C++ layer; include <libasn1/asn1.hpp>, which
// includes this header.
//
// Each class keeps a cursor of asn1_kernel.hpp beside its record and runs the wire rules of
// oer_rules.hpp on it, the rules the C functions run (the primitives inline, the others
// compiled once in the library): the octets, `ptr`, `bit`, `consumed` and `error` come out
// as the C calls leave them. After every member the record is current (native() hands it
// out); once native() has been called, each member takes the record up again first, so C
// calls and members mix in any order. The trace level (and for a Reader the lenient
// switch) is read when a class binds its span: set it before.
//
// One name per wire form: the compact forms of oer.h are the members named as their C
// functions (put_value, put_length, put_data, put_extension, put_octet_stream,
// put_bitstream and their readers); the standard forms of oer_x696.h are the others.
#ifndef LIBASN1_ASN1_OER_HPP
#define LIBASN1_ASN1_OER_HPP

#include "asn1.hpp"
#include "asn1_alphabet.hpp"
#include "oer_rules.hpp"

namespace asn1 {

// ---- OER --------------------------------------------------------------------------

namespace oer {

namespace impl {
// A cursor taken up from `s` in place (the cursors' constructors are inline, so no call sees
// the class object; a by-value copy of a record just bound, read back through wider loads
// than its stores, would stall).
LIBASN1_INLINE kernel::OerOut take_up_out(const ASN1_Stream &s, const kernel::OerTracer *t) noexcept {
    return kernel::OerOut(s, t);
}
LIBASN1_INLINE kernel::OerIn take_up_in(const ASN1_Stream &s, const kernel::OerTracer *t, bool lenient) noexcept {
    return kernel::OerIn(s, t, lenient);
}
}  // namespace impl

// Writes OER fields into a span, octet by octet. Each write is refused (error set,
// nothing written) unless its octets fit in what is left of the span.
class Writer : public detail::StreamBase {
public:
    // Binds `out` with a bound of 8 x out.size() + 1 bits (every octet of it can be
    // written). OER writers store whole octets, so the span need not be zeroed.
    LIBASN1_INLINE explicit Writer(std::span<std::uint8_t> out) noexcept : tracer_(oer_rules::tracer()) {
        detail::bind_record(s_, out.data(), detail::bound_bits(out.size()), 2);
        cur_ = impl::take_up_out(s_, tracer_);
        refuse_if_unbound();
    }

    // Writes a length determinant; returns the octets written (0 when refused).
    LIBASN1_INLINE std::uint32_t put_length(std::uint32_t value) noexcept {
        take_up();
        std::uint32_t octets = 0;
        return end(kernel::put_length(cur_, value, octets)) ? octets : 0u;
    }
    // Writes the low 8 x ceil(size / 8) bits of `value`, big-endian.
    LIBASN1_INLINE void put_value(std::uint64_t value, std::uint32_t size) noexcept {
        take_up();
        end(oer_rules::value_why(kernel::put_value(cur_, value, size), size));
    }
    // Copies the octets of `data` into the stream.
    LIBASN1_INLINE void put_data(std::span<const std::uint8_t> data) noexcept {
        take_up();
        end(kernel::put_data(cur_, data.data(), detail::count32(data.size())));
    }
    // Writes a preamble (bitmap with the marker, then the extension length for an
    // extensible type) and updates `ext`, as oer_put_extension does: two transfers, and
    // the bitmap stays written when the length is refused.
    LIBASN1_INLINE void put_extension(ASN1_Extension &ext) noexcept {
        take_up();
        end_keeping(oer_rules::put_extension(cur_, ext));
    }
    // Writes a compact octet string of octets.size() octets with the size constraint
    // min..max (oer_put_octet_stream).
    LIBASN1_INLINE void put_octet_stream(std::span<const std::uint8_t> octets, std::uint32_t min,
                                         std::uint32_t max) noexcept {
        take_up();
        end(oer_rules::put_octet_stream(cur_, octets.data(), detail::count32(octets.size()), min, max));
    }
    // Writes a bit string of bs.max bits as ceil(bs.max / 8) octets.
    LIBASN1_INLINE void put_bitstream(const ASN1_BitStream &bs) noexcept {
        take_up();
        end(oer_rules::put_bitstream(cur_, bs));
    }

    // The octets written so far.
    [[nodiscard]] LIBASN1_INLINE std::span<const std::uint8_t> written() const noexcept { return {s_.buf, size()}; }

    // ---- standard X.696 forms
    // The rules of the oer_x696.h calls of the same meaning, all or nothing; a span
    // shorter than the count it comes with is refused (argument).

    // Length determinant of `len`; returns the octets written (0 when refused).
    LIBASN1_INLINE std::uint32_t put_length_determinant(std::uint32_t len) noexcept {
        take_up();
        std::uint32_t octets = 0;
        return end(oer_rules::on_copy(
                   cur_, [&](auto &t) noexcept { return oer_rules::put_length_determinant(t, len, octets); }))
                   ? octets
                   : 0u;
    }
    // INTEGER (lb..ub): the value in the fixed size the constraint gives.
    LIBASN1_INLINE void put_int(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        take_up();
        end(oer_rules::put_int(cur_, v, lb, ub));
    }
    LIBASN1_INLINE void put_uint(std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
        take_up();
        end(oer_rules::put_uint(cur_, v, lb, ub));
    }
    // INTEGER (lb..MAX): a length and the fewest octets.
    LIBASN1_INLINE void put_semi_int(std::int64_t v, std::int64_t lb) noexcept {
        take_up();
        end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::put_semi_int(t, v, lb); }));
    }
    LIBASN1_INLINE void put_semi_uint(std::uint64_t v, std::uint64_t lb) noexcept {
        take_up();
        end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::put_semi_uint(t, v, lb); }));
    }
    // INTEGER without constraint.
    LIBASN1_INLINE void put_unconstrained_int(std::int64_t v) noexcept {
        take_up();
        end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::put_unconstrained_int(t, v); }));
    }
    // INTEGER (lb..ub, ...): written as unconstrained.
    LIBASN1_INLINE void put_int_ext(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        (void)lb;
        (void)ub;
        put_unconstrained_int(v);
    }
    LIBASN1_INLINE void put_boolean(bool v) noexcept {
        take_up();
        end(oer_rules::put_boolean(cur_, v));
    }
    // ENUMERATED by its numeric value.
    LIBASN1_INLINE void put_enumerated(std::int64_t value) noexcept {
        take_up();
        end(oer_rules::put_enumerated(cur_, value));
    }
    // BIT STRING of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
    LIBASN1_INLINE void put_bit_string(std::span<const std::uint8_t> bits, std::uint32_t nbits, Size size) noexcept {
        take_up();
        if (bits.size() < oer_rules::bit_octets(nbits)) return refuse(Refusal::argument);
        end(oer_rules::put_bit_string(cur_, bits.data(), nbits, size.lb, size.ub, size.ext ? 1u : 0u));
    }
    LIBASN1_INLINE void put_octet_string(std::span<const std::uint8_t> octets, Size size) noexcept {
        put_run(octets.data(), octets.size(), size);
    }
    // The known-multiplier character strings: one rule on the alphabet (asn1_alphabet.h),
    // a character outside it refused (constraint).
    LIBASN1_INLINE void put_ia5_string(std::string_view s, Size size) noexcept {
        put_chars_of(alpha::ia5, s.data(), s.size(), size);
    }
    LIBASN1_INLINE void put_visible_string(std::string_view s, Size size) noexcept {
        put_chars_of(alpha::visible, s.data(), s.size(), size);
    }
    LIBASN1_INLINE void put_numeric_string(std::string_view s, Size size) noexcept {
        put_chars_of(alpha::numeric, s.data(), s.size(), size);
    }
    LIBASN1_INLINE void put_printable_string(std::string_view s, Size size) noexcept {
        put_chars_of(alpha::printable, s.data(), s.size(), size);
    }
    // BMPString: 2-octet characters.
    LIBASN1_INLINE void put_bmp_string(std::u16string_view s, Size size) noexcept {
        put_chars_of(alpha::bmp, s.data(), s.size(), size);
    }
    // UniversalString: 4-octet characters.
    LIBASN1_INLINE void put_universal_string(std::u32string_view s, Size size) noexcept {
        put_chars_of(alpha::universal, s.data(), s.size(), size);
    }
    // Any of them on an alphabet record (a FROM constraint: asn1_alphabet_from), whose width
    // must be the view's character size (else refused: argument).
    LIBASN1_INLINE void put_chars(const ASN1_Alphabet &a, std::string_view s, Size size) noexcept {
        put_chars_checked(a, 1, s.data(), s.size(), size);
    }
    LIBASN1_INLINE void put_chars(const ASN1_Alphabet &a, std::u16string_view s, Size size) noexcept {
        put_chars_checked(a, 2, s.data(), s.size(), size);
    }
    LIBASN1_INLINE void put_chars(const ASN1_Alphabet &a, std::u32string_view s, Size size) noexcept {
        put_chars_checked(a, 4, s.data(), s.size(), size);
    }
    // UTF8String: the octets of `s`, not checked.
    LIBASN1_INLINE void put_utf8_string(std::string_view s) noexcept {
        put_run(reinterpret_cast<const std::uint8_t *>(s.data()), s.size(), unbounded);
    }
    // SEQUENCE / SET preamble: the extension bit when `ext`, then `noptional` presence bits.
    LIBASN1_INLINE void put_preamble(bool ext, bool extended, std::span<const std::uint8_t> presence,
                                     std::uint32_t noptional) noexcept {
        take_up();
        if (presence.size() < oer_rules::bit_octets(noptional)) return refuse(Refusal::argument);
        end(oer_rules::put_preamble(cur_, ext, extended, presence.data(), noptional));
    }
    // Extension-addition bitmap of `n` bits from `present`.
    LIBASN1_INLINE void put_extension_bitmap(std::span<const std::uint8_t> present, std::uint32_t n) noexcept {
        take_up();
        if (present.size() < oer_rules::bit_octets(n)) return refuse(Refusal::argument);
        end(oer_rules::on_copy(
            cur_, [&](auto &t) noexcept { return oer_rules::put_extension_bitmap(t, present.data(), n); }));
    }
    // Quantity of a SEQUENCE OF / SET OF.
    LIBASN1_INLINE void put_count(std::uint32_t n) noexcept {
        take_up();
        end(oer_rules::put_count(cur_, n));
    }
    // CHOICE tag: class (ASN1_TAG_*) and number.
    LIBASN1_INLINE void put_choice_tag(std::uint32_t tag_class, std::uint32_t number) noexcept {
        take_up();
        end(oer_rules::on_copy(cur_,
                               [&](auto &t) noexcept { return oer_rules::put_choice_tag(t, tag_class, number); }));
    }
    // Open type holding what `inner` has written (nothing for an inner writer over an
    // empty span).
    LIBASN1_INLINE void put_open_type(const Writer &inner) noexcept {
        take_up();
        const ASN1_Stream &in = *inner.native();
        if (in.buf == nullptr || in.ptr == nullptr) return;
        end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::put_open_type(t, in); }));
    }
    // Open type holding `octets`.
    LIBASN1_INLINE void put_open_octets(std::span<const std::uint8_t> octets) noexcept {
        take_up();
        end(oer_rules::on_copy(cur_, [&](auto &t) noexcept {
            return oer_rules::put_open_octets(t, octets.data(), detail::count32(octets.size()));
        }));
    }

private:
    LIBASN1_INLINE void take_up() noexcept {
        if (lent_) [[unlikely]]
            cur_ = impl::take_up_out(s_, tracer_);
    }
    // Ends an operation: the record takes the cursor, or a refusal its reason (a refused
    // writer rule has written and moved nothing). Returns the acceptance.
    LIBASN1_INLINE bool end(kernel::Why w) noexcept {
        if (w == kernel::Why::none) [[likely]] {
            cur_.commit(s_);
            return true;
        }
        refuse(w);
        return false;
    }
    // Ends a compact composite, which keeps the transfers it made.
    LIBASN1_INLINE void end_keeping(kernel::Why w) noexcept {
        cur_.commit(s_);
        if (w != kernel::Why::none) [[unlikely]]
            refuse(w);
    }
    LIBASN1_INLINE void put_run(const std::uint8_t *data, std::size_t len, Size size) noexcept {
        take_up();
        end(oer_rules::put_run(cur_, data, detail::count32(len), size.lb, size.ub, size.ext ? 1u : 0u));
    }
    LIBASN1_INLINE void put_chars_of(const ASN1_Alphabet &a, const void *chars, std::size_t len, Size size) noexcept {
        take_up();
        end(oer_rules::on_copy(cur_, [&](auto &t) noexcept {
            return oer_rules::put_chars(t, a, chars, detail::count32(len), size.lb, size.ub, size.ext ? 1u : 0u);
        }));
    }
    LIBASN1_INLINE void put_chars_checked(const ASN1_Alphabet &a, std::uint8_t width, const void *chars,
                                          std::size_t len, Size size) noexcept {
        if (a.width != width) {
            take_up();
            return refuse(Refusal::argument);
        }
        put_chars_of(a, chars, len, size);
    }

    kernel::OerOut cur_{};
    const kernel::OerTracer *tracer_ = nullptr;  // of the trace level when the span was bound
};

// Reads OER fields from a span; never writes to it. Pass a span of exactly the message:
// every octet of it can be read, a read past it is refused (out_of_room), and no octet
// outside it is touched, whatever the octets say.
class Reader : public detail::StreamBase {
public:
    // An empty span is a complete encoding of a value that takes no octets (a NULL, an
    // empty SEQUENCE): the reader starts accepted, and refuses (out_of_room) what needs an
    // octet.
    // Without `lenient` the reader follows the process-wide switch (asn1_set_lenient).
    LIBASN1_INLINE explicit Reader(std::span<const std::uint8_t> in) noexcept : Reader(in, kernel::lenient_on()) {}
    // A reader that also takes the non-minimal forms (asn1common.h).
    LIBASN1_INLINE Reader(std::span<const std::uint8_t> in, lenient_t) noexcept : Reader(in, true) {}

    // True when the cursor stands exactly at the end of the span: the end of a complete
    // encoding. Otherwise refused (malformed: octets left), nothing moved.
    LIBASN1_INLINE bool get_end() noexcept {
        take_up();
        return end(oer_rules::get_end(cur_));
    }

    // True when nothing is left to read.
    [[nodiscard]] LIBASN1_INLINE bool at_end() const noexcept { return remaining_bits() == 0; }
    // Bits left to read: 8 per octet left in the span (fewer when the values read so far
    // counted more bits than the octets they took).
    [[nodiscard]] LIBASN1_INLINE std::uint32_t remaining() const noexcept { return remaining_bits(); }
    // Moves `bits` on without reading them (bits, as get_ext_skip), all or nothing: past
    // the end of the span it is refused (out_of_room) and nothing moves. Returns true when
    // it moved.
    LIBASN1_INLINE bool skip(std::uint32_t bits) noexcept {
        const bool moved = skip_bits(bits);
        cur_ = impl::take_up_in(s_, tracer_, lenient_);
        return moved;
    }

    // Reads a length determinant into `value`; returns the octets read, 0 when refused.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_length(std::uint32_t &value) noexcept {
        take_up();
        std::uint32_t len = 0, octets = 0;
        if (!end(kernel::get_length(cur_, len, octets)) || octets == 0) return 0;
        value = len;
        return octets;
    }
    // Reads ceil(size / 8) octets big-endian; 0 when refused.
    [[nodiscard]] LIBASN1_INLINE std::uint64_t get_value(std::uint32_t size) noexcept {
        take_up();
        std::uint64_t v = 0;
        return end(oer_rules::value_why(kernel::get_value(cur_, size, v), size)) ? v : 0u;
    }
    // Copies out.size() octets into `out`; returns that count, 0 when refused.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_data(std::span<std::uint8_t> out) noexcept {
        take_up();
        std::uint32_t got = 0;
        return end(kernel::get_data(cur_, out.data(), detail::count32(out.size()), got)) ? got : 0u;
    }
    // Reads a preamble of `noptions` optional fields, with the marker when `extensible`.
    // Keeps what it read when its second transfer (the extension length) is refused.
    LIBASN1_INLINE std::uint32_t get_extension(ASN1_Extension &ext, std::uint32_t noptions, bool extensible) noexcept {
        take_up();
        std::uint32_t width = 0;
        const kernel::Why w = oer_rules::get_extension(cur_, ext, noptions, extensible ? 1u : 0u, width);
        cur_.commit(s_);
        if (w != kernel::Why::none) [[unlikely]]
            refuse(w);
        return width;
    }
    // Reads an extension length determinant (when ext's marker is set).
    LIBASN1_INLINE std::uint32_t get_ext_length(ASN1_Extension &ext) noexcept {
        take_up();
        std::uint32_t len = 0;
        return end(oer_rules::get_ext_length(cur_, ext, len)) ? len : 0u;
    }
    // Skips ext.length bits of extension additions; returns the bits skipped. A skip past
    // the end of the span is refused (out_of_room): nothing moves, the result is 0.
    LIBASN1_INLINE std::uint32_t get_ext_skip(const ASN1_Extension &ext) noexcept {
        return skip(ext.length) ? ext.length : 0u;
    }
    // Reads a compact octet string with the size constraint min..max into `out`
    // (oer_get_octet_stream); returns the octets read. `out` must hold `max` octets, else
    // the read is refused (argument). A length above `max` is refused as `constraint`.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_octet_stream(std::span<std::uint8_t> out, std::uint32_t min,
                                                                std::uint32_t max) noexcept {
        take_up();
        if (out.size() < max) {
            refuse(Refusal::argument);
            return 0;
        }
        std::uint32_t got = 0;
        return end(oer_rules::get_octet_stream(cur_, out.data(), min, max, got)) ? got : 0u;
    }
    // Reads a bit string of `max` bits into `bs`; returns `max` (a refused read stores 0).
    LIBASN1_INLINE std::uint64_t get_bitstream(ASN1_BitStream &bs, std::uint32_t max) noexcept {
        take_up();
        std::uint64_t result = 0;
        end(oer_rules::get_bitstream(cur_, bs, max, result));
        return result;
    }

    // ---- standard X.696 forms
    // The rules of the oer_x696.h calls of the same meaning; destination spans give the
    // room. A refusal sets the error flag with its reason, moves nothing and leaves the
    // destination as it was.

    // Reads a length determinant into `len`; returns its octets (0 when refused).
    LIBASN1_INLINE std::uint32_t get_length_determinant(std::uint32_t &len) noexcept {
        take_up();
        std::uint32_t v = 0, octets = 0;
        if (!end(oer_rules::on_copy(cur_,
                                    [&](auto &t) noexcept { return oer_rules::get_length_determinant(t, v, octets); })))
            return 0;
        len = v;
        return octets;
    }
    [[nodiscard]] LIBASN1_INLINE std::int64_t get_int(std::int64_t lb, std::int64_t ub) noexcept {
        take_up();
        std::int64_t v = 0;
        return end(oer_rules::get_int(cur_, lb, ub, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_INLINE std::uint64_t get_uint(std::uint64_t lb, std::uint64_t ub) noexcept {
        take_up();
        std::uint64_t v = 0;
        return end(oer_rules::get_uint(cur_, lb, ub, v)) ? v : 0u;
    }
    [[nodiscard]] LIBASN1_INLINE std::int64_t get_semi_int(std::int64_t lb) noexcept {
        take_up();
        std::int64_t v = 0;
        return end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::get_semi_int(t, lb, v); })) ? v
                                                                                                                  : 0;
    }
    [[nodiscard]] LIBASN1_INLINE std::uint64_t get_semi_uint(std::uint64_t lb) noexcept {
        take_up();
        std::uint64_t v = 0;
        return end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::get_semi_uint(t, lb, v); })) ? v
                                                                                                                   : 0u;
    }
    [[nodiscard]] LIBASN1_INLINE std::int64_t get_unconstrained_int() noexcept {
        take_up();
        std::int64_t v = 0;
        return end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::get_unconstrained_int(t, v); }))
                   ? v
                   : 0;
    }
    [[nodiscard]] LIBASN1_INLINE std::int64_t get_int_ext(std::int64_t lb, std::int64_t ub) noexcept {
        (void)lb;
        (void)ub;
        return get_unconstrained_int();
    }
    [[nodiscard]] LIBASN1_INLINE bool get_boolean() noexcept {
        take_up();
        bool v = false;
        return end(oer_rules::get_boolean(cur_, v)) && v;
    }
    [[nodiscard]] LIBASN1_INLINE std::int64_t get_enumerated() noexcept {
        take_up();
        std::int64_t v = 0;
        return end(oer_rules::get_enumerated(cur_, v)) ? v : 0;
    }
    // Reads a bit string into `out` (room for 8 * out.size() bits); returns its size in bits.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_bit_string(std::span<std::uint8_t> out, Size size) noexcept {
        take_up();
        std::uint32_t n = 0;
        return end(oer_rules::get_bit_string(cur_, out.data(), room_bits(out.size()), size.lb, size.ub,
                                             size.ext ? 1u : 0u, n))
                   ? n
                   : 0u;
    }
    // Reads an octet string into `out`; returns its length.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_octet_string(std::span<std::uint8_t> out, Size size) noexcept {
        return get_run(out.data(), out.size(), size);
    }
    // Character strings into `out`; return the characters read (no terminating 0). A
    // character outside the alphabet is refused (malformed).
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_ia5_string(std::span<char> out, Size size) noexcept {
        return get_chars_of(alpha::ia5, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_visible_string(std::span<char> out, Size size) noexcept {
        return get_chars_of(alpha::visible, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_numeric_string(std::span<char> out, Size size) noexcept {
        return get_chars_of(alpha::numeric, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_printable_string(std::span<char> out, Size size) noexcept {
        return get_chars_of(alpha::printable, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_bmp_string(std::span<char16_t> out, Size size) noexcept {
        return get_chars_of(alpha::bmp, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_universal_string(std::span<char32_t> out, Size size) noexcept {
        return get_chars_of(alpha::universal, out.data(), out.size(), size);
    }
    // Any of them on an alphabet record, whose width must be the span's character size
    // (else refused: argument).
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_chars(const ASN1_Alphabet &a, std::span<char> out,
                                                         Size size) noexcept {
        return get_chars_checked(a, 1, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_chars(const ASN1_Alphabet &a, std::span<char16_t> out,
                                                         Size size) noexcept {
        return get_chars_checked(a, 2, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_chars(const ASN1_Alphabet &a, std::span<char32_t> out,
                                                         Size size) noexcept {
        return get_chars_checked(a, 4, out.data(), out.size(), size);
    }
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_utf8_string(std::span<std::uint8_t> out) noexcept {
        return get_run(out.data(), out.size(), unbounded);
    }
    // Reads a preamble into `presence`; returns the extension bit. A span shorter than
    // the presence bits is refused (argument).
    LIBASN1_INLINE bool get_preamble(bool ext, std::span<std::uint8_t> presence, std::uint32_t noptional) noexcept {
        take_up();
        if (presence.size() < oer_rules::bit_octets(noptional)) {
            refuse(Refusal::argument);
            return false;
        }
        bool extended = false;
        return end(oer_rules::get_preamble(cur_, ext, presence.data(), noptional, extended)) && extended;
    }
    // Reads an extension-addition bitmap into `present` (room for 8 * present.size()
    // bits); returns the number of additions it lists.
    LIBASN1_INLINE std::uint32_t get_extension_bitmap(std::span<std::uint8_t> present) noexcept {
        take_up();
        std::uint32_t n = 0;
        return end(oer_rules::on_copy(cur_,
                                      [&](auto &t) noexcept {
                                          return oer_rules::get_extension_bitmap(t, present.data(),
                                                                                 room_bits(present.size()), n);
                                      }))
                   ? n
                   : 0u;
    }
    // Quantity of a SEQUENCE OF / SET OF.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_count() noexcept {
        take_up();
        std::uint32_t n = 0;
        return end(oer_rules::get_count(cur_, n)) ? n : 0u;
    }
    // CHOICE tag: returns the number, stores the class.
    [[nodiscard]] LIBASN1_INLINE std::uint32_t get_choice_tag(std::uint32_t &tag_class) noexcept {
        take_up();
        std::uint32_t cls = 0, number = 0;
        if (!end(oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::get_choice_tag(t, cls, number); })))
            return 0;
        tag_class = cls;
        return number;
    }
    // A reader over exactly the next open type's octets, in place; this reader moves past
    // them. On refusal the returned reader starts refused, with the same reason. The inner
    // reader traces and reads leniently as this one does.
    [[nodiscard]] LIBASN1_INLINE Reader get_open_type() noexcept {
        std::uint32_t len = 0;
        return get_open_type(len);
    }
    // The same, and `length` the open type's octets (untouched on refusal).
    [[nodiscard]] LIBASN1_INLINE Reader get_open_type(std::uint32_t &length) noexcept {
        take_up();
        const std::uint8_t *content = nullptr;
        std::uint32_t len = 0;
        Reader inner{};
        inner.tracer_ = tracer_;
        inner.lenient_ = lenient_;
        const kernel::Why w =
            oer_rules::on_copy(cur_, [&](auto &t) noexcept { return oer_rules::get_open_type(t, content, len); });
        if (!end(w)) {
            inner.refuse(w);
            return inner;
        }
        inner.s_ = oer_rules::open_view(content, len);
        inner.cur_ = impl::take_up_in(inner.s_, tracer_, lenient_);
        length = len;
        return inner;
    }

private:
    Reader() noexcept = default;
    // An empty span is a complete encoding of a value that takes no octets (a NULL, an
    // empty SEQUENCE): the reader starts accepted, and refuses (out_of_room) what needs an
    // octet.
    LIBASN1_INLINE Reader(std::span<const std::uint8_t> in, bool lenient) noexcept
        : tracer_(oer_rules::tracer()), lenient_(lenient) {
        // The record type takes a non-const buffer for both directions; readers only read it.
        // An empty span without an address is bound at one of its own (no octet of it is
        // bound), so that the standard forms still run and refuse.
        static const std::uint8_t nowhere[1] = {0};
        const std::uint8_t *p = in.data() != nullptr ? in.data() : nowhere;
        detail::bind_record(s_, const_cast<std::uint8_t *>(p), detail::bound_bits(in.size()), 2);
        cur_ = impl::take_up_in(s_, tracer_, lenient_);
    }

    // Takes the record up again after native() lent it.
    LIBASN1_INLINE void take_up() noexcept {
        if (lent_) [[unlikely]]
            cur_ = impl::take_up_in(s_, tracer_, lenient_);
    }
    // Ends an operation: the record takes the cursor, or a refusal its reason and the
    // cursor goes back to where the operation began, which the record still holds (taking
    // it up again costs only the refusal, where a copy would cost every operation).
    // Returns the acceptance.
    LIBASN1_INLINE bool end(kernel::Why w) noexcept {
        if (w == kernel::Why::none) [[likely]] {
            cur_.commit(s_);
            return true;
        }
        cur_ = impl::take_up_in(s_, tracer_, lenient_);
        refuse(w);
        return false;
    }
    LIBASN1_INLINE std::uint32_t get_run(std::uint8_t *out, std::size_t room, Size size) noexcept {
        take_up();
        std::uint32_t len = 0;
        return end(oer_rules::get_run(cur_, out, detail::count32(room), size.lb, size.ub, size.ext ? 1u : 0u, len))
                   ? len
                   : 0u;
    }
    LIBASN1_INLINE std::uint32_t get_chars_of(const ASN1_Alphabet &a, void *out, std::size_t room, Size size) noexcept {
        take_up();
        std::uint32_t len = 0;
        return end(oer_rules::on_copy(cur_,
                                      [&](auto &t) noexcept {
                                          return oer_rules::get_chars(t, a, out, detail::count32(room), size.lb,
                                                                      size.ub, size.ext ? 1u : 0u, len);
                                      }))
                   ? len
                   : 0u;
    }
    LIBASN1_INLINE std::uint32_t get_chars_checked(const ASN1_Alphabet &a, std::uint8_t width, void *out,
                                                   std::size_t room, Size size) noexcept {
        if (a.width != width) {
            take_up();
            refuse(Refusal::argument);
            return 0;
        }
        return get_chars_of(a, out, room, size);
    }
    // Bits a destination of `octets` octets holds, as a 32-bit count.
    static constexpr std::uint32_t room_bits(std::size_t octets) noexcept {
        return octets > 0xffffffffu / 8u ? 0xffffffffu : static_cast<std::uint32_t>(octets * 8u);
    }

    kernel::OerIn cur_{};
    const kernel::OerTracer *tracer_ = nullptr;  // of the trace level when the span was bound
    bool lenient_ = false;                       // non-minimal forms accepted
};

}  // namespace oer

static_assert(std::is_nothrow_copy_constructible_v<oer::Writer> && std::is_nothrow_copy_assignable_v<oer::Writer>);
static_assert(std::is_nothrow_copy_constructible_v<oer::Reader> && std::is_nothrow_copy_assignable_v<oer::Reader>);

}  // namespace asn1

#endif  // LIBASN1_ASN1_OER_HPP
