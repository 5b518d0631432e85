// uper_get_ext.cpp - UPER preamble, reading side: uper_get_extension, uper_get_ext_length
// (rules in uper_rules.hpp), the record getters and the skip over extension additions.
// Writing side: uper_put_ext.cpp.
#include "asn1_internal.h"
#include "uper_rules_inline.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;

extern "C" {

uint32_t uper_get_extension(ASN1_Stream *uper, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses) {
    if (uper == nullptr || ext == nullptr) return 0;
    uint32_t fields = 0;
    (void)r::c_keep<UperIn>(uper,
                            [&](UperIn &c) { return r::inl::get_extension(c, *ext, noptions, ellipses, fields); });
    // Depends on the arguments only, whether or not the reads succeeded (0 when empty).
    return fields;
}

uint32_t uper_get_ext_length(ASN1_Stream *uper, ASN1_Extension *ext) {
    if (ext == nullptr || ext->ellipses == 0) return 0;
    if (uper == nullptr) {  // no field to read: the length reads 0
        ext->length = 0;
        return 0;
    }
    uint32_t len = 0;
    (void)r::c_keep<UperIn>(uper, [&](UperIn &c) { return r::inl::get_ext_length(c, *ext, len); });
    return len;
}

uint32_t uper_get_ext_ellipses(const ASN1_Extension *ext) { return asn1_detail::get_ext_ellipses(ext); }

uint32_t uper_get_ext_optional(const ASN1_Extension *ext, uint32_t bit) {
    return asn1_detail::get_ext_optional(ext, bit);
}

// No bound test (the C++ reader's skip has one): the record moves as it says.
uint32_t uper_get_ext_skip(ASN1_Stream *uper, const ASN1_Extension *ext) {
    return asn1_detail::get_ext_skip(uper, ext);
}

}  // extern "C"
