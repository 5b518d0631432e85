// Standard unaligned PER whole numbers: constrained, semi-constrained, unconstrained and
// extensible INTEGER, the normally small number, BOOLEAN, ENUMERATED and CHOICE indexes.
// The rules are in uper_rules.hpp; lengths, strings and sequences in uper_x691_length.cpp,
// _string.cpp and _seq.cpp.
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;

namespace {

// ENUMERATED and CHOICE indexes are the same rule (X.691 14 and 23).
ASN1_Refusal put_index_c(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext, uint32_t nknown) {
    return r::c_put(s, [&](UperOut &c) { return r::put_index(c, index, nroot, ext != 0, nknown); });
}

uint32_t get_index_c(ASN1_Stream *s, uint32_t nroot, uint32_t ext, uint32_t nknown, uint32_t *unknown,
                     ASN1_Refusal *why) {
    bool u = false;
    const uint32_t v = r::c_call<UperIn, uint32_t>(
        s, why, [&](UperIn &c, uint32_t &i) { return r::get_index(c, nroot, ext != 0, nknown, i, u); });
    if (unknown != nullptr) *unknown = u ? 1u : 0u;
    return v;
}

}  // namespace

extern "C" {

// ---- constrained ----

ASN1_Refusal uper_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    return r::c_put(s, [&](UperOut &c) { return r::put_uint(c, value, lb, ub); });
}

uint64_t uper_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub, ASN1_Refusal *why) {
    return r::c_call<UperIn, uint64_t>(s, why, [&](UperIn &c, uint64_t &v) { return r::get_uint(c, lb, ub, v); });
}

ASN1_Refusal uper_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    return r::c_put(s, [&](UperOut &c) { return r::put_int(c, value, lb, ub); });
}

int64_t uper_get_int(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why) {
    return r::c_call<UperIn, int64_t>(s, why, [&](UperIn &c, int64_t &v) { return r::get_int(c, lb, ub, v); });
}

// ---- semi-constrained ----

ASN1_Refusal uper_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb) {
    return r::c_put(s, [&](UperOut &c) { return r::put_semi_uint(c, value, lb); });
}

uint64_t uper_get_semi_uint(ASN1_Stream *s, uint64_t lb, ASN1_Refusal *why) {
    return r::c_call<UperIn, uint64_t>(s, why, [&](UperIn &c, uint64_t &v) { return r::get_semi_uint(c, lb, v); });
}

ASN1_Refusal uper_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb) {
    return r::c_put(s, [&](UperOut &c) { return r::put_semi_int(c, value, lb); });
}

int64_t uper_get_semi_int(ASN1_Stream *s, int64_t lb, ASN1_Refusal *why) {
    return r::c_call<UperIn, int64_t>(s, why, [&](UperIn &c, int64_t &v) { return r::get_semi_int(c, lb, v); });
}

// ---- unconstrained and extensible ----

ASN1_Refusal uper_put_unconstrained_int(ASN1_Stream *s, int64_t value) {
    return r::c_put(s, [&](UperOut &c) { return r::put_unconstrained_int(c, value); });
}

int64_t uper_get_unconstrained_int(ASN1_Stream *s, ASN1_Refusal *why) {
    return r::c_call<UperIn, int64_t>(s, why, [&](UperIn &c, int64_t &v) { return r::get_unconstrained_int(c, v); });
}

ASN1_Refusal uper_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    return r::c_put(s, [&](UperOut &c) { return r::put_int_ext(c, value, lb, ub); });
}

int64_t uper_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why) {
    return r::c_call<UperIn, int64_t>(s, why, [&](UperIn &c, int64_t &v) { return r::get_int_ext(c, lb, ub, v); });
}

// ---- normally small number ----

ASN1_Refusal uper_put_small_number(ASN1_Stream *s, uint64_t value) {
    return r::c_put(s, [&](UperOut &c) { return r::put_small_number(c, value); });
}

uint64_t uper_get_small_number(ASN1_Stream *s, ASN1_Refusal *why) {
    return r::c_call<UperIn, uint64_t>(s, why, [&](UperIn &c, uint64_t &v) { return r::get_small_number(c, v); });
}

// ---- BOOLEAN, ENUMERATED, CHOICE ----

ASN1_Refusal uper_put_boolean(ASN1_Stream *s, uint32_t value) {
    return r::c_put(s, [&](UperOut &c) { return r::put_boolean(c, value != 0); });
}

uint32_t uper_get_boolean(ASN1_Stream *s, ASN1_Refusal *why) {
    return r::c_call<UperIn, uint32_t>(s, why, [&](UperIn &c, uint32_t &v) {
        bool b = false;
        const asn1::kernel::Why w = r::get_boolean(c, b);
        v = b ? 1u : 0u;
        return w;
    });
}

ASN1_Refusal uper_put_enumerated(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext, uint32_t nknown) {
    return put_index_c(s, index, nroot, ext, nknown);
}

uint32_t uper_get_enumerated(ASN1_Stream *s, uint32_t nroot, uint32_t ext, uint32_t nknown, uint32_t *unknown,
                             ASN1_Refusal *why) {
    return get_index_c(s, nroot, ext, nknown, unknown, why);
}

ASN1_Refusal uper_put_choice_index(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext, uint32_t nknown) {
    return put_index_c(s, index, nroot, ext, nknown);
}

uint32_t uper_get_choice_index(ASN1_Stream *s, uint32_t nroot, uint32_t ext, uint32_t nknown, uint32_t *unknown,
                               ASN1_Refusal *why) {
    return get_index_c(s, nroot, ext, nknown, unknown, why);
}

}  // extern "C"
