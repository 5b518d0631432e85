// Hostile inputs as small fixtures: forged and truncated encodings of the kinds that
// break PER/OER decoders elsewhere (over-reads at the end of a buffer, length-of-length
// counts past the data, lengths above the destination, counters that wrap, widths from
// the wire), each with the state the decoder must be left in. Inputs that the fuzz
// targets turn up are added here in the same form (fuzz/README.md).
//
// Each fixture runs through the step-by-step checker of the fuzz targets, which compares
// every step with the reader models and checks the stream invariants, and then its end
// state is compared with the one written down here.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "harness_oer.h"
#include "harness_uper.h"

namespace {

using namespace asn1_fuzz;

constexpr uint8_t kSticky = 0x80;  // keep `error` from step to step

struct Fixture {
    const char *name;
    std::vector<Op> ops;
    std::vector<uint8_t> bytes;
    unsigned trim;  // bits taken off 8 x size for the bound
    uint8_t error;
    uint16_t consumed;
    uint64_t offset;
};

void PrintTo(const Fixture &f, std::ostream *os) { *os << f.name; }

std::string fixture_name(const testing::TestParamInfo<Fixture> &info) {
    std::string out;
    for (const char *p = info.param.name; *p != '\0'; ++p)
        out += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return out;
}

template <typename Run>
void run_fixture(const Fixture &fx, Run run) {
    Failure f;
    ScriptEnd end;
    // bound_for takes its trim from 8 x size + 1: one more bit off gives 8 x size - trim.
    ASSERT_TRUE(run(fx.ops, fx.bytes, bound_for(fx.bytes.size(), fx.trim + 1), f, &end)) << f.message();
    EXPECT_EQ(end.error, fx.error);
    EXPECT_EQ(end.consumed, fx.consumed);
    EXPECT_EQ(end.offset, fx.offset);
}

std::vector<uint8_t> octets(std::initializer_list<int> v) {
    std::vector<uint8_t> out;
    for (int x : v) out.push_back(static_cast<uint8_t>(x));
    return out;
}

// ---- UPER ----------------------------------------------------------------------------

class UperHostile : public testing::TestWithParam<Fixture> {};

TEST_P(UperHostile, EndsWhereTheReadersRulesSay) { run_fixture(GetParam(), run_uper_script); }

constexpr uint8_t S = kSticky;

INSTANTIATE_TEST_SUITE_P(
    Fixtures, UperHostile,
    testing::Values(
        // One octet, bound 8: 3 bits then a run of one octet would need bits 3..10.
        Fixture{"run one octet past the end at offset 3",
                {{kUGetBits, 3, 0}, {S | kUGetBytes, 1, 0}},
                octets({0xff}),
                0,
                1,
                3,
                0},
        // 3 + 5 bits reach the bound exactly: refused; 3 + 4 stays below it.
        Fixture{"field reaching the bound", {{kUGetBits, 3, 0}, {S | kUGetBits, 5, 0}}, octets({0xff}), 0, 1, 3, 0},
        Fixture{"field ending just below the bound",
                {{kUGetBits, 3, 0}, {S | kUGetBits, 4, 0}},
                octets({0xff}),
                0,
                0,
                7,
                0},
        // A nine-octet field ending in the last octet of an exact buffer.
        Fixture{"64-bit field spanning nine octets at the end",
                {{kUGetBits, 7, 0}, {S | kUGetBits, 64, 0}},
                octets({1, 2, 3, 4, 5, 6, 7, 8, 9}),
                0,
                0,
                71,
                8},
        Fixture{"64-bit field one bit past the end",
                {{kUGetBits, 8, 0}, {S | kUGetBits, 64, 0}},
                octets({1, 2, 3, 4, 5, 6, 7, 8, 9}),
                0,
                1,
                8,
                1},
        // Marker 1 and the first octet of a two-octet length form, then nothing.
        Fixture{"two-octet extension length cut after its first octet",
                {{kUGetExt, 0, 1}},
                octets({0xc0, 0x80}),
                0,
                1,
                9,
                1},
        // Octet string with max 5 (3-bit field): 111 says 8 octets, more than the
        // destination holds: refused with nothing consumed.
        Fixture{"octet-string length above max", {{kUOctetString, 5, 0}}, octets({0xe0, 0, 0, 0, 0, 0, 0}), 0, 1, 0, 0},
        // 101 is 6 octets, one more than max, with all six there to copy.
        Fixture{
            "octet-string length one above max", {{kUOctetString, 5, 0}}, octets({0xa0, 1, 2, 3, 4, 5, 6}), 0, 1, 0, 0},
        Fixture{"octet-string length of max", {{kUOctetString, 5, 0}}, octets({0x80, 1, 2, 3, 4, 5, 6}), 0, 0, 43, 5},
        // The length fits max but the octets are not there.
        Fixture{"octet string longer than the buffer", {{kUOctetString, 5, 0}}, octets({0x80, 0xaa}), 0, 1, 3, 0},
        // A skip that would carry consumed past 65535 is refused; the next read still works.
        Fixture{"skip wrapping consumed",
                {{kUGetBits, 16, 0}, {S | kUSkip, 65530, 0}, {S | kUGetBits, 4, 0}},
                octets({1, 2, 3}),
                0,
                1,
                20,
                2},
        // A skip past the bound is not a read; the read after it is refused.
        Fixture{"read after a skip past the bound",
                {{kUSkip, 100, 0}, {S | kUGetBits, 0, 0}},
                octets({1, 2}),
                0,
                1,
                100,
                12},
        // Bitmap wider than 64 bits: nothing moves, error set, options kept.
        Fixture{"bitmap of 70 options", {{kUGetExt, 70, 0}}, octets({0xff, 0xff}), 0, 1, 0, 0},
        Fixture{"bit string of 65 bits", {{kUBitString, 65, 0}}, octets({0xff, 0xff}), 0, 1, 0, 0},
        // Empty preamble: nothing to read is a refusal.
        Fixture{"empty preamble", {{kUGetExt, 0, 2}}, octets({0xff}), 0, 1, 0, 0},
        // Bound trimmed inside the last octet: 13 bits of a 16-bit buffer are usable.
        Fixture{"bound inside the last octet",
                {{kUGetBits, 12, 0}, {S | kUGetBits, 1, 0}, {S | kUGetBits, 1, 0}},
                octets({0xab, 0xcd}),
                2,
                1,
                13,
                1}),
    fixture_name);

// ---- OER -----------------------------------------------------------------------------

class OerHostile : public testing::TestWithParam<Fixture> {};

TEST_P(OerHostile, EndsWhereTheReadersRulesSay) { run_fixture(GetParam(), run_oer_script); }

INSTANTIATE_TEST_SUITE_P(
    Fixtures, OerHostile,
    testing::Values(
        // Long form with a count of 127 in the last octet of the buffer.
        Fixture{"long-form count 127 at the end",
                {{kOGetLength, 0, 0}, {S | kOGetLength, 0, 0}},
                octets({0x05, 0xff}),
                0,
                1,
                8,
                1},
        // 82 announces two length octets, one follows.
        Fixture{"length one octet too long", {{kOGetLength, 0, 0}}, octets({0x82, 0x01}), 0, 1, 0, 0},
        Fixture{"length of exactly the buffer", {{kOGetLength, 0, 0}}, octets({0x82, 0x01, 0x02}), 0, 0, 24, 3},
        // A null target still reads and counts the determinant.
        Fixture{"length into a null target", {{kOGetLength, 0, 1}}, octets({0x81, 0xc8}), 0, 0, 16, 2},
        // Octet string with max 4: 5 octets announced.
        Fixture{"octet-string length above max", {{kOOctetString, 4, 0}}, octets({0x05, 1, 2, 3, 4, 5}), 0, 1, 0, 0},
        // Fits max, but the run passes the end of the buffer: refused whole.
        Fixture{"octet string longer than the buffer", {{kOOctetString, 8, 0}}, octets({0x04, 1, 2}), 0, 1, 0, 0},
        Fixture{"fixed-size string longer than the buffer", {{kOOctetString, 4, 4}}, octets({1, 2, 3}), 0, 1, 0, 0},
        Fixture{"long-form octet-string length above max",
                {{kOOctetString, 300, 0}},
                octets({0x84, 0, 0, 1, 0x2d, 9}),
                0,
                1,
                0,
                0},
        Fixture{"data run past the end", {{kOGetData, 4, 0}}, octets({1, 2, 3}), 0, 1, 0, 0},
        // 5-bit values count 5 bits but take an octet each: the third passes the bound
        // test (10 + 5 < 16) and would read a third octet of a two-octet buffer.
        Fixture{"narrow values past the bound buffer",
                {{kOGetValue, 5, 0}, {S | kOGetValue, 5, 0}, {S | kOGetValue, 5, 0}},
                octets({0xa0, 0xb0}),
                0,
                1,
                10,
                2},
        Fixture{"value of 65 bits", {{kOGetValue, 65, 0}}, octets({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), 0, 1, 0, 0},
        // 64 options and a marker make a 65-bit bitmap: refused, then the length is read.
        Fixture{"bitmap of 64 options and a marker", {{kOGetExt, 64, 1}}, octets({0x01, 0xff}), 0, 1, 8, 1},
        // Preamble whose length determinant is cut off.
        Fixture{"preamble with its length cut off", {{kOGetExt, 5, 1}}, octets({0x90, 0x82, 0x01}), 0, 1, 6, 1},
        Fixture{
            "skip wrapping consumed", {{kOGetValue, 16, 0}, {S | kOSkip, 65530, 0}}, octets({1, 2, 3}), 0, 1, 16, 2},
        // A skip carrying the cursor past the buffer: every later read is refused.
        Fixture{"reads after a skip past the buffer",
                {{kOSkip, 100, 0}, {S | kOGetLength, 0, 0}, {S | kOGetData, 1, 0}, {S | kOOctetString, 4, 4}},
                octets({1, 2}),
                0,
                1,
                100,
                12}),
    fixture_name);

}  // namespace
