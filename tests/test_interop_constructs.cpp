// The call sequences of docs/interop.md, one test per construct and codec: each encodes
// on a zeroed buffer, compares the octets with the X.691 (unaligned PER) or X.696 (OER)
// encoding worked out by hand in the comment next to it, and reads the values back.
//
// The helpers below are the ones the guide shows (there in C99, with `= {0}` where
// C++ writes `{}`); keep the two in step.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/uper.h>

namespace {

// ---------------------------------------------------------------------------------------
// Helpers from the guide
// ---------------------------------------------------------------------------------------

// Bits of a UPER constrained whole number whose range is span + 1 (0 for a single value).
unsigned uper_range_bits(uint64_t span) {
    unsigned n = 0;
    for (; span != 0; span >>= 1) ++n;
    return n;
}

// Two's complement reading of 64 bits, without an implementation-defined conversion.
int64_t to_int64(uint64_t u) { return u <= INT64_MAX ? (int64_t)u : -(int64_t)~u - 1; }

// INTEGER (lb..ub), UPER: the offset v - lb in the bits of the range.
void guide_uper_put_int(ASN1_Stream *s, int64_t v, int64_t lb, int64_t ub) {
    uper_put_bits_stream(s, (uint64_t)v - (uint64_t)lb, uper_range_bits((uint64_t)ub - (uint64_t)lb));
}

int64_t guide_uper_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) {
    uint64_t off = uper_get_bits_stream(s, uper_range_bits((uint64_t)ub - (uint64_t)lb));
    return to_int64((uint64_t)lb + off);
}

// INTEGER (lb..ub), OER: the value itself in 1, 2, 4 or 8 octets, unsigned when lb >= 0,
// two's complement otherwise.
unsigned oer_int_octets(int64_t lb, int64_t ub) {
    if (lb >= 0) return ub <= 0xff ? 1 : ub <= 0xffff ? 2 : ub <= 0xffffffff ? 4 : 8;
    if (lb >= -128 && ub <= 127) return 1;
    if (lb >= -32768 && ub <= 32767) return 2;
    if (lb >= INT32_MIN && ub <= INT32_MAX) return 4;
    return 8;
}

int64_t oer_sign_extend(uint64_t raw, unsigned octets) {
    uint64_t sign = (uint64_t)1 << (8 * octets - 1);
    return to_int64((raw ^ sign) - sign);
}

void guide_oer_put_int(ASN1_Stream *s, int64_t v, int64_t lb, int64_t ub) {
    oer_put_value(s, (uint64_t)v, 8 * oer_int_octets(lb, ub));
}

int64_t guide_oer_get_int(ASN1_Stream *s, int64_t lb, int64_t ub) {
    unsigned n = oer_int_octets(lb, ub);
    uint64_t raw = oer_get_value(s, 8 * n);
    return lb < 0 ? oer_sign_extend(raw, n) : to_int64(raw);
}

// Color ::= ENUMERATED { red(5), green(1), blue(10), black(20), white(30) }
enum { COLOR_GREEN = 1, COLOR_RED = 5, COLOR_BLUE = 10, COLOR_BLACK = 20, COLOR_WHITE = 30 };
// UPER numbers the values in ascending order: green 0, red 1, blue 2, black 3, white 4.
const int64_t color_sorted[5] = {COLOR_GREEN, COLOR_RED, COLOR_BLUE, COLOR_BLACK, COLOR_WHITE};

unsigned color_index(int64_t v) {
    unsigned i = 0;
    while (i < 4 && color_sorted[i] != v) ++i;
    return i;
}

// OER ENUMERATED: 0..127 in one octet; any other value as 0x80 | n, then n octets of
// two's complement.
void oer_put_enum(ASN1_Stream *s, int64_t v) {
    unsigned n = 1;
    if (v >= 0 && v <= 127) {
        oer_put_value(s, (uint64_t)v, 8);
        return;
    }
    while (n < 8 && (v < -(INT64_C(1) << (8 * n - 1)) || v >= (INT64_C(1) << (8 * n - 1)))) ++n;
    oer_put_value(s, 0x80 | n, 8);
    oer_put_value(s, (uint64_t)v, 8 * n);
}

// Returns 0 and sets *v, or -1 for a long form of 0 or more than 8 octets.
int oer_get_enum(ASN1_Stream *s, int64_t *v) {
    uint64_t first = oer_get_value(s, 8);
    unsigned n = (unsigned)(first & 0x7f);
    if (first < 0x80) {
        *v = (int64_t)first;
        return 0;
    }
    if (n == 0 || n > 8) return -1;
    *v = oer_sign_extend(oer_get_value(s, 8 * n), n);
    return 0;
}

// UPER OCTET STRING (SIZE(lb..ub)) in the X.691 form, for the bounds where the library's
// own form differs (lb other than 1, ub a power of two): len - lb in the bits of the range.
void uper_put_octets_x691(ASN1_Stream *s, const uint8_t *d, uint32_t len, uint32_t lb, uint32_t ub) {
    uper_put_bits_stream(s, len - lb, uper_range_bits(ub - lb));
    uper_put_bytes_stream(s, d, len);
}

// Returns 0 and sets *len, or -1 for a length above ub (nothing copied).
int uper_get_octets_x691(ASN1_Stream *s, uint8_t *out, uint32_t lb, uint32_t ub, uint32_t *len) {
    uint32_t n = lb + (uint32_t)uper_get_bits_stream(s, uper_range_bits(ub - lb));
    if (n > ub) return -1;
    uper_get_bytes_stream(s, out, n);
    *len = n;
    return 0;
}

// UPER length determinant of an unconstrained size (or ub of 64K and more), up to 16383.
void uper_put_length_x691(ASN1_Stream *s, uint32_t len) {
    if (len < 128)
        uper_put_bits_stream(s, len, 8);
    else
        uper_put_bits_stream(s, 0x8000u | len, 16);
}

