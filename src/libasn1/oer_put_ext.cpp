// oer_put_ext.cpp - OER preamble, writing side: the record setters, oer_put_extension and
// its rule. Reading side: oer_get_ext.cpp.
//
// The bitmap holds the extension marker (for an extensible type) directly above the
// option bits and is filled with zero bits to whole octets; an extension length follows
// as a length determinant.
#include "asn1_internal.h"
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

Why put_extension(OerOut &c, ASN1_Extension &ext) noexcept {
    const std::uint32_t marker = ext.ellipses != 0 ? 1u : 0u;
    if (marker != 0) {
        if (ext.options < 64) ext.value |= std::uint64_t{1} << ext.options;
    } else {
        ext.length = 0;
    }
    const std::uint32_t nbits = ext.options + marker;
    const std::uint32_t shift = (0u - nbits) & 7u;  // fill bits up to the octet boundary
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->ext_value(ext.value, "<<", shift);
    const Why first = value_why(kernel::put_value(c, ext.value << shift, nbits), nbits);  // nothing for 0 bits
    if (marker == 0) return first;
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->ext_len(ext.length);
    std::uint32_t octets = 0;
    const Why w = kernel::put_length(c, ext.length & 0x7fffu, octets);
    return first != Why::none ? first : w;
}

}  // namespace asn1::oer_rules

using asn1::kernel::Keep;
using asn1::kernel::OerOut;

extern "C" {

void oer_set_ext_length(ASN1_Extension *ext, uint32_t len) { asn1_detail::set_ext_length(ext, len); }
void oer_set_ext_ellipses(ASN1_Extension *ext) { asn1_detail::set_ext_ellipses(ext); }
void oer_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits) {
    asn1_detail::set_ext_optional(ext, option, val, nbits);
}
// Two transfers: the bitmap stays written when the length is refused.
void oer_put_extension(ASN1_Stream *oer, ASN1_Extension *ext) {
    if (oer == nullptr || ext == nullptr) return;
    asn1::kernel::run_on<Keep::moved>(*oer, asn1::oer_rules::out_of(*oer),
                                      [&](OerOut &c) { return asn1::oer_rules::put_extension(c, *ext); });
}

}  // extern "C"
