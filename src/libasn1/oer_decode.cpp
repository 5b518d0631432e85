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
using kernel::Keep;
using kernel::OerIn;

namespace {
// A record without a cursor, or a size outside 1..64 (ignored or refused): out of line.
[[gnu::noinline]] uint64_t get_value_rare(ASN1_Stream *oer, uint32_t size) {
    uint64_t v = 0;
    return kernel::run_on<Keep::accepted>(*oer, OerIn(*oer), [&](OerIn &c) { return kernel::get_value(c, size, v); }) ==
                   kernel::Why::none
               ? v
               : 0;
}
}  // namespace

extern "C" {

uint32_t oer_get_length(ASN1_Stream *oer, uint32_t *value) {
    if (oer == nullptr) return 0;
    uint32_t len = 0, n = 0;
    if (kernel::run_on<Keep::accepted>(*oer, OerIn(*oer), [&](OerIn &c) { return kernel::get_length(c, len, n); }) !=
        kernel::Why::none)
        return 0;
    if (n != 0 && value != nullptr) *value = len;
    return n;
}
uint64_t oer_get_value(ASN1_Stream *oer, uint32_t size) {
    if (oer == nullptr) return 0;
    if (oer->ptr == nullptr || size - 1u >= 64u) [[unlikely]]
        return get_value_rare(oer, size);
    uint64_t v = 0;
    return kernel::run_on<Keep::accepted>(*oer, OerIn(*oer), [&](OerIn &c) { return kernel::get_value(c, size, v); }) ==
                   kernel::Why::none
               ? v
               : 0;
}
uint32_t oer_get_data(ASN1_Stream *oer, uint8_t *data, uint32_t length) {
    if (oer == nullptr) return 0;
    uint32_t got = 0;
    return kernel::run_on<Keep::accepted>(
               *oer, OerIn(*oer), [&](OerIn &c) { return kernel::get_data(c, data, length, got); }) == kernel::Why::none
               ? got
               : 0;
}

}  // extern "C"
