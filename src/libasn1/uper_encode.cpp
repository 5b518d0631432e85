// UPER writers: bit fields and octet runs at the cursor, and direct bit writes on a packet.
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

// ORs the `nbits`-wide field `v` (already masked) into `p` at bit offset `sbit`, where
// `room` octets from `p` on may be touched.
inline void or_field(uint8_t *p, uint64_t v, uint32_t sbit, uint32_t nbits, uint32_t room) {
    const uint32_t end = sbit + nbits;
    if (end <= 64) {
        const uint64_t top = v << (64 - end);  // the field placed under p[0]'s top bit
        if (room >= 8) {
            store_be64(p, load_be64(p) | top);
        } else {
            const uint32_t k = (end + 7) >> 3;  // octets holding field bits
            for (uint32_t i = 0; i < k; ++i) p[i] |= static_cast<uint8_t>(top >> (56 - 8 * i));
        }
    } else {
        // The field spans nine octets; the ninth holds field bits, so it is inside the bound.
        const uint32_t tail = end - 64;  // 1..7 bits in the ninth octet
        store_be64(p, load_be64(p) | (v >> tail));
        p[8] |= static_cast<uint8_t>(v << (8 - tail));
    }
}

}  // namespace

extern "C" {

void uper_put_bits_stream(ASN1_Stream *uper, uint64_t value, uint32_t nbits) {
    if (uper == nullptr || nbits > 64) return;
    if (!uper_fits(uper, nbits)) {
        uper->error = 1;
        return;
    }
    const uint32_t sbit = uper->bit;
    const uint32_t end = sbit + nbits;
    if (trace_basic()) trace_put_bits(value, sbit, end, nbits);
    if (nbits != 0) or_field(uper->ptr, value & low_mask(nbits), sbit, nbits, uper_room(uper));
    uper_advance(uper, end, nbits);
}

void uper_put_bytes_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t nbytes) {
    if (uper == nullptr || buf == nullptr) return;
    // A run needs room for at least one octet.
    if (!uper_fits(uper, UINT64_C(8) * (nbytes != 0 ? nbytes : 1))) {
        uper->error = 1;
        return;
    }
    const uint32_t sbit = uper->bit;
    if (trace_detail())
        std::printf("\tPUT_BYTES_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d)\n", static_cast<int>(sbit),
                    static_cast<int>(sbit), 8, 2);
    if (nbytes != 0) {
        uint8_t *p = uper->ptr;
        // The cursor octet keeps its bits before the cursor; every later octet the run
        // touches is assigned, and the octet after the run keeps only the run's last bits.
        if (sbit == 0) {
            p[0] |= buf[0];
            std::memcpy(p + 1, buf + 1, nbytes - 1);
            p[nbytes] = 0;
        } else {
            const uint32_t rs = 8 - sbit;
            p[0] |= static_cast<uint8_t>(buf[0] >> sbit);
            uint32_t j = 1;
            for (; j + 8 <= nbytes; j += 8)
                store_be64(p + j, (load_be64(buf + j - 1) << rs) | (buf[j + 7] >> sbit));
            for (; j < nbytes; ++j) p[j] = static_cast<uint8_t>((buf[j - 1] << rs) | (buf[j] >> sbit));
            p[nbytes] = static_cast<uint8_t>(buf[nbytes - 1] << rs);
        }
    }
    uper->ptr += nbytes;
    uper->consumed = static_cast<uint16_t>(uper->consumed + 8u * nbytes);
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
    uint8_t *p = pkt + (bit >> 3);
    uint32_t off = bit & 7u;
    if (!trace_basic() && bits <= 64) {
        // Only the octets that hold field bits exist for sure: no wider access.
        or_field(p, value & low_mask(bits), off, bits, 0);
        return;
    }
    if (trace_detail()) std::printf("BIT_OFFSET = %d(%d):\n", static_cast<int>(bit), static_cast<int>(bits));
    uint32_t pos = bit;
    for (uint32_t r = bits; r > 0; ++p, off = 0) {
        const uint32_t num = 8 - off;
        const uint32_t size = num < r ? num : r;
        const uint32_t sh = r - size;  // field bits still to come after this chunk
        const uint32_t chunk = sh >= 64 ? 0u : static_cast<uint32_t>((value >> sh) & low_mask(size));
        *p |= static_cast<uint8_t>(chunk << (num - size));
        if (trace_basic())
            std::printf("\tBIT OUTPUT = %d, %d, %d/%d, %d(0x%02x), %" PRIu64 "(0x%08" PRIx64 ")\n", static_cast<int>(pos),
                        static_cast<int>(off), static_cast<int>(num), static_cast<int>(r), static_cast<int>(chunk), chunk,
                        value, value);
        pos += size;
        r -= size;
    }
}

}  // extern "C"
