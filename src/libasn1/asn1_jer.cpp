// asn1_jer.cpp - the JSON text pieces of the JER printers (asn1_jer.h).
#include "asn1_jer.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kLowerHex[] = "0123456789abcdef";

// `len` grows by the full `n` even when the copy is cut, so it can pass `size` and must be tested
// before it serves as an index. With size 8, len 5 and n 4, two octets are copied and len becomes
// 9; later calls copy nothing and go on counting. Testing size > 0 first keeps size - 1 from
// wrapping.
void put(ASN1_JerSink *s, const char *p, std::size_t n) {
    if (s->size > 0 && s->len < s->size - 1) {
        const std::size_t room = s->size - 1 - s->len;
        std::memcpy(s->out + s->len, p, n < room ? n : room);
    }
    s->len += n;
}

void put_char(ASN1_JerSink *s, char c) { put(s, &c, 1); }

// \uXXXX of a 16-bit code.
void put_u16(ASN1_JerSink *s, std::uint32_t code) {
    const char e[6] = {'\\',
                       'u',
                       kLowerHex[(code >> 12) & 15],
                       kLowerHex[(code >> 8) & 15],
                       kLowerHex[(code >> 4) & 15],
                       kLowerHex[code & 15]};
    put(s, e, sizeof e);
}

// One character of a string, escaped as JSON needs (ASCII as itself unless it must be
// escaped; every other code as \u escapes, a pair above U+FFFF).
void put_code(ASN1_JerSink *s, std::uint32_t c) {
    switch (c) {
        case '"':
            put(s, "\\\"", 2);
            return;
        case '\\':
            put(s, "\\\\", 2);
            return;
        case '\b':
            put(s, "\\b", 2);
            return;
        case '\f':
            put(s, "\\f", 2);
            return;
        case '\n':
            put(s, "\\n", 2);
            return;
        case '\r':
            put(s, "\\r", 2);
            return;
        case '\t':
            put(s, "\\t", 2);
            return;
        default:
            break;
    }
    // a surrogate code, or one past U+10FFFF, is no character
    if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) c = 0xfffd;
    // DEL (0x7f) is outside this range, so it is escaped like the control characters that have no
    // short form.
    if (c >= 0x20 && c < 0x7f) {
        put_char(s, static_cast<char>(c));
    } else if (c <= 0xffff) {
        put_u16(s, c);
    } else {
        const std::uint32_t v = c - 0x10000;
        put_u16(s, 0xd800 + (v >> 10));
        put_u16(s, 0xdc00 + (v & 0x3ff));
    }
}

// The length of the well-formed UTF-8 sequence at p (n octets left), or 0.
std::size_t utf8_sequence(const unsigned char *p, std::size_t n) {
    const unsigned char b = p[0];
    std::size_t len;
    std::uint32_t min;
    // 0xc0 and 0xc1 could begin only overlong forms, and 0xf5 and above only codes past U+10FFFF,
    // so they end in the last branch together with stray continuation octets.
    if (b >= 0xc2 && b <= 0xdf) {
        len = 2;
        min = 0x80;
    } else if (b >= 0xe0 && b <= 0xef) {
        len = 3;
        min = 0x800;
    } else if (b >= 0xf0 && b <= 0xf4) {
        len = 4;
        min = 0x10000;
    } else {
        return 0;
    }
    if (n < len) return 0;
    // Keeps the payload bits of the lead octet: the mask is 0x1f, 0x0f or 0x07 for a length of 2,
    // 3 or 4.
    std::uint32_t c = b & (0x7fu >> len);
    for (std::size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xc0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3fu);
    }
    // `min` catches overlong forms: E0 80 80 decodes to 0, which is below 0x800.
    if (c < min || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return 0;
    return len;
}

}  // namespace

