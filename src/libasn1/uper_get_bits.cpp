// uper_get_bits.cpp - UPER bit strings, reading side: uper_get_bitstream and the bit test.
// Not the bit-field reader: uper_get_bits_stream lives in uper_decode.cpp.
#include "asn1_internal.h"
#include "uper.h"

using namespace asn1_detail;

extern "C" {

uint64_t uper_get_bitstream(ASN1_Stream *uper, ASN1_BitStream *bs, uint32_t max) {
    if (uper == nullptr || bs == nullptr || max == 0) return 0;
    if (max > 64) {  // wider than one field: nothing is read, `value` stays 0
        uper->error = 1;
        bs->value = 0;
    } else {
        bs->value = uper_get_bits_stream(uper, max);
    }
    bs->max = static_cast<uint16_t>(max);
    return max;
}

uint64_t uper_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit) { return get_bit_bstream(bs, bit); }

}  // extern "C"
