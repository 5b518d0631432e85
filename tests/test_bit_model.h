// test_bit_model.h - a bit-by-bit reference of the UPER bit layout, for the bit-level
// tests.
//
// Position P is the bit of weight 2^(7 - P % 8) in octet P / 8. The model is slow on
// purpose: one bit at a time, no shifts wider than one position, so it shares no
// technique with the code it checks.
#ifndef LIBASN1_TESTS_TEST_BIT_MODEL_H
#define LIBASN1_TESTS_TEST_BIT_MODEL_H

#include <cstdint>

namespace bitmodel {

inline bool get(const uint8_t *b, uint64_t pos) { return ((b[pos / 8] >> (7 - pos % 8)) & 1u) != 0; }

inline void set(uint8_t *b, uint64_t pos, bool v) {
    const uint8_t w = static_cast<uint8_t>(0x80u >> (pos % 8));
    if (v)
        b[pos / 8] = static_cast<uint8_t>(b[pos / 8] | w);
    else
        b[pos / 8] = static_cast<uint8_t>(b[pos / 8] & ~w);
}

// The n-bit field at `pos`, most significant bit first; wider fields keep their last 64.
inline uint64_t read(const uint8_t *b, uint64_t pos, uint32_t n) {
    uint64_t r = 0;
    for (uint32_t i = 0; i < n; ++i) r = (r << 1) | (get(b, pos + i) ? 1u : 0u);
    return r;
}

// Bit k (counted from the least significant end) of `value`, 0 beyond its 64 bits.
inline bool value_bit(uint64_t value, uint32_t k) { return k < 64 && ((value >> k) & 1u) != 0; }

// ORs the n-bit field `value` (right-aligned) in at `pos`.
inline void put_or(uint8_t *b, uint64_t pos, uint64_t value, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (value_bit(value, n - 1 - i)) set(b, pos + i, true);
}

// The octet-run writer at bit position `pos`: bits inside the cursor octet are ORed,
// later bits of the run are assigned, and the rest of the octet holding the bit after
// the run is cleared when that octet is one of the first `bound_octets`.
inline void put_run(uint8_t *b, uint64_t pos, const uint8_t *run, uint32_t nbytes, uint64_t bound_octets = ~0ull) {
    const uint64_t first_octet = pos / 8;
    for (uint64_t i = 0; i < 8ull * nbytes; ++i) {
        const bool v = get(run, i);
        const uint64_t p = pos + i;
        if (p / 8 == first_octet)
            set(b, p, get(b, p) || v);
        else
            set(b, p, v);
    }
    if (nbytes == 0) return;
    const uint64_t after = pos + 8ull * nbytes;
    if (after / 8 >= bound_octets) return;
    for (uint64_t p = after; p / 8 == after / 8; ++p) set(b, p, false);
}

}  // namespace bitmodel

#endif  // LIBASN1_TESTS_TEST_BIT_MODEL_H
