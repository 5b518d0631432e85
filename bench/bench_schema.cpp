// Whole messages of a schema (messages.asn1: Sample, Record, Batch) in standard UPER and
// standard OER, encoded and decoded four ways: through the C API (one call per field),
// through the C++ layer, with a minimal inline writer and reader of the same octets, and
// (UPER, when asn1c is installed) through asn1c's generated code.
#include <libasn1/oer.h>
#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include <bit>
#include <cstdio>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#ifdef LIBASN1_BENCH_GEN
#  include "BenchMessages.h"
#endif
#include "bench_schema.h"
#include "bench_support.h"

using namespace bench;

namespace {

using Octets = std::span<const uint8_t>;

// ---- the shapes, written once for every writer and reader --------------------------------
//
// The writers and readers below all have the members of the C++ layer used here; `Uper`
// picks the codec's forms where they differ (ENUMERATED and the SEQUENCE OF count).

template <bool Uper, class W>
[[gnu::always_inline]] inline void put(W &w, const Sample &m) {
    // The call order is the wire order and the bounds fix each width, so both must match the
    // reader below. In UPER the seven fields take 8, 11, 16, 12, 32, 3 and 1 bits, 83 in all. In
    // OER they take 1, 2, 2, 2, 4, 1 and 1 octets, 13 in all.
    w.put_int(m.a, 0, 255);
    w.put_int(m.b, -1000, 1000);
    w.put_int(m.c, 0, 65535);
    w.put_int(m.d, 0, 4095);
    w.put_int(m.e, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    w.put_int(m.f, 1, 7);
    w.put_boolean(m.g);
}

// The readers return false when the message read has another shape than asked for.
template <bool Uper, class R>
[[gnu::always_inline]] inline bool get(R &r, Sample &m) {
    // Nothing in a Sample can differ in shape, so this reader has no check of its own and returns
    // true. A stream that runs out or holds a bad value shows up in the reader's ok(), which the
    // decoders ask after the last field.
    m.a = r.get_int(0, 255);
    m.b = r.get_int(-1000, 1000);
    m.c = r.get_int(0, 65535);
    m.d = r.get_int(0, 4095);
    m.e = r.get_int(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    m.f = r.get_int(1, 7);
    m.g = r.get_boolean();
    return true;
}

// Writes a Record as the preamble, the four mandatory fields, then those optional fields whose
// flag is set. The preamble has to come first because the reader learns from it which optional
// fields follow.
template <bool Uper, class W>
[[gnu::always_inline]] inline void put(W &w, const Record &m) {
    // One bit per optional field, the first field in the top bit, in the order the fields are
    // written below. With seqno and label present and level absent the octet is 0xa0. The masks in
    // the reader must stay the same.
    const uint8_t presence[1] = {
        static_cast<uint8_t>((m.has_seqno ? 0x80u : 0u) | (m.has_level ? 0x40u : 0u) | (m.has_label ? 0x20u : 0u))};
    // The type is extensible but no additions are sent, so an extension bit of 0 precedes the
    // three presence bits. For 0xa0 UPER writes the four bits 0101, and OER writes the octet 0x50.
    w.put_preamble(true, false, presence, 3);
    w.put_int(m.id, 0, 65535);
    // UPER sends the index among the 5 root items, OER the enumeration value. The same `kind`
    // serves for both, which works only while index and value are equal for each item.
    if constexpr (Uper)
        w.put_enumerated(m.kind, 5);
    else
        w.put_enumerated(static_cast<int64_t>(m.kind));
    w.put_bit_string(m.flags, 16, asn1::size_fixed(16));
    w.put_octet_string(Octets(m.payload, m.payload_len), asn1::size(0, 64));
    if (m.has_seqno) w.put_int(m.seqno, 0, 65535);
    if (m.has_level) w.put_int(m.level, -100, 100);
    if (m.has_label) w.put_octet_string(Octets(m.label), asn1::size_fixed(4));
}

// Mirrors the writer above field by field. The presence flags have to be stored before the
// optional reads at the end, since those reads decide by them whether there are octets to consume.
template <bool Uper, class R>
[[gnu::always_inline]] inline bool get(R &r, Record &m) {
    uint8_t presence[1] = {};
    r.get_preamble(true, presence, 3);
    m.has_seqno = (presence[0] & 0x80u) != 0;
    m.has_level = (presence[0] & 0x40u) != 0;
    m.has_label = (presence[0] & 0x20u) != 0;
    m.id = static_cast<uint32_t>(r.get_int(0, 65535));
    if constexpr (Uper)
        m.kind = r.get_enumerated(5);
    else
        m.kind = static_cast<uint32_t>(r.get_enumerated());
    // `sized` gathers the checks on the fixed-size strings. The reader returns the number of bits
    // it read, so anything but 16 means that the message does not fit the shape.
    bool sized = r.get_bit_string(m.flags, asn1::size_fixed(16)) == 16;
    m.payload_len = r.get_octet_string(m.payload, asn1::size(0, 64));
    if (m.has_seqno) m.seqno = static_cast<uint32_t>(r.get_int(0, 65535));
    if (m.has_level) m.level = static_cast<int32_t>(r.get_int(-100, 100));
    // When the flags already had the wrong size, the && skips this read. That does no harm to the
    // result, which is false by then whatever the label holds.
    if (m.has_label) sized = sized && r.get_octet_string(m.label, asn1::size_fixed(4)) == 4;
    return sized;
}

// Writes the element count in the codec's own form and then the samples back to back. UPER samples
// are not aligned: each starts at the bit after the last one, so a Batch costs 83 bits per item
// there.
template <bool Uper, class W>
[[gnu::always_inline]] inline void put(W &w, const Batch &m) {
    if constexpr (Uper)
        w.put_count(kBatch, asn1::size_fixed(kBatch));
    else
        w.put_count(kBatch);
    for (const Sample &s : m.items) put<Uper>(w, s);
}

template <bool Uper, class R>
[[gnu::always_inline]] inline bool get(R &r, Batch &m) {
    uint32_t n;
    if constexpr (Uper)
        n = r.get_count(asn1::size_fixed(kBatch));
    else
        n = r.get_count();
    // The loop below fills the whole fixed array, so another count would make it read past the
    // items or leave some behind. The check has to come before the first item is read.
    if (n != kBatch) return false;
    // The result can be dropped because the Sample reader returns true in every case. Stream
    // errors are still caught by ok() in the decoder.
    for (Sample &s : m.items) get<Uper>(r, s);
    return true;
}

// ---- the C API, one call per field --------------------------------------------------------
//
// Buffers are sized as the guide says: a writer binds its buffer of `room` octets with max
// 8 x room (and, for UPER, zeroes it first); a reader of a message of exactly L octets
// binds those L octets with max 8L + 1.

class CUperWriter {
public:
    CUperWriter(uint8_t *buf, uint32_t room) {
        std::memset(buf, 0, room);
        uper_init_stream(&s_, buf, 8 * room);
    }
    // The C API keeps its error in the stream, so the put calls return nothing here. enc_with asks
    // ok() once after the last field.
    void put_int(int64_t v, int64_t lb, int64_t ub) { uper_put_int(&s_, v, lb, ub); }
    void put_boolean(bool v) { uper_put_boolean(&s_, v ? 1u : 0u); }
    void put_enumerated(uint32_t index, uint32_t nroot) { uper_put_enumerated(&s_, index, nroot, 0, 0); }
    void put_bit_string(Octets bits, uint32_t nbits, asn1::Size z) {
        uper_put_bit_string(&s_, bits.data(), nbits, z.lb, z.ub, z.ext);
    }
    void put_octet_string(Octets o, asn1::Size z) {
        uper_put_octet_string(&s_, o.data(), static_cast<uint32_t>(o.size()), z.lb, z.ub, z.ext);
    }
    void put_preamble(bool ext, bool extended, Octets presence, uint32_t n) {
        uper_put_preamble(&s_, ext, extended, presence.data(), n);
    }
    uint32_t put_count(uint32_t n, asn1::Size z) { return uper_put_count(&s_, n, z.lb, z.ub, z.ext, nullptr, nullptr); }
    uint32_t finish() { return uper_complete_encoding(&s_, nullptr); }
    bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

class CUperReader {
public:
    // The init call takes a writable pointer for readers and writers alike, hence the cast. This
    // class makes only get calls on the stream.
    CUperReader(const uint8_t *buf, uint32_t len) { uper_init_stream(&s_, const_cast<uint8_t *>(buf), 8 * len + 1); }
    int64_t get_int(int64_t lb, int64_t ub) { return uper_get_int(&s_, lb, ub, nullptr); }
    bool get_boolean() { return uper_get_boolean(&s_, nullptr) != 0; }
    uint32_t get_enumerated(uint32_t nroot) { return uper_get_enumerated(&s_, nroot, 0, 0, nullptr, nullptr); }
    uint32_t get_bit_string(std::span<uint8_t> out, asn1::Size z) {
        // The room of a bit string is counted in bits, so the span's size is multiplied by 8. The
        // octet string call below takes its room in octets.
        return uper_get_bit_string(&s_, out.data(), static_cast<uint32_t>(8 * out.size()), z.lb, z.ub, z.ext, nullptr);
    }
    uint32_t get_octet_string(std::span<uint8_t> out, asn1::Size z) {
        return uper_get_octet_string(&s_, out.data(), static_cast<uint32_t>(out.size()), z.lb, z.ub, z.ext, nullptr);
    }
    bool get_preamble(bool ext, std::span<uint8_t> presence, uint32_t n) {
        return uper_get_preamble(&s_, ext, presence.data(), n, nullptr) != 0;
    }
    uint32_t get_count(asn1::Size z) { return uper_get_count(&s_, z.lb, z.ub, z.ext, nullptr, nullptr); }
    bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

class COerWriter {
public:
    COerWriter(uint8_t *buf, uint32_t room) { oer_init_stream(&s_, buf, 8 * room); }
    void put_int(int64_t v, int64_t lb, int64_t ub) { oer_put_int(&s_, v, lb, ub); }
    void put_boolean(bool v) { oer_put_boolean(&s_, v ? 1u : 0u); }
    void put_enumerated(int64_t v) { oer_put_enumerated(&s_, v); }
    void put_bit_string(Octets bits, uint32_t nbits, asn1::Size z) {
        oer_put_bit_string(&s_, bits.data(), nbits, z.lb, z.ub, z.ext);
    }
    void put_octet_string(Octets o, asn1::Size z) {
        oer_put_octet_string(&s_, o.data(), static_cast<uint32_t>(o.size()), z.lb, z.ub, z.ext);
    }
    void put_preamble(bool ext, bool extended, Octets presence, uint32_t n) {
        oer_put_preamble(&s_, ext, extended, presence.data(), n);
    }
    void put_count(uint32_t n) { oer_put_count(&s_, n); }
    // OER fields take whole octets, so the distance from the start of the buffer is the length and
    // no rounding is needed, unlike in UPER.
    uint32_t finish() const { return static_cast<uint32_t>(s_.ptr - s_.buf); }
    bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

class COerReader {
public:
    COerReader(const uint8_t *buf, uint32_t len) { oer_init_stream(&s_, const_cast<uint8_t *>(buf), 8 * len + 1); }
    int64_t get_int(int64_t lb, int64_t ub) { return oer_get_int(&s_, lb, ub, nullptr); }
    bool get_boolean() { return oer_get_boolean(&s_, nullptr) != 0; }
    int64_t get_enumerated() { return oer_get_enumerated(&s_, nullptr); }
    uint32_t get_bit_string(std::span<uint8_t> out, asn1::Size z) {
        return oer_get_bit_string(&s_, out.data(), static_cast<uint32_t>(8 * out.size()), z.lb, z.ub, z.ext, nullptr);
    }
    uint32_t get_octet_string(std::span<uint8_t> out, asn1::Size z) {
        return oer_get_octet_string(&s_, out.data(), static_cast<uint32_t>(out.size()), z.lb, z.ub, z.ext, nullptr);
    }
    bool get_preamble(bool ext, std::span<uint8_t> presence, uint32_t n) {
        return oer_get_preamble(&s_, ext, presence.data(), n, nullptr) != 0;
    }
    uint32_t get_count() { return oer_get_count(&s_, nullptr); }
    bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

// ---- the inline reference: the same octets with no bound, no checks and no calls ----------

#define BENCH_INLINE [[gnu::always_inline]] inline

// Bits of a constrained whole number over a range of `range` + 1 values.
constexpr uint32_t range_bits(uint64_t range) {
    // `range` is ub - lb, not the number of values. For -1000..1000 it is 2000, which needs 11
    // bits; for 1..7 it is 6, which needs 3; a range of 0 has a single value and takes no bits at
    // all.
    return range == 0 ? 0u : 64u - static_cast<uint32_t>(std::countl_zero(range));
}

// Up to 56 bits from the top of `bits`, right-aligned.
BENCH_INLINE uint64_t top_bits(const uint8_t *bits, uint32_t nbits) {
    // The octets are gathered big-endian and the unused low bits shifted out. For the presence
    // octet 0xa0 and 3 bits, v is 0xa0 and the shift by 5 gives 5, binary 101. With 0 bits the
    // loop does not run and the result is 0.
    uint64_t v = 0;
    const uint32_t octets = (nbits + 7) / 8;
    for (uint32_t i = 0; i < octets; ++i) v = (v << 8) | bits[i];
    return v >> (8 * octets - nbits);
}

// The reverse of top_bits: 5 in 3 bits is shifted left by 5 and stored as 0xa0, with zeros in the
// unused low bits. `v` must hold no bits above `nbits`, or they would end up in the octets.
BENCH_INLINE void put_top_bits(uint8_t *bits, uint64_t v, uint32_t nbits) {
    const uint32_t octets = (nbits + 7) / 8;
    v <<= 8 * octets - nbits;
    // The last octet is stored first, because the low end of `v` belongs there. The decrement sits
    // in the condition so that the unsigned index stops after 0 and does not wrap.
    for (uint32_t i = octets; i-- > 0; v >>= 8) bits[i] = static_cast<uint8_t>(v);
}

// Writes UPER for just the shapes used here, on top of BitWriter. Sizes with an extension marker
// and counts of varying size are not handled, and no value is checked against its bounds, so a new
// field kind needs a look at these methods first. build_set compares the octets with those of the
// C API.
class RefUperWriter {
public:
    explicit RefUperWriter(uint8_t *buf) : base_(buf), w_(buf) {}
    BENCH_INLINE void put_int(int64_t v, int64_t lb, int64_t ub) {
        // The subtraction is done unsigned so that it wraps correctly for a negative lower bound
        // and cannot overflow. With -1000..1000 the value -1000 goes out as 0 and 1000 as 2000,
        // both in 11 bits.
        w_.put(static_cast<uint64_t>(v) - static_cast<uint64_t>(lb),
               range_bits(static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb)));
    }
    BENCH_INLINE void put_boolean(bool v) { w_.put(v ? 1u : 0u, 1); }
    // Root indices run from 0 to nroot - 1, so 5 items give a range of 4 and take 3 bits.
    BENCH_INLINE void put_enumerated(uint32_t index, uint32_t nroot) { w_.put(index, range_bits(nroot - 1)); }
    BENCH_INLINE void put_bit_string(Octets bits, uint32_t nbits, asn1::Size) {
        w_.put(top_bits(bits.data(), nbits), nbits);
    }
    BENCH_INLINE void put_octet_string(Octets o, asn1::Size z) {
        const uint32_t len = static_cast<uint32_t>(o.size());
        // A fixed size is known to both sides and is not sent. For 0..64 the length takes 7 bits
        // and is stored as its distance from the lower bound.
        if (z.lb != z.ub) w_.put(len - z.lb, range_bits(z.ub - z.lb));
        w_.put_octets(o.data(), len);
    }
    BENCH_INLINE void put_preamble(bool ext, bool extended, Octets presence, uint32_t n) {
        // The extension bit sits just above the n presence bits and so is written first. With n =
        // 3 and presence 0xa0 the value is 0101 in 4 bits; with additions it would be 1101.
        w_.put((ext && extended ? 1u << n : 0u) | top_bits(presence.data(), n), n + (ext ? 1u : 0u));
    }
    // Nothing is written: the count is of fixed size here, and UPER leaves such a count out. The
    // return value only matches the form of the library's call.
    BENCH_INLINE uint32_t put_count(uint32_t n, asn1::Size) { return n; }
    // Rounds up to whole octets: the 83 bits of a Sample give (83 + 7) / 8 = 11.
    BENCH_INLINE uint32_t finish() const { return static_cast<uint32_t>((w_.bits(base_) + 7) / 8); }
    BENCH_INLINE bool ok() const { return true; }

private:
    uint8_t *base_;
    BitWriter w_;
};

class RefUperReader {
public:
    // The length is accepted to fit dec_with but not used. Each read loads 8 octets from the
    // cursor, so the buffer needs readable slack after the message.
    RefUperReader(const uint8_t *buf, uint32_t) : r_(buf) {}
    BENCH_INLINE int64_t get_int(int64_t lb, int64_t ub) {
        return static_cast<int64_t>(static_cast<uint64_t>(lb) +
                                    r_.get(range_bits(static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb))));
    }
    BENCH_INLINE bool get_boolean() { return r_.get(1) != 0; }
    BENCH_INLINE uint32_t get_enumerated(uint32_t nroot) {
        return static_cast<uint32_t>(r_.get(range_bits(nroot - 1)));
    }
    BENCH_INLINE uint32_t get_bit_string(std::span<uint8_t> out, asn1::Size z) {
        put_top_bits(out.data(), r_.get(z.lb), z.lb);
        return z.lb;
    }
    BENCH_INLINE uint32_t get_octet_string(std::span<uint8_t> out, asn1::Size z) {
        // For a fixed size the length comes from the bounds and no bits are read. Otherwise the
        // bits hold the distance from the lower bound, which is added back. The result is not
        // compared with the room in `out`.
        const uint32_t len = z.lb == z.ub ? z.lb : z.lb + static_cast<uint32_t>(r_.get(range_bits(z.ub - z.lb)));
        r_.get_octets(out.data(), len);
        return len;
    }
    BENCH_INLINE bool get_preamble(bool ext, std::span<uint8_t> presence, uint32_t n) {
        const uint64_t v = r_.get(n + (ext ? 1u : 0u));
        // The mask removes the extension bit so that only presence bits reach put_top_bits. For
        // the bits 0101 and n = 3 it leaves 5, stored as 0xa0, and the shift below gives an
        // extension bit of 0.
        put_top_bits(presence.data(), v & ((1u << n) - 1), n);
        return ext && (v >> n) != 0;
    }
    BENCH_INLINE uint32_t get_count(asn1::Size z) { return z.lb; }
    BENCH_INLINE bool ok() const { return true; }

private:
    BitReader r_;
};

// Octets of an OER constrained whole number over lb..ub.
constexpr uint32_t oer_octets(int64_t lb, int64_t ub) {
    // With a lower bound of 0 or more the value is unsigned and only the upper bound counts:
    // 0..4095 takes 2 octets. A negative lower bound makes it signed, and both ends must fit:
    // -100..100 takes 1 octet, -1000..1000 takes 2.
    if (lb >= 0) return ub <= 0xff ? 1 : ub <= 0xffff ? 2 : ub <= 0xffffffffll ? 4 : 8;
    return lb >= -128 && ub <= 127 ? 1 : lb >= -32768 && ub <= 32767 ? 2 : lb >= INT32_MIN && ub <= INT32_MAX ? 4 : 8;
}

// Writes OER for the shapes used here through OctetWriter. Length and enumeration are written in
// one octet each, which holds only for lengths and values below 128, and the preamble too is a
// single octet.
class RefOerWriter {
public:
    explicit RefOerWriter(uint8_t *buf) : base_(buf), w_(buf) {}
    BENCH_INLINE void put_int(int64_t v, int64_t lb, int64_t ub) {
        // The value itself goes out, not its distance from `lb` as in UPER. OctetWriter keeps only
        // the low octets, which is two's complement for negatives: -1000 in 2 octets becomes 0xfc
        // 0x18.
        w_.put(static_cast<uint64_t>(v), oer_octets(lb, ub));
    }
    BENCH_INLINE void put_boolean(bool v) { w_.put(v ? 0xffu : 0u, 1); }
    BENCH_INLINE void put_enumerated(int64_t v) { w_.put(static_cast<uint64_t>(v), 1); }  // 0..127
    BENCH_INLINE void put_bit_string(Octets bits, uint32_t nbits, asn1::Size) {
        w_.put_octets(bits.data(), (nbits + 7) / 8);
    }
    BENCH_INLINE void put_octet_string(Octets o, asn1::Size z) {
        const uint32_t len = static_cast<uint32_t>(o.size());
        if (z.lb != z.ub) w_.put(len, 1);  // below 128
        w_.put_octets(o.data(), len);
    }
    BENCH_INLINE void put_preamble(bool ext, bool extended, Octets presence, uint32_t n) {
        // The presence bits move down by one to make room for the extension bit on top, so 0xa0
        // becomes 0x50. The shift binds tighter than the |, so it applies to the presence octet
        // alone.
        const uint32_t head = ext ? (extended ? 0x80u : 0u) | presence[0] >> 1 : presence[0];
        // Clears the unused low bits of the octet. With n = 3 and the extension bit, 0xff00 >> 4
        // ends in 0xf0 and keeps the top four bits. All of them must fit in one octet, so n plus
        // the extension bit may be at most 8.
        w_.put(head & (0xff00u >> (n + (ext ? 1u : 0u))), 1);
    }
    // The count is a whole number with its own length in front. The 0x100 puts the length octet 1
    // before it, so a count of 5 is written as 01 05.
    BENCH_INLINE void put_count(uint32_t n) { w_.put(0x100u | n, 2); }  // one octet of count, below 256
    BENCH_INLINE uint32_t finish() const { return static_cast<uint32_t>(w_.p - base_); }
    BENCH_INLINE bool ok() const { return true; }

private:
    uint8_t *base_;
    OctetWriter w_;
};

class RefOerReader {
public:
    RefOerReader(const uint8_t *buf, uint32_t) : r_(buf) {}
    BENCH_INLINE int64_t get_int(int64_t lb, int64_t ub) {
        const uint32_t n = oer_octets(lb, ub);
        const uint64_t v = r_.get(n);
        if (lb >= 0) return static_cast<int64_t>(v);
        // Moves the value's sign bit to bit 63 and shifts back arithmetically. For 2 octets `pad`
        // is 48, and 0xfc18 comes back as -1000 where a plain cast would give 64536.
        const uint32_t pad = 64 - 8 * n;  // sign extension
        return static_cast<int64_t>(v << pad) >> pad;
    }
    BENCH_INLINE bool get_boolean() { return r_.get(1) != 0; }
    BENCH_INLINE int64_t get_enumerated() { return static_cast<int64_t>(r_.get(1)); }
    BENCH_INLINE uint32_t get_bit_string(std::span<uint8_t> out, asn1::Size z) {
        r_.get_octets(out.data(), (z.lb + 7) / 8);
        return z.lb;
    }
    BENCH_INLINE uint32_t get_octet_string(std::span<uint8_t> out, asn1::Size z) {
        const uint32_t len = z.lb == z.ub ? z.lb : static_cast<uint32_t>(r_.get(1));
        r_.get_octets(out.data(), len);
        return len;
    }
    BENCH_INLINE bool get_preamble(bool ext, std::span<uint8_t> presence, uint32_t) {
        const uint32_t head = static_cast<uint32_t>(r_.get(1));
        // Undoes the writer's shift so that callers find the first presence bit in the top bit
        // with or without an extension bit. For 0x50 it gives 0xa0; the extension bit moves to bit
        // 8 and the cast drops it.
        presence[0] = static_cast<uint8_t>(ext ? head << 1 : head);
        return ext && (head & 0x80u) != 0;
    }
    BENCH_INLINE uint32_t get_count() { return static_cast<uint32_t>(r_.get(2) & 0xffu); }
    BENCH_INLINE bool ok() const { return true; }

private:
    OctetReader r_;
};

// ---- the library's primitives: the same octets through the compact-form calls ----------
//
// One call per field to the bit or octet primitives the standard forms are built on
// (uper_put_bits_stream, oer_put_value, ...), with the field's width folded in: what the
// octets cost through the library without the standard-form layer. Buffers as for `c`.

class PrimUperWriter {
public:
    PrimUperWriter(uint8_t *buf, uint32_t room) {
        std::memset(buf, 0, room);
        uper_init_stream(&s_, buf, 8 * room);
    }
    BENCH_INLINE void put_int(int64_t v, int64_t lb, int64_t ub) {
        // The value and width are worked out as in RefUperWriter, so the difference between the
        // two rows is what the library's stream call costs.
        uper_put_bits_stream(&s_, static_cast<uint64_t>(v) - static_cast<uint64_t>(lb),
                             range_bits(static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb)));
    }
    BENCH_INLINE void put_boolean(bool v) { uper_put_bits_stream(&s_, v ? 1u : 0u, 1); }
    BENCH_INLINE void put_enumerated(uint32_t index, uint32_t nroot) {
        uper_put_bits_stream(&s_, index, range_bits(nroot - 1));
    }
    BENCH_INLINE void put_bit_string(Octets bits, uint32_t nbits, asn1::Size) {
        uper_put_bits_stream(&s_, top_bits(bits.data(), nbits), nbits);
    }
    BENCH_INLINE void put_octet_string(Octets o, asn1::Size z) {
        const uint32_t len = static_cast<uint32_t>(o.size());
        if (z.lb != z.ub) uper_put_bits_stream(&s_, len - z.lb, range_bits(z.ub - z.lb));
        uper_put_bytes_stream(&s_, o.data(), len);
    }
    BENCH_INLINE void put_preamble(bool ext, bool extended, Octets presence, uint32_t n) {
        uper_put_bits_stream(&s_, (ext && extended ? 1u << n : 0u) | top_bits(presence.data(), n), n + (ext ? 1u : 0u));
    }
    BENCH_INLINE uint32_t put_count(uint32_t n, asn1::Size) { return n; }
    // `consumed` counts bits, hence the rounding up to octets.
    BENCH_INLINE uint32_t finish() const { return (s_.consumed + 7u) / 8u; }
    BENCH_INLINE bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

// Does the field arithmetic of RefUperReader, but takes the bits from the library's stream. Unlike
// the reference it can refuse a message, through the error kept in the stream.
class PrimUperReader {
public:
    PrimUperReader(const uint8_t *buf, uint32_t len) { uper_init_stream(&s_, const_cast<uint8_t *>(buf), 8 * len + 1); }
    BENCH_INLINE int64_t get_int(int64_t lb, int64_t ub) {
        return static_cast<int64_t>(
            static_cast<uint64_t>(lb) +
            uper_get_bits_stream(&s_, range_bits(static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb))));
    }
    BENCH_INLINE bool get_boolean() { return uper_get_bits_stream(&s_, 1) != 0; }
    BENCH_INLINE uint32_t get_enumerated(uint32_t nroot) {
        return static_cast<uint32_t>(uper_get_bits_stream(&s_, range_bits(nroot - 1)));
    }
    BENCH_INLINE uint32_t get_bit_string(std::span<uint8_t> out, asn1::Size z) {
        put_top_bits(out.data(), uper_get_bits_stream(&s_, z.lb), z.lb);
        return z.lb;
    }
    BENCH_INLINE uint32_t get_octet_string(std::span<uint8_t> out, asn1::Size z) {
        const uint32_t len =
            z.lb == z.ub ? z.lb : z.lb + static_cast<uint32_t>(uper_get_bits_stream(&s_, range_bits(z.ub - z.lb)));
        // The 7 bits of a 0..64 length can say up to 127, more than the field may hold, so the
        // length is compared with the room before any octet is copied.
        if (len > out.size()) return 0;
        return uper_get_bytes_stream(&s_, out.data(), len);
    }
    BENCH_INLINE bool get_preamble(bool ext, std::span<uint8_t> presence, uint32_t n) {
        const uint64_t v = uper_get_bits_stream(&s_, n + (ext ? 1u : 0u));
        put_top_bits(presence.data(), v & ((1u << n) - 1), n);
        return ext && (v >> n) != 0;
    }
    BENCH_INLINE uint32_t get_count(asn1::Size z) { return z.lb; }
    BENCH_INLINE bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

class PrimOerWriter {
public:
    PrimOerWriter(uint8_t *buf, uint32_t room) { oer_init_stream(&s_, buf, 8 * room); }
    BENCH_INLINE void put_int(int64_t v, int64_t lb, int64_t ub) {
        // oer_put_value takes its width in bits, where OctetWriter takes octets, hence the factor
        // of 8.
        oer_put_value(&s_, static_cast<uint64_t>(v), 8 * oer_octets(lb, ub));
    }
    BENCH_INLINE void put_boolean(bool v) { oer_put_value(&s_, v ? 0xffu : 0u, 8); }
    BENCH_INLINE void put_enumerated(int64_t v) { oer_put_value(&s_, static_cast<uint64_t>(v), 8); }
    BENCH_INLINE void put_bit_string(Octets bits, uint32_t nbits, asn1::Size) {
        oer_put_data(&s_, bits.data(), (nbits + 7) / 8);
    }
    BENCH_INLINE void put_octet_string(Octets o, asn1::Size z) {
        const uint32_t len = static_cast<uint32_t>(o.size());
        if (z.lb != z.ub) oer_put_length(&s_, len);
        oer_put_data(&s_, o.data(), len);
    }
    BENCH_INLINE void put_preamble(bool ext, bool extended, Octets presence, uint32_t n) {
        const uint32_t head = ext ? (extended ? 0x80u : 0u) | presence[0] >> 1 : presence[0];
        oer_put_value(&s_, head & (0xff00u >> (n + (ext ? 1u : 0u))), 8);
    }
    BENCH_INLINE void put_count(uint32_t n) { oer_put_value(&s_, 0x100u | n, 16); }
    BENCH_INLINE uint32_t finish() const { return static_cast<uint32_t>(s_.ptr - s_.buf); }
    BENCH_INLINE bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

class PrimOerReader {
public:
    PrimOerReader(const uint8_t *buf, uint32_t len) { oer_init_stream(&s_, const_cast<uint8_t *>(buf), 8 * len + 1); }
    BENCH_INLINE int64_t get_int(int64_t lb, int64_t ub) {
        const uint32_t n = oer_octets(lb, ub);
        const uint64_t v = oer_get_value(&s_, 8 * n);
        if (lb >= 0) return static_cast<int64_t>(v);
        const uint32_t pad = 64 - 8 * n;  // sign extension
        return static_cast<int64_t>(v << pad) >> pad;
    }
    BENCH_INLINE bool get_boolean() { return oer_get_value(&s_, 8) != 0; }
    BENCH_INLINE int64_t get_enumerated() { return static_cast<int64_t>(oer_get_value(&s_, 8)); }
    BENCH_INLINE uint32_t get_bit_string(std::span<uint8_t> out, asn1::Size z) {
        // A failed read is reported as 0 bits, which the Record reader sees as a size other than
        // 16 and refuses.
        return oer_get_data(&s_, out.data(), (z.lb + 7) / 8) != 0 ? z.lb : 0;
    }
    BENCH_INLINE uint32_t get_octet_string(std::span<uint8_t> out, asn1::Size z) {
        // Starts at the lower bound, which is the whole answer for a fixed size. Only a varying
        // size has a length in the octets to replace it.
        uint32_t len = z.lb;
        if (z.lb != z.ub) oer_get_length(&s_, &len);
        if (len > out.size()) return 0;
        return oer_get_data(&s_, out.data(), len);
    }
    BENCH_INLINE bool get_preamble(bool ext, std::span<uint8_t> presence, uint32_t) {
        const uint32_t head = static_cast<uint32_t>(oer_get_value(&s_, 8));
        presence[0] = static_cast<uint8_t>(ext ? head << 1 : head);
        return ext && (head & 0x80u) != 0;
    }
    BENCH_INLINE uint32_t get_count() { return static_cast<uint32_t>(oer_get_value(&s_, 16) & 0xffu); }
    BENCH_INLINE bool ok() const { return s_.error == 0; }

private:
    ASN1_Stream s_;
};

// ---- the paths of one codec ------------------------------------------------------------

// Encoders write `m` into `buf` (room octets for the library, slack after them for the
// reference) and return the octets of the message; decoders read a message of `len` octets
// (slack after them) and return whether the reader accepted it.
template <class M>
using Encoder = uint32_t (*)(const M &, uint8_t *, uint32_t);
// `m` is filled in place and may be partly written when the result is false, so a caller must not
// use it then.
template <class M>
using Decoder = bool (*)(const uint8_t *, uint32_t, M &);

template <bool Uper, class W, class M>
uint32_t enc_with(const M &m, uint8_t *buf, uint32_t room) {
    // The writer lives for one message, so binding the buffer is part of the measured cost, and
    // for UPER so is clearing it. A refused message gives length 0, which build_set treats as a
    // failure.
    W w(buf, room);
    put<Uper>(w, m);
    return w.ok() ? w.finish() : 0;
}

// Kept apart from enc_with because the reference writers take no room. The buffer must therefore
// be big enough for the message plus the slack that their 8-octet stores run into.
template <bool Uper, class Ref, class M>
uint32_t enc_ref(const M &m, uint8_t *buf, uint32_t) {
    Ref w(buf);
    put<Uper>(w, m);
    return w.finish();
}

template <bool Uper, class R, class M>
bool dec_with(const uint8_t *buf, uint32_t len, M &m) {
    R r(buf, len);
    // The order matters: get reads the fields first, and only then does ok() tell whether all
    // those reads went well. A message counts as read when both its shape and its stream are good.
    return get<Uper>(r, m) && r.ok();
}

// The C++ layer: the writer binds its span of `room` octets (the UPER writer zeroes it);
// the reader takes a span one octet past the message, as the guide asks of it.
template <class M>
uint32_t enc_cpp_uper(const M &m, uint8_t *buf, uint32_t room) {
    asn1::uper::Writer w(std::span<uint8_t>(buf, room));
    put<true>(w, m);
    return w.ok() ? w.complete() : 0;
}

template <class M>
uint32_t enc_cpp_oer(const M &m, uint8_t *buf, uint32_t room) {
    asn1::oer::Writer w(std::span<uint8_t>(buf, room));
    put<false>(w, m);
    return w.ok() ? static_cast<uint32_t>(w.size()) : 0;
}

template <bool Uper, class M>
bool dec_cpp(const uint8_t *buf, uint32_t len, M &m) {
    using Reader = std::conditional_t<Uper, asn1::uper::Reader, asn1::oer::Reader>;
    // The extra octet must really exist behind the message. build_set provides it with the kPad
    // octets it appends to each encoding.
    Reader r(std::span<const uint8_t>(buf, len + 1));
    return get<Uper>(r, m) && r.ok();
}

#ifdef LIBASN1_BENCH_PEER
// The peer has no codec parameter and is entered in the UPER paths only.
template <class M>
uint32_t enc_peer(const M &m, uint8_t *buf, uint32_t room) {
    return static_cast<uint32_t>(peer_encode(m, buf, room));
}
template <class M>
bool dec_peer(const uint8_t *buf, uint32_t len, M &m) {
    return peer_decode(buf, len, m);
}
#endif

#ifdef LIBASN1_BENCH_GEN
// ---- the code asn1gen generates from messages.asn1 ------------------------------------------
//
// Its C types hold the messages in their own layout: the sets are converted once, outside
// the timed loops, and the generated encoders and decoders run on them.

template <class M>
struct Gen;

// Ties one message type to its generated counterpart: the type T, the conversions both ways, and
// the four generated functions under common names, so that register_generated can be written once
// for all messages.
template <>
struct Gen<Sample> {
    using T = BenchMessages_Sample;
    static void to(const Sample &m, T &g) {
        // The braces fill the members by position, so this list must follow the member order of
        // the generated struct. The casts lose nothing for values within the schema's ranges,
        // which make_sample keeps to.
        g = T{static_cast<uint8_t>(m.a),
              static_cast<int16_t>(m.b),
              static_cast<uint16_t>(m.c),
              static_cast<uint16_t>(m.d),
              static_cast<int32_t>(m.e),
              static_cast<uint8_t>(m.f),
              m.g};
    }
    static void from(const T &g, Sample &m) { m = Sample{g.a, g.b, g.c, g.d, g.e, g.f, g.g}; }
    static constexpr auto enc_uper = BenchMessages_Sample_encode_uper;
    static constexpr auto dec_uper = BenchMessages_Sample_decode_uper;
    static constexpr auto enc_oer = BenchMessages_Sample_encode_oer;
    static constexpr auto dec_oer = BenchMessages_Sample_decode_oer;
};

template <>
struct Gen<Record> {
    using T = BenchMessages_Record;
    static void to(const Record &m, T &g) {
        // Clears the whole struct first, so the payload octets after payload_len have a defined
        // value.
        g = T{};
        g.id = static_cast<uint16_t>(m.id);
        g.kind = static_cast<BenchMessages_Record_kind>(m.kind);
        // This count is in bits, while the copy below takes the 2 octets that hold them. The
        // payload and label counts are in octets.
        g.flags.count = 16;
        std::memcpy(g.flags.bits, m.flags, 2);
        g.payload.count = m.payload_len;
        std::memcpy(g.payload.data, m.payload, m.payload_len);
        g.has_seqno = m.has_seqno;
        g.seqno = static_cast<uint16_t>(m.seqno);
        g.has_level = m.has_level;
        g.level = static_cast<int8_t>(m.level);
        g.has_label = m.has_label;
        g.label.count = 4;
        std::memcpy(g.label.data, m.label, 4);
    }
    static void from(const T &g, Record &m) {
        // Resets the target so that the payload octets after the count are zero and nothing of an
        // earlier message is left.
        m = Record{};
        m.id = g.id;
        m.kind = static_cast<uint32_t>(g.kind);
        std::memcpy(m.flags, g.flags.bits, 2);
        m.payload_len = g.payload.count;
        std::memcpy(m.payload, g.payload.data, g.payload.count);
        m.has_seqno = g.has_seqno;
        m.seqno = g.seqno;
        m.has_level = g.has_level;
        m.level = g.level;
        m.has_label = g.has_label;
        std::memcpy(m.label, g.label.data, 4);
    }
    static constexpr auto enc_uper = BenchMessages_Record_encode_uper;
    static constexpr auto dec_uper = BenchMessages_Record_decode_uper;
    static constexpr auto enc_oer = BenchMessages_Record_encode_oer;
    static constexpr auto dec_oer = BenchMessages_Record_decode_oer;
};

template <>
struct Gen<Batch> {
    using T = BenchMessages_Batch;
    static void to(const Batch &m, T &g) {
        g.count = kBatch;
        // Reuses the Sample conversion for each item, so a change in Sample has to be made in one
        // place only.
        for (uint32_t i = 0; i < kBatch; ++i) Gen<Sample>::to(m.items[i], g.items[i]);
    }
    static void from(const T &g, Batch &m) {
        for (uint32_t i = 0; i < kBatch; ++i) Gen<Sample>::from(g.items[i], m.items[i]);
    }
    static constexpr auto enc_uper = BenchMessages_Batch_encode_uper;
    static constexpr auto dec_uper = BenchMessages_Batch_decode_uper;
    static constexpr auto enc_oer = BenchMessages_Batch_encode_oer;
    static constexpr auto dec_oer = BenchMessages_Batch_decode_oer;
};

#endif  // LIBASN1_BENCH_GEN

// ---- messages ----------------------------------------------------------------------------

constexpr uint32_t kSet = 16;      // messages per set, encoded or decoded in turn
constexpr uint32_t kRoom = 600;    // octets of a work buffer (a Batch takes at most 419)
constexpr uint32_t kPad = kSlack;  // slack after it for the reference kernels

// Every field stays within the bounds that the writers pass, which the reference depends on: it
// has no checks, and a value out of range would spill into the neighbouring bits.
Sample make_sample(Rng &rng) {
    Sample s{};
    s.a = rng.range(0, 255);
    // The conversion to a signed type comes before the subtraction so that the result can be
    // negative: 0 becomes -1000 and 2000 becomes 1000.
    s.b = static_cast<int64_t>(rng.range(0, 2000)) - 1000;
    s.c = rng.range(0, 65535);
    s.d = rng.range(0, 4095);
    s.e = static_cast<int32_t>(static_cast<uint32_t>(rng.next()));
    s.f = rng.range(1, 7);
    s.g = (rng.next() & 1) != 0;
    return s;
}

void make(Rng &rng, Sample &m) { m = make_sample(rng); }

void make(Rng &rng, Record &m) {
    m = Record{};
    m.id = rng.range(0, 65535);
    m.kind = rng.range(0, 4);
    m.flags[0] = static_cast<uint8_t>(rng.next());
    m.flags[1] = static_cast<uint8_t>(rng.next());
    // Only part of the allowed 0..64 is used, so the messages of a set are close in size but not
    // equal.
    m.payload_len = rng.range(16, 24);
    for (uint32_t i = 0; i < m.payload_len; ++i) m.payload[i] = static_cast<uint8_t>(rng.next());
    // Present for three of the four values drawn, as is level; label is present for one of two.
    // The sets therefore mix messages with different optional fields.
    m.has_seqno = rng.range(0, 3) != 0;
    m.has_level = rng.range(0, 3) != 0;
    m.has_label = rng.range(0, 1) != 0;
    // The optional values are filled in even when their flags are off. Such values are not sent,
    // so the comparison of a decoded message with its original must leave them out.
    m.seqno = rng.range(0, 65535);
    m.level = static_cast<int32_t>(rng.range(0, 200)) - 100;
    for (uint8_t &b : m.label) b = static_cast<uint8_t>(rng.next());
}

void make(Rng &rng, Batch &m) {
    for (Sample &s : m.items) s = make_sample(rng);
}

// A set of messages with the library's encodings, checked against every path.
template <class M>
struct MessageSet {
    // The three vectors run in parallel: entry i of each belongs to the same message. `lens` holds
    // the length without the slack, so the size of an `encoded` entry must not be taken for the
    // message length.
    std::vector<M> msgs;
    std::vector<std::vector<uint8_t>> encoded;  // each with kPad slack after the message
    std::vector<uint32_t> lens;
    bool ok = true;
};

template <class M>
struct Paths {
    // The index is the variant's place in kVariant. Slots 0, 2 and 3 are also addressed by number
    // below, so the order cannot be changed here alone. A variant has both its functions or
    // neither, since register_message tests only the encoder.
    Encoder<M> enc[5];  // c, cpp, inl, asn1c (null: no peer), prim
    Decoder<M> dec[5];
};

constexpr int kVariants = 5;
const char *const kVariant[kVariants] = {"c", "cpp", "inl", "asn1c", "prim"};

// Makes kSet messages from the seed and takes the C API's octets as the standard. Each other
// encoder must produce them and each decoder must turn them back into the message. The first
// disagreement is printed and clears `ok`, which stops the later checks and makes the benchmarks
// of this set report an error in place of a time.
template <class M>
MessageSet<M> build_set(const char *tag, uint64_t seed, const Paths<M> &paths) {
    MessageSet<M> set;
    Rng rng(seed);
    set.msgs.resize(kSet);
    for (M &m : set.msgs) make(rng, m);
    for (const M &m : set.msgs) {
        std::vector<uint8_t> lib(kRoom + kPad, 0);
        const uint32_t len = paths.enc[0](m, lib.data(), kRoom);
        set.ok = set.ok && len > 0;
        // Every other path writes the same octets; every path reads the message back.
        for (int k = 1; k < kVariants && set.ok; ++k) {
            if (paths.enc[k] == nullptr) continue;
            // Filled with a pattern so that a path which leaves bits unwritten, or counts on
            // cleared memory, yields octets that differ from the C API's.
            std::vector<uint8_t> out(kRoom + kPad, 0xa5);
            if (k == 2) std::fill(out.begin(), out.end(), 0);  // the reference writes on zeroed octets
            const uint32_t n = paths.enc[k](m, out.data(), kRoom);
            // Only the first `len` octets are compared, because the reference may leave scratch
            // octets after the message.
            if (n != len || std::memcmp(out.data(), lib.data(), len) != 0) {
                std::fprintf(stderr, "%s: %s writes other octets than the C API\n", tag, kVariant[k]);
                set.ok = false;
            }
        }
        // Copies just the message and appends fresh zero octets, so the slack that decoders may
        // load holds nothing left by the encoder.
        std::vector<uint8_t> enc(lib.begin(), lib.begin() + len);
        enc.resize(len + kPad, 0);
        for (int k = 0; k < kVariants && set.ok; ++k) {
            if (paths.dec[k] == nullptr) continue;
            // A new object for each path, so a field that one decoder fails to set cannot pass
            // with the value read by the one before.
            M back{};
            if (!paths.dec[k](enc.data(), len, back) || !(back == m)) {
                std::fprintf(stderr, "%s: %s reads another message back\n", tag, kVariant[k]);
                set.ok = false;
            }
        }
        // Stored even after a failure, which keeps the vectors at the same length.
        set.lens.push_back(len);
        set.encoded.push_back(std::move(enc));
    }
    return set;
}

// Rows of one message: C API and C++ layer over the inline reference, the C API over the
// peer's generated code (at least 10 times faster: a ratio of at most 0.10), and the
// primitives over the inline reference.
#ifdef LIBASN1_BENCH_GEN
// The generated code's rows ("gen" over the inline reference): the set converted to its
// types, checked to write and read the octets of the C API.
template <class M>
void register_generated(const std::string &name, const std::shared_ptr<MessageSet<M>> &set, bool uper, int dir) {
    using T = typename Gen<M>::T;
    // Shared and captured by value below, because the benchmark runs long after this function has
    // returned.
    auto msgs = std::make_shared<std::vector<T>>(kSet);
    bool ok = set->ok;
    const auto enc = uper ? Gen<M>::enc_uper : Gen<M>::enc_oer;
    const auto dec = uper ? Gen<M>::dec_uper : Gen<M>::dec_oer;
    for (uint32_t i = 0; i < kSet && ok; ++i) {
        Gen<M>::to(set->msgs[i], (*msgs)[i]);
        std::vector<uint8_t> out(kRoom, 0xa5);
        size_t len = 0;
        // The length is compared before the octets, and the && keeps memcmp from running on a
        // length that was not confirmed.
        ok = enc(&(*msgs)[i], out.data(), out.size(), &len, nullptr) == ASN1_ACCEPTED && len == set->lens[i] &&
             std::memcmp(out.data(), set->encoded[i].data(), len) == 0;
        // Zeroed because the decoder is not called when the encoding check failed, while the
        // conversion below still reads this object.
        T back{};
        M m{};
        ok = ok && dec(&back, set->encoded[i].data(), set->lens[i], nullptr, nullptr) == ASN1_ACCEPTED;
        Gen<M>::from(back, m);
        ok = ok && m == set->msgs[i];
        if (!ok) std::fprintf(stderr, "%s: the generated code writes or reads other octets\n", name.c_str());
    }
    register_variant(name, "gen", [set, msgs, ok, enc, dec, dir](benchmark::State &st) {
        // Leaves before the ns figure is set. The table in bench_main then finds no time for this
        // variant and drops its rows.
        if (!ok) return st.SkipWithError("generated code disagrees");
        // Buffers and outputs are made before the timed loop, so no allocation is counted.
        std::vector<std::vector<uint8_t>> bufs(kSet, std::vector<uint8_t>(kRoom + kPad, 0));
        std::vector<T> out(kSet);
        for (auto _ : st) {
            uint32_t sum = 0;
            for (uint32_t i = 0; i < kSet; ++i) {
                size_t n = 0;
                if (dir == 0)
                    sum += enc(&(*msgs)[i], bufs[i].data(), set->lens[i] + 1, &n, nullptr) == ASN1_ACCEPTED ? 1u : 0u;
                else
                    sum +=
                        dec(&out[i], set->encoded[i].data(), set->lens[i], nullptr, nullptr) == ASN1_ACCEPTED ? 1u : 0u;
            }
            benchmark::DoNotOptimize(sum);
            benchmark::ClobberMemory();
        }
        set_ns_per_unit(st, kSet);
    });
    // The third value is the highest ratio that still meets the target: here the generated code
    // may take twice the time of the reference. The row below it sets no limit and is for
    // information.
    Row gen{name, "message", 2.0};
    gen.lib = "gen";
    gen.ref = "inl";
    add_row(gen);
    Row c{name, "message"};
    c.lib = "gen";
    c.ref = "c";
    add_row(c);
}

#endif  // LIBASN1_BENCH_GEN

// Builds and checks the set once, then registers each variant for encoding and decoding together
// with the table rows that compare them. main calls this before it reads the command line, so the
// checks run even for messages that a filter leaves out.
template <class M>
void register_message(const std::string &tag, uint64_t seed, const Paths<M> &paths) {
    const auto set = std::make_shared<MessageSet<M>>(build_set<M>(tag.c_str(), seed, paths));
    for (int dir = 0; dir < 2; ++dir) {
        const std::string name = tag + (dir ? ".dec" : ".enc");
#ifdef LIBASN1_BENCH_GEN
        // The codec is read from the tag: a tag that starts with "uper" gets the generated UPER
        // functions, any other the OER ones. The tag must therefore agree with the paths passed
        // in.
        register_generated<M>(name, set, tag.rfind("uper", 0) == 0, dir);
#endif
        for (int k = 0; k < kVariants; ++k) {
            if (paths.enc[k] == nullptr) continue;
            // Copied out of `paths`, which refers to a temporary of the caller that is gone when
            // the benchmark runs.
            const Encoder<M> enc = paths.enc[k];
            const Decoder<M> dec = paths.dec[k];
            register_variant(name, kVariant[k], [set, dir, enc, dec](benchmark::State &st) {
                if (!set->ok) return st.SkipWithError("paths disagree");
                // Each message is written into a buffer of its own size plus one octet.
                std::vector<std::vector<uint8_t>> bufs(kSet, std::vector<uint8_t>(kRoom + kPad, 0));
                std::vector<M> out(kSet);
                for (auto _ : st) {
                    uint32_t sum = 0;
                    for (uint32_t i = 0; i < kSet; ++i) {
                        // The room passed is the message length plus one, not kRoom, because the
                        // UPER writers clear all the room they are given inside the timed loop.
                        // For an 11-octet Sample that is 12 octets where the full buffer would be
                        // 600.
                        if (dir == 0)
                            sum += enc(set->msgs[i], bufs[i].data(), set->lens[i] + 1);
                        else
                            sum += dec(set->encoded[i].data(), set->lens[i], out[i]) ? 1u : 0u;
                    }
                    benchmark::DoNotOptimize(sum);
                    benchmark::ClobberMemory();
                }
                // One pass of the timed loop handles the whole set, so the time is divided by kSet
                // to give ns per message.
                set_ns_per_unit(st, kSet);
            });
        }
        Row c{name, "message", 3.0};
        c.lib = "c";
        c.ref = "inl";
        add_row(c);
        Row cpp{name, "message", 1.5};
        cpp.lib = "cpp";
        cpp.ref = "inl";
        add_row(cpp);
        // Without the peer there is no time to compare with, so the row is left out.
        if (paths.enc[3] != nullptr) {
            Row peer{name, "message", 0.10};
            peer.lib = "c";
            peer.ref = "asn1c";
            add_row(peer);
        }
        // For information: the same octets through the library's primitives.
        Row prim{name, "message"};
        prim.lib = "prim";
        prim.ref = "inl";
        add_row(prim);
    }
}

template <class M>
Paths<M> uper_paths() {
    // The entries follow the order of kVariant: c, cpp, inl, asn1c, prim. Slot 3 stays null unless
    // the peer is built in, and the loops skip it then.
    Paths<M> p{{enc_with<true, CUperWriter, M>, enc_cpp_uper<M>, enc_ref<true, RefUperWriter, M>, nullptr,
                enc_with<true, PrimUperWriter, M>},
               {dec_with<true, CUperReader, M>, dec_cpp<true, M>, dec_with<true, RefUperReader, M>, nullptr,
                dec_with<true, PrimUperReader, M>}};
#ifdef LIBASN1_BENCH_PEER
    p.enc[3] = enc_peer<M>;
    p.dec[3] = dec_peer<M>;
#endif
    return p;
}

template <class M>
Paths<M> oer_paths() {
    // The peer's slot is null in every build, so the OER tables have no asn1c row.
    return Paths<M>{{enc_with<false, COerWriter, M>, enc_cpp_oer<M>, enc_ref<false, RefOerWriter, M>, nullptr,
                     enc_with<false, PrimOerWriter, M>},
                    {dec_with<false, COerReader, M>, dec_cpp<false, M>, dec_with<false, RefOerReader, M>, nullptr,
                     dec_with<false, PrimOerReader, M>}};
}

}  // namespace

void register_benchmarks() {
    // Each message type has the same seed under both codecs, so the UPER and OER rows work on the
    // same messages. Another seed changes the mix of optional fields and payload lengths, and with
    // it the times.
    register_message<Sample>("uper.sample", 0x5a3b1e, uper_paths<Sample>());
    register_message<Record>("uper.record", 0x4ec04d, uper_paths<Record>());
    register_message<Batch>("uper.batch", 0xba7c4, uper_paths<Batch>());
    register_message<Sample>("oer.sample", 0x5a3b1e, oer_paths<Sample>());
    register_message<Record>("oer.record", 0x4ec04d, oer_paths<Record>());
    register_message<Batch>("oer.batch", 0xba7c4, oer_paths<Batch>());
}
