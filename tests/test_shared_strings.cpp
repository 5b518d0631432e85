// Octet strings and bit strings, what both codecs share: the bit-string record helpers,
// the wire forms of both (each codec's octets as a column), and the refusals of the
// writers and readers. What only one codec does is tested beside that codec.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "capture.h"
#include "codecs.h"
#include "support.h"

namespace {

template <typename C>
class Strings : public ::testing::Test {};
TYPED_TEST_SUITE(Strings, Codecs, CodecNames);

// ---- bit-string record -------------------------------------------------------------

TYPED_TEST(Strings, SetBitsStoresValueAndCountAsGiven) {
    ASN1_BitStream bs{};
    TypeParam::set_bits_bitstream(&bs, UINT64_C(0xa5a500005a5a), 24);
    EXPECT_EQ(bs.value, UINT64_C(0xa5a500005a5a));
    EXPECT_EQ(bs.max, 24);
    TypeParam::set_bits_bitstream(&bs, 1, 0x10020);  // low 16 bits of the count
    EXPECT_EQ(bs.value, 1u);
    EXPECT_EQ(bs.max, 0x20);
    TypeParam::set_bits_bitstream(nullptr, 0, 4);
}

TYPED_TEST(Strings, SetBitSetsOnePositionAndGetBitGivesItsWeight) {
    ASN1_BitStream bs{};
    for (uint32_t p : {0u, 2u, 9u, 9u}) TypeParam::set_bit_bitstream(&bs, p, 10);
    TypeParam::set_bit_bitstream(&bs, 10, 10);  // out of range, but the count is stored
    EXPECT_EQ(bs.value, UINT64_C(0x281));
    EXPECT_EQ(bs.max, 10);
    for (uint32_t p = 0; p <= 10; ++p) {
        const uint64_t want = p == 0 ? 512 : p == 2 ? 128 : p == 9 ? 1 : 0;
        EXPECT_EQ(TypeParam::get_bit_bstream(&bs, p), want) << p;
    }
    EXPECT_EQ(TypeParam::get_bit_bstream(nullptr, 0), 0u);
}

TYPED_TEST(Strings, SetBitOnlySetsAndStoresTheCount) {
    ASN1_BitStream bs{};
    TypeParam::set_bits_bitstream(&bs, 0x5, 3);
    TypeParam::set_bit_bitstream(&bs, 1, 3);
    EXPECT_EQ(bs.value, 0x7u);
    TypeParam::set_bit_bitstream(&bs, 0, 0);  // max 0: no change at all
    EXPECT_EQ(bs.value, 0x7u);
    EXPECT_EQ(bs.max, 3);
    TypeParam::set_bit_bitstream(&bs, 0, 0x10004);  // low 16 bits of the count
    EXPECT_EQ(bs.max, 4);
    EXPECT_EQ(bs.value, 0xfu);
    TypeParam::set_bit_bitstream(nullptr, 0, 4);
}

TYPED_TEST(Strings, GetBitLooksAtOneBitOnly) {
    ASN1_BitStream bs{};
    TypeParam::set_bits_bitstream(&bs, UINT64_C(0xffffffff00000000), 32);
    EXPECT_EQ(TypeParam::get_bit_bstream(&bs, 0), 0u);
    EXPECT_EQ(TypeParam::get_bit_bstream(&bs, 31), 0u);
    EXPECT_EQ(TypeParam::get_bit_bstream(&bs, 32), 0u);
}

TYPED_TEST(Strings, SixtyFourAndMorePositions) {
    ASN1_BitStream bs{};
    TypeParam::set_bit_bitstream(&bs, 0, 64);
    TypeParam::set_bit_bitstream(&bs, 63, 64);
    EXPECT_EQ(bs.value, UINT64_C(0x8000000000000001));
    EXPECT_EQ(TypeParam::get_bit_bstream(&bs, 0), UINT64_C(0x8000000000000000));
    EXPECT_EQ(TypeParam::get_bit_bstream(&bs, 63), 1u);

    // Beyond 64 positions the first ones have no place in the record: ignored, read 0.
    for (uint32_t count : {70u, 100u}) {
        SCOPED_TRACE(count);
        ASN1_BitStream wide{};
        const uint32_t top = count - 64;  // weight 2^63
        TypeParam::set_bit_bitstream(&wide, 0, count);
        TypeParam::set_bit_bitstream(&wide, top - 1, count);
        EXPECT_EQ(wide.value, 0u);
        TypeParam::set_bit_bitstream(&wide, top, count);
        TypeParam::set_bit_bitstream(&wide, count - 1, count);
        EXPECT_EQ(wide.value, UINT64_C(0x8000000000000001));
        EXPECT_EQ(TypeParam::get_bit_bstream(&wide, 0), 0u);
        EXPECT_EQ(TypeParam::get_bit_bstream(&wide, top), UINT64_C(0x8000000000000000));
        EXPECT_EQ(TypeParam::get_bit_bstream(&wide, count - 1), 1u);
    }
}

// ---- bit-string wire forms -----------------------------------------------------------

struct BitStringWire {
    Bytes octets;        // the field before the string, then the string
    uint64_t read_back;  // what the reader stores in `value`
};

struct BitStringRow {
    const char *name;
    uint32_t lead_bits;  // a field of zeros but its last bit, before the string (0: none)
    uint64_t value;
    uint32_t max;
    BitStringWire wire[2];  // UPER, OER
};

// UPER: the low `max` bits of `value`, bit by bit. OER: ceil(max / 8) octets of `value`,
// right-aligned, and read back unmasked.
const BitStringRow bit_string_rows[] = {
    {"24 bits keep the low bits",
     0,
     UINT64_C(0xa5a500005a5a),
     24,
     {{{0x00, 0x5a, 0x5a}, 0x5a5a}, {{0x00, 0x5a, 0x5a}, 0x5a5a}}},
    {"12 bits: OER takes the octets' other bits along", 0, 0xfabc, 12, {{{0xab, 0xc0}, 0xabc}, {{0xfa, 0xbc}, 0xfabc}}},
    {"10 bits after a 1-bit field", 1, 0x281, 10, {{{0xd0, 0x20}, 0x281}, {{0x01, 0x02, 0x81}, 0x281}}},
    {"64 bits after a 3-bit field",
     3,
     UINT64_C(0x8000000000000001),
     64,
     {{{0x30, 0, 0, 0, 0, 0, 0, 0, 0x20}, UINT64_C(0x8000000000000001)},
      {{0x01, 0x80, 0, 0, 0, 0, 0, 0, 0x01}, UINT64_C(0x8000000000000001)}}},
};

TYPED_TEST(Strings, BitStringWritesTheRowsOctetsAndReadsBack) {
    for (const BitStringRow &row : bit_string_rows) {
        SCOPED_TRACE(row.name);
        const BitStringWire &w = row.wire[TypeParam::column];
        uint8_t buf[16] = {};
        ASN1_Stream enc{}, dec{};
        TypeParam::init(&enc, buf, 8 * sizeof buf);
        TypeParam::init(&dec, buf, 8 * sizeof buf);
        if (row.lead_bits != 0) TypeParam::put_field(&enc, 1, row.lead_bits);
        ASN1_BitStream in{}, out{};
        TypeParam::set_bits_bitstream(&in, row.value, row.max);
        TypeParam::put_bitstream(&enc, &in);
        EXPECT_EQ(enc.error, 0);
        EXPECT_EQ(enc.consumed, row.lead_bits + row.max);
        const size_t n = w.octets.size();
        EXPECT_EQ(hex(buf, n), hex(w.octets.data(), n));
        EXPECT_EQ(octets(buf + n, sizeof buf - n), Bytes(sizeof buf - n)) << "octets written after the string";

        if (row.lead_bits != 0) {
            EXPECT_EQ(TypeParam::get_field(&dec, row.lead_bits), 1u);
        }
        EXPECT_EQ(TypeParam::get_bitstream(&dec, &out, row.max), row.max);
        EXPECT_EQ(out.value, w.read_back);
        EXPECT_EQ(out.max, row.max);
        EXPECT_EQ(dec.error, 0);
        EXPECT_EQ(dec.consumed, enc.consumed);
        EXPECT_EQ(dec.ptr, enc.ptr);
    }
}

// ---- bit-string writer and reader: refusals ----------------------------------------

// Wider than 64 bits: nothing moves, `error` says so, the reader stores value 0 and the
// count and returns the count; a later field still goes out.
TYPED_TEST(Strings, BitStringWiderThanSixtyFourBitsIsRefused) {
    uint8_t buf[16];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 8 * sizeof buf);
    ASN1_BitStream bs{};
    TypeParam::set_bits_bitstream(&bs, ~UINT64_C(0), 65);
    TypeParam::put_bitstream(&s, &bs);
    EXPECT_EQ(s.error, 1);
    expect_cursor(s, 0);
    EXPECT_EQ(buf[0], 0xee);
    TypeParam::put_field(&s, 0, 1);
    EXPECT_EQ(s.consumed, 1);

