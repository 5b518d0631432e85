// Standard unaligned PER lengths: general-form length parts, SEQUENCE OF / SET OF counts,
// open types and the end of a complete encoding. Strings are in uper_x691_string.cpp.
#include "uper_x691_detail.h"

using namespace asn1_detail;

extern "C" {

// ---- general-form length parts ----

uint32_t uper_put_length_part(ASN1_Stream *s, uint32_t remaining) {
    if (s == nullptr) return 0;
    if (!uper_fits(s, part_header_bits(remaining))) return refuse(s);
    return put_part_header(s, remaining);
}

uint32_t uper_get_length_part(ASN1_Stream *s, uint32_t *more) {
    if (s == nullptr) return 0;
    const Mark mark(s);
    uint32_t units;
    bool m;
    if (!get_part_header(s, units, m)) return mark.refuse(s);
    mark.accept(s);
    if (more != nullptr) *more = m ? 1u : 0u;
    return units;
}

// ---- counts of SEQUENCE OF and SET OF ----

uint32_t uper_put_count(ASN1_Stream *s, uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more) {
    if (s == nullptr) return 0;
    LengthPlan plan;
    if (!plan.make(n, lb, ub, ext)) return refuse(s);
    const uint64_t bits = (ext != 0 ? 1u : 0u) + (plan.form == Form::general ? part_header_bits(n) : plan.width);
    if (!uper_fits(s, bits)) return refuse(s);
    if (ext != 0) uper_put_bits_stream(s, plan.outside ? 1u : 0u, 1);
    const bool fragment = plan.form == Form::general && n >= k16K;
    if (more != nullptr) *more = fragment ? 1u : 0u;
    if (plan.form == Form::general) return put_part_header(s, n);
    if (plan.form == Form::constrained) uper_put_bits_stream(s, n - lb, plan.width);
    return n;
}

// A final count is checked against the constraint as walk_sized checks a length; after a
// fragment header only the fragment itself can be checked (against ub in the root).
uint32_t uper_get_count(ASN1_Stream *s, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more) {
    if (s == nullptr) return 0;
    if (lb > ub) return refuse(s);
    const Mark mark(s);
    const bool outside = ext != 0 && uper_get_bits_stream(s, 1) != 0;
    if (s->error != 0) return mark.refuse(s);
    const Form form = outside ? Form::general : root_form(lb, ub);
    uint32_t n = lb;
    bool m = false;
    if (form == Form::constrained) {
        const uint64_t off = uper_get_bits_stream(s, range_bits(ub - lb));
        if (s->error != 0 || off > ub - lb) return mark.refuse(s);
        n = lb + static_cast<uint32_t>(off);
    } else if (form == Form::general) {
        if (!get_part_header(s, n, m)) return mark.refuse(s);
        if (m ? (!outside && n > ub) : (outside == (n >= lb && n <= ub))) return mark.refuse(s);
    }
    mark.accept(s);
    if (more != nullptr) *more = m ? 1u : 0u;
    return n;
}

// ---- complete encodings and open types ----

uint32_t uper_complete_encoding(ASN1_Stream *s) {
    if (s == nullptr) return 0;
    if (s->consumed != 0) return (static_cast<uint32_t>(s->consumed) + 7) / 8;
    uper_put_bits_stream(s, 0, 8);  // X.691 11.1: an empty encoding is the octet 00
    return s->consumed != 0 ? 1u : 0u;
}

// The inner encoding's octets go through the octet-run primitive, all but the last one,
// which is written as a field with its bits after `consumed` cleared: the padding of a
// complete encoding is zero whatever the inner buffer held there.
void uper_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner) {
    if (s == nullptr) return;
    if (inner == nullptr || inner == s) return refuse<void>(s);
    const uint32_t used = inner->consumed;
    const uint32_t len = used == 0 ? 1u : (used + 7) / 8;
    if (!uper_fits(s, part_header_bits(len) + 8 * static_cast<uint64_t>(len))) return refuse<void>(s);
    put_part_header(s, len);  // an inner stream holds below 8192 octets: one part
    if (used == 0) return uper_put_bits_stream(s, 0, 8);
    if (len > 1) uper_put_bytes_stream(s, inner->buf, len - 1);
    const uint32_t pad = 8 * len - used;
    uper_put_bits_stream(s, inner->buf[len - 1] & (0xffu << pad) & 0xffu, 8);
}

void uper_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    if (s == nullptr) return;
    if (len == 0) {  // the empty encoding, written as its complete form 00
        if (!uper_fits(s, 16)) return refuse<void>(s);
        return uper_put_bits_stream(s, 0x0100, 16);
    }
    if (octets == nullptr) return refuse<void>(s);
    put_sized(s, len, 0, ASN1_UNBOUNDED, 0, 8, [octets](ASN1_Stream *t, uint32_t first, uint32_t count) {
        uper_put_bytes_stream(t, octets + first, count);
    });
}

// An open type holds a complete encoding, so it is never empty: a length of 0 is refused.
// A fragmented one (16K octets or more) cannot lie inside a stream and is refused too.
uint32_t uper_get_open_type(ASN1_Stream *s, ASN1_Stream *inner) {
    if (s == nullptr) return 0;
    const Mark mark(s);
    uint32_t len;
    bool more;
    if (!get_part_header(s, len, more) || more || len == 0) return mark.refuse(s);
    uint8_t *const start = s->ptr;
    const uint16_t start_bit = s->bit;
    if (!skip_bits(s, 8 * static_cast<uint64_t>(len))) return mark.refuse(s);
    mark.accept(s);
    if (inner != nullptr) {
        // The content is bits start_bit .. start_bit + 8 len - 1 from `start`: the last one
        // is readable below a bound one past it, and nothing after it is.
        inner->buf = start;
        inner->ptr = inner->buf;
        inner->bit = start_bit;
        inner->consumed = start_bit;
        inner->max = static_cast<uint16_t>(start_bit + 8 * len + 1);
        inner->align = 0;
        inner->error = 0;
        inner->alloc = 0;
    }
    return len;
}

}  // extern "C"
