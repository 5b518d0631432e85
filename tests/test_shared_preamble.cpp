// The preamble, what both codecs share: the round trip of a preamble and its trace lines
// (one row per preamble, each codec's octets and lines as a column), the setters and
// getters of the option bitmap, the extension marker and the extension length, and the
// skip over extension additions. What only one codec does is tested beside that codec.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "capture.h"
#include "codecs.h"
#include "support.h"

namespace {

template <typename C>
class Preamble : public ::testing::Test {};
TYPED_TEST_SUITE(Preamble, Codecs, CodecNames);

void expect_record(const ASN1_Extension &e, uint64_t value, uint8_t ellipses, uint8_t options, uint16_t length) {
    EXPECT_EQ(e.value, value);
    EXPECT_EQ(e.ellipses, ellipses);
    EXPECT_EQ(e.options, options);
    EXPECT_EQ(e.length, length);
}

// A record made with the codec's setters: the marker, the length, the fields present.
template <typename C>
ASN1_Extension record_of(uint32_t noptions, uint32_t ellipses, uint32_t length, const std::vector<uint32_t> &present) {
    ASN1_Extension e{};
    if (ellipses != 0) C::set_ext_ellipses(&e);
    if (length != 0) C::set_ext_length(&e, length);
    for (uint32_t i : present) C::set_ext_optional(&e, i, 1, noptions);
    return e;
}

// ---- round trips -----------------------------------------------------------------

struct Wire {
    Bytes octets;
    uint16_t consumed;  // bits
    uint64_t value;     // of both records after the round trip
};

struct PreambleRow {
    const char *name;
    uint32_t noptions, ellipses, length;
    std::vector<uint32_t> present;  // optional fields marked present
    Wire wire[2];                   // UPER, OER
};

// UPER: marker bit, bitmap, then after a marker the length in 8 bits (below 128) or 16.
// OER: the bitmap with the marker above the option bits, filled to whole octets, then
// after a marker a length determinant; the writer keeps the marker in the record.
const PreambleRow preamble_rows[] = {
    {"five options, option 2", 5, 0, 0, {2}, {{{0x20}, 5, 4}, {{0x20}, 5, 4}}},
    {"marker and length 257", 0, 1, 257, {}, {{{0xc0, 0x80, 0x80}, 17, 0}, {{0x80, 0x82, 0x01, 0x01}, 25, 1}}},
    {"marker, length 257, five options",
     5,
     1,
     257,
     {2},
     {{{0x92, 0x04, 0x04}, 22, 4}, {{0x90, 0x82, 0x01, 0x01}, 30, 0x24}}},
    {"eight options, no fill bits", 8, 0, 0, {0, 7}, {{{0x81}, 8, 0x81}, {{0x81}, 8, 0x81}}},
    {"twelve options and marker",
     12,
     1,
     3,
     {0, 11},
     {{{0xc0, 0x08, 0x18}, 21, 0x801}, {{0xc0, 0x08, 0x03}, 21, 0x1801}}},
    {"forty options and marker",
     40,
     1,
     3,
     {0},
     {{{0xc0, 0, 0, 0, 0, 0x01, 0x80}, 49, UINT64_C(1) << 39},
      {{0xc0, 0, 0, 0, 0, 0, 0x03}, 49, (UINT64_C(1) << 40) | (UINT64_C(1) << 39)}}},
    {"sixty-three options and marker: 64 bits",
     63,
     1,
     1,
     {0, 62},
     {{{0xc0, 0, 0, 0, 0, 0, 0, 0x01, 0x01}, 72, (UINT64_C(1) << 62) | 1},
      {{0xc0, 0, 0, 0, 0, 0, 0, 0x01, 0x01}, 72, (UINT64_C(3) << 62) | 1}}},
    {"sixty-four options, no marker",
     64,
     0,
     0,
     {0, 63},
     {{{0x80, 0, 0, 0, 0, 0, 0, 0x01}, 64, (UINT64_C(1) << 63) | 1},
      {{0x80, 0, 0, 0, 0, 0, 0, 0x01}, 64, (UINT64_C(1) << 63) | 1}}},
    {"marker, length 0", 0, 1, 0, {}, {{{0x80, 0x00}, 9, 0}, {{0x80, 0x00}, 9, 1}}},
    {"length 1", 0, 1, 1, {}, {{{0x80, 0x80}, 9, 0}, {{0x80, 0x01}, 9, 1}}},
    {"length 100, two options", 2, 1, 100, {1}, {{{0xac, 0x80}, 11, 1}, {{0xa0, 0x64}, 11, 5}}},
    {"length 127", 0, 1, 127, {}, {{{0xbf, 0x80}, 9, 0}, {{0x80, 0x7f}, 9, 1}}},
    {"length 128", 0, 1, 128, {}, {{{0xc0, 0x40, 0x00}, 17, 0}, {{0x80, 0x82, 0x00, 0x80}, 25, 1}}},
    {"length 200", 0, 1, 200, {}, {{{0xc0, 0x64, 0x00}, 17, 0}, {{0x80, 0x82, 0x00, 0xc8}, 25, 1}}},
    {"length 32767", 0, 1, 32767, {}, {{{0xff, 0xff, 0x80}, 17, 0}, {{0x80, 0x82, 0x7f, 0xff}, 25, 1}}},
};

TYPED_TEST(Preamble, WritesTheRowsOctetsAndReadsTheRecordBack) {
    for (const PreambleRow &row : preamble_rows) {
        SCOPED_TRACE(row.name);
        const Wire &w = row.wire[TypeParam::column];
        uint8_t buf[16] = {};  // zeroed: UPER writers OR their bits in
        ASN1_Stream enc{}, dec{};
        TypeParam::init(&enc, buf, 8 * sizeof buf);
        TypeParam::init(&dec, buf, 8 * sizeof buf);
        ASN1_Extension in = record_of<TypeParam>(row.noptions, row.ellipses, row.length, row.present), out{};

        TypeParam::put_extension(&enc, &in);
        EXPECT_EQ(hex(buf, w.octets.size()), hex(w.octets.data(), w.octets.size()));
        EXPECT_EQ(octets(buf + w.octets.size(), sizeof buf - w.octets.size()), Bytes(sizeof buf - w.octets.size()))
            << "octets written after the preamble";
        EXPECT_EQ(enc.consumed, w.consumed);
        EXPECT_EQ(enc.error, 0);
        EXPECT_EQ(in.value, w.value);

        EXPECT_EQ(TypeParam::get_extension(&dec, &out, row.noptions, row.ellipses), row.noptions + row.ellipses);
        expect_record(out, w.value, in.ellipses, in.options, in.length);
        EXPECT_EQ(dec.consumed, w.consumed);
        EXPECT_EQ(dec.ptr, enc.ptr);
        EXPECT_EQ(dec.bit, enc.bit);
        EXPECT_EQ(dec.error, 0);
    }
}

// The reader takes a length after every marker, so the writer puts one even for length
// 0: the field after the preamble stays in step.
TYPED_TEST(Preamble, AMarkerWithLengthZeroStillCarriesALength) {
    const Bytes wire[2] = {{0x80, 0x50}, {0x80, 0x00, 0x0a}};  // then a 4-bit field 1010
    uint8_t buf[8];
    std::memset(buf, TypeParam::fill, sizeof buf);
    ASN1_Stream enc{}, dec{};
    TypeParam::init(&enc, buf, 8 * sizeof buf);
    TypeParam::init(&dec, buf, 8 * sizeof buf);
    ASN1_Extension in{}, out{};
    TypeParam::set_ext_ellipses(&in);
    TypeParam::put_extension(&enc, &in);
    TypeParam::put_field(&enc, 0xa, 4);
    const Bytes &w = wire[TypeParam::column];
    EXPECT_EQ(hex(buf, w.size()), hex(w.data(), w.size()));

    EXPECT_EQ(TypeParam::get_extension(&dec, &out, 0, 1), 1u);
    EXPECT_EQ(out.ellipses, 1);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(TypeParam::get_field(&dec, 4), 0xau);
    EXPECT_EQ(dec.error, 0);
    EXPECT_EQ(dec.consumed, enc.consumed);
}

TYPED_TEST(Preamble, AWriterWithoutTheMarkerClearsTheRecordsLength) {
    uint8_t buf[4];
    std::memset(buf, TypeParam::fill, sizeof buf);
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 8 * sizeof buf);
    ASN1_Extension e{};
    e.length = 300;
    TypeParam::set_ext_optional(&e, 0, 1, 3);
    TypeParam::put_extension(&s, &e);
    expect_record(e, 4, 0, 3, 0);
    EXPECT_EQ(buf[0], 0x80);  // no length after the three option bits
    EXPECT_EQ(buf[1], TypeParam::fill);
    EXPECT_EQ(s.consumed, 3);
}

