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

// Forced inline where the optimiser runs. An unoptimised build takes plain inline functions:
// forcing every rule into its callers there only makes huge functions (a debug build of a
// large generated codec took 10 GB and a minute and a half to compile one file).
#if defined(__OPTIMIZE__)
#  define LIBASN1_INLINE [[gnu::always_inline]] inline
#else
#  define LIBASN1_INLINE inline
#endif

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
// The lenient switch (asn1common.h); read once when a cursor is taken up.
LIBASN1_INLINE bool lenient_on() noexcept { return _asn1_lenient_ != 0; }

// The C reason of a refusal (asn1common.h) has the values of Why.
static_assert(static_cast<int>(ASN1_OUT_OF_ROOM) == 1 && static_cast<int>(ASN1_CONSTRAINT) == 2 &&
              static_cast<int>(ASN1_MALFORMED) == 3 && static_cast<int>(ASN1_ARGUMENT) == 4);
LIBASN1_INLINE ASN1_Refusal c_reason(Why w) noexcept { return static_cast<ASN1_Refusal>(w); }

// Runs `rule` on a copy of the cursor and takes the copy back. For the big or rare paths
// (out-of-line rules, fragments, octet runs): the call sees the address of the copy, never
// that of the caller's cursor, so a cursor kept in a C++ object or a local stays in
// registers. A rule that refuses gives the copy back too: its caller drops or keeps the
// cursor as it would the original.
template <class Cursor, class Rule>
LIBASN1_INLINE Why on_copy(Cursor &c, Rule &&rule) noexcept {
    Cursor t = c;
    const Why w = rule(t);
    c = t;
    return w;
}

// How a C function hands its cursor back to the record, the same for both codecs:
// - accepted: only when the rule accepted (the standard forms: a refusal moves nothing);
// - moved: whenever the cursor moved (the compact forms keep what they transferred; a form
//   that moved nothing leaves the record exactly as it was).
// A refusal sets `error` in both.
enum class Keep : std::uint8_t { accepted, moved };

template <Keep keep, class Cursor, class Rule>
LIBASN1_INLINE Why run_on(ASN1_Stream &s, Cursor c, Rule &&rule) noexcept {
    const Why w = rule(c);
    if (keep == Keep::accepted ? w == Why::none : c.consumed() != s.consumed) c.commit(s);
    if (w != Why::none) s.error = 1;
    return w;
}

// A standard-form C function of either codec: a record that cannot run (`usable` false: no
// record, no bound buffer) is refused as argument with no flag set; otherwise `rule` runs on
// the cursor make(*s) gives, kept only on acceptance. The reason is returned and stored
// through `why` (may be null).
template <class Make, class Rule>
LIBASN1_INLINE ASN1_Refusal run_standard(ASN1_Stream *s, bool usable, ASN1_Refusal *why, Make &&make,
                                         Rule &&rule) noexcept {
    const Why w = usable ? run_on<Keep::accepted>(*s, make(*s), rule) : Why::argument;
    if (why != nullptr) *why = c_reason(w);
    return c_reason(w);
}

// `p`, with the optimiser kept from knowing where it points. The kernels form addresses from
// run-time sizes that keep them inside the bound buffer; over a small array of known size,
// GCC's bounds warnings would otherwise flag the branches another size would take.
template <class T>
LIBASN1_INLINE T *opaque(T *p) noexcept {
    asm("" : "+r"(p));
    return p;
}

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

// ---- numbers shared by both codecs ------------------------------------------------------

// Mask of the low `n` bits, n = 0..64.
constexpr std::uint64_t low_mask(std::uint32_t n) noexcept {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}
// Bits of a number whose values run 0..span: the significant bits of span.
constexpr std::uint32_t range_bits(std::uint64_t span) noexcept {
    return static_cast<std::uint32_t>(std::bit_width(span));
}
// Fewest octets (1..8) of a non-negative binary integer.
constexpr std::uint32_t unsigned_octets(std::uint64_t v) noexcept { return v == 0 ? 1u : (range_bits(v) + 7) / 8; }
// Fewest octets (1..8) of a two's-complement binary integer: room for the value bits and
// the sign bit.
constexpr std::uint32_t signed_octets(std::int64_t v) noexcept {
    const std::uint64_t m = v < 0 ? ~static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return range_bits(m) / 8 + 1;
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

// The low `n` bits (1..64) of `v` in the other order: bit 0 becomes bit n - 1.
LIBASN1_INLINE std::uint64_t reverse_bits(std::uint64_t v, std::uint32_t n) noexcept {
    LIBASN1_ASSERT(n >= 1 && n <= 64);
    v = ((v >> 1) & UINT64_C(0x5555555555555555)) | ((v & UINT64_C(0x5555555555555555)) << 1);
    v = ((v >> 2) & UINT64_C(0x3333333333333333)) | ((v & UINT64_C(0x3333333333333333)) << 2);
    v = ((v >> 4) & UINT64_C(0x0f0f0f0f0f0f0f0f)) | ((v & UINT64_C(0x0f0f0f0f0f0f0f0f)) << 4);
    return __builtin_bswap64(v) >> (64 - n);
}

// dst[i] = (a[i] << s) | (a[i + 1] >> (8 - s)) for i below `count`, with s in 1..7: an
// octet run moved by s bits, which both octet-run transfers need at an offset other than 0.
// Reads a[0] to a[count]. 16 octets a step where the vector lanes allow it; each 64-bit lane
// is shifted as a little-endian number: the bits a lane shift carries over an octet border,
// and those it drops at the ends of the lane, are exactly the ones the two masks clear, so
// the lanes need no byte swap.
// (Inline: the C++ readers inline it into their members.)
inline void shift_octets(std::uint8_t *dst, const std::uint8_t *a, std::uint32_t count, std::uint32_t s) noexcept {
    LIBASN1_ASSERT(s >= 1 && s <= 7);
    std::uint32_t i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        typedef std::uint64_t lanes __attribute__((vector_size(16)));
        const std::uint64_t hi = UINT64_C(0x0101010101010101) * ((0xffu << s) & 0xffu);  // top 8 - s bits of each octet
        const lanes mhi = {hi, hi}, mlo = ~mhi;
        for (; i + 16 <= count; i += 16) {
            lanes x, y;
            std::memcpy(&x, a + i, sizeof x);
            std::memcpy(&y, a + i + 1, sizeof y);
            const lanes r = ((x << s) & mhi) | ((y >> (8 - s)) & mlo);
            std::memcpy(dst + i, &r, sizeof r);
        }
    }
    for (; i + 8 <= count; i += 8) store_be64(dst + i, (load_be64(a + i) << s) | (a[i + 8] >> (8 - s)));
    for (; i < count; ++i) dst[i] = static_cast<std::uint8_t>((a[i] << s) | (a[i + 1] >> (8 - s)));
}

// ---- UPER ------------------------------------------------------------------------------

