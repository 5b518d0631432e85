// uper_encode.cpp - UPER writers: uper_put_bits_stream, uper_put_bytes_stream and the
// direct writers on a packet. The readers are in uper_decode.cpp, helpers in uper_bits.h.
#include "asn1_kernel.hpp"
#include "uper.h"
#include "uper_bits.h"

using namespace asn1_detail;
namespace kernel = asn1::kernel;

namespace {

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

// Both stream writers run the cursor transfers of asn1_kernel.hpp on a cursor taken up from
// the record (untraced: the trace lines are printed here, once the transfer is accepted).
[[gnu::always_inline]] inline void put_field(ASN1_Stream *uper, kernel::UperOut &c, uint64_t value, uint32_t nbits) {
    if (kernel::put_bits(c, value, nbits) != kernel::Why::none) [[unlikely]] {
        uper->error = 1;
        return;
    }
    if (trace_basic()) [[unlikely]]
        kernel::uper_tracer.put_bits(value, uper->bit, nbits);
    c.commit(*uper);
}

// The same for 0 bits, on a record in another state than the common one, and with trace
// lines: out of line, so that the common case stays small.
[[gnu::noinline]] void put_field_rare(ASN1_Stream *uper, uint64_t value, uint32_t nbits) {
    if (nbits > 64) return;
    kernel::UperOut c(*uper, nullptr);
    put_field(uper, c, value, nbits);
}

// The same within 16 octets of the bound (the two words under the cursor may not both be
// whole), on a record in the common state.
[[gnu::noinline]] void put_field_end(ASN1_Stream *uper, uint64_t value, uint32_t nbits) {
    kernel::UperOut c = kernel::UperOut::of_plain(*uper, nullptr);
    put_field(uper, c, value, nbits);
}

}  // namespace

extern "C" {

void uper_put_bits_stream(ASN1_Stream *uper, uint64_t value, uint32_t nbits) {
    if (uper == nullptr) return;
    if (nbits - 1u >= 64u || !kernel::UperOut::plain(*uper) || trace_basic()) [[unlikely]]
        return put_field_rare(uper, value, nbits);
    kernel::UperOut c = kernel::UperOut::of_plain(*uper, nullptr);
    if (!c.roomy()) [[unlikely]]
        return put_field_end(uper, value, nbits);
    put_field(uper, c, value, nbits);
}

void uper_put_bytes_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t nbytes) {
    if (uper == nullptr || buf == nullptr) return;
    kernel::UperOut c(*uper, nullptr);
    // The run's bound test of kernel::put_bytes, made here so that the record can be
    // handed back before the run: a run moves the cursor by whole octets, and the copy
    // then is the function's last call.
    if (!c.fits(8 * static_cast<uint64_t>(nbytes != 0 ? nbytes : 1))) [[unlikely]] {
        uper->error = 1;
        return;
    }
    if (trace_detail()) [[unlikely]]
        kernel::uper_tracer.put_bytes(uper->bit);
    uper->ptr += nbytes;
    uper->consumed = static_cast<uint16_t>(uper->consumed + 8u * nbytes);
    c.put_run(buf, nbytes);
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
