// Standard unaligned PER lengths: general-form length parts, SEQUENCE OF / SET OF counts,
// open types and the end of a complete encoding. The rules are in uper_rules.hpp; strings
// are in uper_x691_string.cpp.
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;
using asn1::kernel::Why;

extern "C" {

// ---- general-form length parts ----

uint32_t uper_put_length_part(ASN1_Stream *s, uint32_t remaining, ASN1_Refusal *why) {
    return r::c_call<UperOut, uint32_t>(
        s, why, [&](UperOut &c, uint32_t &units) { return r::put_length_part(c, remaining, units); });
}

uint32_t uper_get_length_part(ASN1_Stream *s, uint32_t *more, ASN1_Refusal *why) {
    bool m = false;
    bool ok = false;
    const uint32_t units = r::c_call<UperIn, uint32_t>(s, why, [&](UperIn &c, uint32_t &u) {
        const Why w = r::get_length_part(c, u, m);
        ok = w == Why::none;
        return w;
    });
    if (ok && more != nullptr) *more = m ? 1u : 0u;
    return units;
}

// ---- counts of SEQUENCE OF and SET OF ----

uint32_t uper_put_count(ASN1_Stream *s, uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more,
                        ASN1_Refusal *why) {
    bool m = false;
    bool ok = false;
    const uint32_t part = r::c_call<UperOut, uint32_t>(s, why, [&](UperOut &c, uint32_t &p) {
        const Why w = r::put_count(c, n, lb, ub, ext != 0, p, m);
        ok = w == Why::none;
        return w;
    });
    if (ok && more != nullptr) *more = m ? 1u : 0u;
    return part;
}

uint32_t uper_get_count(ASN1_Stream *s, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more, ASN1_Refusal *why) {
    bool m = false;
    bool ok = false;
    const uint32_t n = r::c_call<UperIn, uint32_t>(s, why, [&](UperIn &c, uint32_t &k) {
        const Why w = r::get_count(c, lb, ub, ext != 0, k, m);
        ok = w == Why::none;
        return w;
    });
    if (ok && more != nullptr) *more = m ? 1u : 0u;
    return n;
}

// ---- complete encodings and open types ----

uint32_t uper_complete_encoding(ASN1_Stream *s, ASN1_Refusal *why) {
    // An encoding of some bits in a record in the common state: nothing to write or move.
    if (r::c_bound(s) && s->consumed != 0 && s->bit < 8 && UperOut::plain(*s)) {
        r::c_tell(why, ASN1_ACCEPTED);
        return (s->consumed + 7u) / 8u;
    }
    return r::c_call<UperOut, uint32_t>(s, why,
                                        [&](UperOut &c, uint32_t &octets) { return r::complete_encoding(c, octets); });
}

ASN1_Refusal uper_get_end(ASN1_Stream *s) {
    ASN1_Refusal why = ASN1_ARGUMENT;
    (void)r::c_call<UperIn, uint32_t>(s, &why, [](UperIn &c, uint32_t &) { return r::get_end(c); });
    return why;
}

ASN1_Refusal uper_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner) {
    if (!r::c_bound(s)) return ASN1_ARGUMENT;
    if (inner == nullptr || inner == s) {
        s->error = 1;
        return ASN1_ARGUMENT;
    }
    return r::c_put(s, [&](UperOut &c) { return r::put_open_type(c, *inner); });
}

ASN1_Refusal uper_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    return r::c_put(s, [&](UperOut &c) { return r::put_open_octets(c, octets, len); });
}

uint32_t uper_get_open_type(ASN1_Stream *s, ASN1_Stream *inner, uint32_t *length, ASN1_Refusal *why) {
    uint32_t start_bit = 0;
    const uint8_t *start = nullptr;
    const uint32_t len = r::c_bound(s) ? r::c_get_open(s, start, start_bit, why)
                                       : r::c_call<UperIn, uint32_t>(s, why, [&](UperIn &c, uint32_t &n) {
                                             return r::get_open_type(c, n, start, start_bit);
                                         });
    if (len == 0) return 0;
    if (inner != nullptr) *inner = r::open_view(start, start_bit, len);
    if (length != nullptr) *length = len;
    return len;
}

}  // extern "C"
