// asn1_kernel.hpp - the cursors every operation of both codecs is built on (C++20, header
// only). The C functions take a cursor up from their ASN1_Stream, run one wire rule on it
// and hand the stream back; the C++ layer (asn1.hpp) keeps its cursor between calls, so
// consecutive operations run inline with the state in registers. Either way the stream
// ends in the same state: same octets, same `ptr`, `bit`, `consumed` and `error`.
//
// Not an API of its own: the names here may change between versions. Include
// <libasn1/asn1.hpp>, <libasn1/uper.h> or <libasn1/oer.h> instead.
#ifndef LIBASN1_ASN1_KERNEL_HPP
#define LIBASN1_ASN1_KERNEL_HPP

#if !defined(__cplusplus) || __cplusplus < 202002L
#  error "libasn1/asn1_kernel.hpp needs C++20"
#endif

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "asn1common.h"
#include "oer.h"
#include "uper.h"

// LIBASN1_ASSERT(cond) checks an invariant the kernels rely on (window sizes, shift counts,
// room left). LIBASN1_DEBUG_ASSERTS turns it on (Debug and sanitizer builds); otherwise the
// condition is not even evaluated, so release code pays nothing.
#ifndef LIBASN1_ASSERT
#  ifdef LIBASN1_DEBUG_ASSERTS
#    define LIBASN1_ASSERT(cond) \
      ((cond) ? static_cast<void>(0) : ::asn1::kernel::assert_failed(#cond, __FILE__, __LINE__))
#  else
#    define LIBASN1_ASSERT(cond) static_cast<void>(sizeof(!(cond)))
#  endif
#endif

#define LIBASN1_INLINE [[gnu::always_inline]] inline

namespace asn1::kernel {

[[noreturn, gnu::cold]] inline void assert_failed(const char *cond, const char *file, int line) {
    std::fprintf(stderr, "libasn1: invariant `%s` broken at %s:%d\n", cond, file, line);
    std::abort();
}

// Why a wire rule refused. The C functions only set `error`; the C++ layer records the
// first reason of a stream (asn1::Refusal has the same values).
enum class Why : std::uint8_t {
    none,        // accepted
    room,        // the transfer would pass the bound (a truncated message)
    constraint,  // a value outside its constraint
    malformed,   // an encoding no writer of the form produces
    argument,    // a request that cannot be met whatever the octets
};

// The trace level (asn1common.h); read once when a cursor is taken up.
LIBASN1_INLINE bool trace_on() noexcept { return _asn1_debug_on_ != 0; }

// ---- big-endian access -----------------------------------------------------------------

LIBASN1_INLINE std::uint64_t load_be64(const std::uint8_t *p) noexcept {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}
LIBASN1_INLINE void store_be64(std::uint8_t *p, std::uint64_t v) noexcept {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}
LIBASN1_INLINE std::uint32_t load_be32(const std::uint8_t *p) noexcept {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    return v;
}
LIBASN1_INLINE void store_be32(std::uint8_t *p, std::uint32_t v) noexcept {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
    std::memcpy(p, &v, sizeof v);
}
LIBASN1_INLINE std::uint32_t load_be16(const std::uint8_t *p) noexcept {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
    return v;
}
LIBASN1_INLINE void store_be16(std::uint8_t *p, std::uint32_t v) noexcept {
    std::uint16_t x = static_cast<std::uint16_t>(v);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap16(x);
    std::memcpy(p, &x, sizeof x);
}

// The k octets (1..8) from `p` as the top 8k bits of a 64-bit number, read with at most
// two loads (for k of 3 and 5..7 the two overlap); no octet outside the k is touched.
LIBASN1_INLINE std::uint64_t load_window(const std::uint8_t *p, std::uint32_t k) noexcept {
    LIBASN1_ASSERT(k >= 1 && k <= 8);
    if (k == 8) return load_be64(p);
    if (k >= 4)
        return (static_cast<std::uint64_t>(load_be32(p)) << 32) |
               (static_cast<std::uint64_t>(load_be32(p + k - 4)) << (64 - 8 * k));
    if (k >= 2)
        return (static_cast<std::uint64_t>(load_be16(p)) << 48) |
               (static_cast<std::uint64_t>(load_be16(p + k - 2)) << (64 - 8 * k));
    return static_cast<std::uint64_t>(p[0]) << 56;
}

// Stores the top 8k bits of `w` into the k octets (1..8) from `p`, the mirror of
// load_window: overlapping octets receive the same value twice.
LIBASN1_INLINE void store_window(std::uint8_t *p, std::uint32_t k, std::uint64_t w) noexcept {
    LIBASN1_ASSERT(k >= 1 && k <= 8);
    if (k == 8) return store_be64(p, w);
    if (k >= 4) {
        store_be32(p, static_cast<std::uint32_t>(w >> 32));
        store_be32(p + k - 4, static_cast<std::uint32_t>(w >> (64 - 8 * k)));
    } else if (k >= 2) {
        store_be16(p, static_cast<std::uint32_t>(w >> 48));
        store_be16(p + k - 2, static_cast<std::uint32_t>(w >> (64 - 8 * k)));
    } else {
        p[0] = static_cast<std::uint8_t>(w >> 56);
    }
}

// Octets of the bound buffer of a stream bound with `max` bits: a transfer of k bits needs
// consumed + k < max, so the last accepted bit is bit max - 2 and the bound buffer is the
// first ceil((max - 1) / 8) octets of `buf`.
LIBASN1_INLINE std::uint32_t bound_octets(std::uint32_t max) noexcept { return (max + 6u) >> 3; }

// Octet offset of a stream's cursor, on addresses (a skip may have carried the cursor past
// the buffer, where pointer subtraction would not be defined).
LIBASN1_INLINE std::uintptr_t cursor_offset(const ASN1_Stream &s) noexcept {
    return reinterpret_cast<std::uintptr_t>(s.ptr) - reinterpret_cast<std::uintptr_t>(s.buf);
}

// ---- UPER ------------------------------------------------------------------------------

// The writing cursor of a UPER stream. Fields are ORed in (bits outside a field keep their
// values), and no octet outside the bound buffer is touched.
//
// A rule checks fits() for everything it will write before it writes anything, so that a
// refused operation writes nothing and moves nothing.
class UperOut {
public:
    UperOut() noexcept = default;
    // Takes up the state of `s`.
    explicit UperOut(const ASN1_Stream &s, bool trace = trace_on()) noexcept
        : buf_(s.buf), consumed_(s.consumed), max_(s.max), trace_(trace) {
        const std::uintptr_t off = cursor_offset(s);
        const std::uint32_t nb = bound_octets(max_);
        // A cursor outside the bound buffer (past it after a skip, or a record whose fields
        // disagree) has no room: every transfer is refused.
        pos_ = off < nb ? static_cast<std::uint32_t>(8 * off + s.bit) : 8 * nb;
        const std::uint32_t by_bits = consumed_ < max_ ? max_ - 1u - consumed_ : 0u;
        const std::uint32_t by_octets = 8 * nb > pos_ ? 8 * nb - pos_ : 0u;
        room_ = by_bits < by_octets ? by_bits : by_octets;
    }
    // Hands the state back to `s` (cursor and count; `error` is the caller's).
    void commit(ASN1_Stream &s) const noexcept {
        s.ptr = buf_ + (pos_ >> 3);
        s.bit = static_cast<std::uint16_t>(pos_ & 7u);
        s.consumed = static_cast<std::uint16_t>(consumed_);
    }

    // The stream record of this state (error 0).
    [[nodiscard]] ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = buf_;
        s.max = static_cast<std::uint16_t>(max_);
        commit(s);
        return s;
    }
    [[nodiscard]] bool traced() const noexcept { return trace_; }

    // True when `nbits` more bits can be written.
    [[nodiscard]] bool fits(std::uint64_t nbits) const noexcept { return nbits <= room_; }
    // Bits that can still be written.
    [[nodiscard]] std::uint32_t room() const noexcept { return room_; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return consumed_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }

    // Writes the low `n` (0..64) bits of `v`; fits(n) holds.
    void put(std::uint64_t v, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= 64 && n <= room_);
        if (n == 0) return;
        if (trace_) [[unlikely]]
            return traced_put(v, n);
        std::uint8_t *p = buf_ + (pos_ >> 3);
        const std::uint32_t sbit = pos_ & 7u, end = sbit + n;
        const std::uint64_t top = v << (64 - n);
        const std::uint32_t k = (end + 7) >> 3;  // octets holding field bits, 1..9
        if (k <= 8) {
            store_window(p, k, load_window(p, k) | (top >> sbit));
        } else {
            store_be64(p, load_be64(p) | (top >> sbit));
            p[8] = static_cast<std::uint8_t>(p[8] | ((top << (64 - sbit)) >> 56));
        }
        advance(n);
    }
    // Writes `n` octets from `src` at the cursor (any bit offset); fits(8n) holds.
    void put_octets(const std::uint8_t *src, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(8ull * n <= room_);
        for (std::uint32_t i = 0; i < n; ++i) put(src[i], 8);
    }

private:
    void advance(std::uint32_t n) noexcept {
        pos_ += n;
        consumed_ += n;
        room_ -= n;
    }
    // With tracing on, fields go through the traced C writer.
    [[gnu::cold, gnu::noinline]] void traced_put(std::uint64_t v, std::uint32_t n) noexcept {
        ASN1_Stream s{};
        s.buf = buf_;
        s.max = static_cast<std::uint16_t>(max_);
        commit(s);
        uper_put_bits_stream(&s, v, n);
        advance(n);
    }

    std::uint8_t *buf_ = nullptr;
    std::uint32_t pos_ = 0;       // bit position of the cursor from buf_
    std::uint32_t room_ = 0;      // bits that can still be written
    std::uint32_t consumed_ = 0;  // the stream's count
    std::uint32_t max_ = 0;       // the stream's bound
    bool trace_ = false;
};

// The reading cursor of a UPER stream. Never writes; reads no octet outside the bound
// buffer. A rule may read on and give up: the caller keeps the cursor only when the rule
// accepted, so a refusal moves nothing.
class UperIn {
public:
    UperIn() noexcept = default;
    explicit UperIn(const ASN1_Stream &s, bool trace = trace_on()) noexcept
        : buf_(s.buf), consumed_(s.consumed), max_(s.max), trace_(trace) {
        const std::uintptr_t off = cursor_offset(s);
        const std::uint32_t nb = bound_octets(max_);
        pos_ = off < nb ? static_cast<std::uint32_t>(8 * off + s.bit) : 8 * nb;
        const std::uint32_t by_bits = consumed_ < max_ ? max_ - 1u - consumed_ : 0u;
        const std::uint32_t by_octets = 8 * nb > pos_ ? 8 * nb - pos_ : 0u;
        room_ = by_bits < by_octets ? by_bits : by_octets;
    }
    void commit(ASN1_Stream &s) const noexcept {
        s.ptr = const_cast<std::uint8_t *>(buf_) + (pos_ >> 3);
        s.bit = static_cast<std::uint16_t>(pos_ & 7u);
        s.consumed = static_cast<std::uint16_t>(consumed_);
    }

    [[nodiscard]] ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = const_cast<std::uint8_t *>(buf_);
        s.max = static_cast<std::uint16_t>(max_);
        commit(s);
        return s;
    }
    [[nodiscard]] bool traced() const noexcept { return trace_; }

    [[nodiscard]] bool fits(std::uint64_t nbits) const noexcept { return nbits <= room_; }
    [[nodiscard]] std::uint32_t room() const noexcept { return room_; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return consumed_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }
    // The cursor octet and the offset 0..7 in it of the next bit (for in-place views).
    [[nodiscard]] const std::uint8_t *cursor() const noexcept { return buf_ + (pos_ >> 3); }
    [[nodiscard]] std::uint32_t bit() const noexcept { return pos_ & 7u; }

    // Reads `n` (0..64) bits; fits(n) holds.
    [[nodiscard]] std::uint64_t get(std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= 64 && n <= room_);
        if (n == 0) return 0;
        if (trace_) [[unlikely]]
            return traced_get(n);
        const std::uint8_t *p = buf_ + (pos_ >> 3);
        const std::uint32_t sbit = pos_ & 7u, end = sbit + n;
        const std::uint32_t k = (end + 7) >> 3;
        std::uint64_t w;
        if (k <= 8)
            w = load_window(p, k) << sbit;
        else
            w = (load_be64(p) << sbit) | (static_cast<std::uint64_t>(p[8]) >> (8 - sbit));
        advance(n);
        return w >> (64 - n);
    }
    // fits(n), then get(n) into `v`; false (nothing read) when it does not fit.
    [[nodiscard]] bool take(std::uint32_t n, std::uint64_t &v) noexcept {
        if (!fits(n)) return false;
        v = get(n);
        return true;
    }
    // Reads `n` octets into `dst` from the cursor (any bit offset); fits(8n) holds.
    void get_octets(std::uint8_t *dst, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(8ull * n <= room_);
        for (std::uint32_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(get(8));
    }
    // Moves `n` bits on without reading them; fits(n) holds.
    void skip(std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= room_);
        advance(n);
    }

