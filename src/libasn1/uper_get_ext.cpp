// uper_get_ext.cpp - UPER preamble, reading side: uper_get_extension, uper_get_ext_length,
// the record getters and the skip over extension additions. Writing side: uper_put_ext.cpp.
#include "asn1_internal.h"
#include "uper.h"

using namespace asn1_detail;

extern "C" {

uint32_t uper_get_extension(ASN1_Stream *uper, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses) {
    if (uper == nullptr || ext == nullptr) return 0;
    *ext = ASN1_Extension{};

    const uint32_t marker = ellipses & 1u;
    const uint32_t fields = noptions + marker;
    if (fields == 0) {  // nothing to read
        uper->error = 1;
        return 0;
    }

    if (marker != 0) ext->ellipses = static_cast<uint8_t>(uper_get_bits_stream(uper, 1));

    if (noptions != 0) {
        ext->options = static_cast<uint8_t>(noptions);
        // A bitmap wider than 64 bits cannot be read in one field: leave `value` 0 and
        // say so through `error`.
        if (noptions > 64)
            uper->error = 1;
        else
            ext->value = uper_get_bits_stream(uper, noptions);
    }

    if (ext->ellipses != 0) {
        uper_get_ext_length(uper, ext);
        if (trace_basic()) std::printf("\tEXT_LEN = %d\n", static_cast<int>(ext->length));
    }

    // Depends on the arguments only, whether or not the reads succeeded.
    return fields;
}

uint32_t uper_get_ext_length(ASN1_Stream *uper, ASN1_Extension *ext) {
    if (ext == nullptr || ext->ellipses == 0) return 0;
    const uint32_t first = static_cast<uint32_t>(uper_get_bits_stream(uper, 8));
    uint32_t len;
    if ((first & 0x80u) != 0)  // two-octet form: 15 bits of length
        len = ((first & 0x7fu) << 8) | static_cast<uint32_t>(uper_get_bits_stream(uper, 8));
    else
        len = first & 0x7fu;
    ext->length = static_cast<uint16_t>(len);
    return len;
}

uint32_t uper_get_ext_ellipses(const ASN1_Extension *ext) { return get_ext_ellipses(ext); }

uint32_t uper_get_ext_optional(const ASN1_Extension *ext, uint32_t bit) { return get_ext_optional(ext, bit); }

uint32_t uper_get_ext_skip(ASN1_Stream *uper, const ASN1_Extension *ext) { return get_ext_skip(uper, ext); }

}  // extern "C"
