// oer_decode.cpp - OER readers: oer_get_length, oer_get_value and oer_get_data at the cursor.
// The writers are in oer_encode.cpp; the transfers themselves are in asn1_kernel.hpp.
//
// Whatever the encoding says, no reader looks outside the bound buffer, the first
// ceil((max - 1) / 8) octets of `buf` (the octets that can hold an accepted bit). A
// determinant, value or run whose octets would pass its end is refused: error set,
// nothing consumed, the caller's target untouched, result 0.
#include "asn1_internal.h"
#include "oer.h"

namespace kernel = asn1::kernel;

namespace {

[[gnu::always_inline]] inline uint64_t get_value_at(ASN1_Stream *oer, kernel::OerIn &c, uint32_t size) {
    uint64_t v = 0;
    if (kernel::get_value(c, size, v) != kernel::Why::none) [[unlikely]] {
        oer->error = 1;
        return 0;
    }
    c.commit(*oer);
    return v;
}

[[gnu::noinline]] uint64_t get_value_rare(ASN1_Stream *oer, uint32_t size) {
    kernel::OerIn c(*oer);
    return get_value_at(oer, c, size);
}

}  // namespace

extern "C" {

uint32_t oer_get_length(ASN1_Stream *oer, uint32_t *value) {
    if (oer == nullptr) return 0;
    kernel::OerIn c(*oer);
    uint32_t len = 0, n = 0;
    if (kernel::get_length(c, len, n) != kernel::Why::none) [[unlikely]] {
        oer->error = 1;
        return 0;
    }
    if (n != 0 && value != nullptr) *value = len;
    c.commit(*oer);
    return n;
}

uint64_t oer_get_value(ASN1_Stream *oer, uint32_t size) {
    if (oer == nullptr) return 0;
    // A value of 1..64 bits on a record with a cursor takes no call; the rest does.
    if (oer->ptr == nullptr || size - 1u >= 64u) [[unlikely]]
        return get_value_rare(oer, size);
    kernel::OerIn c(*oer);
    return get_value_at(oer, c, size);
}

uint32_t oer_get_data(ASN1_Stream *oer, uint8_t *data, uint32_t length) {
    if (oer == nullptr) return 0;
    kernel::OerIn c(*oer);
    uint32_t got = 0;
    if (kernel::get_data(c, data, length, got) != kernel::Why::none) [[unlikely]] {
        oer->error = 1;
        return 0;
    }
    c.commit(*oer);
    return got;
}

}  // extern "C"