private:
    void advance(std::uint32_t n) noexcept {
        pos_ += n;
        consumed_ += n;
        room_ -= n;
    }
    [[gnu::cold, gnu::noinline]] std::uint64_t traced_get(std::uint32_t n) noexcept {
        ASN1_Stream s{};
        s.buf = const_cast<std::uint8_t *>(buf_);
        s.max = static_cast<std::uint16_t>(max_);
        commit(s);
        const std::uint64_t v = uper_get_bits_stream(&s, n);
        advance(n);
        return v;
    }

    const std::uint8_t *buf_ = nullptr;
    std::uint32_t pos_ = 0;
    std::uint32_t room_ = 0;
    std::uint32_t consumed_ = 0;
    std::uint32_t max_ = 0;
    bool trace_ = false;
};

// ---- OER -------------------------------------------------------------------------------

// The writing cursor of an OER stream: whole octets at the cursor, assigned (not ORed). A
// rule checks room() for everything it will write before it writes anything. Octets past
// the ones an operation writes, inside the bound buffer, may be overwritten with scratch:
// the next operation writes over them.
class OerOut {
public:
    OerOut() noexcept = default;
    explicit OerOut(const ASN1_Stream &s) noexcept
        : buf_(s.buf), p_(s.ptr), consumed_(s.consumed), max_(s.max), bit_(s.bit) {
        const std::uintptr_t off = cursor_offset(s);
        const std::uint32_t nb = bound_octets(max_);
        left_ = s.buf != nullptr && s.ptr != nullptr && off < nb ? static_cast<std::uint32_t>(nb - off) : 0u;
    }
    void commit(ASN1_Stream &s) const noexcept {
        s.ptr = p_;
        s.bit = bit_;
        s.consumed = static_cast<std::uint16_t>(consumed_);
    }
    // The stream record of this state (error 0).
    [[nodiscard]] ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = buf_;
        s.max = static_cast<std::uint16_t>(max_);
        s.align = 2;
        commit(s);
        return s;
    }

    // Whole octets that can still be written: a transfer of n octets needs
    // consumed + 8n < max and room in the bound buffer. A cursor inside an octet (left there
    // by a bit skip) has none.
    [[nodiscard]] std::uint32_t room() const noexcept {
        const std::uint32_t by_count = consumed_ < max_ && bit_ == 0 ? (max_ - 1u - consumed_) / 8u : 0u;
        return by_count < left_ ? by_count : left_;
    }
    // Octets from the cursor to the end of the bound buffer (the value writer's test: a
    // value of `size` bits needs consumed + size < max and its octets in the buffer).
    [[nodiscard]] std::uint32_t left() const noexcept { return left_; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return consumed_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }

    // The low 8k bits (k = 1..8) of `v` as k big-endian octets, counted as `bits` bits of
    // the stream's count; k <= left() holds.
    void put_be(std::uint64_t v, std::uint32_t k, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(k >= 1 && k <= 8 && k <= left_);
        store_window(p_, k, v << (64 - 8 * k));
        move(k, bits);
    }
    void put_octet(std::uint32_t v) noexcept {
        LIBASN1_ASSERT(left_ >= 1);
        p_[0] = static_cast<std::uint8_t>(v);
        move(1, 8);
    }
    // `n` octets from `src`; n <= room() holds. `src` may overlap nothing the cursor writes.
    void put_octets(const std::uint8_t *src, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= left_);
        if (n != 0) std::memcpy(p_, src, n);
        move(n, 8 * n);
    }
    // The cursor octet, for rules that store a run in place (at most left() octets).
    [[nodiscard]] std::uint8_t *cursor() const noexcept { return p_; }
    // Moves `n` octets on, counted as `bits` bits; n <= left() holds.
    void move(std::uint32_t n, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(n <= left_);
        p_ += n;
        left_ -= n;
        consumed_ += bits;
    }

