/* A C99 caller of both codecs: the public headers compile as C and link. */
#include <stdio.h>
#include <string.h>

#include <libasn1/asn1_jer.h>
#include <libasn1/oer.h>
#include <libasn1/uper.h>

int main(void) {
    uint8_t buf[16];
    ASN1_Stream enc, dec;
    uint64_t v;
    char text[4];
    ASN1_JerSink sink;

    /* the JER sink from C: cut to its size, the whole length returned */
    asn1_jer_begin(&sink, text, sizeof text);
    asn1_jer_int(&sink, -12345);
    if (asn1_jer_end(&sink) != 6 || strcmp(text, "-12") != 0) {
        printf("jer sink\n");
        return 1;
    }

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

    /* The standard forms from C: INTEGER (-40..85) in both codecs. */
    memset(buf, 0, sizeof buf);
    uper_init_stream(&enc, buf, 8 * sizeof buf + 1);
    uper_put_int(&enc, -3, -40, 85);
    uper_init_stream(&dec, buf, 8 * uper_complete_encoding(&enc, NULL) + 1);
    if (uper_get_int(&dec, -40, 85, NULL) != -3 || enc.error || dec.error || buf[0] != 0x4a) {
        fprintf(stderr, "standard uper round trip failed\n");
        return 1;
    }
    oer_init_stream(&enc, buf, 8 * sizeof buf + 1);
    oer_put_int(&enc, -3, -40, 85);
    oer_init_stream(&dec, buf, 8 * (uint32_t)(enc.ptr - enc.buf) + 1);
    if (oer_get_int(&dec, -40, 85, NULL) != -3 || enc.error || dec.error || buf[0] != 0xfd) {
        fprintf(stderr, "standard oer round trip failed\n");
        return 1;
    }
    asn1_set_debug(0);
    return 0;
}
