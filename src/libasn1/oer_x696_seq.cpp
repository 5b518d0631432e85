// Standard OER (X.696) structure: the SEQUENCE / SET preamble, the extension-addition
// bitmap, CHOICE tags and open types. Numbers are in oer_x696_int.cpp, strings in
// oer_x696_string.cpp.
#include "oer.h"
#include "oer_x696_detail.h"

using namespace asn1_x696;

extern "C" {

// ---- preamble (X.696 16.2, 18) ----

void oer_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                      uint32_t noptional) {
    if (!usable(s) || (presence == nullptr && noptional != 0)) return;
    const uint32_t lead = ext != 0 ? 1u : 0u;
    const uint64_t total = static_cast<uint64_t>(noptional) + lead;
    const uint64_t n64 = (total + 7u) / 8u;
    if (n64 > room(s)) {
        refuse(s);
        return;
    }
    const uint32_t n = static_cast<uint32_t>(n64);
    if (n == 0) return;
    uint8_t *p = s->ptr;
    const uint32_t pn = bit_octets(noptional);
    if (lead == 0) {
        std::memmove(p, presence, pn);
    } else {
        // The extension bit first, so every presence bit moves one place down. Built from
        // the last octet up, which keeps it right if `presence` overlaps the output.
        for (uint32_t i = n; i-- > 0;) {
            const uint32_t hi = i == 0 ? (extended != 0 ? 0x80u : 0u) : static_cast<uint32_t>(presence[i - 1] << 7);
            const uint32_t lo = i < pn ? static_cast<uint32_t>(presence[i] >> 1) : 0u;
            p[i] = static_cast<uint8_t>(hi | lo);
        }
    }
    p[n - 1] = static_cast<uint8_t>(p[n - 1] & last_octet_mask(static_cast<uint32_t>(total)));
    advance(s, n);
}

uint32_t oer_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional) {
    if (!usable(s) || (presence == nullptr && noptional != 0)) return 0;
    const uint32_t lead = ext != 0 ? 1u : 0u;
    const uint64_t total = static_cast<uint64_t>(noptional) + lead;
    const uint64_t n64 = (total + 7u) / 8u;
    if (n64 > room(s)) return refuse(s);
    const uint32_t n = static_cast<uint32_t>(n64);
    if (n == 0) return 0;
    const uint8_t *p = s->ptr;
    if ((p[n - 1] & static_cast<uint8_t>(~last_octet_mask(static_cast<uint32_t>(total)))) != 0) return refuse(s);
    const uint32_t extended = lead != 0 ? static_cast<uint32_t>(p[0] >> 7) : 0u;
    const uint32_t pn = bit_octets(noptional);
    if (lead == 0) {
        std::memcpy(presence, p, pn);
    } else {
        for (uint32_t i = 0; i < pn; ++i) {
            const uint32_t next = i + 1 < n ? static_cast<uint32_t>(p[i + 1] >> 7) : 0u;
            presence[i] = static_cast<uint8_t>((p[i] << 1) | next);
        }
    }
    advance(s, n);
    return extended;
}

// ---- extension-addition bitmap (X.696 16.4) ----

void oer_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n) {
    if (!usable(s) || (present == nullptr && n != 0)) return;
    if (n == 0 || bit_field_octets(n) > room(s)) {
        refuse(s);
        return;
    }
    advance(s, store_bit_field(s->ptr, present, n));
}

uint32_t oer_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room_bits) {
    if (!usable(s) || (present == nullptr && room_bits != 0)) return 0;
    BitField f{};
    if (!parse_bit_field(s->ptr, room(s), &f) || f.nbits == 0 || f.nbits > room_bits) return refuse(s);
    std::memcpy(present, f.bits, bit_octets(f.nbits));
    advance(s, f.octets);
    return f.nbits;
}

// ---- CHOICE tag (X.696 8.7, 20) ----