// Watches the transfers of a UPER cursor: a traced cursor tells it of every accepted field
// and octet run (the bit offset `sbit` in the cursor octet before the transfer), and the
// rules tell it of the lengths they print. The one tracer, uper_tracer (uper_trace.cpp),
// renders the trace lines; a cursor taken up while the trace level (asn1common.h) is off
// has none, and a trace point then costs one test.
struct UperTracer {
    void (*put_bits)(std::uint64_t v, std::uint32_t sbit, std::uint32_t nbits) noexcept;
    void (*get_bits)(std::uint64_t v, std::uint32_t sbit, std::uint32_t nbits) noexcept;
    void (*put_bytes)(std::uint32_t sbit) noexcept;
    void (*get_bytes)(std::uint32_t sbit) noexcept;
    void (*ext_length)(std::uint32_t length) noexcept;
    void (*octet_stream)(std::uint32_t width, std::uint32_t len, std::uint32_t max) noexcept;
};
ASN1_API extern const UperTracer uper_tracer;
// The tracer of a cursor taken up now: uper_tracer while the trace level is on.
LIBASN1_INLINE const UperTracer *uper_tracer_on() noexcept { return trace_on() ? &uper_tracer : nullptr; }

namespace detail {

// Where a UPER cursor taken up from a record stands. A transfer of n bits is accepted
// when pos + n < end: that is consumed + n < max (the bound test of the record) and the
// n bits inside the bound buffer. A record whose cursor lies outside the bound buffer (a
// skip carried it past the end, or its fields disagree) accepts no bit; such a cursor is
// `outside` and never moves.
struct UperPlace {
    std::uint32_t pos;    // bit position from buf
    std::uint32_t end;    // the limit of pos + n, exclusive (at most pos when nothing is accepted)
    std::uint32_t delta;  // consumed - pos (modulo 2^32): the count follows the cursor
    std::uint32_t nb;     // octets of the bound buffer
    bool outside;
};

// The general case: any record, its fields agreeing or not.
// (Defined once, in uper_kernel.cpp.)
ASN1_API UperPlace uper_place_any(const ASN1_Stream &s) noexcept;

// The common case inline: a record whose cursor is `consumed` bits from `buf` (every UPER
// stream bound at `buf` is, whatever it went through). Then the bound in bits is also the
// bound in octets (max - 1 <= 8 x the bound buffer's octets), and a cursor at or past the
// bound accepts nothing (pos + n < max fails even for n = 0).
// (On 64-bit addresses: 8 x off + bit can only meet a 16-bit count for an offset below 2^13,
// or one of 2^61 or more, which no two pointers into memory are apart.)
LIBASN1_INLINE bool uper_plain(const ASN1_Stream &s) noexcept {
    return 8 * static_cast<std::uint64_t>(cursor_offset(s)) + s.bit == s.consumed;
}
LIBASN1_INLINE UperPlace uper_place(const ASN1_Stream &s) noexcept {
    if (uper_plain(s)) [[likely]]
        return UperPlace{s.consumed, s.max, 0, bound_octets(s.max), false};
    return uper_place_any(s);
}

}  // namespace detail

// The writing cursor of a UPER stream. Fields are ORed in (bits outside a field keep their
// values), and no octet outside the bound buffer is touched.
//
// The bound buffer is seen as 8-octet words at buf + 8i, the last one partial when the
// buffer is not a multiple of 8 octets. The cursor keeps a copy of the word under the
// cursor and of the next one; a field is ORed into both copies and both are stored, whole
// words at their own addresses. The buffer is loaded only when the cursor enters a word it
// has no copy of, and then with the same addresses and sizes as the stores before, so a
// load never waits on a store it only partly overlaps. Where the next word is the partial
// one, the copies are kept all the same, the partial word loaded and stored as 4-, 2- and
// 1-octet pieces at fixed offsets, and stored only by a field that reaches it. A writer
// that has just zeroed the buffer itself starts with zero copies and loads nothing for
// the first two words. After every transfer the buffer holds every bit written: the
// copies only save loads.
//
// One cursor writes a stream at a time: octets changed behind a cursor's back (other than
// through a new cursor taken up from the record) may be overwritten from its copies.
//
// A rule checks fits() for everything it will write before it writes anything, so that a
// refused operation writes nothing and moves nothing.
class UperOut {
public:
    UperOut() noexcept = default;
    // True when `s` is a record in the common state: its cursor `consumed` bits from `buf`.
    // A caller that tests this first takes up a cursor with no call.
    [[nodiscard]] LIBASN1_INLINE static bool plain(const ASN1_Stream &s) noexcept { return detail::uper_plain(s); }
    // Takes up the state of `s`.
    explicit UperOut(const ASN1_Stream &s, const UperTracer *trace = uper_tracer_on()) noexcept
        : UperOut(s, trace, detail::uper_place(s)) {}
    // Takes up the state of `s`, for which plain(s) holds (not tested again).
    [[nodiscard]] LIBASN1_INLINE static UperOut of_plain(const ASN1_Stream &s, const UperTracer *trace) noexcept {
        return UperOut(s, trace, detail::UperPlace{s.consumed, s.max, 0, bound_octets(s.max), false});
    }

    // A cursor over the `n` octets at `buf` (n at most kRawMax), with no record: positions
    // count from bit 0 of `buf`, the cursor stands at bit `start` and its count starts there
    // (consumed() is pos - start), and every bit up to the end of the buffer may be written.
    // `fresh`: the octets from the cursor on hold anything and are taken as zero (each is
    // stored before it is read back), so that a caller need not clear the buffer; the bits
    // before the cursor are kept. Not fresh: the buffer is ORed into as it is. (No tracer;
    // record() does not describe such a cursor.)
    static constexpr std::uint32_t kRawMax = 1u << 28;
    [[nodiscard]] LIBASN1_INLINE static UperOut over(std::uint8_t *buf, std::uint32_t n, std::uint32_t start = 0,
                                                     bool fresh = true) noexcept {
        LIBASN1_ASSERT(n <= kRawMax && start <= 8ull * n);
        UperOut c;
        c.buf_ = buf;
        c.pos_ = start;
        c.end_ = 8 * n + 1;
        c.delta_ = 0u - start;
        c.words_ = n >> 3;
        c.max_ = 0xffff;
        c.tail_ = static_cast<std::uint8_t>(n & 7u);
        c.fresh_ = fresh;
        // A run written at an octet boundary ORs into the cursor octet: clear what it holds
        // after the cursor.
        if (fresh && (start >> 3) < n)
            buf[start >> 3] = static_cast<std::uint8_t>(buf[start >> 3] & ~(0xffu >> (start & 7u)));
        return c;
    }
    // Moves `nbits` on over bits another cursor has written into this buffer (fits(nbits)
    // holds); the copies of the words are dropped, the next field loads its words again.
    LIBASN1_INLINE void passed(std::uint32_t nbits) noexcept {
        LIBASN1_ASSERT(fits(nbits));
        pos_ += nbits;
        cj_ = kNoWord;
    }
    // The bit position of the cursor from the buffer.
    [[nodiscard]] std::uint32_t position() const noexcept { return pos_; }
    [[nodiscard]] std::uint8_t *base() const noexcept { return buf_; }
    // Octets of the bound buffer.
    [[nodiscard]] std::uint32_t octets() const noexcept { return 8 * words_ + tail_; }

