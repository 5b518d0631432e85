// oer_get_ext.cpp - OER preamble, reading side: oer_get_extension, oer_get_ext_length and
// their rules, the record getters and the skip over extension additions. Writing side:
// oer_put_ext.cpp.
#include "asn1_internal.h"
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

Why get_extension(OerIn &c, ASN1_Extension &ext, std::uint32_t noptions, std::uint32_t ellipses,
                  std::uint32_t &width) noexcept {
    const std::uint32_t marker = ellipses & 1u;
    const std::uint64_t nbits = static_cast<std::uint64_t>(noptions) + marker;
    width = 0;
    if (nbits == 0) return Why::argument;
    const std::uint32_t size = nbits > 64 ? 65u : static_cast<std::uint32_t>(nbits);
    std::uint64_t raw = 0;
    Why first = value_why(kernel::get_value(c, size, raw), size);
    if (first != Why::none) raw = 0;
    const std::uint32_t shift = (0u - static_cast<std::uint32_t>(nbits)) & 7u;  // fill bits of the last octet
    if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
        t->ext_value(raw, ">>", shift);
    // For an extensible type the marker stays in `value`, as bit `noptions`.
    ext.value = size > 64 ? 0 : (raw >> shift) & low_mask(size);
    if (marker != 0) {
        ext.ellipses = static_cast<std::uint8_t>(noptions < 64 ? (ext.value >> noptions) & 1u : 0u);
        std::uint32_t len = 0, octets = 0;
        const Why w = kernel::get_length(c, len, octets);
        if (w != Why::none || octets == 0) len = 0;
        if (first == Why::none) first = w;
        ext.length = static_cast<std::uint16_t>(len);
        if (const kernel::OerTracer *t = c.tracer()) [[unlikely]]
            t->ext_len(ext.length);
    } else {
        ext.length = 0;
    }
    if (noptions != 0) ext.options = static_cast<std::uint8_t>(noptions);
    width = static_cast<std::uint32_t>(nbits);
    return first;
}

Why get_ext_length(OerIn &c, ASN1_Extension &ext, std::uint32_t &length) noexcept {
    length = 0;
    if (ext.ellipses == 0) return Why::none;
    std::uint32_t len = 0, octets = 0;
    const Why w = kernel::get_length(c, len, octets);
    if (w != Why::none || octets == 0) return w;
    ext.length = static_cast<std::uint16_t>(len);
    length = ext.length;
    return Why::none;
}

}  // namespace asn1::oer_rules

namespace rules = asn1::oer_rules;
using asn1::kernel::Keep;
using asn1::kernel::OerIn;
using asn1::kernel::run_on;

extern "C" {

// Two transfers: the bitmap stays read when the length is refused.
uint32_t oer_get_extension(ASN1_Stream *oer, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses) {
    if (oer == nullptr || ext == nullptr) return 0;
    uint32_t width = 0;
    run_on<Keep::moved>(*oer, rules::in_of(*oer),
                        [&](OerIn &c) { return rules::get_extension(c, *ext, noptions, ellipses, width); });
    return width;
}
uint32_t oer_get_ext_length(ASN1_Stream *oer, ASN1_Extension *ext) {
    if (oer == nullptr || ext == nullptr) return 0;
    uint32_t len = 0;
    run_on<Keep::accepted>(*oer, rules::in_of(*oer), [&](OerIn &c) { return rules::get_ext_length(c, *ext, len); });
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
