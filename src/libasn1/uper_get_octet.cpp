// uper_get_octet.cpp - UPER octet strings, reading side: uper_get_octet_stream.
// Writing side: uper_put_octet.cpp; the octet runs beneath are in uper_decode.cpp.
#include "asn1_internal.h"
#include "uper.h"

using namespace asn1_detail;

extern "C" {

uint32_t uper_get_octet_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t min, uint32_t max) {
    if (uper == nullptr || buf == nullptr || max == 0) return 0;

    const uint32_t width = bit_length(max);
    uint8_t *const ptr = uper->ptr;
    const uint16_t bit = uper->bit;
    const uint16_t consumed = uper->consumed;

    // The field holds the length minus 1; with a width of 32 the length reaches 2^32.
    // A refused field reads 0, so the string then asks for one octet.
    uint64_t n = max;
    if (min < max) n = uper_get_bits_stream(uper, width) + 1u;

    // `buf` has room for `max` octets only: refuse a longer string and give the stream
    // back as it was before the string.
    if (n > max) {
        uper->ptr = ptr;
        uper->bit = bit;
        uper->consumed = consumed;
        uper->error = 1;
        return 0;
    }

    if (trace_basic())
        std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(width), static_cast<int>(n),
                    static_cast<int>(max));
    return uper_get_bytes_stream(uper, buf, static_cast<uint32_t>(n));
}

}  // extern "C"
