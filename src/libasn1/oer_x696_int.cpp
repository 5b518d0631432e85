// Standard OER (X.696) numbers: length determinant, INTEGER, BOOLEAN, ENUMERATED and the
// quantity of SEQUENCE OF / SET OF. Strings are in oer_x696_string.cpp, SEQUENCE, CHOICE
// and open types in oer_x696_seq.cpp.
#include "oer.h"
#include "oer_x696_detail.h"

using namespace asn1_x696;

namespace {

// Writes a determinant of the `n` value octets and the low 8n bits of `v`.
void put_counted(ASN1_Stream *s, uint64_t v, uint32_t n) {
    if (1u + n > room(s)) {
        refuse(s);
        return;
    }
    s->ptr[0] = static_cast<uint8_t>(n);
    store_uint(s->ptr + 1, n, v);
    advance(s, 1u + n);
}

// Writes `v` in exactly `n` octets (a fixed-size integer).
void put_fixed(ASN1_Stream *s, uint64_t v, uint32_t n) {
    if (n > room(s)) {
        refuse(s);
        return;
    }
    store_uint(s->ptr, n, v);
    advance(s, n);
}

// A length-prefixed number as read: its octets (determinant included), the count of
// value octets and where they start.
struct Counted {
    uint32_t octets;
    uint32_t n;
    const uint8_t *value;
};

// Parses a determinant and the value octets it counts; false when either is refused or
// the count is 0 or above 8 (no 64-bit value takes more once it is minimal).
bool parse_counted(const ASN1_Stream *s, Counted *c) {
    const uint32_t avail = room(s);
    uint32_t len = 0;
    const uint32_t head = parse_length(s->ptr, avail, &len);
    if (head == 0 || len == 0 || len > 8 || len > avail - head) return false;
    c->octets = head + len;
    c->n = len;
    c->value = s->ptr + head;
    return true;
}

}  // namespace

extern "C" {

// ---- length determinant ----

uint32_t oer_put_length_determinant(ASN1_Stream *s, uint32_t length) {
    if (!usable(s)) return 0;
    const uint32_t n = length_octets(length);
    if (n > room(s)) return refuse(s);
    store_length(s->ptr, length);
    advance(s, n);
    return n;
}

uint32_t oer_get_length_determinant(ASN1_Stream *s, uint32_t *length) {
    if (!usable(s)) return 0;
    uint32_t len = 0;
    const uint32_t n = parse_length(s->ptr, room(s), &len);
    if (n == 0) return refuse(s);
    if (length != nullptr) *length = len;
    advance(s, n);
    return n;
}

// ---- INTEGER, constrained: fixed size ----

void oer_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    if (!usable(s)) return;
    if (lb > ub || value < lb || value > ub) {
        refuse(s);
        return;
    }
    const uint32_t n = lb >= 0 ? fixed_octets_unsigned(static_cast<uint64_t>(ub)) : fixed_octets_signed(lb, ub);
    put_fixed(s, static_cast<uint64_t>(value), n);
}

int64_t oer_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) {
    if (!usable(s)) return 0;
    if (lb > ub) return refuse(s);
    int64_t v;
    uint32_t n;
    if (lb >= 0) {
        n = fixed_octets_unsigned(static_cast<uint64_t>(ub));
        if (n > room(s)) return refuse(s);
        const uint64_t u = load_uint(s->ptr, n);
        // Above INT64_MAX is above ub as well.
        if (u > static_cast<uint64_t>(ub)) return refuse(s);
        v = static_cast<int64_t>(u);
    } else {
        n = fixed_octets_signed(lb, ub);
        if (n > room(s)) return refuse(s);
        v = load_int(s->ptr, n);
    }
    if (v < lb || v > ub) return refuse(s);
    advance(s, n);
    return v;
}

void oer_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub) {
    if (!usable(s)) return;
    if (lb > ub || value < lb || value > ub) {
        refuse(s);
        return;
    }
    put_fixed(s, value, fixed_octets_unsigned(ub));
}

uint64_t oer_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub) {
    if (!usable(s)) return 0;
    if (lb > ub) return refuse(s);
    const uint32_t n = fixed_octets_unsigned(ub);
    if (n > room(s)) return refuse(s);
    const uint64_t v = load_uint(s->ptr, n);
    if (v < lb || v > ub) return refuse(s);
    advance(s, n);
    return v;
}

// ---- INTEGER, semi-constrained and unconstrained: length and the fewest octets ----

void oer_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb) {
    if (!usable(s)) return;
    if (value < lb) {
        refuse(s);
        return;
    }
    const uint64_t u = static_cast<uint64_t>(value);
    put_counted(s, u, lb >= 0 ? unsigned_octets(u) : signed_octets(value));
}

