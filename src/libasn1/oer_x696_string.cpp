// Standard OER (X.696) strings: BIT STRING, OCTET STRING, and the IA5String, VisibleString,
// NumericString and UTF8String character strings, as C functions over the rules of
// oer_rules.hpp. Numbers are in oer_x696_int.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace rules = asn1::oer_rules;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using rules::Alphabet;
using rules::run;
using rules::usable;

namespace {

// Common writer of the octet string and the character strings, which differ only in the alphabet
// they pass. Null data is accepted only with a length of 0.
void put_run(ASN1_Stream *s, const uint8_t *data, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext, Alphabet a) {
    if (!usable(s) || (data == nullptr && len != 0)) return;
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_run(c, data, len, lb, ub, ext, a); });
}

// Common reader, the counterpart of `put_run`. `room` is the capacity of `out`, and the result is
// the length of the string, or 0 for an empty string and for a refusal alike. No terminator is
// added here, so a caller that wants a C string must place its own.
uint32_t get_run(ASN1_Stream *s, uint8_t *out, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext, Alphabet a) {
    if (!usable(s) || (out == nullptr && room != 0)) return 0;
    uint32_t len = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_run(c, out, room, lb, ub, ext, a, len); }) ? len : 0;
}

// Two overloads keep the constness of the argument. A null pointer stays null through the cast, so
// the null tests in `put_run` and `get_run` still work for character strings.
const uint8_t *octets_of(const char *chars) { return reinterpret_cast<const uint8_t *>(chars); }
uint8_t *octets_of(char *chars) { return reinterpret_cast<uint8_t *>(chars); }

}  // namespace

extern "C" {

// ---- BIT STRING (X.696 13) ----

void oer_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (!usable(s) || (bits == nullptr && nbits != 0)) return;
    // Bit strings do not go through `put_run`, because `nbits`, `lb` and `ub` count bits. A string
    // of 10 bits occupies 2 octets, the last with 6 unused bits.
    run<OerOut>(*s, [&](OerOut &c) { return rules::put_bit_string(c, bits, nbits, lb, ub, ext); });
}

uint32_t oer_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room_bits, uint32_t lb, uint32_t ub, uint32_t ext) {
    if (!usable(s) || (bits == nullptr && room_bits != 0)) return 0;
    uint32_t n = 0;
    return run<OerIn>(*s, [&](OerIn &c) { return rules::get_bit_string(c, bits, room_bits, lb, ub, ext, n); }) ? n : 0;
}

// ---- OCTET STRING (X.696 14) ----

void oer_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    // The size constraint decides whether a length is on the wire: with `lb` = `ub` = 4 and `ext`
    // 0 the four octets stand alone, otherwise a length comes first. The reader must therefore
    // pass the same three values.
    put_run(s, octets, len, lb, ub, ext, Alphabet::any);
}

uint32_t oer_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets, uint32_t lb, uint32_t ub,
                              uint32_t ext) {
    return get_run(s, octets, room_octets, lb, ub, ext, Alphabet::any);
}

// ---- character strings (X.696 27) ----

void oer_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    // `len` is taken as given and no terminating NUL is looked for, so a caller must not count the
    // terminator.
    put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::ia5);
}

uint32_t oer_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub, uint32_t ext) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::ia5);
}

void oer_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::visible);
}

uint32_t oer_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::visible);
}

void oer_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    // NumericString holds digits and space: "12 34" belongs to it, "12-34" does not.
    put_run(s, octets_of(chars), len, lb, ub, ext, Alphabet::numeric);
}

uint32_t oer_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    return get_run(s, octets_of(chars), room_chars, lb, ub, ext, Alphabet::numeric);
}

// A UTF8String is not a known-multiplier type: always a length in octets, whatever its
// size constraint (X.696 27.3).
void oer_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    // The range from 0 to ASN1_UNBOUNDED is never a fixed size, which keeps the length on the
    // wire. The alphabet is that of an octet string, so no check of the UTF-8 form is asked for.
    put_run(s, octets, len, 0, ASN1_UNBOUNDED, 0, Alphabet::any);
}

uint32_t oer_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets) {
    // The arguments mirror the writer's. Room is counted in octets, not characters: 10 characters
    // can need up to 40.
    return get_run(s, octets, room_octets, 0, ASN1_UNBOUNDED, 0, Alphabet::any);
}

}  // extern "C"
