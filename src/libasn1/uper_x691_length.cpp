// Standard unaligned PER lengths: general-form length parts, SEQUENCE OF / SET OF counts,
// open types and the end of a complete encoding. The rules are in uper_rules.hpp; strings
// are in uper_x691_string.cpp.
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;

extern "C" {

// ---- general-form length parts ----

uint32_t uper_put_length_part(ASN1_Stream *s, uint32_t remaining) {
    if (s == nullptr) return 0;
    uint32_t units = 0;
    return r::run_all_or_nothing<UperOut>(
               s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_length_part(c, remaining, units); })
               ? units
               : 0;
}

uint32_t uper_get_length_part(ASN1_Stream *s, uint32_t *more) {
    if (s == nullptr) return 0;
    uint32_t units = 0;
    bool m = false;
    if (!r::run_all_or_nothing<UperIn>(
            s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_length_part(c, units, m); }))
        return 0;
    if (more != nullptr) *more = m ? 1u : 0u;
    return units;
}

// ---- counts of SEQUENCE OF and SET OF ----

uint32_t uper_put_count(ASN1_Stream *s, uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more) {
    if (s == nullptr) return 0;
    uint32_t part = 0;
    bool m = false;
    if (!r::run_all_or_nothing<UperOut>(
            s, [&](UperOut & c)
                   __attribute__((always_inline)) { return r::put_count(c, n, lb, ub, ext != 0, part, m); }))
        return 0;
    if (more != nullptr) *more = m ? 1u : 0u;
    return part;
}

uint32_t uper_get_count(ASN1_Stream *s, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more) {
    if (s == nullptr) return 0;
    uint32_t n = 0;
    bool m = false;
    if (!r::run_all_or_nothing<UperIn>(
            s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_count(c, lb, ub, ext != 0, n, m); }))
        return 0;
    if (more != nullptr) *more = m ? 1u : 0u;
    return n;
}

// ---- complete encodings and open types ----

uint32_t uper_complete_encoding(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    uint32_t octets = 0;
    return r::run_all_or_nothing<UperOut>(
               s, [&](UperOut & c) __attribute__((always_inline)) { return r::complete_encoding(c, octets); })
               ? octets
               : 0;
}

void uper_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner) {
    if (s == nullptr) return;
    if (inner == nullptr || inner == s) {
        s->error = 1;
        return;
    }
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c)
               __attribute__((always_inline)) { return r::put_open_type(c, *inner); });
}

void uper_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    if (s == nullptr) return;
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_open_octets(c, octets, len); });
}

uint32_t uper_get_open_type(ASN1_Stream *s, ASN1_Stream *inner) {
    if (s == nullptr) return 0;
    uint32_t len = 0, start_bit = 0;
    const uint8_t *start = nullptr;
    if (!r::run_all_or_nothing<UperIn>(
            s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_open_type(c, len, start, start_bit); }))
        return 0;
    if (inner != nullptr) *inner = r::open_view(start, start_bit, len);
    return len;
}

}  // extern "C"
