// asn1_uper.hpp - the UPER classes of the C++ layer; include <libasn1/asn1.hpp>, which
// includes this header.
#ifndef LIBASN1_ASN1_UPER_HPP
#define LIBASN1_ASN1_UPER_HPP

#include "asn1.hpp"
#include "uper_rules.hpp"

namespace asn1 {

// ---- UPER -------------------------------------------------------------------------

namespace uper {

// Tag for a Writer whose span is known to be zero already (the writer does not clear it).
struct prezeroed_t {
    explicit prezeroed_t() = default;
};
inline constexpr prezeroed_t prezeroed{};

// Writes UPER fields into a span, bit by bit. The span is zeroed on binding.
//
// Every member runs the wire rule of uper_rules.hpp that the C function of the same
// meaning runs, inline, on a cursor the writer keeps between calls; after each member the
// bound record (native()) is current and the span holds every bit written, exactly as the
// C calls would have left them. The trace level is read when the writer binds its span.
class Writer : public detail::StreamBase {
public:
    // Zeroes `out` and binds it with a bound of 8 x out.size() + 1 bits.
    explicit Writer(std::span<std::uint8_t> out) noexcept : Writer(zeroed(out), prezeroed) {}
    // Binds `out`, which the caller has zeroed, without clearing it.
    Writer(std::span<std::uint8_t> out, prezeroed_t) noexcept {
        uper_init_stream(&s_, out.data(), detail::bound_bits(out.size()));
        refuse_if_unbound();
        cur_ = kernel::UperOut(s_);
    }

    // Writes the low `nbits` (0..64) bits of `value` (more than 64: ignored, as in C).
    void put_bits(std::uint64_t value, std::uint32_t nbits) noexcept {
        run([&](kernel::UperOut &c) { return kernel::put_bits(c, value, nbits); });
    }
    // Writes the octets of `octets` at the cursor (any bit offset).
    void put_bytes(std::span<const std::uint8_t> octets) noexcept {
        run([&](kernel::UperOut &c) { return kernel::put_bytes(c, octets.data(), detail::count32(octets.size())); });
    }
    // Writes a preamble (marker bit, bitmap, extension length). May update `ext` (a record
    // without a marker gets `length` 0). A bitmap above 64 fields is refused (argument);
    // the other fields are written all the same, as in C.
    void put_extension(ASN1_Extension &ext) noexcept {
        keep([&](kernel::UperOut &c) { return uper_rules::put_extension(c, ext); });
    }
    // Writes an octet string of octets.size() octets with the size constraint min..max.
    void put_octet_string(std::span<const std::uint8_t> octets, std::uint32_t min, std::uint32_t max) noexcept {
        keep([&](kernel::UperOut &c) {
            return uper_rules::put_octet_stream(c, octets.data(), detail::count32(octets.size()), min, max);
        });
    }
    // Writes a bit string of bs.max bits.
    void put_bitstream(const ASN1_BitStream &bs) noexcept {
        keep([&](kernel::UperOut &c) { return uper_rules::put_bitstream(c, bs); });
    }

    // The octets written so far.
    [[nodiscard]] std::span<const std::uint8_t> written() const noexcept { return {s_.buf, size()}; }

    // ---- standard X.691 forms
    // Each has the meaning of the uper_x691.h function of the same name; a span shorter
    // than the count it is given with is refused (argument, nothing written).

