// asn1_alphabet.cpp - the known-multiplier alphabets for C callers, FROM constraints, and
// the C entry points of the alphabet operations (core library).
#include "asn1_alphabet.hpp"

extern "C" {

const ASN1_Alphabet asn1_alphabet_ia5 = asn1::alpha::ia5;
const ASN1_Alphabet asn1_alphabet_visible = asn1::alpha::visible;
const ASN1_Alphabet asn1_alphabet_numeric = asn1::alpha::numeric;
const ASN1_Alphabet asn1_alphabet_printable = asn1::alpha::printable;
const ASN1_Alphabet asn1_alphabet_bmp = asn1::alpha::bmp;
const ASN1_Alphabet asn1_alphabet_universal = asn1::alpha::universal;

ASN1_Refusal asn1_alphabet_from(ASN1_Alphabet *out, const ASN1_Alphabet *base, const uint32_t *codes, uint32_t n) {
    if (out == nullptr || base == nullptr || codes == nullptr || n == 0) return ASN1_ARGUMENT;
    for (uint32_t i = 0; i < n; ++i) {
        if (i != 0 && codes[i] <= codes[i - 1]) return ASN1_ARGUMENT;  // unsorted or repeated
        if (!asn1::alpha::contains(*base, codes[i])) return ASN1_ARGUMENT;
    }
    // One run of codes needs no list: the range keeps the operations arithmetic.
    if (codes[n - 1] - codes[0] == n - 1)
        *out = asn1::alpha::range(codes[0], codes[n - 1], base->width);
    else
        *out = asn1::alpha::list(codes, n, base->width);
    return ASN1_ACCEPTED;
}

int asn1_alphabet_contains(const ASN1_Alphabet *a, uint32_t code) { return asn1::alpha::contains(*a, code) ? 1 : 0; }

int64_t asn1_alphabet_unit(const ASN1_Alphabet *a, uint32_t code) { return asn1::alpha::unit(*a, code); }

int64_t asn1_alphabet_code_of(const ASN1_Alphabet *a, uint32_t unit) { return asn1::alpha::code_of(*a, unit); }
}
