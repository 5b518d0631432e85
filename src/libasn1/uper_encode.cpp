// uper_encode.cpp - UPER writers: uper_put_bits_stream, uper_put_bytes_stream and the
// direct writers on a packet. The readers are in uper_decode.cpp, helpers in uper_bits.h.
#include "uper.h"
#include "uper_bits.h"

using namespace asn1_detail;

namespace {

[[gnu::cold, gnu::noinline]] void trace_put_bits(uint64_t value, uint32_t sbit, uint32_t end, uint32_t nbits) {
    const int ebit = static_cast<int>(end & 7u);
    if (trace_detail())
        std::printf("\tPUT_BITS_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d) ", static_cast<int>(sbit), ebit,
                    static_cast<int>(nbits), static_cast<int>(end / 8 + 1));
    std::printf("\tPUT_BITS = %08" PRIx64 " (%" PRId64 ") = %" PRIx64 " << %d\n", value, static_cast<int64_t>(value),
                value, 8 - ebit);
}

// ORs the low `nbits` (1..64) bits of `value` into `p` at bit offset `sbit`, where `room`
// octets from `p` on may be touched. With room for a 64-bit access (the common case) that
// is one load and one store, plus one octet for a field that reaches a ninth octet (its
// ninth octet holds field bits, so it is inside the bound); near the end of the bound only
// the octets that hold field bits are touched, with at most two loads and two stores.
// Always inlined: the compiler would otherwise make it a call on the fast path.
[[gnu::always_inline]] inline void or_field(uint8_t *p, uint64_t value, uint32_t sbit, uint32_t nbits, uint32_t room) {
    const uint32_t end = sbit + nbits;
    const uint64_t top = value << (64 - nbits);  // the field at the top, higher bits of value dropped
    const uint64_t hi = top >> sbit;             // the field under p[0]'s top bit
    if (room >= 8 || end > 64) [[likely]] {
        store_be64(p, load_be64(p) | hi);
        if (end > 64) p[8] |= static_cast<uint8_t>((top << (64 - sbit)) >> 56);
    } else {
        const uint32_t k = (end + 7) >> 3;  // octets holding field bits, fewer than 8 here
        store_window(p, k, load_window(p, k) | hi);
    }
}

[[gnu::cold, gnu::noinline]] void trace_put_bytes(uint32_t sbit) {
    std::printf("\tPUT_BYTES_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d)\n", static_cast<int>(sbit),
                static_cast<int>(sbit), 8, 2);
}

// The writer for the cases the fast path leaves: the bound test, a cursor near the end of
// the bound buffer, and trace lines. Out of line, so that the fast path stays small.
[[gnu::cold, gnu::noinline]] void put_bits_slow(ASN1_Stream *uper, uint64_t value, uint32_t nbits) {
    if (!uper_fits(uper, nbits)) {
        uper->error = 1;
        return;
    }
    const uint32_t sbit = uper->bit;
    const uint32_t end = sbit + nbits;
    if (trace_basic()) trace_put_bits(value, sbit, end, nbits);
    if (nbits != 0) or_field(uper->ptr, value, sbit, nbits, uper_room(uper));
    uper_advance(uper, end, nbits);
}

// The direct writer octet by octet, with its trace lines; also for fields over 64 bits.
[[gnu::cold, gnu::noinline]] void put_direct_chunks(uint8_t *pkt, uint64_t value, uint32_t bit, uint32_t bits) {
    uint8_t *p = pkt + (bit >> 3);
    uint32_t off = bit & 7u;
    if (trace_detail()) std::printf("BIT_OFFSET = %d(%d):\n", static_cast<int>(bit), static_cast<int>(bits));
    uint32_t pos = bit;
    for (uint32_t r = bits; r > 0; ++p, off = 0) {
        const uint32_t num = 8 - off;
        const uint32_t size = num < r ? num : r;
        const uint32_t sh = r - size;  // field bits still to come after this chunk
        const uint32_t chunk = sh >= 64 ? 0u : static_cast<uint32_t>((value >> sh) & low_mask(size));
        *p |= static_cast<uint8_t>(chunk << (num - size));
        if (trace_basic())
            std::printf("\tBIT OUTPUT = %d, %d, %d/%d, %d(0x%02x), %" PRIu64 "(0x%08" PRIx64 ")\n",
                        static_cast<int>(pos), static_cast<int>(off), static_cast<int>(num), static_cast<int>(r),
                        static_cast<int>(chunk), chunk, value, value);
        pos += size;
        r -= size;
    }
}

}  // namespace

