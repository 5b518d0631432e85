// oer_get_ext.cpp - OER preamble, reading side: oer_get_extension, oer_get_ext_length, the
// record getters and the skip over extension additions. Writing side: oer_put_ext.cpp.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

uint32_t oer_get_extension(ASN1_Stream *oer, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses) {
    if (oer == nullptr || ext == nullptr) return 0;
    const uint32_t marker = ellipses & 1u;
    const uint64_t nbits = static_cast<uint64_t>(noptions) + marker;
    if (nbits == 0) {
        oer->error = 1;
        return 0;
    }
    // A bitmap wider than 64 bits is refused by the value reader (error set, 0 read), and
    // the preamble goes on with that 0 as after a bound refusal.
    const uint32_t size = nbits > 64 ? 65u : static_cast<uint32_t>(nbits);
    const uint64_t raw = oer_get_value(oer, size);
    const uint32_t shift = (0u - static_cast<uint32_t>(nbits)) & 7u;  // fill bits of the last octet
    if (trace_detail())
        std::printf("\tEXT_VALUE = %" PRIx64 " (%" PRId64 ") >> %d\n", raw, static_cast<int64_t>(raw),
                    static_cast<int>(shift));
    // For an extensible type the marker stays in `value`, as bit `noptions`.
    ext->value = size > 64 ? 0 : (raw >> shift) & low_mask(size);
    if (marker != 0) {
        ext->ellipses = static_cast<uint8_t>(noptions < 64 ? (ext->value >> noptions) & 1u : 0u);
        // A length follows the bitmap of every extensible type, whatever the marker bit.
        uint32_t len = 0;
        oer_get_length(oer, &len);  // a refused determinant leaves 0
        ext->length = static_cast<uint16_t>(len);
        if (trace_basic()) std::printf("\tEXT_LEN = %d\n", static_cast<int>(ext->length));
    } else {
        ext->length = 0;
    }
    if (noptions != 0) ext->options = static_cast<uint8_t>(noptions);
    return static_cast<uint32_t>(nbits);
}

uint32_t oer_get_ext_length(ASN1_Stream *oer, ASN1_Extension *ext) {
    if (oer == nullptr || ext == nullptr || ext->ellipses == 0) return 0;
    uint32_t len = 0;
    if (oer_get_length(oer, &len) == 0) return 0;  // refused: the record keeps its length
    ext->length = static_cast<uint16_t>(len);
    return ext->length;
}

uint32_t oer_get_ext_ellipses(const ASN1_Extension *ext) { return get_ext_ellipses(ext); }

uint32_t oer_get_ext_optional(const ASN1_Extension *ext, uint32_t bit) { return get_ext_optional(ext, bit); }

uint32_t oer_get_ext_skip(ASN1_Stream *oer, const ASN1_Extension *ext) { return get_ext_skip(oer, ext); }

}  // extern "C"