// Only bit 0 of `ellipses` counts: without it and without options there is nothing to
// read. UPER has cleared the record by then; OER leaves it as it was.
TYPED_TEST(Preamble, ReadingAnEmptyPreambleIsRefused) {
    uint8_t buf[2] = {0xff, 0xff};
    for (uint32_t ellipses : {0u, 2u}) {
        SCOPED_TRACE(ellipses);
        ASN1_Stream s{};
        TypeParam::init(&s, buf, 16);
        ASN1_Extension e{~UINT64_C(0), 1, 9, 99};
        EXPECT_EQ(TypeParam::get_extension(&s, &e, 0, ellipses), 0u);
        EXPECT_EQ(s.error, 1);
        expect_cursor(s, 0);
        if (TypeParam::reader_clears_record)
            expect_record(e, 0, 0, 0, 0);
        else
            expect_record(e, ~UINT64_C(0), 1, 9, 99);
    }
}

// ---- trace lines ---------------------------------------------------------------------

struct Traces {
    const char *put, *get;  // null: not a case for this codec
};

struct TraceRow {
    const char *name;
    uint32_t noptions, ellipses, length;
    std::vector<uint32_t> present;
    uint8_t level;
    Traces traces[2];  // UPER, OER
};

// UPER prints the lines of the bit primitives beneath; OER prints the bitmap (at level 2
// only) as a signed number too, and the extension length.
const TraceRow trace_rows[] = {
    {"marker and length 257 at level 1",
     0,
     1,
     257,
     {},
     1,
     {{"\tPUT_BITS = 00000001 (1) = 1 << 7\n\tEXT_LEN = 257\n\tPUT_BITS = 00008101 (33025) = 8101 << 7\n",
       "\tGET_BITS = 00000001 (1)\n\tGET_BITS = 00000081 (129)\n\tGET_BITS = 00000001 (1)\n\tEXT_LEN = 257\n"},
      {"\tEXT_LEN = 257\n", "\tEXT_LEN = 257\n"}}},
    {"marker and length 257 at level 3: as level 1",
     0,
     1,
     257,
     {},
     3,
     {{"\tPUT_BITS = 00000001 (1) = 1 << 7\n\tEXT_LEN = 257\n\tPUT_BITS = 00008101 (33025) = 8101 << 7\n",
       "\tGET_BITS = 00000001 (1)\n\tGET_BITS = 00000081 (129)\n\tGET_BITS = 00000001 (1)\n\tEXT_LEN = 257\n"},
      {"\tEXT_LEN = 257\n", "\tEXT_LEN = 257\n"}}},
    {"silent at level 0", 0, 1, 257, {}, 0, {{"", ""}, {"", ""}}},
    {"marker with length 0",
     0,
     1,
     0,
     {},
     1,
     {{"\tPUT_BITS = 00000001 (1) = 1 << 7\n\tEXT_LEN = 0\n\tPUT_BITS = 00000000 (0) = 0 << 7\n",
       "\tGET_BITS = 00000001 (1)\n\tGET_BITS = 00000000 (0)\n\tEXT_LEN = 0\n"},
      {"\tEXT_LEN = 0\n", "\tEXT_LEN = 0\n"}}},
    {"no length line without the marker",
     5,
     0,
     0,
     {2},
     1,
     {{"\tPUT_BITS = 00000004 (4) = 4 << 3\n", "\tGET_BITS = 00000004 (4)\n"}, {"", ""}}},
    {"bitmap and length at level 2",
     5,
     1,
     257,
     {2},
     2,
     {{nullptr, nullptr},
      {"\tEXT_VALUE = 24 (36) << 2\n\tEXT_LEN = 257\n", "\tEXT_VALUE = 90 (144) >> 2\n\tEXT_LEN = 257\n"}}},
    {"the top bit of 64 options prints negative",
     64,
     0,
     0,
     {0},
     2,
     {{nullptr, nullptr},
      {"\tEXT_VALUE = 8000000000000000 (-9223372036854775808) << 0\n",
       "\tEXT_VALUE = 8000000000000000 (-9223372036854775808) >> 0\n"}}},
};

