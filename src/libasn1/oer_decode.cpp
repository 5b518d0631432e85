// OER readers: length determinants, big-endian values and octet runs at the cursor.
//
// Whatever the encoding says, no reader looks outside the bound buffer, the first
// ceil((max - 1) / 8) octets of `buf` (the octets that can hold an accepted bit). A
// determinant, value or run whose octets would pass its end is refused: error set,
// nothing consumed, the caller's target untouched, result 0.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

namespace {

inline uint32_t refuse(ASN1_Stream *s) {
    s->error = 1;
    return 0;
}

}  // namespace

extern "C" {

uint32_t oer_get_length(ASN1_Stream *oer, uint32_t *value) {
    if (oer == nullptr || oer->ptr == nullptr) return 0;
    const uint32_t left = octets_left(oer);
    if (left == 0) return refuse(oer);
    const uint8_t *p = oer->ptr;
    uint32_t len;
    uint32_t n = 1;
    if ((p[0] & 0x80) == 0) {
        len = p[0];  // short form
    } else {
        // Long form: a count of 0..127 length octets follows, big-endian. The 32-bit
        // accumulator keeps the last four of them.
        const uint32_t count = p[0] & 0x7fu;
        if (count >= left) return refuse(oer);
        n += count;
        len = 0;
        uint32_t i = 1;
        if (count > 4) i = n - 4;  // the earlier octets are shifted out anyway
        for (; i < n; ++i) len = (len << 8) | p[i];
    }
    if (value != nullptr) *value = len;
    oer->ptr += n;
    oer->consumed = static_cast<uint16_t>(oer->consumed + 8u * n);
    return n;
}

uint64_t oer_get_value(ASN1_Stream *oer, uint32_t size) {
    if (oer == nullptr) return 0;
    const uint8_t *p = oer->ptr;
    const uint32_t consumed = oer->consumed, max = oer->max;
    if (p == nullptr || size - 1u >= 64u || consumed + size >= max) [[unlikely]]
        return p != nullptr && size != 0 ? refuse(oer) : 0;
    const uint32_t n = (size + 7) >> 3;
    const uintptr_t off = cursor_offset(oer);
    const uint32_t total = bound_octets(oer);
    uint64_t v;
    if (off + 8 <= total) [[likely]] {
        v = load_be64(p);  // eight octets inside the bound buffer: one load
    } else {
        if (off >= total || n > total - off) return refuse(oer);
        v = load_window(p, n);  // only the value's own octets
    }
    oer->ptr += n;
    oer->consumed = static_cast<uint16_t>(consumed + size);
    return v >> (64 - 8 * n);  // n >= 1: a shift of at most 56
}

uint32_t oer_get_data(ASN1_Stream *oer, uint8_t *data, uint32_t length) {
    if (oer == nullptr || oer->ptr == nullptr || data == nullptr || length == 0) return 0;
    if (length > octets_left(oer)) return refuse(oer);
    std::memcpy(data, oer->ptr, length);
    oer->ptr += length;
    oer->consumed = static_cast<uint16_t>(oer->consumed + 8u * length);
    return length;
}

}  // extern "C"
