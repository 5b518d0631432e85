/* The alphabet header from C, built with the conversion warnings on: a FROM constraint
 * and the three operations. */
#include <stdio.h>

#include <libasn1/asn1_alphabet.h>

int main(void) {
    static const uint32_t upper[] = {'A', 'C', 'Z'};
    ASN1_Alphabet a;
    if (asn1_alphabet_from(&a, &asn1_alphabet_visible, upper, 3) != ASN1_ACCEPTED || a.bits != 2 || !a.indexed ||
        asn1_alphabet_unit(&a, 'Z') != 2 || asn1_alphabet_code_of(&a, 1) != 'C' || asn1_alphabet_contains(&a, 'B') ||
        asn1_alphabet_unit(&asn1_alphabet_numeric, '9') != 10 ||
        asn1_alphabet_code_of(&asn1_alphabet_bmp, 0x10000u) != -1) {
        fprintf(stderr, "alphabet from C failed\n");
        return 1;
    }
    return 0;
}
