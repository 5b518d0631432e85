// Standard OER (X.696) numbers: length determinant, INTEGER, BOOLEAN, ENUMERATED and the
// quantity of SEQUENCE OF / SET OF: the rules of oer_rules.hpp that are compiled here, and
// the C functions. Strings are in oer_x696_string.cpp, SEQUENCE, CHOICE and open types in
// oer_x696_seq.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

namespace {

// Writes a determinant of the `n` value octets (1..8), then the low 8n bits of `v`.
Why put_counted(OerOut &c, std::uint64_t v, std::uint32_t n) noexcept {
    // The whole field, 1 + n octets, is checked before the first write, so a refusal for room
    // leaves no stray determinant behind. Since n is at most 8, its determinant is a single
    // short-form octet and can be written directly.
    if (!fits(c, 1u + n)) return Why::room;
    c.put_octet(n);
    c.put_be(v, n, 8u * n);
    return Why::none;
}

// A determinant and the value octets it counts, taken (the caller keeps the cursor only on
// acceptance), as the fewest octets of their value: a non-minimal form is malformed, or on
// a lenient cursor taken without its redundant leading octets. Refused: a bad determinant,
// a run past the room, a count of 0 (malformed).
Why take_counted(OerIn &c, bool is_signed, std::uint32_t &n, const std::uint8_t *&value) noexcept {
    const std::uint32_t avail = c.room();
    std::uint32_t len = 0, head = 0;
    // parse_length bounds the determinant by the room, so head cannot exceed avail once it
    // succeeds. That keeps the subtraction avail - head below from wrapping, and avoids head +
    // len, which could overflow for a large len.
    if (const Why w = parse_length(c.cursor(), avail, len, head, c.lenient()); w != Why::none) return w;
    if (len == 0) return Why::malformed;
    if (len > avail - head) return Why::room;
    const std::uint8_t *p = c.cursor() + head;
    // p and k are working copies that minimal_form may move past redundant leading octets on a
    // lenient cursor. With 02 00 05 read as unsigned, the caller then gets n = 1 and the octet 05.
    std::uint32_t k = len;
    if (!minimal_form(p, k, is_signed, c.lenient())) return Why::malformed;
    value = p;
    n = k;
    // Advances by the encoded len, not the trimmed k: the dropped leading octets are still part of
    // the field, and the next read must start after them.
    advance(c, head + len);
    return Why::none;
}

}  // namespace

// A length below 128 takes one octet; a longer one takes 0x80 | N and then N length octets. For
// 300 that is 82 01 2C, and octets becomes 3. octets is set only on success.
Why put_length_determinant(OerOut &c, std::uint32_t len, std::uint32_t &octets) noexcept {
    const std::uint32_t n = length_octets(len);
    if (!fits(c, n)) return Why::room;
    if (n == 1) {
        c.put_octet(len);
    } else {
        // store_length writes straight through the pointer with no bound check of its own and does
        // not move the cursor, so it depends on the fits test above and needs the advance after
        // it.
        store_length(c.cursor(), len);
        advance(c, n);
    }
    octets = n;
    return Why::none;
}

Why get_length_determinant(OerIn &c, std::uint32_t &len, std::uint32_t &octets) noexcept {
    if (const Why w = parse_length(c.cursor(), c.room(), len, octets, c.lenient()); w != Why::none) return w;
    advance(c, octets);
    return Why::none;
}

// The sign of lb, not of v, picks the form, because the reader knows only lb. 200 with lb = 0 is
// unsigned, 01 C8; with lb = -1 it is two's complement and needs a leading sign octet, 02 00 C8.
Why put_semi_int(OerOut &c, std::int64_t v, std::int64_t lb) noexcept {
    if (v < lb) return Why::constraint;
    const auto u = static_cast<std::uint64_t>(v);
    return put_counted(c, u, lb >= 0 ? unsigned_octets(u) : signed_octets(v));
}

Why get_semi_int(OerIn &c, std::int64_t lb, std::int64_t &v) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    // The signedness passed here must follow the same lb test as put_semi_int. take_counted has
    // already moved the cursor when a later check refuses, so those refusals rely on the caller to
    // discard the move.
    if (const Why w = take_counted(c, lb < 0, n, p); w != Why::none) return w;
    if (n > 8) return Why::constraint;  // more than 64 bits
    std::int64_t x;
    if (lb >= 0) {
        const std::uint64_t u = load_uint(p, n);
        // Eight unsigned octets can hold values that int64_t cannot. They are refused here, since
        // the cast would turn them negative.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return Why::constraint;
        x = static_cast<std::int64_t>(u);
    } else {
        x = load_int(p, n);
    }
    if (x < lb) return Why::constraint;
    v = x;
    return Why::none;
}