private:
    std::uint8_t *buf_ = nullptr;
    std::uint8_t *p_ = nullptr;
    std::uint32_t left_ = 0;  // octets from p_ to the end of the bound buffer
    std::uint32_t consumed_ = 0;
    std::uint32_t max_ = 0;
    std::uint16_t bit_ = 0;  // the record's bit offset, kept as it was
};

// The reading cursor of an OER stream. Never writes; reads no octet outside the bound
// buffer. The caller keeps the cursor only when the rule accepted.
class OerIn {
public:
    OerIn() noexcept = default;
    explicit OerIn(const ASN1_Stream &s) noexcept
        : buf_(s.buf), p_(s.ptr), consumed_(s.consumed), max_(s.max), bit_(s.bit) {
        const std::uintptr_t off = cursor_offset(s);
        const std::uint32_t nb = bound_octets(max_);
        left_ = s.buf != nullptr && s.ptr != nullptr && off < nb ? static_cast<std::uint32_t>(nb - off) : 0u;
    }
    void commit(ASN1_Stream &s) const noexcept {
        s.ptr = const_cast<std::uint8_t *>(p_);
        s.bit = bit_;
        s.consumed = static_cast<std::uint16_t>(consumed_);
    }
    [[nodiscard]] ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = const_cast<std::uint8_t *>(buf_);
        s.max = static_cast<std::uint16_t>(max_);
        s.align = 2;
        commit(s);
        return s;
    }

    [[nodiscard]] std::uint32_t room() const noexcept {
        const std::uint32_t by_count = consumed_ < max_ && bit_ == 0 ? (max_ - 1u - consumed_) / 8u : 0u;
        return by_count < left_ ? by_count : left_;
    }
    [[nodiscard]] std::uint32_t left() const noexcept { return left_; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return consumed_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }
    [[nodiscard]] const std::uint8_t *cursor() const noexcept { return p_; }

    // k (1..8) octets as an unsigned big-endian number, counted as `bits` bits; k <= left().
    [[nodiscard]] std::uint64_t get_be(std::uint32_t k, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(k >= 1 && k <= 8 && k <= left_);
        const std::uint64_t v = load_window(p_, k) >> (64 - 8 * k);
        move(k, bits);
        return v;
    }
    [[nodiscard]] std::uint32_t get_octet() noexcept {
        LIBASN1_ASSERT(left_ >= 1);
        const std::uint32_t v = p_[0];
        move(1, 8);
        return v;
    }
    void get_octets(std::uint8_t *dst, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= left_);
        if (n != 0) std::memcpy(dst, p_, n);
        move(n, 8 * n);
    }
    void move(std::uint32_t n, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(n <= left_);
        p_ += n;
        left_ -= n;
        consumed_ += bits;
    }

