// uper_put_octet.cpp - UPER octet strings, writing side: uper_put_octet_stream, an optional
// length field of bitlen(max) bits holding the length minus 1, then the octets.
#include "asn1_internal.h"
#include "uper.h"

using namespace asn1_detail;

extern "C" {

void uper_put_octet_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max) {
    if (uper == nullptr || buf == nullptr || max == 0) return;

    const bool fixed = min >= max;
    // Refuse what would not decode back to the same string: the length field cannot
    // express 0, the reader takes at most `max` octets, and a fixed-size string is
    // always read as `max` octets.
    if (len == 0 || len > max || (fixed && len != max)) {
        uper->error = 1;
        return;
    }

    const uint32_t width = bit_length(max);  // 1..32; len - 1 always fits
    if (trace_basic())
        std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(width), static_cast<int>(len),
                    static_cast<int>(max));
    if (!fixed) uper_put_bits_stream(uper, len - 1u, width);
    // Attempted even when the length field was refused: the caller checks `error`.
    uper_put_bytes_stream(uper, buf, len);
}

}  // extern "C"
