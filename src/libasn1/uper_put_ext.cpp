// uper_put_ext.cpp - UPER preamble, writing side: the record setters and uper_put_extension
// (marker bit, option bitmap, extension length field). Reading side: uper_get_ext.cpp.
#include "asn1_internal.h"
#include "uper.h"

using namespace asn1_detail;

extern "C" {

void uper_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits) {
    set_ext_optional(ext, option, val, nbits);
}

void uper_set_ext_ellipses(ASN1_Extension *ext) { set_ext_ellipses(ext); }

void uper_set_ext_length(ASN1_Extension *ext, uint32_t len) { set_ext_length(ext, len); }

void uper_put_extension(ASN1_Stream *uper, ASN1_Extension *ext) {
    if (uper == nullptr || ext == nullptr) return;

    if (ext->ellipses != 0)
        uper_put_bits_stream(uper, 1, 1);
    else
        ext->length = 0;  // no marker, so no extension length: keep the record consistent

    // The bit primitives move at most 64 bits; a wider bitmap is not written, and the
    // caller learns it from `error`. The next field is attempted all the same.
    if (ext->options > 64)
        uper->error = 1;
    else if (ext->options != 0)
        uper_put_bits_stream(uper, ext->value, ext->options);

    if (ext->ellipses == 0) return;

    // The reader takes a length field after every marker bit of 1, so one is written even
    // for a length of 0 (one-octet form 00).
    const uint32_t len = ext->length & 0x7fffu;
    if (trace_basic()) std::printf("\tEXT_LEN = %d\n", static_cast<int>(ext->length));
    if (len >= 128)
        uper_put_bits_stream(uper, len | 0x8000u, 16);
    else
        uper_put_bits_stream(uper, len, 8);
}

}  // extern "C"
