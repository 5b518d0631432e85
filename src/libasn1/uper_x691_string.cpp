// Standard unaligned PER strings: BIT STRING and OCTET STRING under any size constraint,
// the known-multiplier character strings (IA5String, VisibleString, NumericString) and
// UTF8String. The length forms they share are in uper_x691_detail.h.
#include "uper_x691_detail.h"

using namespace asn1_detail;

namespace {

// ---- units of each string type: emit() writes them, take() checks or reads them ----

struct BitUnits {
    const uint8_t *src;
    void operator()(ASN1_Stream *s, uint32_t first, uint32_t count) const { put_bit_run(s, src + first / 8, count); }
};

// Fragments hold multiples of 16K bits, so every part starts on an octet of `dst`.
struct BitTake {
    uint8_t *dst;
    bool operator()(ASN1_Stream *s, uint32_t first, uint32_t count, bool commit) const {
        if (!commit) return skip_bits(s, count);
        get_bit_run(s, dst + first / 8, count);
        return true;
    }
};

struct OctetUnits {
    const uint8_t *src;
    void operator()(ASN1_Stream *s, uint32_t first, uint32_t count) const {
        uper_put_bytes_stream(s, src + first, count);
    }
};

struct OctetTake {
    uint8_t *dst;
    bool operator()(ASN1_Stream *s, uint32_t first, uint32_t count, bool commit) const {
        if (!commit) return skip_bits(s, 8 * static_cast<uint64_t>(count));
        uper_get_bytes_stream(s, dst + first, count);
        return true;
    }
};

// Known-multiplier alphabets (X.691 30.5): bits per character, the code of a character
// (-1 outside the alphabet) and the character of a code (-1 for a code no character has).
struct Ia5 {
    static constexpr uint32_t bits = 7;
    static constexpr bool every_code = true;  // every 7-bit code is a character
    static int code(unsigned char c) { return c < 128 ? c : -1; }
    static int chr(uint32_t v) { return static_cast<int>(v); }
};

struct Visible {
    static constexpr uint32_t bits = 7;
    static constexpr bool every_code = false;
    static int code(unsigned char c) { return c >= 32 && c <= 126 ? c : -1; }
    static int chr(uint32_t v) { return v >= 32 && v <= 126 ? static_cast<int>(v) : -1; }
};

// NumericString is written by index: space 0, '0'..'9' 1..10 (its largest code, 57, does
// not fit 4 bits).
struct Numeric {
    static constexpr uint32_t bits = 4;
    static constexpr bool every_code = false;
    static int code(unsigned char c) { return c == ' ' ? 0 : c >= '0' && c <= '9' ? c - '0' + 1 : -1; }
    static int chr(uint32_t v) { return v == 0 ? ' ' : v <= 10 ? static_cast<int>('0' + v - 1) : -1; }
};

// Characters go as fields of as many whole characters as 64 bits hold.
template <class A>
struct CharUnits {
    const char *src;
    void operator()(ASN1_Stream *s, uint32_t first, uint32_t count) const {
        constexpr uint32_t per = 64 / A::bits;
        const auto *p = reinterpret_cast<const unsigned char *>(src) + first;
        while (count != 0) {
            const uint32_t k = count < per ? count : per;
            uint64_t acc = 0;
            for (uint32_t i = 0; i < k; ++i) acc = (acc << A::bits) | static_cast<uint64_t>(A::code(p[i]));
            uper_put_bits_stream(s, acc, k * A::bits);
            p += k;
            count -= k;
        }
    }
};

// Without `commit` the codes are only checked against the alphabet (skipped when every
// code is a character); with it they are stored.
template <class A>
struct CharTake {
    char *dst;
    bool operator()(ASN1_Stream *s, uint32_t first, uint32_t count, bool commit) const {
        if (!commit && A::every_code) return skip_bits(s, static_cast<uint64_t>(count) * A::bits);
        if (!commit && !uper_fits(s, static_cast<uint64_t>(count) * A::bits)) return refuse<bool>(s);
        constexpr uint32_t per = 64 / A::bits;
        char *p = dst + first;
        while (count != 0) {
            const uint32_t k = count < per ? count : per;
            const uint64_t acc = uper_get_bits_stream(s, k * A::bits);
            for (uint32_t i = 0; i < k; ++i) {
                const int c = A::chr(static_cast<uint32_t>(acc >> ((k - 1 - i) * A::bits)) & ((1u << A::bits) - 1));
                if (c < 0) return false;
                if (commit) p[i] = static_cast<char>(c);
            }
            p += k;
            count -= k;
        }
        return true;
    }
};

template <class A>
void put_chars(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return;
    if (chars == nullptr && len != 0) return refuse<void>(s);
    for (uint32_t i = 0; i < len; ++i)
        if (A::code(static_cast<unsigned char>(chars[i])) < 0) return refuse<void>(s);
    put_sized(s, len, lb, ub, ext, A::bits, CharUnits<A>{chars});
}

}  // namespace

extern "C" {

// ---- BIT STRING ----

void uper_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return;
    if (bits == nullptr && nbits != 0) return refuse<void>(s);
    put_sized(s, nbits, lb, ub, ext, 1, BitUnits{bits});
}

uint32_t uper_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_sized(s, bits != nullptr ? room : 0u, lb, ub, ext, BitTake{bits});
}

// ---- OCTET STRING ----

void uper_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                           uint32_t ext) {
    if (s == nullptr) return;
    if (octets == nullptr && len != 0) return refuse<void>(s);
    put_sized(s, len, lb, ub, ext, 8, OctetUnits{octets});
}

uint32_t uper_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_sized(s, octets != nullptr ? room : 0u, lb, ub, ext, OctetTake{octets});
}

// ---- character strings ----

void uper_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    put_chars<Ia5>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_sized(s, chars != nullptr ? room : 0u, lb, ub, ext, CharTake<Ia5>{chars});
}

void uper_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    put_chars<Visible>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_sized(s, chars != nullptr ? room : 0u, lb, ub, ext, CharTake<Visible>{chars});
}

void uper_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    put_chars<Numeric>(s, chars, len, lb, ub, ext);
}

uint32_t uper_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (s == nullptr) return 0;
    return get_sized(s, chars != nullptr ? room : 0u, lb, ub, ext, CharTake<Numeric>{chars});
}

// ---- UTF8String: a general length in octets, no PER-visible constraint ----

void uper_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    if (s == nullptr) return;
    if (octets == nullptr && len != 0) return refuse<void>(s);
    put_sized(s, len, 0, ASN1_UNBOUNDED, 0, 8, OctetUnits{octets});
}

uint32_t uper_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room) {
    if (s == nullptr) return 0;
    return get_sized(s, octets != nullptr ? room : 0u, 0, ASN1_UNBOUNDED, 0, OctetTake{octets});
}

}  // extern "C"
