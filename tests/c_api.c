/* A C99 caller of both codecs: the public headers compile as C and link. */
#include <stdio.h>
#include <string.h>

#include <libasn1/oer.h>
#include <libasn1/uper.h>

int main(void) {
    uint8_t buf[16];
    ASN1_Stream enc, dec;
    uint64_t v;

    memset(buf, 0, sizeof buf);
    uper_init_stream(&enc, buf, 8 * sizeof buf);
    uper_put_bits_stream(&enc, 5, 3);
    uper_init_stream(&dec, buf, 8 * sizeof buf);
    v = uper_get_bits_stream(&dec, 3);
    if (v != 5 || enc.error || dec.error || buf[0] != 0xa0) {
        fprintf(stderr, "uper round trip failed\n");
        return 1;
    }

    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_put_value(&enc, 0x1234, 16);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    v = oer_get_value(&dec, 16);
    if (v != 0x1234 || dec.align != 2) {
        fprintf(stderr, "oer round trip failed\n");
        return 1;
    }
    asn1_set_debug(0);
    return 0;
}
