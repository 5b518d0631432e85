// UPER preamble: extension marker bit, option bitmap and extension length field, their
// trace lines and refusals. The round trips, the record setters and getters and the skip
// are shared with OER: test_shared_preamble.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <libasn1/uper.h>
#include "capture.h"
#include "support.h"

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

TEST_F(UperExt, TwoOctetFormHoldingASmallLengthReadsAsIs) {
    uper_put_bits_stream(&enc, 1, 1);
    uper_put_bits_stream(&enc, 0x8005, 16);
    EXPECT_EQ(uper_get_extension(&dec, &rec, 0, 1), 1u);
    expect_record(rec, 0, 1, 0, 5);
    expect_cursor(dec, 17);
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