TYPED_TEST(Preamble, PrintsItsTraceLines) {
    for (const TraceRow &row : trace_rows) {
        const Traces &t = row.traces[TypeParam::column];
        if (t.put == nullptr) continue;
        SCOPED_TRACE(row.name);
        uint8_t buf[16] = {};
        ASN1_Stream enc{}, dec{};
        TypeParam::init(&enc, buf, 8 * sizeof buf);
        TypeParam::init(&dec, buf, 8 * sizeof buf);
        ASN1_Extension in = record_of<TypeParam>(row.noptions, row.ellipses, row.length, row.present), out{};
        EXPECT_EQ(traced(row.level, [&] { TypeParam::put_extension(&enc, &in); }), t.put);
        EXPECT_EQ(traced(row.level, [&] { TypeParam::get_extension(&dec, &out, row.noptions, row.ellipses); }), t.get);
    }
}

// ---- setters -----------------------------------------------------------------------

TYPED_TEST(Preamble, SetOptionalFixesTheCountOnceAndIgnoresOutOfRangeIndexes) {
    ASN1_Extension e{};
    TypeParam::set_ext_optional(&e, 0, 1, 5);
    EXPECT_EQ(e.value, 16u);
    TypeParam::set_ext_optional(&e, 4, 1, 9);  // nbits ignored once the count is fixed
    expect_record(e, 17, 0, 5, 0);
    TypeParam::set_ext_optional(&e, 5, 1, 9);
    TypeParam::set_ext_optional(&e, 1000, 1, 0);
    expect_record(e, 17, 0, 5, 0);
    TypeParam::set_ext_optional(&e, 0, 0, 5);  // val 0 clears that weight only
    expect_record(e, 1, 0, 5, 0);

    ASN1_Extension wide{};
    TypeParam::set_ext_optional(&wide, 0, 1, 0x105);  // low 8 bits of the count
    expect_record(wide, 16, 0, 5, 0);

    TypeParam::set_ext_optional(nullptr, 0, 1, 5);
}

