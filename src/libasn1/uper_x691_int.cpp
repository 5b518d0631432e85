// Standard unaligned PER whole numbers: constrained, semi-constrained, unconstrained and
// extensible INTEGER, the normally small number, BOOLEAN, ENUMERATED and CHOICE indexes.
// Lengths, strings and sequences are in uper_x691_length.cpp, _string.cpp and _seq.cpp.
#include "uper_x691_detail.h"

using namespace asn1_detail;

namespace {

// value - lb over lb..ub in uint64, so that a range of 2^64 values needs no wider type.
void put_offset(ASN1_Stream *s, uint64_t off, uint64_t span) { uper_put_bits_stream(s, off, range_bits(span)); }

// Reads an offset over 0..span on `t`; false when it lies above span.
bool get_offset(ASN1_Stream *t, uint64_t span, uint64_t &off) {
    off = uper_get_bits_stream(t, range_bits(span));
    return t->error == 0 && off <= span;
}

// A length octet (1..8 octets follow, so always the one-octet form) and `octets`
// octets of `v`.
uint32_t octets_bits(uint32_t octets) { return 8 + 8 * octets; }

void put_octets(ASN1_Stream *s, uint64_t v, uint32_t octets) {
    uper_put_bits_stream(s, octets, 8);
    uper_put_bits_stream(s, v, 8 * octets);
}

// Reads a length of 1..8 octets and that many octets; the callers check that no fewer
// octets would have held the value.
bool get_octets(ASN1_Stream *t, uint64_t &v, uint32_t &octets) {
    uint32_t len;
    bool more;
    if (!get_part_header(t, len, more)) return false;
    if (more || len == 0 || len > 8) return false;
    v = uper_get_bits_stream(t, 8 * len);
    octets = len;
    return t->error == 0;
}

void put_semi(ASN1_Stream *s, uint64_t off) {
    const uint32_t k = unsigned_octets(off);
    if (!uper_fits(s, octets_bits(k))) return refuse<void>(s);
    put_octets(s, off, k);
}

// Semi-constrained offset: a leading 00 octet is refused (not the fewest octets).
bool get_semi(ASN1_Stream *t, uint64_t &off) {
    uint32_t k;
    if (!get_octets(t, off, k)) return false;
    return unsigned_octets(off) == k;
}

void put_unconstrained(ASN1_Stream *s, int64_t v) {
    const uint32_t k = signed_octets(v);
    if (!uper_fits(s, octets_bits(k))) return refuse<void>(s);
    put_octets(s, static_cast<uint64_t>(v), k);
}

// Two's-complement value: sign-extended from 8k bits; an octet that only repeats the
// sign is refused (not the fewest octets).
bool get_unconstrained(ASN1_Stream *t, int64_t &v) {
    uint64_t raw;
    uint32_t k;
    if (!get_octets(t, raw, k)) return false;
    const uint32_t sh = 64 - 8 * k;
    v = static_cast<int64_t>(raw << sh) >> sh;  // arithmetic shift of a signed value (C++20)
    return signed_octets(v) == k;
}

// Normally small non-negative whole number (X.691 11.6).
uint64_t small_bits(uint64_t v) { return v < 64 ? 7u : 1u + octets_bits(unsigned_octets(v)); }

void put_small(ASN1_Stream *s, uint64_t v) {
    if (v < 64) return uper_put_bits_stream(s, v, 7);
    uper_put_bits_stream(s, 1, 1);
    put_octets(s, v, unsigned_octets(v));
}

// The long form must carry a value of 64 or more: below that the short form is the one.
bool get_small(ASN1_Stream *t, uint64_t &v) {
    const uint64_t flag = uper_get_bits_stream(t, 1);
    if (t->error != 0) return false;
    if (flag == 0) {
        v = uper_get_bits_stream(t, 6);
        return t->error == 0;
    }
    return get_semi(t, v) && v >= 64;
}

// Index of an ENUMERATED item or CHOICE alternative (X.691 14, 23).
void put_index(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext) {
    if (nroot == 0 || (ext == 0 && index >= nroot)) return refuse<void>(s);
    const uint32_t root_bits = range_bits(nroot - 1u);
    if (ext == 0) {
        if (!uper_fits(s, root_bits)) return refuse<void>(s);
        return uper_put_bits_stream(s, index, root_bits);
    }
    const bool outside = index >= nroot;
    if (!uper_fits(s, 1 + (outside ? small_bits(index - nroot) : root_bits))) return refuse<void>(s);
    uper_put_bits_stream(s, outside ? 1u : 0u, 1);
    if (outside)
        put_small(s, index - nroot);
    else
        uper_put_bits_stream(s, index, root_bits);
}

uint32_t get_index(ASN1_Stream *s, uint32_t nroot, uint32_t ext) {
    if (nroot == 0) return refuse(s);
    const Mark m(s);
    const bool outside = ext != 0 && uper_get_bits_stream(s, 1) != 0;
    uint64_t v;
    if (s->error != 0) return m.refuse(s);
    if (outside) {
        if (!get_small(s, v) || v > UINT32_MAX - nroot) return m.refuse(s);
        v += nroot;
    } else if (!get_offset(s, nroot - 1u, v)) {
        return m.refuse(s);
    }
    m.accept(s);
    return static_cast<uint32_t>(v);
}

}  // namespace

extern "C" {

// ---- constrained ----

void uper_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    if (s == nullptr) return;
    if (lb > ub || value < lb || value > ub) return refuse<void>(s);
    const uint64_t span = ub - lb;
    if (!uper_fits(s, range_bits(span))) return refuse<void>(s);
    put_offset(s, value - lb, span);
}

