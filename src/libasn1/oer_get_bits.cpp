// oer_get_bits.cpp - OER bit strings, reading side: oer_get_bitstream (its rule is in
// oer_rules.hpp) and the bit test.
#include "asn1_internal.h"
#include "oer.h"
#include "oer_rules.hpp"

using asn1::kernel::OerIn;

extern "C" {

uint64_t oer_get_bitstream(ASN1_Stream *oer, ASN1_BitStream *bs, uint32_t max) {
    if (oer == nullptr || bs == nullptr) return 0;
    // A refused read (bound, more than 64 bits, or past the buffer) stores 0; `max` is
    // stored and returned all the same, so `error` is the only sign.
    uint64_t result = 0;
    asn1::kernel::run_on<asn1::kernel::Keep::accepted>(
        *oer, OerIn(*oer), [&](OerIn &c) { return asn1::oer_rules::get_bitstream(c, *bs, max, result); });
    return result;
}
uint64_t oer_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit) { return asn1_detail::get_bit_bstream(bs, bit); }

}  // extern "C"