void oer_put_choice_tag(ASN1_Stream *s, uint32_t tag_class, uint32_t number) {
    if (!usable(s)) return;
    if (tag_class > 3) {
        refuse(s);
        return;
    }
    const auto cls = static_cast<uint8_t>(tag_class << 6);
    if (number < 63) {
        if (room(s) == 0) {
            refuse(s);
            return;
        }
        s->ptr[0] = static_cast<uint8_t>(cls | number);
        advance(s, 1);
        return;
    }
    // 111111, then the number in base 128, most significant group first, bit 8 set in
    // every octet but the last.
    const uint32_t groups = (static_cast<uint32_t>(std::bit_width(number)) + 6u) / 7u;
    if (1u + groups > room(s)) {
        refuse(s);
        return;
    }
    uint8_t *p = s->ptr;
    p[0] = static_cast<uint8_t>(cls | 0x3fu);
    for (uint32_t i = 0; i < groups; ++i) {
        const uint32_t shift = 7u * (groups - 1u - i);
        p[1 + i] = static_cast<uint8_t>(((number >> shift) & 0x7fu) | (i + 1 < groups ? 0x80u : 0u));
    }
    advance(s, 1u + groups);
}

uint32_t oer_get_choice_tag(ASN1_Stream *s, uint32_t *tag_class) {
    if (!usable(s)) return 0;
    const uint32_t avail = room(s);
    if (avail == 0) return refuse(s);
    const uint8_t *p = s->ptr;
    const uint32_t cls = p[0] >> 6;
    uint32_t number = p[0] & 0x3fu;
    uint32_t n = 1;
    if (number == 63) {
        // The long form: no leading 80 group, at most 32 bits, and only for 63 and above.
        if (avail < 2 || p[1] == 0x80) return refuse(s);
        number = 0;
        for (;;) {
            if (n >= avail || (number >> 25) != 0) return refuse(s);
            const uint8_t g = p[n++];
            number = (number << 7) | (g & 0x7fu);
            if ((g & 0x80u) == 0) break;
        }
        if (number < 63) return refuse(s);
    }
    if (tag_class != nullptr) *tag_class = cls;
    advance(s, n);
    return number;
}

// ---- open types (X.696 30) ----

void oer_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    if (!usable(s) || (octets == nullptr && len != 0)) return;
    const uint64_t need = static_cast<uint64_t>(length_octets(len)) + len;
    if (need > room(s)) {
        refuse(s);
        return;
    }
    uint8_t *p = s->ptr;
    const uint32_t head = store_length(p, len);
    if (len != 0) std::memmove(p + head, octets, len);
    advance(s, head + len);
}

void oer_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner) {
    if (!usable(s) || inner == nullptr || inner->buf == nullptr || inner->ptr == nullptr) return;
    // A nested encoding that lost a write is not a value: nothing to carry.
    if (inner->error != 0) {
        refuse(s);
        return;
    }
    const uintptr_t len = cursor_offset(inner) + (inner->bit != 0 ? 1u : 0u);
    if (len > bound_octets(inner)) {
        refuse(s);
        return;
    }
    oer_put_open_octets(s, inner->buf, static_cast<uint32_t>(len));
}

uint32_t oer_get_open_type(ASN1_Stream *s, ASN1_Stream *inner) {
    if (!usable(s)) return 0;
    const uint32_t avail = room(s);
    uint32_t len = 0;
    const uint32_t head = parse_length(s->ptr, avail, &len);
    if (head == 0 || len > avail - head) return refuse(s);
    uint8_t *content = s->ptr + head;
    if (inner != nullptr) {
        // A reading view of exactly the content: 8 * len + 1 bits lets the last of its
        // octets be read and nothing after it. len < 8192, so the bound fits 16 bits.
        inner->buf = content;
        inner->ptr = content;
        inner->bit = 0;
        inner->consumed = 0;
        inner->max = static_cast<uint16_t>(8u * len + 1u);
        inner->align = 2;
        inner->error = 0;
        inner->alloc = 0;
    }
    advance(s, head + len);
    return len;
}

}  // extern "C"
