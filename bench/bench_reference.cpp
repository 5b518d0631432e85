// Reference kernels and segment helper of the benchmark programs (see bench_support.h).
#include <cstring>

#include "bench_support.h"

namespace bench {

// Greedy grouping: widths are added to the current segment until the next one would take it past
// kSegmentBits. A width above the limit gets a segment to itself, and empty input gives no
// segments.
std::vector<Segment> make_segments(const std::vector<uint32_t> &bits) {
    std::vector<Segment> segs;
    uint32_t used = 0;
    for (uint32_t i = 0; i < bits.size(); ++i) {
        // Testing empty() first opens the first segment, so back() below is valid even for an
        // oversized first width.
        if (segs.empty() || used + bits[i] > kSegmentBits) {
            segs.push_back({i, 0});
            used = 0;
        }
        ++segs.back().count;
        used += bits[i];
    }
    return segs;
}

// The kernels of bench_kernels.h, one real call each, the state loaded from and stored
// back to the caller's record.
void ref_put_bits(BitWriter *w, uint64_t value, uint32_t nbits) { w->put(value, nbits); }
uint64_t ref_get_bits(BitReader *r, uint32_t nbits) { return r->get(nbits); }
void ref_put_bit_octets(BitWriter *w, const uint8_t *src, uint32_t n) { w->put_octets(src, n); }
void ref_get_bit_octets(BitReader *r, uint8_t *dst, uint32_t n) { r->get_octets(dst, n); }

void ref_put_run(RefCursor *c, const uint8_t *src, uint32_t n) {
    uint8_t *p = c->base + (c->pos >> 3);
    const uint32_t s = static_cast<uint32_t>(c->pos & 7);
    c->pos += 8 * static_cast<uint64_t>(n);
    if (s == 0) {
        std::memcpy(p, src, n);
        return;
    }
    const uint32_t rs = 8 - s;
    // ORed in to keep the s bits already there; the rest of p[0] must be zero. This path needs n
    // of at least 1.
    p[0] |= static_cast<uint8_t>(src[0] >> s);
    uint32_t j = 1;
    // The left shift drops the rs bits of src[j - 1] already written, and src[j + 7] fills the gap
    // below.
    for (; j + 8 <= n; j += 8) store64(p + j, (load64(src + j - 1) << rs) | (src[j + 7] >> s));
    for (; j < n; ++j) p[j] = static_cast<uint8_t>((src[j - 1] << rs) | (src[j] >> s));
    // The last s bits spill into p[n], whose other bits become zero, ready for the next OR.
    p[n] = static_cast<uint8_t>(src[n - 1] << rs);
}

void ref_get_run(RefCursor *c, uint8_t *dst, uint32_t n) {
    const uint8_t *p = c->base + (c->pos >> 3);
    const uint32_t s = static_cast<uint32_t>(c->pos & 7);
    c->pos += 8 * static_cast<uint64_t>(n);
    if (s == 0) {
        std::memcpy(dst, p, n);
        return;
    }
    const uint32_t rs = 8 - s;
    uint32_t i = 0;
    // p[i + 8] is read too, so an unaligned run touches n + 1 octets.
    for (; i + 8 <= n; i += 8) store64(dst + i, (load64(p + i) << s) | (p[i + 8] >> rs));
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>((p[i] << s) | (p[i + 1] >> rs));
}

// Size is in bits and rounds up: 12 bits take 2 octets.
void ref_put_value(OctetWriter *w, uint64_t value, uint32_t size) { w->put(value, (size + 7) / 8); }
uint64_t ref_get_value(OctetReader *r, uint32_t size) { return r->get((size + 7) / 8); }

// From 128 on, two length octets are written even where one would do: 200 gives 82 00 C8. len must
// stay below 65536.
void ref_put_length(OctetWriter *w, uint32_t len) {
    uint8_t *p = w->p;
    if (len < 128) {
        p[0] = static_cast<uint8_t>(len);
        w->p += 1;
    } else {
        p[0] = 0x82;
        p[1] = static_cast<uint8_t>(len >> 8);
        p[2] = static_cast<uint8_t>(len);
        w->p += 3;
    }
}

// Takes as many length octets as the first octet tells: 82 01 2C gives 300.
uint32_t ref_get_length(OctetReader *r) {
    const uint8_t *p = r->p;
    if (p[0] < 128) {
        r->p += 1;
        return p[0];
    }
    const uint32_t count = p[0] & 0x7fu;
    uint32_t len = 0;
    for (uint32_t i = 1; i <= count; ++i) len = (len << 8) | p[i];
    r->p += 1 + count;
    return len;
}

void ref_put_data(OctetWriter *w, const uint8_t *src, uint32_t n) { w->put_octets(src, n); }
void ref_get_data(OctetReader *r, uint8_t *dst, uint32_t n) { r->get_octets(dst, n); }

}  // namespace bench