// lb is only a range check and is not subtracted from the value: 7 with lb = 5 is written as 01
// 07.
Why put_semi_uint(OerOut &c, std::uint64_t v, std::uint64_t lb) noexcept {
    if (v < lb) return Why::constraint;
    return put_counted(c, v, unsigned_octets(v));
}

Why get_semi_uint(OerIn &c, std::uint64_t lb, std::uint64_t &v) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, false, n, p); w != Why::none) return w;
    // Must come before load_uint, which takes 1 to 8 octets; a larger n would make its shift count
    // wrap. n is the trimmed count, so on a lenient cursor a longer field with redundant zeros can
    // still pass.
    if (n > 8) return Why::constraint;
    const std::uint64_t u = load_uint(p, n);
    if (u < lb) return Why::constraint;
    v = u;
    return Why::none;
}

// The sign bit must fit in the counted octets: 127 is 01 7F, 128 is 02 00 80 and -128 is 01 80.
Why put_unconstrained_int(OerOut &c, std::int64_t v) noexcept {
    return put_counted(c, static_cast<std::uint64_t>(v), signed_octets(v));
}

Why get_unconstrained_int(OerIn &c, std::int64_t &v) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, true, n, p); w != Why::none) return w;
    if (n > 8) return Why::constraint;
    v = load_int(p, n);
    return Why::none;
}

// Values 0 to 127 are their own single octet. Others set the top bit of the first octet and put
// the count of two's complement octets in its low bits: 128 becomes 82 00 80 and -1 becomes 81 FF.
Why put_enumerated_any(OerOut &c, std::int64_t v) noexcept {
    if (v >= 0 && v < 0x80) {
        if (!fits(c, 1)) return Why::room;
        c.put_octet(static_cast<std::uint32_t>(v));
        return Why::none;
    }
    const std::uint32_t n = signed_octets(v);
    if (!fits(c, 1u + n)) return Why::room;
    c.put_octet(0x80u | n);
    c.put_be(static_cast<std::uint64_t>(v), n, 8u * n);
    return Why::none;
}

Why get_enumerated_any(OerIn &c, std::int64_t &v) noexcept {
    const std::uint32_t avail = c.room();
    if (avail == 0) return Why::room;
    const std::uint8_t *p = c.cursor();
    if ((p[0] & 0x80u) == 0) {
        v = p[0];
        advance(c, 1);
        return Why::none;
    }
    const std::uint32_t len = p[0] & 0x7fu;
    if (len == 0) return Why::malformed;
    // The first octet uses one of the avail octets, so len must be strictly less than avail.
    if (len >= avail) return Why::room;
    const std::uint8_t *q = p + 1;
    std::uint32_t n = len;
    if (!minimal_form(q, n, true, c.lenient())) return Why::malformed;
    if (n > 8) return Why::constraint;
    const std::int64_t x = load_int(q, n);
    // 81 05 has minimal value octets yet is still not the shortest encoding of 5, so minimal_form
    // alone does not catch it. A lenient cursor accepts it as 5.
    if (x >= 0 && x < 0x80 && !c.lenient()) return Why::malformed;  // the one-octet form carries it
    v = x;
    // The cursor moves only after the last check, and by the original len, so trimmed octets are
    // passed over too.
    advance(c, 1u + len);
    return Why::none;
}

// The quantity is an unsigned counted number, not a length determinant: 300 is 02 01 2C, and 0
// still takes a value octet, 01 00.
Why put_count_any(OerOut &c, std::uint32_t n) noexcept { return put_counted(c, n, unsigned_octets(n)); }

Why get_count_any(OerIn &c, std::uint32_t &count) noexcept {
    std::uint32_t n = 0;
    const std::uint8_t *p = nullptr;
    if (const Why w = take_counted(c, false, n, p); w != Why::none) return w;
    if (n > 4) return Why::constraint;  // more than 32 bits
    count = static_cast<std::uint32_t>(load_uint(p, n));
    return Why::none;
}

}  // namespace asn1::oer_rules

namespace rules = asn1::oer_rules;
using asn1::kernel::Keep;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using asn1::kernel::run_on;
using rules::c_read;
using rules::c_write;
using rules::usable;

