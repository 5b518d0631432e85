/* asn1_jer.h - the pieces of JSON text (X.697 JER) that the printers of generated types are
 * made of: a bounded text sink that counts what it could not write, and the JSON form of
 * integers, hex strings, bit strings and each kind of character string (C99). */
#ifndef LIBASN1_ASN1_JER_H
#define LIBASN1_ASN1_JER_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Text written into `out` (`size` octets) as snprintf would: every octet that fits before the
 * last one is stored, the rest only counted in `len` (the length the whole text needs). */
typedef struct ASN1_JerSink {
    char *out;
    size_t size;
    size_t len;
} ASN1_JerSink;

/* Binds `s` to `out` (may be NULL when size is 0). */
ASN1_API void asn1_jer_begin(ASN1_JerSink *s, char *out, size_t size);
/* NUL-terminates the text (cut to size - 1 octets; nothing written when size is 0) and returns
 * the length the whole text needs. */
ASN1_API size_t asn1_jer_end(ASN1_JerSink *s);

/* `n` octets of text as they are, or a NUL-terminated one. */
ASN1_API void asn1_jer_raw(ASN1_JerSink *s, const char *text, size_t n);
ASN1_API void asn1_jer_text(ASN1_JerSink *s, const char *text);
ASN1_API void asn1_jer_char(ASN1_JerSink *s, char c);

/* true / false, and whole numbers in decimal. */
ASN1_API void asn1_jer_bool(ASN1_JerSink *s, bool b);
ASN1_API void asn1_jer_int(ASN1_JerSink *s, int64_t v);
ASN1_API void asn1_jer_uint(ASN1_JerSink *s, uint64_t v);

/* A JSON string of the `n` octets as upper-case hex digits, two per octet. */
ASN1_API void asn1_jer_hex(ASN1_JerSink *s, const uint8_t *data, size_t n);
/* `nbits` bits (bit 0 the top bit of data[0]): with `fixed`, the hex string of the bits padded
 * with 0 bits to whole octets; otherwise {"value":hex,"length":nbits}. */
ASN1_API void asn1_jer_bits(ASN1_JerSink *s, const uint8_t *data, size_t nbits, bool fixed);

/* JSON strings of character strings. `"`, `\` and the control characters (and DEL) are
 * escaped (\n, \t, ... where JSON has a short form, \u00XX otherwise).
 *   latin1: one character per octet, code 0..255 (IA5String, VisibleString, NumericString,
 *           PrintableString); codes above 127 are written as \u00XX
 *   utf8:   UTF-8 text, well-formed sequences passed through; an octet that starts no
 *           well-formed sequence is written as \ufffd
 *   bmp:    UCS-2 codes; above 127 as \uXXXX, a surrogate code as \ufffd
 *   ucs4:   UCS-4 codes; above 127 as \uXXXX, above U+FFFF as a surrogate pair, above
 *           U+10FFFF (and a lone surrogate) as \ufffd */
ASN1_API void asn1_jer_latin1(ASN1_JerSink *s, const char *data, size_t n);
ASN1_API void asn1_jer_utf8(ASN1_JerSink *s, const char *data, size_t n);
ASN1_API void asn1_jer_bmp(ASN1_JerSink *s, const uint16_t *data, size_t n);
ASN1_API void asn1_jer_ucs4(ASN1_JerSink *s, const uint32_t *data, size_t n);

/* The member name `"name":` of an object, after a comma unless *first (then cleared). `name`
 * is written as it is (ASN.1 identifiers need no escape). */
ASN1_API void asn1_jer_member(ASN1_JerSink *s, bool *first, const char *name);

#ifdef __cplusplus
}
#endif

#endif
