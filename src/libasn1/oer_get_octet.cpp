// OER octet string, reading side.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

uint32_t oer_get_octet_stream(ASN1_Stream *oer, uint8_t *buf, uint32_t min, uint32_t max) {
    if (oer == nullptr || buf == nullptr || max == 0) return 0;
    if (oer->ptr == nullptr) {  // no buffer: the trace line, with the length taken as `max`, and nothing read
        if (trace_basic())
            std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(bit_length(max)),
                        static_cast<int>(max), static_cast<int>(max));
        return 0;
    }
    uint8_t *const ptr = oer->ptr;
    const uint16_t bit = oer->bit;
    const uint16_t consumed = oer->consumed;
    // The string is taken whole or not at all: a refusal leaves the cursor before it.
    const auto refuse = [&]() -> uint32_t {
        oer->error = 1;
        oer->ptr = ptr;
        oer->bit = bit;
        oer->consumed = consumed;
        return 0;
    };
    uint32_t len = max;
    if (min < max) {
        if (oer_get_length(oer, &len) == 0) return 0;  // refused: error set, nothing consumed
        if (len > max) return refuse();                // `buf` holds only `max` octets
    }
    if (len > octets_left(oer)) return refuse();  // the run would pass the end of the bound buffer
    if (trace_basic())
        std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(bit_length(max)), static_cast<int>(len),
                    static_cast<int>(max));
    return oer_get_data(oer, buf, len);  // 0 for an empty string
}

}  // extern "C"
