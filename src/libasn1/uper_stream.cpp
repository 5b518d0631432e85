// uper_stream.cpp - UPER stream set-up: uper_init_stream, uper_alloc_stream, uper_free_stream.
// The shared binding code is inline in asn1_internal.h; the OER twin is oer_stream.cpp.
#include "asn1_internal.h"
#include "uper.h"

extern "C" {

void uper_init_stream(ASN1_Stream *strm, uint8_t *ptr, uint32_t max) { asn1_detail::bind_stream(strm, ptr, max, 0); }

ASN1_Stream *uper_alloc_stream(uint8_t *ptr, uint32_t max) { return asn1_detail::alloc_stream(ptr, max, 0); }

void uper_free_stream(ASN1_Stream *uper) { asn1_detail::free_stream(uper); }

}  // extern "C"
