// oer_put_ext.cpp - OER preamble, writing side: the record setters and oer_put_extension.
// Reading side: oer_get_ext.cpp.
//
// The bitmap holds the extension marker (for an extensible type) directly above the
// option bits and is filled with zero bits to whole octets; an extension length follows
// as a length determinant.
#include "asn1_internal.h"
#include "oer.h"

using namespace asn1_detail;

extern "C" {

void oer_set_ext_length(ASN1_Extension *ext, uint32_t len) { set_ext_length(ext, len); }

void oer_set_ext_ellipses(ASN1_Extension *ext) { set_ext_ellipses(ext); }

void oer_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits) {
    set_ext_optional(ext, option, val, nbits);
}

void oer_put_extension(ASN1_Stream *oer, ASN1_Extension *ext) {
    if (oer == nullptr || ext == nullptr) return;
    const uint32_t marker = ext->ellipses != 0 ? 1u : 0u;
    // The marker is kept in the caller's record, as bit `options` of the bitmap. Above 63
    // option bits it has no place; the bitmap is then too wide and the value writer
    // refuses it.
    if (marker != 0) {
        if (ext->options < 64) ext->value |= UINT64_C(1) << ext->options;
    } else {
        ext->length = 0;
    }
    const uint32_t nbits = ext->options + marker;
    const uint32_t shift = (0u - nbits) & 7u;  // fill bits up to the octet boundary
    if (trace_detail())
        std::printf("\tEXT_VALUE = %" PRIx64 " (%" PRId64 ") << %d\n", ext->value, static_cast<int64_t>(ext->value),
                    static_cast<int>(shift));
    oer_put_value(oer, ext->value << shift, nbits);  // nothing for an empty bitmap
    // A marker is always followed by a length, 0 included, since the reader of an
    // extensible type reads one whatever the marker says.
    if (marker == 0) return;
    if (trace_basic()) std::printf("\tEXT_LEN = %d\n", static_cast<int>(ext->length));
    oer_put_length(oer, ext->length & 0x7fffu);
}

}  // extern "C"
