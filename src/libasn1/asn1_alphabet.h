/*
 * asn1_alphabet.h - the effective permitted alphabet of a known-multiplier character
 * string (IA5String, VisibleString, NumericString, PrintableString, BMPString,
 * UniversalString, each possibly narrowed by a FROM constraint), one record for both codecs.
 *
 * Plain C99 header: usable from C and C++. A record is a plain value; the library keeps
 * no state of its own for it and allocates nothing.
 */
#ifndef LIBASN1_ASN1_ALPHABET_H
#define LIBASN1_ASN1_ALPHABET_H

#include <stdint.h>

#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/*
 * An effective permitted alphabet.
 *
 * The characters are either the contiguous codes `lo`..`hi` (`codes` NULL) or the `count`
 * codes of `codes`, sorted ascending without repeats (owned by whoever built the record;
 * it must outlive the record).
 *
 * `width` is the octets a character takes in memory and in OER (1, 2 or 4). In memory a
 * 1-octet character is an unsigned char, a 2-octet one a uint16_t and a 4-octet one a
 * uint32_t, in native order. `bits` is the UPER field of a character, the smallest b with
 * 2^b >= `count` (0 for a single character). `indexed` is 1 when UPER writes a character's
 * position in the sorted alphabet (its largest code does not fit `bits`), 0 when it writes
 * the code itself.
 */
typedef struct ASN1_Alphabet {
    uint64_t count;        /* characters, 1..2^32 */
    const uint32_t *codes; /* sorted codes, or NULL for the range lo..hi */
    uint32_t lo;           /* smallest code */
    uint32_t hi;           /* largest code */
    uint8_t width;         /* octets a character: 1, 2 or 4 */
    uint8_t bits;          /* UPER bits a character: 0..32 */
    uint8_t indexed;       /* 1: UPER writes the index; 0: the code */
} ASN1_Alphabet;

/* The alphabets of the known-multiplier types, without FROM. */
extern ASN1_API const ASN1_Alphabet asn1_alphabet_ia5;       /* 0..127 */
extern ASN1_API const ASN1_Alphabet asn1_alphabet_visible;   /* 32..126 */
extern ASN1_API const ASN1_Alphabet asn1_alphabet_numeric;   /* space, 0-9 */
extern ASN1_API const ASN1_Alphabet asn1_alphabet_printable; /* A-Z a-z 0-9 space '()+,-./:=? */
extern ASN1_API const ASN1_Alphabet asn1_alphabet_bmp;       /* 0..65535, 2 octets */
extern ASN1_API const ASN1_Alphabet asn1_alphabet_universal; /* 0..2^32-1, 4 octets */

/*
 * The effective alphabet of FROM (`codes`) on `base`: `n` >= 1 codes, ascending, without
 * repeats, each a character of `base`. Codes that make one run become a range; otherwise
 * `out` refers to `codes`, which must outlive it. Returns ASN1_ACCEPTED, or ASN1_ARGUMENT
 * (leaving `out` untouched) for a list that breaks these rules or a NULL pointer.
 */
ASN1_API ASN1_Refusal asn1_alphabet_from(ASN1_Alphabet *out, const ASN1_Alphabet *base, const uint32_t *codes,
                                         uint32_t n);

/* 1 when `code` is a character of `a`, 0 otherwise. */
ASN1_API int asn1_alphabet_contains(const ASN1_Alphabet *a, uint32_t code);

/* The UPER value of character `code` (its code or its index), or -1 when `a` lacks it. */
ASN1_API int64_t asn1_alphabet_unit(const ASN1_Alphabet *a, uint32_t code);

/* The character whose UPER value is `unit`, or -1 when no character has that value. */
ASN1_API int64_t asn1_alphabet_code_of(const ASN1_Alphabet *a, uint32_t unit);

#ifdef __cplusplus
}
#endif

#endif /* LIBASN1_ASN1_ALPHABET_H */