// Returns 0 and sets *len, or -1 for a fragmented length (16K and more).
int uper_get_length_x691(ASN1_Stream *s, uint32_t *len) {
    uint32_t first = (uint32_t)uper_get_bits_stream(s, 8);
    if ((first & 0x80) == 0) {
        *len = first;
        return 0;
    }
    if ((first & 0xc0) != 0x80) return -1;
    *len = ((first & 0x3f) << 8) | (uint32_t)uper_get_bits_stream(s, 8);
    return 0;
}

// OER length determinant in the shortest form: 81 xx for 128..255.
void oer_put_length_x696(ASN1_Stream *s, uint32_t len) {
    if (len >= 128 && len <= 255) {
        oer_put_value(s, 0x81, 8);
        oer_put_value(s, len, 8);
    } else {
        oer_put_length(s, len);
    }
}

// Inner ::= SEQUENCE { flag BOOLEAN, level INTEGER (0..7),
//                      tag OCTET STRING (SIZE(1..7)) OPTIONAL,
//                      mask BIT STRING (SIZE(12)) OPTIONAL, ... }
typedef struct {
    int flag;
    unsigned level;
    int has_tag;
    uint8_t tag[7];
    uint32_t tag_len;
    int has_mask;
    uint16_t mask;
} Inner;

// Plain ::= SEQUENCE { x INTEGER (0..15), y BOOLEAN OPTIONAL }
// Outer ::= SEQUENCE { id INTEGER (0..65535), first Inner, second Inner OPTIONAL,
//                      plain Plain, color Color, tail BOOLEAN }
typedef struct {
    uint16_t id;
    Inner first;
    int has_second;
    Inner second;
    unsigned plain_x;
    int plain_has_y;
    int plain_y;
    int64_t color;
    int tail;
} Outer;

void uper_put_inner(ASN1_Stream *s, const Inner *v) {
    ASN1_Extension pre{};
    ASN1_BitStream mask{};
    uper_put_bits_stream(s, 0, 1); /* extension bit: no additions */
    uper_set_ext_optional(&pre, 0, v->has_tag, 2);
    uper_set_ext_optional(&pre, 1, v->has_mask, 2);
    uper_put_extension(s, &pre); /* the two presence bits */
    uper_put_bits_stream(s, v->flag ? 1 : 0, 1);
    uper_put_bits_stream(s, v->level, 3);
    if (v->has_tag) uper_put_octet_stream(s, v->tag, v->tag_len, 1, 7);
    if (v->has_mask) {
        uper_set_bits_bitstream(&mask, v->mask, 12);
        uper_put_bitstream(s, &mask);
    }
}

// Returns 0, or -1 when the peer added extensions (they follow the root fields, in a form
// this decoder does not read).
int uper_get_inner(ASN1_Stream *s, Inner *v) {
    ASN1_Extension pre{};
    ASN1_BitStream mask{};
    uint64_t extended = uper_get_bits_stream(s, 1);
    uper_get_extension(s, &pre, 2, 0);
    v->has_tag = uper_get_ext_optional(&pre, 0) != 0;
    v->has_mask = uper_get_ext_optional(&pre, 1) != 0;
    v->flag = uper_get_bits_stream(s, 1) != 0;
    v->level = (unsigned)uper_get_bits_stream(s, 3);
    v->tag_len = v->has_tag ? uper_get_octet_stream(s, v->tag, 1, 7) : 0;
    if (v->has_mask) {
        uper_get_bitstream(s, &mask, 12);
        v->mask = (uint16_t)mask.value;
    }
    return extended ? -1 : 0;
}

void oer_put_inner(ASN1_Stream *s, const Inner *v) {
    ASN1_Extension pre{};
    ASN1_BitStream mask{};
    oer_set_ext_optional(&pre, 0, 0, 3); /* extension bit: no additions */
    oer_set_ext_optional(&pre, 1, v->has_tag, 3);
    oer_set_ext_optional(&pre, 2, v->has_mask, 3);
    oer_put_extension(s, &pre); /* one octet: e t m 00000 */
    oer_put_value(s, v->flag ? 0xff : 0x00, 8);
    oer_put_value(s, v->level, 8);
    if (v->has_tag) oer_put_octet_stream(s, v->tag, v->tag_len, 1, 7);
    if (v->has_mask) {
        oer_set_bits_bitstream(&mask, (uint64_t)v->mask << 4, 16); /* 12 bits, first at the top */
        oer_put_bitstream(s, &mask);
    }
}

int oer_get_inner(ASN1_Stream *s, Inner *v) {
    ASN1_Extension pre{};
    ASN1_BitStream mask{};
    int extended;
    oer_get_extension(s, &pre, 3, 0);
    extended = oer_get_ext_optional(&pre, 0) != 0;
    v->has_tag = oer_get_ext_optional(&pre, 1) != 0;
    v->has_mask = oer_get_ext_optional(&pre, 2) != 0;
    v->flag = oer_get_value(s, 8) != 0;
    v->level = (unsigned)oer_get_value(s, 8);
    v->tag_len = v->has_tag ? oer_get_octet_stream(s, v->tag, 1, 7) : 0;
    if (v->has_mask) {
        oer_get_bitstream(s, &mask, 16);
        v->mask = (uint16_t)(mask.value >> 4);
    }
    return extended ? -1 : 0;
}

void uper_put_outer(ASN1_Stream *s, const Outer *v) {
    ASN1_Extension pre{};
    ASN1_Extension plain{};
    uper_set_ext_optional(&pre, 0, v->has_second, 1);
    uper_put_extension(s, &pre); /* not extensible: the presence bit of second */
    uper_put_bits_stream(s, v->id, 16);
    uper_put_inner(s, &v->first);
    if (v->has_second) uper_put_inner(s, &v->second);
    uper_set_ext_optional(&plain, 0, v->plain_has_y, 1);
    uper_put_extension(s, &plain);
    uper_put_bits_stream(s, v->plain_x, 4);
    if (v->plain_has_y) uper_put_bits_stream(s, v->plain_y ? 1 : 0, 1);
    uper_put_bits_stream(s, color_index(v->color), 3);
    uper_put_bits_stream(s, v->tail ? 1 : 0, 1);
}

