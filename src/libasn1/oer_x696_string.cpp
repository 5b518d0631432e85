// Standard OER (X.696) strings: BIT STRING, OCTET STRING, and the IA5String, VisibleString,
// NumericString and UTF8String character strings. Numbers are in oer_x696_int.cpp.
#include "oer.h"
#include "oer_x696_detail.h"

using namespace asn1_x696;

namespace {

// Alphabets of the known-multiplier strings, one octet a character (X.696 27).
enum class Alphabet { any, ia5, visible, numeric };

bool in_alphabet(const uint8_t *p, uint32_t n, Alphabet a) {
    switch (a) {
    case Alphabet::any:
        return true;
    case Alphabet::ia5:
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] > 0x7f) return false;
        return true;
    case Alphabet::visible:
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] < 0x20 || p[i] > 0x7e) return false;
        return true;
    case Alphabet::numeric:
        for (uint32_t i = 0; i < n; ++i)
            if (p[i] != ' ' && (p[i] < '0' || p[i] > '9')) return false;
        return true;
    }
    return false;
}

// Writes `len` octets from `data`, preceded by a length determinant unless the constraint
// fixes the size (X.696 14, 27). Refused when the size or a character is not allowed, or
// when the octets do not fit.
void put_run(ASN1_Stream *s, const uint8_t *data, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext,
             Alphabet a) {
    if (!usable(s) || (data == nullptr && len != 0)) return;
    if (!size_allowed(len, lb, ub, ext) || !in_alphabet(data, len, a)) {
        refuse(s);
        return;
    }
    const bool fixed = fixed_size(lb, ub, ext);
    const uint64_t need = static_cast<uint64_t>(fixed ? 0u : length_octets(len)) + len;
    if (need > room(s)) {
        refuse(s);
        return;
    }
    uint8_t *p = s->ptr;
    const uint32_t head = fixed ? 0u : store_length(p, len);
    if (len != 0) std::memmove(p + head, data, len);
    advance(s, head + len);
}

// Reads a run written by put_run into `out` (room for `room_octets`); returns its length.
uint32_t get_run(ASN1_Stream *s, uint8_t *out, uint32_t room_octets, uint32_t lb, uint32_t ub, uint32_t ext,
                 Alphabet a) {
    if (!usable(s) || (out == nullptr && room_octets != 0)) return 0;
    const uint32_t avail = room(s);
    uint32_t head = 0;
    uint32_t len = lb;
    if (!fixed_size(lb, ub, ext)) {
        head = parse_length(s->ptr, avail, &len);
        if (head == 0) return refuse(s);
    }
    if (len > avail - head || len > room_octets || !size_allowed(len, lb, ub, ext)) return refuse(s);
    const uint8_t *p = s->ptr + head;
    if (!in_alphabet(p, len, a)) return refuse(s);
    if (len != 0) std::memcpy(out, p, len);
    advance(s, head + len);
    return len;
}

const uint8_t *octets_of(const char *chars) { return reinterpret_cast<const uint8_t *>(chars); }
uint8_t *octets_of(char *chars) { return reinterpret_cast<uint8_t *>(chars); }

}  // namespace

extern "C" {

// ---- BIT STRING (X.696 13) ----

void oer_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                        uint32_t ext) {
    if (!usable(s) || (bits == nullptr && nbits != 0)) return;
    if (!size_allowed(nbits, lb, ub, ext)) {
        refuse(s);
        return;
    }
    if (fixed_size(lb, ub, ext)) {
        const uint32_t n = bit_octets(nbits);
        if (n > room(s)) {
            refuse(s);
            return;
        }
        store_bits(s->ptr, bits, nbits);
        advance(s, n);
        return;
    }
    const uint64_t need = bit_field_octets(nbits);
    if (need > room(s)) {
        refuse(s);
        return;
    }
    advance(s, store_bit_field(s->ptr, bits, nbits));
}

uint32_t oer_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room_bits, uint32_t lb, uint32_t ub,
                            uint32_t ext) {
    if (!usable(s) || (bits == nullptr && room_bits != 0)) return 0;
    const uint32_t avail = room(s);
    BitField f{};
    if (fixed_size(lb, ub, ext)) {
        f.nbits = lb;
        f.octets = bit_octets(lb);
        f.bits = s->ptr;
        if (f.octets > avail) return refuse(s);
        if (f.octets != 0 && (f.bits[f.octets - 1] & static_cast<uint8_t>(~last_octet_mask(lb))) != 0)
            return refuse(s);
    } else if (!parse_bit_field(s->ptr, avail, &f) || !size_allowed(f.nbits, lb, ub, ext)) {
        return refuse(s);
    }
    if (f.nbits > room_bits) return refuse(s);
    const uint32_t n = bit_octets(f.nbits);
    if (n != 0) std::memcpy(bits, f.bits, n);
    advance(s, f.octets);
    return f.nbits;
}

// ---- OCTET STRING (X.696 14) ----

void oer_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                          uint32_t ext) {
    put_run(s, octets, len, lb, ub, ext, Alphabet::any);
}

uint32_t oer_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets, uint32_t lb, uint32_t ub,
                              uint32_t ext) {
    return get_run(s, octets, room_octets, lb, ub, ext, Alphabet::any);
}

// ---- character strings (X.696 27) ----

void oer_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::ia5);
}

uint32_t oer_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                            uint32_t ext) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::ia5);
}

void oer_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                            uint32_t ext) {
    put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::visible);
}

uint32_t oer_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::visible);
}

void oer_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                            uint32_t ext) {
    put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::numeric);
}

uint32_t oer_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::numeric);
}

// A UTF8String is not a known-multiplier type: always a length in octets, whatever its
// size constraint (X.696 27.3).
void oer_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    put_run(s, octets, len, 0, ASN1_UNBOUNDED, 0, Alphabet::any);
}

uint32_t oer_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets) {
    return get_run(s, octets, room_octets, 0, ASN1_UNBOUNDED, 0, Alphabet::any);
}

}  // extern "C"
