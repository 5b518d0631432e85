// Standard unaligned PER strings: BIT STRING and OCTET STRING under any size constraint,
// the known-multiplier character strings (IA5String, VisibleString, NumericString,
// PrintableString, BMPString, UniversalString, any of them under FROM) and
// UTF8String. The rules and the length forms they share are in uper_rules.hpp.
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;

namespace {

// The rule takes the alphabet at run time (one copy of it), except the IA5String reader,
// the common case with a benchmarked hot loop, which has its alphabet folded in.
template <const ASN1_Alphabet &A>
ASN1_Refusal put_chars(ASN1_Stream *s, const void *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    return r::c_put(s, [&](UperOut &c) { return r::put_chars(c, A, chars, len, lb, ub, ext != 0); });
}

template <const ASN1_Alphabet &A>
uint32_t get_chars(ASN1_Stream *s, void *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                   ASN1_Refusal *why) {
    return r::c_call<UperIn, uint32_t>(
        s, why, [&](UperIn &c, uint32_t &n) { return r::get_known_chars<A>(c, chars, room, lb, ub, ext != 0, n); });
}

}  // namespace

extern "C" {

// ---- BIT STRING ----

// A fixed size of 1 to 64 bits, not extensible, is one field (the direct path).
ASN1_Refusal uper_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                                 uint32_t ext) {
    if (ext == 0 && lb == nbits && ub == nbits && nbits - 1u < 64u && bits != nullptr && r::c_bound(s))
        return r::c_put_field(s, r::top_bits(bits, nbits), nbits);
    return r::c_put(s, [&](UperOut &c) { return r::put_bit_string(c, bits, nbits, lb, ub, ext != 0); });
}

uint32_t uper_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                             ASN1_Refusal *why) {
    if (ext == 0 && lb == ub && lb - 1u < 64u && lb <= room && bits != nullptr && r::c_bound(s)) {
        ASN1_Refusal got = ASN1_ACCEPTED;
        const uint64_t v = r::c_get_number(s, lb, asn1::kernel::low_mask(lb), 0, &got);
        r::c_tell(why, got);
        if (got != ASN1_ACCEPTED) return 0;
        r::store_top_bits(bits, v, lb);  // (read before it is stored: a destination in the stream is safe)
        return lb;
    }
    return r::c_call<UperIn, uint32_t>(
        s, why, [&](UperIn &c, uint32_t &n) { return r::get_bit_string(c, bits, room, lb, ub, ext != 0, n); });
}

// ---- OCTET STRING ----

// Under a constrained length or a fixed size (below 64K), not extensible: the direct path.
ASN1_Refusal uper_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                                   uint32_t ext) {
    if (ext == 0 && ub < r::k64K && lb <= len && len <= ub && (octets != nullptr || len == 0) && r::c_bound(s))
        return r::c_put_counted(s, len - lb, lb == ub ? 0u : asn1::kernel::range_bits(ub - lb), octets, len);
    return r::c_put(s, [&](UperOut &c) { return r::put_octet_string(c, octets, len, lb, ub, ext != 0); });
}

uint32_t uper_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                               ASN1_Refusal *why) {
    if (ext == 0 && ub < r::k64K && lb <= ub && octets != nullptr && r::c_bound(s))
        return r::c_get_counted(s, octets, room, lb, ub, why);
    return r::c_call<UperIn, uint32_t>(
        s, why, [&](UperIn &c, uint32_t &n) { return r::get_octet_string(c, octets, room, lb, ub, ext != 0, n); });
}

// ---- character strings ----

ASN1_Refusal uper_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                 uint32_t ext) {
    return put_chars<asn1::alpha::ia5>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                             ASN1_Refusal *why) {
    return get_chars<asn1::alpha::ia5>(s, chars, room, lb, ub, ext, why);
}

ASN1_Refusal uper_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                     uint32_t ext) {
    return put_chars<asn1::alpha::visible>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                                 ASN1_Refusal *why) {
    return uper_get_chars(s, &asn1::alpha::visible, chars, room, lb, ub, ext, why);
}

ASN1_Refusal uper_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                     uint32_t ext) {
    return put_chars<asn1::alpha::numeric>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                                 ASN1_Refusal *why) {
    return uper_get_chars(s, &asn1::alpha::numeric, chars, room, lb, ub, ext, why);
}

ASN1_Refusal uper_put_printable_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                       uint32_t ext) {
    return put_chars<asn1::alpha::printable>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_printable_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                                   ASN1_Refusal *why) {
    return uper_get_chars(s, &asn1::alpha::printable, chars, room, lb, ub, ext, why);
}

ASN1_Refusal uper_put_bmp_string(ASN1_Stream *s, const uint16_t *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                 uint32_t ext) {
    return uper_put_chars(s, &asn1::alpha::bmp, chars, len, lb, ub, ext);
}

uint32_t uper_get_bmp_string(ASN1_Stream *s, uint16_t *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                             ASN1_Refusal *why) {
    return uper_get_chars(s, &asn1::alpha::bmp, chars, room, lb, ub, ext, why);
}

ASN1_Refusal uper_put_universal_string(ASN1_Stream *s, const uint32_t *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                       uint32_t ext) {
    return uper_put_chars(s, &asn1::alpha::universal, chars, len, lb, ub, ext);
}

uint32_t uper_get_universal_string(ASN1_Stream *s, uint32_t *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                   uint32_t ext, ASN1_Refusal *why) {
    return uper_get_chars(s, &asn1::alpha::universal, chars, room, lb, ub, ext, why);
}

// ---- any known-multiplier string on a given alphabet (FROM constraints) ----

ASN1_Refusal uper_put_chars(ASN1_Stream *s, const ASN1_Alphabet *a, const void *chars, uint32_t len, uint32_t lb,
                            uint32_t ub, uint32_t ext) {
    return r::c_put(s, [&](UperOut &c) {
        return a != nullptr ? r::put_chars(c, *a, chars, len, lb, ub, ext != 0) : asn1::kernel::Why::argument;
    });
}

uint32_t uper_get_chars(ASN1_Stream *s, const ASN1_Alphabet *a, void *chars, uint32_t room, uint32_t lb, uint32_t ub,
                        uint32_t ext, ASN1_Refusal *why) {
    return r::c_call<UperIn, uint32_t>(s, why, [&](UperIn &c, uint32_t &n) {
        return a != nullptr ? r::get_chars(c, *a, chars, room, lb, ub, ext != 0, n) : asn1::kernel::Why::argument;
    });
}

// ---- UTF8String: a general length in octets, no PER-visible constraint ----

ASN1_Refusal uper_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    return r::c_put(s, [&](UperOut &c) { return r::put_utf8_string(c, octets, len); });
}

uint32_t uper_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, ASN1_Refusal *why) {
    return r::c_call<UperIn, uint32_t>(s, why,
                                       [&](UperIn &c, uint32_t &n) { return r::get_utf8_string(c, octets, room, n); });
}

}  // extern "C"
