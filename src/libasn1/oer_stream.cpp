// oer_stream.cpp - OER stream set-up: oer_init_stream, oer_alloc_stream, oer_free_stream.
// As uper_stream.cpp, except that an OER stream records `align` 2.
#include "asn1_internal.h"
#include "oer.h"

namespace {
constexpr uint8_t oer_align = 2;
}

extern "C" {

void oer_init_stream(ASN1_Stream *strm, uint8_t *ptr, uint32_t max) {
    asn1_detail::bind_stream(strm, ptr, max, oer_align);
}

ASN1_Stream *oer_alloc_stream(uint8_t *ptr, uint32_t max) { return asn1_detail::alloc_stream(ptr, max, oer_align); }

void oer_free_stream(ASN1_Stream *oer) { asn1_detail::free_stream(oer); }

}  // extern "C"