    // Hands the state back to `s` (cursor and count; `error` is the caller's). A cursor
    // outside the bound buffer has not moved and leaves the record as it is.
    LIBASN1_INLINE void commit(ASN1_Stream &s) const noexcept {
        if (outside_) [[unlikely]]
            return;
        s.ptr = buf_ + (pos_ >> 3);
        s.bit = static_cast<std::uint16_t>(pos_ & 7u);
        s.consumed = static_cast<std::uint16_t>(pos_ + delta_);
    }

    // The stream record of this state (error 0).
    [[nodiscard]] LIBASN1_INLINE ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = buf_;
        s.ptr = buf_ + (pos_ >> 3);
        s.bit = static_cast<std::uint16_t>(pos_ & 7u);
        s.consumed = static_cast<std::uint16_t>(pos_ + delta_);
        s.max = static_cast<std::uint16_t>(max_);
        return s;
    }
    [[nodiscard]] const UperTracer *tracer() const noexcept { return trace_ ? &uper_tracer : nullptr; }

    // True when `nbits` (below 2^63) more bits can be written.
    [[nodiscard]] LIBASN1_INLINE bool fits(std::uint64_t nbits) const noexcept { return pos_ + nbits < end_; }
    // Bits that can still be written.
    [[nodiscard]] std::uint32_t room() const noexcept { return end_ > pos_ ? end_ - pos_ - 1u : 0u; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return pos_ + delta_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }

    // True when 128 more bits fit: then any field of up to 64 bits fits, and the two words
    // from the cursor's are whole words (end <= 8 nb + 1), so a field goes in with two
    // 8-octet loads at most and two 8-octet stores. (A caller that sees false may take a
    // path of its own for the end of the bound buffer; put() serves both.)
    [[nodiscard]] LIBASN1_INLINE bool roomy() const noexcept { return pos_ + 128 < end_; }

    // Puts the cursor back where `o`, a copy taken before a refused rule, stood. Only the
    // position goes back: a refused rule wrote nothing, and the word copies mirror the
    // buffer wherever the cursor stands, so the copy's other fields need not be kept.
    LIBASN1_INLINE void back_to(const UperOut &o) noexcept { pos_ = o.pos_; }

    // Tells the cursor, taken up at the start of a buffer its caller has just zeroed, that
    // the buffer holds zeros: its copies of the first two words start as 0, unloaded.
    LIBASN1_INLINE void start_zeroed() noexcept {
        if (outside_ || pos_ != 0) return;
        w0_ = 0;
        w1_ = 0;
        cj_ = 0;
    }

    // Writes the low `n` (0..64) bits of `v`; fits(n) holds.
    LIBASN1_INLINE void put(std::uint64_t v, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= 64 && fits(n));
        if (trace_) [[unlikely]]  // a field of 0 bits has its trace line too
            uper_tracer.put_bits(v, pos_ & 7u, n);
        if (n == 0) return;
        const std::uint32_t j = pos_ >> 6, off = pos_ & 63u;
        const std::uint64_t top = v << (64 - n);           // the field at the top, higher bits of v dropped
        const std::uint64_t a = top >> off;                // its bits in word j
        const std::uint64_t b = (top << 1) << (63 - off);  // those past word j (none when off + n <= 64)
        if (roomy() || j + 1 < words_) [[likely]] {
            if (j != cj_) [[unlikely]]
                enter(j);
            w0_ |= a;
            w1_ |= b;
            store_be64(word(j), w0_);
            store_be64(next_word(j), w1_);
        } else {
            put_near_end(j, off + n > 64, a, b);
        }
        pos_ += n;
    }
    // put(v, n) for the common case only: no tracer, 1..64 bits that fit, and either the
    // word after the cursor's a whole one (put()'s first path) or a field that stays in the
    // last whole word, which the cursor has a copy of (put_near_end() has entered it, and a
    // fresh cursor has cleared the partial word then: only word j is stored). False
    // (nothing done) otherwise, for the caller's out-of-line path: the library's composite
    // rules and uper_rules::put_field inline this much of a field and call out for the rest.
    [[nodiscard]] LIBASN1_INLINE bool put_quick(std::uint64_t v, std::uint32_t n) noexcept {
        if (trace_ || n - 1u > 63u || !fits(n)) return false;
        const std::uint32_t j = pos_ >> 6, off = pos_ & 63u;
        const std::uint64_t top = v << (64 - n);
        if (j + 1 < words_) [[likely]] {
            if (j != cj_) [[unlikely]]
                enter(j);
            w0_ |= top >> off;
            w1_ |= (top << 1) << (63 - off);
            store_be64(word(j), w0_);
            store_be64(next_word(j), w1_);
        } else if (j == cj_ && j < words_ && off + n <= 64) {
            w0_ |= top >> off;
            store_be64(word(j), w0_);
        } else {
            return false;
        }
        pos_ += n;
        return true;
    }
    // put(v, n) for the fields put_quick does not take, out of line: the transfer of `n`
    // (0..64) bits that fit is made by a cursor of its own over the same place, given as
    // numbers (so no call sees this cursor, which may stay in registers), which loads the
    // words it needs; this one then moves on and takes that cursor's word copies, those of
    // the word the field started in and the next.
    LIBASN1_INLINE void put_rest(std::uint64_t v, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= 64 && fits(n));
        const Words w = put_at(buf_, pos_, end_, words_, tail_, fresh_, trace_, v, n);
        if (n != 0) {  // (0 bits only print their trace line: nothing is written)
            w0_ = w.w0;
            w1_ = w.w1;
            cj_ = pos_ >> 6;
        }
        pos_ += n;
    }
    // ORs `n` octets from `src` in at the cursor (any bit offset); fits(8n) holds.
    void put_octets(const std::uint8_t *src, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(fits(8ull * n));
        if (trace_) [[unlikely]] {  // a trace line per octet
            for (std::uint32_t i = 0; i < n; ++i) put(src[i], 8);
            return;
        }
        for (; n >= 8; n -= 8, src += 8) put(load_be64(src), 64);
        if (n != 0) put(load_window(src, n) >> (64 - 8 * n), 8 * n);
    }
    // Writes `n` octets from `src` as the octet-run transfer does (uper_put_bytes_stream):
    // the run's bits in the cursor octet are ORed in, every later octet of the run is
    // assigned, and so is the octet holding the bit after the run (its bits after the run
    // cleared) when it lies in the bound buffer. fits(8n) holds; `src` overlaps nothing.
    // With tracing on, the run goes through the traced C transfer.
    // (The octets are stored by a function given the run's place, not the cursor: no call
    // sees the cursor's address, so a cursor kept in registers stays there.)
    LIBASN1_INLINE void put_run(const std::uint8_t *src, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(fits(8ull * n));
        if (trace_) [[unlikely]]
            uper_tracer.put_bytes(pos_ & 7u);
        if (n == 0) return;
        store_run(buf_, pos_, 8 * words_ + tail_, src, n);
        pos_ += 8 * n;
        cj_ = kNoWord;  // the buffer changed under the copies
    }

