// OER octet string, writing side: a length determinant (variable size only), then the
// octets unchanged.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

void oer_put_octet_stream(ASN1_Stream *oer, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max) {
    if (oer == nullptr || buf == nullptr || max == 0) return;
    const bool fixed = min >= max;
    // A string the reader could not take back as it was written is refused whole: longer
    // than its bound, a fixed-size string of another size than `max`, or a length the
    // determinant writer, which keeps 16 bits, cannot carry. So is a string whose
    // determinant and octets do not both fit in the bound buffer: nothing is written.
    const uint32_t head = fixed ? 0u : len < 0x80 ? 1u : 3u;
    if (len > max || (fixed && len != max) || (!fixed && len > 0xffffu) ||
        (oer->ptr != nullptr && static_cast<uint64_t>(head) + len > octets_left(oer))) {
        oer->error = 1;
        return;
    }
    if (trace_basic())
        std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(bit_length(max)), static_cast<int>(len),
                    static_cast<int>(max));
    // On a record with no buffer (null `ptr`) both primitives return at once.
    if (!fixed) oer_put_length(oer, len);
    oer_put_data(oer, buf, len);
}

}  // extern "C"
