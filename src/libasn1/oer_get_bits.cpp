// oer_get_bits.cpp - OER bit strings, reading side: oer_get_bitstream and the bit test.
// The value reader beneath is in oer_decode.cpp.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

uint64_t oer_get_bitstream(ASN1_Stream *oer, ASN1_BitStream *bs, uint32_t max) {
    if (oer == nullptr || bs == nullptr || max == 0) return 0;
    // A refused read (bound, more than 64 bits, or past the buffer) stores 0; `max` is
    // stored and returned all the same, so `error` is the only sign.
    bs->value = oer_get_value(oer, max);
    bs->max = static_cast<uint16_t>(max);
    return max;
}

uint64_t oer_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit) { return get_bit_bstream(bs, bit); }

}  // extern "C"
