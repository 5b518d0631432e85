// uper_get_bits.cpp - UPER bit strings, reading side: uper_get_bitstream (rule in
// uper_rules.hpp) and the bit test. Not the bit-field reader: uper_get_bits_stream lives in
// uper_decode.cpp.
#include "asn1_internal.h"
#include "uper_rules_inline.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;

extern "C" {

uint64_t uper_get_bitstream(ASN1_Stream *uper, ASN1_BitStream *bs, uint32_t max) {
    if (uper == nullptr || bs == nullptr) return 0;
    // One field: a refusal moves nothing and reads 0, so the standard forms' direct path serves.
    if (max - 1u < 64u && r::c_bound(uper)) {
        ASN1_Refusal why = ASN1_ACCEPTED;
        bs->value = r::c_get_number(uper, max, asn1::kernel::low_mask(max), 0, &why);
        bs->max = static_cast<uint16_t>(max);
        return max;
    }
    uint32_t result = 0;
    (void)r::c_keep<UperIn>(uper, [&](UperIn &c) { return r::inl::get_bitstream(c, *bs, max, result); });
    return result;
}

uint64_t uper_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit) { return asn1_detail::get_bit_bstream(bs, bit); }

}  // extern "C"
