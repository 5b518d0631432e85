/*
 * interop_types.c - Inner and Outer (with Plain and Color) written and read field by field
 * with the standard X.691 (uper_*) and X.696 (oer_*) operations; declared in interop_types.h.
 *
 * Both codecs take the same arguments for every construct used here except ENUMERATED
 * (UPER encodes an index, OER the value), so each type is composed once, over a table of
 * the operations of one codec.
 */
#include "interop_types.h"

#include <stddef.h>
#include <string.h>

/* The operations of one codec that the composition uses. */
typedef struct {
    void (*put_preamble)(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence, uint32_t noptional);
    uint32_t (*get_preamble)(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional);
    void (*put_boolean)(ASN1_Stream *s, uint32_t value);
    uint32_t (*get_boolean)(ASN1_Stream *s);
    void (*put_int)(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub);
    int64_t (*get_int)(ASN1_Stream *s, int64_t lb, int64_t ub);
    void (*put_octet_string)(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                             uint32_t ext);
    uint32_t (*get_octet_string)(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub,
                                 uint32_t ext);
    void (*put_bit_string)(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub, uint32_t ext);
    uint32_t (*get_bit_string)(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext);
    uint32_t (*get_extension_bitmap)(ASN1_Stream *s, uint8_t *present, uint32_t room);
    uint32_t (*get_open_type)(ASN1_Stream *s, ASN1_Stream *inner);
    void (*put_color)(ASN1_Stream *s, int64_t color);
    int64_t (*get_color)(ASN1_Stream *s); /* 0 with `error` set when refused */
} Codec;

/* UPER numbers the values of an ENUMERATED in ascending order: green 0, red 1, blue 2,
 * black 3, white 4. */
static const int64_t color_by_index[5] = {COLOR_GREEN, COLOR_RED, COLOR_BLUE, COLOR_BLACK, COLOR_WHITE};

/* Index of `color`, or 5 when it is not a Color. */
static uint32_t color_index(int64_t color) {
    uint32_t i = 0;
    while (i < 5 && color_by_index[i] != color) ++i;
    return i;
}

static void uper_put_color(ASN1_Stream *s, int64_t color) {
    uper_put_enumerated(s, color_index(color), 5, 0, 0); /* index 5 is refused */
}

static int64_t uper_get_color(ASN1_Stream *s) {
    uint32_t i = uper_get_enumerated(s, 5, 0, 0, NULL, NULL); /* an index above 4 is refused */
    return s->error ? 0 : color_by_index[i];
}

static void oer_put_color(ASN1_Stream *s, int64_t color) {
    if (color_index(color) == 5) {
        s->error = 1; /* not a Color: refused, as the library refuses a value outside its type */
        return;
    }
    oer_put_enumerated(s, color);
}

static int64_t oer_get_color(ASN1_Stream *s) {
    int64_t color = oer_get_enumerated(s, NULL);
    if (!s->error && color_index(color) == 5) s->error = 1;
    return s->error ? 0 : color;
}

/* The UPER operations in the shapes of Codec: the composition looks at `error` only, so the
 * reasons the UPER calls give are not kept. */
static void u_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                           uint32_t noptional) {
    (void)uper_put_preamble(s, ext, extended, presence, noptional);
}
static uint32_t u_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional) {
    return uper_get_preamble(s, ext, presence, noptional, NULL);
}
static void u_put_boolean(ASN1_Stream *s, uint32_t value) { (void)uper_put_boolean(s, value); }
static uint32_t u_get_boolean(ASN1_Stream *s) { return uper_get_boolean(s, NULL); }
static void u_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) { (void)uper_put_int(s, value, lb, ub); }
static int64_t u_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) { return uper_get_int(s, lb, ub, NULL); }
static void u_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                               uint32_t ext) {
    (void)uper_put_octet_string(s, octets, len, lb, ub, ext);
}
static uint32_t u_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub,
                                   uint32_t ext) {
    return uper_get_octet_string(s, octets, room, lb, ub, ext, NULL);
}
static void u_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                             uint32_t ext) {
    (void)uper_put_bit_string(s, bits, nbits, lb, ub, ext);
}
static uint32_t u_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    return uper_get_bit_string(s, bits, room, lb, ub, ext, NULL);
}
static uint32_t u_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room) {
    return uper_get_extension_bitmap(s, present, room, NULL);
}
static uint32_t u_get_open_type(ASN1_Stream *s, ASN1_Stream *inner) { return uper_get_open_type(s, inner, NULL, NULL); }

