// uper_put_octet.cpp - UPER octet strings, writing side: uper_put_octet_stream, an optional
// length field of bitlen(max) bits holding the length minus 1, then the octets (the rule
// is in uper_rules.hpp).
#include "uper_rules_inline.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperOut;

extern "C" {

void uper_put_octet_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max) {
    if (uper == nullptr) return;
    (void)r::c_keep<UperOut>(uper, [&](UperOut &c) { return r::inl::put_octet_stream(c, buf, len, min, max); });
}

}  // extern "C"