extern "C" {

// ---- length determinant ----
uint32_t oer_put_length_determinant(ASN1_Stream *s, uint32_t length, ASN1_Refusal *why) {
    uint32_t n = 0;
    const ASN1_Refusal r = c_write(s, [&](OerOut &c) { return rules::put_length_determinant(c, length, n); });
    if (why != nullptr) *why = r;
    // 0 is unambiguous as a refusal, because an accepted determinant takes at least one octet.
    return r == ASN1_ACCEPTED ? n : 0;
}
uint32_t oer_get_length_determinant(ASN1_Stream *s, uint32_t *length, ASN1_Refusal *why) {
    uint32_t len = 0, n = 0;
    // Decoding goes into locals, so *length is left untouched on refusal. A decoded length of 0
    // still returns a nonzero octet count.
    if (!c_read(s, why, [&](OerIn &c) { return rules::get_length_determinant(c, len, n); })) return 0;
    if (length != nullptr) *length = len;
    return n;
}

// ---- INTEGER, constrained: fixed size ----
ASN1_Refusal oer_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    return c_write(s, [&](OerOut &c) { return rules::put_int(c, value, lb, ub); });
}
// A refusal returns 0, which can also be a decoded value; callers that must tell them apart need
// the reason from why. The same holds for the other value readers below.
int64_t oer_get_int(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why) {
    int64_t v = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_int(c, lb, ub, v); }) ? v : 0;
}
ASN1_Refusal oer_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    return c_write(s, [&](OerOut &c) { return rules::put_uint(c, value, lb, ub); });
}
uint64_t oer_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub, ASN1_Refusal *why) {
    uint64_t v = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_uint(c, lb, ub, v); }) ? v : 0;
}

// ---- INTEGER, semi-constrained and unconstrained: length and the fewest octets ----
ASN1_Refusal oer_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb) {
    return c_write(s, [&](OerOut &c) { return rules::put_semi_int(c, value, lb); });
}
int64_t oer_get_semi_int(ASN1_Stream *s, int64_t lb, ASN1_Refusal *why) {
    int64_t v = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_semi_int(c, lb, v); }) ? v : 0;
}
ASN1_Refusal oer_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb) {
    return c_write(s, [&](OerOut &c) { return rules::put_semi_uint(c, value, lb); });
}
uint64_t oer_get_semi_uint(ASN1_Stream *s, uint64_t lb, ASN1_Refusal *why) {
    uint64_t v = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_semi_uint(c, lb, v); }) ? v : 0;
}
ASN1_Refusal oer_put_unconstrained_int(ASN1_Stream *s, int64_t value) {
    return c_write(s, [&](OerOut &c) { return rules::put_unconstrained_int(c, value); });
}
int64_t oer_get_unconstrained_int(ASN1_Stream *s, ASN1_Refusal *why) {
    int64_t v = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_unconstrained_int(c, v); }) ? v : 0;
}
// An extensible constraint is not OER-visible (X.696 8.2.2): the unconstrained form, and
// any value is allowed.
ASN1_Refusal oer_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    (void)lb;
    (void)ub;
    return oer_put_unconstrained_int(s, value);
}
// Pairs with oer_put_int_ext, so the counted form is read whatever the bounds. The result may lie
// outside lb..ub, and a caller that cares must compare it itself.
int64_t oer_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why) {
    (void)lb;
    (void)ub;
    return oer_get_unconstrained_int(s, why);
}

// ---- BOOLEAN ----
ASN1_Refusal oer_put_boolean(ASN1_Stream *s, uint32_t value) {
    return c_write(s, [&](OerOut &c) { return rules::put_boolean(c, value != 0); });
}
uint32_t oer_get_boolean(ASN1_Stream *s, ASN1_Refusal *why) {
    bool v = false;
    // && binds tighter than ?:, so a refusal and a decoded FALSE both give 0.
    return c_read(s, why, [&](OerIn &c) { return rules::get_boolean(c, v); }) && v ? 1u : 0u;
}

// ---- ENUMERATED (X.696 11) ----
ASN1_Refusal oer_put_enumerated(ASN1_Stream *s, int64_t value) {
    return c_write(s, [&](OerOut &c) { return rules::put_enumerated(c, value); });
}
int64_t oer_get_enumerated(ASN1_Stream *s, ASN1_Refusal *why) {
    int64_t v = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_enumerated(c, v); }) ? v : 0;
}

// ---- quantity of SEQUENCE OF / SET OF (X.696 17) ----
ASN1_Refusal oer_put_count(ASN1_Stream *s, uint32_t n) {
    return c_write(s, [&](OerOut &c) { return rules::put_count(c, n); });
}
uint32_t oer_get_count(ASN1_Stream *s, ASN1_Refusal *why) {
    uint32_t n = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_count(c, n); }) ? n : 0;
}

// ---- end of a complete encoding ----
ASN1_Refusal oer_get_end(ASN1_Stream *s) {
    // Tested before OerIn is built, because building it dereferences s. There is no value to
    // return here, so the reason itself is the result.
    if (!usable(s)) return ASN1_ARGUMENT;
    return asn1::kernel::c_reason(run_on<Keep::accepted>(*s, OerIn(*s), [](OerIn &c) { return rules::get_end(c); }));
}

}  // extern "C"
