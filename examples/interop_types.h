/*
 * interop_types.h - C99 types and codec functions for Color, Inner, Plain and Outer of
 * tests/data/interop/types.asn, composed from the standard X.691 and X.696 operations.
 *
 *   Color ::= ENUMERATED { red(5), green(1), blue(10), black(20), white(30) }
 *   Inner ::= SEQUENCE { flag BOOLEAN, level INTEGER (0..7),
 *                        tag OCTET STRING (SIZE(1..7)) OPTIONAL,
 *                        mask BIT STRING (SIZE(12)) OPTIONAL, ... }
 *   Plain ::= SEQUENCE { x INTEGER (0..15), y BOOLEAN OPTIONAL }
 *   Outer ::= SEQUENCE { id INTEGER (0..65535), first Inner, second Inner OPTIONAL,
 *                        plain Plain, color Color, tail BOOLEAN }
 *
 * Used by examples/interop_decode.c and by tests/test_interop_constructs.cpp.
 */
#ifndef LIBASN1_EXAMPLE_INTEROP_TYPES_H
#define LIBASN1_EXAMPLE_INTEROP_TYPES_H

#include <libasn1/oer.h>
#include <libasn1/uper.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The values of Color. */
enum { COLOR_GREEN = 1, COLOR_RED = 5, COLOR_BLUE = 10, COLOR_BLACK = 20, COLOR_WHITE = 30 };

typedef struct {
    int flag;
    unsigned level; /* 0..7 */
    int has_tag;
    uint8_t tag[7];
    uint32_t tag_len; /* 1..7 */
    int has_mask;
    uint16_t mask; /* the 12 bits, first bit in bit 11 */
    /* Set by the readers: extension additions the message carried that this version of
     * Inner does not know; they are read past. The writers add none. */
    uint32_t unknown_additions;
} Inner;

typedef struct {
    unsigned x; /* 0..15 */
    int has_y;
    int y;
} Plain;

typedef struct {
    uint16_t id;
    Inner first;
    int has_second;
    Inner second;
    Plain plain;
    int64_t color; /* a COLOR_ value */
    int tail;
} Outer;

/*
 * `s` is a bound stream (not null).
 *
 * Writers: a value outside its type (level above 7, tag_len outside 1..7, x above 15, a
 * color that is not a Color) sets the stream's `error`; check it once after the value.
 * A UPER message ends with uper_complete_encoding(, nullptr).
 *
 * Readers: return 0 and fill *v, or return -1 with `error` set and *v untouched, when the
 * message is malformed, runs past the stream's bound or holds a value outside its type.
 */
void inner_uper_put(ASN1_Stream *s, const Inner *v);
int inner_uper_get(ASN1_Stream *s, Inner *v);
void inner_oer_put(ASN1_Stream *s, const Inner *v);
int inner_oer_get(ASN1_Stream *s, Inner *v);

void outer_uper_put(ASN1_Stream *s, const Outer *v);
int outer_uper_get(ASN1_Stream *s, Outer *v);
void outer_oer_put(ASN1_Stream *s, const Outer *v);
int outer_oer_get(ASN1_Stream *s, Outer *v);

#ifdef __cplusplus
}
#endif

#endif /* LIBASN1_EXAMPLE_INTEROP_TYPES_H */
