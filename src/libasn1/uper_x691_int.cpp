// Standard unaligned PER whole numbers: constrained, semi-constrained, unconstrained and
// extensible INTEGER, the normally small number, BOOLEAN, ENUMERATED and CHOICE indexes.
// The rules are in uper_rules.hpp; lengths, strings and sequences in uper_x691_length.cpp,
// _string.cpp and _seq.cpp.
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::range_bits;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;
using asn1::kernel::Why;

namespace {

// A reader given no usable record: refused as argument, no flag set.
uint64_t unusable(ASN1_Refusal *why) {
    r::c_tell(why, ASN1_ARGUMENT);
    return 0;
}
// A reader refusing its arguments: the flag set, the reason told, 0 returned.
uint64_t refused(ASN1_Stream *s, ASN1_Refusal *why, Why w) {
    r::c_tell(why, r::c_refuse(s, w));
    return 0;
}

// ENUMERATED and CHOICE indexes are the same rule (X.691 14 and 23).
// An index of a type that is not extensible is one constrained field (the direct path); the
// extensible ones, and every refusal, go through the rule.
ASN1_Refusal put_index_c(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext, uint32_t nknown) {
    if (ext == 0 && index < nroot && r::c_bound(s)) return r::c_put_field(s, index, range_bits(nroot - 1u));
    return r::c_put(s, [&](UperOut &c) { return r::put_index(c, index, nroot, ext != 0, nknown); });
}

uint32_t get_index_c(ASN1_Stream *s, uint32_t nroot, uint32_t ext, uint32_t nknown, uint32_t *unknown,
                     ASN1_Refusal *why) {
    if (ext == 0 && nroot != 0 && r::c_bound(s)) {
        if (unknown != nullptr) *unknown = 0;
        return static_cast<uint32_t>(r::c_get_number(s, range_bits(nroot - 1u), nroot - 1u, 0, why));
    }
    bool u = false;
    const uint32_t v = r::c_call<UperIn, uint32_t>(
        s, why, [&](UperIn &c, uint32_t &i) { return r::get_index(c, nroot, ext != 0, nknown, i, u); });
    if (unknown != nullptr) *unknown = u ? 1u : 0u;
    return v;
}

}  // namespace

extern "C" {

// ---- constrained ----

// One field each (the direct path); the refusals of their arguments are made here.

ASN1_Refusal uper_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    if (!r::c_bound(s)) return ASN1_ARGUMENT;
    if (lb > ub) return r::c_refuse(s, Why::argument);
    if (value < lb || value > ub) return r::c_refuse(s, Why::constraint);
    return r::c_put_field(s, value - lb, range_bits(ub - lb));
}

uint64_t uper_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub, ASN1_Refusal *why) {
    if (!r::c_bound(s)) return unusable(why);
    if (lb > ub) return refused(s, why, Why::argument);
    return r::c_get_number(s, range_bits(ub - lb), ub - lb, lb, why);
}

// value - lb over lb..ub in uint64, so that a range of 2^64 values needs no wider type.
ASN1_Refusal uper_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (!r::c_bound(s)) return ASN1_ARGUMENT;
    if (lb > ub) return r::c_refuse(s, Why::argument);
    if (value < lb || value > ub) return r::c_refuse(s, Why::constraint);
    return r::c_put_field(s, static_cast<uint64_t>(value) - static_cast<uint64_t>(lb),
                          range_bits(static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb)));
}

int64_t uper_get_int(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why) {
    if (!r::c_bound(s)) return static_cast<int64_t>(unusable(why));
    if (lb > ub) return static_cast<int64_t>(refused(s, why, Why::argument));
    const uint64_t span = static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb);
    // modular (C++20), inside lb..ub
    return static_cast<int64_t>(r::c_get_number(s, range_bits(span), span, static_cast<uint64_t>(lb), why));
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
    if (!r::c_bound(s)) return ASN1_ARGUMENT;
    return r::c_put_bit(s, value != 0 ? 1u : 0u);
}

uint32_t uper_get_boolean(ASN1_Stream *s, ASN1_Refusal *why) {
    if (!r::c_bound(s)) return static_cast<uint32_t>(unusable(why));
    return r::c_get_bit(s, why);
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
