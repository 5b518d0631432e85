// oer_put_ext.cpp - OER preamble, writing side: the record setters and oer_put_extension
// (its rule is in oer_rules.hpp). Reading side: oer_get_ext.cpp.
//
// The bitmap holds the extension marker (for an extensible type) directly above the
// option bits and is filled with zero bits to whole octets; an extension length follows
// as a length determinant.
#include "asn1_internal.h"
#include "oer.h"
#include "oer_rules.hpp"

using asn1::kernel::Keep;
using asn1::kernel::OerOut;
namespace rules = asn1::oer_rules;

namespace {
template <bool Traced>
LIBASN1_INLINE void put_extension(ASN1_Stream &oer, ASN1_Extension &ext) noexcept {
    asn1::kernel::run_on<Keep::moved>(oer, rules::out_of<Traced>(oer),
                                      [&](OerOut &c) { return rules::put_extension(c, ext); });
}
}  // namespace

extern "C" {

void oer_set_ext_length(ASN1_Extension *ext, uint32_t len) { asn1_detail::set_ext_length(ext, len); }
void oer_set_ext_ellipses(ASN1_Extension *ext) { asn1_detail::set_ext_ellipses(ext); }
void oer_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits) {
    asn1_detail::set_ext_optional(ext, option, val, nbits);
}
// Two transfers: the bitmap stays written when the length is refused.
void oer_put_extension(ASN1_Stream *oer, ASN1_Extension *ext) {
    if (oer == nullptr || ext == nullptr) return;
    if (rules::tracing()) [[unlikely]]
        return rules::traced([=] { put_extension<true>(*oer, *ext); });
    put_extension<false>(*oer, *ext);
}

}  // extern "C"
