/*
 * vehicle_status.c - a vehicle status report, composed field by field with libasn1,
 * encoded with UPER and with OER, decoded again, printed, and then refused when it
 * arrives truncated.
 *
 * The message, in ASN.1 notation:
 *
 *   VehicleStatus ::= SEQUENCE {
 *       vehicleId    INTEGER (0..16777215),
 *       speed        INTEGER (0..4095),        -- 0.1 km/h
 *       heading      INTEGER (0..359),         -- degrees
 *       engineTemp   INTEGER (-40..215),       -- degrees Celsius
 *       fuelLevel    INTEGER (0..100) OPTIONAL,      -- percent
 *       odometer     INTEGER (0..4294967295) OPTIONAL, -- km
 *       flags        BIT STRING (SIZE (10)),
 *       diagnostics  OCTET STRING (SIZE (1..32)) OPTIONAL, -- trouble codes
 *       ...,
 *       batteryMillivolts INTEGER (0..65535)   -- added in version 2
 *   }
 *
 * The library has no schema compiler: each field is one call, the reader makes the same
 * calls with the same sizes in the same order, and `error` is checked once at the end.
 *
 * Run with --trace to see the codec's trace lines (trace level 1).
 */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <libasn1/asn1version.h>
#include <libasn1/oer.h>
#include <libasn1/uper.h>

/* Optional fields, in the order of the type: their index in the presence bitmap. */
enum { OPT_FUEL, OPT_ODOMETER, OPT_DIAGNOSTICS, N_OPTIONS };

/* The ten flags, in wire order: their position in the bit string. */
static const char *const flag_names[] = {"engine-on",  "doors-open", "low-beam", "high-beam",  "hazard",
                                         "abs-active", "esp-active", "seatbelt", "trunk-open", "charging"};
enum { N_FLAGS = 10 };

#define TEMP_MIN (-40)
#define DIAG_MAX 32
/* Size of the version-2 extension addition, in bits, as each codec writes it. */
#define BATTERY_BITS 16

struct vehicle_status {
    uint32_t vehicle_id; /* 0..16777215 */
    uint16_t speed;      /* 0..4095 */
    uint16_t heading;    /* 0..359 */
    int16_t engine_temp; /* -40..215 */
    int has_fuel;
    uint8_t fuel;
    int has_odometer;
    uint32_t odometer;
    uint16_t flags; /* bit p set: flag p */
    int has_diagnostics;
    uint8_t diag_len; /* 1..32 */
    uint8_t diagnostics[DIAG_MAX];
    int has_battery; /* extension addition */
    uint16_t battery_mv;
};

/* ---- UPER ------------------------------------------------------------------------ */

