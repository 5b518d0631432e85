/*
 * telemetry_uper.c - a telemetry message in standard UPER (X.691 unaligned), composed
 * with the uper_x691.h calls, checked octet for octet against asn1c, and decoded again.
 *
 * The message, in ASN.1 notation (module with AUTOMATIC TAGS):
 *
 *   Telemetry ::= SEQUENCE {
 *       vehicle     INTEGER (0..65535),
 *       speed       INTEGER (0..250),          -- km/h
 *       heading     INTEGER (0..359),          -- degrees
 *       temperature INTEGER (-40..85),         -- degrees Celsius
 *       fuel        INTEGER (0..100) OPTIONAL, -- percent
 *       odometer    INTEGER (0..16777215) OPTIONAL, -- km
 *       flags       BIT STRING (SIZE (8)),
 *       note        OCTET STRING (SIZE (1..32)) OPTIONAL,
 *       ...,
 *       battery     INTEGER (0..1000) OPTIONAL -- added in version 2, 10 mV steps
 *   }
 *
 * Each field is one call, in the order of the type; the reader makes the same calls with
 * the same bounds. The version-2 field is an extension addition: the extension bit of the
 * preamble says whether any addition is present, and each present one travels as an open
 * type (its own complete encoding, with a length) after the root fields.
 * The expected octets were produced by asn1c 0.9.28 from the same values (Erlang/OTP's
 * asn1 writes the same; tests/data/x691/ holds both).
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <libasn1/uper.h>

/* Optional root fields, in the order of the type: their bit in the presence bitmap. */
enum { OPT_FUEL, OPT_ODOMETER, OPT_NOTE, N_OPTIONS };
#define NOTE_MAX 32

struct telemetry {
    uint16_t vehicle;
    uint8_t speed;
    uint16_t heading;
    int8_t temperature;
    int has_fuel;
    uint8_t fuel;
    int has_odometer;
    uint32_t odometer;
    uint8_t flags; /* first bit on the wire in the top bit */
    int has_note;
    uint8_t note_len;
    uint8_t note[NOTE_MAX];
    int has_battery; /* extension addition */
    uint16_t battery;
};

static void set_bit(uint8_t *map, unsigned i, int on) {
    if (on) map[i / 8] |= (uint8_t)(0x80u >> (i % 8));
}
static int get_bit(const uint8_t *map, unsigned i) { return (map[i / 8] >> (7 - i % 8)) & 1; }

/* Encodes `t` into buf (zeroed, `room` octets); returns the octets of the complete
 * encoding, 0 when the stream refused a field. */
static uint32_t encode(const struct telemetry *t, uint8_t *buf, uint32_t room) {
    ASN1_Stream s;
    uint8_t presence[1] = {0};
    memset(buf, 0, room);
    uper_init_stream(&s, buf, room * 8 + 1); /* every bit of the `room` octets, nothing past */

    set_bit(presence, OPT_FUEL, t->has_fuel);
    set_bit(presence, OPT_ODOMETER, t->has_odometer);
    set_bit(presence, OPT_NOTE, t->has_note);
    uper_put_preamble(&s, 1, t->has_battery, presence, N_OPTIONS);

    uper_put_int(&s, t->vehicle, 0, 65535);
    uper_put_int(&s, t->speed, 0, 250);
    uper_put_int(&s, t->heading, 0, 359);
    uper_put_int(&s, t->temperature, -40, 85);
    if (t->has_fuel) uper_put_int(&s, t->fuel, 0, 100);
    if (t->has_odometer) uper_put_int(&s, t->odometer, 0, 16777215);
    uper_put_bit_string(&s, &t->flags, 8, 8, 8, 0);
    if (t->has_note) uper_put_octet_string(&s, t->note, t->note_len, 1, 32, 0);

    if (t->has_battery) {
        /* One addition known to this version: a bitmap of one bit, then the addition as an
         * open type, written first in a second stream. */
        uint8_t additions[1] = {0x80};
        uint8_t inner_buf[8] = {0};
        ASN1_Stream inner;
        uper_init_stream(&inner, inner_buf, sizeof inner_buf * 8);
        uper_put_int(&inner, t->battery, 0, 1000);
        uper_put_extension_bitmap(&s, additions, 1);
        uper_put_open_type(&s, &inner);
        if (inner.error) return 0;
    }
    {
        const uint32_t n = uper_complete_encoding(&s, NULL);
        return s.error ? 0 : n;
    }
}

/* Decodes a message of exactly `len` octets (no spare octet needed); returns 0 on
 * success. */
static int decode(uint8_t *msg, uint32_t len, struct telemetry *t) {
    ASN1_Stream s;
    uint8_t presence[1];
    uint32_t extended;
    memset(t, 0, sizeof *t);
    /* The bound rule (docs/guide.md): 8 x len + 1 makes every bit of the message readable
     * and nothing after it, so a message cut short is refused. */
    uper_init_stream(&s, msg, len * 8 + 1);

    extended = uper_get_preamble(&s, 1, presence, N_OPTIONS, NULL);
    t->vehicle = (uint16_t)uper_get_int(&s, 0, 65535, NULL);
    t->speed = (uint8_t)uper_get_int(&s, 0, 250, NULL);
    t->heading = (uint16_t)uper_get_int(&s, 0, 359, NULL);
    t->temperature = (int8_t)uper_get_int(&s, -40, 85, NULL);
    t->has_fuel = get_bit(presence, OPT_FUEL);
    if (t->has_fuel) t->fuel = (uint8_t)uper_get_int(&s, 0, 100, NULL);
    t->has_odometer = get_bit(presence, OPT_ODOMETER);
    if (t->has_odometer) t->odometer = (uint32_t)uper_get_int(&s, 0, 16777215, NULL);
    uper_get_bit_string(&s, &t->flags, 8, 8, 8, 0, NULL);
    t->has_note = get_bit(presence, OPT_NOTE);
    if (t->has_note) t->note_len = (uint8_t)uper_get_octet_string(&s, t->note, NOTE_MAX, 1, 32, 0, NULL);

    if (extended) {
        /* The sender may know more additions than this version: those are skipped by their
         * length, since uper_get_open_type moves past each open type. */
        uint8_t additions[16] = {0};
        const uint32_t n = uper_get_extension_bitmap(&s, additions, sizeof additions * 8, NULL);
        uint32_t i;
        for (i = 0; i < n && !s.error; ++i) {
            ASN1_Stream inner;
            if (!get_bit(additions, i)) continue;
            if (uper_get_open_type(&s, &inner, NULL, NULL) == 0) break;
            if (i == 0) {
                t->has_battery = 1;
                t->battery = (uint16_t)uper_get_int(&inner, 0, 1000, NULL);
                if (inner.error) return 1;
            }
        }
    }
    return s.error;
}

