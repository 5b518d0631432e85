/* A C99 program built against an installed libasn1 (pkg-config or find_package): one
 * field through each codec, and the version header. */
#include <stdio.h>
#include <string.h>

#include <libasn1/asn1version.h>
#include <libasn1/uper.h>
#ifndef CONSUMER_UPER_ONLY
#  include <libasn1/oer.h>
#endif

int main(void) {
    uint8_t buf[8];
    ASN1_Stream enc, dec;
    uint64_t v;

    memset(buf, 0, sizeof buf); /* UPER writers OR bits in */
    uper_init_stream(&enc, buf, 8 * sizeof buf);
    uper_put_bits_stream(&enc, 5, 3);
    uper_put_bits_stream(&enc, 0x5a5a, 16);
    uper_init_stream(&dec, buf, 8 * sizeof buf);
    /* The two reads are separate statements because C does not fix the order in which the operands
       of | are evaluated, and the 3-bit field must be read first. */
    v = uper_get_bits_stream(&dec, 3) << 16;
    v |= uper_get_bits_stream(&dec, 16);
    /* 101 followed by the leading 01011 of 0x5a5a fills the first octet with 0xab; the joined
       value is 5 << 16 | 0x5a5a, or 0x55a5a. */
    if (enc.error || dec.error || v != 0x55a5aU || buf[0] != 0xab) {
        fprintf(stderr, "uper round trip failed\n");
        return 1;
    }

#ifndef CONSUMER_UPER_ONLY
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_put_length(&enc, 749);
    oer_put_value(&enc, 0x1234, 16);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    {
        uint32_t len = 0;
        /* The || chain runs left to right, so len is set before it is compared and the length is
           consumed before the value. 749 exceeds 127 and takes the long form, 82 02 ed, hence 3
           octets. */
        if (oer_get_length(&dec, &len) != 3 || len != 749 || oer_get_value(&dec, 16) != 0x1234 || dec.error) {
            fprintf(stderr, "oer round trip failed\n");
            return 1;
        }
    }
#endif

    printf("libasn1 %s (%d.%d.%d): C consumer ok\n", LIBASN1_VERSION_STRING, LIBASN1_VERSION_MAJOR,
           LIBASN1_VERSION_MINOR, LIBASN1_VERSION_PATCH);
    return 0;
}
