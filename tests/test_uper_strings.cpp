// UPER octet strings (optional length field of bitlen(max) bits, then the octets) and bit
// strings of up to 64 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capture.h"
#include "support.h"
#include <libasn1/uper.h>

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

// The reader never writes more than `max` octets: a longer decoded length is refused and
// the stream is left where the string began.
TEST_F(UperStrings, DecodedLengthAboveMaxIsRefused) {
    struct Case {
        uint32_t max, width;
        uint64_t field;  // length minus 1, as found on the wire
    };
    const Case cases[] = {{5, 3, 5}, {5, 3, 7}, {1, 1, 1}, {32, 6, 32}, {0xffffffffu, 32, 0xffffffffu}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.max);
        std::fill(std::begin(buf), std::end(buf), 0);
        SetUp();
        uper_put_bits_stream(&enc, 5, 3);  // a field before the string
        uper_put_bits_stream(&enc, c.field, c.width);

        EXPECT_EQ(uper_get_bits_stream(&dec, 3), 5u);
        std::vector<uint8_t> dout(c.max < 64 ? c.max : 64, 0xee);  // sized for the caller's room
        const std::string out = traced(1, [&] { EXPECT_EQ(uper_get_octet_stream(&dec, dout.data(), 0, c.max), 0u); });
        EXPECT_EQ(dec.error, 1);
        expect_cursor(dec, 3);
        EXPECT_EQ(dout, std::vector<uint8_t>(dout.size(), 0xee));
        EXPECT_EQ(out.find("GET_OCTET"), std::string::npos) << out;

        dec.error = 0;  // the next string still reads from where this one began
        EXPECT_EQ(uper_get_bits_stream(&dec, c.width), c.field);
    }
}

// The writer refuses what would not decode back to the same string.
TEST_F(UperStrings, WriterRefusesLengthsTheReaderCannotGetBack) {
    const struct {
        uint32_t len, min, max;
    } cases[] = {
        {0, 0, 5},                         // the length field cannot express 0
        {6, 0, 5},                         // above max
        {0, 4, 4},                         // fixed size: len must equal max
        {3, 4, 4}, {5, 4, 4}, {3, 10, 4},  // min above max is fixed size as well
    };
    const uint8_t din[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.len << " " << c.min << " " << c.max);
        SetUp();
        EXPECT_EQ(traced(1, [&] { uper_put_octet_stream(&enc, din, c.len, c.min, c.max); }), "");
        EXPECT_EQ(enc.error, 1);
        expect_cursor(enc, 0);
        EXPECT_EQ(wire(64), Bytes(8, 0));
    }
    SetUp();
    uper_put_octet_stream(&enc, din, 4, 10, 4);  // fixed size, len == max
    EXPECT_EQ(enc.error, 0);
    EXPECT_EQ(wire(32), Bytes({1, 2, 3, 4}));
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

TEST_F(UperStrings, NullPointersAndMaxZeroDoNothing) {
    const uint8_t din[4] = {1, 2, 3, 4};
    uint8_t dout[4] = {9, 9, 9, 9};
    const std::string out = traced(1, [&] {
        uper_put_octet_stream(&enc, nullptr, 2, 0, 4);
        uper_put_octet_stream(nullptr, din, 2, 0, 4);
        uper_put_octet_stream(&enc, din, 2, 0, 0);
        EXPECT_EQ(uper_get_octet_stream(&dec, nullptr, 0, 4), 0u);
        EXPECT_EQ(uper_get_octet_stream(nullptr, dout, 0, 4), 0u);
        EXPECT_EQ(uper_get_octet_stream(&dec, dout, 0, 0), 0u);
        // The octet runs underneath return at once as well, before any bound test.
        uper_put_bytes_stream(&enc, nullptr, 2);
        EXPECT_EQ(uper_get_bytes_stream(&dec, nullptr, 2), 0u);
        uper_put_bytes_stream(&enc, nullptr, 5000);
        EXPECT_EQ(uper_get_bytes_stream(&dec, nullptr, 5000), 0u);
    });
    EXPECT_EQ(out, "");
    expect_cursor(enc, 0);
    expect_cursor(dec, 0);
    EXPECT_EQ(enc.error, 0);
    EXPECT_EQ(dec.error, 0);
    EXPECT_EQ(Bytes(dout, dout + 4), Bytes(4, 9));
    EXPECT_EQ(wire(32), Bytes(4, 0));
}

