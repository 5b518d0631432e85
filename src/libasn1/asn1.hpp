// asn1.hpp - the C++20 layer of libasn1 (header only).
//
// One writer and one reader type per codec: asn1::uper::Writer / Reader (asn1_uper.hpp) and
// asn1::oer::Writer / Reader (asn1_oer.hpp), both included here. Each binds a std::span
// and runs the same wire rules as the C function of the same name (uper_rules.hpp,
// oer_rules.hpp, on the cursors of asn1_kernel.hpp), inline: the cursor stays in the object
// between calls, so a writer or reader local to a function keeps it in registers. After
// every member the stream is in the state the C calls would have left it in: the same
// octets, `ptr`, `bit`, `consumed` and `error`. What the layer adds is what a span makes
// possible:
//
//   - the bound comes from the span, so no transfer reaches past it: 8 x size + 1 bits for
//     a writer and for a reader (the bound rule of asn1common.h), so that a writer can fill
//     every bit of its span and a reader reads every bit of a span of exactly the message
//     and refuses the first bit past it (at most 65535);
//   - the UPER writer zeroes its span when it binds it (UPER writers OR bits in);
//   - the octet-string readers check that the target span holds `max` octets;
//   - an empty span yields a stream that starts refused (ok() is false), but for the OER
//     Reader, for which it is the complete encoding of a value of no octets;
//   - reason() tells why the first refusal happened, and readers have at_end(),
//     remaining() and skip().
//
// A refusal shows as in C: the stream's error flag is set (ok() turns false, sticky),
// nothing moves and readers return 0. Check ok() after a composite, not after each call.
//
// The trace level (asn1_set_debug) is read when a writer or reader binds its span.
//
// The C API stays the primary interface; native() gives the bound ASN1_Stream for any
// C call that has no member here, and C calls and members can be mixed on it.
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

#include "asn1_kernel.hpp"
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

// Tag for a Reader that also accepts the non-minimal forms some deployed encoders write
// (asn1_set_lenient in asn1common.h says which); without it a Reader follows the process-wide
// switch, which is off by default.
struct lenient_t {
    explicit lenient_t() = default;
};
inline constexpr lenient_t lenient{};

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

// Binds `p` to `s` with a bound of `max` bits and the codec's `align` (0 UPER, 2 OER), as
// uper_init_stream() / oer_init_stream() do (ignored for a null `p` or a `max` of 0),
// inline: the record is the class's, and its address must reach no call.
[[gnu::always_inline]] inline void bind_record(ASN1_Stream &s, std::uint8_t *p, std::uint32_t max,
                                               std::uint8_t align) noexcept {
    if (p == nullptr || max == 0) return;
    s.buf = p;
    s.ptr = p;
    s.align = align;
    s.error = 0;
    s.bit = 0;
    s.max = static_cast<std::uint16_t>(max);
    s.consumed = 0;
}

// A span length as the C API's 32-bit count (longer runs are refused by the bound anyway).
constexpr std::uint32_t count32(std::size_t n) noexcept {
    return n > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(n);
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
    // The bound C record, for C calls that have no member here. The record is always up
    // to date; once it has been handed out, each member takes it up again before it runs,
    // so C calls and members can be mixed in any order.
    [[nodiscard]] ASN1_Stream *native() noexcept {
        lent_ = true;
        return &s_;
    }
    [[nodiscard]] const ASN1_Stream *native() const noexcept { return &s_; }

protected:
    StreamBase() noexcept = default;
    StreamBase(const StreamBase &) noexcept = default;
    // Assigning a copy (going back to a bookmark) keeps the mark that the record was handed
    // out: a pointer from native() may still be in use, so members go on taking it up first.
    StreamBase &operator=(const StreamBase &o) noexcept {
        const bool lent = lent_ || o.lent_;
        s_ = o.s_;
        reason_ = o.reason_;
        lent_ = lent;
        return *this;
    }
    ~StreamBase() = default;

    // Refuses on the layer's own account: error set, `r` recorded if it is the first.
    // (Always inline: a call would hand this object's address out, and a member's cursor
    // seen from outside is kept in memory for the whole message, not only on that path.)
    [[gnu::always_inline]] void refuse(Refusal r) noexcept {
        if (s_.error == 0) reason_ = r;
        s_.error = 1;
    }
    // Refuses with the reason a wire rule gave (the two enumerations share their values).
    [[gnu::always_inline]] void refuse(kernel::Why w) noexcept { refuse(static_cast<Refusal>(w)); }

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
    // native() handed the record out (or a writer was copied): members take it up first.
    mutable bool lent_ = false;
};

static_assert(static_cast<Refusal>(kernel::Why::room) == Refusal::out_of_room &&
              static_cast<Refusal>(kernel::Why::constraint) == Refusal::constraint &&
              static_cast<Refusal>(kernel::Why::malformed) == Refusal::malformed &&
              static_cast<Refusal>(kernel::Why::argument) == Refusal::argument);

}  // namespace detail

}  // namespace asn1

#include "asn1_oer.hpp"
#include "asn1_uper.hpp"

#endif  // LIBASN1_ASN1_HPP
