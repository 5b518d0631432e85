// UPER preamble: extension marker bit, option bitmap, extension length field, the record
// setters and getters, and the skip over extension additions.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"
#include "support.h"
#include <libasn1/uper.h>

namespace {

class UperExt : public UperBufferTest {
protected:
    static void expect_record(const ASN1_Extension &e, uint64_t value, uint8_t ellipses, uint8_t options,
                              uint16_t length) {
        EXPECT_EQ(e.value, value);
        EXPECT_EQ(e.ellipses, ellipses);
        EXPECT_EQ(e.options, options);
        EXPECT_EQ(e.length, length);
    }

    ASN1_Extension ext{}, rec{};
};

TEST_F(UperExt, OptionsOnlyRoundTrip) {
    uper_set_ext_optional(&ext, 2, 1, 5);
    expect_record(ext, 4, 0, 5, 0);

    uper_put_extension(&enc, &ext);
    EXPECT_EQ(wire(8), Bytes({0x20}));
    expect_cursor(enc, 5);

    EXPECT_EQ(uper_get_extension(&dec, &rec, 5, 0), 5u);
    expect_record(rec, 4, 0, 5, 0);
    expect_cursor(dec, 5);
    EXPECT_EQ(dec.error, 0);

    EXPECT_EQ(uper_get_ext_optional(&rec, 2), 4u);
    for (uint32_t i : {0u, 1u, 3u, 4u, 5u, 100u}) EXPECT_EQ(uper_get_ext_optional(&rec, i), 0u) << i;
    EXPECT_EQ(uper_get_ext_ellipses(&rec), 0u);
}

TEST_F(UperExt, ExtensionOnlyRoundTripAndSkip) {
    uper_set_ext_ellipses(&ext);
    uper_set_ext_length(&ext, 257);
    expect_record(ext, 0, 1, 0, 257);

    uper_put_extension(&enc, &ext);
    EXPECT_EQ(wire(17), Bytes({0xc0, 0x80, 0x80}));
    expect_cursor(enc, 17);

    EXPECT_EQ(uper_get_extension(&dec, &rec, 0, 1), 1u);
    expect_record(rec, 0, 1, 0, 257);
    expect_cursor(dec, 17);
    EXPECT_EQ(uper_get_ext_ellipses(&rec), 1u);

    uint8_t *const before = dec.ptr;
    EXPECT_EQ(uper_get_ext_skip(&dec, &rec), 257u);
    EXPECT_EQ(dec.consumed, 274);
    EXPECT_EQ(dec.bit, 2);
    EXPECT_EQ(dec.ptr, before + 32);
    EXPECT_EQ(dec.error, 0);
    expect_record(rec, 0, 1, 0, 257);  // the skip only reads the record
}

TEST_F(UperExt, MarkerOptionsAndLengthRoundTrip) {
    uper_set_ext_ellipses(&ext);
    uper_set_ext_length(&ext, 257);
    uper_set_ext_optional(&ext, 2, 1, 5);
    uper_put_extension(&enc, &ext);
    EXPECT_EQ(wire(22), Bytes({0x92, 0x04, 0x04}));
    expect_cursor(enc, 22);

    EXPECT_EQ(uper_get_extension(&dec, &rec, 5, 1), 6u);
    expect_record(rec, 4, 1, 5, 257);
    expect_cursor(dec, 22);
}

TEST_F(UperExt, LengthFormsBothWays) {
    struct Case {
        uint32_t length;
        uint32_t bits;  // marker bit + length field
        Bytes wire;
    };
    const Case cases[] = {
        {1, 9, {0x80, 0x80}},          {100, 9, {0xb2, 0x00}},        {127, 9, {0xbf, 0x80}},
        {128, 17, {0xc0, 0x40, 0x00}}, {257, 17, {0xc0, 0x80, 0x80}}, {32767, 17, {0xff, 0xff, 0x80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        SetUp();
        std::fill(std::begin(buf), std::end(buf), 0);
        ext = {};
        uper_set_ext_length(&ext, c.length);
        uper_put_extension(&enc, &ext);
        EXPECT_EQ(wire(c.bits), c.wire);
        EXPECT_EQ(enc.consumed, c.bits);

        EXPECT_EQ(uper_get_extension(&dec, &rec, 0, 1), 1u);
        EXPECT_EQ(rec.length, c.length);
        EXPECT_EQ(dec.consumed, c.bits);
    }
}

TEST_F(UperExt, TwoOctetFormHoldingASmallLengthReadsAsIs) {
    uper_put_bits_stream(&enc, 1, 1);
    uper_put_bits_stream(&enc, 0x8005, 16);
    EXPECT_EQ(uper_get_extension(&dec, &rec, 0, 1), 1u);
    expect_record(rec, 0, 1, 0, 5);
    expect_cursor(dec, 17);
}

TEST_F(UperExt, TraceLinesAtLevelOne) {
    uper_set_ext_ellipses(&ext);
    uper_set_ext_length(&ext, 257);
    EXPECT_EQ(traced(1, [&] { uper_put_extension(&enc, &ext); }),
              "\tPUT_BITS = 00000001 (1) = 1 << 7\n"
              "\tEXT_LEN = 257\n"
              "\tPUT_BITS = 00008101 (33025) = 8101 << 7\n");
    EXPECT_EQ(traced(1, [&] { uper_get_extension(&dec, &rec, 0, 1); }),
              "\tGET_BITS = 00000001 (1)\n"
              "\tGET_BITS = 00000081 (129)\n"
              "\tGET_BITS = 00000001 (1)\n"
              "\tEXT_LEN = 257\n");
}

TEST_F(UperExt, NoExtLenLineWithoutMarker) {
    uper_set_ext_optional(&ext, 2, 1, 5);
    EXPECT_EQ(traced(1, [&] { uper_put_extension(&enc, &ext); }), "\tPUT_BITS = 00000004 (4) = 4 << 3\n");
    EXPECT_EQ(traced(1, [&] { uper_get_extension(&dec, &rec, 5, 0); }), "\tGET_BITS = 00000004 (4)\n");
}

TEST_F(UperExt, SilentAtLevelZero) {
    uper_set_ext_ellipses(&ext);
    uper_set_ext_length(&ext, 257);
    EXPECT_EQ(traced(0, [&] { uper_put_extension(&enc, &ext); }), "");
    EXPECT_EQ(traced(0, [&] { uper_get_extension(&dec, &rec, 0, 1); }), "");
}

TEST_F(UperExt, WriterWithoutMarkerClearsTheRecordsLength) {
    ext.length = 300;
    uper_set_ext_optional(&ext, 0, 1, 3);
    uper_put_extension(&enc, &ext);
    EXPECT_EQ(wire(8), Bytes({0x80}));
    expect_cursor(enc, 3);
    expect_record(ext, 4, 0, 3, 0);
}

// A marker with length 0 still carries a length field (00), so the reader, which takes
// one after every marker bit of 1, stays in step with the fields that follow.
TEST_F(UperExt, MarkerWithLengthZeroWritesAZeroLength) {
    uper_set_ext_ellipses(&ext);
    EXPECT_EQ(traced(1, [&] { uper_put_extension(&enc, &ext); }),
              "\tPUT_BITS = 00000001 (1) = 1 << 7\n"
              "\tEXT_LEN = 0\n"
              "\tPUT_BITS = 00000000 (0) = 0 << 7\n");
    expect_cursor(enc, 9);
    uper_put_bits_stream(&enc, 0xa, 4);
    EXPECT_EQ(wire(13), Bytes({0x80, 0x50}));

    EXPECT_EQ(traced(1, [&] { EXPECT_EQ(uper_get_extension(&dec, &rec, 0, 1), 1u); }),
              "\tGET_BITS = 00000001 (1)\n"
              "\tGET_BITS = 00000000 (0)\n"
              "\tEXT_LEN = 0\n");
    expect_record(rec, 0, 1, 0, 0);
    EXPECT_EQ(uper_get_bits_stream(&dec, 4), 0xau);
    EXPECT_EQ(dec.error, 0);
}

TEST_F(UperExt, WriterMasksALengthAboveFifteenBits) {
    ext.ellipses = 1;
    ext.length = 0x8005;  // placed directly: the setter refuses it
    EXPECT_EQ(traced(1, [&] { uper_put_extension(&enc, &ext); }),
              "\tPUT_BITS = 00000001 (1) = 1 << 7\n"
              "\tEXT_LEN = 32773\n"
              "\tPUT_BITS = 00000005 (5) = 5 << 7\n");
    EXPECT_EQ(wire(9), Bytes({0x82, 0x80}));
}

TEST_F(UperExt, WriterEmitsTheMarkerBitAsOneForAnyNonzeroEllipses) {
    ext.ellipses = 7;
    ext.length = 3;
    uper_put_extension(&enc, &ext);
    EXPECT_EQ(wire(9), Bytes({0x81, 0x80}));
}

TEST_F(UperExt, SetOptionalFixesTheCountOnceAndIgnoresOutOfRangeIndexes) {
    uper_set_ext_optional(&ext, 0, 1, 5);
    EXPECT_EQ(ext.value, 16u);
    uper_set_ext_optional(&ext, 4, 1, 9);  // nbits ignored once the count is fixed
    expect_record(ext, 17, 0, 5, 0);
    uper_set_ext_optional(&ext, 5, 1, 9);
    uper_set_ext_optional(&ext, 1000, 1, 0);
    expect_record(ext, 17, 0, 5, 0);
    uper_set_ext_optional(&ext, 0, 0, 5);  // val 0 clears that weight only
    expect_record(ext, 1, 0, 5, 0);

    ASN1_Extension wide{};
    uper_set_ext_optional(&wide, 0, 1, 0x105);  // low 8 bits of the count
    expect_record(wide, 16, 0, 5, 0);

    uper_set_ext_optional(nullptr, 0, 1, 5);
}

TEST_F(UperExt, SetOptionalTopBitFor32And64Fields) {
    ASN1_Extension e32{}, e64{};
    uper_set_ext_optional(&e32, 0, 1, 32);
    EXPECT_EQ(e32.value, UINT64_C(0x80000000));
    uper_set_ext_optional(&e64, 0, 1, 64);
    EXPECT_EQ(e64.value, UINT64_C(0x8000000000000000));
    uper_set_ext_optional(&e64, 63, 1, 64);
    EXPECT_EQ(e64.value, UINT64_C(0x8000000000000001));
}

TEST_F(UperExt, SetLengthAndEllipses) {
    uper_set_ext_length(&ext, 0);
    uper_set_ext_length(&ext, 32768);
    uper_set_ext_length(&ext, 0xffffffffu);
    expect_record(ext, 0, 0, 0, 0);

    uper_set_ext_length(&ext, 5);
    expect_record(ext, 0, 1, 0, 5);
    uper_set_ext_ellipses(&ext);  // resets the length
    expect_record(ext, 0, 1, 0, 0);

    uper_set_ext_ellipses(nullptr);
    uper_set_ext_length(nullptr, 5);
}

TEST_F(UperExt, EmptyPreambleIsRefused) {
    for (uint32_t ellipses : {0u, 2u}) {
        SCOPED_TRACE(ellipses);
        SetUp();
        rec = {~UINT64_C(0), 1, 9, 99};
        EXPECT_EQ(uper_get_extension(&dec, &rec, 0, ellipses), 0u);
        EXPECT_EQ(dec.error, 1);
        expect_cursor(dec, 0);
        expect_record(rec, 0, 0, 0, 0);
    }
}

TEST_F(UperExt, ReaderResultFollowsTheArgumentsEvenWhenReadsFail) {
    ASN1_Stream tiny{};
    uper_init_stream(&tiny, buf, 3);  // room for 2 bits
    rec = {~UINT64_C(0), 1, 9, 99};
    EXPECT_EQ(uper_get_extension(&tiny, &rec, 5, 1), 6u);
    EXPECT_EQ(tiny.error, 1);
    EXPECT_EQ(uper_get_extension(&tiny, &rec, 7, 3), 8u);  // only bit 0 of ellipses counts
}

TEST_F(UperExt, BoundFailureGoesOnWithTheNextField) {
    // Bound 10: the marker bit fits, the 10-bit bitmap does not, the 8-bit length does.
    ASN1_Stream w{}, r{};
    uper_init_stream(&w, buf, 10);
    ext = {0x3ff, 1, 10, 0x55};
    uper_put_extension(&w, &ext);
    EXPECT_EQ(w.error, 1);
    expect_cursor(w, 9);
    EXPECT_EQ(wire(9), Bytes({0xaa, 0x80}));  // 1, then 01010101 where the bitmap would be

    uper_init_stream(&r, buf, 10);
    EXPECT_EQ(uper_get_extension(&r, &rec, 10, 1), 11u);
    EXPECT_EQ(r.error, 1);
    expect_record(rec, 0, 1, 10, 0x55);
    expect_cursor(r, 9);
}

TEST_F(UperExt, FailedMarkerReadReadsNoLength) {
    buf[0] = 0xff;
    ASN1_Stream r{};
    uper_init_stream(&r, buf, 1);  // refuses every bit
    EXPECT_EQ(uper_get_extension(&r, &rec, 0, 1), 1u);
    EXPECT_EQ(r.error, 1);
    expect_record(rec, 0, 0, 0, 0);
    expect_cursor(r, 0);
}

TEST_F(UperExt, GetLengthNeedsTheMarker) {
    buf[0] = 0x05;
    rec = {};
    EXPECT_EQ(uper_get_ext_length(&dec, &rec), 0u);
    expect_cursor(dec, 0);

    rec.ellipses = 1;
    EXPECT_EQ(uper_get_ext_length(&dec, &rec), 5u);
    expect_cursor(dec, 8);

    rec.length = 77;  // a null stream reads 0 and stores it
    EXPECT_EQ(uper_get_ext_length(nullptr, &rec), 0u);
    EXPECT_EQ(rec.length, 0);
    EXPECT_EQ(uper_get_ext_length(&dec, nullptr), 0u);
}

TEST_F(UperExt, NullArguments) {
    uper_set_ext_length(&ext, 257);
    uper_put_extension(nullptr, &ext);
    uper_put_extension(&enc, nullptr);
    expect_cursor(enc, 0);
    EXPECT_EQ(uper_get_extension(nullptr, &rec, 5, 1), 0u);
    EXPECT_EQ(uper_get_extension(&dec, nullptr, 5, 1), 0u);
    expect_cursor(dec, 0);
    EXPECT_EQ(dec.error, 0);
    EXPECT_EQ(uper_get_ext_ellipses(nullptr), 0u);
    EXPECT_EQ(uper_get_ext_optional(nullptr, 0), 0u);
    EXPECT_EQ(uper_get_ext_skip(nullptr, &ext), 0u);
    EXPECT_EQ(uper_get_ext_skip(&dec, nullptr), 0u);
}

TEST_F(UperExt, SkipOfLengthZeroMovesNothing) {
    rec = {0, 1, 0, 0};
    EXPECT_EQ(uper_get_ext_skip(&dec, &rec), 0u);
    expect_cursor(dec, 0);
    EXPECT_EQ(dec.error, 0);
}

TEST_F(UperExt, SkipPastTheBoundIsCaughtByTheNextRead) {
    rec = {0, 1, 0, 1500};
    uper_get_bits_stream(&dec, 3);
    EXPECT_EQ(uper_get_ext_skip(&dec, &rec), 1500u);  // no bound test of its own
    EXPECT_EQ(dec.consumed, 1503);
    EXPECT_EQ(dec.error, 0);
    EXPECT_EQ(uper_get_bits_stream(&dec, 1), 0u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(dec.consumed, 1503);
}

// `consumed` is 16 bits wide: a skip that would wrap it is refused, since a small wrapped
// count would let later reads pass the bound test.
TEST_F(UperExt, SkipThatWouldWrapConsumedIsRefused) {
    const auto at = [](const uint8_t *p) { return reinterpret_cast<uintptr_t>(p); };
    rec = {0, 1, 0, 32767};
    uper_get_bits_stream(&dec, 1);
    EXPECT_EQ(uper_get_ext_skip(&dec, &rec), 32767u);
    EXPECT_EQ(dec.consumed, 32768);
    EXPECT_EQ(dec.bit, 0);
    EXPECT_EQ(uper_get_ext_skip(&dec, &rec), 32767u);  // lands on 65535 exactly
    EXPECT_EQ(dec.consumed, 65535);
    EXPECT_EQ(dec.bit, 7);
    EXPECT_EQ(at(dec.ptr) - at(dec.buf), 8191u);
    EXPECT_EQ(dec.error, 0);

    rec.length = 1;
    EXPECT_EQ(uper_get_ext_skip(&dec, &rec), 0u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(dec.consumed, 65535);
    EXPECT_EQ(dec.bit, 7);
    EXPECT_EQ(at(dec.ptr) - at(dec.buf), 8191u);
}

TEST_F(UperExt, FullSixtyFourBitBitmapRoundTrip) {
    ext = {UINT64_C(0x8000000000000001), 0, 64, 0};
    uper_put_extension(&enc, &ext);
    EXPECT_EQ(enc.error, 0);
    EXPECT_EQ(wire(64), Bytes({0x80, 0, 0, 0, 0, 0, 0, 0x01}));
    EXPECT_EQ(uper_get_extension(&dec, &rec, 64, 0), 64u);
    expect_record(rec, UINT64_C(0x8000000000000001), 0, 64, 0);
    EXPECT_EQ(uper_get_ext_optional(&rec, 0), 0xffffffffu);
    EXPECT_EQ(uper_get_ext_optional(&rec, 63), 1u);
    EXPECT_EQ(dec.error, 0);
}

// A weight of 2^32 or more does not fit the 32-bit result; such a present field still
// reads nonzero, an absent one 0.
TEST_F(UperExt, GetOptionalAboveThirtyTwoFields) {
    for (uint32_t i : {0u, 7u, 8u, 39u}) uper_set_ext_optional(&ext, i, 1, 40);
    EXPECT_EQ(ext.value, (UINT64_C(1) << 39) | (UINT64_C(1) << 32) | (UINT64_C(1) << 31) | 1u);
    EXPECT_EQ(uper_get_ext_optional(&ext, 0), 0xffffffffu);
    EXPECT_EQ(uper_get_ext_optional(&ext, 7), 0xffffffffu);
    EXPECT_EQ(uper_get_ext_optional(&ext, 8), 0x80000000u);
    EXPECT_EQ(uper_get_ext_optional(&ext, 39), 1u);
    for (uint32_t i : {1u, 6u, 9u, 38u, 40u}) EXPECT_EQ(uper_get_ext_optional(&ext, i), 0u) << i;
}

// Above 64 fields the first indexes lie beyond the 64-bit bitmap: the setters ignore them,
// the getter reads them absent, and neither the writer nor the reader moves the bitmap;
// both say so through `error` and go on with the next field.
TEST_F(UperExt, MoreThanSixtyFourFields) {
    uper_set_ext_optional(&ext, 0, 1, 70);
    uper_set_ext_optional(&ext, 5, 1, 70);
    EXPECT_EQ(ext.value, 0u);
    uper_set_ext_optional(&ext, 6, 1, 70);
    uper_set_ext_optional(&ext, 69, 1, 70);
    EXPECT_EQ(ext.value, UINT64_C(0x8000000000000001));
    EXPECT_EQ(uper_get_ext_optional(&ext, 0), 0u);
    EXPECT_EQ(uper_get_ext_optional(&ext, 6), 0xffffffffu);
    EXPECT_EQ(uper_get_ext_optional(&ext, 69), 1u);

    uper_set_ext_length(&ext, 5);
    uper_put_extension(&enc, &ext);
    EXPECT_EQ(enc.error, 1);
    expect_cursor(enc, 9);  // marker bit and length field only
    EXPECT_EQ(wire(9), Bytes({0x82, 0x80}));

    EXPECT_EQ(uper_get_extension(&dec, &rec, 70, 1), 71u);
    EXPECT_EQ(dec.error, 1);
    expect_record(rec, 0, 1, 70, 5);
    expect_cursor(dec, 9);
}

TEST_F(UperExt, ReaderRefusesEveryBitmapWiderThanSixtyFourBits) {
    std::fill(std::begin(buf), std::end(buf), 0xff);
    for (uint32_t n : {65u, 70u, 255u, 300u}) {
        SCOPED_TRACE(n);
        SetUp();
        EXPECT_EQ(uper_get_extension(&dec, &rec, n, 0), n);
        EXPECT_EQ(dec.error, 1);
        expect_record(rec, 0, 0, static_cast<uint8_t>(n), 0);  // the count's low 8 bits
        expect_cursor(dec, 0);
    }
    ASN1_Extension wide{~UINT64_C(0), 0, 65, 0};
    uper_put_extension(&enc, &wide);
    EXPECT_EQ(enc.error, 1);
    expect_cursor(enc, 0);
}

}  // namespace
