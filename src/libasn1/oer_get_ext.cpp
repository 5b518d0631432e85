// oer_get_ext.cpp - OER preamble, reading side: oer_get_extension, oer_get_ext_length (their
// rules are in oer_rules.hpp), the record getters and the skip over extension additions.
// Writing side: oer_put_ext.cpp.
#include "asn1_internal.h"
#include "oer.h"
#include "oer_rules.hpp"

namespace rules = asn1::oer_rules;
using asn1::kernel::Keep;
using asn1::kernel::OerIn;
using asn1::kernel::run_on;

namespace {
template <bool Traced>
LIBASN1_INLINE uint32_t get_extension(ASN1_Stream &oer, ASN1_Extension &ext, uint32_t noptions,
                                      uint32_t ellipses) noexcept {
    uint32_t width = 0;
    run_on<Keep::moved>(oer, rules::in_of<Traced>(oer),
                        [&](OerIn &c) { return rules::get_extension(c, ext, noptions, ellipses, width); });
    return width;
}
}  // namespace

extern "C" {

// Two transfers: the bitmap stays read when the length is refused.
uint32_t oer_get_extension(ASN1_Stream *oer, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses) {
    if (oer == nullptr || ext == nullptr) return 0;
    if (rules::tracing()) [[unlikely]]
        return rules::traced([=] { return get_extension<true>(*oer, *ext, noptions, ellipses); });
    return get_extension<false>(*oer, *ext, noptions, ellipses);
}
uint32_t oer_get_ext_length(ASN1_Stream *oer, ASN1_Extension *ext) {
    if (oer == nullptr || ext == nullptr) return 0;
    uint32_t len = 0;
    run_on<Keep::accepted>(*oer, rules::in_of<false>(*oer),
                           [&](OerIn &c) { return rules::get_ext_length(c, *ext, len); });  // (no trace point)
    return len;
}
uint32_t oer_get_ext_ellipses(const ASN1_Extension *ext) { return asn1_detail::get_ext_ellipses(ext); }
uint32_t oer_get_ext_optional(const ASN1_Extension *ext, uint32_t bit) {
    return asn1_detail::get_ext_optional(ext, bit);
}
// A skip moves the record's bit offset, which the OER cursors keep as it is: it stays an
// operation on the record.
uint32_t oer_get_ext_skip(ASN1_Stream *oer, const ASN1_Extension *ext) { return asn1_detail::get_ext_skip(oer, ext); }

}  // extern "C"