private:
    static constexpr std::uint32_t kNoWord = 0xf0000000u;  // no word index, nor one below one

    // The stores of put_run: `n` (1 or more) octets from `src` at bit `pos` of `buf`, whose
    // bound buffer holds `nb` octets.
    // (Defined once, in uper_kernel.cpp.)
    ASN1_API static void store_run(std::uint8_t *buf, std::uint32_t pos, std::uint32_t nb, const std::uint8_t *src,
                                   std::uint32_t n) noexcept;
    // The transfer of put_rest; gives the cursor's word copies after it (defined once, in
    // uper_kernel.cpp).
    struct Words {
        std::uint64_t w0, w1;
    };
    ASN1_API static Words put_at(std::uint8_t *buf, std::uint32_t pos, std::uint32_t end, std::uint32_t words,
                                 std::uint8_t tail, bool fresh, bool trace, std::uint64_t v, std::uint32_t n) noexcept;

    LIBASN1_INLINE UperOut(const ASN1_Stream &s, const UperTracer *trace, const detail::UperPlace &pl) noexcept
        : buf_(s.buf),
          pos_(pl.pos),
          end_(pl.end),
          delta_(pl.delta),
          words_(pl.nb >> 3),
          max_(s.max),
          tail_(static_cast<std::uint8_t>(pl.nb & 7u)),
          outside_(pl.outside),
          trace_(trace != nullptr) {}

    // Word i of the bound buffer.
    [[nodiscard]] LIBASN1_INLINE std::uint8_t *word(std::uint32_t i) const noexcept {
        return opaque(buf_) + std::size_t{8} * i;
    }
    // The partial last word (tail_ octets at buf + 8 x words_), as a big-endian number whose
    // missing octets read 0: 4-, 2- and 1-octet pieces at fixed offsets, loaded and stored
    // always the same way, so that each load meets a store of its own address and size.
    [[nodiscard]] LIBASN1_INLINE std::uint64_t load_tail() const noexcept {
        const std::uint8_t *q = word(words_);
        std::uint64_t w = 0;
        if ((tail_ & 4u) != 0) w = static_cast<std::uint64_t>(load_be32(q)) << 32;
        if ((tail_ & 2u) != 0) w |= static_cast<std::uint64_t>(load_be16(q + (tail_ & 4u))) << (48 - 8 * (tail_ & 4u));
        if ((tail_ & 1u) != 0) w |= static_cast<std::uint64_t>(q[tail_ & 6u]) << (56 - 8 * (tail_ & 6u));
        return w;
    }
    LIBASN1_INLINE void store_tail(std::uint64_t w) noexcept {
        std::uint8_t *q = word(words_);
        if ((tail_ & 4u) != 0) store_be32(q, static_cast<std::uint32_t>(w >> 32));
        if ((tail_ & 2u) != 0) store_be16(q + (tail_ & 4u), static_cast<std::uint32_t>(w >> (48 - 8 * (tail_ & 4u))));
        if ((tail_ & 1u) != 0) q[tail_ & 6u] = static_cast<std::uint8_t>(w >> (56 - 8 * (tail_ & 6u)));
    }
    // The address of word j + 1, hidden from the optimiser: otherwise it merges the two
    // words' 8-octet accesses into one of 16 octets, and a 16-octet load that overlaps the
    // previous field's 16-octet store from another address cannot be forwarded from it.
    [[nodiscard]] LIBASN1_INLINE std::uint8_t *next_word(std::uint32_t j) const noexcept {
        std::uint8_t *q = word(j + 1);
        asm("" : "+r"(q));
        return q;
    }
    // Takes copies of words j and j + 1 (both whole), the first from the copy of j + 1 when
    // the cursor comes from word j - 1.
    LIBASN1_INLINE void enter(std::uint32_t j) noexcept {
        if (fresh_) [[unlikely]] {
            w0_ = j == cj_ + 1 ? w1_ : load_be64(word(j)) & kept();
            w1_ = 0;
        } else {
            w0_ = j == cj_ + 1 ? w1_ : load_be64(word(j));
            w1_ = load_be64(next_word(j));
        }
        cj_ = j;
    }
    // A fresh cursor's mask of the bits of its word that lie before it (the only ones the
    // buffer holds for it).
    [[nodiscard]] LIBASN1_INLINE std::uint64_t kept() const noexcept {
        const std::uint32_t off = pos_ & 63u;
        return off == 0 ? 0 : ~std::uint64_t{0} << (64 - off);
    }
    // A field in the last 8 to 15 octets, where word j + 1 is the partial one (or none, its
    // copy then 0), or in the partial word itself. The copies go on as in put(), the partial
    // word's copy (missing octets 0) loaded and stored as its pieces; it is stored only by a
    // field that reaches it.
    LIBASN1_INLINE void put_near_end(std::uint32_t j, bool cross, std::uint64_t a, std::uint64_t b) noexcept {
        if (j < words_) {  // j is the last whole word
            if (j != cj_) {
                w0_ = j == cj_ + 1 ? w1_ : load_be64(word(j)) & (fresh_ ? kept() : ~std::uint64_t{0});
                w1_ = tail_ != 0 && !fresh_ ? load_tail() : 0;
                cj_ = j;
            }
            w0_ |= a;
            w1_ |= b;  // (b is 0 unless the field crosses)
            store_be64(word(j), w0_);
            // (a fresh cursor stores the partial word too: its octets are then zero after the
            // cursor, as an octet run at the boundary needs)
            if (cross || fresh_) store_tail(w1_);
        } else {  // the field lies in the partial word; its copy is w0_
            if (j != cj_) {
                w0_ = j == cj_ + 1 ? w1_ : load_tail() & (fresh_ ? kept() : ~std::uint64_t{0});
                w1_ = 0;
                cj_ = j;
            }
            w0_ |= a;
            store_tail(w0_);
        }
    }

    std::uint8_t *buf_ = nullptr;
    std::uint64_t w0_ = 0, w1_ = 0;  // copies of words cj_ and cj_ + 1
    std::uint32_t cj_ = kNoWord;
    std::uint32_t pos_ = 0;    // bit position of the cursor from buf_
    std::uint32_t end_ = 0;    // a transfer of n bits needs pos_ + n < end_
    std::uint32_t delta_ = 0;  // the stream's count less pos_
    std::uint32_t words_ = 0;  // whole words of the bound buffer
    std::uint16_t max_ = 0;    // the stream's bound
    std::uint8_t tail_ = 0;    // octets of the partial last word, 0..7
    bool outside_ = false;
    bool trace_ = false;  // the tracer is uper_tracer (a flag keeps the cursor at 32 octets)
    bool fresh_ = false;  // the octets from the cursor on are taken as zero (see over())
};

