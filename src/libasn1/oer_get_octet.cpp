// oer_get_octet.cpp - OER octet strings, reading side: oer_get_octet_stream (its rule is in
// oer_rules.hpp). Writing side: oer_put_octet.cpp.
#include "oer.h"
#include "oer_rules.hpp"

using asn1::kernel::OerIn;

extern "C" {

uint32_t oer_get_octet_stream(ASN1_Stream *oer, uint8_t *buf, uint32_t min, uint32_t max) {
    if (oer == nullptr) return 0;
    uint32_t got = 0;
    // All or nothing: a refusal leaves the cursor before the string.
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(*oer, asn1::oer_rules::in_of(*oer), [&](OerIn &c) {
        return asn1::oer_rules::get_octet_stream(c, buf, min, max, got);
    });
    return got;
}

}  // extern "C"