extern "C" {

void asn1_jer_begin(ASN1_JerSink *s, char *out, size_t size) {
    s->out = out;
    s->size = out == nullptr ? 0 : size;
    s->len = 0;
}

size_t asn1_jer_end(ASN1_JerSink *s) {
    // After a cut text `len` lies past the buffer, so the terminator goes into the last octet
    // instead: len 9 with size 8 writes out[7].
    if (s->size > 0) s->out[s->len < s->size ? s->len : s->size - 1] = '\0';
    return s->len;
}

void asn1_jer_raw(ASN1_JerSink *s, const char *text, size_t n) { put(s, text, n); }
void asn1_jer_text(ASN1_JerSink *s, const char *text) { put(s, text, std::strlen(text)); }
void asn1_jer_char(ASN1_JerSink *s, char c) { put_char(s, c); }

void asn1_jer_bool(ASN1_JerSink *s, bool b) {
    if (b)
        put(s, "true", 4);
    else
        put(s, "false", 5);
}

void asn1_jer_uint(ASN1_JerSink *s, uint64_t v) {
    // The largest 64-bit value has 20 digits. They are produced lowest first and so filled in from
    // the end; the do loop makes 0 come out as one digit.
    char digits[20];
    std::size_t n = 0;
    do {
        digits[sizeof digits - 1 - n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    put(s, digits + sizeof digits - n, n);
}

void asn1_jer_int(ASN1_JerSink *s, int64_t v) {
    if (v < 0) {
        put_char(s, '-');
        // the magnitude in unsigned arithmetic (defined for the smallest value too)
        asn1_jer_uint(s, 0 - static_cast<uint64_t>(v));
    } else {
        asn1_jer_uint(s, static_cast<uint64_t>(v));
    }
}

void asn1_jer_hex(ASN1_JerSink *s, const uint8_t *data, size_t n) {
    put_char(s, '"');
    for (size_t i = 0; i < n; ++i) {
        const char h[2] = {kHex[data[i] >> 4], kHex[data[i] & 15]};
        put(s, h, 2);
    }
    put_char(s, '"');
}

void asn1_jer_bits(ASN1_JerSink *s, const uint8_t *data, size_t nbits, bool fixed) {
    if (!fixed) put(s, "{\"value\":", 9);
    put_char(s, '"');
    for (size_t i = 0; i < (nbits + 7) / 8; ++i) {
        unsigned b = data[i];
        // Index nbits / 8 is reached only when the last octet is partly used. For 12 bits that is
        // octet 1, with the mask 0xff00 >> 4 cut to 0xf0.
        if (i == nbits / 8) b &= (0xff00u >> (nbits % 8)) & 0xffu;  // the padding bits are 0
        const char h[2] = {kHex[b >> 4], kHex[b & 15]};
        put(s, h, 2);
    }
    put_char(s, '"');
    if (!fixed) {
        put(s, ",\"length\":", 10);
        asn1_jer_uint(s, nbits);
        put_char(s, '}');
    }
}

void asn1_jer_latin1(ASN1_JerSink *s, const char *data, size_t n) {
    put_char(s, '"');
    // The cast keeps codes above 127 from being sign-extended where char is signed; 0xe9 would
    // otherwise become a huge code.
    for (size_t i = 0; i < n; ++i) put_code(s, static_cast<unsigned char>(data[i]));
    put_char(s, '"');
}

void asn1_jer_utf8(ASN1_JerSink *s, const char *data, size_t n) {
    const auto *p = reinterpret_cast<const unsigned char *>(data);
    put_char(s, '"');
    size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            put_code(s, p[i]);
            ++i;
            continue;
        }
        const std::size_t len = utf8_sequence(p + i, n - i);
        if (len == 0) {
            // Just one octet is given up, and the scan resumes at the next, which may begin a
            // well-formed sequence.
            put_u16(s, 0xfffd);
            ++i;
        } else {
            put(s, data + i, len);
            i += len;
        }
    }
    put_char(s, '"');
}

void asn1_jer_bmp(ASN1_JerSink *s, const uint16_t *data, size_t n) {
    put_char(s, '"');
    for (size_t i = 0; i < n; ++i) put_code(s, data[i]);
    put_char(s, '"');
}

void asn1_jer_ucs4(ASN1_JerSink *s, const uint32_t *data, size_t n) {
    put_char(s, '"');
    for (size_t i = 0; i < n; ++i) put_code(s, data[i]);
    put_char(s, '"');
}

// The caller keeps one `first` flag per object and sets it to true before the first member; the
// value must be written right after this call.
void asn1_jer_member(ASN1_JerSink *s, bool *first, const char *name) {
    if (*first)
        *first = false;
    else
        put_char(s, ',');
    put_char(s, '"');
    put(s, name, std::strlen(name));
    put(s, "\":", 2);
}

}  // extern "C"
