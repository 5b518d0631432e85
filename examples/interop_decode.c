/*
 * interop_decode.c - reads a message written by other ASN.1 implementations, in both codecs.
 *
 * The octets below are one value of the type Outer (examples/interop_types.h holds the
 * ASN.1 and the composed codec functions) as other implementations write it: in unaligned
 * PER (X.691), vector Outer-005 of tests/data/interop/uper.vec, and in OER (X.696), vector
 * Outer-005 of tests/data/interop/oer.vec.
 *
 * The program decodes both and prints the fields, then writes each value in the other
 * codec and checks that it gives the other message. It exits with 1 when a check fails.
 */
#include <stdio.h>
#include <string.h>

#include "interop_types.h"

static const uint8_t uper_message[] = {0xe8, 0xad, 0x8f, 0x6e, 0x07, 0x95, 0x57, 0xf2};
static const uint8_t oer_message[] = {0x80, 0xd1, 0x5b, 0x00, 0xff, 0x07, 0x60, 0x00, 0x07,
                                      0x01, 0x1e, 0x55, 0x50, 0x80, 0x0f, 0xff, 0x05, 0x00};

static const char *color_name(int64_t color) {
    switch (color) {
        case COLOR_RED:
            return "red";
        case COLOR_GREEN:
            return "green";
        case COLOR_BLUE:
            return "blue";
        case COLOR_BLACK:
            return "black";
        default:
            return "white";
    }
}

static void print_inner(const char *name, const Inner *v) {
    uint32_t i;
    printf("%s.flag = %s\n", name, v->flag ? "TRUE" : "FALSE");
    printf("%s.level = %u\n", name, v->level);
    if (v->has_tag) {
        printf("%s.tag = '", name);
        for (i = 0; i < v->tag_len; ++i) printf("%02X", (unsigned)v->tag[i]);
        printf("'H\n");
    }
    if (v->has_mask) {
        printf("%s.mask = '", name);
        for (i = 0; i < 12; ++i) printf("%c", (v->mask >> (11 - i)) & 1 ? '1' : '0');
        printf("'B\n");
    }
}

static void print_outer(const Outer *v) {
    printf("id = %u\n", (unsigned)v->id);
    print_inner("first", &v->first);
    if (v->has_second) print_inner("second", &v->second);
    printf("plain.x = %u\n", v->plain.x);
    if (v->plain.has_y) printf("plain.y = %s\n", v->plain.y ? "TRUE" : "FALSE");
    printf("color = %s(%d)\n", color_name(v->color), (int)v->color);
    printf("tail = %s\n", v->tail ? "TRUE" : "FALSE");
}

/* Binds a reader over a received message of exactly `len` octets with the bound rule of
 * docs/guide.md: `max` = 8 * len + 1 lets every bit of the len octets be read, refuses the
 * first bit past them and touches nothing past them; `buf` needs no spare octet. */
static void bind_message(ASN1_Stream *s, uint8_t *buf, const uint8_t *msg, size_t len, int is_uper) {
    memcpy(buf, msg, len);
    memset(s, 0, sizeof *s);
    if (is_uper)
        uper_init_stream(s, buf, (uint32_t)(8 * len + 1));
    else
        oer_init_stream(s, buf, (uint32_t)(8 * len + 1));
}

int main(void) {
    uint8_t in[32], out[32];
    ASN1_Stream s, w;
    Outer from_uper, from_oer;
    uint32_t octets;
    int failed = 0;

    bind_message(&s, in, uper_message, sizeof uper_message, 1);
    if (outer_uper_get(&s, &from_uper) != 0 || (s.consumed + 7u) / 8u != sizeof uper_message) {
        printf("UPER message refused\n");
        return 1;
    }
    print_outer(&from_uper);
    printf("UPER: %u of %u bits read\n", (unsigned)s.consumed, (unsigned)(8 * sizeof uper_message));

    bind_message(&s, in, oer_message, sizeof oer_message, 0);
    if (outer_oer_get(&s, &from_oer) != 0 || s.consumed != 8 * sizeof oer_message) {
        printf("OER message refused\n");
        return 1;
    }
    printf("OER: %u of %u octets read\n", (unsigned)(s.consumed / 8), (unsigned)sizeof oer_message);

    /* Each value, written in the other codec, gives the other peer's octets: the two
     * messages hold the same value. A UPER writer needs a zeroed buffer. */
    memset(out, 0, sizeof out);
    memset(&w, 0, sizeof w);
    uper_init_stream(&w, out, 8 * sizeof out + 1); /* every bit of `out` */
    outer_uper_put(&w, &from_oer);
    octets = uper_complete_encoding(&w, NULL);
    if (w.error || octets != sizeof uper_message || memcmp(out, uper_message, octets) != 0) {
        printf("UPER: the value read from OER writes other octets\n");
        failed = 1;
    }
    memset(&w, 0, sizeof w);
    oer_init_stream(&w, out, 8 * sizeof out + 1);
    outer_oer_put(&w, &from_uper);
    octets = (uint32_t)(w.ptr - w.buf);
    if (w.error || octets != sizeof oer_message || memcmp(out, oer_message, octets) != 0) {
        printf("OER: the value read from UPER writes other octets\n");
        failed = 1;
    }
    printf("%s\n", failed ? "checks failed" : "both messages read, and written in the other codec identically");
    return failed;
}
