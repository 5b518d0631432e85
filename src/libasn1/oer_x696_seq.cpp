// Standard OER (X.696) structure: the SEQUENCE / SET preamble, the extension-addition
// bitmap, CHOICE tags and open types, as C functions over the rules of oer_rules.hpp.
// Numbers are in oer_x696_int.cpp, strings in oer_x696_string.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace rules = asn1::oer_rules;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using rules::run;
using rules::usable;

extern "C" {

// ---- preamble (X.696 16.2, 18) ----

void oer_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence, uint32_t noptional) {
    // A null bitmap is accepted only when there are no optional fields, so a SEQUENCE without any
    // can pass null and 0.
    if (!usable(s) || (presence == nullptr && noptional != 0)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_preamble(c, ext != 0, extended != 0, presence, noptional); });
}

uint32_t oer_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional) {
    if (!usable(s) || (presence == nullptr && noptional != 0)) return 0;
    bool extended = false;
    // The result is the extension bit alone, not a count of fields. It is 0 both for a value
    // without additions and for a refused read, and `extended` is consulted only once `run` has
    // accepted.
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_preamble(c, ext != 0, presence, noptional, extended); }) &&
                   extended
               ? 1u
               : 0u;
}

// ---- extension-addition bitmap (X.696 16.4) ----

void oer_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n) {
    if (!usable(s) || (present == nullptr && n != 0)) return;
    // On the wire this bitmap comes after the root components, and the additions it marks follow
    // as open types, so the calls must keep that order.
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_extension_bitmap(c, present, n); });
}

uint32_t oer_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room_bits) {
    // `room_bits` is the capacity of `present` in bits, not octets; null goes only with a capacity
    // of 0.
    if (!usable(s) || (present == nullptr && room_bits != 0)) return 0;
    uint32_t n = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_extension_bitmap(c, present, room_bits, n); }) ? n : 0;
}

// ---- CHOICE tag (X.696 8.7, 20) ----

void oer_put_choice_tag(ASN1_Stream *s, uint32_t tag_class, uint32_t number) {
    if (!usable(s)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_choice_tag(c, tag_class, number); });
}

uint32_t oer_get_choice_tag(ASN1_Stream *s, uint32_t *tag_class) {
    if (!usable(s)) return 0;
    uint32_t cls = 0, number = 0;
    if (!run<OerIn>(*s, [&](OerIn &c) { return rules::get_choice_tag(c, cls, number); })) return 0;
    // Stored only after an accepted read, so a value preset by the caller survives a refusal. The
    // return alone cannot show one, because tag number 0 also returns 0.
    if (tag_class != nullptr) *tag_class = cls;
    return number;
}

// ---- open types (X.696 30) ----

void oer_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    if (!usable(s) || (octets == nullptr && len != 0)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_open_octets(c, octets, len); });
}

void oer_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner) {
    // `inner` is tested by its own two pointers, before the rule receives the record by reference.
    // With either one null, nothing is written to `s`.
    if (!usable(s) || inner == nullptr || inner->buf == nullptr || inner->ptr == nullptr) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_open_type(c, *inner); });
}

uint32_t oer_get_open_type(ASN1_Stream *s, ASN1_Stream *inner) {
    if (!usable(s)) return 0;
    const uint8_t *content = nullptr;
    uint32_t len = 0;
    // The caller supplies no buffer: the rule hands back a pointer and a length, from which the
    // view below is built.
    if (!run<OerIn>(*s, [&](OerIn &c) { return rules::get_open_type(c, content, len); })) return 0;
    // The whole record is overwritten, so a buffer that `inner` owned must be released by the
    // caller beforehand. With a null `inner` the open type is still read and its length returned,
    // which suits an addition the caller does not know.
    if (inner != nullptr) *inner = rules::open_view(content, len);
    return len;
}

}  // extern "C"
