// uper_get_octet.cpp - UPER octet strings, reading side: uper_get_octet_stream (the rule is
// in uper_rules.hpp). Writing side: uper_put_octet.cpp.
#include "uper_rules_inline.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;

extern "C" {

uint32_t uper_get_octet_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t min, uint32_t max) {
    if (uper == nullptr) return 0;
    uint32_t got = 0;
    (void)r::c_keep<UperIn>(uper, [&](UperIn &c) { return r::inl::get_octet_stream(c, buf, min, max, got); });
    return got;
}

}  // extern "C"