/* The OER operations in the shapes of Codec: the composition looks at `error` only, so the
 * reasons the OER calls give are not kept. */
static void o_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                           uint32_t noptional) {
    (void)oer_put_preamble(s, ext, extended, presence, noptional);
}
static uint32_t o_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional) {
    return oer_get_preamble(s, ext, presence, noptional, NULL);
}
static void o_put_boolean(ASN1_Stream *s, uint32_t value) { (void)oer_put_boolean(s, value); }
static uint32_t o_get_boolean(ASN1_Stream *s) { return oer_get_boolean(s, NULL); }
static void o_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) { (void)oer_put_int(s, value, lb, ub); }
static int64_t o_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) { return oer_get_int(s, lb, ub, NULL); }
static void o_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                               uint32_t ext) {
    (void)oer_put_octet_string(s, octets, len, lb, ub, ext);
}
static uint32_t o_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub,
                                   uint32_t ext) {
    return oer_get_octet_string(s, octets, room, lb, ub, ext, NULL);
}
static void o_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                             uint32_t ext) {
    (void)oer_put_bit_string(s, bits, nbits, lb, ub, ext);
}
static uint32_t o_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    return oer_get_bit_string(s, bits, room, lb, ub, ext, NULL);
}
static uint32_t o_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room) {
    return oer_get_extension_bitmap(s, present, room, NULL);
}
static uint32_t o_get_open_type(ASN1_Stream *s, ASN1_Stream *inner) { return oer_get_open_type(s, inner, NULL, NULL); }

/* The two tables, in the order of the fields of Codec. */
static const Codec uper_ops = {u_put_preamble,   u_get_preamble,   u_put_boolean,          u_get_boolean,
                               u_put_int,        u_get_int,        u_put_octet_string,     u_get_octet_string,
                               u_put_bit_string, u_get_bit_string, u_get_extension_bitmap, u_get_open_type,
                               uper_put_color,   uper_get_color};

static const Codec oer_ops = {o_put_preamble,   o_get_preamble,   o_put_boolean,          o_get_boolean,
                              o_put_int,        o_get_int,        o_put_octet_string,     o_get_octet_string,
                              o_put_bit_string, o_get_bit_string, o_get_extension_bitmap, o_get_open_type,
                              oer_put_color,    oer_get_color};

/* Presence bits and bit strings are octet arrays, first bit in the most significant bit. */
#define PRESENT(i) ((uint8_t)(0x80u >> (i)))

static void put_inner(const Codec *c, ASN1_Stream *s, const Inner *v) {
    uint8_t presence = (uint8_t)((v->has_tag ? PRESENT(0) : 0) | (v->has_mask ? PRESENT(1) : 0));
    uint8_t mask[2];
    c->put_preamble(s, 1, 0, &presence, 2); /* extensible; this version adds nothing */
    c->put_boolean(s, v->flag != 0);
    c->put_int(s, v->level, 0, 7);
    if (v->has_tag) c->put_octet_string(s, v->tag, v->tag_len, 1, 7, 0);
    if (v->has_mask) {
        mask[0] = (uint8_t)(v->mask >> 4);
        mask[1] = (uint8_t)(v->mask << 4);
        c->put_bit_string(s, mask, 12, 12, 12, 0);
    }
}

