// Standard OER (X.696) numbers: length determinant, INTEGER, BOOLEAN, ENUMERATED and the
// quantity of SEQUENCE OF / SET OF, as C functions over the rules of oer_rules.hpp. Strings
// are in oer_x696_string.cpp, SEQUENCE, CHOICE and open types in oer_x696_seq.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace rules = asn1::oer_rules;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using rules::run;
using rules::usable;

extern "C" {

// ---- length determinant ----

uint32_t oer_put_length_determinant(ASN1_Stream *s, uint32_t length) {
    // This guard has to stand before `*s` is formed in the call below. An unusable record gives 0,
    // the same result as a refused write.
    if (!usable(s)) return 0;
    uint32_t n = 0;
    // The rule stores its result in `n` through the lambda's reference capture. `n` counts only
    // when `run` accepts, so a refusal after `n` was set still returns 0.
    return run<OerOut>(*s, [&](OerOut &c) { return rules::put_length_determinant(c, length, n); }) ? n : 0;
}

uint32_t oer_get_length_determinant(ASN1_Stream *s, uint32_t *length) {
    if (!usable(s)) return 0;
    // Decoding goes into locals first, so a refused read leaves the caller's `*length` as it was.
    uint32_t len = 0, n = 0;
    if (!run<OerIn>(*s, [&](OerIn &c) { return rules::get_length_determinant(c, len, n); })) return 0;
    if (length != nullptr) *length = len;
    return n;
}

// ---- INTEGER, constrained: fixed size ----

void oer_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (!usable(s)) return;
    // The outcome of `run` is dropped, so the return tells the caller nothing about a refusal. The
    // field has no length on the wire: the reader must pass the same bounds, since 0..255 takes
    // one octet and 0..256 takes two.
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_int(c, value, lb, ub); });
}

int64_t oer_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) {
    if (!usable(s)) return 0;
    int64_t v = 0;
    // A refusal gives 0 whatever the bounds are. With 5..10 that lies outside the range, but with
    // -5..5 it looks like a decoded zero.
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_int(c, lb, ub, v); }) ? v : 0;
}

// The unsigned pair takes bounds and values above INT64_MAX, such as an upper bound of 2^64 - 1,
// which the signed pair cannot carry.
void oer_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    if (!usable(s)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_uint(c, value, lb, ub); });
}

uint64_t oer_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub) {
    if (!usable(s)) return 0;
    uint64_t v = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_uint(c, lb, ub, v); }) ? v : 0;
}

// ---- INTEGER, semi-constrained and unconstrained: length and the fewest octets ----

void oer_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb) {
    if (!usable(s)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_semi_int(c, value, lb); });
}

int64_t oer_get_semi_int(ASN1_Stream *s, int64_t lb) {
    if (!usable(s)) return 0;
    int64_t v = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_semi_int(c, lb, v); }) ? v : 0;
}

void oer_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb) {
    if (!usable(s)) return;
    // With a lower bound of 0 or more the content is unsigned: 200 needs the one octet C8, where
    // the unconstrained signed form needs 00 C8. A reader of the other form would therefore get
    // another number.
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_semi_uint(c, value, lb); });
}

uint64_t oer_get_semi_uint(ASN1_Stream *s, uint64_t lb) {
    if (!usable(s)) return 0;
    uint64_t v = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_semi_uint(c, lb, v); }) ? v : 0;
}

void oer_put_unconstrained_int(ASN1_Stream *s, int64_t value) {
    if (!usable(s)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_unconstrained_int(c, value); });
}

int64_t oer_get_unconstrained_int(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    int64_t v = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_unconstrained_int(c, v); }) ? v : 0;
}

// An extensible constraint is not OER-visible (X.696 8.2.2): the unconstrained form, and
// any value is allowed.
void oer_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    (void)lb;
    (void)ub;
    // The bounds have no effect: 300 with 0..255 is passed on like any other value. The record is
    // tested in the called function.
    oer_put_unconstrained_int(s, value);
}

int64_t oer_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub) {
    (void)lb;
    (void)ub;
    // The result is not compared with the bounds, so a caller may receive 300 for 0..255.
    return oer_get_unconstrained_int(s);
}

// ---- BOOLEAN ----

void oer_put_boolean(ASN1_Stream *s, uint32_t value) {
    if (!usable(s)) return;
    // The comparison makes 2 or 0x100 count as true, just as 1 does.
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_boolean(c, value != 0); });
}

uint32_t oer_get_boolean(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    bool v = false;
    // `&&` binds tighter than `?:`, so `v` is looked at only after an accepted read. A decoded
    // FALSE and a refusal both return 0.
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_boolean(c, v); }) && v ? 1u : 0u;
}

// ---- ENUMERATED (X.696 11) ----

void oer_put_enumerated(ASN1_Stream *s, int64_t value) {
    if (!usable(s)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_enumerated(c, value); });
}

int64_t oer_get_enumerated(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    int64_t v = 0;
    // No list of enumerators is passed in, so telling a known value from an unknown one is left to
    // the caller.
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_enumerated(c, v); }) ? v : 0;
}

// ---- quantity of SEQUENCE OF / SET OF (X.696 17) ----

void oer_put_count(ASN1_Stream *s, uint32_t n) {
    if (!usable(s)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_count(c, n); });
}

uint32_t oer_get_count(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    uint32_t n = 0;
    // An empty list and a refused read both give 0, so a loop over the result runs no rounds in
    // either case.
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_count(c, n); }) ? n : 0;
}

}  // extern "C"
