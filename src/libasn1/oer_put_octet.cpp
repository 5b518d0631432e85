// oer_put_octet.cpp - OER octet strings, writing side: oer_put_octet_stream, a length
// determinant (variable size only), then the octets unchanged (its rule is in
// oer_rules.hpp). Reading side: oer_get_octet.cpp.
#include "oer.h"
#include "oer_rules.hpp"

using asn1::kernel::OerOut;
namespace rules = asn1::oer_rules;

namespace {
template <bool Traced>
LIBASN1_INLINE void put_octet_stream(ASN1_Stream &oer, const uint8_t *buf, uint32_t len, uint32_t min,
                                     uint32_t max) noexcept {
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(
        oer, rules::out_of<Traced>(oer), [&](OerOut &c) { return rules::put_octet_stream(c, buf, len, min, max); });
}
}  // namespace

extern "C" {

void oer_put_octet_stream(ASN1_Stream *oer, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max) {
    if (oer == nullptr) return;
    if (rules::tracing()) [[unlikely]]
        return rules::traced([=] { put_octet_stream<true>(*oer, buf, len, min, max); });
    put_octet_stream<false>(*oer, buf, len, min, max);
}

}  // extern "C"
