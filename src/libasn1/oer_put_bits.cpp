// oer_put_bits.cpp - OER bit strings, writing side: oer_put_bitstream (one big-endian value of
// `max` bits) and the record setters. The value writer beneath is in oer_encode.cpp.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

void oer_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max) { set_bit_bitstream(bs, bit, max); }

void oer_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max) { set_bits_bitstream(bs, value, max); }

void oer_put_bitstream(ASN1_Stream *oer, const ASN1_BitStream *bs) {
    if (oer == nullptr || bs == nullptr) return;
    oer_put_value(oer, bs->value, bs->max);  // refuses more than 64 bits, and the bound
}

}  // extern "C"