private:
    std::uint8_t *buf_ = nullptr;
    const std::uint8_t *p_ = nullptr;
    std::uint32_t left_ = 0;
    std::uint32_t consumed_ = 0;
    std::uint32_t max_ = 0;
    std::uint16_t bit_ = 0;
};

// ---- the primitive operations ----------------------------------------------------------
// The bit-field, octet-run, value, length and data transfers of uper.h and oer.h, with the
// C functions' exact meaning (a request the C function ignores returns none and changes
// nothing; a refusal returns the reason and changes nothing). Both the C functions and the
// C++ layer run these.

namespace detail {
// Runs a C primitive on the record of a cursor and takes the result up again.
template <class Cursor, class Call>
inline Why through_c(Cursor &c, Call &&call) noexcept {
    ASN1_Stream s = c.record();
    call(&s);
    if (s.error != 0) return Why::room;
    if constexpr (requires { c.traced(); })
        c = Cursor(s, c.traced());
    else
        c = Cursor(s);
    return Why::none;
}
}  // namespace detail

inline Why put_bits(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { uper_put_bits_stream(s, v, n); });
}
inline Why put_bytes(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { uper_put_bytes_stream(s, src, n); });
}
inline Why get_bits(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { v = uper_get_bits_stream(s, n); });
}
inline Why get_bits_reverse(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { v = uper_get_bits_stream_reverse(s, n); });
}
inline Why get_bytes(UperIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { got = uper_get_bytes_stream(s, dst, n); });
}
inline Why put_value(OerOut &c, std::uint64_t v, std::uint32_t size) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { oer_put_value(s, v, size); });
}
inline Why get_value(OerIn &c, std::uint32_t size, std::uint64_t &v) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { v = oer_get_value(s, size); });
}
inline Why put_length(OerOut &c, std::uint32_t len, std::uint32_t &octets) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { octets = oer_put_length(s, len); });
}
inline Why get_length(OerIn &c, std::uint32_t &len, std::uint32_t &octets) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { octets = oer_get_length(s, &len); });
}
inline Why put_data(OerOut &c, const std::uint8_t *src, std::uint32_t n) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { oer_put_data(s, src, n); });
}
inline Why get_data(OerIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    return detail::through_c(c, [&](ASN1_Stream *s) { got = oer_get_data(s, dst, n); });
}

}  // namespace asn1::kernel

#endif  // LIBASN1_ASN1_KERNEL_HPP