    // Constrained whole number lb..ub (0 bits for a single value).
    void put_int(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_int(c, v, lb, ub); });
    }
    void put_uint(std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_uint(c, v, lb, ub); });
    }
    // Semi-constrained whole number lb..MAX.
    void put_semi_int(std::int64_t v, std::int64_t lb) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_semi_int(c, v, lb); });
    }
    void put_semi_uint(std::uint64_t v, std::uint64_t lb) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_semi_uint(c, v, lb); });
    }
    // Unconstrained whole number.
    void put_unconstrained_int(std::int64_t v) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_unconstrained_int(c, v); });
    }
    // Extensible constraint (lb..ub, ...).
    void put_int_ext(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_int_ext(c, v, lb, ub); });
    }
    // Normally small non-negative whole number.
    void put_small_number(std::uint64_t v) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_small_number(c, v); });
    }
    void put_boolean(bool v) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_boolean(c, v); });
    }
    // ENUMERATED by index (root 0..nroot-1, extension items from nroot on).
    void put_enumerated(std::uint32_t index, std::uint32_t nroot, bool ext = false) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_index(c, index, nroot, ext); });
    }
    // The next part of a general length; returns the units to write before the next call.
    std::uint32_t put_length_part(std::uint32_t remaining) noexcept {
        std::uint32_t units = 0;
        return run([&](kernel::UperOut &c) { return uper_rules::put_length_part(c, remaining, units); }) ? units : 0;
    }
    // Bit string of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
    void put_bit_string(std::span<const std::uint8_t> bits, std::uint32_t nbits, Size size) noexcept {
        if (bits.size() < (static_cast<std::uint64_t>(nbits) + 7) / 8) return refuse(Refusal::argument);
        run([&](kernel::UperOut &c) {
            return uper_rules::put_bit_string(c, bits.data(), nbits, size.lb, size.ub, size.ext);
        });
    }
    // Octet string under a size constraint.
    void put_octet_string(std::span<const std::uint8_t> octets, Size size) noexcept {
        run([&](kernel::UperOut &c) {
            return uper_rules::put_octet_string(c, octets.data(), detail::count32(octets.size()), size.lb, size.ub,
                                                size.ext);
        });
    }
    // Known-multiplier character strings and UTF8String.
    void put_ia5_string(std::string_view s, Size size) noexcept { put_chars<uper_rules::Ia5>(s, size); }
    void put_visible_string(std::string_view s, Size size) noexcept { put_chars<uper_rules::Visible>(s, size); }
    void put_numeric_string(std::string_view s, Size size) noexcept { put_chars<uper_rules::Numeric>(s, size); }
    void put_utf8_string(std::string_view s) noexcept {
        run([&](kernel::UperOut &c) {
            return uper_rules::put_utf8_string(c, reinterpret_cast<const std::uint8_t *>(s.data()),
                                               detail::count32(s.size()));
        });
    }
    // SEQUENCE / SET preamble: the extension bit when `ext`, then `noptional` presence bits.
    void put_preamble(bool ext, bool extended, std::span<const std::uint8_t> presence,
                      std::uint32_t noptional) noexcept {
        if (presence.size() < (static_cast<std::uint64_t>(noptional) + 7) / 8) return refuse(Refusal::argument);
        run([&](kernel::UperOut &c) { return uper_rules::put_preamble(c, ext, extended, presence.data(), noptional); });
    }
    // Extension-addition bitmap of `n` additions.
    void put_extension_bitmap(std::span<const std::uint8_t> present, std::uint32_t n) noexcept {
        if (present.size() < (static_cast<std::uint64_t>(n) + 7) / 8) return refuse(Refusal::argument);
        run([&](kernel::UperOut &c) { return uper_rules::put_extension_bitmap(c, present.data(), n); });
    }
    // SEQUENCE OF / SET OF count; returns the components to write now, and `more` is true
    // after a fragment header: the rest follows through put_length_part (see uper_put_count).
    std::uint32_t put_count(std::uint32_t n, Size size, bool &more) noexcept {
        std::uint32_t part = 0;
        bool m = false;
        const bool done =
            run([&](kernel::UperOut &c) { return uper_rules::put_count(c, n, size.lb, size.ub, size.ext, part, m); });
        more = done && m;
        return done ? part : 0;
    }
    // A count written whole: one that needs fragments (16K components or more in the
    // general form) is refused (argument), as get_count(Size) refuses one.
    std::uint32_t put_count(std::uint32_t n, Size size) noexcept {
        std::uint32_t part = 0;
        return run([&](kernel::UperOut &c) {
                   return uper_rules::put_count_whole(c, n, size.lb, size.ub, size.ext, part);
               })
                   ? part
                   : 0;
    }
    // CHOICE index (root 0..nroot-1, extension alternatives from nroot on).
    void put_choice_index(std::uint32_t index, std::uint32_t nroot, bool ext = false) noexcept {
        run([&](kernel::UperOut &c) { return uper_rules::put_index(c, index, nroot, ext); });
    }
    // Open type holding the complete encoding written by `inner` (another writer).
    void put_open_type(const Writer &inner) noexcept {
        if (&inner == this) return refuse(Refusal::argument);
        const ASN1_Stream &in = inner.s_;
        run([&](kernel::UperOut &c) { return uper_rules::put_open_type(c, in.buf, in.consumed); });
    }
    // Open type holding `octets` (a complete encoding).
    void put_open_octets(std::span<const std::uint8_t> octets) noexcept {
        run([&](kernel::UperOut &c) {
            return uper_rules::put_open_octets(c, octets.data(), detail::count32(octets.size()));
        });
    }
    // Ends a complete encoding; returns its octets (an empty one becomes 00).
    std::uint32_t complete() noexcept {
        std::uint32_t octets = 0;
        return run([&](kernel::UperOut &c) { return uper_rules::complete_encoding(c, octets); }) ? octets : 0;
    }