int64_t oer_get_semi_int(ASN1_Stream *s, int64_t lb) {
    if (!usable(s)) return 0;
    Counted c{};
    if (!parse_counted(s, &c)) return refuse(s);
    int64_t v;
    if (lb >= 0) {
        if (!minimal_unsigned(c.value, c.n)) return refuse(s);
        const uint64_t u = load_uint(c.value, c.n);
        if (u > static_cast<uint64_t>(INT64_MAX)) return refuse(s);
        v = static_cast<int64_t>(u);
    } else {
        if (!minimal_signed(c.value, c.n)) return refuse(s);
        v = load_int(c.value, c.n);
    }
    if (v < lb) return refuse(s);
    advance(s, c.octets);
    return v;
}

void oer_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb) {
    if (!usable(s)) return;
    if (value < lb) {
        refuse(s);
        return;
    }
    put_counted(s, value, unsigned_octets(value));
}

uint64_t oer_get_semi_uint(ASN1_Stream *s, uint64_t lb) {
    if (!usable(s)) return 0;
    Counted c{};
    if (!parse_counted(s, &c) || !minimal_unsigned(c.value, c.n)) return refuse(s);
    const uint64_t v = load_uint(c.value, c.n);
    if (v < lb) return refuse(s);
    advance(s, c.octets);
    return v;
}

void oer_put_unconstrained_int(ASN1_Stream *s, int64_t value) {
    if (!usable(s)) return;
    put_counted(s, static_cast<uint64_t>(value), signed_octets(value));
}

int64_t oer_get_unconstrained_int(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    Counted c{};
    if (!parse_counted(s, &c) || !minimal_signed(c.value, c.n)) return refuse(s);
    const int64_t v = load_int(c.value, c.n);
    advance(s, c.octets);
    return v;
}

// An extensible constraint is not OER-visible (X.696 8.2.2): the unconstrained form, and
// any value is allowed.
void oer_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub) {
    (void)lb;
    (void)ub;
    oer_put_unconstrained_int(s, value);
}

int64_t oer_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub) {
    (void)lb;
    (void)ub;
    return oer_get_unconstrained_int(s);
}

// ---- BOOLEAN ----

void oer_put_boolean(ASN1_Stream *s, uint32_t value) {
    if (!usable(s)) return;
    put_fixed(s, value != 0 ? 0xffu : 0x00u, 1);
}

uint32_t oer_get_boolean(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    if (room(s) == 0) return refuse(s);
    const uint32_t v = s->ptr[0] != 0 ? 1u : 0u;
    advance(s, 1);
    return v;
}

// ---- ENUMERATED (X.696 11) ----

void oer_put_enumerated(ASN1_Stream *s, int64_t value) {
    if (!usable(s)) return;
    if (value >= 0 && value < 0x80) {
        put_fixed(s, static_cast<uint64_t>(value), 1);
        return;
    }
    const uint32_t n = signed_octets(value);
    if (1u + n > room(s)) {
        refuse(s);
        return;
    }
    s->ptr[0] = static_cast<uint8_t>(0x80u | n);
    store_uint(s->ptr + 1, n, static_cast<uint64_t>(value));
    advance(s, 1u + n);
}

int64_t oer_get_enumerated(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    const uint32_t avail = room(s);
    if (avail == 0) return refuse(s);
    const uint8_t *p = s->ptr;
    if ((p[0] & 0x80u) == 0) {
        advance(s, 1);
        return p[0];
    }
    // Long form: the value in the fewest octets, and only for a value the short form
    // cannot carry.
    const uint32_t n = p[0] & 0x7fu;
    if (n == 0 || n > 8 || n >= avail || !minimal_signed(p + 1, n)) return refuse(s);
    const int64_t v = load_int(p + 1, n);
    if (v >= 0 && v < 0x80) return refuse(s);
    advance(s, 1u + n);
    return v;
}

// ---- quantity of SEQUENCE OF / SET OF (X.696 17) ----

void oer_put_count(ASN1_Stream *s, uint32_t n) {
    if (!usable(s)) return;
    put_counted(s, n, unsigned_octets(n));
}

uint32_t oer_get_count(ASN1_Stream *s) {
    if (!usable(s)) return 0;
    Counted c{};
    if (!parse_counted(s, &c) || !minimal_unsigned(c.value, c.n) || c.n > 4) return refuse(s);
    const uint32_t v = static_cast<uint32_t>(load_uint(c.value, c.n));
    advance(s, c.octets);
    return v;
}

}  // extern "C"
