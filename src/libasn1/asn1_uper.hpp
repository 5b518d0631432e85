// asn1_uper.hpp - the UPER classes of the C++ layer; include <libasn1/asn1.hpp>, which
// includes this header.
#ifndef LIBASN1_ASN1_UPER_HPP
#define LIBASN1_ASN1_UPER_HPP

#include <type_traits>
#include "asn1.hpp"

#include "uper_rules.hpp"
#include "uper_rules_inline.hpp"

namespace asn1 {

// ---- UPER -------------------------------------------------------------------------

namespace uper {

// Every member is inlined, with every call in it that can be (the cursor's cold trace paths
// too): a call left out of line would see the address of the object, which then could not
// stay in registers.
#define LIBASN1_MEMBER [[gnu::always_inline, gnu::flatten]] inline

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
//
// The cursor keeps copies of the octets under it. A copy of a writer is a bookmark all the
// same: once copied, the copy and the original take the record up again before each of
// their members (as after native()), so either can go on writing, as a copied C record can.
class Writer : public detail::StreamBase {
public:
    Writer(const Writer &o) noexcept : StreamBase(o), cur_(o.cur_) { lent_ = o.lent_ = true; }
    Writer &operator=(const Writer &o) noexcept {
        StreamBase::operator=(o);
        cur_ = o.cur_;
        lent_ = o.lent_ = true;
        return *this;
    }
    ~Writer() = default;

    // Zeroes `out` and binds it with a bound of 8 x out.size() + 1 bits.
    // The cursor knows the span is zero and loads nothing of its first two words.
    LIBASN1_MEMBER explicit Writer(std::span<std::uint8_t> out) noexcept : Writer(zeroed(out), prezeroed) {
        cur_.start_zeroed();
    }
    // Binds `out`, which the caller has zeroed, without clearing it.
    LIBASN1_MEMBER Writer(std::span<std::uint8_t> out, prezeroed_t) noexcept {
        detail::bind_record(s_, out.data(), detail::bound_bits(out.size()), 0);
        refuse_if_unbound();
        cur_ = take_bound(s_, kernel::uper_tracer_on());
    }

    // Writes the low `nbits` (0..64) bits of `value` (more than 64: ignored, as in C).
    LIBASN1_MEMBER void put_bits(std::uint64_t value, std::uint32_t nbits) noexcept {
        const auto save = start();
        done(save, kernel::put_bits(cur_, value, nbits));
    }
    // Writes the octets of `octets` at the cursor (any bit offset).
    LIBASN1_MEMBER void put_bytes(std::span<const std::uint8_t> octets) noexcept {
        const auto save = start();
        done(save, uper_rules::put_run(cur_, octets.data(), detail::count32(octets.size())));
    }
    // Writes a preamble (marker bit, bitmap, extension length). May update `ext` (a record
    // without a marker gets `length` 0). A bitmap above 64 fields is refused (argument);
    // the other fields are written all the same, as in C.
    LIBASN1_MEMBER void put_extension(ASN1_Extension &ext) noexcept {
        start();
        keep(uper_rules::inl::put_extension(cur_, ext));
    }
    // Writes an octet string of octets.size() octets with the size constraint min..max.
    LIBASN1_MEMBER void put_octet_stream(std::span<const std::uint8_t> octets, std::uint32_t min,
                                         std::uint32_t max) noexcept {
        start();
        keep(uper_rules::inl::put_octet_stream(cur_, octets.data(), detail::count32(octets.size()), min, max));
    }
    // Writes a bit string of bs.max bits.
    LIBASN1_MEMBER void put_bitstream(const ASN1_BitStream &bs) noexcept {
        start();
        keep(uper_rules::inl::put_bitstream(cur_, bs));
    }

    // The octets written so far.
    [[nodiscard]] LIBASN1_MEMBER std::span<const std::uint8_t> written() const noexcept { return {s_.buf, size()}; }

    // ---- standard X.691 forms
    // Each has the meaning of the uper_x691.h function of the same name; a span shorter
    // than the count it is given with is refused (argument, nothing written).