    for (uint32_t width : {65u, 100u}) {
        TypeParam::init(&s, buf, 8 * sizeof buf);
        ASN1_BitStream out{~UINT64_C(0), 1};
        EXPECT_EQ(TypeParam::get_bitstream(&s, &out, width), width);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(out.value, 0u);
        EXPECT_EQ(out.max, width);
        expect_cursor(s, 0);
    }
}

TYPED_TEST(Strings, BitStringPastTheBoundIsRefused) {
    uint8_t buf[2] = {0xff, 0xff};
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 16);
    ASN1_BitStream out{~UINT64_C(0), 1};
    EXPECT_EQ(TypeParam::get_bitstream(&s, &out, 16), 16u);  // the count, read or not
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(out.value, 0u);
    EXPECT_EQ(out.max, 16);
    expect_cursor(s, 0);

    TypeParam::init(&s, buf, 16);
    ASN1_BitStream in{};
    TypeParam::set_bits_bitstream(&in, 0x1234, 16);
    TypeParam::put_bitstream(&s, &in);
    EXPECT_EQ(s.error, 1);
    expect_cursor(s, 0);
    EXPECT_EQ(hex(buf, 2), "ff ff");
}

TYPED_TEST(Strings, BitStringNullArgumentsAndCountZero) {
    uint8_t buf[4] = {0x12, 0x34, 0x56, 0x78};
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 32);
    ASN1_BitStream bs{0x1234, 9};
    EXPECT_EQ(TypeParam::get_bitstream(&s, &bs, 0), 0u);
    EXPECT_EQ(TypeParam::get_bitstream(nullptr, &bs, 8), 0u);
    EXPECT_EQ(TypeParam::get_bitstream(&s, nullptr, 8), 0u);
    EXPECT_EQ(bs.value, 0x1234u);
    EXPECT_EQ(bs.max, 9);
    ASN1_BitStream empty{};
    TypeParam::put_bitstream(&s, &empty);  // count 0 writes nothing
    TypeParam::put_bitstream(nullptr, &bs);
    TypeParam::put_bitstream(&s, nullptr);
    expect_cursor(s, 0);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(hex(buf, 4), "12 34 56 78");
}