TYPED_TEST(Preamble, SetOptionalTopBitFor32And64Fields) {
    ASN1_Extension e32{}, e64{};
    TypeParam::set_ext_optional(&e32, 0, 1, 32);
    EXPECT_EQ(e32.value, UINT64_C(0x80000000));
    TypeParam::set_ext_optional(&e64, 0, 1, 64);
    EXPECT_EQ(e64.value, UINT64_C(0x8000000000000000));
    TypeParam::set_ext_optional(&e64, 63, 1, 64);
    EXPECT_EQ(e64.value, UINT64_C(0x8000000000000001));
}

// Above 64 fields the first indexes lie beyond the 64-bit bitmap: the setter ignores
// them and the getter reads them absent.
TYPED_TEST(Preamble, FieldsBeyondTheSixtyFourBitBitmap) {
    for (uint32_t count : {70u, 200u}) {
        SCOPED_TRACE(count);
        ASN1_Extension e{};
        const uint32_t first_in = count - 64;  // weight 2^63
        TypeParam::set_ext_optional(&e, 0, 1, count);
        TypeParam::set_ext_optional(&e, first_in - 1, 1, count);
        EXPECT_EQ(e.value, 0u);
        TypeParam::set_ext_optional(&e, first_in, 1, count);
        TypeParam::set_ext_optional(&e, count - 1, 1, count);
        EXPECT_EQ(e.options, count);
        EXPECT_EQ(e.value, UINT64_C(0x8000000000000001));
        EXPECT_EQ(TypeParam::get_ext_optional(&e, 0), 0u);
        EXPECT_EQ(TypeParam::get_ext_optional(&e, first_in), 0xffffffffu);
        EXPECT_EQ(TypeParam::get_ext_optional(&e, count - 1), 1u);
    }
}