int uper_get_outer(ASN1_Stream *s, Outer *v) {
    ASN1_Extension pre{};
    ASN1_Extension plain{};
    unsigned color;
    int rc = 0;
    uper_get_extension(s, &pre, 1, 0);
    v->has_second = uper_get_ext_optional(&pre, 0) != 0;
    v->id = (uint16_t)uper_get_bits_stream(s, 16);
    rc |= uper_get_inner(s, &v->first);
    if (v->has_second) rc |= uper_get_inner(s, &v->second);
    uper_get_extension(s, &plain, 1, 0);
    v->plain_has_y = uper_get_ext_optional(&plain, 0) != 0;
    v->plain_x = (unsigned)uper_get_bits_stream(s, 4);
    v->plain_y = v->plain_has_y ? uper_get_bits_stream(s, 1) != 0 : 0;
    color = (unsigned)uper_get_bits_stream(s, 3);
    if (color > 4)
        rc = -1;
    else
        v->color = color_sorted[color];
    v->tail = uper_get_bits_stream(s, 1) != 0;
    return s->error ? -1 : rc;
}

void oer_put_outer(ASN1_Stream *s, const Outer *v) {
    ASN1_Extension pre{};
    ASN1_Extension plain{};
    oer_set_ext_optional(&pre, 0, v->has_second, 1);
    oer_put_extension(s, &pre);
    oer_put_value(s, v->id, 16);
    oer_put_inner(s, &v->first);
    if (v->has_second) oer_put_inner(s, &v->second);
    oer_set_ext_optional(&plain, 0, v->plain_has_y, 1);
    oer_put_extension(s, &plain);
    oer_put_value(s, v->plain_x, 8);
    if (v->plain_has_y) oer_put_value(s, v->plain_y ? 0xff : 0x00, 8);
    oer_put_enum(s, v->color);
    oer_put_value(s, v->tail ? 0xff : 0x00, 8);
}

int oer_get_outer(ASN1_Stream *s, Outer *v) {
    ASN1_Extension pre{};
    ASN1_Extension plain{};
    int rc = 0;
    oer_get_extension(s, &pre, 1, 0);
    v->has_second = oer_get_ext_optional(&pre, 0) != 0;
    v->id = (uint16_t)oer_get_value(s, 16);
    rc |= oer_get_inner(s, &v->first);
    if (v->has_second) rc |= oer_get_inner(s, &v->second);
    oer_get_extension(s, &plain, 1, 0);
    v->plain_has_y = oer_get_ext_optional(&plain, 0) != 0;
    v->plain_x = (unsigned)oer_get_value(s, 8);
    v->plain_y = v->plain_has_y ? oer_get_value(s, 8) != 0 : 0;
    rc |= oer_get_enum(s, &v->color);
    v->tail = oer_get_value(s, 8) != 0;
    return s->error ? -1 : rc;
}

// ---------------------------------------------------------------------------------------
// Test scaffolding
// ---------------------------------------------------------------------------------------

std::string hex_of(const uint8_t *p, size_t n) {
    std::ostringstream os;
    for (size_t i = 0; i < n; ++i)
        os << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0') << unsigned(p[i]);
    return os.str();
}

// A zeroed buffer with a writer and a reader bound to it (UPER or OER).
struct Wire {
    explicit Wire(bool uper) : uper_(uper), buf(512, 0) {
        if (uper_)
            uper_init_stream(&enc, buf.data(), 8 * 512 - 1);
        else
            oer_init_stream(&enc, buf.data(), 8 * 512 - 1);
    }
    // Binds the reader; call after the writer is done.
    ASN1_Stream *reader() {
        if (uper_)
            uper_init_stream(&dec, buf.data(), 8 * 512 - 1);
        else
            oer_init_stream(&dec, buf.data(), 8 * 512 - 1);
        return &dec;
    }
    // Octets of the message: whole octets for UPER, trailing bits being zero.
    size_t written() const { return uper_ ? (enc.consumed + 7u) / 8u : static_cast<size_t>(enc.ptr - enc.buf); }
    // Position of the reader in the same unit as written().
    size_t read() const { return uper_ ? (dec.consumed + 7u) / 8u : static_cast<size_t>(dec.ptr - dec.buf); }
    std::string hex() const { return hex_of(buf.data(), written()); }

    bool uper_;
    std::vector<uint8_t> buf;
    ASN1_Stream enc{};
    ASN1_Stream dec{};
};

// Checks the writer's octets and state, then the reader's after the caller's reads.
void expect_written(const Wire &w, const std::string &hex, uint32_t uper_bits = 0) {
    EXPECT_EQ(w.hex(), hex);
    EXPECT_EQ(w.enc.error, 0);
    if (w.uper_ && uper_bits != 0) {
        EXPECT_EQ(w.enc.consumed, uper_bits);
    }
}

void expect_read_back(const Wire &w) {
    EXPECT_EQ(w.dec.error, 0);
    if (w.uper_) {
        EXPECT_EQ(w.dec.consumed, w.enc.consumed);
    } else {
        EXPECT_EQ(w.dec.ptr - w.dec.buf, w.enc.ptr - w.enc.buf);
    }
}

// ---------------------------------------------------------------------------------------
// BOOLEAN
// ---------------------------------------------------------------------------------------