// ---- octet-string wire forms -----------------------------------------------------------

struct OctetStringWire {
    Bytes octets;  // the field before the string, then the string
    uint16_t consumed;
    const char *put_trace, *get_trace;  // at level 1; null: not checked
};

struct OctetStringRow {
    const char *name;
    uint32_t lead_bits;  // a field of value 1 before the string (0: none)
    Bytes data;
    uint32_t min, max;
    OctetStringWire wire[2];  // UPER, OER
};

// UPER: for a variable size the length minus 1 in bitlen(max) bits, then the octets at
// any bit offset. OER: for a variable size a length determinant, then the octets.
const OctetStringRow octet_string_rows[] = {
    {"variable size, 16 of 16..32",
     0,
     Bytes(16, 0x5a),
     16,
     32,
     {{{0x3d, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x69, 0x68},
       134,
       "\tGET_OCTET = bits=6, len/max=16/32\n\tPUT_BITS = 0000000f (15) = f << 2\n",
       "\tGET_BITS = 0000000f (15)\n\tGET_OCTET = bits=6, len/max=16/32\n"},
      {{0x10, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a},
       136,
       "\tGET_OCTET = bits=6, len/max=16/32\n",
       "\tGET_OCTET = bits=6, len/max=16/32\n"}}},
    {"fixed size: no length",
     0,
     {1, 2, 3, 4},
     4,
     4,
     {{{1, 2, 3, 4}, 32, "\tGET_OCTET = bits=3, len/max=4/4\n", "\tGET_OCTET = bits=3, len/max=4/4\n"},
      {{1, 2, 3, 4}, 32, "\tGET_OCTET = bits=3, len/max=4/4\n", "\tGET_OCTET = bits=3, len/max=4/4\n"}}},
    {"after a 3-bit field, 2 of 0..5",
     3,
     {0xa5, 0x3c},
     0,
     5,
     {{{0x26, 0x94, 0xf0}, 22, nullptr, nullptr}, {{0x01, 0x02, 0xa5, 0x3c}, 27, nullptr, nullptr}}},
    {"max octets, 7 of 1..7",
     0,
     {1, 2, 3, 4, 5, 6, 7},
     1,
     7,
     {{{0xc0, 0x20, 0x40, 0x60, 0x80, 0xa0, 0xc0, 0xe0}, 59, nullptr, nullptr},
      {{0x07, 1, 2, 3, 4, 5, 6, 7}, 64, nullptr, nullptr}}},
};

