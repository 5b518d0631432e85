// uper_decode.cpp - UPER readers: uper_get_bits_stream (also reversed), uper_get_bytes_stream
// and the direct readers on a packet. The writers are in uper_encode.cpp.
#include "asn1_kernel.hpp"
#include "uper.h"
#include "uper_bits.h"

using namespace asn1_detail;
namespace kernel = asn1::kernel;

namespace {

// The field reader of both entry points; `Reverse` gives the field's bits in the other
// order. The trace lines show the field as it is on the wire.
template <bool Reverse>
[[gnu::always_inline]] inline uint64_t get_field(ASN1_Stream *uper, kernel::UperIn &c, uint32_t nbits) {
    uint64_t v;
    if (kernel::get_bits(c, nbits, v) != kernel::Why::none) [[unlikely]] {
        uper->error = 1;
        return 0;
    }
    if (trace_basic()) [[unlikely]]
        kernel::uper_tracer.get_bits(v, uper->bit, nbits);
    c.commit(*uper);
    if constexpr (Reverse) return nbits == 0 ? 0 : kernel::reverse_bits(v, nbits);
    return v;
}

// The same for 0 bits, on a record in another state than the common one, and with trace
// lines: out of line, so that the common case stays small.
template <bool Reverse>
[[gnu::noinline]] uint64_t get_field_rare(ASN1_Stream *uper, uint32_t nbits) {
    if (nbits > 64) return 0;
    kernel::UperIn c(*uper, nullptr);
    return get_field<Reverse>(uper, c, nbits);
}

template <bool Reverse>
[[gnu::always_inline]] inline uint64_t get_field(ASN1_Stream *uper, uint32_t nbits) {
    if (uper == nullptr) return 0;
    if (nbits - 1u >= 64u || !kernel::UperIn::plain(*uper) || trace_basic()) [[unlikely]]
        return get_field_rare<Reverse>(uper, nbits);
    kernel::UperIn c(*uper, nullptr);
    return get_field<Reverse>(uper, c, nbits);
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

// The stream readers run the cursor transfers of asn1_kernel.hpp on a cursor taken up from
// the record (untraced: the trace lines are printed here, once the transfer is accepted).
uint64_t uper_get_bits_stream(ASN1_Stream *uper, uint32_t nbits) { return get_field<false>(uper, nbits); }

uint64_t uper_get_bits_stream_reverse(ASN1_Stream *ptr, uint32_t nbits) { return get_field<true>(ptr, nbits); }

uint32_t uper_get_bytes_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t nbytes) {
    if (uper == nullptr || buf == nullptr) return 0;
    kernel::UperIn c(*uper, nullptr);
    uint32_t got = 0;
    if (kernel::get_bytes(c, buf, nbytes, got) != kernel::Why::none) [[unlikely]] {
        uper->error = 1;
        return 0;
    }
    if (trace_detail()) [[unlikely]]
        kernel::uper_tracer.get_bytes(uper->bit);
    c.commit(*uper);
    return got;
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