/* Returns the octets written, 0 when the buffer was too small. */
static size_t encode_uper(const struct vehicle_status *v, uint8_t *buf, size_t size) {
    ASN1_Stream s;
    ASN1_Extension ext;
    ASN1_BitStream flags;
    int p;

    memset(buf, 0, size); /* UPER writers OR bits in: start from zeroes */
    /* The bound rule: 8 x size + 1 lets every bit of the `size` octets be written. */
    uper_init_stream(&s, buf, (uint32_t)(8 * size + 1));

    /* Preamble: the type is extensible, so the marker is always there; the extension
     * length counts the bits of the additions that follow the root fields. */
    memset(&ext, 0, sizeof ext);
    if (v->has_battery)
        uper_set_ext_length(&ext, BATTERY_BITS);
    else
        uper_set_ext_ellipses(&ext);
    uper_set_ext_optional(&ext, OPT_FUEL, (uint32_t)v->has_fuel, N_OPTIONS);
    uper_set_ext_optional(&ext, OPT_ODOMETER, (uint32_t)v->has_odometer, N_OPTIONS);
    uper_set_ext_optional(&ext, OPT_DIAGNOSTICS, (uint32_t)v->has_diagnostics, N_OPTIONS);
    uper_put_extension(&s, &ext);

    /* Constrained integers: value minus the lower bound, in just enough bits. */
    uper_put_bits_stream(&s, v->vehicle_id, 24);
    uper_put_bits_stream(&s, v->speed, 12);
    uper_put_bits_stream(&s, v->heading, 9);
    uper_put_bits_stream(&s, (uint64_t)(v->engine_temp - TEMP_MIN), 8);
    if (v->has_fuel) uper_put_bits_stream(&s, v->fuel, 7);
    if (v->has_odometer) uper_put_bits_stream(&s, v->odometer, 32);

    memset(&flags, 0, sizeof flags);
    for (p = 0; p < N_FLAGS; ++p)
        if (v->flags & (1u << p)) uper_set_bit_bitstream(&flags, (uint32_t)p, N_FLAGS);
    flags.max = N_FLAGS; /* also when no flag is set */
    uper_put_bitstream(&s, &flags);

    if (v->has_diagnostics) uper_put_octet_stream(&s, v->diagnostics, v->diag_len, 1, DIAG_MAX);

    /* The extension addition, after the root fields. */
    if (v->has_battery) uper_put_bits_stream(&s, v->battery_mv, BATTERY_BITS);

    if (s.error) return 0; /* some field did not fit: the encoding is incomplete */
    return (s.consumed + 7u) / 8u;
}

/*
 * Decodes the `len` octets of the message at `rx`. A stream takes a transfer only while
 * consumed + its size < max, so the bound 8 x len + 1 is what lets the reader reach the last
 * bit of the message and refuse the first bit past it; no reader touches an octet past the
 * message (the bound rule of docs/guide.md).
 * A reader of version 1 (`knows_battery` 0) skips the addition. Returns 0, or -1 when the
 * input was refused.
 */
static int decode_uper(uint8_t *rx, size_t len, struct vehicle_status *v, int knows_battery) {
    ASN1_Stream s;
    ASN1_Extension ext;
    ASN1_BitStream flags;
    uint32_t additions;
    int p;

    memset(v, 0, sizeof *v);
    uper_init_stream(&s, rx, (uint32_t)(8 * len + 1));

    memset(&ext, 0, sizeof ext);
    uper_get_extension(&s, &ext, N_OPTIONS, 1);
    v->has_fuel = uper_get_ext_optional(&ext, OPT_FUEL) != 0;
    v->has_odometer = uper_get_ext_optional(&ext, OPT_ODOMETER) != 0;
    v->has_diagnostics = uper_get_ext_optional(&ext, OPT_DIAGNOSTICS) != 0;

    v->vehicle_id = (uint32_t)uper_get_bits_stream(&s, 24);
    v->speed = (uint16_t)uper_get_bits_stream(&s, 12);
    v->heading = (uint16_t)uper_get_bits_stream(&s, 9);
    v->engine_temp = (int16_t)((int)uper_get_bits_stream(&s, 8) + TEMP_MIN);
    if (v->has_fuel) v->fuel = (uint8_t)uper_get_bits_stream(&s, 7);
    if (v->has_odometer) v->odometer = (uint32_t)uper_get_bits_stream(&s, 32);

    uper_get_bitstream(&s, &flags, N_FLAGS);
    for (p = 0; p < N_FLAGS; ++p)
        if (uper_get_bit_bstream(&flags, (uint32_t)p)) v->flags |= (uint16_t)(1u << p);

    if (v->has_diagnostics) v->diag_len = (uint8_t)uper_get_octet_stream(&s, v->diagnostics, 1, DIAG_MAX);

    /* Extension additions: read the ones this reader knows, skip the rest. */
    additions = ext.length;
    if (additions >= BATTERY_BITS && knows_battery) {
        v->has_battery = 1;
        v->battery_mv = (uint16_t)uper_get_bits_stream(&s, BATTERY_BITS);
        ext.length = (uint16_t)(additions - BATTERY_BITS);
    }
    /* The skip has no bound test of its own: the skipped bits must lie in the message. */
    if (s.consumed + (size_t)ext.length > 8 * len)
        s.error = 1;
    else
        uper_get_ext_skip(&s, &ext); /* nothing when ext.length is 0 */

    return s.error ? -1 : 0;
}

