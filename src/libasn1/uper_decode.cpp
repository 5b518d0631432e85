// uper_decode.cpp - UPER readers: uper_get_bits_stream (also reversed), uper_get_bytes_stream
// and the direct readers on a packet. The writers are in uper_encode.cpp.
#include "uper.h"
#include "uper_bits.h"

using namespace asn1_detail;

namespace {

// masks[k]: the k low bits of an octet.
constexpr uint8_t masks[9] = {0x00, 0x01, 0x03, 0x07, 0x0f, 0x1f, 0x3f, 0x7f, 0xff};

[[gnu::cold, gnu::noinline]] void trace_get_bits_detail(uint32_t sbit, uint32_t end, uint32_t nbits) {
    std::printf("\tGET_BITS_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d) ", static_cast<int>(sbit),
                static_cast<int>(end & 7u), static_cast<int>(nbits), static_cast<int>(end / 8 + 1));
}

[[gnu::cold, gnu::noinline]] void trace_get_bits(uint64_t result) {
    std::printf("\tGET_BITS = %08" PRIx64 " (%" PRId64 ")\n", result, static_cast<int64_t>(result));
}

// Reads the `nbits`-wide field (1..64) at bit offset `sbit` of `p`, where `room` octets
// from `p` on may be read. With room for nine octets that is one 64-bit load and one octet
// load, without a branch; otherwise only the octets that hold field bits are read, with at
// most two loads (a nine-octet field has all nine octets inside the bound, so it never
// takes that path).
// Always inlined: the compiler would otherwise make it a call on the fast path.
[[gnu::always_inline]] inline uint64_t read_field(const uint8_t *p, uint32_t sbit, uint32_t nbits, uint32_t room) {
    uint64_t w;
    if (room >= 9) [[likely]] {
        w = (load_be64(p) << sbit) | (static_cast<uint64_t>(p[8]) >> (8 - sbit));
    } else {
        w = load_window(p, (sbit + nbits + 7) >> 3) << sbit;
    }
    return w >> (64 - nbits);
}

inline uint64_t reverse64(uint64_t v) {
    v = ((v >> 1) & UINT64_C(0x5555555555555555)) | ((v & UINT64_C(0x5555555555555555)) << 1);
    v = ((v >> 2) & UINT64_C(0x3333333333333333)) | ((v & UINT64_C(0x3333333333333333)) << 2);
    v = ((v >> 4) & UINT64_C(0x0f0f0f0f0f0f0f0f)) | ((v & UINT64_C(0x0f0f0f0f0f0f0f0f)) << 4);
    return __builtin_bswap64(v);
}

[[gnu::cold, gnu::noinline]] void trace_get_bytes(uint32_t sbit) {
    std::printf("\tGET_BYTES_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d)\n", static_cast<int>(sbit),
                static_cast<int>(sbit), 8, 2);
}

// The reader for the cases the fast path leaves: the bound test, a cursor near the end of
// the bound buffer, and trace lines. Out of line, so that the fast path stays small.
[[gnu::cold, gnu::noinline]] uint64_t get_bits_slow(ASN1_Stream *uper, uint32_t nbits) {
    if (!uper_fits(uper, nbits)) {
        uper->error = 1;
        return 0;
    }
    const uint32_t sbit = uper->bit;
    const uint32_t end = sbit + nbits;
    if (trace_detail()) trace_get_bits_detail(sbit, end, nbits);
    const uint64_t r = nbits != 0 ? read_field(uper->ptr, sbit, nbits, uper_room(uper)) : 0;
    uper_advance(uper, end, nbits);
    if (trace_basic()) trace_get_bits(r);
    return r;
}

// The direct reader octet by octet, with its trace lines; also for fields over 64 bits.
[[gnu::cold, gnu::noinline]] uint64_t get_direct_chunks(const uint8_t *pkt, uint32_t bit, uint32_t bits) {
    const uint8_t *p = pkt + (bit >> 3);
    uint32_t off = bit & 7u;
    if (trace_detail()) std::printf("BIT_OFFSET = %d, %d:\n", static_cast<int>(bit), static_cast<int>(bits));
    uint64_t acc = 0;
    uint32_t pos = bit;
    for (uint32_t r = bits; r > 0; ++p, off = 0) {
        const uint32_t num = 8 - off;
        const uint32_t size = num < r ? num : r;
        const uint32_t chunk = (static_cast<uint32_t>(*p) >> (num - size)) & (0xffu >> (8 - size));
        acc = (acc << size) | chunk;  // wider fields keep their last 64 bits
        if (trace_basic())
            std::printf("\tBIT INPUT = %d, %d, %d/%d, %d(0x%02x), %" PRIu64 "(0x%08x)\n", static_cast<int>(pos),
                        static_cast<int>(off), static_cast<int>(num), static_cast<int>(r), static_cast<int>(chunk),
                        chunk, acc, static_cast<uint32_t>(acc));
        pos += size;
        r -= size;
    }
    return acc;
}

}  // namespace