TEST(InteropConstructUper, Boolean) {
    // X.691: one bit, 1 for TRUE. TRUE FALSE TRUE = 101 -> A0.
    Wire w(true);
    uper_put_bits_stream(&w.enc, 1, 1);
    uper_put_bits_stream(&w.enc, 0, 1);
    uper_put_bits_stream(&w.enc, 1, 1);
    expect_written(w, "a0", 3);
    ASN1_Stream *s = w.reader();
    EXPECT_TRUE(uper_get_bits_stream(s, 1) != 0);
    EXPECT_FALSE(uper_get_bits_stream(s, 1) != 0);
    EXPECT_TRUE(uper_get_bits_stream(s, 1) != 0);
    expect_read_back(w);
}

TEST(InteropConstructOer, Boolean) {
    // X.696: one octet, FF for TRUE, 00 for FALSE.
    Wire w(false);
    oer_put_value(&w.enc, 0xff, 8);
    oer_put_value(&w.enc, 0x00, 8);
    expect_written(w, "ff 00");
    ASN1_Stream *s = w.reader();
    EXPECT_TRUE(oer_get_value(s, 8) != 0);
    EXPECT_FALSE(oer_get_value(s, 8) != 0);
    expect_read_back(w);
}

// ---------------------------------------------------------------------------------------
// Constrained INTEGER
// ---------------------------------------------------------------------------------------

struct IntCase {
    int64_t lb, ub, v;
    const char *hex;  // the field alone, at the start of a zeroed buffer
    uint32_t bits;    // UPER only: width of the field
};

TEST(InteropConstructUper, ConstrainedInteger) {
    // X.691: v - lb as an unsigned number in the fewest bits that hold ub - lb.
    const IntCase cases[] = {
        {0, 1, 1, "80", 1},                                         // 1
        {5, 5, 5, "", 0},                                           // a single value: no bits
        {0, 7, 5, "a0", 3},                                         // 101
        {1000, 1007, 1003, "60", 3},                                // offset 3: 011
        {1, 1000, 1000, "f9 c0", 10},                               // offset 999: 1111100111
        {-5, -1, -3, "40", 3},                                      // offset 2: 010
        {-128, 127, -2, "7e", 8},                                   // offset 126
        {-1000, 1000, -1, "7c e0", 11},                             // offset 999: 01111100111
        {0, 65535, 0xbeef, "be ef", 16},                            //
        {INT32_MIN, INT32_MAX, -1, "7f ff ff ff", 32},              // offset 2^31 - 1
        {0, 0xffffffff, 0xdeadbeef, "de ad be ef", 32},             //
        {INT64_MIN, INT64_MAX, -2, "7f ff ff ff ff ff ff fe", 64},  // offset 2^63 - 2
        {INT64_MIN, INT64_MAX, INT64_MIN, "00 00 00 00 00 00 00 00", 64},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "INTEGER (" << c.lb << ".." << c.ub << ") value " << c.v);
        Wire w(true);
        guide_uper_put_int(&w.enc, c.v, c.lb, c.ub);
        expect_written(w, c.hex);
        EXPECT_EQ(w.enc.consumed, c.bits);
        ASN1_Stream *s = w.reader();
        EXPECT_EQ(guide_uper_get_int(s, c.lb, c.ub), c.v);
        expect_read_back(w);
    }
}

TEST(InteropConstructOer, ConstrainedInteger) {
    // X.696: the value itself (no offset); lb >= 0: unsigned in 1, 2, 4 or 8 octets by
    // ub; lb < 0: two's complement in 1, 2, 4 or 8 octets by both bounds.
    const IntCase cases[] = {
        {0, 7, 5, "05", 0},
        {0, 255, 200, "c8", 0},
        {0, 256, 256, "01 00", 0},
        {1000, 1255, 1003, "03 eb", 0},  // ub above 255: two octets, the value not offset
        {0, 65535, 0xbeef, "be ef", 0},
        {0, 0xffffffff, 0xdeadbeef, "de ad be ef", 0},
        {0, INT64_C(0x100000000), INT64_C(0x100000000), "00 00 00 01 00 00 00 00", 0},
        {-5, -1, -3, "fd", 0},
        {-128, 127, -2, "fe", 0},
        {-1000, 1000, -1, "ff ff", 0},
        {-1000, 1000, 1000, "03 e8", 0},
        {INT32_MIN, INT32_MAX, -2, "ff ff ff fe", 0},
        {-1, INT64_C(0x80000000), -1, "ff ff ff ff ff ff ff ff", 0},  // ub above 2^31 - 1: eight
        {INT64_MIN, INT64_MAX, INT64_MIN, "80 00 00 00 00 00 00 00", 0},
        {INT64_MIN, INT64_MAX, INT64_MAX, "7f ff ff ff ff ff ff ff", 0},
    };
    for (const IntCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "INTEGER (" << c.lb << ".." << c.ub << ") value " << c.v);
        Wire w(false);
        guide_oer_put_int(&w.enc, c.v, c.lb, c.ub);
        expect_written(w, c.hex);
        ASN1_Stream *s = w.reader();
        EXPECT_EQ(guide_oer_get_int(s, c.lb, c.ub), c.v);
        expect_read_back(w);
    }
}

// ---------------------------------------------------------------------------------------
// ENUMERATED with non-sequential values
// ---------------------------------------------------------------------------------------

TEST(InteropConstructUper, Enumerated) {
    // X.691: the index in ascending order of the values, as INTEGER (0..4): 3 bits.
    // red 1 = 001, white 4 = 100, green 0 = 000: 001100000 -> 30 00.
    Wire w(true);
    uper_put_bits_stream(&w.enc, color_index(COLOR_RED), 3);
    uper_put_bits_stream(&w.enc, color_index(COLOR_WHITE), 3);
    uper_put_bits_stream(&w.enc, color_index(COLOR_GREEN), 3);
    expect_written(w, "30 00", 9);
    ASN1_Stream *s = w.reader();
    EXPECT_EQ(color_sorted[uper_get_bits_stream(s, 3)], COLOR_RED);
    EXPECT_EQ(color_sorted[uper_get_bits_stream(s, 3)], COLOR_WHITE);
    EXPECT_EQ(color_sorted[uper_get_bits_stream(s, 3)], COLOR_GREEN);
    expect_read_back(w);
}