    // Constrained whole number lb..ub (0 bits for a single value).
    LIBASN1_MEMBER void put_int(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        const auto save = start();
        done(save, uper_rules::put_int(cur_, v, lb, ub));
    }
    LIBASN1_MEMBER void put_uint(std::uint64_t v, std::uint64_t lb, std::uint64_t ub) noexcept {
        const auto save = start();
        done(save, uper_rules::put_uint(cur_, v, lb, ub));
    }
    // Semi-constrained whole number lb..MAX.
    LIBASN1_MEMBER void put_semi_int(std::int64_t v, std::int64_t lb) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_semi_int(cur_, v, lb));
    }
    LIBASN1_MEMBER void put_semi_uint(std::uint64_t v, std::uint64_t lb) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_semi_uint(cur_, v, lb));
    }
    // Unconstrained whole number.
    LIBASN1_MEMBER void put_unconstrained_int(std::int64_t v) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_unconstrained_int(cur_, v));
    }
    // Extensible constraint (lb..ub, ...).
    LIBASN1_MEMBER void put_int_ext(std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_int_ext(cur_, v, lb, ub));
    }
    // Normally small non-negative whole number.
    LIBASN1_MEMBER void put_small_number(std::uint64_t v) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_small_number(cur_, v));
    }
    LIBASN1_MEMBER void put_boolean(bool v) noexcept {
        const auto save = start();
        done(save, uper_rules::put_boolean(cur_, v));
    }
    // ENUMERATED by index (root 0..nroot-1) of a type that is not extensible.
    LIBASN1_MEMBER void put_enumerated(std::uint32_t index, std::uint32_t nroot) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_index(cur_, index, nroot, false, 0));
    }
    // ENUMERATED by index, extension items from nroot on when `ext`: an index of nroot +
    // nknown or more (past the extension items known) is refused (constraint).
    LIBASN1_MEMBER void put_enumerated(std::uint32_t index, std::uint32_t nroot, bool ext,
                                       std::uint32_t nknown) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_index(cur_, index, nroot, ext, nknown));
    }
    // The next part of a general length; returns the units to write before the next call.
    LIBASN1_MEMBER std::uint32_t put_length_part(std::uint32_t remaining) noexcept {
        const auto save = start();
        std::uint32_t units = 0;
        return done(save, uper_rules::inl::put_length_part(cur_, remaining, units)) ? units : 0;
    }
    // Bit string of `nbits` bits from `bits` (first bit in the top bit of bits[0]).
    LIBASN1_MEMBER void put_bit_string(std::span<const std::uint8_t> bits, std::uint32_t nbits, Size size) noexcept {
        if (bits.size() < (static_cast<std::uint64_t>(nbits) + 7) / 8) return refuse(Refusal::argument);
        const auto save = start();
        done(save, uper_rules::inl::put_bit_string(cur_, bits.data(), nbits, size.lb, size.ub, size.ext));
    }
    // Octet string under a size constraint.
    LIBASN1_MEMBER void put_octet_string(std::span<const std::uint8_t> octets, Size size) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_octet_string(cur_, octets.data(), detail::count32(octets.size()), size.lb,
                                                     size.ub, size.ext));
    }
    // Known-multiplier character strings and UTF8String.
    LIBASN1_MEMBER void put_ia5_string(std::string_view s, Size size) noexcept {
        put_text(uper_rules::Known<alpha::ia5>{}, s, size);
    }
    LIBASN1_MEMBER void put_visible_string(std::string_view s, Size size) noexcept {
        put_text(uper_rules::Known<alpha::visible>{}, s, size);
    }
    LIBASN1_MEMBER void put_numeric_string(std::string_view s, Size size) noexcept {
        put_text(uper_rules::Known<alpha::numeric>{}, s, size);
    }
    LIBASN1_MEMBER void put_printable_string(std::string_view s, Size size) noexcept {
        put_text(uper_rules::Known<alpha::printable>{}, s, size);
    }
    LIBASN1_MEMBER void put_bmp_string(std::u16string_view s, Size size) noexcept {
        put_text(uper_rules::Known<alpha::bmp>{}, s, size);
    }
    LIBASN1_MEMBER void put_universal_string(std::u32string_view s, Size size) noexcept {
        put_text(uper_rules::Known<alpha::universal>{}, s, size);
    }
    // Any known-multiplier string on the alphabet `a` (FROM included); its characters are
    // of a.width octets, so the view's character type must be that wide (else argument).
    LIBASN1_MEMBER void put_chars(const ASN1_Alphabet &a, std::string_view s, Size size) noexcept {
        put_text(uper_rules::Given{a}, s, size);
    }
    LIBASN1_MEMBER void put_chars(const ASN1_Alphabet &a, std::u16string_view s, Size size) noexcept {
        put_text(uper_rules::Given{a}, s, size);
    }
    LIBASN1_MEMBER void put_chars(const ASN1_Alphabet &a, std::u32string_view s, Size size) noexcept {
        put_text(uper_rules::Given{a}, s, size);
    }
    LIBASN1_MEMBER void put_utf8_string(std::string_view s) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_utf8_string(cur_, reinterpret_cast<const std::uint8_t *>(s.data()),
                                                    detail::count32(s.size())));
    }
    // SEQUENCE / SET preamble: the extension bit when `ext`, then `noptional` presence bits.
    LIBASN1_MEMBER void put_preamble(bool ext, bool extended, std::span<const std::uint8_t> presence,
                                     std::uint32_t noptional) noexcept {
        if (presence.size() < (static_cast<std::uint64_t>(noptional) + 7) / 8) return refuse(Refusal::argument);
        const auto save = start();
        done(save, uper_rules::inl::put_preamble(cur_, ext, extended, presence.data(), noptional));
    }
    // Extension-addition bitmap of `n` additions.
    LIBASN1_MEMBER void put_extension_bitmap(std::span<const std::uint8_t> present, std::uint32_t n) noexcept {
        if (present.size() < (static_cast<std::uint64_t>(n) + 7) / 8) return refuse(Refusal::argument);
        const auto save = start();
        done(save, uper_rules::inl::put_extension_bitmap(cur_, present.data(), n));
    }
    // SEQUENCE OF / SET OF count; returns the components to write now, and `more` is true
    // after a fragment header: the rest follows through put_length_part (see uper_put_count).
    LIBASN1_MEMBER std::uint32_t put_count(std::uint32_t n, Size size, bool &more) noexcept {
        const auto save = start();
        std::uint32_t part = 0;
        bool m = false;
        const bool ok = done(save, uper_rules::inl::put_count(cur_, n, size.lb, size.ub, size.ext, part, m));
        more = ok && m;
        return ok ? part : 0;
    }
    // A count written whole: one that needs fragments (16K components or more in the
    // general form) is refused (argument), as get_count(Size) refuses one.
    LIBASN1_MEMBER std::uint32_t put_count(std::uint32_t n, Size size) noexcept {
        const auto save = start();
        std::uint32_t part = 0;
        return done(save, uper_rules::inl::put_count_whole(cur_, n, size.lb, size.ub, size.ext, part)) ? part : 0;
    }
    // CHOICE index (root 0..nroot-1) of a type that is not extensible.
    LIBASN1_MEMBER void put_choice_index(std::uint32_t index, std::uint32_t nroot) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_index(cur_, index, nroot, false, 0));
    }
    // CHOICE index, extension alternatives from nroot on when `ext`, `nknown` of them known
    // (as put_enumerated).
    LIBASN1_MEMBER void put_choice_index(std::uint32_t index, std::uint32_t nroot, bool ext,
                                         std::uint32_t nknown) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_index(cur_, index, nroot, ext, nknown));
    }
    // Open type holding the complete encoding written by `inner` (another writer).
    LIBASN1_MEMBER void put_open_type(const Writer &inner) noexcept {
        if (&inner == this) return refuse(Refusal::argument);
        const ASN1_Stream in = inner.s_;
        const auto save = start();
        done(save, uper_rules::inl::put_open_type(cur_, in));
    }
    // Open type holding `octets` (a complete encoding).
    LIBASN1_MEMBER void put_open_octets(std::span<const std::uint8_t> octets) noexcept {
        const auto save = start();
        done(save, uper_rules::inl::put_open_octets(cur_, octets.data(), detail::count32(octets.size())));
    }
    // Ends a complete encoding; returns its octets (an empty one becomes 00).
    LIBASN1_MEMBER std::uint32_t complete() noexcept {
        const auto save = start();
        std::uint32_t octets = 0;
        return done(save, uper_rules::inl::complete_encoding(cur_, octets)) ? octets : 0;
    }

