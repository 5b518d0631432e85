// oer_encode.cpp - OER writers: oer_put_length, oer_put_value and oer_put_data at the cursor.
// The readers are in oer_decode.cpp; the transfers themselves are in asn1_kernel.hpp.
//
// The writers store whole octets, and none of them writes an octet outside the bound
// buffer (the first ceil((max - 1) / 8) octets of `buf`): a write that would is refused,
// error set, nothing written and nothing moved. The value writer also tests the bound in
// bits, consumed + size < max.
#include "asn1_internal.h"
#include "oer.h"

namespace kernel = asn1::kernel;

namespace {

[[gnu::always_inline]] inline void put_value_at(ASN1_Stream *oer, kernel::OerOut &c, uint64_t value, uint32_t size) {
    if (kernel::put_value(c, value, size) != kernel::Why::none) [[unlikely]] {
        oer->error = 1;
        return;
    }
    c.commit(*oer);
}

[[gnu::noinline]] void put_value_rare(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    kernel::OerOut c(*oer);
    put_value_at(oer, c, value, size);
}

}  // namespace

extern "C" {

uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value) {
    if (oer == nullptr) return 0;
    kernel::OerOut c(*oer);
    uint32_t n = 0;
    if (kernel::put_length(c, value, n) != kernel::Why::none) [[unlikely]] {
        oer->error = 1;
        return 0;
    }
    c.commit(*oer);
    return n;
}

void oer_put_value(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    if (oer == nullptr) return;
    // A value of 1..64 bits on a record with a cursor takes no call; the rest does.
    if (oer->ptr == nullptr || size - 1u >= 64u) [[unlikely]]
        return put_value_rare(oer, value, size);
    kernel::OerOut c(*oer);
    put_value_at(oer, c, value, size);
}

void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length) {
    if (oer == nullptr) return;
    kernel::OerOut c(*oer);
    if (kernel::put_data(c, data, length) != kernel::Why::none) [[unlikely]] {
        oer->error = 1;
        return;
    }
    c.commit(*oer);
}

}  // extern "C"