// ---- bit strings -----------------------------------------------------------------------

TEST_F(UperStrings, BitStringKeepsTheLowBitsOnly) {
    ASN1_BitStream bs{}, out{};
    uper_set_bits_bitstream(&bs, UINT64_C(0xa5a500005a5a), 24);
    EXPECT_EQ(bs.value, UINT64_C(0xa5a500005a5a));  // stored as given
    EXPECT_EQ(bs.max, 24);
    uper_put_bitstream(&enc, &bs);
    EXPECT_EQ(wire(24), Bytes({0x00, 0x5a, 0x5a}));
    expect_cursor(enc, 24);

    EXPECT_EQ(uper_get_bitstream(&dec, &out, 24), 24u);
    EXPECT_EQ(out.value, UINT64_C(0x5a5a));
    EXPECT_EQ(out.max, 24);
    expect_cursor(dec, 24);
}

TEST_F(UperStrings, BitStringSetPositionByPosition) {
    ASN1_BitStream bs{}, out{};
    for (uint32_t p : {0u, 2u, 9u, 9u}) uper_set_bit_bitstream(&bs, p, 10);
    uper_set_bit_bitstream(&bs, 10, 10);  // out of range, but the count is stored
    EXPECT_EQ(bs.value, UINT64_C(0x281));
    EXPECT_EQ(bs.max, 10);

    uper_put_bits_stream(&enc, 1, 1);
    uper_put_bitstream(&enc, &bs);
    EXPECT_EQ(wire(11), Bytes({0xd0, 0x20}));
    expect_cursor(enc, 11);

    EXPECT_EQ(uper_get_bits_stream(&dec, 1), 1u);
    EXPECT_EQ(uper_get_bitstream(&dec, &out, 10), 10u);
    EXPECT_EQ(out.value, UINT64_C(0x281));
    expect_cursor(dec, 11);
    for (uint32_t p = 0; p <= 10; ++p) {
        const uint64_t want = p == 0 ? 512 : p == 2 ? 128 : p == 9 ? 1 : 0;
        EXPECT_EQ(uper_get_bit_bstream(&out, p), want) << p;
    }
}

TEST_F(UperStrings, SetBitOnlySetsAndStoresTheCount) {
    ASN1_BitStream bs{};
    uper_set_bits_bitstream(&bs, 0x5, 3);
    uper_set_bit_bitstream(&bs, 1, 3);
    EXPECT_EQ(bs.value, 0x7u);
    uper_set_bit_bitstream(&bs, 0, 0);  // max 0: no change at all
    EXPECT_EQ(bs.value, 0x7u);
    EXPECT_EQ(bs.max, 3);
    uper_set_bit_bitstream(&bs, 0, 0x10004);  // low 16 bits of the count
    EXPECT_EQ(bs.max, 4);
    EXPECT_EQ(bs.value, 0xfu);
    uper_set_bits_bitstream(&bs, 1, 0x10020);
    EXPECT_EQ(bs.max, 0x20);
    uper_set_bit_bitstream(nullptr, 0, 4);
    uper_set_bits_bitstream(nullptr, 0, 4);
}

TEST_F(UperStrings, BitTestLooksAtOneBitOnly) {
    ASN1_BitStream bs{};
    uper_set_bits_bitstream(&bs, UINT64_C(0xffffffff00000000), 32);
    EXPECT_EQ(uper_get_bit_bstream(&bs, 0), 0u);
    EXPECT_EQ(uper_get_bit_bstream(&bs, 31), 0u);
    EXPECT_EQ(uper_get_bit_bstream(&bs, 32), 0u);
    EXPECT_EQ(uper_get_bit_bstream(nullptr, 0), 0u);
}

