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
