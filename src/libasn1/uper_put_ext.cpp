// uper_put_ext.cpp - UPER preamble, writing side: the record setters and uper_put_extension
// (marker bit, option bitmap, extension length field; the rule is in uper_rules.hpp).
// Reading side: uper_get_ext.cpp.
#include "asn1_internal.h"
#include "uper_rules_inline.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperOut;

extern "C" {

void uper_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits) {
    asn1_detail::set_ext_optional(ext, option, val, nbits);
}

void uper_set_ext_ellipses(ASN1_Extension *ext) { asn1_detail::set_ext_ellipses(ext); }

void uper_set_ext_length(ASN1_Extension *ext, uint32_t len) { asn1_detail::set_ext_length(ext, len); }

void uper_put_extension(ASN1_Stream *uper, ASN1_Extension *ext) {
    if (uper == nullptr || ext == nullptr) return;
    (void)r::c_keep<UperOut>(uper, [&](UperOut &c) { return r::inl::put_extension(c, *ext); });
}

}  // extern "C"