extern "C" {

uint64_t uper_get_bits_stream(ASN1_Stream *uper, uint32_t nbits) {
    if (uper == nullptr || nbits > 64) return 0;
    // Fast path: the field passes the bound test and the nine octets from the cursor octet
    // are all inside the bound buffer.
    const uint32_t consumed = uper->consumed;
    if (!uper_nine_octets(consumed, uper->max) || trace_basic()) [[unlikely]]
        return get_bits_slow(uper, nbits);
    uint8_t *p = uper->ptr;
    const uint32_t sbit = uper->bit;
    const uint32_t end = sbit + nbits;
    const uint64_t r = nbits != 0 ? read_field(p, sbit, nbits, 9) : 0;
    uper->ptr = p + (end >> 3);
    uper->bit = static_cast<uint16_t>(end & 7u);
    uper->consumed = static_cast<uint16_t>(consumed + nbits);
    return r;
}

uint64_t uper_get_bits_stream_reverse(ASN1_Stream *ptr, uint32_t nbits) {
    const uint64_t v = uper_get_bits_stream(ptr, nbits);
    if (nbits == 0 || nbits > 64) return 0;
    return reverse64(v) >> (64 - nbits);
}

uint32_t uper_get_bytes_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t nbytes) {
    if (uper == nullptr || buf == nullptr) return 0;
    const uint32_t consumed = uper->consumed;
    if (consumed + UINT64_C(8) * (nbytes != 0 ? nbytes : 1) >= uper->max) {
        uper->error = 1;
        return 0;
    }
    const uint32_t sbit = uper->bit;
    if (trace_detail()) [[unlikely]]
        trace_get_bytes(sbit);
    // The record is brought up to date first, so that the copy can come last.
    const uint8_t *p = uper->ptr;
    uper->ptr += nbytes;
    uper->consumed = static_cast<uint16_t>(consumed + 8u * nbytes);
    if (sbit == 0) {
        std::memcpy(buf, p, nbytes);
        return nbytes;
    }
    // Each output octet is the low 8 - sbit bits of one octet over the top sbit bits of the
    // next; the octet after the run is inside the bound.
    const uint32_t rs = 8 - sbit;
    uint32_t i = shift_octets(buf, p, nbytes, sbit);
    for (; i + 8 <= nbytes; i += 8) store_be64(buf + i, (load_be64(p + i) << sbit) | (p[i + 8] >> rs));
    for (; i < nbytes; ++i)
        buf[i] = static_cast<uint8_t>(((p[i] & masks[rs]) << sbit) | ((p[i + 1] >> rs) & masks[sbit]));
    return nbytes;
}

uint32_t uper_get_bit_direct(const uint8_t *pkt, uint32_t bit) {
    if (pkt == nullptr) return 0;
    return pkt[bit >> 3] & (0x80u >> (bit & 7u));
}

uint64_t uper_get_bits_direct(const uint8_t *pkt, uint32_t bit, uint32_t bits) {
    if (pkt == nullptr || bits == 0) return 0;
    if (trace_basic() || bits > 64) [[unlikely]]
        return get_direct_chunks(pkt, bit, bits);
    // Only the field's own octets are read, so that the octets around a field may be on
    // protected pages.
    const uint8_t *p = pkt + (bit >> 3);
    const uint32_t off = bit & 7u;
    const uint32_t end = off + bits;    // 1..71
    const uint32_t k = (end + 7) >> 3;  // the field's octets, 1..9
    uint64_t w;
    if (k - 2 < 7) [[likely]]
        w = load_octets_2to8(p, k) << off;
    else if (k == 1)
        w = static_cast<uint64_t>(p[0]) << (56 + off);
    else  // nine octets, off >= 1
        w = (load_be64(p) << off) | (static_cast<uint64_t>(p[8]) >> (8 - off));
    return w >> (64 - bits);
}

}  // extern "C"