private:
    static std::span<std::uint8_t> zeroed(std::span<std::uint8_t> out) noexcept {
        if (!out.empty()) std::memset(out.data(), 0, out.size());
        return out;
    }
    // Takes the record up again when native() has handed it out (a C call may have moved it).
    LIBASN1_INLINE void take_up() noexcept {
        if (lent_) [[unlikely]]
            cur_ = kernel::UperOut(s_, cur_.traced());
    }
    // A standard form: all or nothing. On refusal the cursor is taken up again from the
    // record, which the last accepted member left current. True when accepted.
    template <class Rule>
    LIBASN1_INLINE bool run(Rule &&rule) noexcept {
        take_up();
        if (const kernel::Why w = rule(cur_); w != kernel::Why::none) [[unlikely]] {
            cur_ = kernel::UperOut(s_, cur_.traced());
            refuse(w);
            return false;
        }
        cur_.commit(s_);
        return true;
    }
    // A compact form: keeps what it wrote, refused or not (as the C function does).
    template <class Rule>
    LIBASN1_INLINE void keep(Rule &&rule) noexcept {
        take_up();
        const kernel::Why w = rule(cur_);
        if (cur_.consumed() != s_.consumed) cur_.commit(s_);
        if (w != kernel::Why::none) [[unlikely]]
            refuse(w);
    }
    template <class A>
    void put_chars(std::string_view s, Size size) noexcept {
        run([&](kernel::UperOut &c) {
            return uper_rules::put_chars<A>(c, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext);
        });
    }

    kernel::UperOut cur_;
};

// Reads UPER fields from a span; never writes to it. Pass a span of exactly the message:
// every bit of it can be read, the first bit past it is refused (out_of_room), and no
// octet outside it is touched.
//
// Like the Writer, every member runs the rule the C function runs, inline on a cursor kept
// between calls, and leaves the record as the C call would. A refused read moves nothing,
// copies nothing and returns 0; reason() names the cause: out_of_room for a truncated
// message, constraint for a value, length or count the constraint (or the destination
// given) does not allow, malformed for an encoding no X.691 writer produces, argument for
// a request no octets can meet. The trace level is read when the reader binds its span.
class Reader : public detail::StreamBase {
public:
    explicit Reader(std::span<const std::uint8_t> in) noexcept {
        // The C API takes a non-const buffer for both directions; readers only read it.
        if (!in.empty()) uper_init_stream(&s_, const_cast<std::uint8_t *>(in.data()), detail::bound_bits(in.size()));
        refuse_if_unbound();
        cur_ = kernel::UperIn(s_);
    }

    // True when no bit is left to read.
    [[nodiscard]] bool at_end() const noexcept { return remaining_bits() == 0; }
    // Bits left to read, up to the end of the span.
    [[nodiscard]] std::uint32_t remaining() const noexcept { return remaining_bits(); }
    // Moves `bits` on without reading them, all or nothing: past the end of the span it
    // is refused (out_of_room) and nothing moves. Returns true when it moved.
    bool skip(std::uint32_t bits) noexcept {
        return run([&](kernel::UperIn &c) {
            if (!c.fits(bits)) return kernel::Why::room;
            c.skip(bits);
            return kernel::Why::none;
        });
    }