static int same(const struct telemetry *a, const struct telemetry *b) {
    return a->vehicle == b->vehicle && a->speed == b->speed && a->heading == b->heading &&
           a->temperature == b->temperature && a->has_fuel == b->has_fuel && (!a->has_fuel || a->fuel == b->fuel) &&
           a->has_odometer == b->has_odometer && (!a->has_odometer || a->odometer == b->odometer) &&
           a->flags == b->flags && a->has_note == b->has_note &&
           (!a->has_note || (a->note_len == b->note_len && memcmp(a->note, b->note, a->note_len) == 0)) &&
           a->has_battery == b->has_battery && (!a->has_battery || a->battery == b->battery);
}

static void print_hex(const char *label, const uint8_t *p, uint32_t n) {
    uint32_t i;
    printf("  %s", label);
    for (i = 0; i < n; ++i) printf(" %02X", p[i]);
    printf("\n");
}

struct sample {
    struct telemetry value;
    const uint8_t *asn1c;
    uint32_t asn1c_len;
};

/* vehicle 4711: fuel and note present, odometer absent, the version-2 battery field set */
static const uint8_t kWithBattery[] = {0xD1, 0x26, 0x76, 0x04, 0x3B, 0xF7, 0x52, 0x42,
                                       0xC0, 0xFF, 0xEE, 0x01, 0x02, 0xCB, 0x00};
/* vehicle 1234: every root field present, no extension addition */
static const uint8_t kRootOnly[] = {0x70, 0x4D, 0x25, 0x88, 0x71, 0xC7, 0xE0, 0x3A, 0xC3, 0x34, 0x21, 0x01, 0x02};

int main(void) {
    struct sample samples[2];
    int failures = 0;
    unsigned k;

    memset(samples, 0, sizeof samples);
    samples[0].value.vehicle = 4711;
    samples[0].value.speed = 96;
    samples[0].value.heading = 135;
    samples[0].value.temperature = 23;
    samples[0].value.has_fuel = 1;
    samples[0].value.fuel = 58;
    samples[0].value.flags = 0x92; /* '10010010'B */
    samples[0].value.has_note = 1;
    samples[0].value.note_len = 3;
    samples[0].value.note[0] = 0xC0;
    samples[0].value.note[1] = 0xFF;
    samples[0].value.note[2] = 0xEE;
    samples[0].value.has_battery = 1;
    samples[0].value.battery = 812;
    samples[0].asn1c = kWithBattery;
    samples[0].asn1c_len = sizeof kWithBattery;

    samples[1].value.vehicle = 1234;
    samples[1].value.speed = 88;
    samples[1].value.heading = 270;
    samples[1].value.temperature = -12;
    samples[1].value.has_fuel = 1;
    samples[1].value.fuel = 63;
    samples[1].value.has_odometer = 1;
    samples[1].value.odometer = 120345;
    samples[1].value.flags = 0xA1; /* '10100001'B */
    samples[1].value.has_note = 1;
    samples[1].value.note_len = 2;
    samples[1].value.note[0] = 0x01;
    samples[1].value.note[1] = 0x02;
    samples[1].asn1c = kRootOnly;
    samples[1].asn1c_len = sizeof kRootOnly;

    for (k = 0; k < 2; ++k) {
        const struct sample *sm = &samples[k];
        uint8_t buf[64];
        uint8_t received[64] = {0};
        struct telemetry back;
        const uint32_t n = encode(&sm->value, buf, sizeof buf);
        const int bytes_ok = n == sm->asn1c_len && memcmp(buf, sm->asn1c, n) == 0;
        int decode_ok;
        memcpy(received, sm->asn1c, sm->asn1c_len); /* asn1c's octets, as they arrive */
        decode_ok = decode(received, sm->asn1c_len, &back) == 0 && same(&back, &sm->value);

        printf("telemetry of vehicle %u: %u octets\n", (unsigned)sm->value.vehicle, (unsigned)n);
        print_hex("libasn1:", buf, n);
        print_hex("asn1c:  ", sm->asn1c, sm->asn1c_len);
        printf("  bytes %s asn1c's; decoded: speed %u km/h, heading %u, %d C, ", bytes_ok ? "match" : "DIFFER FROM",
               (unsigned)back.speed, (unsigned)back.heading, (int)back.temperature);
        if (back.has_battery)
            printf("battery %u mV\n", back.battery * 10u);
        else
            printf("no battery field (version 1 sender)\n");
        if (!bytes_ok) ++failures;
        if (!decode_ok) {
            printf("  decoding asn1c's octets did not give the value back\n");
            ++failures;
        }
    }
    if (failures != 0) {
        printf("%d check(s) failed\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