TYPED_TEST(Preamble, SetLengthTakes1To32767AndSetEllipsesResetsIt) {
    ASN1_Extension e{};
    for (uint32_t refused : {0u, 32768u, 0xffffffffu}) TypeParam::set_ext_length(&e, refused);
    expect_record(e, 0, 0, 0, 0);

    TypeParam::set_ext_length(&e, 5);
    expect_record(e, 0, 1, 0, 5);
    TypeParam::set_ext_length(&e, 32767);
    expect_record(e, 0, 1, 0, 32767);
    TypeParam::set_ext_ellipses(&e);
    expect_record(e, 0, 1, 0, 0);

    TypeParam::set_ext_ellipses(nullptr);
    TypeParam::set_ext_length(nullptr, 5);
}

// ---- getters -----------------------------------------------------------------------

TYPED_TEST(Preamble, GetOptionalGivesTheWeightOfPresentFields) {
    ASN1_Extension e{};
    TypeParam::set_ext_optional(&e, 2, 1, 5);
    EXPECT_EQ(TypeParam::get_ext_optional(&e, 2), 4u);
    for (uint32_t i : {0u, 1u, 3u, 4u, 5u, 100u}) EXPECT_EQ(TypeParam::get_ext_optional(&e, i), 0u) << i;
    EXPECT_EQ(TypeParam::get_ext_optional(nullptr, 0), 0u);

    EXPECT_EQ(TypeParam::get_ext_ellipses(&e), 0u);
    e.ellipses = 1;
    EXPECT_EQ(TypeParam::get_ext_ellipses(&e), 1u);
    EXPECT_EQ(TypeParam::get_ext_ellipses(nullptr), 0u);
}

// A weight of 2^32 or more does not fit the 32-bit result; such a present field still
// reads nonzero, an absent one 0.
TYPED_TEST(Preamble, GetOptionalAboveThirtyTwoFields) {
    ASN1_Extension e{};
    for (uint32_t i : {0u, 7u, 8u, 39u}) TypeParam::set_ext_optional(&e, i, 1, 40);
    EXPECT_EQ(e.value, (UINT64_C(1) << 39) | (UINT64_C(1) << 32) | (UINT64_C(1) << 31) | 1u);
    EXPECT_EQ(TypeParam::get_ext_optional(&e, 0), 0xffffffffu);
    EXPECT_EQ(TypeParam::get_ext_optional(&e, 7), 0xffffffffu);
    EXPECT_EQ(TypeParam::get_ext_optional(&e, 8), 0x80000000u);
    EXPECT_EQ(TypeParam::get_ext_optional(&e, 39), 1u);
    for (uint32_t i : {1u, 6u, 9u, 38u, 40u}) EXPECT_EQ(TypeParam::get_ext_optional(&e, i), 0u) << i;
}

