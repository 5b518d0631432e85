// UPER readers: bit fields (also bit-reversed) and octet runs at the cursor, and direct
// bit reads on a packet.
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
// from `p` on may be read.
inline uint64_t read_field(const uint8_t *p, uint32_t sbit, uint32_t nbits, uint32_t room) {
    const uint32_t end = sbit + nbits;
    uint64_t w;
    if (room >= 8 || end > 64) {  // a nine-octet field: all nine octets hold field bits
        w = load_be64(p);
    } else {
        const uint32_t k = (end + 7) >> 3;  // octets holding field bits (k < 9 here)
        w = 0;
        for (uint32_t i = 0; i < k; ++i) w |= static_cast<uint64_t>(p[i]) << (56 - 8 * i);
    }
    uint64_t r = (w << sbit) >> (64 - nbits);
    if (end > 64) r |= p[8] >> (72 - end);  // ninth octet: it holds field bits, so it is in bounds
    return r;
}

inline uint64_t reverse64(uint64_t v) {
    v = ((v >> 1) & UINT64_C(0x5555555555555555)) | ((v & UINT64_C(0x5555555555555555)) << 1);
    v = ((v >> 2) & UINT64_C(0x3333333333333333)) | ((v & UINT64_C(0x3333333333333333)) << 2);
    v = ((v >> 4) & UINT64_C(0x0f0f0f0f0f0f0f0f)) | ((v & UINT64_C(0x0f0f0f0f0f0f0f0f)) << 4);
    return __builtin_bswap64(v);
}

}  // namespace

extern "C" {

uint64_t uper_get_bits_stream(ASN1_Stream *uper, uint32_t nbits) {
    if (uper == nullptr || nbits > 64) return 0;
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

uint64_t uper_get_bits_stream_reverse(ASN1_Stream *ptr, uint32_t nbits) {
    const uint64_t v = uper_get_bits_stream(ptr, nbits);
    if (nbits == 0 || nbits > 64) return 0;
    return reverse64(v) >> (64 - nbits);
}

uint32_t uper_get_bytes_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t nbytes) {
    if (uper == nullptr || buf == nullptr) return 0;
    if (!uper_fits(uper, UINT64_C(8) * (nbytes != 0 ? nbytes : 1))) {
        uper->error = 1;
        return 0;
    }
    const uint32_t sbit = uper->bit;
    if (trace_detail())
        std::printf("\tGET_BYTES_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d)\n", static_cast<int>(sbit),
                    static_cast<int>(sbit), 8, 2);
    const uint8_t *p = uper->ptr;
    if (nbytes != 0) {
        if (sbit == 0) {
            std::memcpy(buf, p, nbytes);
        } else {
            // Each output octet is the low 8 - sbit bits of one octet over the top sbit
            // bits of the next; the octet after the run is inside the bound.
            const uint32_t rs = 8 - sbit;
            uint32_t i = 0;
            for (; i + 8 <= nbytes; i += 8) store_be64(buf + i, (load_be64(p + i) << sbit) | (p[i + 8] >> rs));
            for (; i < nbytes; ++i)
                buf[i] = static_cast<uint8_t>(((p[i] & masks[rs]) << sbit) | ((p[i + 1] >> rs) & masks[sbit]));
        }
    }
    uper->ptr += nbytes;
    uper->consumed = static_cast<uint16_t>(uper->consumed + 8u * nbytes);
    return nbytes;
}

uint32_t uper_get_bit_direct(const uint8_t *pkt, uint32_t bit) {
    if (pkt == nullptr) return 0;
    return pkt[bit >> 3] & (0x80u >> (bit & 7u));
}

uint64_t uper_get_bits_direct(const uint8_t *pkt, uint32_t bit, uint32_t bits) {
    if (pkt == nullptr || bits == 0) return 0;
    const uint8_t *p = pkt + (bit >> 3);
    uint32_t off = bit & 7u;
    if (!trace_basic() && bits <= 64) return read_field(p, off, bits, 0);  // field octets only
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
                        static_cast<int>(off), static_cast<int>(num), static_cast<int>(r), static_cast<int>(chunk), chunk,
                        acc, static_cast<uint32_t>(acc));
        pos += size;
        r -= size;
    }
    return acc;
}

}  // extern "C"