static int get_inner(const Codec *c, ASN1_Stream *s, Inner *v) {
    Inner t;
    uint8_t presence = 0, mask[2] = {0, 0}, additions[8];
    uint32_t extended, n, i;
    memset(&t, 0, sizeof t);
    extended = c->get_preamble(s, 1, &presence, 2);
    t.has_tag = (presence & PRESENT(0)) != 0;
    t.has_mask = (presence & PRESENT(1)) != 0;
    t.flag = c->get_boolean(s) != 0;
    t.level = (unsigned)c->get_int(s, 0, 7);
    if (t.has_tag) t.tag_len = c->get_octet_string(s, t.tag, sizeof t.tag, 1, 7, 0);
    if (t.has_mask) {
        c->get_bit_string(s, mask, 12, 12, 12, 0);
        t.mask = (uint16_t)((mask[0] << 4) | (mask[1] >> 4));
    }
    if (extended) {
        /* A later version's additions: their bitmap (up to 64 are read), then each present
         * one as an open type, which this version reads past. */
        n = c->get_extension_bitmap(s, additions, 8 * sizeof additions);
        for (i = 0; i < n && i < 8 * sizeof additions; ++i) {
            if (additions[i / 8] & PRESENT(i % 8)) {
                c->get_open_type(s, NULL);
                ++t.unknown_additions;
            }
        }
    }
    if (s->error) return -1;
    *v = t;
    return 0;
}

static void put_outer(const Codec *c, ASN1_Stream *s, const Outer *v) {
    uint8_t second = v->has_second ? PRESENT(0) : 0;
    uint8_t y = v->plain.has_y ? PRESENT(0) : 0;
    c->put_preamble(s, 0, 0, &second, 1); /* not extensible */
    c->put_int(s, v->id, 0, 65535);
    put_inner(c, s, &v->first);
    if (v->has_second) put_inner(c, s, &v->second);
    c->put_preamble(s, 0, 0, &y, 1); /* plain: its own preamble, in place */
    c->put_int(s, v->plain.x, 0, 15);
    if (v->plain.has_y) c->put_boolean(s, v->plain.y != 0);
    c->put_color(s, v->color);
    c->put_boolean(s, v->tail != 0);
}

static int get_outer(const Codec *c, ASN1_Stream *s, Outer *v) {
    Outer t;
    uint8_t second = 0, y = 0;
    memset(&t, 0, sizeof t);
    c->get_preamble(s, 0, &second, 1);
    t.has_second = (second & PRESENT(0)) != 0;
    t.id = (uint16_t)c->get_int(s, 0, 65535);
    get_inner(c, s, &t.first);
    if (t.has_second) get_inner(c, s, &t.second);
    c->get_preamble(s, 0, &y, 1);
    t.plain.has_y = (y & PRESENT(0)) != 0;
    t.plain.x = (unsigned)c->get_int(s, 0, 15);
    if (t.plain.has_y) t.plain.y = c->get_boolean(s) != 0;
    t.color = c->get_color(s);
    t.tail = c->get_boolean(s) != 0;
    if (s->error) return -1;
    *v = t;
    return 0;
}

void inner_uper_put(ASN1_Stream *s, const Inner *v) { put_inner(&uper_ops, s, v); }
int inner_uper_get(ASN1_Stream *s, Inner *v) { return get_inner(&uper_ops, s, v); }
void inner_oer_put(ASN1_Stream *s, const Inner *v) { put_inner(&oer_ops, s, v); }
int inner_oer_get(ASN1_Stream *s, Inner *v) { return get_inner(&oer_ops, s, v); }

void outer_uper_put(ASN1_Stream *s, const Outer *v) { put_outer(&uper_ops, s, v); }
int outer_uper_get(ASN1_Stream *s, Outer *v) { return get_outer(&uper_ops, s, v); }
void outer_oer_put(ASN1_Stream *s, const Outer *v) { put_outer(&oer_ops, s, v); }
int outer_oer_get(ASN1_Stream *s, Outer *v) { return get_outer(&oer_ops, s, v); }
