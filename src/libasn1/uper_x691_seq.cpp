// Standard unaligned PER SEQUENCE and SET: the preamble (extension bit, presence bits of
// the OPTIONAL and DEFAULT root components) and the extension-addition bitmap. The rules
// are in uper_rules.hpp; the additions themselves are open types (uper_x691_length.cpp).
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;

extern "C" {

// A preamble of up to 64 bits is one field (the direct path) when no trace shows its parts.
ASN1_Refusal uper_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                               uint32_t noptional) {
    const uint32_t head = ext != 0 ? 1u : 0u;
    if (noptional + head <= 64 && (presence != nullptr || noptional == 0) && (ext != 0 || extended == 0) &&
        r::c_bound(s) && !asn1::kernel::trace_on()) {
        uint64_t v = noptional != 0 ? r::top_bits(presence, noptional) : 0;
        if (ext != 0 && extended != 0) v |= uint64_t{1} << noptional;
        return r::c_put_field(s, v, noptional + head);
    }
    return r::c_put(s, [&](UperOut &c) { return r::put_preamble(c, ext != 0, extended != 0, presence, noptional); });
}

uint32_t uper_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional, ASN1_Refusal *why) {
    const uint32_t head = ext != 0 ? 1u : 0u;
    if (noptional + head <= 64 && (presence != nullptr || noptional == 0) && r::c_bound(s) &&
        !asn1::kernel::trace_on()) {
        ASN1_Refusal got = ASN1_ACCEPTED;
        const uint32_t n = noptional + head;
        const uint64_t v = r::c_get_number(s, n, asn1::kernel::low_mask(n), 0, &got);
        r::c_tell(why, got);
        if (got != ASN1_ACCEPTED) return 0;
        if (noptional != 0) r::store_top_bits(presence, v, noptional);
        return ext != 0 ? static_cast<uint32_t>(v >> noptional) & 1u : 0u;
    }
    return r::c_call<UperIn, uint32_t>(s, why, [&](UperIn &c, uint32_t &v) {
        bool extended = false;
        const asn1::kernel::Why w = r::get_preamble(c, ext != 0, presence, noptional, extended);
        v = extended ? 1u : 0u;
        return w;
    });
}

ASN1_Refusal uper_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n) {
    return r::c_put(s, [&](UperOut &c) { return r::put_extension_bitmap(c, present, n); });
}

uint32_t uper_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room, ASN1_Refusal *why) {
    if (r::c_bound(s)) return r::c_get_bitmap(s, present, room, why);
    return r::c_call<UperIn, uint32_t>(
        s, why, [&](UperIn &c, uint32_t &n) { return r::get_extension_bitmap(c, present, room, n); });
}

}  // extern "C"