    // Reads `nbits` (0..64) bits; 0 when refused.
    [[nodiscard]] std::uint64_t get_bits(std::uint32_t nbits) noexcept {
        std::uint64_t v = 0;
        return run([&](kernel::UperIn &c) { return kernel::get_bits(c, nbits, v); }) ? v : 0;
    }
    // Reads `nbits` bits, reversed (the first bit on the wire becomes bit 0).
    [[nodiscard]] std::uint64_t get_bits_reverse(std::uint32_t nbits) noexcept {
        std::uint64_t v = 0;
        return run([&](kernel::UperIn &c) { return kernel::get_bits_reverse(c, nbits, v); }) ? v : 0;
    }
    // Reads out.size() octets into `out`; returns that count, 0 when refused.
    [[nodiscard]] std::uint32_t get_bytes(std::span<std::uint8_t> out) noexcept {
        std::uint32_t got = 0;
        return run([&](kernel::UperIn &c) {
                   return kernel::get_bytes(c, out.data(), detail::count32(out.size()), got);
               })
                   ? got
                   : 0;
    }
    // Reads a preamble of `noptions` optional fields, with a marker bit when `extensible`.
    std::uint32_t get_extension(ASN1_Extension &ext, std::uint32_t noptions, bool extensible) noexcept {
        std::uint32_t fields = 0;
        keep([&](kernel::UperIn &c) {
            return uper_rules::get_extension(c, ext, noptions, extensible ? 1u : 0u, fields);
        });
        return fields;
    }
    // Reads an extension length field (when ext's marker is set).
    std::uint32_t get_ext_length(ASN1_Extension &ext) noexcept {
        std::uint32_t len = 0;
        keep([&](kernel::UperIn &c) { return uper_rules::get_ext_length(c, ext, len); });
        return len;
    }
    // Skips ext.length bits of extension additions; returns the bits skipped. A skip past
    // the end of the span is refused (out_of_room): nothing moves, the result is 0.
    std::uint32_t get_ext_skip(const ASN1_Extension &ext) noexcept {
        std::uint32_t skipped = 0;
        return run([&](kernel::UperIn &c) { return uper_rules::skip_extension(c, ext, skipped); }) ? skipped : 0;
    }
    // Reads an octet string with the size constraint min..max into `out`; returns the
    // octets read. `out` must hold `max` octets, else the read is refused (argument). A
    // length above `max` is refused as `constraint`.
    [[nodiscard]] std::uint32_t get_octet_string(std::span<std::uint8_t> out, std::uint32_t min,
                                                 std::uint32_t max) noexcept {
        if (out.size() < max) {
            refuse(Refusal::argument);
            return 0;
        }
        std::uint32_t got = 0;
        keep([&](kernel::UperIn &c) { return uper_rules::get_octet_stream(c, out.data(), min, max, got); });
        return got;
    }
    // Reads a bit string of `max` bits into `bs`; returns `max`.
    std::uint64_t get_bitstream(ASN1_BitStream &bs, std::uint32_t max) noexcept {
        std::uint32_t result = 0;
        keep([&](kernel::UperIn &c) { return uper_rules::get_bitstream(c, bs, max, result); });
        return result;
    }

    // ---- standard X.691 forms
    // Each has the meaning of the uper_x691.h function of the same name. Destination spans
    // give the room: a value longer than the span is refused (constraint, nothing copied).

