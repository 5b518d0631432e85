// Standard unaligned PER whole numbers: constrained, semi-constrained, unconstrained and
// extensible INTEGER, the normally small number, BOOLEAN, ENUMERATED and CHOICE indexes.
// The rules are in uper_rules.hpp; lengths, strings and sequences in uper_x691_length.cpp,
// _string.cpp and _seq.cpp.
#include "uper_rules.hpp"

namespace r = asn1::uper_rules;
using asn1::kernel::UperIn;
using asn1::kernel::UperOut;

extern "C" {

// ---- constrained ----

void uper_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    // There is no record to raise an error in when the stream is null, so the call is a silent
    // no-op. The same test opens every function here, before the stream is used.
    if (s == nullptr) return;
    // What goes out is the offset from lb, in just enough bits for the span. Value 13 in 10..20
    // has offset 3 and span 10, hence four bits, 0011; with lb equal to ub no bits are needed.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_uint(c, value, lb, ub); });
}

uint64_t uper_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub) {
    if (s == nullptr) return 0;
    // The rule fills this local and it is handed out only on success, so nothing left in it by a
    // refused read reaches the caller.
    uint64_t v = 0;
    // 0 is also a valid value when lb is 0, so the result alone does not tell a refusal from a
    // decoded 0.
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_uint(c, lb, ub, v); })
               ? v
               : 0;
}

void uper_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (s == nullptr) return;
    // Signed bounds still give a non-negative offset: -3 in -5..2 is offset 2 of span 7, written
    // as 010.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_int(c, value, lb, ub); });
}

int64_t uper_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) {
    if (s == nullptr) return 0;
    int64_t v = 0;
    // A refusal gives 0 even when the range leaves 0 out, as 5..9 does, so the result can then lie
    // outside lb..ub.
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_int(c, lb, ub, v); })
               ? v
               : 0;
}

// ---- semi-constrained ----

void uper_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb) {
    if (s == nullptr) return;
    // Without an upper bound the field has no fixed width, so the offset follows a length in
    // octets. Value 300 with lb 45 has offset 255 and becomes 01 FF (hex); with lb 0 it needs two
    // octets, 02 01 2C.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_semi_uint(c, value, lb); });
}

uint64_t uper_get_semi_uint(ASN1_Stream *s, uint64_t lb) {
    if (s == nullptr) return 0;
    uint64_t v = 0;
    // Only the offset is in the encoding, so lb must match the writer's: 01 FF read with lb 45 is
    // 300, but with lb 0 it is 255.
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_semi_uint(c, lb, v); })
               ? v
               : 0;
}

void uper_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb) {
    if (s == nullptr) return;
    // The offset is unsigned even though value and lb are signed, so it needs no sign bit: -1 with
    // lb -129 is offset 128, written as 01 80.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_semi_int(c, value, lb); });
}

int64_t uper_get_semi_int(ASN1_Stream *s, int64_t lb) {
    if (s == nullptr) return 0;
    int64_t v = 0;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_semi_int(c, lb, v); })
               ? v
               : 0;
}

// ---- unconstrained and extensible ----

void uper_put_unconstrained_int(ASN1_Stream *s, int64_t value) {
    if (s == nullptr) return;
    // Here the contents are two's complement, so the top bit is a sign. 127 fits one octet, 01 7F,
    // while 128 needs a leading zero octet, 02 00 80.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_unconstrained_int(c, value); });
}

int64_t uper_get_unconstrained_int(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    int64_t v = 0;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_unconstrained_int(c, v); })
               ? v
               : 0;
}

void uper_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (s == nullptr) return;
    // One bit first says whether the value is outside the root range. In 0..7, value 5 is 0 then
    // 101; value 9 is 1 followed by the unconstrained form, 01 09.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_int_ext(c, value, lb, ub); });
}

int64_t uper_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub) {
    if (s == nullptr) return 0;
    int64_t v = 0;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_int_ext(c, lb, ub, v); })
               ? v
               : 0;
}

// ---- normally small number ----

void uper_put_small_number(ASN1_Stream *s, uint64_t value) {
    if (s == nullptr) return;
    // Values up to 63 take a 0 bit and six bits, so 5 is 0 000101. From 64 on, a 1 bit leads to
    // the semi-constrained form with bound 0.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_small_number(c, value); });
}

uint64_t uper_get_small_number(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    uint64_t v = 0;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_small_number(c, v); })
               ? v
               : 0;
}

// ---- BOOLEAN, ENUMERATED, CHOICE ----

void uper_put_boolean(ASN1_Stream *s, uint32_t value) {
    if (s == nullptr) return;
    // Any nonzero value counts as true, so 2 and 1 give the same single bit.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_boolean(c, value != 0); });
}

uint32_t uper_get_boolean(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    bool v = false;
    // Both the read and the decoded bit must be true for 1; a refusal and an encoded FALSE both
    // return 0.
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_boolean(c, v); }) &&
                   v
               ? 1u
               : 0u;
}

void uper_put_enumerated(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return;
    // Any nonzero ext makes the type extensible. With nroot 3 and ext 0, index 2 takes two bits,
    // 10.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_index(c, index, nroot, ext != 0); });
}

uint32_t uper_get_enumerated(ASN1_Stream *s, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return 0;
    uint32_t v = 0;
    // Index 0 names the first item, so a returned 0 may be that item or a refusal.
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_index(c, nroot, ext != 0, v); })
               ? v
               : 0;
}

void uper_put_choice_index(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return;
    // Shares its rule with ENUMERATED, so equal arguments give equal bits. Only the index is
    // passed; the chosen alternative has to be written separately after it.
    r::run_all_or_nothing<UperOut>(
        s, [&](UperOut & c) __attribute__((always_inline)) { return r::put_index(c, index, nroot, ext != 0); });
}

uint32_t uper_get_choice_index(ASN1_Stream *s, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return 0;
    uint32_t v = 0;
    return r::run_all_or_nothing<UperIn>(
               s, [&](UperIn & c) __attribute__((always_inline)) { return r::get_index(c, nroot, ext != 0, v); })
               ? v
               : 0;
}

}  // extern "C"
