// oer_put_octet.cpp - OER octet strings, writing side: oer_put_octet_stream and its rule, a
// length determinant (variable size only), then the octets unchanged. Reading side:
// oer_get_octet.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

Why put_octet_stream(OerOut &c, const std::uint8_t *buf, std::uint32_t len, std::uint32_t min,
                     std::uint32_t max) noexcept {
    if (buf == nullptr || max == 0) return Why::none;
    const bool fixed = min >= max;
    const std::uint32_t head = fixed ? 0u : len < 0x80 ? 1u : 3u;
    if (len > max || (fixed && len != max) || (!fixed && len > 0xffffu)) return Why::constraint;
    if (c.cursor() != nullptr && static_cast<std::uint64_t>(head) + len > c.left()) return Why::room;
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->octet(max, len);
    Why w = Why::none;
    if (!fixed) {
        std::uint32_t octets = 0;
        w = kernel::put_length(c, len, octets);
    }
    const Why d = kernel::put_data(c, buf, len);
    return w != Why::none ? w : d;
}

}  // namespace asn1::oer_rules

using asn1::kernel::OerOut;

extern "C" {

void oer_put_octet_stream(ASN1_Stream *oer, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max) {
    if (oer == nullptr) return;
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(
        *oer, asn1::oer_rules::out_of(*oer),
        [&](OerOut &c) { return asn1::oer_rules::put_octet_stream(c, buf, len, min, max); });
}

}  // extern "C"