    [[nodiscard]] std::int64_t get_int(std::int64_t lb, std::int64_t ub) noexcept {
        return get<std::int64_t>([&](kernel::UperIn &c, std::int64_t &v) { return uper_rules::get_int(c, lb, ub, v); });
    }
    [[nodiscard]] std::uint64_t get_uint(std::uint64_t lb, std::uint64_t ub) noexcept {
        return get<std::uint64_t>(
            [&](kernel::UperIn &c, std::uint64_t &v) { return uper_rules::get_uint(c, lb, ub, v); });
    }
    [[nodiscard]] std::int64_t get_semi_int(std::int64_t lb) noexcept {
        return get<std::int64_t>([&](kernel::UperIn &c, std::int64_t &v) { return uper_rules::get_semi_int(c, lb, v); });
    }
    [[nodiscard]] std::uint64_t get_semi_uint(std::uint64_t lb) noexcept {
        return get<std::uint64_t>(
            [&](kernel::UperIn &c, std::uint64_t &v) { return uper_rules::get_semi_uint(c, lb, v); });
    }
    [[nodiscard]] std::int64_t get_unconstrained_int() noexcept {
        return get<std::int64_t>(
            [&](kernel::UperIn &c, std::int64_t &v) { return uper_rules::get_unconstrained_int(c, v); });
    }
    [[nodiscard]] std::int64_t get_int_ext(std::int64_t lb, std::int64_t ub) noexcept {
        return get<std::int64_t>(
            [&](kernel::UperIn &c, std::int64_t &v) { return uper_rules::get_int_ext(c, lb, ub, v); });
    }
    [[nodiscard]] std::uint64_t get_small_number() noexcept {
        return get<std::uint64_t>([&](kernel::UperIn &c, std::uint64_t &v) { return uper_rules::get_small_number(c, v); });
    }
    [[nodiscard]] bool get_boolean() noexcept {
        return get<bool>([&](kernel::UperIn &c, bool &v) { return uper_rules::get_boolean(c, v); });
    }
    [[nodiscard]] std::uint32_t get_enumerated(std::uint32_t nroot, bool ext = false) noexcept {
        return get<std::uint32_t>(
            [&](kernel::UperIn &c, std::uint32_t &v) { return uper_rules::get_index(c, nroot, ext, v); });
    }
    // The next part of a general length; `more` is true after a fragment header.
    [[nodiscard]] std::uint32_t get_length_part(bool &more) noexcept {
        std::uint32_t units = 0;
        bool m = false;
        const bool done = run([&](kernel::UperIn &c) { return uper_rules::get_length_part(c, units, m); });
        more = done && m;
        return done ? units : 0;
    }
    // Bit string into `out` (room for 8 x out.size() bits); returns its size in bits.
    [[nodiscard]] std::uint32_t get_bit_string(std::span<std::uint8_t> out, Size size) noexcept {
        const std::uint64_t bits = 8 * static_cast<std::uint64_t>(out.size());
        const std::uint32_t room = bits > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(bits);
        return get<std::uint32_t>([&](kernel::UperIn &c, std::uint32_t &n) {
            return uper_rules::get_bit_string(c, out.data(), room, size.lb, size.ub, size.ext, n);
        });
    }
    [[nodiscard]] std::uint32_t get_octet_string(std::span<std::uint8_t> out, Size size) noexcept {
        return get<std::uint32_t>([&](kernel::UperIn &c, std::uint32_t &n) {
            return uper_rules::get_octet_string(c, out.data(), detail::count32(out.size()), size.lb, size.ub, size.ext,
                                                n);
        });
    }
    // Character strings into `out`; return the characters read (no terminating 0).
    [[nodiscard]] std::uint32_t get_ia5_string(std::span<char> out, Size size) noexcept {
        return get_chars<uper_rules::Ia5>(out, size);
    }
    [[nodiscard]] std::uint32_t get_visible_string(std::span<char> out, Size size) noexcept {
        return get_chars<uper_rules::Visible>(out, size);
    }
    [[nodiscard]] std::uint32_t get_numeric_string(std::span<char> out, Size size) noexcept {
        return get_chars<uper_rules::Numeric>(out, size);
    }
    [[nodiscard]] std::uint32_t get_utf8_string(std::span<std::uint8_t> out) noexcept {
        return get<std::uint32_t>([&](kernel::UperIn &c, std::uint32_t &n) {
            return uper_rules::get_utf8_string(c, out.data(), detail::count32(out.size()), n);
        });
    }
    // SEQUENCE / SET preamble; returns the extension bit. A span shorter than the presence
    // bits is refused (argument).
    bool get_preamble(bool ext, std::span<std::uint8_t> presence, std::uint32_t noptional) noexcept {
        if (presence.size() < (static_cast<std::uint64_t>(noptional) + 7) / 8) {
            refuse(Refusal::argument);
            return false;
        }
        return get<bool>([&](kernel::UperIn &c, bool &extended) {
            return uper_rules::get_preamble(c, ext, presence.data(), noptional, extended);
        });
    }
    // Extension-addition bitmap into `present` (room for 8 x present.size() bits); returns
    // the count of additions the sender knows.
    [[nodiscard]] std::uint32_t get_extension_bitmap(std::span<std::uint8_t> present) noexcept {
        const std::uint64_t bits = 8 * static_cast<std::uint64_t>(present.size());
        const std::uint32_t room = bits > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(bits);
        return get<std::uint32_t>([&](kernel::UperIn &c, std::uint32_t &n) {
            return uper_rules::get_extension_bitmap(c, present.data(), room, n);
        });
    }
    // SEQUENCE OF / SET OF count; `more` is true after a fragment header.
    [[nodiscard]] std::uint32_t get_count(Size size, bool &more) noexcept {
        std::uint32_t n = 0;
        bool m = false;
        const bool done =
            run([&](kernel::UperIn &c) { return uper_rules::get_count(c, size.lb, size.ub, size.ext, n, m); });
        more = done && m;
        return done ? n : 0;
    }
    // A count the caller takes whole: a fragment header (16K components or more) is refused
    // (argument: get_count(Size, bool &) reads one).
    [[nodiscard]] std::uint32_t get_count(Size size) noexcept {
        return get<std::uint32_t>([&](kernel::UperIn &c, std::uint32_t &n) {
            bool more = false;
            const kernel::Why w = uper_rules::get_count(c, size.lb, size.ub, size.ext, n, more);
            return w == kernel::Why::none && more ? kernel::Why::argument : w;
        });
    }
    [[nodiscard]] std::uint32_t get_choice_index(std::uint32_t nroot, bool ext = false) noexcept {
        return get<std::uint32_t>(
            [&](kernel::UperIn &c, std::uint32_t &v) { return uper_rules::get_index(c, nroot, ext, v); });
    }
    // A reader over exactly the next open type's octets, in place; this reader moves past
    // them. When refused, the returned reader starts refused with the same reason.
    [[nodiscard]] Reader get_open_type() noexcept {
        std::uint32_t len = 0, start_bit = 0;
        const std::uint8_t *start = nullptr;
        kernel::Why why = kernel::Why::none;
        const bool done = run([&](kernel::UperIn &c) {
            why = uper_rules::get_open_type(c, len, start, start_bit);
            return why;
        });
        Reader inner;
        if (done) {
            inner.s_ = uper_rules::open_view(start, start_bit, len);
            inner.cur_ = kernel::UperIn(inner.s_, cur_.traced());
        } else {
            inner.refuse(why);
        }
        return inner;
    }

private:
    Reader() noexcept = default;

