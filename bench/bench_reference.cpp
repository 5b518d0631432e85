// Reference kernels and segment helper of the benchmark programs (see bench_support.h).
#include <cstring>

#include "bench_support.h"

namespace bench {

namespace {

inline uint64_t load64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

inline void store64(uint8_t *p, uint64_t v) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

}  // namespace

std::vector<Segment> make_segments(const std::vector<uint32_t> &bits) {
    std::vector<Segment> segs;
    uint32_t used = 0;
    for (uint32_t i = 0; i < bits.size(); ++i) {
        if (segs.empty() || used + bits[i] > kSegmentBits) {
            segs.push_back({i, 0});
            used = 0;
        }
        ++segs.back().count;
        used += bits[i];
    }
    return segs;
}

// The field is ORed into the 8 octets from its first octet on (a ninth octet when it
// reaches past them).
void ref_put_bits(RefCursor *c, uint64_t value, uint32_t nbits) {
    uint8_t *p = c->base + (c->pos >> 3);
    const uint32_t end = static_cast<uint32_t>(c->pos & 7) + nbits;
    const uint64_t v = nbits == 64 ? value : value & ((UINT64_C(1) << nbits) - 1);
    if (end <= 64) {
        store64(p, load64(p) | (v << (64 - end)));
    } else {
        store64(p, load64(p) | (v >> (end - 64)));
        p[8] |= static_cast<uint8_t>(v << (72 - end));
    }
    c->pos += nbits;
}

uint64_t ref_get_bits(RefCursor *c, uint32_t nbits) {
    const uint8_t *p = c->base + (c->pos >> 3);
    const uint32_t s = static_cast<uint32_t>(c->pos & 7);
    uint64_t v = (load64(p) << s) >> (64 - nbits);
    if (s + nbits > 64) v |= p[8] >> (72 - s - nbits);
    c->pos += nbits;
    return v;
}

void ref_put_run(RefCursor *c, const uint8_t *src, uint32_t n) {
    uint8_t *p = c->base + (c->pos >> 3);
    const uint32_t s = static_cast<uint32_t>(c->pos & 7);
    c->pos += 8 * static_cast<uint64_t>(n);
    if (s == 0) {
        std::memcpy(p, src, n);
        return;
    }
    const uint32_t rs = 8 - s;
    p[0] |= static_cast<uint8_t>(src[0] >> s);
    uint32_t j = 1;
    for (; j + 8 <= n; j += 8) store64(p + j, (load64(src + j - 1) << rs) | (src[j + 7] >> s));
    for (; j < n; ++j) p[j] = static_cast<uint8_t>((src[j - 1] << rs) | (src[j] >> s));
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
    for (; i + 8 <= n; i += 8) store64(dst + i, (load64(p + i) << s) | (p[i + 8] >> rs));
    for (; i < n; ++i) dst[i] = static_cast<uint8_t>((p[i] << s) | (p[i + 1] >> rs));
}

void ref_put_value(RefCursor *c, uint64_t value, uint32_t size) {
    const uint32_t n = (size + 7) / 8;
    store64(c->base + c->pos, value << (64 - 8 * n));  // the octets after the value are scratch
    c->pos += n;
}

uint64_t ref_get_value(RefCursor *c, uint32_t size) {
    const uint32_t n = (size + 7) / 8;
    const uint64_t v = load64(c->base + c->pos) >> (64 - 8 * n);
    c->pos += n;
    return v;
}

void ref_put_length(RefCursor *c, uint32_t len) {
    uint8_t *p = c->base + c->pos;
    if (len < 128) {
        p[0] = static_cast<uint8_t>(len);
        c->pos += 1;
    } else {
        p[0] = 0x82;
        p[1] = static_cast<uint8_t>(len >> 8);
        p[2] = static_cast<uint8_t>(len);
        c->pos += 3;
    }
}

uint32_t ref_get_length(RefCursor *c) {
    const uint8_t *p = c->base + c->pos;
    if (p[0] < 128) {
        c->pos += 1;
        return p[0];
    }
    uint32_t count = p[0] & 0x7fu, len = 0;
    for (uint32_t i = 1; i <= count; ++i) len = (len << 8) | p[i];
    c->pos += 1 + count;
    return len;
}

void ref_put_data(RefCursor *c, const uint8_t *src, uint32_t n) {
    std::memcpy(c->base + c->pos, src, n);
    c->pos += n;
}

void ref_get_data(RefCursor *c, uint8_t *dst, uint32_t n) {
    std::memcpy(dst, c->base + c->pos, n);
    c->pos += n;
}

}  // namespace bench