// The reading cursor of a UPER stream. Never writes; reads no octet outside the bound
// buffer. A field is one 8-octet load: at the cursor octet, or, within 8 octets of the end
// of the bound buffer, the 8 octets that end there (a ninth octet only for a field that
// reaches past the 8 from the cursor octet; a bound buffer under 8 octets is read whole). A rule may read on and give
// up: the caller keeps the cursor only when the rule accepted, so a refusal moves nothing.
class UperIn {
public:
    UperIn() noexcept = default;
    // Copied member by member: a block copy would read the members with wide loads that
    // the narrower stores before it cannot be forwarded to, which stalls every copy made
    // around an out-of-line rule (kernel::on_copy) or an open type's contents.
    LIBASN1_INLINE UperIn(const UperIn &o) noexcept { copy_from(o); }
    LIBASN1_INLINE UperIn &operator=(const UperIn &o) noexcept {
        if (this != &o) copy_from(o);
        return *this;
    }
    ~UperIn() noexcept = default;
    // As UperOut::plain.
    [[nodiscard]] LIBASN1_INLINE static bool plain(const ASN1_Stream &s) noexcept { return detail::uper_plain(s); }
    explicit UperIn(const ASN1_Stream &s, const UperTracer *trace = uper_tracer_on(),
                    bool lenient = lenient_on()) noexcept
        : UperIn(s, trace, lenient, detail::uper_place(s)) {}
    // Takes up the state of `s`, for which plain(s) holds (not tested again).
    [[nodiscard]] LIBASN1_INLINE static UperIn of_plain(const ASN1_Stream &s, const UperTracer *trace,
                                                        bool lenient) noexcept {
        return UperIn(s, trace, lenient, detail::UperPlace{s.consumed, s.max, 0, bound_octets(s.max), false});
    }
    // A cursor over the bits [start, start + nbits) of the buffer at `buf`, with no record:
    // positions count from bit 0 of `buf`, the count from `start`; start + nbits at most
    // 8 x UperOut::kRawMax. No tracer.
    [[nodiscard]] LIBASN1_INLINE static UperIn over(const std::uint8_t *buf, std::uint32_t start, std::uint32_t nbits,
                                                    bool lenient = false) noexcept {
        LIBASN1_ASSERT(static_cast<std::uint64_t>(start) + nbits <= 8ull * UperOut::kRawMax);
        UperIn c;
        c.buf_ = buf;
        c.pos_ = start;
        c.end_ = start + nbits + 1;
        c.delta_ = 0u - start;
        c.nb_ = (start + nbits + 7) >> 3;
        c.max_ = 0xffff;
        c.lenient_ = lenient;
        return c;
    }

    LIBASN1_INLINE void commit(ASN1_Stream &s) const noexcept {
        if (outside_) [[unlikely]]
            return;
        s.ptr = const_cast<std::uint8_t *>(buf_) + (pos_ >> 3);
        s.bit = static_cast<std::uint16_t>(pos_ & 7u);
        s.consumed = static_cast<std::uint16_t>(pos_ + delta_);
    }

    [[nodiscard]] LIBASN1_INLINE ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = const_cast<std::uint8_t *>(buf_);
        s.ptr = const_cast<std::uint8_t *>(buf_) + (pos_ >> 3);
        s.bit = static_cast<std::uint16_t>(pos_ & 7u);
        s.consumed = static_cast<std::uint16_t>(pos_ + delta_);
        s.max = static_cast<std::uint16_t>(max_);
        return s;
    }
    [[nodiscard]] const UperTracer *tracer() const noexcept { return trace_ ? &uper_tracer : nullptr; }

    [[nodiscard]] LIBASN1_INLINE bool fits(std::uint64_t nbits) const noexcept { return pos_ + nbits < end_; }
    [[nodiscard]] std::uint32_t room() const noexcept { return end_ > pos_ ? end_ - pos_ - 1u : 0u; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return pos_ + delta_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }
    // The cursor octet and the offset 0..7 in it of the next bit (for in-place views).
    [[nodiscard]] const std::uint8_t *cursor() const noexcept { return buf_ + (pos_ >> 3); }
    [[nodiscard]] std::uint32_t bit() const noexcept { return pos_ & 7u; }

    // True when 64 more bits fit and the 8 octets from the cursor octet lie in the bound
    // buffer (end <= 8 nb + 1): then any field of up to 64 bits fits and is one load.
    [[nodiscard]] LIBASN1_INLINE bool roomy() const noexcept { return pos_ + 64 < end_; }

    // Reads `n` (0..64) bits; fits(n) holds.
    [[nodiscard]] LIBASN1_INLINE std::uint64_t get(std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= 64 && fits(n));
        // A traced field (one of 0 bits too has its trace line) is read out of line from the
        // cursor's place, given as numbers: the common path has no call the cursor is kept
        // across, and no call sees the cursor's address.
        if (trace_) [[unlikely]] {
            const std::uint64_t v = traced_get(buf_, pos_, end_, nb_, n);
            pos_ += n;
            return v;
        }
        if (n == 0) return 0;
        const std::uint32_t o = pos_ >> 3, sbit = pos_ & 7u;
        const std::uint8_t *const b = opaque(buf_);
        std::uint64_t w;
        if (roomy()) [[likely]] {  // the ninth octet too is inside when the field reaches it
            w = load_be64(b + o) << sbit;
            if (sbit + n > 64) [[unlikely]]  // the ninth octet holds field bits: inside the bound
                w |= static_cast<std::uint64_t>(b[o + 8]) >> (8 - sbit);
        } else if (nb_ >= 8) {
            // The 8 octets from the cursor octet when they are inside (the ninth as above),
            // or else the last 8, which hold every bit of the field: a shift of at most 63.
            const std::uint32_t last = nb_ - 8, base = o < last ? o : last;
            w = load_be64(b + base) << (8 * (o - base) + sbit);
            if (sbit + n > 64) [[unlikely]]  // only at base == o
                w |= static_cast<std::uint64_t>(b[o + 8]) >> (8 - sbit);
        } else {
            w = load_window(b, nb_) << (8 * o + sbit);  // the whole bound buffer
        }
        pos_ += n;
        return w >> (64 - n);
    }
    // get(n) into `v` for the common case only: no tracer, 1..64 bits that fit, a bound
    // buffer of 8 octets or more (the 8 octets from the cursor octet, or the last 8, as in
    // get()). False (nothing read) otherwise, for the caller's out-of-line path (see
    // put_quick).
    [[nodiscard]] LIBASN1_INLINE bool get_quick(std::uint32_t n, std::uint64_t &v) noexcept {
        if (trace_ || n - 1u > 63u || !fits(n) || nb_ < 8) return false;
        const std::uint32_t o = pos_ >> 3, sbit = pos_ & 7u;
        const std::uint8_t *const b = opaque(buf_);
        std::uint64_t w;
        if (roomy()) [[likely]] {
            w = load_be64(b + o) << sbit;
        } else {
            const std::uint32_t last = nb_ - 8, base = o < last ? o : last;
            w = load_be64(b + base) << (8 * (o - base) + sbit);
        }
        if (sbit + n > 64) [[unlikely]]
            w |= static_cast<std::uint64_t>(b[o + 8]) >> (8 - sbit);
        pos_ += n;
        v = w >> (64 - n);
        return true;
    }
    // get(n) for the fields get_quick does not take, out of line from the cursor's place
    // given as numbers (no call sees this cursor); `n` (0..64) bits that fit.
    [[nodiscard]] LIBASN1_INLINE std::uint64_t get_rest(std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= 64 && fits(n));
        const std::uint64_t v = get_at(buf_, pos_, end_, nb_, trace_, n);
        pos_ += n;
        return v;
    }
    // fits(n), then get(n) into `v`; false (nothing read) when it does not fit.
    [[nodiscard]] LIBASN1_INLINE bool take(std::uint32_t n, std::uint64_t &v) noexcept {
        if (!fits(n)) return false;
        v = get(n);
        return true;
    }
    // Reads `n` octets into `dst` from the cursor (any bit offset); fits(8n) holds.
    void get_octets(std::uint8_t *dst, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(fits(8ull * n));
        if (trace_) [[unlikely]] {  // a trace line per octet
            for (std::uint32_t i = 0; i < n; ++i) dst[i] = static_cast<std::uint8_t>(get(8));
            return;
        }
        copy_octets(dst, n);
    }