TEST(InteropConstructOer, Enumerated) {
    // X.696: the value itself; 0..127 in one octet (red 05, white 1E, green 01), any
    // other in the long form: 200 is 82 00 C8 (C8 alone would be negative), -1 is 81 FF.
    Wire w(false);
    oer_put_enum(&w.enc, COLOR_RED);
    oer_put_enum(&w.enc, COLOR_WHITE);
    oer_put_enum(&w.enc, COLOR_GREEN);
    oer_put_enum(&w.enc, 200);
    oer_put_enum(&w.enc, -1);
    expect_written(w, "05 1e 01 82 00 c8 81 ff");
    ASN1_Stream *s = w.reader();
    const int64_t want[] = {COLOR_RED, COLOR_WHITE, COLOR_GREEN, 200, -1};
    for (int64_t expected : want) {
        int64_t got = 0;
        EXPECT_EQ(oer_get_enum(s, &got), 0);
        EXPECT_EQ(got, expected);
    }
    expect_read_back(w);
}

// ---------------------------------------------------------------------------------------
// BIT STRING, fixed and variable size
// ---------------------------------------------------------------------------------------

TEST(InteropConstructUper, FixedBitString) {
    // X.691: SIZE(12) is its 12 bits, no length: 1010 1001 0001 -> A9 10.
    Wire w(true);
    ASN1_BitStream bs{};
    uper_set_bits_bitstream(&bs, 0xa91, 12);
    uper_put_bitstream(&w.enc, &bs);
    // Position by position gives the same string: positions 0, 2, 4, 7, 11 set.
    ASN1_BitStream by_bit{};
    for (unsigned p : {0u, 2u, 4u, 7u, 11u}) uper_set_bit_bitstream(&by_bit, p, 12);
    EXPECT_EQ(by_bit.value, 0xa91u);
    uper_put_bitstream(&w.enc, &by_bit);
    expect_written(w, "a9 1a 91", 24);

    ASN1_Stream *s = w.reader();
    for (int i = 0; i < 2; ++i) {
        ASN1_BitStream got{};
        EXPECT_EQ(uper_get_bitstream(s, &got, 12), 12u);
        EXPECT_EQ(got.value, 0xa91u);
        EXPECT_EQ(uper_get_bit_bstream(&got, 0), 0x800u);
        EXPECT_EQ(uper_get_bit_bstream(&got, 1), 0u);
        EXPECT_EQ(uper_get_bit_bstream(&got, 11), 1u);
    }
    expect_read_back(w);
}

TEST(InteropConstructOer, FixedBitString) {
    // X.696: SIZE(n) in ceil(n/8) octets, first bit at the top, zero bits at the end.
    // SIZE(12) 1010 1001 0001 -> A9 10; SIZE(5) 11111 -> F8; SIZE(16) 0xBEEF -> BE EF.
    struct Case {
        unsigned n;
        uint64_t v;
        const char *hex;
    };
    for (const Case &c : {Case{12, 0xa91, "a9 10"}, Case{5, 0x1f, "f8"}, Case{16, 0xbeef, "be ef"},
                          Case{63, 1, "00 00 00 00 00 00 00 02"}}) {
        SCOPED_TRACE(testing::Message() << "BIT STRING (SIZE(" << c.n << "))");
        Wire w(false);
        const unsigned octets_n = (c.n + 7) / 8, pad = 8 * octets_n - c.n;
        ASN1_BitStream bs{};
        oer_set_bits_bitstream(&bs, c.v << pad, 8 * octets_n);
        oer_put_bitstream(&w.enc, &bs);
        expect_written(w, c.hex);

        ASN1_Stream *s = w.reader();
        ASN1_BitStream got{};
        EXPECT_EQ(oer_get_bitstream(s, &got, 8 * octets_n), 8 * octets_n);
        EXPECT_EQ(got.value >> pad, c.v);
        // Positions count from the first bit, so they are those of the n-bit string.
        for (unsigned p = 0; p < c.n; ++p)
            EXPECT_EQ(oer_get_bit_bstream(&got, p) != 0, ((c.v >> (c.n - 1 - p)) & 1) != 0) << "position " << p;
        expect_read_back(w);
    }
}

TEST(InteropConstructUper, VariableBitString) {
    // X.691: SIZE(1..20): the length - 1 in 5 bits, then the bits.
    // 12 bits 0xA91: 01011 101010010001 -> 5D 48 80. SIZE(0..7), empty: 000 -> 00.
    Wire w(true);
    ASN1_BitStream bs{};
    uper_put_bits_stream(&w.enc, 12 - 1, uper_range_bits(20 - 1));
    uper_set_bits_bitstream(&bs, 0xa91, 12);
    uper_put_bitstream(&w.enc, &bs);
    expect_written(w, "5d 48 80", 17);
    ASN1_Stream *s = w.reader();
    const auto n = static_cast<uint32_t>(1 + uper_get_bits_stream(s, uper_range_bits(20 - 1)));
    ASN1_BitStream got{};
    EXPECT_EQ(n, 12u);
    EXPECT_EQ(uper_get_bitstream(s, &got, n), 12u);
    EXPECT_EQ(got.value, 0xa91u);
    expect_read_back(w);

    Wire empty(true);
    ASN1_BitStream none{};
    uper_put_bits_stream(&empty.enc, 0, uper_range_bits(7 - 0));  // length 0 - lb
    uper_set_bits_bitstream(&none, 0, 0);
    uper_put_bitstream(&empty.enc, &none);  // 0 bits: writes nothing
    expect_written(empty, "00", 3);
    s = empty.reader();
    EXPECT_EQ(uper_get_bits_stream(s, uper_range_bits(7)), 0u);
    expect_read_back(empty);
}