private:
    // A span of 8 to 16 octets (a small message and its spare octet) is cleared inline with
    // two 8-octet stores; the cursor, starting with zero copies, never loads them back.
    LIBASN1_INLINE static std::span<std::uint8_t> zeroed(std::span<std::uint8_t> out) noexcept {
        const std::size_t n = out.size();
        std::uint8_t *const p = kernel::opaque(out.data());
        if (n >= 8 && n <= 16) {
            std::memset(p, 0, 8);
            std::memset(p + (n - 8), 0, 8);
        } else if (n != 0) {
            std::memset(p, 0, n);
        }
        return out;
    }
    // A cursor taken up from a copy of the record, with every call in it inlined: a call
    // left out of line (the kernel's take-up of a record in an unusual state) sees the
    // address of the copy, never that of this object's record.
    [[gnu::always_inline, gnu::flatten]] static kernel::UperOut take(ASN1_Stream s,
                                                                     const kernel::UperTracer *trace) noexcept {
        return kernel::UperOut(s, trace);
    }
    // The same for the record just bound, read in place: a copy of it, read back through
    // wider loads than its stores, would stall.
    [[gnu::always_inline, gnu::flatten]] static kernel::UperOut take_bound(const ASN1_Stream &s,
                                                                           const kernel::UperTracer *trace) noexcept {
        if (kernel::UperOut::plain(s)) [[likely]]
            return kernel::UperOut::of_plain(s, trace);
        return take(s, trace);
    }
    // Begins a member: takes the record up again when native() has handed it out (a C call
    // may have moved it), and gives the cursor as it was before the member.
    LIBASN1_MEMBER kernel::UperOut start() noexcept {
        if (lent_) [[unlikely]]
            cur_ = take(s_, cur_.tracer());
        return cur_;
    }
    // Ends a standard form: all or nothing. On refusal the cursor is put back where it was
    // (the rule wrote nothing). True when accepted.
    LIBASN1_MEMBER bool done(const kernel::UperOut &save, kernel::Why w) noexcept {
        if (w != kernel::Why::none) [[unlikely]] {
            cur_.back_to(save);
            refuse(w);
            return false;
        }
        cur_.commit(s_);
        return true;
    }
    // Ends a compact form: it keeps what it wrote, refused or not (as the C function does).
    LIBASN1_MEMBER void keep(kernel::Why w) noexcept {
        if (cur_.consumed() != s_.consumed) cur_.commit(s_);
        if (w != kernel::Why::none) [[unlikely]]
            refuse(w);
    }
    template <class K, class Ch>
    LIBASN1_MEMBER void put_text(K k, std::basic_string_view<Ch> s, Size size) noexcept {
        if (k.a().width != sizeof(Ch)) return refuse(Refusal::argument);
        const auto save = start();
        done(save,
             uper_rules::inl::put_chars_on(cur_, k, s.data(), detail::count32(s.size()), size.lb, size.ub, size.ext));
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
    LIBASN1_MEMBER explicit Reader(std::span<const std::uint8_t> in) noexcept : Reader(in, kernel::lenient_on()) {}
    // A reader that also accepts the lenient forms (asn1common.h), whatever the process-wide
    // switch says.
    LIBASN1_MEMBER Reader(std::span<const std::uint8_t> in, lenient_t) noexcept : Reader(in, true) {}

    // True when no bit is left to read.
    [[nodiscard]] LIBASN1_MEMBER bool at_end() const noexcept { return remaining_bits() == 0; }
    // Bits left to read, up to the end of the span.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t remaining() const noexcept { return remaining_bits(); }
    // Moves `bits` on without reading them, all or nothing: past the end of the span it
    // is refused (out_of_room) and nothing moves. Returns true when it moved.
    LIBASN1_MEMBER bool skip(std::uint32_t bits) noexcept {
        const auto save = start();
        kernel::Why w = kernel::Why::room;
        if (cur_.fits(bits)) {
            cur_.skip(bits);
            w = kernel::Why::none;
        }
        return done(save, w);
    }

    // Reads `nbits` (0..64) bits; 0 when refused.
    [[nodiscard]] LIBASN1_MEMBER std::uint64_t get_bits(std::uint32_t nbits) noexcept {
        const auto save = start();
        std::uint64_t v = 0;
        return done(save, kernel::get_bits(cur_, nbits, v)) ? v : 0;
    }
    // Reads `nbits` bits, reversed (the first bit on the wire becomes bit 0).
    [[nodiscard]] LIBASN1_MEMBER std::uint64_t get_bits_reverse(std::uint32_t nbits) noexcept {
        const auto save = start();
        std::uint64_t v = 0;
        return done(save, kernel::get_bits_reverse(cur_, nbits, v)) ? v : 0;
    }
    // Reads out.size() octets into `out`; returns that count, 0 when refused.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_bytes(std::span<std::uint8_t> out) noexcept {
        const auto save = start();
        std::uint32_t got = 0;
        return done(save, uper_rules::get_run(cur_, out.data(), detail::count32(out.size()), got)) ? got : 0;
    }
    // Reads a preamble of `noptions` optional fields, with a marker bit when `extensible`.
    LIBASN1_MEMBER std::uint32_t get_extension(ASN1_Extension &ext, std::uint32_t noptions, bool extensible) noexcept {
        start();
        std::uint32_t fields = 0;
        keep(uper_rules::inl::get_extension(cur_, ext, noptions, extensible ? 1u : 0u, fields));
        return fields;
    }
    // Reads an extension length field (when ext's marker is set).
    LIBASN1_MEMBER std::uint32_t get_ext_length(ASN1_Extension &ext) noexcept {
        start();
        std::uint32_t len = 0;
        keep(uper_rules::inl::get_ext_length(cur_, ext, len));
        return len;
    }
    // Skips ext.length bits of extension additions; returns the bits skipped. A skip past
    // the end of the span is refused (out_of_room): nothing moves, the result is 0.
    LIBASN1_MEMBER std::uint32_t get_ext_skip(const ASN1_Extension &ext) noexcept {
        const auto save = start();
        std::uint32_t skipped = 0;
        return done(save, uper_rules::inl::skip_extension(cur_, ext, skipped)) ? skipped : 0;
    }
    // Reads an octet string with the size constraint min..max into `out`; returns the
    // octets read. `out` must hold `max` octets, else the read is refused (argument). A
    // length above `max` is refused as `constraint`.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_octet_stream(std::span<std::uint8_t> out, std::uint32_t min,
                                                                std::uint32_t max) noexcept {
        if (out.size() < max) {
            refuse(Refusal::argument);
            return 0;
        }
        start();
        std::uint32_t got = 0;
        keep(uper_rules::inl::get_octet_stream(cur_, out.data(), min, max, got));
        return got;
    }
    // Reads a bit string of `max` bits into `bs`; returns `max`.
    LIBASN1_MEMBER std::uint64_t get_bitstream(ASN1_BitStream &bs, std::uint32_t max) noexcept {
        start();
        std::uint32_t result = 0;
        keep(uper_rules::inl::get_bitstream(cur_, bs, max, result));
        return result;
    }

    // ---- standard X.691 forms
    // Each has the meaning of the uper_x691.h function of the same name. Destination spans
    // give the room: a value longer than the span is refused (constraint, nothing copied).

    [[nodiscard]] LIBASN1_MEMBER std::int64_t get_int(std::int64_t lb, std::int64_t ub) noexcept {
        const auto save = start();
        std::int64_t v = 0;
        return done(save, uper_rules::get_int(cur_, lb, ub, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint64_t get_uint(std::uint64_t lb, std::uint64_t ub) noexcept {
        const auto save = start();
        std::uint64_t v = 0;
        return done(save, uper_rules::get_uint(cur_, lb, ub, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::int64_t get_semi_int(std::int64_t lb) noexcept {
        const auto save = start();
        std::int64_t v = 0;
        return done(save, uper_rules::inl::get_semi_int(cur_, lb, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint64_t get_semi_uint(std::uint64_t lb) noexcept {
        const auto save = start();
        std::uint64_t v = 0;
        return done(save, uper_rules::inl::get_semi_uint(cur_, lb, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::int64_t get_unconstrained_int() noexcept {
        const auto save = start();
        std::int64_t v = 0;
        return done(save, uper_rules::inl::get_unconstrained_int(cur_, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::int64_t get_int_ext(std::int64_t lb, std::int64_t ub) noexcept {
        const auto save = start();
        std::int64_t v = 0;
        return done(save, uper_rules::inl::get_int_ext(cur_, lb, ub, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint64_t get_small_number() noexcept {
        const auto save = start();
        std::uint64_t v = 0;
        return done(save, uper_rules::inl::get_small_number(cur_, v)) ? v : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER bool get_boolean() noexcept {
        const auto save = start();
        bool v = false;
        return done(save, uper_rules::get_boolean(cur_, v)) && v;
    }
    // ENUMERATED of a type that is not extensible.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_enumerated(std::uint32_t nroot) noexcept {
        return get_enumerated(nroot, false, 0);
    }
    // Any extension index is accepted; *unknown (may be null) tells one at nroot + nknown or
    // beyond (an item this reader does not know).
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_enumerated(std::uint32_t nroot, bool ext, std::uint32_t nknown,
                                                              bool *unknown = nullptr) noexcept {
        const auto save = start();
        std::uint32_t v = 0;
        bool u = false;
        const bool ok = done(save, uper_rules::inl::get_index(cur_, nroot, ext, nknown, v, u));
        if (unknown != nullptr) *unknown = ok && u;
        return ok ? v : 0;
    }
    // The next part of a general length; `more` is true after a fragment header.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_length_part(bool &more) noexcept {
        const auto save = start();
        std::uint32_t units = 0;
        bool m = false;
        const bool ok = done(save, uper_rules::inl::get_length_part(cur_, units, m));
        more = ok && m;
        return ok ? units : 0;
    }
    // Bit string into `out` (room for 8 x out.size() bits); returns its size in bits.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_bit_string(std::span<std::uint8_t> out, Size size) noexcept {
        const std::uint64_t bits = 8 * static_cast<std::uint64_t>(out.size());
        const std::uint32_t room = bits > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(bits);
        if (overlapping(out.data(), out.size())) [[unlikely]]
            return through_c([=](ASN1_Stream *t, ASN1_Refusal *w) {
                return uper_get_bit_string(t, out.data(), room, size.lb, size.ub, size.ext ? 1u : 0u, w);
            });
        const auto save = start();
        std::uint32_t n = 0;
        return done(save, uper_rules::inl::get_bit_string(cur_, out.data(), room, size.lb, size.ub, size.ext, n)) ? n
                                                                                                                  : 0;
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_octet_string(std::span<std::uint8_t> out, Size size) noexcept {
        if (overlapping(out.data(), out.size())) [[unlikely]]
            return through_c([=](ASN1_Stream *t, ASN1_Refusal *w) {
                return uper_get_octet_string(t, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                             size.ext ? 1u : 0u, w);
            });
        const auto save = start();
        std::uint32_t n = 0;
        return done(save, uper_rules::inl::get_octet_string(cur_, out.data(), detail::count32(out.size()), size.lb,
                                                            size.ub, size.ext, n))
                   ? n
                   : 0;
    }
    // Character strings into `out`; return the characters read (no terminating 0).
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_ia5_string(std::span<char> out, Size size) noexcept {
        return get_text(uper_rules::Known<alpha::ia5>{}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_visible_string(std::span<char> out, Size size) noexcept {
        return get_text(uper_rules::Known<alpha::visible>{}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_numeric_string(std::span<char> out, Size size) noexcept {
        return get_text(uper_rules::Known<alpha::numeric>{}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_printable_string(std::span<char> out, Size size) noexcept {
        return get_text(uper_rules::Known<alpha::printable>{}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_bmp_string(std::span<char16_t> out, Size size) noexcept {
        return get_text(uper_rules::Known<alpha::bmp>{}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_universal_string(std::span<char32_t> out, Size size) noexcept {
        return get_text(uper_rules::Known<alpha::universal>{}, out, size);
    }
    // Any known-multiplier string on the alphabet `a` (FROM included), into characters of
    // a.width octets (else argument).
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_chars(const ASN1_Alphabet &a, std::span<char> out,
                                                         Size size) noexcept {
        return get_text(uper_rules::Given{a}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_chars(const ASN1_Alphabet &a, std::span<char16_t> out,
                                                         Size size) noexcept {
        return get_text(uper_rules::Given{a}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_chars(const ASN1_Alphabet &a, std::span<char32_t> out,
                                                         Size size) noexcept {
        return get_text(uper_rules::Given{a}, out, size);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_utf8_string(std::span<std::uint8_t> out) noexcept {
        if (overlapping(out.data(), out.size())) [[unlikely]]
            return through_c([=](ASN1_Stream *t, ASN1_Refusal *w) {
                return uper_get_utf8_string(t, out.data(), detail::count32(out.size()), w);
            });
        const auto save = start();
        std::uint32_t n = 0;
        return done(save, uper_rules::inl::get_utf8_string(cur_, out.data(), detail::count32(out.size()), n)) ? n : 0;
    }
    // SEQUENCE / SET preamble; returns the extension bit. A span shorter than the presence
    // bits is refused (argument).
    LIBASN1_MEMBER bool get_preamble(bool ext, std::span<std::uint8_t> presence, std::uint32_t noptional) noexcept {
        if (presence.size() < (static_cast<std::uint64_t>(noptional) + 7) / 8) {
            refuse(Refusal::argument);
            return false;
        }
        if (overlapping(presence.data(), (static_cast<std::size_t>(noptional) + 7) / 8)) [[unlikely]]
            return through_c([=](ASN1_Stream *t, ASN1_Refusal *w) {
                       return uper_get_preamble(t, ext ? 1u : 0u, presence.data(), noptional, w);
                   }) != 0;
        const auto save = start();
        bool extended = false;
        return done(save, uper_rules::inl::get_preamble(cur_, ext, presence.data(), noptional, extended)) && extended;
    }
    // Extension-addition bitmap into `present` (room for 8 x present.size() bits); returns
    // the count of additions the sender knows.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_extension_bitmap(std::span<std::uint8_t> present) noexcept {
        const std::uint64_t bits = 8 * static_cast<std::uint64_t>(present.size());
        const std::uint32_t room = bits > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(bits);
        if (overlapping(present.data(), present.size())) [[unlikely]]
            return through_c(
                [&](ASN1_Stream *t, ASN1_Refusal *w) { return uper_get_extension_bitmap(t, present.data(), room, w); });
        const auto save = start();
        std::uint32_t n = 0;
        return done(save, uper_rules::inl::get_extension_bitmap(cur_, present.data(), room, n)) ? n : 0;
    }
    // SEQUENCE OF / SET OF count; `more` is true after a fragment header.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_count(Size size, bool &more) noexcept {
        const auto save = start();
        std::uint32_t n = 0;
        bool m = false;
        const bool ok = done(save, uper_rules::inl::get_count(cur_, size.lb, size.ub, size.ext, n, m));
        more = ok && m;
        return ok ? n : 0;
    }
    // A count the caller takes whole: a fragment header (16K components or more) is refused
    // (argument: get_count(Size, bool &) reads one).
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_count(Size size) noexcept {
        const auto save = start();
        std::uint32_t n = 0;
        bool more = false;
        kernel::Why w = uper_rules::inl::get_count(cur_, size.lb, size.ub, size.ext, n, more);
        if (w == kernel::Why::none && more) w = kernel::Why::argument;
        return done(save, w) ? n : 0;
    }
    // CHOICE index, as get_enumerated.
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_choice_index(std::uint32_t nroot) noexcept {
        return get_choice_index(nroot, false, 0);
    }
    [[nodiscard]] LIBASN1_MEMBER std::uint32_t get_choice_index(std::uint32_t nroot, bool ext, std::uint32_t nknown,
                                                                bool *unknown = nullptr) noexcept {
        const auto save = start();
        std::uint32_t v = 0;
        bool u = false;
        const bool ok = done(save, uper_rules::inl::get_index(cur_, nroot, ext, nknown, v, u));
        if (unknown != nullptr) *unknown = ok && u;
        return ok ? v : 0;
    }
    // The end of a complete encoding (uper_get_end): zero padding to the end of the octet
    // and no octet after it; a lone 00 at the start is the encoding of no bits and is read.
    // Refused as malformed.
    LIBASN1_MEMBER bool get_end() noexcept {
        const auto save = start();
        return done(save, uper_rules::inl::get_end(cur_));
    }
    // A reader over exactly the next open type's octets, in place; this reader moves past
    // them. When refused, the returned reader starts refused with the same reason.
    [[nodiscard]] LIBASN1_MEMBER Reader get_open_type() noexcept {
        std::uint32_t length = 0;
        return get_open_type(length);
    }
    // The same, giving the open type's length in octets (0 when refused).
    [[nodiscard]] LIBASN1_MEMBER Reader get_open_type(std::uint32_t &length) noexcept {
        length = 0;
        const auto save = start();
        std::uint32_t len = 0, start_bit = 0;
        const std::uint8_t *at = nullptr;
        const kernel::Why w = uper_rules::inl::get_open_type(cur_, len, at, start_bit);
        const kernel::UperTracer *const trace = cur_.tracer();
        const bool lenient = cur_.lenient();
        Reader inner;
        if (done(save, w)) {
            length = len;
            inner.s_ = uper_rules::open_view(at, start_bit, len);
            inner.cur_ = take(inner.s_, trace, lenient);
        } else {
            inner.refuse(w);
        }
        return inner;
    }

private:
    Reader() noexcept = default;

    // True when the `n` octets at `p` overlap the bound buffer. A destination there is read
    // into through the C function of the same meaning (which reads from a copy of the
    // buffer, as memmove would), on a copy of the record: the cursor's own path keeps no
    // such case, so it stays in registers.
    // (The cursor's bound buffer: the record's, once the cursor is taken up again after the
    // record was handed out.)
    [[nodiscard]] LIBASN1_MEMBER bool overlapping(const void *p, std::size_t n) noexcept {
        (void)start();
        return cur_.overlaps(p, n);
    }
    // (The C call runs in a static function on a copy of the record: nothing there sees
    // this object's address, so its cursor stays in registers on the common path.)
    struct CResult {
        ASN1_Stream s;
        ASN1_Refusal why;
        std::uint32_t value;
    };
    template <class Call>
    [[gnu::noinline, gnu::cold]] static CResult call_c(ASN1_Stream s, Call &call) noexcept {
        CResult r{s, ASN1_ACCEPTED, 0};
        r.value = call(&r.s, &r.why);
        return r;
    }
    // (The callers' lambdas capture by value: captured by reference, their arguments would
    // be stored to memory on the common path too.)
    template <class Call>
    LIBASN1_MEMBER std::uint32_t through_c(Call &&call) noexcept {
        start();
        const CResult r = call_c(s_, call);
        // A C reader moves the record's cursor and count together (its error flag is this
        // layer's), and nothing else of it: the record takes those three fields, and the
        // cursor follows by as many bits. (Taken up again, or the record copied whole, the
        // cursor's other state would no longer be known to stay as it was, and a whole
        // message's cursor would be kept in memory.)
        const auto moved = static_cast<std::uint16_t>(r.s.consumed - s_.consumed);
        s_.ptr = r.s.ptr;
        s_.bit = r.s.bit;
        s_.consumed = r.s.consumed;
        if (r.why != ASN1_ACCEPTED) refuse(static_cast<Refusal>(r.why));
        cur_.set_position(cur_.position() + moved);
        return r.value;
    }
    LIBASN1_MEMBER Reader(std::span<const std::uint8_t> in, bool lenient) noexcept {
        // The C API takes a non-const buffer for both directions; readers only read it.
        if (!in.empty())
            detail::bind_record(s_, const_cast<std::uint8_t *>(in.data()), detail::bound_bits(in.size()), 0);
        refuse_if_unbound();
        cur_ = take_bound(s_, kernel::uper_tracer_on(), lenient);
    }

    // As the Writer's: a cursor taken up with every call in it inlined, the start and the
    // end of a member.
    [[gnu::always_inline, gnu::flatten]] static kernel::UperIn take(ASN1_Stream s, const kernel::UperTracer *trace,
                                                                    bool lenient) noexcept {
        return kernel::UperIn(s, trace, lenient);
    }
    [[gnu::always_inline, gnu::flatten]] static kernel::UperIn take_bound(const ASN1_Stream &s,
                                                                          const kernel::UperTracer *trace,
                                                                          bool lenient) noexcept {
        if (kernel::UperIn::plain(s)) [[likely]]
            return kernel::UperIn::of_plain(s, trace, lenient);
        return take(s, trace, lenient);
    }
    // Gives the cursor's position, the one thing a refused rule on a reader moves: keeping
    // only that (not a copy of the cursor) keeps the copy out of memory.
    LIBASN1_MEMBER std::uint32_t start() noexcept {
        if (lent_) [[unlikely]]
            cur_ = take(s_, cur_.tracer(), cur_.lenient());
        return cur_.position();
    }
    // A standard form: the cursor is kept only when the rule accepted; on refusal it goes
    // back where it was.
    LIBASN1_MEMBER bool done(std::uint32_t save, kernel::Why w) noexcept {
        if (w != kernel::Why::none) [[unlikely]] {
            cur_.set_position(save);
            refuse(w);
            return false;
        }
        cur_.commit(s_);
        return true;
    }
    // A compact form: keeps what it read, refused or not (as the C function does).
    LIBASN1_MEMBER void keep(kernel::Why w) noexcept {
        if (cur_.consumed() != s_.consumed) cur_.commit(s_);
        if (w != kernel::Why::none) [[unlikely]]
            refuse(w);
    }
    template <class K, class Ch>
    LIBASN1_MEMBER std::uint32_t get_text(K k, std::span<Ch> out, Size size) noexcept {
        const ASN1_Alphabet &a = k.a();
        if (a.width != sizeof(Ch)) {
            refuse(Refusal::argument);
            return 0;
        }
        if (overlapping(out.data(), out.size_bytes())) [[unlikely]] {
            const ASN1_Alphabet *const pa = &a;
            return through_c([=](ASN1_Stream *t, ASN1_Refusal *w) {
                return uper_get_chars(t, pa, out.data(), detail::count32(out.size()), size.lb, size.ub,
                                      size.ext ? 1u : 0u, w);
            });
        }
        const auto save = start();
        std::uint32_t n = 0;
        return done(save, uper_rules::inl::get_chars_on(cur_, k, out.data(), detail::count32(out.size()), size.lb,
                                                        size.ub, size.ext, n))
                   ? n
                   : 0;
    }

    kernel::UperIn cur_;
};

#undef LIBASN1_MEMBER

}  // namespace uper

static_assert(std::is_nothrow_copy_constructible_v<uper::Writer> && std::is_nothrow_copy_assignable_v<uper::Writer>);
static_assert(std::is_nothrow_copy_constructible_v<uper::Reader> && std::is_nothrow_copy_assignable_v<uper::Reader>);

}  // namespace asn1

#endif  // LIBASN1_ASN1_UPER_HPP
