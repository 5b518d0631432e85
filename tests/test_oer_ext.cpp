// OER preamble: the bitmap with the extension marker above the option bits, filled to
// whole octets, the extension length as a length determinant, the trace lines and the
// refusals (bound, width, truncated input). The round trips, the record setters and
// getters and the skip are shared with UPER: test_shared_preamble.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libasn1/oer.h>
#include "capture.h"
#include "support.h"

namespace {

// ---- writer and reader (the round trips are in test_shared_preamble.cpp) -------

TEST(OerPreamble, WritingTwiceGivesTheSameOctets) {
    uint8_t a[4], b[4];
    ASN1_Stream s;
    ASN1_Extension e = {};
    oer_set_ext_length(&e, 257);
    oer_set_ext_optional(&e, 2, 1, 5);
    oer_init_stream(&s, a, 8 * sizeof a);
    oer_put_extension(&s, &e);
    oer_init_stream(&s, b, 8 * sizeof b);
    oer_put_extension(&s, &e);
    EXPECT_EQ(octets(a, 4), octets(b, 4));
    EXPECT_EQ(e.value, 0x24u);
}

TEST(OerPreamble, EmptyRecordWritesNothing) {
    uint8_t buf[2] = {0xee, 0xee};
    ASN1_Stream s;
    oer_init_stream(&s, buf, 16);
    ASN1_Extension e = {};
    const std::string trace = traced(2, [&] { oer_put_extension(&s, &e); });
    EXPECT_EQ(trace, "\tEXT_VALUE = 0 (0) << 0\n");
    EXPECT_EQ(buf[0], 0xee);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.error, 0);
}

TEST(OerPreamble, ReaderOfExtensibleTypeReadsLengthAfterMarkerZero) {
    const Bytes wire = {0x40, 0x05};  // marker 0, option 0 of 2 present, length 5
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 8 * wire.size());
    ASN1_Extension e = {};
    EXPECT_EQ(oer_get_extension(&s, &e, 2, 1), 3u);
    EXPECT_EQ(e.ellipses, 0);
    EXPECT_EQ(e.value, 2u);
    EXPECT_EQ(e.length, 5);
    EXPECT_EQ(s.consumed, 3 + 8);
}

TEST(OerPreamble, ReaderLeavesFieldsItDoesNotOwn) {
    const Bytes wire = {0x80, 0x82, 0x01, 0x01};
    auto buf = exact(wire);
    ASN1_Stream s;
    // Not extensible: `ellipses` keeps what it held, `length` is 0.
    oer_init_stream(&s, buf.get(), 32);
    ASN1_Extension e = {};
    e.ellipses = 7;
    e.length = 9;
    EXPECT_EQ(oer_get_extension(&s, &e, 3, 0), 3u);
    EXPECT_EQ(e.ellipses, 7);
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.value, 4u);  // 100 of 1000 0000
    EXPECT_EQ(e.options, 3);
    // No options: `options` keeps what it held.
    oer_init_stream(&s, buf.get(), 32);
    e.options = 42;
    EXPECT_EQ(oer_get_extension(&s, &e, 0, 1), 1u);
    EXPECT_EQ(e.options, 42);
    EXPECT_EQ(e.ellipses, 1);
    EXPECT_EQ(e.length, 257);
}

// ---- refusals --------------------------------------------------------------------

TEST(OerPreamble, BoundRefusesTheBitmapAndTheLengthStillFollows) {
    // max 4: the six-bit bitmap is refused, the length determinant is written anyway at
    // the start of the buffer when it fits in the bound buffer (one octet here): 05 does,
    // 82 01 01 does not and is refused too.
    uint8_t buf[4];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream s;
    oer_init_stream(&s, buf, 4);
    ASN1_Extension e = {};
    oer_set_ext_length(&e, 5);
    oer_set_ext_optional(&e, 2, 1, 5);
    oer_put_extension(&s, &e);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(octets(buf, 4), (Bytes{0x05, 0xee, 0xee, 0xee}));
    EXPECT_EQ(s.consumed, 8);

    oer_init_stream(&s, buf, 4);
    std::memset(buf, 0xee, sizeof buf);
    oer_set_ext_length(&e, 257);
    oer_put_extension(&s, &e);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(octets(buf, 4), (Bytes{0xee, 0xee, 0xee, 0xee}));
    EXPECT_EQ(s.consumed, 0);
}

TEST(OerPreamble, ReaderGoesOnAfterARefusedBitmap) {
    // max 6 refuses the six-bit bitmap; the length is then read at the unchanged cursor.
    const Bytes wire = {0x05};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 6);
    ASN1_Extension e;
    std::memset(&e, 0x33, sizeof e);
    std::string trace = traced(2, [&] { EXPECT_EQ(oer_get_extension(&s, &e, 5, 1), 6u); });
    EXPECT_EQ(trace, "\tEXT_VALUE = 0 (0) >> 2\n\tEXT_LEN = 5\n");
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(e.value, 0u);
    EXPECT_EQ(e.ellipses, 0);
    EXPECT_EQ(e.options, 5);
    EXPECT_EQ(e.length, 5);
    EXPECT_EQ(s.consumed, 8);
}