TEST_F(UperStrings, SixtyFourBitStringRoundTrip) {
    ASN1_BitStream bs{}, out{};
    uper_set_bit_bitstream(&bs, 0, 64);
    uper_set_bit_bitstream(&bs, 63, 64);
    EXPECT_EQ(bs.value, UINT64_C(0x8000000000000001));
    uper_put_bits_stream(&enc, 0, 3);
    uper_put_bitstream(&enc, &bs);
    EXPECT_EQ(enc.error, 0);
    expect_cursor(enc, 67);
    EXPECT_EQ(uper_get_bits_stream(&dec, 3), 0u);
    EXPECT_EQ(uper_get_bitstream(&dec, &out, 64), 64u);
    EXPECT_EQ(out.value, UINT64_C(0x8000000000000001));
    EXPECT_EQ(uper_get_bit_bstream(&out, 0), UINT64_C(0x8000000000000000));
    EXPECT_EQ(uper_get_bit_bstream(&out, 63), 1u);
}

// Wider than one 64-bit field: nothing moves, `error` says so, the reader stores what it
// always stores (value 0, the count) and returns the count.
TEST_F(UperStrings, BitStringWiderThanSixtyFourBits) {
    ASN1_BitStream bs{};
    uper_set_bit_bitstream(&bs, 0, 70);  // position 0 lies beyond the 64 bits: ignored
    EXPECT_EQ(bs.value, 0u);
    uper_set_bit_bitstream(&bs, 6, 70);
    EXPECT_EQ(bs.value, UINT64_C(0x8000000000000000));
    EXPECT_EQ(uper_get_bit_bstream(&bs, 0), 0u);
    EXPECT_EQ(uper_get_bit_bstream(&bs, 6), UINT64_C(0x8000000000000000));

    uper_put_bitstream(&enc, &bs);
    EXPECT_EQ(enc.error, 1);
    expect_cursor(enc, 0);
    uper_put_bits_stream(&enc, 1, 1);  // a later field still goes out
    EXPECT_EQ(buf[0], 0x80);

    ASN1_BitStream out{~UINT64_C(0), 1};
    EXPECT_EQ(uper_get_bitstream(&dec, &out, 65), 65u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(out.value, 0u);
    EXPECT_EQ(out.max, 65);
    expect_cursor(dec, 0);
}

TEST_F(UperStrings, BitStringReadPastTheBound) {
    ASN1_Stream r{};
    buf[0] = 0xff;
    uper_init_stream(&r, buf, 8);
    ASN1_BitStream out{~UINT64_C(0), 1};
    EXPECT_EQ(uper_get_bitstream(&r, &out, 8), 8u);  // the count, read or not
    EXPECT_EQ(r.error, 1);
    EXPECT_EQ(out.value, 0u);
    EXPECT_EQ(out.max, 8);
    expect_cursor(r, 0);
}

TEST_F(UperStrings, BitStringNullArgumentsAndMaxZero) {
    ASN1_BitStream bs{0x1234, 9};
    EXPECT_EQ(uper_get_bitstream(&dec, &bs, 0), 0u);
    EXPECT_EQ(uper_get_bitstream(nullptr, &bs, 8), 0u);
    EXPECT_EQ(uper_get_bitstream(&dec, nullptr, 8), 0u);
    EXPECT_EQ(bs.value, 0x1234u);
    EXPECT_EQ(bs.max, 9);
    expect_cursor(dec, 0);
    uper_put_bitstream(nullptr, &bs);
    uper_put_bitstream(&enc, nullptr);
    expect_cursor(enc, 0);
    EXPECT_EQ(enc.error, 0);
    EXPECT_EQ(dec.error, 0);
}

}  // namespace
