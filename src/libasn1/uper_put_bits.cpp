// uper_put_bits.cpp - UPER bit strings, writing side: uper_put_bitstream (rule in
// uper_rules.hpp) and the record setters. Not the bit-field writer: uper_put_bits_stream
// lives in uper_encode.cpp.
#include "asn1_internal.h"
#include "uper_rules_inline.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperOut;

extern "C" {

void uper_put_bitstream(ASN1_Stream *uper, const ASN1_BitStream *bs) {
    if (uper == nullptr || bs == nullptr) return;
    // One field: a refusal moves nothing, so the standard forms' direct path serves.
    if (bs->max <= 64 && r::c_bound(uper)) {
        (void)r::c_put_field(uper, bs->value, bs->max);
        return;
    }
    (void)r::c_keep<UperOut>(uper, [&](UperOut &c) { return r::inl::put_bitstream(c, *bs); });
}

void uper_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max) {
    asn1_detail::set_bits_bitstream(bs, value, max);
}

void uper_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max) {
    asn1_detail::set_bit_bitstream(bs, bit, max);
}

}  // extern "C"
