// OER writers: length determinants, big-endian values and octet runs at the cursor.
//
// The writers store whole octets. Only the value writer tests the bound; the length and
// data writers rely on the caller having bound a buffer with room for what they write.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value) {
    if (oer == nullptr || oer->ptr == nullptr) return 0;
    uint8_t *p = oer->ptr;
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
    if (oer == nullptr || oer->ptr == nullptr || size == 0) return;
    // A value is at most 64 bits wide; the bound admits sizes that keep consumed below max.
    if (size > 64 || static_cast<uint32_t>(oer->consumed) + size >= oer->max) {
        oer->error = 1;
        return;
    }
    const uint32_t n = (size + 7) >> 3;
    uint8_t *p = oer->ptr;
    if (n == 8) {
        store_be64(p, value);
    } else {
        // The low 8n bits, unmasked, brought to the top and stored as n big-endian octets.
        uint8_t octets[8];
        store_be64(octets, value << (64 - 8 * n));
        std::memcpy(p, octets, n);
    }
    oer->ptr = p + n;
    oer->consumed = static_cast<uint16_t>(oer->consumed + size);
}

void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length) {
    if (oer == nullptr || oer->ptr == nullptr || data == nullptr || length == 0) return;
    std::memcpy(oer->ptr, data, length);
    oer->ptr += length;
    oer->consumed = static_cast<uint16_t>(oer->consumed + 8u * length);
}

}  // extern "C"