TEST(InteropConstructOer, VariableBitString) {
    // X.696: a length determinant (octets that follow), an octet with the number of
    // unused bits at the end, then the bits from the top. 12 bits 0xA91: 03 04 A9 10.
    // The empty string: 01 00.
    struct Case {
        unsigned n;
        uint64_t v;
        const char *hex;
    };
    for (const Case &c :
         {Case{12, 0xa91, "03 04 a9 10"}, Case{0, 0, "01 00"}, Case{64, 1, "09 00 00 00 00 00 00 00 00 01"}}) {
        SCOPED_TRACE(testing::Message() << "BIT STRING of " << c.n << " bits");
        Wire w(false);
        const unsigned octets_n = (c.n + 7) / 8, pad = 8 * octets_n - c.n;
        ASN1_BitStream bs{};
        oer_put_length(&w.enc, 1 + octets_n);
        oer_put_value(&w.enc, pad, 8);
        if (octets_n) {
            oer_set_bits_bitstream(&bs, c.v << pad, 8 * octets_n);
            oer_put_bitstream(&w.enc, &bs);
        }
        expect_written(w, c.hex);

        ASN1_Stream *s = w.reader();
        uint32_t len = 0;
        ASN1_BitStream got{};
        EXPECT_EQ(oer_get_length(s, &len), 1u);
        const auto unused = static_cast<unsigned>(oer_get_value(s, 8));
        const unsigned got_octets = len - 1;
        EXPECT_EQ(8 * got_octets - unused, c.n);
        if (got_octets) oer_get_bitstream(s, &got, 8 * got_octets);
        EXPECT_EQ(got.value >> unused, c.v);
        expect_read_back(w);
    }
}

// ---------------------------------------------------------------------------------------
// OCTET STRING, fixed and variable size
// ---------------------------------------------------------------------------------------

TEST(InteropConstructUper, FixedOctetString) {
    // X.691: SIZE(4) is its octets, no length and, unaligned, no padding: after a
    // BOOLEAN TRUE, 1 00000001 00000010 00000011 00000100 -> 80 81 01 82 00.
    const uint8_t data[4] = {1, 2, 3, 4};
    Wire w(true);
    uper_put_bits_stream(&w.enc, 1, 1);
    uper_put_octet_stream(&w.enc, data, 4, 4, 4);
    expect_written(w, "80 81 01 82 00", 33);
    ASN1_Stream *s = w.reader();
    uint8_t out[4] = {};
    EXPECT_EQ(uper_get_bits_stream(s, 1), 1u);
    EXPECT_EQ(uper_get_octet_stream(s, out, 4, 4), 4u);
    EXPECT_EQ(hex_of(out, 4), "01 02 03 04");
    expect_read_back(w);
}

TEST(InteropConstructOer, FixedOctetString) {
    // X.696: a fixed size is its octets alone.
    const uint8_t data[4] = {1, 2, 3, 4};
    Wire w(false);
    oer_put_octet_stream(&w.enc, data, 4, 4, 4);
    expect_written(w, "01 02 03 04");
    ASN1_Stream *s = w.reader();
    uint8_t out[4] = {};
    EXPECT_EQ(oer_get_octet_stream(s, out, 4, 4), 4u);
    EXPECT_EQ(hex_of(out, 4), "01 02 03 04");
    expect_read_back(w);
}

TEST(InteropConstructUper, VariableOctetString) {
    const uint8_t tag[3] = {0x65, 0x4e, 0xbd};
    {
        // SIZE(1..7): the library's form is X.691's: len - 1 in 3 bits, then the octets.
        // 010 01100101 01001110 10111101 -> 4C A9 D7 A0.
        Wire w(true);
        uper_put_octet_stream(&w.enc, tag, 3, 1, 7);
        expect_written(w, "4c a9 d7 a0", 27);
        ASN1_Stream *s = w.reader();
        uint8_t out[7] = {};
        EXPECT_EQ(uper_get_octet_stream(s, out, 1, 7), 3u);
        EXPECT_EQ(hex_of(out, 3), "65 4e bd");
        expect_read_back(w);
    }
    {
        // SIZE(0..8): X.691 writes len - 0 in 4 bits (9 sizes), the library len - 1, so
        // compose: 0010 10100101 00111100 -> 2A 53 C0.
        const uint8_t d[2] = {0xa5, 0x3c};
        Wire w(true);
        uper_put_octets_x691(&w.enc, d, 2, 0, 8);
        expect_written(w, "2a 53 c0", 20);
        ASN1_Stream *s = w.reader();
        uint8_t out[8] = {};
        uint32_t len = 99;
        EXPECT_EQ(uper_get_octets_x691(s, out, 0, 8, &len), 0);
        EXPECT_EQ(len, 2u);
        EXPECT_EQ(hex_of(out, 2), "a5 3c");
        expect_read_back(w);
    }
    {
        // SIZE(1..8): X.691 writes len - 1 in 3 bits (8 sizes), the library in bitlen(8) = 4:
        // 010 00000001 00000010 00000011 -> 40 20 40 60.
        const uint8_t d[3] = {1, 2, 3};
        Wire w(true);
        uper_put_octets_x691(&w.enc, d, 3, 1, 8);
        expect_written(w, "40 20 40 60", 27);
        ASN1_Stream *s = w.reader();
        uint8_t out[8] = {};
        uint32_t len = 0;
        EXPECT_EQ(uper_get_octets_x691(s, out, 1, 8, &len), 0);
        EXPECT_EQ(len, 3u);
        EXPECT_EQ(hex_of(out, 3), "01 02 03");
        expect_read_back(w);
    }
    {
        // SIZE(2..5): len - 2 in 2 bits: 01 00000001 00000010 00000011 -> 40 40 80 C0.
        const uint8_t d[3] = {1, 2, 3};
        Wire w(true);
        uper_put_octets_x691(&w.enc, d, 3, 2, 5);
        expect_written(w, "40 40 80 c0", 26);
        ASN1_Stream *s = w.reader();
        uint8_t out[5] = {};
        uint32_t len = 0;
        EXPECT_EQ(uper_get_octets_x691(s, out, 2, 5, &len), 0);
        EXPECT_EQ(len, 3u);
        EXPECT_EQ(hex_of(out, 3), "01 02 03");
        expect_read_back(w);
    }
    {
        // SIZE(0..8) with an impossible length field (1111 = 15) is refused.
        Wire w(true);
        uper_put_bits_stream(&w.enc, 0xf, 4);
        ASN1_Stream *s = w.reader();
        uint8_t out[8] = {};
        uint32_t len = 99;
        EXPECT_EQ(uper_get_octets_x691(s, out, 0, 8, &len), -1);
        EXPECT_EQ(len, 99u);
    }
    {
        // No upper bound (or one of 64K and more): a length determinant, 0xxxxxxx up to 127,
        // 10xxxxxx xxxxxxxx up to 16383. 3 octets: 03 01 02 03; 200 octets: 80 C8, then them.
        const uint8_t d[3] = {1, 2, 3};
        Wire w(true);
        uper_put_length_x691(&w.enc, 3);
        uper_put_bytes_stream(&w.enc, d, 3);
        expect_written(w, "03 01 02 03", 32);
        ASN1_Stream *s = w.reader();
        uint32_t len = 0;
        uint8_t out[3] = {};
        EXPECT_EQ(uper_get_length_x691(s, &len), 0);
        EXPECT_EQ(len, 3u);
        EXPECT_EQ(uper_get_bytes_stream(s, out, len), 3u);
        EXPECT_EQ(hex_of(out, 3), "01 02 03");
        expect_read_back(w);

        std::vector<uint8_t> big(200, 0x5a);
        Wire b(true);
        uper_put_length_x691(&b.enc, 200);
        uper_put_bytes_stream(&b.enc, big.data(), 200);
        EXPECT_EQ(b.written(), 202u);
        EXPECT_EQ(hex_of(b.buf.data(), 3), "80 c8 5a");
        s = b.reader();
        std::vector<uint8_t> back(200, 0);
        EXPECT_EQ(uper_get_length_x691(s, &len), 0);
        EXPECT_EQ(len, 200u);
        EXPECT_EQ(uper_get_bytes_stream(s, back.data(), len), 200u);
        EXPECT_EQ(back, big);
        expect_read_back(b);
    }
}

