// OER writers: length determinants, big-endian values and octet runs at the cursor.
//
// The writers store whole octets, and none of them writes an octet outside the bound
// buffer (the first ceil((max - 1) / 8) octets of `buf`): a write that would is refused,
// error set, nothing written and nothing moved. The value writer also tests the bound in
// bits, consumed + size < max.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value) {
    if (oer == nullptr || oer->ptr == nullptr) return 0;
    uint8_t *p = oer->ptr;
    const uint32_t need = value < 0x80 ? 1u : 3u;
    if (need > octets_left(oer)) {
        oer->error = 1;
        return 0;
    }
    uint32_t n;
    if (value < 0x80) {
        p[0] = static_cast<uint8_t>(value);  // short form
        n = 1;
    } else {
        // Long form, always with two length octets: the low 16 bits of the length.
        p[0] = 0x82;
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value);
        n = 3;
    }
    oer->ptr = p + n;
    oer->consumed = static_cast<uint16_t>(oer->consumed + 8u * n);
    return n;
}

void oer_put_value(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    if (oer == nullptr) return;
    // The record is read before the buffer is written: a store through an octet pointer
    // may alias it and would force it to be read again.
    uint8_t *p = oer->ptr;
    const uint32_t consumed = oer->consumed;
    // A value is 1..64 bits wide; the bound admits sizes that keep consumed below max, and
    // its octets must lie inside the bound buffer (a value narrower than 8 bits stores a
    // whole octet while it counts only its bits, so the first test alone does not hold
    // them there).
    const uint32_t n = (size + 7) >> 3;
    if (p == nullptr || size - 1u >= 64u || consumed + size >= oer->max || cursor_offset(oer) + n > bound_octets(oer))
        [[unlikely]] {
        if (p != nullptr && size != 0) oer->error = 1;
        return;
    }
    // The low 8n bits, unmasked, brought to the top and stored as n big-endian octets.
    store_window(p, n, value << (64 - 8 * n));
    oer->ptr = p + n;
    oer->consumed = static_cast<uint16_t>(consumed + size);
}

void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length) {
    if (oer == nullptr || oer->ptr == nullptr || data == nullptr || length == 0) return;
    if (length > octets_left(oer)) {
        oer->error = 1;
        return;
    }
    std::memcpy(oer->ptr, data, length);
    oer->ptr += length;
    oer->consumed = static_cast<uint16_t>(oer->consumed + 8u * length);
}

}  // extern "C"