TYPED_TEST(Strings, OctetStringWritesTheRowsOctetsAndReadsBack) {
    for (const OctetStringRow &row : octet_string_rows) {
        SCOPED_TRACE(row.name);
        const OctetStringWire &w = row.wire[TypeParam::column];
        uint8_t buf[24];
        std::memset(buf, TypeParam::fill, sizeof buf);
        ASN1_Stream enc{}, dec{};
        TypeParam::init(&enc, buf, 8 * sizeof buf);
        TypeParam::init(&dec, buf, 8 * sizeof buf);
        if (row.lead_bits != 0) TypeParam::put_field(&enc, 1, row.lead_bits);
        const auto len = static_cast<uint32_t>(row.data.size());
        const std::string put =
            traced(1, [&] { TypeParam::put_octet_stream(&enc, row.data.data(), len, row.min, row.max); });
        if (w.put_trace != nullptr) {
            EXPECT_EQ(put, w.put_trace);
        }
        EXPECT_EQ(enc.error, 0);
        EXPECT_EQ(enc.consumed, w.consumed);
        const size_t n = w.octets.size();
        EXPECT_EQ(hex(buf, n), hex(w.octets.data(), n));
        EXPECT_EQ(octets(buf + n, sizeof buf - n), Bytes(sizeof buf - n, TypeParam::fill))
            << "written after the string";

        if (row.lead_bits != 0) {
            EXPECT_EQ(TypeParam::get_field(&dec, row.lead_bits), 1u);
        }
        Block out(row.max);  // room for `max` octets, and no more
        uint32_t got = 0;
        const std::string get =
            traced(1, [&] { got = TypeParam::get_octet_stream(&dec, out.get(), row.min, row.max); });
        if (w.get_trace != nullptr) {
            EXPECT_EQ(get, w.get_trace);
        }
        EXPECT_EQ(got, len);
        EXPECT_EQ(octets(out.get(), len), row.data);
        EXPECT_EQ(dec.error, 0);
        EXPECT_EQ(dec.consumed, enc.consumed);
        EXPECT_EQ(dec.ptr, enc.ptr);

        ASN1_Stream quiet{};  // and nothing at level 0
        TypeParam::init(&quiet, buf, 8 * sizeof buf);
        if (row.lead_bits != 0) TypeParam::get_field(&quiet, row.lead_bits);
        EXPECT_EQ(traced(0, [&] { TypeParam::get_octet_stream(&quiet, out.get(), row.min, row.max); }), "");
    }
}

// ---- octet-string writer: refusals -------------------------------------------------

struct PutRefusal {
    const char *name;
    uint32_t len, min, max;
    bool refused[2];  // by UPER, by OER
};

// The writer refuses whole what the reader could not take back as it was written.
const PutRefusal put_refusals[] = {
    {"longer than max", 6, 0, 5, {true, true}},
    {"fixed size, empty", 0, 4, 4, {true, true}},
    {"fixed size, shorter", 3, 4, 4, {true, true}},
    {"fixed size, longer", 5, 4, 4, {true, true}},
    {"min above max is a fixed size too", 3, 10, 4, {true, true}},
    {"empty: the UPER length field cannot express 0", 0, 0, 5, {true, false}},
    {"beyond the OER determinant's 16 bits", 65536, 0, 70000, {false, true}},
};

