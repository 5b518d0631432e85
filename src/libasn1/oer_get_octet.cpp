// oer_get_octet.cpp - OER octet strings, reading side: oer_get_octet_stream and its rule.
// Writing side: oer_put_octet.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

Why get_octet_stream(OerIn &c, std::uint8_t *buf, std::uint32_t min, std::uint32_t max,
                     std::uint32_t &got) noexcept {
    got = 0;
    if (buf == nullptr || max == 0) return Why::none;
    if (c.cursor() == nullptr) {
        if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
            t->octet(max, max);
        return Why::none;
    }
    std::uint32_t len = max;
    if (min < max) {
        std::uint32_t octets = 0;
        if (const Why w = kernel::get_length(c, len, octets); w != Why::none) return w;
        if (len > max) return Why::constraint;
    }
    if (len > c.left()) return Why::room;
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->octet(max, len);
    return kernel::get_data(c, buf, len, got);  // nothing for an empty string
}

}  // namespace asn1::oer_rules

using asn1::kernel::OerIn;

extern "C" {

uint32_t oer_get_octet_stream(ASN1_Stream *oer, uint8_t *buf, uint32_t min, uint32_t max) {
    if (oer == nullptr) return 0;
    uint32_t got = 0;
    // All or nothing: a refusal leaves the cursor before the string.
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(
        *oer, asn1::oer_rules::in_of(*oer),
        [&](OerIn &c) { return asn1::oer_rules::get_octet_stream(c, buf, min, max, got); });
    return got;
}

}  // extern "C"