TEST(InteropConstructOer, VariableOctetString) {
    const uint8_t tag[3] = {0x65, 0x4e, 0xbd};
    {
        // X.696: a length determinant, then the octets. SIZE(1..7), 3 octets: 03 65 4E BD.
        Wire w(false);
        oer_put_octet_stream(&w.enc, tag, 3, 1, 7);
        expect_written(w, "03 65 4e bd");
        ASN1_Stream *s = w.reader();
        uint8_t out[7] = {};
        EXPECT_EQ(oer_get_octet_stream(s, out, 1, 7), 3u);
        EXPECT_EQ(hex_of(out, 3), "65 4e bd");
        expect_read_back(w);
    }
    {
        // SIZE(0..10), empty: 00.
        Wire w(false);
        oer_put_octet_stream(&w.enc, tag, 0, 0, 10);
        expect_written(w, "00");
        ASN1_Stream *s = w.reader();
        uint8_t out[10] = {};
        EXPECT_EQ(oer_get_octet_stream(s, out, 0, 10), 0u);
        expect_read_back(w);
    }
    {
        // 200 octets: X.696 writes the length 81 C8, the library 82 00 C8; compose the
        // determinant, the library's reader takes either.
        std::vector<uint8_t> big(200, 0x5a);
        Wire w(false);
        oer_put_length_x696(&w.enc, 200);
        oer_put_data(&w.enc, big.data(), 200);
        EXPECT_EQ(w.written(), 202u);
        EXPECT_EQ(hex_of(w.buf.data(), 3), "81 c8 5a");
        ASN1_Stream *s = w.reader();
        std::vector<uint8_t> back(255, 0);
        EXPECT_EQ(oer_get_octet_stream(s, back.data(), 0, 255), 200u);
        EXPECT_EQ(std::vector<uint8_t>(back.begin(), back.begin() + 200), big);
        expect_read_back(w);

        // Outside 128..255 the composed determinant is the library's.
        Wire small(false);
        oer_put_length_x696(&small.enc, 127);
        oer_put_length_x696(&small.enc, 256);
        expect_written(small, "7f 82 01 00");
    }
}

// ---------------------------------------------------------------------------------------
// SEQUENCE with OPTIONAL fields and an extension marker (Inner)
// ---------------------------------------------------------------------------------------

Inner sample_inner() {
    Inner v{};
    v.flag = 1;
    v.level = 5;
    v.has_mask = 1;
    v.mask = 0xa91;
    return v;
}

void expect_same_inner(const Inner &a, const Inner &b) {
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.level, b.level);
    EXPECT_EQ(a.has_tag, b.has_tag);
    EXPECT_EQ(a.tag_len, b.tag_len);
    EXPECT_EQ(hex_of(a.tag, a.tag_len), hex_of(b.tag, b.tag_len));
    EXPECT_EQ(a.has_mask, b.has_mask);
    if (a.has_mask) {
        EXPECT_EQ(a.mask, b.mask);
    }
}

