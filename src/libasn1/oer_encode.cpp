// oer_encode.cpp - OER writers: oer_put_length, oer_put_value and oer_put_data at the cursor.
// The readers are in oer_decode.cpp; the transfers themselves are in asn1_kernel.hpp.
//
// The writers store exactly the octets they move, and none of them writes an octet outside
// the bound buffer (the first ceil((max - 1) / 8) octets of `buf`): a write that would is
// refused, error set, nothing written and nothing moved. The value writer also tests the
// bound in bits, consumed + size < max.
#include <bit>
#include <cstring>

#include "asn1_internal.h"
#include "oer.h"

namespace kernel = asn1::kernel;
using kernel::Keep;
using kernel::OerOut;

namespace {

// `yes` when k >= N, else `no`, chosen without a branch (on x86-64 a conditional move,
// which the compilers do not emit for this choice by themselves).
template <std::uint32_t N, class T>
LIBASN1_INLINE T *choose(std::uint32_t k, T *yes, T *no) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
    asm("cmp %[n], %k[k]\n\tcmovb %[no], %[r]" : [r] "+r"(yes) : [k] "r"(k), [n] "i"(N), [no] "r"(no) : "cc");
    return yes;
#else
    const std::uintptr_t m = 0 - static_cast<std::uintptr_t>(k >= N);
    return reinterpret_cast<T *>((reinterpret_cast<std::uintptr_t>(yes) & m) |
                                 (reinterpret_cast<std::uintptr_t>(no) & ~m));
#endif
}

// The low 8k bits (k = 1..8) of `v` as k big-endian octets at `p`, and no other octet of the
// buffer: the first 4 octets and the last 4 (overlapping inside the value) for k >= 4, the
// first 2 for k >= 2, and the last octet. A store a smaller k has no room for goes to a
// scratch word instead, so that the same stores run for every size: sizes in random order
// cost what one size does (a branch on the size mispredicts on them, 4 ns a value).
LIBASN1_INLINE void store_value(std::uint8_t *p, std::uint32_t k, std::uint64_t v) noexcept {
    std::uint8_t scratch[12];
    std::uint8_t *const spare = scratch + 4;            // a + k - 4 reaches 3 octets below it
    const std::uint64_t w = v << ((0u - 8 * k) & 63u);  // the value in the top 8k bits
    std::uint32_t head4;                                // the first 4 and 2 octets, in memory order
    std::uint16_t head2;
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t m = __builtin_bswap64(w);
        head4 = static_cast<std::uint32_t>(m);
        head2 = static_cast<std::uint16_t>(m);
    } else {
        head4 = static_cast<std::uint32_t>(w >> 32);
        head2 = static_cast<std::uint16_t>(w >> 48);
    }
    std::uint8_t *const a = choose<4>(k, p, spare);
    std::uint8_t *const h = choose<2>(k, p, spare);
    std::memcpy(a, &head4, 4);
    kernel::store_be32(a + k - 4, static_cast<std::uint32_t>(v));
    std::memcpy(h, &head2, 2);
    p[k - 1] = static_cast<std::uint8_t>(v);
}

// A record without a cursor, or a size outside 1..64 (ignored or refused): out of line.
[[gnu::noinline]] void put_value_rare(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_value(c, value, size); });
}
}  // namespace

extern "C" {

uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value) {
    if (oer == nullptr) return 0;
    uint32_t n = 0;
    const kernel::Why w =
        kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_length(c, value, n); });
    return w == kernel::Why::none ? n : 0;
}
void oer_put_value(ASN1_Stream *oer, uint64_t value, uint32_t size) {
    if (oer == nullptr) return;
    if (oer->ptr == nullptr || size - 1u >= 64u) [[unlikely]]
        return put_value_rare(oer, value, size);
    // kernel::put_value's tests, with the store above
    kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) {
        const std::uint32_t k = (size + 7) >> 3;
        if (c.consumed() + size >= c.max() || k > c.left()) [[unlikely]]
            return kernel::Why::room;
        store_value(c.cursor(), k, value);
        c.move(k, size);
        return kernel::Why::none;
    });
}
void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length) {
    if (oer == nullptr) return;
    kernel::run_on<Keep::accepted>(*oer, OerOut(*oer), [&](OerOut &c) { return kernel::put_data(c, data, length); });
}

}  // extern "C"