/* ---- OER ------------------------------------------------------------------------- */

static size_t encode_oer(const struct vehicle_status *v, uint8_t *buf, size_t size) {
    ASN1_Stream s;
    ASN1_Extension ext;
    ASN1_BitStream flags;
    int p;

    /* OER writers store whole octets: no zeroing. A field that does not fit in `size`
     * octets is refused (`error`), nothing written; 8 x size + 1 lets the last one be used. */
    oer_init_stream(&s, buf, (uint32_t)(8 * size + 1));

    memset(&ext, 0, sizeof ext);
    if (v->has_battery)
        oer_set_ext_length(&ext, BATTERY_BITS);
    else
        oer_set_ext_ellipses(&ext);
    oer_set_ext_optional(&ext, OPT_FUEL, (uint32_t)v->has_fuel, N_OPTIONS);
    oer_set_ext_optional(&ext, OPT_ODOMETER, (uint32_t)v->has_odometer, N_OPTIONS);
    oer_set_ext_optional(&ext, OPT_DIAGNOSTICS, (uint32_t)v->has_diagnostics, N_OPTIONS);
    oer_put_extension(&s, &ext);

    /* Constrained integers: 1, 2, 4 or 8 octets, big-endian; a range with negative
     * values is sent as a two's complement number. */
    oer_put_value(&s, v->vehicle_id, 32);
    oer_put_value(&s, v->speed, 16);
    oer_put_value(&s, v->heading, 16);
    oer_put_value(&s, (uint16_t)v->engine_temp, 16);
    if (v->has_fuel) oer_put_value(&s, v->fuel, 8);
    if (v->has_odometer) oer_put_value(&s, v->odometer, 32);

    memset(&flags, 0, sizeof flags);
    for (p = 0; p < N_FLAGS; ++p)
        if (v->flags & (1u << p)) oer_set_bit_bitstream(&flags, (uint32_t)p, N_FLAGS);
    flags.max = N_FLAGS;
    oer_put_bitstream(&s, &flags);

    if (v->has_diagnostics) oer_put_octet_stream(&s, v->diagnostics, v->diag_len, 1, DIAG_MAX);

    if (v->has_battery) oer_put_value(&s, v->battery_mv, BATTERY_BITS);

    if (s.error) return 0;
    return (size_t)(s.ptr - s.buf);
}