TYPED_TEST(Strings, OctetStringWriterRefusesWhatTheReaderCannotGetBack) {
    const std::vector<uint8_t> data(65536, 0x5a);
    for (const PutRefusal &c : put_refusals) {
        if (!c.refused[TypeParam::column]) continue;
        SCOPED_TRACE(c.name);
        uint8_t buf[16];
        std::memset(buf, 0xee, sizeof buf);
        ASN1_Stream s{};
        TypeParam::init(&s, buf, 8 * sizeof buf);
        EXPECT_EQ(traced(1, [&] { TypeParam::put_octet_stream(&s, data.data(), c.len, c.min, c.max); }), "");
        EXPECT_EQ(s.error, 1);
        expect_cursor(s, 0);
        EXPECT_EQ(octets(buf, sizeof buf), Bytes(sizeof buf, 0xee));
    }
    uint8_t buf[8] = {};
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 8 * sizeof buf);
    const uint8_t din[4] = {1, 2, 3, 4};
    TypeParam::put_octet_stream(&s, din, 4, 10, 4);  // fixed size, len == max: no length
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(hex(buf, 5), "01 02 03 04 00");
    expect_cursor(s, 32);
}

// ---- octet-string reader: refusals -------------------------------------------------

struct LengthAboveMax {
    uint32_t max;
    uint64_t len;  // on the wire
};

// The reader never writes more than `max` octets: a longer length is refused, even with
// the octets there, and the stream is left where the string began.
const LengthAboveMax above_max[] = {{5, 6}, {5, 8}, {1, 2}, {32, 33}, {300, 301}, {0xffffffffu, UINT64_C(1) << 32}};

TYPED_TEST(Strings, OctetStringReaderRefusesALengthAboveMax) {
    for (const LengthAboveMax &c : above_max) {
        SCOPED_TRACE(c.max);
        std::vector<uint8_t> buf(400, 0);
        ASN1_Stream enc{}, dec{};
        TypeParam::init(&enc, buf.data(), 8 * 400);
        TypeParam::init(&dec, buf.data(), 8 * 400);
        TypeParam::put_field(&enc, 5, 3);                                 // a field before the string
        if (!TypeParam::put_string_length(&enc, c.len, c.max)) continue;  // the form cannot carry it
        const std::vector<uint8_t> data(c.len < 350 ? c.len : 0, 0x5a);
        TypeParam::put_octets(&enc, data.data(), static_cast<uint32_t>(data.size()));  // the octets are there
        ASSERT_EQ(enc.error, 0);

        ASSERT_EQ(TypeParam::get_field(&dec, 3), 5u);
        const Snapshot before(dec);
        Block out(c.max < 64 ? c.max : 64);  // sized for the caller's room
        std::memset(out.get(), 0xee, out.size);
        uint32_t n = 99;
        const std::string trace = traced(1, [&] { n = TypeParam::get_octet_stream(&dec, out.get(), 0, c.max); });
        EXPECT_EQ(trace.find("GET_OCTET"), std::string::npos) << "no string line for a refused string";
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(dec.error, 1);
        EXPECT_TRUE(Snapshot(dec) == before);
        EXPECT_EQ(octets(out.get(), out.size), Bytes(out.size, 0xee));

        dec.error = 0;  // the next read still starts where the string began
        EXPECT_EQ(TypeParam::get_string_length(&dec, c.max), c.len);
    }
}

TYPED_TEST(Strings, OctetStringNullPointersAndMaxZeroDoNothing) {
    uint8_t buf[4] = {0, 0, 0, 0};
    const uint8_t din[4] = {1, 2, 3, 4};
    uint8_t dout[4] = {9, 9, 9, 9};
    ASN1_Stream enc{}, dec{};
    TypeParam::init(&enc, buf, 32);
    TypeParam::init(&dec, buf, 32);
    const std::string out = traced(1, [&] {
        TypeParam::put_octet_stream(&enc, nullptr, 2, 0, 4);
        TypeParam::put_octet_stream(nullptr, din, 2, 0, 4);
        TypeParam::put_octet_stream(&enc, din, 2, 0, 0);
        EXPECT_EQ(TypeParam::get_octet_stream(&dec, nullptr, 0, 4), 0u);
        EXPECT_EQ(TypeParam::get_octet_stream(nullptr, dout, 0, 4), 0u);
        EXPECT_EQ(TypeParam::get_octet_stream(&dec, dout, 0, 0), 0u);
    });
    EXPECT_EQ(out, "");
    expect_cursor(enc, 0);
    expect_cursor(dec, 0);
    EXPECT_EQ(enc.error, 0);
    EXPECT_EQ(dec.error, 0);
    EXPECT_EQ(hex(dout, 4), "09 09 09 09");
    EXPECT_EQ(hex(buf, 4), "00 00 00 00");
}

}  // namespace
