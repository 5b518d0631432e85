/* vehicle_from_schema.c - a message from a schema: vehicle.asn compiled by asn1gen (one
 * libasn1_generate line in CMakeLists.txt), a value filled in C, encoded as UPER and OER,
 * decoded back and printed as JSON. */
#include <stdio.h>
#include <string.h>

#include "Vehicle.h"

static void print_hex(const char *what, const uint8_t *p, size_t n) {
    printf("%s (%zu octets):", what, n);
    for (size_t i = 0; i < n; ++i) printf(" %02X", p[i]);
    printf("\n");
}

int main(void) {
    Vehicle_Status s;
    Vehicle_Status_init(&s); /* heading at its default, no plate, an empty path */
    s.stationId = 1234567;
    s.speed = 1389;
    s.lights.count = 4;
    s.lights.bits[0] = (uint8_t)(0x80u >> Vehicle_Status_lights_lowBeam);
    s.position.latitude = 487012345;
    s.position.longitude = 91234567;
    s.path.count = 2;
    s.path.items[0].dLat = -120;
    s.path.items[0].dLon = 75;
    s.path.items[1].dLat = 30;
    s.path.items[1].dLon = -4;
    s.has_plate = true;
    memcpy(s.plate.data, "B-XY 123", 8);
    s.plate.count = 8;

    uint8_t buf[64];
    size_t len = 0;
    ASN1_Error err;
    char why[320];
    if (Vehicle_Status_encode_uper(&s, buf, sizeof buf, &len, &err) != ASN1_ACCEPTED) {
        printf("encode: %s\n", asn1_error_format(&err, why, sizeof why));
        return 1;
    }
    print_hex("UPER", buf, len);

    Vehicle_Status back;
    size_t used = 0;
    if (Vehicle_Status_decode_uper(&back, buf, len, &used, &err) != ASN1_ACCEPTED || !Vehicle_Status_equal(&s, &back)) {
        printf("decode: %s\n", asn1_error_format(&err, why, sizeof why));
        return 1;
    }

    if (Vehicle_Status_encode_oer(&s, buf, sizeof buf, &len, &err) != ASN1_ACCEPTED ||
        Vehicle_Status_decode_oer(&back, buf, len, &used, &err) != ASN1_ACCEPTED || !Vehicle_Status_equal(&s, &back)) {
        printf("OER: %s\n", asn1_error_format(&err, why, sizeof why));
        return 1;
    }
    print_hex("OER", buf, len);

    char json[512];
    Vehicle_Status_print_jer(&back, json, sizeof json);
    printf("JER: %s\n", json);

    /* A value outside its constraint is refused, with the path of the component. */
    s.path.items[1].dLon = 200000;
    if (Vehicle_Status_encode_uper(&s, buf, sizeof buf, &len, &err) == ASN1_ACCEPTED) return 1;
    printf("refused: %s\n", asn1_error_format(&err, why, sizeof why));
    printf("all checks passed\n");
    return 0;
}