TEST(InteropConstructUper, ExtensibleSequenceWithOptionals) {
    // X.691: extension bit 0, presence bits (tag 0, mask 1), flag 1, level 101, mask:
    // 0 01 1 101 101010010001 -> 3B 52 20.
    const Inner v = sample_inner();
    Wire w(true);
    uper_put_inner(&w.enc, &v);
    expect_written(w, "3b 52 20", 19);

    Inner got{};
    ASN1_Stream *s = w.reader();
    EXPECT_EQ(uper_get_inner(s, &got), 0);
    expect_same_inner(v, got);
    expect_read_back(w);

    // The preamble read in one call, marker included: with a marker of 0 no length is read.
    ASN1_Extension pre{};
    s = w.reader();
    EXPECT_EQ(uper_get_extension(s, &pre, 2, 1), 3u);
    EXPECT_EQ(uper_get_ext_ellipses(&pre), 0u);
    EXPECT_EQ(uper_get_ext_optional(&pre, 0), 0u);
    EXPECT_NE(uper_get_ext_optional(&pre, 1), 0u);
    EXPECT_EQ(s->consumed, 3);

    // An X.691 peer that added extensions sets the bit: reading the bit by hand keeps the
    // root fields in step and tells the caller.
    Wire x(true);
    uper_put_bits_stream(&x.enc, 0x5da9, 15);  // 1 01 1 101 1010 1001 0001: the bit is 1
    uper_put_bits_stream(&x.enc, 0x1, 4);
    s = x.reader();
    Inner ext{};
    EXPECT_EQ(uper_get_inner(s, &ext), -1);
    expect_same_inner(v, ext);
}

TEST(InteropConstructOer, ExtensibleSequenceWithOptionals) {
    // X.696: the preamble octet holds the extension bit 0, the presence bits (tag 0,
    // mask 1) and five zero bits: 20; then flag FF, level 05, mask A9 10.
    const Inner v = sample_inner();
    Wire w(false);
    oer_put_inner(&w.enc, &v);
    expect_written(w, "20 ff 05 a9 10");

    Inner got{};
    ASN1_Stream *s = w.reader();
    EXPECT_EQ(oer_get_inner(s, &got), 0);
    expect_same_inner(v, got);
    expect_read_back(w);

    // A peer that added extensions sets the extension bit (A0): the root reads the same.
    w.buf[0] = 0xa0;
    s = w.reader();
    Inner ext{};
    EXPECT_EQ(oer_get_inner(s, &ext), -1);
    expect_same_inner(v, ext);
}

// ---------------------------------------------------------------------------------------
// Nested SEQUENCE (Outer)
// ---------------------------------------------------------------------------------------

Outer sample_outer() {
    Outer v{};
    v.id = 0x1234;
    v.first = sample_inner();
    v.has_second = 0;
    v.plain_x = 9;
    v.plain_has_y = 1;
    v.plain_y = 0;
    v.color = COLOR_RED;
    v.tail = 1;
    return v;
}

Outer sample_outer_full() {
    Outer v = sample_outer();
    v.has_second = 1;
    v.second.flag = 0;
    v.second.level = 7;
    v.second.has_tag = 1;
    v.second.tag_len = 2;
    v.second.tag[0] = 0xc0;
    v.second.tag[1] = 0xde;
    v.color = COLOR_WHITE;
    return v;
}

void expect_same_outer(const Outer &a, const Outer &b) {
    EXPECT_EQ(a.id, b.id);
    expect_same_inner(a.first, b.first);
    EXPECT_EQ(a.has_second, b.has_second);
    if (a.has_second) expect_same_inner(a.second, b.second);
    EXPECT_EQ(a.plain_x, b.plain_x);
    EXPECT_EQ(a.plain_has_y, b.plain_has_y);
    EXPECT_EQ(a.plain_y, b.plain_y);
    EXPECT_EQ(a.color, b.color);
    EXPECT_EQ(a.tail, b.tail);
}

TEST(InteropConstructUper, NestedSequence) {
    // X.691: a component SEQUENCE is its own preamble and fields in place, no length.
    // 0 (second absent) | 0001001000110100 (id) | 0 01 1 101 101010010001 (first) |
    // 1 1001 0 (plain: y present, x 9, y FALSE) | 001 (red) | 1 (tail): 46 bits
    // -> 09 1A 1D A9 1C 8C.
    const Outer v = sample_outer();
    Wire w(true);
    uper_put_outer(&w.enc, &v);
    expect_written(w, "09 1a 1d a9 1c 8c", 46);
    Outer got{};
    EXPECT_EQ(uper_get_outer(w.reader(), &got), 0);
    expect_same_outer(v, got);
    expect_read_back(w);

    // With second present (flag 0, level 7, tag C0 DE): 1 | id | first |
    // 0 10 0 111 001 11000000 11011110 | 1 1001 0 | 100 (white) | 1: 72 bits.
    const Outer full = sample_outer_full();
    Wire f(true);
    uper_put_outer(&f.enc, &full);
    expect_written(f, "89 1a 1d a9 14 e7 03 7b 29", 72);
    Outer back{};
    EXPECT_EQ(uper_get_outer(f.reader(), &back), 0);
    expect_same_outer(full, back);
    expect_read_back(f);
}

TEST(InteropConstructOer, NestedSequence) {
    // X.696: 00 (second absent) | 12 34 (id) | 20 FF 05 A9 10 (first) |
    // 80 09 00 (plain: y present, x 9, y FALSE) | 05 (red) | FF (tail).
    const Outer v = sample_outer();
    Wire w(false);
    oer_put_outer(&w.enc, &v);
    expect_written(w, "00 12 34 20 ff 05 a9 10 80 09 00 05 ff");
    Outer got{};
    EXPECT_EQ(oer_get_outer(w.reader(), &got), 0);
    expect_same_outer(v, got);
    expect_read_back(w);

    // With second present: 80 | 12 34 | 20 FF 05 A9 10 | 40 00 07 02 C0 DE | 80 09 00 | 1E | FF.
    const Outer full = sample_outer_full();
    Wire f(false);
    oer_put_outer(&f.enc, &full);
    expect_written(f, "80 12 34 20 ff 05 a9 10 40 00 07 02 c0 de 80 09 00 1e ff");
    Outer back{};
    EXPECT_EQ(oer_get_outer(f.reader(), &back), 0);
    expect_same_outer(full, back);
    expect_read_back(f);
}

}  // namespace