static int decode_oer(uint8_t *rx, size_t len, struct vehicle_status *v, int knows_battery) {
    ASN1_Stream s;
    ASN1_Extension ext;
    ASN1_BitStream flags;
    uint32_t additions;
    uint64_t raw;
    int p;

    memset(v, 0, sizeof *v);
    /* With the bound 8 x len + 1 the bound buffer is the message: no reader looks past it. */
    oer_init_stream(&s, rx, (uint32_t)(8 * len + 1));

    memset(&ext, 0, sizeof ext);
    oer_get_extension(&s, &ext, N_OPTIONS, 1);
    v->has_fuel = oer_get_ext_optional(&ext, OPT_FUEL) != 0;
    v->has_odometer = oer_get_ext_optional(&ext, OPT_ODOMETER) != 0;
    v->has_diagnostics = oer_get_ext_optional(&ext, OPT_DIAGNOSTICS) != 0;

    v->vehicle_id = (uint32_t)oer_get_value(&s, 32);
    v->speed = (uint16_t)oer_get_value(&s, 16);
    v->heading = (uint16_t)oer_get_value(&s, 16);
    raw = oer_get_value(&s, 16);
    v->engine_temp = (int16_t)(raw >= 0x8000u ? (int)raw - 0x10000 : (int)raw);
    if (v->has_fuel) v->fuel = (uint8_t)oer_get_value(&s, 8);
    if (v->has_odometer) v->odometer = (uint32_t)oer_get_value(&s, 32);

    oer_get_bitstream(&s, &flags, N_FLAGS);
    for (p = 0; p < N_FLAGS; ++p)
        if (oer_get_bit_bstream(&flags, (uint32_t)p)) v->flags |= (uint16_t)(1u << p);

    if (v->has_diagnostics) v->diag_len = (uint8_t)oer_get_octet_stream(&s, v->diagnostics, 1, DIAG_MAX);

    additions = ext.length;
    if (additions >= BATTERY_BITS && knows_battery) {
        v->has_battery = 1;
        v->battery_mv = (uint16_t)oer_get_value(&s, BATTERY_BITS);
        ext.length = (uint16_t)(additions - BATTERY_BITS);
    }
    /* The skipped bits must lie in the message. The cursor is measured before the skip,
     * while it is still inside the message; an OER value counts its size in bits, not the
     * octets it takes, so `consumed` does not tell the cursor here. */
    if (8 * (size_t)(s.ptr - s.buf) + s.bit + ext.length > 8 * len)
        s.error = 1;
    else
        oer_get_ext_skip(&s, &ext);

    return s.error ? -1 : 0;
}

/* ---- printing and checking --------------------------------------------------------- */

static void print_octets(const char *title, const uint8_t *p, size_t n) {
    size_t i;
    printf("%s, %u octets:", title, (unsigned)n);
    for (i = 0; i < n; ++i) printf(" %02x", p[i]);
    printf("\n");
}

static void print_status(const struct vehicle_status *v) {
    int p;
    printf("  vehicle %lu: speed %u.%u km/h, heading %u deg, engine %d C", (unsigned long)v->vehicle_id, v->speed / 10u,
           v->speed % 10u, v->heading, v->engine_temp);
    if (v->has_fuel) printf(", fuel %u %%", v->fuel);
    if (v->has_odometer) printf(", odometer %lu km", (unsigned long)v->odometer);
    printf("\n  flags:");
    for (p = 0; p < N_FLAGS; ++p)
        if (v->flags & (1u << p)) printf(" %s", flag_names[p]);
    if (v->has_diagnostics) {
        printf("\n  diagnostics:");
        for (p = 0; p < v->diag_len; ++p) printf(" %02x", v->diagnostics[p]);
    }
    if (v->has_battery) printf("\n  battery %u mV (extension addition)", v->battery_mv);
    printf("\n");
}

static int same_status(const struct vehicle_status *a, const struct vehicle_status *b) {
    return a->vehicle_id == b->vehicle_id && a->speed == b->speed && a->heading == b->heading &&
           a->engine_temp == b->engine_temp && a->has_fuel == b->has_fuel && (!a->has_fuel || a->fuel == b->fuel) &&
           a->has_odometer == b->has_odometer && (!a->has_odometer || a->odometer == b->odometer) &&
           a->flags == b->flags && a->has_diagnostics == b->has_diagnostics &&
           (!a->has_diagnostics ||
            (a->diag_len == b->diag_len && memcmp(a->diagnostics, b->diagnostics, a->diag_len) == 0)) &&
           a->has_battery == b->has_battery && (!a->has_battery || a->battery_mv == b->battery_mv);
}

typedef size_t (*encode_fn)(const struct vehicle_status *, uint8_t *, size_t);
typedef int (*decode_fn)(uint8_t *, size_t, struct vehicle_status *, int);

/* Encodes, decodes as a version-2 and a version-1 reader, then decodes a truncated copy.
 * Returns the number of failed checks. */