extern "C" {

void uper_put_bits_stream(ASN1_Stream *uper, uint64_t value, uint32_t nbits) {
    if (uper == nullptr || nbits > 64) return;
    // Fast path: the field passes the bound test and the nine octets from the cursor octet
    // are all inside the bound buffer. Every field of the record is read before the buffer
    // is written: a store through an octet pointer may alias the record and would force
    // them to be read again.
    const uint32_t consumed = uper->consumed;
    if (!uper_nine_octets(consumed, uper->max) || trace_basic()) [[unlikely]]
        return put_bits_slow(uper, value, nbits);
    uint8_t *p = uper->ptr;
    const uint32_t sbit = uper->bit;
    const uint32_t end = sbit + nbits;
    if (nbits != 0) or_field(p, value, sbit, nbits, 9);
    uper->ptr = p + (end >> 3);
    uper->bit = static_cast<uint16_t>(end & 7u);
    uper->consumed = static_cast<uint16_t>(consumed + nbits);
}

void uper_put_bytes_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t nbytes) {
    if (uper == nullptr || buf == nullptr) return;
    // A run needs room for at least one octet.
    const uint32_t consumed = uper->consumed;
    if (consumed + UINT64_C(8) * (nbytes != 0 ? nbytes : 1) >= uper->max) {
        uper->error = 1;
        return;
    }
    const uint32_t sbit = uper->bit;
    if (trace_detail()) [[unlikely]]
        trace_put_bytes(sbit);
    // The record is brought up to date first, so that the copy can come last.
    uint8_t *p = uper->ptr;
    uper->ptr = p + nbytes;
    uper->consumed = static_cast<uint16_t>(consumed + 8u * nbytes);
    if (nbytes == 0) return;
    // The cursor octet keeps its bits before the cursor; every later octet the run touches
    // is assigned, and the octet after the run keeps only the run's last bits. At offset 0
    // that octet holds no bit of the run: it is cleared only when it lies inside the bound
    // buffer (past it, no bit can ever be written or read).
    if (sbit == 0) {
        if ((consumed >> 3) + nbytes < bound_octets(uper)) p[nbytes] = 0;
        p[0] |= buf[0];
        std::memcpy(p + 1, buf + 1, nbytes - 1);
        return;
    }
    const uint32_t rs = 8 - sbit;
    p[0] |= static_cast<uint8_t>(buf[0] >> sbit);
    uint32_t j = 1 + shift_octets(p + 1, buf, nbytes - 1, rs);
    for (; j + 8 <= nbytes; j += 8) store_be64(p + j, (load_be64(buf + j - 1) << rs) | (buf[j + 7] >> sbit));
    for (; j < nbytes; ++j) p[j] = static_cast<uint8_t>((buf[j - 1] << rs) | (buf[j] >> sbit));
    p[nbytes] = static_cast<uint8_t>(buf[nbytes - 1] << rs);
}

void uper_put_bit_direct(uint8_t *pkt, uint32_t val, uint32_t bit) {
    if (pkt == nullptr) return;
    const uint8_t w = static_cast<uint8_t>(0x80u >> (bit & 7u));
    if (val != 0)
        pkt[bit >> 3] |= w;
    else
        pkt[bit >> 3] &= static_cast<uint8_t>(~w);
}

void uper_put_bits_direct(uint8_t *pkt, uint64_t value, uint32_t bit, uint32_t bits) {
    if (pkt == nullptr || bits == 0) return;
    if (trace_basic() || bits > 64) [[unlikely]]
        return put_direct_chunks(pkt, value, bit, bits);
    // Only the field's own octets are touched, so that fields sharing no octet can be
    // written at the same time and the octets around a field may be on protected pages.
    uint8_t *p = pkt + (bit >> 3);
    const uint32_t off = bit & 7u;
    const uint32_t end = off + bits;  // 1..71
    const uint64_t top = value << (64 - bits);
    const uint32_t k = (end + 7) >> 3;  // the field's octets, 1..9
    if (k - 2 < 7) [[likely]] {
        store_octets_2to8(p, k, load_octets_2to8(p, k) | (top >> off));
    } else if (k == 1) {
        p[0] |= static_cast<uint8_t>((top >> off) >> 56);
    } else {  // nine octets, off >= 1
        store_be64(p, load_be64(p) | (top >> off));
        p[8] |= static_cast<uint8_t>((top << (64 - off)) >> 56);
    }
}

}  // extern "C"