// ---- skip over extension additions ------------------------------------------------

struct SkipRow {
    const char *name;
    uint32_t ptr, bit, consumed;  // where the stream stands
    uint16_t length;              // bits to skip
    bool accepted;
    uint32_t ptr_after, bit_after, consumed_after;
};

// The skip moves `length` bits from the cursor with no bound test of its own; one that
// would carry the 16-bit `consumed` past 65535 is refused, since a wrapped count would
// let later reads pass the bound test.
const SkipRow skip_rows[] = {
    {"zero length moves nothing", 0, 3, 3, 0, false, 0, 3, 3},
    {"257 bits from bit 1", 2, 1, 17, 257, true, 34, 2, 274},
    {"257 bits from an octet boundary", 4, 0, 25, 257, true, 36, 1, 282},
    {"past the bound", 0, 3, 3, 1500, true, 187, 7, 1503},
    {"up to 65535 exactly", 4096, 0, 32768, 32767, true, 8191, 7, 65535},
    {"to 65535 from 65000", 0, 0, 65000, 535, true, 66, 7, 65535},
    {"one past 65535", 0, 0, 65000, 536, false, 0, 0, 65000},
    {"one bit at 65535", 8191, 7, 65535, 1, false, 8191, 7, 65535},
};

TYPED_TEST(Preamble, SkipMovesByTheLengthAndRefusesToWrapConsumed) {
    const auto at = [](const uint8_t *p) { return reinterpret_cast<uintptr_t>(p); };
    for (const SkipRow &row : skip_rows) {
        SCOPED_TRACE(row.name);
        uint8_t buf[4] = {};
        ASN1_Stream s{};
        TypeParam::init(&s, buf, 1500);
        s.ptr = reinterpret_cast<uint8_t *>(at(buf) + row.ptr);  // the skip only moves addresses
        s.bit = static_cast<uint16_t>(row.bit);
        s.consumed = static_cast<uint16_t>(row.consumed);
        ASN1_Extension e{0, 1, 0, row.length};
        EXPECT_EQ(TypeParam::get_ext_skip(&s, &e), row.accepted ? row.length : 0u);
        EXPECT_EQ(s.error, row.accepted || row.length == 0 ? 0 : 1);
        EXPECT_EQ(at(s.ptr) - at(buf), row.ptr_after);
        EXPECT_EQ(s.bit, row.bit_after);
        EXPECT_EQ(s.consumed, row.consumed_after);
        expect_record(e, 0, 1, 0, row.length);  // the skip only reads the record
    }
}

TYPED_TEST(Preamble, ASkipPastTheBoundIsCaughtByTheNextRead) {
    uint8_t buf[8] = {};
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 64);
    ASN1_Extension e{0, 1, 0, 70};
    EXPECT_EQ(TypeParam::get_ext_skip(&s, &e), 70u);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(TypeParam::get_field(&s, 1), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.consumed, 70);
}

TYPED_TEST(Preamble, NullArgumentsDoNothing) {
    uint8_t buf[4] = {};
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 32);
    ASN1_Extension e{0, 1, 0, 257};
    TypeParam::put_extension(nullptr, &e);
    TypeParam::put_extension(&s, nullptr);
    EXPECT_EQ(TypeParam::get_extension(nullptr, &e, 5, 1), 0u);
    EXPECT_EQ(TypeParam::get_extension(&s, nullptr, 5, 1), 0u);
    EXPECT_EQ(TypeParam::get_ext_skip(nullptr, &e), 0u);
    EXPECT_EQ(TypeParam::get_ext_skip(&s, nullptr), 0u);
    expect_cursor(s, 0);
    EXPECT_EQ(s.error, 0);
    expect_record(e, 0, 1, 0, 257);
}

}  // namespace