uint64_t uper_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub) {
    if (s == nullptr) return 0;
    if (lb > ub) return refuse<uint64_t>(s);
    const Mark m(s);
    uint64_t off;
    if (!get_offset(s, ub - lb, off)) return m.refuse<uint64_t>(s);
    m.accept(s);
    return lb + off;
}

void uper_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (s == nullptr) return;
    if (lb > ub || value < lb || value > ub) return refuse<void>(s);
    const uint64_t span = static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb);
    if (!uper_fits(s, range_bits(span))) return refuse<void>(s);
    put_offset(s, static_cast<uint64_t>(value) - static_cast<uint64_t>(lb), span);
}

int64_t uper_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) {
    if (s == nullptr) return 0;
    if (lb > ub) return refuse<int64_t>(s);
    const Mark m(s);
    uint64_t off;
    if (!get_offset(s, static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb), off)) return m.refuse<int64_t>(s);
    m.accept(s);
    return static_cast<int64_t>(static_cast<uint64_t>(lb) + off);  // modular (C++20), inside lb..ub
}

// ---- semi-constrained ----

void uper_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb) {
    if (s == nullptr) return;
    if (value < lb) return refuse<void>(s);
    put_semi(s, value - lb);
}

uint64_t uper_get_semi_uint(ASN1_Stream *s, uint64_t lb) {
    if (s == nullptr) return 0;
    const Mark m(s);
    uint64_t off;
    if (!get_semi(s, off) || off > UINT64_MAX - lb) return m.refuse<uint64_t>(s);
    m.accept(s);
    return lb + off;
}

void uper_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb) {
    if (s == nullptr) return;
    if (value < lb) return refuse<void>(s);
    put_semi(s, static_cast<uint64_t>(value) - static_cast<uint64_t>(lb));
}

int64_t uper_get_semi_int(ASN1_Stream *s, int64_t lb) {
    if (s == nullptr) return 0;
    const Mark m(s);
    uint64_t off;
    // INT64_MAX - lb, computed modulo 2^64: exact, since it lies in 0..2^64 - 1.
    const uint64_t most = static_cast<uint64_t>(INT64_MAX) - static_cast<uint64_t>(lb);
    if (!get_semi(s, off) || off > most) return m.refuse<int64_t>(s);
    m.accept(s);
    return static_cast<int64_t>(static_cast<uint64_t>(lb) + off);
}

// ---- unconstrained and extensible ----

void uper_put_unconstrained_int(ASN1_Stream *s, int64_t value) {
    if (s == nullptr) return;
    put_unconstrained(s, value);
}

int64_t uper_get_unconstrained_int(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    const Mark m(s);
    int64_t v;
    if (!get_unconstrained(s, v)) return m.refuse<int64_t>(s);
    m.accept(s);
    return v;
}

void uper_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (s == nullptr) return;
    if (lb > ub) return refuse<void>(s);
    if (value >= lb && value <= ub) {
        const uint64_t span = static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb);
        if (!uper_fits(s, 1 + range_bits(span))) return refuse<void>(s);
        uper_put_bits_stream(s, 0, 1);
        return put_offset(s, static_cast<uint64_t>(value) - static_cast<uint64_t>(lb), span);
    }
    if (!uper_fits(s, 1 + octets_bits(signed_octets(value)))) return refuse<void>(s);
    uper_put_bits_stream(s, 1, 1);
    put_unconstrained(s, value);
}

// A value inside lb..ub that comes with the extension bit set is refused: the writer
// must use the root form for it.
int64_t uper_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub) {
    if (s == nullptr) return 0;
    if (lb > ub) return refuse<int64_t>(s);
    const Mark m(s);
    const uint64_t flag = uper_get_bits_stream(s, 1);
    if (s->error != 0) return m.refuse<int64_t>(s);
    int64_t v;
    if (flag == 0) {
        uint64_t off;
        if (!get_offset(s, static_cast<uint64_t>(ub) - static_cast<uint64_t>(lb), off)) return m.refuse<int64_t>(s);
        v = static_cast<int64_t>(static_cast<uint64_t>(lb) + off);
    } else if (!get_unconstrained(s, v) || (v >= lb && v <= ub)) {
        return m.refuse<int64_t>(s);
    }
    m.accept(s);
    return v;
}

// ---- normally small number ----

void uper_put_small_number(ASN1_Stream *s, uint64_t value) {
    if (s == nullptr) return;
    if (!uper_fits(s, small_bits(value))) return refuse<void>(s);
    put_small(s, value);
}

uint64_t uper_get_small_number(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    const Mark m(s);
    uint64_t v;
    if (!get_small(s, v)) return m.refuse<uint64_t>(s);
    m.accept(s);
    return v;
}

// ---- BOOLEAN, ENUMERATED, CHOICE ----

void uper_put_boolean(ASN1_Stream *s, uint32_t value) {
    if (s == nullptr) return;
    uper_put_bits_stream(s, value != 0 ? 1u : 0u, 1);
}

uint32_t uper_get_boolean(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    return static_cast<uint32_t>(uper_get_bits_stream(s, 1));
}

void uper_put_enumerated(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return;
    put_index(s, index, nroot, ext);
}

uint32_t uper_get_enumerated(ASN1_Stream *s, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_index(s, nroot, ext);
}

void uper_put_choice_index(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return;
    put_index(s, index, nroot, ext);
}

uint32_t uper_get_choice_index(ASN1_Stream *s, uint32_t nroot, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_index(s, nroot, ext);
}

}  // extern "C"