private:
    LIBASN1_INLINE UperIn(const ASN1_Stream &s, const UperTracer *trace, bool lenient,
                          const detail::UperPlace &pl) noexcept
        : buf_(s.buf),
          pos_(pl.pos),
          end_(pl.end),
          delta_(pl.delta),
          nb_(pl.nb),
          max_(s.max),
          lenient_(lenient),
          outside_(pl.outside),
          trace_(trace != nullptr) {}

    // get(n) on an untraced cursor at `pos` of `buf` (bound `end`, `nb` octets) and the trace
    // line of the field (defined once, in uper_kernel.cpp).
    ASN1_API static std::uint64_t traced_get(const std::uint8_t *buf, std::uint32_t pos, std::uint32_t end,
                                             std::uint32_t nb, std::uint32_t n) noexcept;
    // The read of get_rest (defined once, in uper_kernel.cpp).
    ASN1_API static std::uint64_t get_at(const std::uint8_t *buf, std::uint32_t pos, std::uint32_t end,
                                         std::uint32_t nb, bool trace, std::uint32_t n) noexcept;

    LIBASN1_INLINE void copy_octets(std::uint8_t *dst, std::uint32_t n) noexcept {
        if (n == 0) return;
        const std::uint8_t *p = buf_ + (pos_ >> 3);
        const std::uint32_t sbit = pos_ & 7u;
        if (sbit == 0)
            std::memcpy(dst, p, n);
        else
            shift_octets(dst, p, n, sbit);  // the octet after the run holds run bits: inside the bound
        pos_ += 8 * n;
    }

public:
    // Reads `n` octets as the octet-run transfer does (uper_get_bytes_stream): as
    // get_octets, and with tracing on through the traced C transfer. fits(8n) holds.
    LIBASN1_INLINE void get_run(std::uint8_t *dst, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(fits(8ull * n));
        if (trace_) [[unlikely]]
            uper_tracer.get_bytes(pos_ & 7u);
        copy_octets(dst, n);
    }
    // Moves `n` bits on without reading them; fits(n) holds.
    LIBASN1_INLINE void skip(std::uint32_t n) noexcept {
        LIBASN1_ASSERT(fits(n));
        pos_ += n;
    }

    // Bits from the cursor to the end of the bound buffer (0 for a cursor outside it).
    [[nodiscard]] std::uint32_t buffer_left() const noexcept { return outside_ ? 0u : 8 * nb_ - pos_; }
    // Moves `n` bits on within the bound buffer, past the bound of the count too (the end of
    // a complete encoding moves past its last octet); n <= buffer_left() holds.
    LIBASN1_INLINE void pass(std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= buffer_left());
        pos_ += n;
    }
    // Reads lenient forms (see asn1common.h), as the reader was told when it was taken up.
    [[nodiscard]] bool lenient() const noexcept { return lenient_; }

    // True when the `n` octets at `dst` overlap the bound buffer: a reader storing there
    // reads from a snapshot of the buffer (see uper_rules::into), as memmove would.
    [[nodiscard]] LIBASN1_INLINE bool overlaps(const void *dst, std::size_t n) const noexcept {
        const std::uintptr_t d = reinterpret_cast<std::uintptr_t>(dst), b = reinterpret_cast<std::uintptr_t>(buf_);
        return buf_ != nullptr && n != 0 && d < b + nb_ && b < d + n;
    }
    // The bound buffer and its size in octets (at most 8192).
    [[nodiscard]] const std::uint8_t *base() const noexcept { return buf_; }
    [[nodiscard]] std::uint32_t bound_size() const noexcept { return nb_; }
    // This cursor over `copy`, a copy of the bound buffer.
    [[nodiscard]] UperIn rebased(const std::uint8_t *copy) const noexcept {
        UperIn t = *this;
        t.buf_ = copy;
        return t;
    }
    // The cursor's bit position from the buffer, and a position to go to (one this cursor,
    // or a rebased copy of it, reached).
    [[nodiscard]] std::uint32_t position() const noexcept { return pos_; }
    LIBASN1_INLINE void set_position(std::uint32_t pos) noexcept { pos_ = pos; }

private:
    LIBASN1_INLINE void copy_from(const UperIn &o) noexcept {
        buf_ = o.buf_;
        pos_ = o.pos_;
        end_ = o.end_;
        delta_ = o.delta_;
        nb_ = o.nb_;
        max_ = o.max_;
        lenient_ = o.lenient_;
        outside_ = o.outside_;
        trace_ = o.trace_;
    }

    const std::uint8_t *buf_ = nullptr;
    std::uint32_t pos_ = 0;    // bit position of the cursor from buf_
    std::uint32_t end_ = 0;    // a transfer of n bits needs pos_ + n < end_
    std::uint32_t delta_ = 0;  // the stream's count less pos_
    std::uint32_t nb_ = 0;     // octets of the bound buffer
    std::uint16_t max_ = 0;
    bool lenient_ = false;
    bool outside_ = false;
    bool trace_ = false;  // the tracer is uper_tracer (a flag keeps the cursor at 32 octets)
};

// ---- OER -------------------------------------------------------------------------------

// What the OER rules print at their trace points (oer_rules.hpp defines it, the OER
// library renders it). A cursor without one traces nothing.
struct OerTracer;

namespace detail {

// The state both OER cursors keep, and what they share: `Octet` is std::uint8_t for the
// writer, const std::uint8_t for the reader.
template <class Octet>
class OerCursor {
public:
    OerCursor() noexcept = default;
    LIBASN1_INLINE explicit OerCursor(const ASN1_Stream &s, const OerTracer *tracer = nullptr) noexcept
        : buf_(s.buf), p_(s.ptr), tracer_(tracer), consumed_(s.consumed), max_(s.max), bit_(s.bit) {
        const std::uintptr_t off = cursor_offset(s);
        const std::uint32_t nb = bound_octets(max_);
        left_ = s.ptr != nullptr && off < nb ? static_cast<std::uint32_t>(nb - off) : 0u;  // (a null buf: off >= nb)
    }
    // A cursor over the `n` octets at `p` (n below 2^28), with no record: the count starts at
    // 0 and every octet may be moved. No tracer.
    LIBASN1_INLINE OerCursor(Octet *p, std::uint32_t n) noexcept
        : buf_(const_cast<std::uint8_t *>(p)), p_(p), left_(n), max_(8 * n + 1) {
        LIBASN1_ASSERT(n < (1u << 28));
    }
    // Hands the cursor back to `s`, the record it was taken up from (the bit offset, which
    // no OER transfer moves, is left as it is there).
    LIBASN1_INLINE void commit(ASN1_Stream &s) const noexcept {
        s.ptr = const_cast<std::uint8_t *>(p_);
        s.consumed = static_cast<std::uint16_t>(consumed_);
    }
    // The stream record of this state (error 0).
    [[nodiscard]] LIBASN1_INLINE ASN1_Stream record() const noexcept {
        ASN1_Stream s{};
        s.buf = buf_;
        s.max = static_cast<std::uint16_t>(max_);
        s.align = 2;
        s.bit = bit_;
        commit(s);
        return s;
    }

