// Standard OER (X.696) strings: BIT STRING, OCTET STRING, and the IA5String, VisibleString,
// NumericString and UTF8String character strings: the rules of oer_rules.hpp compiled here,
// and the C functions. Numbers are in oer_x696_int.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

Why put_bit_string_any(OerOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb, std::uint32_t ub,
                       std::uint32_t ext) noexcept {
    if (!size_allowed(nbits, lb, ub, ext)) return Why::constraint;
    if (fixed_size(lb, ub, ext)) {
        const std::uint32_t n = bit_octets(nbits);
        if (!fits(c, n)) return Why::room;
        store_bits(c.cursor(), bits, nbits);
        advance(c, n);
        return Why::none;
    }
    if (!fits(c, bit_field_octets(nbits))) return Why::room;
    advance(c, store_bit_field(c.cursor(), bits, nbits));
    return Why::none;
}

Why get_bit_string_any(OerIn &c, std::uint8_t *bits, std::uint32_t room_bits, std::uint32_t lb, std::uint32_t ub,
                       std::uint32_t ext, std::uint32_t &nbits) noexcept {
    if (ext == 0 && lb > room_bits) return Why::argument;
    const std::uint32_t avail = c.room();
    BitField f{};
    if (fixed_size(lb, ub, ext)) {
        f.nbits = lb;
        f.octets = bit_octets(lb);
        f.bits = c.cursor();
        if (f.octets > avail) return Why::room;
        if (f.octets != 0 && (f.bits[f.octets - 1] & static_cast<std::uint8_t>(~last_octet_mask(lb))) != 0)
            return Why::malformed;
    } else {
        if (const Why w = parse_bit_field(c.cursor(), avail, f, c.lenient()); w != Why::none) return w;
        if (!size_allowed(f.nbits, lb, ub, ext)) return Why::constraint;
    }
    if (f.nbits > room_bits) return Why::constraint;
    const std::uint32_t n = bit_octets(f.nbits);
    if (n != 0) std::memmove(bits, f.bits, n);
    advance(c, f.octets);
    nbits = f.nbits;
    return Why::none;
}

Why put_run_any(OerOut &c, const std::uint8_t *data, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                std::uint32_t ext, Alphabet a) noexcept {
    if (!size_allowed(len, lb, ub, ext) || !in_alphabet(data, len, a)) return Why::constraint;
    const bool fixed = fixed_size(lb, ub, ext);
    const std::uint64_t need = static_cast<std::uint64_t>(fixed ? 0u : length_octets(len)) + len;
    if (!fits(c, need)) return Why::room;
    std::uint8_t *p = c.cursor();
    const std::uint32_t head = fixed ? 0u : store_length(p, len);
    if (len != 0) std::memmove(p + head, data, len);
    advance(c, head + len);
    return Why::none;
}

Why get_run_any(OerIn &c, std::uint8_t *out, std::uint32_t room_octets, std::uint32_t lb, std::uint32_t ub,
                std::uint32_t ext, Alphabet a, std::uint32_t &len) noexcept {
    if (ext == 0 && lb > room_octets) return Why::argument;
    const std::uint32_t avail = c.room();
    std::uint32_t head = 0, n = lb;
    if (!fixed_size(lb, ub, ext)) {
        if (const Why w = parse_length(c.cursor(), avail, n, head, c.lenient()); w != Why::none) return w;
        if (!size_allowed(n, lb, ub, ext) || n > room_octets) return Why::constraint;
    }
    if (n > avail - head) return Why::room;
    const std::uint8_t *p = c.cursor() + head;
    if (!in_alphabet(p, n, a)) return Why::malformed;  // a code no writer of the type sends
    if (n != 0) std::memmove(out, p, n);
    advance(c, head + n);
    len = n;
    return Why::none;
}

}  // namespace asn1::oer_rules

namespace rules = asn1::oer_rules;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using rules::Alphabet;
using rules::c_read;
using rules::c_write;
using rules::usable;

namespace {

ASN1_Refusal put_run(ASN1_Stream *s, const uint8_t *data, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext,
                     Alphabet a) {
    if (data == nullptr && len != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_run(c, data, len, lb, ub, ext, a); });
}
uint32_t get_run(ASN1_Stream *s, uint8_t *out, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext, Alphabet a,
                 ASN1_Refusal *why) {
    if (out == nullptr && room != 0) {
        rules::tell(why, asn1::kernel::Why::argument);
        return 0;
    }
    uint32_t len = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_run(c, out, room, lb, ub, ext, a, len); }) ? len : 0;
}
const uint8_t *octets_of(const char *chars) { return reinterpret_cast<const uint8_t *>(chars); }
uint8_t *octets_of(char *chars) { return reinterpret_cast<uint8_t *>(chars); }

}  // namespace

extern "C" {

// ---- BIT STRING (X.696 13) ----
ASN1_Refusal oer_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    if (bits == nullptr && nbits != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_bit_string(c, bits, nbits, lb, ub, ext); });
}
uint32_t oer_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room_bits, uint32_t lb, uint32_t ub, uint32_t ext,
                            ASN1_Refusal *why) {
    if (bits == nullptr && room_bits != 0) {
        rules::tell(why, asn1::kernel::Why::argument);
        return 0;
    }
    uint32_t n = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_bit_string(c, bits, room_bits, lb, ub, ext, n); }) ? n : 0;
}

// ---- OCTET STRING (X.696 14) ----
ASN1_Refusal oer_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                                  uint32_t ext) {
    return put_run(s, octets, len, lb, ub, ext, Alphabet::any);
}
uint32_t oer_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets, uint32_t lb, uint32_t ub,
                              uint32_t ext, ASN1_Refusal *why) {
    return get_run(s, octets, room_octets, lb, ub, ext, Alphabet::any, why);
}

// ---- character strings (X.696 27) ----
ASN1_Refusal oer_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    return put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::ia5);
}
uint32_t oer_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub, uint32_t ext,
                            ASN1_Refusal *why) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::ia5, why);
}
ASN1_Refusal oer_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                    uint32_t ext) {
    return put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::visible);
}
uint32_t oer_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext, ASN1_Refusal *why) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::visible, why);
}
ASN1_Refusal oer_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                    uint32_t ext) {
    return put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::numeric);
}
uint32_t oer_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext, ASN1_Refusal *why) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::numeric, why);
}
// A UTF8String is not a known-multiplier type: always a length in octets, whatever its
// size constraint (X.696 27.3).
ASN1_Refusal oer_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    return put_run(s, octets, len, 0, ASN1_UNBOUNDED, 0, Alphabet::any);
}
uint32_t oer_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets, ASN1_Refusal *why) {
    return get_run(s, octets, room_octets, 0, ASN1_UNBOUNDED, 0, Alphabet::any, why);
}

}  // extern "C"
