// oer_put_bits.cpp - OER bit strings, writing side: oer_put_bitstream (one big-endian value
// of `max` bits; its rule is in oer_rules.hpp) and the record setters.
#include "asn1_internal.h"
#include "oer.h"
#include "oer_rules.hpp"

using asn1::kernel::OerOut;

extern "C" {

void oer_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max) {
    asn1_detail::set_bit_bitstream(bs, bit, max);
}
void oer_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max) {
    asn1_detail::set_bits_bitstream(bs, value, max);
}
void oer_put_bitstream(ASN1_Stream *oer, const ASN1_BitStream *bs) {
    if (oer == nullptr || bs == nullptr) return;
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(
        *oer, OerOut(*oer), [&](OerOut &c) { return asn1::oer_rules::put_bitstream(c, *bs); });
}

}  // extern "C"