TEST(OerPreamble, BitmapWiderThan64BitsIsRefused) {
    // 64 options and a marker: 65 bits. No bitmap, error set, the length still written.
    uint8_t buf[12];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream enc;
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    ASN1_Extension in = {};
    oer_set_ext_length(&in, 3);
    oer_set_ext_optional(&in, 0, 1, 64);
    oer_put_extension(&enc, &in);
    EXPECT_EQ(enc.error, 1);
    EXPECT_EQ(in.value, UINT64_C(1) << 63);  // no marker bit: it has no place
    EXPECT_EQ(buf[0], 0x03);
    EXPECT_EQ(buf[1], 0xee);
    EXPECT_EQ(enc.consumed, 8);

    // Reading 64 options and a marker: nothing read for the bitmap, the length is.
    ASN1_Stream dec;
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    ASN1_Extension out = {};
    EXPECT_EQ(oer_get_extension(&dec, &out, 64, 1), 65u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(out.value, 0u);
    EXPECT_EQ(out.ellipses, 0);
    EXPECT_EQ(out.options, 64);
    EXPECT_EQ(out.length, 3);
    EXPECT_EQ(dec.consumed, 8);

    // Far wider, not extensible: nothing moves at all.
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    out = ASN1_Extension{};
    EXPECT_EQ(oer_get_extension(&dec, &out, 200, 0), 200u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(dec.consumed, 0);
    EXPECT_EQ(out.options, 200);
    EXPECT_EQ(out.value, 0u);

    // An options count above 64 on the writing side, set directly.
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    ASN1_Extension wide = {};
    wide.options = 100;
    wide.value = ~UINT64_C(0);
    oer_put_extension(&enc, &wide);
    EXPECT_EQ(enc.error, 1);
    EXPECT_EQ(enc.consumed, 0);
}

TEST(OerPreamble, TruncatedLengthAfterTheBitmap) {
    struct Case {
        const char *name;
        Bytes wire;
    };
    const Case cases[] = {
        {"no length octet", {0x80}},
        {"count runs past the end", {0x80, 0x84, 0x01}},
        {"count 127 at the last octet", {0x80, 0xff}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto buf = exact(c.wire);
        ASN1_Stream s;
        oer_init_stream(&s, buf.get(), 8 * c.wire.size());
        ASN1_Extension e = {};
        e.length = 99;
        EXPECT_EQ(oer_get_extension(&s, &e, 0, 1), 1u);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(e.ellipses, 1);
        EXPECT_EQ(e.length, 0);  // the reader stores a length whatever happens
        EXPECT_EQ(s.ptr, buf.get() + 1);
        EXPECT_EQ(s.consumed, 1);
    }
}

TEST(OerPreamble, TruncatedBitmap) {
    // After a 1-bit field, twelve options pass the bound test (1 + 12 < 16) but need
    // two octets where one is left.
    const Bytes wire = {0x01, 0xc0};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 16);
    ASSERT_EQ(oer_get_value(&s, 1), 1u);
    ASN1_Extension e = {};
    EXPECT_EQ(oer_get_extension(&s, &e, 12, 0), 12u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(e.value, 0u);
    EXPECT_EQ(e.options, 12);
    EXPECT_EQ(s.consumed, 1);
    EXPECT_EQ(s.ptr, buf.get() + 1);
}

// ---- extension length alone ------------------------------------------------------

TEST(OerExtLength, ReadsADeterminantWhenTheMarkerIsSet) {
    const Bytes wire = {0x82, 0x01, 0x01, 0x81, 0x07};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 40);
    ASN1_Extension e = {};
    EXPECT_EQ(oer_get_ext_length(&s, &e), 0u);  // no marker: nothing read
    EXPECT_EQ(s.consumed, 0);
    e.ellipses = 1;
    EXPECT_EQ(oer_get_ext_length(&s, &e), 257u);
    EXPECT_EQ(e.length, 257);
    EXPECT_EQ(oer_get_ext_length(&s, &e), 7u);  // any long form
    EXPECT_EQ(s.consumed, 40);
    EXPECT_EQ(oer_get_ext_length(nullptr, &e), 0u);
    EXPECT_EQ(oer_get_ext_length(&s, nullptr), 0u);
}

TEST(OerExtLength, KeepsTheLengthWhenTheDeterminantIsTruncated) {
    const Bytes wire = {0x82, 0x01};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 16);
    ASN1_Extension e = {};
    e.ellipses = 1;
    e.length = 33;
    EXPECT_EQ(oer_get_ext_length(&s, &e), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(e.length, 33);
    EXPECT_EQ(s.consumed, 0);
}

// ---- setters and getters (as for UPER) ---------------------------------------------

// OER fields start at `ptr` whatever `bit` says, so a skip of a length that is not a
// multiple of 8 leaves the next field on the octet after the skipped bits' last octet.
TEST(OerExtSkip, TheNextFieldGoesOnAtPtr) {
    uint8_t buf[64] = {};
    buf[4 + 32] = 0x5a;
    ASN1_Stream s;
    oer_init_stream(&s, buf, 8 * sizeof buf);
    ASN1_Extension e = {};
    e.ellipses = 1;
    e.length = 257;
    s.ptr = buf + 4;
    s.consumed = 25;
    EXPECT_EQ(oer_get_ext_skip(&s, &e), 257u);
    EXPECT_EQ(s.bit, 1);
    EXPECT_EQ(oer_get_value(&s, 8), 0x5au);
}

}  // namespace
