/*
 * interop_decode.c - reads a message written by another ASN.1 implementation.
 *
 * The octets below are the unaligned PER (X.691) encoding of one value of the type
 * Outer, as three independent ASN.1 tools produce it (vector Outer-005 of
 * tests/data/interop/uper.vec):
 *
 *   Color ::= ENUMERATED { red(5), green(1), blue(10), black(20), white(30) }
 *   Inner ::= SEQUENCE { flag BOOLEAN, level INTEGER (0..7),
 *                        tag OCTET STRING (SIZE(1..7)) OPTIONAL,
 *                        mask BIT STRING (SIZE(12)) OPTIONAL, ... }
 *   Plain ::= SEQUENCE { x INTEGER (0..15), y BOOLEAN OPTIONAL }
 *   Outer ::= SEQUENCE { id INTEGER (0..65535), first Inner, second Inner OPTIONAL,
 *                        plain Plain, color Color, tail BOOLEAN }
 *
 * The program decodes it field by field with the UPER operations and prints the fields.
 * It exits with 1 when the message does not decode cleanly.
 */
#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include <libasn1/uper.h>

static const uint8_t message[] = {0xe8, 0xad, 0x8f, 0x6e, 0x07, 0x95, 0x57, 0xf2};

/* UPER numbers the enumeration values in ascending order. */
static const struct {
    int value;
    const char *name;
} colors[5] = {{1, "green"}, {5, "red"}, {10, "blue"}, {20, "black"}, {30, "white"}};

/* Reads and prints one Inner; returns 0, or -1 when the sender added extensions. */
static int print_inner(ASN1_Stream *s, const char *name) {
    ASN1_Extension pre = {0};
    ASN1_BitStream mask = {0};
    uint8_t tag[7];
    uint32_t tag_len, i;
    uint64_t extended, flag, level;

    extended = uper_get_bits_stream(s, 1); /* the extension bit */
    uper_get_extension(s, &pre, 2, 0);     /* presence of tag and mask */
    flag = uper_get_bits_stream(s, 1);
    level = uper_get_bits_stream(s, 3);
    printf("%s.flag = %s\n", name, flag ? "TRUE" : "FALSE");
    printf("%s.level = %" PRIu64 "\n", name, level);
    if (uper_get_ext_optional(&pre, 0)) {
        tag_len = uper_get_octet_stream(s, tag, 1, 7);
        printf("%s.tag = '", name);
        for (i = 0; i < tag_len; ++i) printf("%02X", (unsigned)tag[i]);
        printf("'H\n");
    }
    if (uper_get_ext_optional(&pre, 1)) {
        uper_get_bitstream(s, &mask, 12);
        printf("%s.mask = '", name);
        for (i = 0; i < 12; ++i) printf("%c", uper_get_bit_bstream(&mask, i) ? '1' : '0');
        printf("'B\n");
    }
    return extended ? -1 : 0;
}

int main(void) {
    uint8_t buf[sizeof message];
    ASN1_Stream s;
    ASN1_Extension outer = {0};
    ASN1_Extension plain = {0};
    uint64_t color;
    int rc = 0;

    /* A stream accounts at most `max` - 1 bits, and this message fills all 64 bits of its
     * 8 octets: bind 8 x 8 + 1 bits. The first bit past the message is then refused, and
     * no octet past it is touched. */
    memcpy(buf, message, sizeof message);
    memset(&s, 0, sizeof s);
    uper_init_stream(&s, buf, 8 * sizeof buf + 1);

    uper_get_extension(&s, &outer, 1, 0); /* Outer: no marker, one optional field */
    printf("id = %" PRIu64 "\n", uper_get_bits_stream(&s, 16));
    rc |= print_inner(&s, "first");
    if (uper_get_ext_optional(&outer, 0)) rc |= print_inner(&s, "second");

    uper_get_extension(&s, &plain, 1, 0);
    printf("plain.x = %" PRIu64 "\n", uper_get_bits_stream(&s, 4));
    if (uper_get_ext_optional(&plain, 0)) printf("plain.y = %s\n", uper_get_bits_stream(&s, 1) ? "TRUE" : "FALSE");

    color = uper_get_bits_stream(&s, 3);
    if (color < 5)
        printf("color = %s(%d)\n", colors[color].name, colors[color].value);
    else
        rc = -1;
    printf("tail = %s\n", uper_get_bits_stream(&s, 1) ? "TRUE" : "FALSE");

    /* The message ends in the last octet, whose spare bits the sender left zero. */
    if (s.error || (s.consumed + 7u) / 8u != sizeof message) rc = -1;
    printf("%u of %u bits read%s\n", (unsigned)s.consumed, (unsigned)(8 * sizeof message),
           rc ? ", message refused" : "");
    return rc ? 1 : 0;
}
