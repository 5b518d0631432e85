// oer_encode.cpp - OER writers: oer_put_length, oer_put_value and oer_put_data at the cursor.
// The readers are in oer_decode.cpp; the transfers themselves are in asn1_kernel.hpp.
//
// The writers store exactly the octets they move, and none of them writes an octet outside
// the bound buffer (the first ceil((max - 1) / 8) octets of `buf`): a write that would is
// refused, error set, nothing written and nothing moved. The value writer also tests the
// bound in bits, consumed + size < max.
#include "asn1_internal.h"
#include "oer.h"

namespace kernel = asn1::kernel;
using kernel::Keep;
using kernel::OerOut;

namespace {
// A record without a cursor, or a size outside 1..64 (ignored or refused): out of line.
[[gnu::noinline]] void put_value_rare(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_value(c, value, size); });
}
}  // namespace

extern "C" {

uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value) {
    if (oer == nullptr) return 0;
    uint32_t n = 0;
    const kernel::Why w =
        kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_length(c, value, n); });
    return w == kernel::Why::none ? n : 0;
}
void oer_put_value(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    if (oer == nullptr) return;
    if (oer->ptr == nullptr || size - 1u >= 64u) [[unlikely]]
        return put_value_rare(oer, value, size);
    kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_value(c, value, size); });
}
void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length) {
    if (oer == nullptr) return;
    kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_data(c, data, length); });
}

}  // extern "C"