    // Whole octets that can still be moved: a transfer of n octets needs consumed + 8n < max
    // and room in the bound buffer. A cursor inside an octet (left there by a bit skip) has
    // none.
    [[nodiscard]] std::uint32_t room() const noexcept {
        const std::uint32_t by_count = consumed_ < max_ && bit_ == 0 ? (max_ - 1u - consumed_) / 8u : 0u;
        return by_count < left_ ? by_count : left_;
    }
    // Octets from the cursor to the end of the bound buffer (the value transfers' test: a
    // value of `size` bits needs consumed + size < max and its octets in the buffer).
    [[nodiscard]] std::uint32_t left() const noexcept { return left_; }
    [[nodiscard]] std::uint32_t consumed() const noexcept { return consumed_; }
    [[nodiscard]] std::uint32_t max() const noexcept { return max_; }
    // The observer of the trace points; null when tracing is off.
    [[nodiscard]] const OerTracer *tracer() const noexcept { return tracer_; }
    // True when the cursor stands on an octet boundary (a bit skip can leave it inside one).
    [[nodiscard]] bool on_octet() const noexcept { return bit_ == 0; }
    // The cursor octet, for rules that move a run in place (at most left() octets).
    [[nodiscard]] Octet *cursor() const noexcept { return p_; }
    // Moves `n` octets on, counted as `bits` bits; n <= left() holds.
    LIBASN1_INLINE void move(std::uint32_t n, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(n <= left_);
        p_ += n;
        left_ -= n;
        consumed_ += bits;
    }

protected:
    std::uint8_t *buf_ = nullptr;
    Octet *p_ = nullptr;
    const OerTracer *tracer_ = nullptr;
    std::uint32_t left_ = 0;  // octets from p_ to the end of the bound buffer
    std::uint32_t consumed_ = 0;
    std::uint32_t max_ = 0;
    std::uint16_t bit_ = 0;  // the record's bit offset, kept as it was
};

}  // namespace detail

// The writing cursor of an OER stream: whole octets at the cursor, assigned (not ORed). A
// rule checks room() for everything it will write before it writes anything. Every
// transfer stores exactly the octets it moves: the octets after them keep their contents.
class OerOut : public detail::OerCursor<std::uint8_t> {
public:
    OerOut() noexcept = default;
    LIBASN1_INLINE explicit OerOut(const ASN1_Stream &s, const OerTracer *tracer = nullptr) noexcept
        : OerCursor(s, tracer) {}
    // A cursor over the `n` octets at `buf` (OerCursor(p, n)).
    [[nodiscard]] LIBASN1_INLINE static OerOut over(std::uint8_t *buf, std::uint32_t n) noexcept {
        OerOut c;
        static_cast<OerCursor &>(c) = OerCursor(buf, n);
        return c;
    }

    // The low 8k bits (k = 1..8) of `v` as k big-endian octets, counted as `bits` bits of
    // the stream's count; k <= left() holds. No octet after the k is touched: two stores
    // that overlap inside the value's octets, 4 octets each for k >= 4; for k = 2, 3 the
    // first 2 octets and the last one; for k = 1 the octet. (Measured: a choice of the
    // stores by arithmetic, with no branch, costs a third more at every size, and a branch
    // on the size loses to it only for sizes in random order; in a message the sizes come
    // in an order the branches learn.)
    LIBASN1_INLINE void put_be(std::uint64_t v, std::uint32_t k, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(k >= 1 && k <= 8 && k <= left_);
        const std::uint64_t w = v << (64 - 8 * k);
        if (k >= 4) {
            store_be32(p_, static_cast<std::uint32_t>(w >> 32));
            store_be32(p_ + k - 4, static_cast<std::uint32_t>(v));
        } else {
            if (k != 1) store_be16(p_, static_cast<std::uint32_t>(w >> 48));
            p_[k - 1] = static_cast<std::uint8_t>(v);
        }
        move(k, bits);
    }
    LIBASN1_INLINE void put_octet(std::uint32_t v) noexcept {
        LIBASN1_ASSERT(left_ >= 1);
        p_[0] = static_cast<std::uint8_t>(v);
        move(1, 8);
    }
    // `n` octets from `src`; n <= left() holds. `src` may overlap the octets written.
    void put_octets(const std::uint8_t *src, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= left_);
        if (n != 0) std::memmove(p_, src, n);
        move(n, 8 * n);
    }
};

// The reading cursor of an OER stream. Never writes; reads no octet outside the bound
// buffer. The caller keeps the cursor only when the rule accepted. A lenient cursor's
// readers also take the non-minimal forms of lengths and length-prefixed integers.
class OerIn : public detail::OerCursor<const std::uint8_t> {
public:
    OerIn() noexcept = default;
    LIBASN1_INLINE explicit OerIn(const ASN1_Stream &s, const OerTracer *tracer = nullptr,
                                  bool lenient = false) noexcept
        : OerCursor(s, tracer), wide_(bound_octets(s.max) >= 8), lenient_(lenient) {}
    // A cursor over the `n` octets at `buf` (OerCursor(p, n)).
    [[nodiscard]] LIBASN1_INLINE static OerIn over(const std::uint8_t *buf, std::uint32_t n,
                                                   bool lenient = false) noexcept {
        OerIn c;
        static_cast<OerCursor &>(c) = OerCursor(buf, n);
        c.wide_ = n >= 8;
        c.lenient_ = lenient;
        return c;
    }

    [[nodiscard]] bool lenient() const noexcept { return lenient_; }
    // True when the cursor stands exactly at the end of the bound buffer.
    [[nodiscard]] bool at_end() const noexcept {
        return bit_ == 0 &&
               reinterpret_cast<std::uintptr_t>(p_) - reinterpret_cast<std::uintptr_t>(buf_) == bound_octets(max_);
    }

    // k (1..8) octets as an unsigned big-endian number, counted as `bits` bits; k <= left().
    // One 8-octet load: at the cursor, or within 8 octets of the end of the bound buffer the
    // 8 octets that end there.
    [[nodiscard]] LIBASN1_INLINE std::uint64_t get_be(std::uint32_t k, std::uint32_t bits) noexcept {
        LIBASN1_ASSERT(k >= 1 && k <= 8 && k <= left_);
        std::uint64_t w;
        if (left_ >= 8) [[likely]]
            w = load_be64(p_);
        else if (wide_)
            w = load_be64(p_ + left_ - 8) << (8 * (8 - left_));
        else
            w = load_window(p_, k);
        move(k, bits);
        return w >> (64 - 8 * k);
    }
    LIBASN1_INLINE std::uint32_t get_octet() noexcept {
        LIBASN1_ASSERT(left_ >= 1);
        const std::uint32_t v = p_[0];
        move(1, 8);
        return v;
    }
    // `n` octets into `dst`; n <= left() holds. `dst` may overlap the octets read.
    void get_octets(std::uint8_t *dst, std::uint32_t n) noexcept {
        LIBASN1_ASSERT(n <= left_);
        if (n != 0) std::memmove(dst, p_, n);
        move(n, 8 * n);
    }

private:
    bool wide_ = false;     // the bound buffer has 8 octets or more
    bool lenient_ = false;  // non-minimal forms accepted
};