    LIBASN1_INLINE void take_up() noexcept {
        if (lent_) [[unlikely]]
            cur_ = kernel::UperIn(s_, cur_.traced());
    }
    // A standard form: the cursor is kept only when the rule accepted; on refusal it is
    // taken up again from the record, which the last accepted member left current.
    template <class Rule>
    LIBASN1_INLINE bool run(Rule &&rule) noexcept {
        take_up();
        if (const kernel::Why w = rule(cur_); w != kernel::Why::none) [[unlikely]] {
            cur_ = kernel::UperIn(s_, cur_.traced());
            refuse(w);
            return false;
        }
        cur_.commit(s_);
        return true;
    }
    // The same for a rule that gives one value: 0 when refused.
    template <class T, class Rule>
    LIBASN1_INLINE T get(Rule &&rule) noexcept {
        T v{};
        return run([&](kernel::UperIn &c) { return rule(c, v); }) ? v : T{};
    }
    // A compact form: keeps what it read, refused or not (as the C function does).
    template <class Rule>
    LIBASN1_INLINE void keep(Rule &&rule) noexcept {
        take_up();
        const kernel::Why w = rule(cur_);
        if (cur_.consumed() != s_.consumed) cur_.commit(s_);
        if (w != kernel::Why::none) [[unlikely]]
            refuse(w);
    }
    template <class A>
    std::uint32_t get_chars(std::span<char> out, Size size) noexcept {
        return get<std::uint32_t>([&](kernel::UperIn &c, std::uint32_t &n) {
            return uper_rules::get_chars<A>(c, out.data(), detail::count32(out.size()), size.lb, size.ub, size.ext, n);
        });
    }

    kernel::UperIn cur_;
};

}  // namespace uper

static_assert(std::is_trivially_copyable_v<uper::Writer> && std::is_trivially_copyable_v<uper::Reader>);

}  // namespace asn1

#endif  // LIBASN1_ASN1_UPER_HPP
