// UPER octet strings: an optional length field of bitlen(max) bits, then the octets; the
// wire forms, trace lines and bound refusals. Bit strings and what both codecs share are
// in test_shared_strings.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <libasn1/uper.h>
#include "capture.h"
#include "support.h"

namespace {

class UperStrings : public UperBufferTest {};

// ---- octet strings ---------------------------------------------------------------------

TEST_F(UperStrings, VariableSizeStringRoundTrip) {
    const Bytes din(16, 0x5a);
    uper_put_octet_stream(&enc, din.data(), 16, 16, 32);
    Bytes expected{0x3d};
    expected.insert(expected.end(), 15, 0x69);
    expected.push_back(0x68);
    EXPECT_EQ(wire(134), expected);
    expect_cursor(enc, 134);
    EXPECT_EQ(enc.error, 0);

    Bytes dout(32, 0);
    EXPECT_EQ(uper_get_octet_stream(&dec, dout.data(), 16, 32), 16u);
    EXPECT_EQ(Bytes(dout.begin(), dout.begin() + 16), din);
    EXPECT_EQ(dout[16], 0);
    expect_cursor(dec, 134);
    EXPECT_EQ(dec.error, 0);
}

TEST_F(UperStrings, OctetStringTraceAtLevelOne) {
    const Bytes din(16, 0x5a);
    EXPECT_EQ(traced(1, [&] { uper_put_octet_stream(&enc, din.data(), 16, 16, 32); }),
              "\tGET_OCTET = bits=6, len/max=16/32\n"
              "\tPUT_BITS = 0000000f (15) = f << 2\n");
    uint8_t dout[32];
    EXPECT_EQ(traced(1, [&] { uper_get_octet_stream(&dec, dout, 16, 32); }),
              "\tGET_BITS = 0000000f (15)\n"
              "\tGET_OCTET = bits=6, len/max=16/32\n");
    EXPECT_EQ(traced(0, [&] { uper_get_octet_stream(&enc, dout, 16, 32); }), "");
}

TEST_F(UperStrings, FixedSizeStringHasNoLengthField) {
    const uint8_t din[4] = {1, 2, 3, 4};
    EXPECT_EQ(traced(1, [&] { uper_put_octet_stream(&enc, din, 4, 4, 4); }), "\tGET_OCTET = bits=3, len/max=4/4\n");
    EXPECT_EQ(wire(32), Bytes({1, 2, 3, 4}));
    expect_cursor(enc, 32);

    uint8_t dout[4] = {};
    EXPECT_EQ(uper_get_octet_stream(&dec, dout, 4, 4), 4u);
    EXPECT_EQ(Bytes(dout, dout + 4), Bytes({1, 2, 3, 4}));
    expect_cursor(dec, 32);
}

TEST_F(UperStrings, StringAfterAnUnalignedField) {
    const uint8_t din[2] = {0xa5, 0x3c};
    uper_put_bits_stream(&enc, 1, 3);
    uper_put_octet_stream(&enc, din, 2, 0, 5);
    EXPECT_EQ(wire(22), Bytes({0x26, 0x94, 0xf0}));
    expect_cursor(enc, 22);

    uint8_t dout[5] = {};
    EXPECT_EQ(uper_get_bits_stream(&dec, 3), 1u);
    EXPECT_EQ(uper_get_octet_stream(&dec, dout, 0, 5), 2u);
    EXPECT_EQ(Bytes(dout, dout + 2), Bytes({0xa5, 0x3c}));
    expect_cursor(dec, 22);
}

// The length field is as wide as `max` itself, even where max - 1 would fit in fewer bits.
TEST_F(UperStrings, LengthFieldWidthIsTheBitLengthOfMax) {
    const struct {
        uint32_t max, width;
    } cases[] = {{1, 1},  {2, 2},  {3, 2},  {4, 3},     {7, 3},           {16, 5},
                 {31, 5}, {32, 6}, {63, 6}, {1500, 11}, {0xffffffffu, 32}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.max);
        std::fill(std::begin(buf), std::end(buf), 0);
        SetUp();
        const uint8_t din[1] = {0xff};
        uper_put_octet_stream(&enc, din, 1, 0, c.max);
        EXPECT_EQ(enc.consumed, c.width + 8);
        EXPECT_EQ(enc.error, 0);
        // Length field 0 (one octet), then ff.
        EXPECT_EQ(uper_get_bits_stream(&dec, c.width), 0u);
        EXPECT_EQ(uper_get_bits_stream(&dec, 8), 0xffu);

        SetUp();
        uint8_t dout[1] = {};
        EXPECT_EQ(uper_get_octet_stream(&dec, dout, 0, c.max), 1u);
        EXPECT_EQ(dout[0], 0xff);
        EXPECT_EQ(dec.consumed, c.width + 8);
    }
}

TEST_F(UperStrings, StringOfMaxOctetsRoundTrips) {
    const Bytes din{1, 2, 3, 4, 5, 6, 7};
    uper_put_octet_stream(&enc, din.data(), 7, 1, 7);  // length field 110 in 3 bits
    EXPECT_EQ(enc.consumed, 3 + 56);
    Bytes dout(7, 0);
    EXPECT_EQ(uper_get_octet_stream(&dec, dout.data(), 1, 7), 7u);
    EXPECT_EQ(dout, din);
}

TEST_F(UperStrings, FailedLengthFieldGoesOnWithTheOctets) {
    // Bound 10: the 11-bit length field is refused, the 8-bit octet fits.
    ASN1_Stream w{}, r{};
    uper_init_stream(&w, buf, 10);
    const uint8_t din[1] = {0xc3};
    uper_put_octet_stream(&w, din, 1, 0, 1500);
    EXPECT_EQ(w.error, 1);
    expect_cursor(w, 8);
    EXPECT_EQ(buf[0], 0xc3);

    // The reader takes the refused field as 0 and asks for one octet.
    uper_init_stream(&r, buf, 10);
    uint8_t dout[2] = {};
    EXPECT_EQ(uper_get_octet_stream(&r, dout, 0, 1500), 1u);
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(dout[0], 0xc3);
    expect_cursor(r, 8);
}

TEST_F(UperStrings, OctetsPastTheBoundAreRefusedAfterTheLengthField) {
    ASN1_Stream w{};
    uper_init_stream(&w, buf, 19);
    const uint8_t din[2] = {0xff, 0xff};
    uper_put_octet_stream(&w, din, 2, 0, 5);  // 3 + 16 bits would reach the bound
    EXPECT_EQ(w.error, 1);
    expect_cursor(w, 3);
    EXPECT_EQ(wire(24), Bytes({0x20, 0, 0}));

    ASN1_Stream r{};
    uper_init_stream(&r, buf, 19);
    uint8_t dout[5] = {};
    EXPECT_EQ(uper_get_octet_stream(&r, dout, 0, 5), 0u);
    EXPECT_EQ(r.error, 1);
    expect_cursor(r, 3);
}

}  // namespace