// ---- the primitive operations ----------------------------------------------------------
// The bit-field, octet-run, value, length and data transfers of uper.h and oer.h, with the
// C functions' exact meaning: a request the C function ignores returns none and changes
// nothing; a refusal returns the reason and changes nothing (cursor, buffer and outputs).
// The C functions are these, on a cursor taken up from their record; the C++ layer runs
// them on its own cursor. On a traced cursor the UPER transfers print what the C functions
// print.

// The low `n` (0..64) bits of `v`; more than 64 bits is a request the C writer ignores.
LIBASN1_INLINE Why put_bits(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    if (n > 64) [[unlikely]]
        return Why::none;
    if (!c.roomy() && !c.fits(n)) [[unlikely]]  // (roomy: any n of 0..64 fits)
        return Why::room;
    c.put(v, n);
    return Why::none;
}
// An octet run (UperOut::put_run). It needs room for one octet even when empty; a null
// `src` is ignored.
LIBASN1_INLINE Why put_bytes(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept {
    if (src == nullptr) return Why::none;
    if (!c.fits(8 * static_cast<std::uint64_t>(n != 0 ? n : 1))) return Why::room;
    c.put_run(src, n);
    return Why::none;
}
// `n` (0..64) bits into `v`; more than 64 bits reads 0 and moves nothing.
LIBASN1_INLINE Why get_bits(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept {
    if (n > 64) [[unlikely]] {
        v = 0;
        return Why::none;
    }
    if (!c.roomy() && !c.fits(n)) [[unlikely]]  // (roomy: any n of 0..64 fits)
        return Why::room;
    v = c.get(n);
    return Why::none;
}
// As get_bits, the field's bits reversed (the first bit on the wire in bit 0); 0 bits read 0.
LIBASN1_INLINE Why get_bits_reverse(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept {
    std::uint64_t r;
    const Why w = get_bits(c, n, r);
    if (w == Why::none) v = n == 0 || n > 64 ? 0 : reverse_bits(r, n);
    return w;
}
// The octet run of get_bytes into a destination that overlaps the bound buffer: the `n`
// octets at bit `sbit` of `src` are read into a copy first, then moved, so that the octets
// stored are those the run held. (Given the run's place, not the cursor: nothing here sees a
// cursor's address.)
// (Defined once, in uper_kernel.cpp.)
ASN1_API void get_bytes_overlapping(const std::uint8_t *src, std::uint32_t sbit, std::uint8_t *dst,
                                    std::uint32_t n) noexcept;
// An octet run into `dst` (UperIn::get_run), `got` = n. It needs room for one octet even
// when empty; a null `dst` is ignored (`got` 0).
LIBASN1_INLINE Why get_bytes(UperIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    if (dst == nullptr) {
        got = 0;
        return Why::none;
    }
    if (!c.fits(8 * static_cast<std::uint64_t>(n != 0 ? n : 1))) return Why::room;
    if (c.overlaps(dst, n)) [[unlikely]] {  // a destination inside the stream's buffer: as memmove
        if (c.tracer() != nullptr) [[unlikely]]
            c.tracer()->get_bytes(c.bit());
        get_bytes_overlapping(c.cursor(), c.bit(), dst, n);
        c.set_position(c.position() + 8 * n);
    } else {
        c.get_run(dst, n);
    }
    got = n;
    return Why::none;
}

// A value of `size` (1..64) bits as ceil(size / 8) big-endian octets, counted as `size`
// bits: it needs consumed + size < max and its octets in the bound buffer. A record
// without a cursor, and a size of 0, are ignored; more than 64 bits is refused.
LIBASN1_INLINE Why put_value(OerOut &c, std::uint64_t v, std::uint32_t size) noexcept {
    if (c.cursor() == nullptr || size == 0) [[unlikely]]
        return Why::none;
    if (size > 64) [[unlikely]]
        return Why::argument;
    const std::uint32_t k = (size + 7) >> 3;
    if (c.consumed() + size >= c.max() || k > c.left()) [[unlikely]]
        return Why::room;
    c.put_be(v, k, size);
    return Why::none;
}
LIBASN1_INLINE Why get_value(OerIn &c, std::uint32_t size, std::uint64_t &v) noexcept {
    if (c.cursor() == nullptr || size == 0) [[unlikely]] {
        v = 0;
        return Why::none;
    }
    if (size > 64) [[unlikely]]
        return Why::argument;
    const std::uint32_t k = (size + 7) >> 3;
    if (c.consumed() + size >= c.max() || k > c.left()) [[unlikely]]
        return Why::room;
    v = c.get_be(k, size);
    return Why::none;
}
// A length determinant: the short form below 128, otherwise 82 and the low 16 bits of the
// length; `octets` the octets written. Only the octets are bound-tested (not the count).
LIBASN1_INLINE Why put_length(OerOut &c, std::uint32_t len, std::uint32_t &octets) noexcept {
    if (c.cursor() == nullptr) [[unlikely]] {
        octets = 0;
        return Why::none;
    }
    const std::uint32_t n = len < 0x80 ? 1u : 3u;
    if (n > c.left()) [[unlikely]]
        return Why::room;
    std::uint8_t *p = c.cursor();
    if (len < 0x80) {
        p[0] = static_cast<std::uint8_t>(len);
    } else {
        p[0] = 0x82;
        store_be16(p + 1, len);
    }
    c.move(n, 8 * n);
    octets = n;
    return Why::none;
}
// A length determinant of any form: a long form of up to 127 octets keeps the last four
// (the low 32 bits). `octets` is the determinant's size.
LIBASN1_INLINE Why get_length(OerIn &c, std::uint32_t &len, std::uint32_t &octets) noexcept {
    if (c.cursor() == nullptr) [[unlikely]] {
        octets = 0;
        return Why::none;
    }
    const std::uint32_t left = c.left();
    if (left == 0) [[unlikely]]
        return Why::room;
    const std::uint8_t *p = c.cursor();
    if ((p[0] & 0x80) == 0) [[likely]] {
        len = p[0];
        c.move(1, 8);
        octets = 1;
        return Why::none;
    }
    const std::uint32_t count = p[0] & 0x7fu;
    if (count >= left) [[unlikely]]
        return Why::room;
    const std::uint32_t n = 1 + count;
    std::uint32_t v = 0;
    for (std::uint32_t i = count > 4 ? n - 4 : 1; i < n; ++i) v = (v << 8) | p[i];
    len = v;
    c.move(n, 8 * n);
    octets = n;
    return Why::none;
}
// `n` octets from `src`; a null `src` and an empty run are ignored.
inline Why put_data(OerOut &c, const std::uint8_t *src, std::uint32_t n) noexcept {
    if (c.cursor() == nullptr || src == nullptr || n == 0) return Why::none;
    if (n > c.left()) return Why::room;
    c.put_octets(src, n);
    return Why::none;
}
inline Why get_data(OerIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    if (c.cursor() == nullptr || dst == nullptr || n == 0) {
        got = 0;
        return Why::none;
    }
    if (n > c.left()) return Why::room;
    c.get_octets(dst, n);
    got = n;
    return Why::none;
}

}  // namespace asn1::kernel

#endif  // LIBASN1_ASN1_KERNEL_HPP
