// Standard unaligned PER SEQUENCE and SET: the preamble (extension bit, presence bits of
// the OPTIONAL and DEFAULT root components) and the extension-addition bitmap.
// The additions themselves are open types (uper_x691_length.cpp).
#include "uper_x691_detail.h"

using namespace asn1_detail;

namespace {

// Normally small length of a bitmap of n (1..) bits (X.691 11.9.3.4): bit 0 and n - 1 in
// 6 bits up to 64, else bit 1 and the general form.
uint64_t bitmap_head_bits(uint32_t n) { return n <= 64 ? 7u : 1u + general_header_bits(n); }

}  // namespace

extern "C" {

void uper_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence, uint32_t noptional) {
    if (s == nullptr) return;
    if ((presence == nullptr && noptional != 0) || (ext == 0 && extended != 0)) return refuse<void>(s);
    if (!uper_fits(s, static_cast<uint64_t>(ext != 0 ? 1u : 0u) + noptional)) return refuse<void>(s);
    if (ext != 0) uper_put_bits_stream(s, extended != 0 ? 1u : 0u, 1);
    put_bit_run(s, presence, noptional);
}

uint32_t uper_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional) {
    if (s == nullptr) return 0;
    if (presence == nullptr && noptional != 0) return refuse(s);
    if (!uper_fits(s, static_cast<uint64_t>(ext != 0 ? 1u : 0u) + noptional)) return refuse(s);
    const uint32_t extended = ext != 0 ? static_cast<uint32_t>(uper_get_bits_stream(s, 1)) : 0u;
    get_bit_run(s, presence, noptional);
    return extended;
}

void uper_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n) {
    if (s == nullptr) return;
    if (n == 0 || present == nullptr) return refuse<void>(s);
    if (!uper_fits(s, bitmap_head_bits(n) + n)) return refuse<void>(s);
    if (n <= 64) {
        uper_put_bits_stream(s, n - 1, 7);
        return put_bit_run(s, present, n);
    }
    uper_put_bits_stream(s, 1, 1);
    put_general(s, n, [present](ASN1_Stream *t, uint32_t first, uint32_t count) {
        put_bit_run(t, present + first / 8, count);
    });
}

// The general form must carry more than 64 bits: up to 64 the short form is the one.
uint32_t uper_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room) {
    if (s == nullptr) return 0;
    if (present == nullptr) room = 0;
    const Mark m(s);
    const uint64_t flag = uper_get_bits_stream(s, 1);
    if (s->error != 0) return m.refuse(s);
    if (flag == 0) {
        const uint32_t n = static_cast<uint32_t>(uper_get_bits_stream(s, 6)) + 1;
        if (s->error != 0 || n > room || !uper_fits(s, n)) return m.refuse(s);
        get_bit_run(s, present, n);
        m.accept(s);
        return n;
    }
    // After the flag comes a general length of bits (fragments included) and the bits:
    // read as a bit string of 65 bits or more, the sizes the short form cannot carry.
    const uint32_t n =
        get_sized(s, room, 65, ASN1_UNBOUNDED, 0, [present](ASN1_Stream *v, uint32_t first, uint32_t count, bool read) {
            if (!read) return skip_bits(v, count);
            get_bit_run(v, present + first / 8, count);
            return true;
        });
    if (s->error != 0) return m.refuse(s);
    m.accept(s);
    return n;
}

}  // extern "C"