static int run_codec(const char *name, encode_fn encode, decode_fn decode, const struct vehicle_status *v) {
    uint8_t msg[64];
    uint8_t rx[sizeof msg]; /* receive buffer */
    struct vehicle_status got, root;
    size_t len, cut;
    int failures = 0;

    len = encode(v, msg, sizeof msg);
    if (len == 0) {
        printf("%s: encoding failed\n", name);
        return 1;
    }
    print_octets(name, msg, len);

    memset(rx, 0, sizeof rx);
    memcpy(rx, msg, len);
    if (decode(rx, len, &got, 1) != 0 || !same_status(v, &got)) {
        printf("  decoding failed\n");
        ++failures;
    } else {
        print_status(&got);
    }

    root = *v; /* what a reader that does not know the addition sees */
    root.has_battery = 0;
    root.battery_mv = 0;
    if (decode(rx, len, &got, 0) != 0 || !same_status(&root, &got)) {
        printf("  version-1 reader failed\n");
        ++failures;
    } else {
        printf("  a version-1 reader skips any addition and reads the same root fields\n");
    }

    cut = len - 3;
    memset(rx, 0, sizeof rx);
    memcpy(rx, msg, cut);
    if (decode(rx, cut, &got, 1) == 0) {
        printf("  truncated to %u octets: NOT refused\n", (unsigned)cut);
        ++failures;
    } else {
        printf("  truncated to %u octets: refused (error set)\n", (unsigned)cut);
    }
    return failures;
}

/* An OER report whose extension length is forged three bits longer than the addition: the
 * skip would end inside the octet after the message, and both readers refuse it. */
static int run_forged_length(const struct vehicle_status *v) {
    uint8_t msg[64];
    struct vehicle_status got;
    size_t len = encode_oer(v, msg, sizeof msg);
    int failures = 0;
    int knows;

    /* octet 0: the bitmap (marker and 3 options); octet 1: the extension length, 16. */
    if (len == 0 || msg[1] != BATTERY_BITS) return 1;
    msg[1] = BATTERY_BITS + 3;
    for (knows = 0; knows <= 1; ++knows) {
        if (decode_oer(msg, len, &got, knows) == 0) {
            printf("OER, extension length forged to %u bits: NOT refused by a version-%d reader\n", (unsigned)msg[1],
                   knows + 1);
            ++failures;
        }
    }
    if (failures == 0) printf("OER, extension length forged to %u bits: refused\n", (unsigned)msg[1]);
    return failures;
}

int main(int argc, char **argv) {
    static const uint8_t codes[] = {0x01, 0x23, 0x04, 0x56}; /* two trouble codes */
    struct vehicle_status v;
    int failures = 0;

    if (argc > 1 && strcmp(argv[1], "--trace") == 0) asn1_set_debug(1);

    memset(&v, 0, sizeof v);
    v.vehicle_id = 4711;
    v.speed = 875;
    v.heading = 271;
    v.engine_temp = 92;
    v.has_fuel = 1;
    v.fuel = 64;
    v.has_odometer = 1;
    v.odometer = 123456;
    v.flags = (1u << 0) | (1u << 2) | (1u << 5) | (1u << 7);
    v.has_diagnostics = 1;
    v.diag_len = sizeof codes;
    memcpy(v.diagnostics, codes, sizeof codes);
    v.has_battery = 1;
    v.battery_mv = 12650;

    printf("libasn1 %s: vehicle status report\n", LIBASN1_VERSION_STRING);
    failures += run_codec("UPER", encode_uper, decode_uper, &v);
    failures += run_codec("OER", encode_oer, decode_oer, &v);
    failures += run_forged_length(&v);

    /* The same report without its optional fields and without the addition. */
    v.has_fuel = v.has_odometer = v.has_diagnostics = v.has_battery = 0;
    v.engine_temp = -12;
    failures += run_codec("UPER, no optional fields", encode_uper, decode_uper, &v);
    failures += run_codec("OER, no optional fields", encode_oer, decode_oer, &v);

    if (failures != 0) {
        printf("%d checks FAILED\n", failures);
        return 1;
    }
    printf("all checks passed\n");
    return 0;
}
