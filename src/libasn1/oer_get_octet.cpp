// oer_get_octet.cpp - OER octet strings, reading side: oer_get_octet_stream (its rule is in
// oer_rules.hpp). Writing side: oer_put_octet.cpp.
#include "oer.h"
#include "oer_rules.hpp"

using asn1::kernel::OerIn;
namespace rules = asn1::oer_rules;

namespace {
template <bool Traced>
LIBASN1_INLINE uint32_t get_octet_stream(ASN1_Stream &oer, uint8_t *buf, uint32_t min, uint32_t max) noexcept {
    uint32_t got = 0;
    // All or nothing: a refusal leaves the cursor before the string.
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(
        oer, rules::in_of<Traced>(oer), [&](OerIn &c) { return rules::get_octet_stream(c, buf, min, max, got); });
    return got;
}
}  // namespace

extern "C" {

uint32_t oer_get_octet_stream(ASN1_Stream *oer, uint8_t *buf, uint32_t min, uint32_t max) {
    if (oer == nullptr) return 0;
    if (rules::tracing()) [[unlikely]]
        return rules::traced([=] { return get_octet_stream<true>(*oer, buf, min, max); });
    return get_octet_stream<false>(*oer, buf, min, max);
}

}  // extern "C"
