// Standard unaligned PER SEQUENCE and SET: the preamble (extension bit, presence bits of
// the OPTIONAL and DEFAULT root components) and the extension-addition bitmap. The rules
// are in uper_rules.hpp; the additions themselves are open types (uper_x691_length.cpp).
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;

extern "C" {

void uper_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence, uint32_t noptional) {
    if (s == nullptr) return;
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) {
            return r::put_preamble(c, ext != 0, extended != 0, presence, noptional);
        });
}

uint32_t uper_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional) {
    if (s == nullptr) return 0;
    bool extended = false;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((
                      always_inline)) { return r::get_preamble(c, ext != 0, presence, noptional, extended); }) &&
                   extended
               ? 1u
               : 0u;
}

void uper_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n) {
    if (s == nullptr) return;
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_extension_bitmap(c, present, n); });
}

uint32_t uper_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room) {
    if (s == nullptr) return 0;
    uint32_t n = 0;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c)
                      __attribute__((always_inline)) { return r::get_extension_bitmap(c, present, room, n); })
               ? n
               : 0;
}

}  // extern "C"
