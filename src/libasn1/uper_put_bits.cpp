// uper_put_bits.cpp - UPER bit strings, writing side: uper_put_bitstream and the record setters.
// Not the bit-field writer: uper_put_bits_stream lives in uper_encode.cpp.
#include "asn1_internal.h"
#include "uper.h"

using namespace asn1_detail;

extern "C" {

void uper_put_bitstream(ASN1_Stream *uper, const ASN1_BitStream *bs) {
    if (uper == nullptr || bs == nullptr) return;
    // One field moves at most 64 bits; a wider string is not written, and `error` says so.
    if (bs->max > 64) {
        uper->error = 1;
        return;
    }
    uper_put_bits_stream(uper, bs->value, bs->max);
}

void uper_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max) { set_bits_bitstream(bs, value, max); }

void uper_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max) { set_bit_bitstream(bs, bit, max); }

}  // extern "C"
