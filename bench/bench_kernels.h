// bench_kernels.h - the reference kernels of the benchmarks, inline: a bit writer that keeps
// its pending bits in a register, a bit reader with one load per field, and octet writers.
#ifndef LIBASN1_BENCH_KERNELS_H
#define LIBASN1_BENCH_KERNELS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bench {

// The kernels are meant to disappear into their callers.
#define BENCH_KERNEL [[gnu::always_inline]] inline

BENCH_KERNEL uint64_t load64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

BENCH_KERNEL void store64(uint8_t *p, uint64_t v) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// Bits written with these kernels land on zeroed octets or overwrite what is there: they
// have no bound and store up to 8 octets past the last bit, so their buffers carry slack.
//
// The writer keeps the bits of the current octet and of those after it in `acc`, first
// bit in bit 63, `n` bits pending (0..7 after each field). Each field is ORed into the
// register and the whole register is stored at `p`: the buffer is never loaded, so no
// load waits for the store of the previous field.
struct BitWriter {
    uint8_t *p;
    uint64_t acc = 0;
    uint32_t n = 0;

    explicit BitWriter(uint8_t *out) : p(out) {}

    // The low `w` bits of `v` (1..64; `v` holds no bits above them).
    BENCH_KERNEL void put(uint64_t v, uint32_t w) {
        const uint32_t end = n + w;
        if (end < 64) [[likely]] {
            acc |= v << (64 - end);
            store64(p, acc);
            p += end >> 3;
            acc <<= end & ~7u;
            n = end & 7u;
            return;
        }
        const uint32_t rest = end - 64;  // 0..7 bits that spill into the next register
        store64(p, acc | (v >> rest));
        p += 8;
        acc = rest != 0 ? v << (64 - rest) : 0;
        n = rest;
        store64(p, acc);
    }

    // `len` octets at the current bit offset, 7 per register.
    BENCH_KERNEL void put_octets(const uint8_t *src, uint32_t len) {
        for (; len >= 7; len -= 7, src += 7) put(load64(src) >> 8, 56);
        for (; len > 0; --len, ++src) put(*src, 8);
    }

    // Bits written so far.
    [[nodiscard]] BENCH_KERNEL uint64_t bits(const uint8_t *base) const {
        return 8 * static_cast<uint64_t>(p - base) + n;
    }
};

// One unaligned big-endian load per field (a ninth octet only for fields that reach past
// the 8 octets from the cursor octet).
struct BitReader {
    const uint8_t *base;
    uint64_t pos = 0;

    explicit BitReader(const uint8_t *in) : base(in) {}

    // `w` bits, 1..64.
    BENCH_KERNEL uint64_t get(uint32_t w) {
        const uint8_t *q = base + (pos >> 3);
        const uint32_t s = static_cast<uint32_t>(pos & 7);
        uint64_t v = (load64(q) << s) >> (64 - w);
        if (s + w > 64) [[unlikely]]
            v |= static_cast<uint64_t>(q[8]) >> (72 - s - w);
        pos += w;
        return v;
    }

    BENCH_KERNEL void get_octets(uint8_t *dst, uint32_t len) {
        for (; len >= 7; len -= 7, dst += 7) {
            const uint64_t v = __builtin_bswap64(get(56) << 8);
            std::memcpy(dst, &v, 7);
        }
        for (; len > 0; --len, ++dst) *dst = static_cast<uint8_t>(get(8));
    }
};

// Octet kernels: values stored big-endian as one 8-octet store (the octets after the
// value are scratch that the next value overwrites), read with one 8-octet load.
struct OctetWriter {
    uint8_t *p;

    explicit OctetWriter(uint8_t *out) : p(out) {}

    // The low 8 * `octets` bits of `v`, `octets` 1..8.
    BENCH_KERNEL void put(uint64_t v, uint32_t octets) {
        store64(p, v << (64 - 8 * octets));
        p += octets;
    }
    BENCH_KERNEL void put_octets(const uint8_t *src, uint32_t len) {
        std::memcpy(p, src, len);
        p += len;
    }
};

struct OctetReader {
    const uint8_t *p;

    explicit OctetReader(const uint8_t *in) : p(in) {}

    BENCH_KERNEL uint64_t get(uint32_t octets) {
        const uint64_t v = load64(p) >> (64 - 8 * octets);
        p += octets;
        return v;
    }
    BENCH_KERNEL void get_octets(uint8_t *dst, uint32_t len) {
        std::memcpy(dst, p, len);
        p += len;
    }
};

}  // namespace bench

#endif  // LIBASN1_BENCH_KERNELS_H
