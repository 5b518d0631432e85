// Tests of the UPER stream: binding, allocation, the bit-field and octet-run transfers,
// the bound rule and the error flag.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "support.h"
#include "test_bit_model.h"
#include "uper.h"

namespace {

// Whole octets passed by the cursor; the bits within the current octet are in `bit`. The
// subtraction needs `ptr` and `buf` to belong to the same buffer.
size_t cursor(const ASN1_Stream &s) { return static_cast<size_t>(s.ptr - s.buf); }

// 8 * (ptr - buf) + bit == consumed, with bit in 0..7.
::testing::AssertionResult cursor_consistent(const ASN1_Stream &s) {
    // At 8 the cursor must have moved on to the next octet with `bit` back at 0, so 8 is already
    // an error.
    if (s.bit > 7) return ::testing::AssertionFailure() << "bit " << s.bit;
    // The position is kept twice, as pointer plus bit and as a running count, and the two must
    // agree. After 19 bits the pointer is 2 octets on and `bit` is 3: 8 * 2 + 3 = 19.
    if (8 * cursor(s) + s.bit != s.consumed)
        return ::testing::AssertionFailure()
               << "ptr-buf " << cursor(s) << " bit " << s.bit << " consumed " << s.consumed;
    return ::testing::AssertionSuccess();
}

// The buffer equals the model's octets; shows both in hexadecimal when not.
::testing::AssertionResult same_octets(const uint8_t *got, const std::vector<uint8_t> &model) {
    // The model sets the length compared, so `got` must have at least that many octets.
    if (std::memcmp(got, model.data(), model.size()) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n  got   " << hex(got, model.size()) << "\n  model "
                                         << hex(model.data(), model.size());
}

// ---- binding, allocating, releasing ---------------------------------------------

TEST(UperInit, BindsBufferAndResetsCounters) {
    uint8_t buf[4] = {1, 2, 3, 4};
    ASN1_Stream s;
    // A nonzero pattern in each octet of the record shows which fields binding really sets: one it
    // forgot would still read 0xa5 instead of 0.
    std::memset(&s, 0xa5, sizeof s);
    // The bound of 1500 bits is far more than 4 octets hold. That does no harm here because
    // binding only stores it and no transfer follows.
    uper_init_stream(&s, buf, 1500);
    EXPECT_EQ(s.buf, buf);
    EXPECT_EQ(s.ptr, buf);
    EXPECT_EQ(s.alloc, 0xa5) << "binding leaves alloc as it was";
    EXPECT_EQ(s.align, 0);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.bit, 0);
    EXPECT_EQ(s.max, 1500);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(hex(buf, 4), "01 02 03 04") << "the buffer is not touched";
}

// The whole record is compared octet by octet with a copy taken beforehand, so a partial update,
// such as a cleared `error` before the argument check, would show.
TEST(UperInit, InvalidArgumentsLeaveRecordUntouched) {
    uint8_t buf[4] = {};
    ASN1_Stream s, before;
    std::memset(&s, 0x5a, sizeof s);
    std::memcpy(&before, &s, sizeof s);
    uper_init_stream(&s, nullptr, 100);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "null buffer";
    uper_init_stream(&s, buf, 0);
    EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0) << "bound 0";
    uper_init_stream(nullptr, buf, 100);  // must simply return
}

// `max` is a 16-bit field, so 65537 is stored as 1 and 0x12345678 as 0x5678. A bound of 65536
// passes the check for 0 and then becomes 0 when stored.
TEST(UperInit, BoundKeepsLow16Bits) {
    uint8_t buf[16] = {};
    const std::pair<uint32_t, uint16_t> cases[] = {{65535, 65535}, {65536, 0}, {65537, 1}, {0x12345678, 0x5678}};
    for (auto [arg, stored] : cases) {
        ASN1_Stream s{};
        uper_init_stream(&s, buf, arg);
        EXPECT_EQ(s.max, stored) << arg;
    }
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 65536);
    // An empty field still has to satisfy position + width < max, and 0 + 0 < 0 is false.
    uper_put_bits_stream(&s, 0, 0);
    EXPECT_EQ(s.error, 1) << "a bound stored as 0 refuses even an empty field";
    EXPECT_EQ(s.consumed, 0);
}

TEST(UperInit, RebindingClearsErrorAndCursor) {
    uint8_t a[4] = {}, b[4] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, a, 16);
    // Ten of 16 bits are used here, so the next ten would end at 20 and are refused. That leaves
    // both an error and a moved cursor for the rebinding to clear.
    uper_put_bits_stream(&s, 5, 10);
    uper_put_bits_stream(&s, 0, 10);
    ASSERT_EQ(s.error, 1);
    uper_init_stream(&s, b, 20);
    EXPECT_EQ(s.buf, b);
    EXPECT_EQ(s.ptr, b);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.bit, 0);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.max, 20);
}

// Without a caller's buffer the stream allocates its own and marks it with `alloc` 1, which tells
// uper_free_stream to release the buffer along with the record.
TEST(UperAlloc, WithoutBufferAllocatesZeroedBuffer) {
    ASN1_Stream *s = uper_alloc_stream(nullptr, 100);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->buf, nullptr);
    EXPECT_EQ(s->ptr, s->buf);
    EXPECT_EQ(s->alloc, 1);
    EXPECT_EQ(s->align, 0);
    EXPECT_EQ(s->error, 0);
    EXPECT_EQ(s->bit, 0);
    EXPECT_EQ(s->max, 100);
    EXPECT_EQ(s->consumed, 0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(s->buf[i], 0) << i;  // floor(100 / 8) + 1 octets
    // The whole bound is usable: 99 bits.
    uper_put_bits_stream(s, ~UINT64_C(0), 64);
    // 64 + 35 = 99, the most a bound of 100 accepts, because a transfer must end strictly below
    // it.
    uper_put_bits_stream(s, ~UINT64_C(0), 35);
    EXPECT_EQ(s->error, 0);
    EXPECT_EQ(s->consumed, 99);
    uper_free_stream(s);
}

// The allocation takes the bound before it is cut to 16 bits: 65536 / 8 + 1 = 8193 octets, so
// index 8192 is the last one.
TEST(UperAlloc, BufferSizeUsesFull32BitBound) {
    // 65536 is stored as 0 but the buffer still has 8193 octets; the stream refuses all.
    ASN1_Stream *s = uper_alloc_stream(nullptr, 65536);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->buf, nullptr);
    EXPECT_EQ(s->alloc, 1);
    EXPECT_EQ(s->max, 0);
    s->buf[8192] = 1;  // last octet exists
    uper_put_bits_stream(s, 1, 1);
    EXPECT_EQ(s->error, 1);
    EXPECT_EQ(s->consumed, 0);
    uper_free_stream(s);
}

TEST(UperAlloc, ZeroBoundWithoutBufferGivesAllZeroRecord) {
    ASN1_Stream *s = uper_alloc_stream(nullptr, 0);
    ASSERT_NE(s, nullptr);
    ASN1_Stream zero;
    // Set with memset rather than an initializer so that padding octets are zero as well, since
    // memcmp compares them too.
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(std::memcmp(s, &zero, sizeof zero), 0);
    uint8_t run[2] = {1, 2};
    uper_put_bits_stream(s, 0, 0);
    EXPECT_EQ(s->error, 1);
    // `error` stays set once raised, so it is cleared by hand before each of the next transfers.
    // Otherwise the first refusal would answer for all of them.
    s->error = 0;
    uper_put_bytes_stream(s, run, 1);
    EXPECT_EQ(s->error, 1);
    s->error = 0;
    EXPECT_EQ(uper_get_bits_stream(s, 1), 0u);
    EXPECT_EQ(s->error, 1);
    s->error = 0;
    EXPECT_EQ(uper_get_bytes_stream(s, run, 1), 0u);
    EXPECT_EQ(s->error, 1);
    EXPECT_EQ(s->consumed, 0);
    // With no buffer bound, every refusal must come before the pointer is used or moved.
    EXPECT_EQ(s->ptr, nullptr);
    uper_free_stream(s);
}

// `alloc` 0 records that the buffer belongs to the caller. It must outlive the stream, and its
// contents remain readable after the record is gone.
TEST(UperAlloc, WithCallerBufferDoesNotOwnIt) {
    uint8_t buf[8] = {};
    ASN1_Stream *s = uper_alloc_stream(buf, 60);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buf, buf);
    EXPECT_EQ(s->ptr, buf);
    EXPECT_EQ(s->alloc, 0);
    EXPECT_EQ(s->max, 60);
    uper_put_bits_stream(s, 0xab, 8);
    uper_free_stream(s);  // releases the record only: freeing `buf` would trip the sanitizer
    EXPECT_EQ(buf[0], 0xab);
}

// A bound of 0 is refused at binding even when a buffer is given, so the caller still gets a
// record, but one with no buffer and nothing to release except itself.
TEST(UperAlloc, CallerBufferWithZeroBoundStaysUnbound) {
    uint8_t buf[2] = {};
    ASN1_Stream *s = uper_alloc_stream(buf, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buf, nullptr);
    EXPECT_EQ(s->alloc, 0);
    EXPECT_EQ(s->max, 0);
    uper_free_stream(s);
}

// Binding leaves `alloc` alone, so a stream that owns its buffer can be rewound by binding it
// again. The test passes the same pointer back, so the buffer released at the end is the one that
// was allocated.
TEST(UperAlloc, AllocSurvivesRebindingToOwnBuffer) {
    ASN1_Stream *s = uper_alloc_stream(nullptr, 64);
    ASSERT_NE(s, nullptr);
    uint8_t *own = s->buf;
    uper_put_bits_stream(s, 3, 2);
    uper_init_stream(s, own, 40);
    EXPECT_EQ(s->alloc, 1);
    EXPECT_EQ(s->max, 40);
    EXPECT_EQ(s->consumed, 0);
    uper_free_stream(s);  // still releases the buffer: the leak checker would notice otherwise
}

TEST(UperAlloc, FreeNullIsHarmless) { uper_free_stream(nullptr); }

// ---- bit fields ----------------------------------------------------------------------

struct Field {
    uint64_t value;
    uint32_t nbits;
    // What a reader returns: the low `nbits` of `value`. With 60 bits, 0xfedcba9876543210 comes
    // back as 0xedcba9876543210.
    uint64_t read_back;
};

// The expected cursor is the same after writing and after reading, so one set of numbers serves
// both directions. `ptr` counts whole octets from the start of the buffer.
struct FieldCase {
    const char *name;
    std::vector<Field> fields;
    std::string octets;  // buffer prefix after writing
    size_t ptr;
    uint16_t bit, consumed;
};

// Cases show by name in test listings.
void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.name; }

class UperFieldSequence : public ::testing::TestWithParam<FieldCase> {};

// Writes the fields in order, checks octets and cursor, then reads the same widths in the same
// order through a second stream. The stream stores no widths, so a different order would split the
// bits differently.
TEST_P(UperFieldSequence, WritesLayoutAndReadsBack) {
    const FieldCase &c = GetParam();
    // The bound of 1500 bits needs 188 octets. The buffer has 200, all zero at the start because
    // the writer ORs.
    uint8_t buf[200] = {};
    ASN1_Stream w{};
    uper_init_stream(&w, buf, 1500);
    for (const Field &f : c.fields) {
        uper_put_bits_stream(&w, f.value, f.nbits);
        ASSERT_TRUE(cursor_consistent(w));
    }
    EXPECT_EQ(w.error, 0);
    // Each octet prints as two digits plus a space except the last: "ab 4b 40" has 8 characters,
    // and (8 + 1) / 3 = 3 octets.
    const size_t shown = (c.octets.size() + 1) / 3;
    EXPECT_EQ(hex(buf, shown), c.octets);
    for (size_t i = shown; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0) << "octet " << i << " written beyond the fields";
    EXPECT_EQ(cursor(w), c.ptr);
    EXPECT_EQ(w.bit, c.bit);
    EXPECT_EQ(w.consumed, c.consumed);

    // The writer has its own cursor at the end of the fields, so reading back takes a new stream
    // bound to the start of the buffer.
    ASN1_Stream r{};
    uper_init_stream(&r, buf, 1500);
    for (const Field &f : c.fields) EXPECT_EQ(uper_get_bits_stream(&r, f.nbits), f.read_back) << f.nbits << " bits";
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(cursor(r), c.ptr);
    EXPECT_EQ(r.bit, c.bit);
    EXPECT_EQ(r.consumed, c.consumed);
}

const uint64_t kOnes = ~UINT64_C(0);

// three_then_sixteen: 101 joins the first five bits of 0x5a5a, 01011, to make ab; the next eight,
// 01001011, make 4b; the last three, 010, make 40. That is 19 bits, or 2 octets and 3 bits. The
// nine-octet cases start a 64-bit field at offset 3 or 7, so it ends in a ninth octet and cannot
// be moved as a single 64-bit word.
INSTANTIATE_TEST_SUITE_P(
    Layout, UperFieldSequence,
    ::testing::Values(
        FieldCase{"five_then_one", {{4, 5, 4}, {1, 1, 1}}, "24", 0, 6, 6},
        FieldCase{"eight_single_bits",
                  {{1, 1, 1}, {0, 1, 0}, {1, 1, 1}, {1, 1, 1}, {0, 1, 0}, {0, 1, 0}, {1, 1, 1}, {1, 1, 1}},
                  "b3",
                  1,
                  0,
                  8},
        FieldCase{"three_then_sixteen", {{5, 3, 5}, {0x5a5a, 16, 0x5a5a}}, "ab 4b 40", 2, 3, 19},
        FieldCase{
            "sixty_four_aligned", {{0x0102030405060708, 64, 0x0102030405060708}}, "01 02 03 04 05 06 07 08", 8, 0, 64},
        FieldCase{"four_then_sixty",
                  {{0xf, 4, 0xf}, {0xfedcba9876543210, 60, 0xedcba9876543210}},
                  "fe dc ba 98 76 54 32 10",
                  8,
                  0,
                  64},
        FieldCase{"nine_octet_field", {{0, 3, 0}, {kOnes, 64, kOnes}}, "1f ff ff ff ff ff ff ff e0", 8, 3, 67},
        FieldCase{"nine_octet_field_offset_7",
                  {{1, 7, 1}, {0x8000000000000001, 64, 0x8000000000000001}},
                  "03 00 00 00 00 00 00 00 02",
                  8,
                  7,
                  71},
        FieldCase{"value_above_width_ignored", {{0, 5, 0}, {0xff, 3, 7}}, "07", 1, 0, 8},
        FieldCase{"high_value_bits_ignored", {{kOnes, 1, 1}, {kOnes, 0, 0}, {0xf0, 4, 0}}, "80", 0, 5, 5},
        FieldCase{"zero_width_moves_nothing", {{kOnes, 0, 0}}, "00", 0, 0, 0},
        FieldCase{"six_then_eight", {{15, 6, 15}, {0x5a, 8, 0x5a}}, "3d 68", 1, 6, 14}),
    [](const ::testing::TestParamInfo<FieldCase> &i) { return std::string(i.param.name); });

// Every width 0..64 at every in-octet offset 0..7, over random buffer contents: the
// writer ORs exactly the field's bits, the reader returns them, and the cursor moves by
// the width. The buffer is exactly ceil(max / 8) octets on the heap; with `tight` the
// field ends on the last bit the bound allows, otherwise there is room for wide access.
class UperFieldGrid : public ::testing::TestWithParam<bool> {};

TEST_P(UperFieldGrid, EveryWidthAtEveryOffset) {
    const bool tight = GetParam();
    std::mt19937_64 rng(tight ? 11 : 12);
    for (uint32_t lead = 0; lead < 24; ++lead) {  // 3 octets of lead-in: offsets 0..7 three times
        for (uint32_t nbits = 0; nbits <= 64; ++nbits) {
            // The 1 is there because a field must end strictly below the bound. Lead 3 and width 5
            // give a tight bound of 9 bits in 2 octets; the roomy variant adds 80 bits, ten
            // octets, after the field.
            const uint32_t max = lead + nbits + 1 + (tight ? 0 : 80);
            Block blk((max + 7) / 8);
            blk.fill(rng);
            // The model starts as a copy of the random contents. It is changed only through
            // bitmodel, never through the stream under test.
            std::vector<uint8_t> model(blk.get(), blk.get() + blk.size);
            const uint64_t value = rng();

            ASN1_Stream s{};
            uper_init_stream(&s, blk.get(), max);
            // Reading is used to move the cursor to `lead` because it leaves the random contents
            // alone. It also checks the reader on the lead-in bits.
            ASSERT_EQ(uper_get_bits_stream(&s, lead), bitmodel::read(model.data(), 0, lead));
            uper_put_bits_stream(&s, value, nbits);
            // ORs into the model at the same place, so bits that were already 1 inside the field
            // stay 1 on both sides.
            bitmodel::put_or(model.data(), lead, value, nbits);
            ASSERT_EQ(s.error, 0) << "lead " << lead << " nbits " << nbits;
            ASSERT_EQ(s.consumed, lead + nbits);
            ASSERT_TRUE(cursor_consistent(s));
            ASSERT_TRUE(same_octets(blk.get(), model))
                << "lead " << lead << " nbits " << nbits << " value " << std::hex << value;

            // A second stream starts from bit 0 again. The expected value comes from the model
            // after the write, not from `value`, because ones already in the field survive.
            ASN1_Stream r{};
            uper_init_stream(&r, blk.get(), max);
            uper_get_bits_stream(&r, lead);
            ASSERT_EQ(uper_get_bits_stream(&r, nbits), bitmodel::read(model.data(), lead, nbits))
                << "lead " << lead << " nbits " << nbits;
            ASSERT_EQ(r.consumed, lead + nbits);
            ASSERT_TRUE(cursor_consistent(r));
            ASSERT_EQ(r.error, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Room, UperFieldGrid, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &i) { return i.param ? "Tight" : "Roomy"; });

// The last field writes only four zero bits over ff. The octet stays ff both where zeros were
// written and where nothing was.
TEST(UperBits, WritesOrIntoExistingBits) {
    uint8_t buf[3] = {0x81, 0x00, 0xff};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 24);
    uper_put_bits_stream(&s, 0, 8);  // zeros leave ones alone
    uper_put_bits_stream(&s, 0x0f, 8);
    uper_put_bits_stream(&s, 0x00, 4);
    EXPECT_EQ(hex(buf, 3), "81 0f ff");
}

// Offset 0 starts with a zero-width field, which must leave the cursor in place. At offset 7 the
// bit is the last of octet 0, so octet 1 stays 0 although the cursor ends there.
TEST(UperBits, SingleBitAtOffsetSevenIsWeightOne) {
    for (uint32_t off = 0; off < 8; ++off) {
        uint8_t buf[2] = {};
        ASN1_Stream s{};
        uper_init_stream(&s, buf, 16);
        uper_put_bits_stream(&s, 0, off);
        uper_put_bits_stream(&s, 1, 1);
        EXPECT_EQ(buf[0], 0x80u >> off) << off;
        EXPECT_EQ(buf[1], 0);
        ASN1_Stream r{};
        uper_init_stream(&r, buf, 16);
        uper_get_bits_stream(&r, off);
        // The stream reader gives 1 at every offset, unlike uper_get_bit_direct, which returns the
        // weight.
        EXPECT_EQ(uper_get_bits_stream(&r, 1), 1u) << off;
    }
}

TEST(UperBits, NullRecordAndOverwideFieldsAreIgnored) {
    uint8_t buf[16] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 100);
    uper_put_bits_stream(nullptr, 1, 1);
    EXPECT_EQ(uper_get_bits_stream(nullptr, 1), 0u);
    EXPECT_EQ(uper_get_bits_stream_reverse(nullptr, 1), 0u);
    uint8_t run[1] = {0xff};
    uper_put_bytes_stream(nullptr, run, 1);
    EXPECT_EQ(uper_get_bytes_stream(nullptr, run, 1), 0u);

    // Fields wider than 64 bits are dropped before the bound is looked at: 65 would fit in 100
    // bits and 1000 would not, yet neither raises `error` or moves the cursor.
    uper_put_bits_stream(&s, kOnes, 65);
    EXPECT_EQ(uper_get_bits_stream(&s, 65), 0u);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 1000), 0u);
    EXPECT_EQ(s.error, 0) << "too wide a field is not a refusal";
    EXPECT_EQ(s.consumed, 0);
    for (uint8_t o : buf) EXPECT_EQ(o, 0);
}

// ---- bit-reversed reads ------------------------------------------------------------

TEST(UperReverse, ReversesTheFieldBits) {
    uint8_t a[188] = {0xb3, 0xa5, 0x5a, 0x01};  // room for the bound of 1500 bits
    ASN1_Stream s{};
    uper_init_stream(&s, a, 1500);
    // The first bit read becomes bit 0 of the result. The octet b3 is 1011 0011, so its halves
    // read as 1101 (d) and 1100 (c), and all eight bits together as 11001101 (cd).
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 4), 0xdu);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 4), 0xcu);
    uper_init_stream(&s, a, 1500);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 8), 0xcdu);
    uper_init_stream(&s, a, 1500);
    // The octets swap places as well as their bits: b3 a5 5a 01 become cd a5 5a 80 one by one, and
    // the first of them ends up lowest in 0x805aa5cd.
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 32), 0x805aa5cdu);
    EXPECT_EQ(s.consumed, 32);

    uint8_t b[188] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    uper_init_stream(&s, b, 1500);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 64), UINT64_C(0x10e060a020c04080));
    uper_init_stream(&s, b, 1500);
    uper_get_bits_stream(&s, 5);
    // 64 bits from offset 5, a nine-octet field.
    uint64_t forward = bitmodel::read(b, 5, 64), expect = 0;
    // Moves bit j of the forward value to bit 63 - j, which is the full reversal for a 64-bit
    // field.
    for (int j = 0; j < 64; ++j) expect |= ((forward >> j) & 1u) << (63 - j);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 64), expect);
}

// A zero result has two meanings here and only `error` tells them apart: width 0 is accepted,
// while 10 bits reach the bound of 10 and are refused. The refusal leaves the cursor at 0, so 9
// bits can still be read from there.
TEST(UperReverse, ZeroWidthAndRefusalGiveZero) {
    uint8_t a[2] = {0xff, 0xff};
    ASN1_Stream s{};
    uper_init_stream(&s, a, 10);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 0), 0u);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 10), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(uper_get_bits_stream_reverse(&s, 9), 0x1ffu) << "a later read that fits still works";
}

// ---- octet runs ------------------------------------------------------------------

struct RunCase {
    const char *name;
    std::vector<uint8_t> initial;
    uint32_t lead;  // cursor offset reached by reading `lead` bits first
    std::vector<uint8_t> run;
    std::string after;
};

// Cases show by name in test listings.
void PrintTo(const RunCase &c, std::ostream *os) { *os << c.name; }

class UperRunWrite : public ::testing::TestWithParam<RunCase> {};

// The lead-in is read, not written, to keep the initial octets as given. A run moves the cursor by
// whole octets, so `bit` ends where the lead-in left it.
TEST_P(UperRunWrite, OverwritesAsDescribed) {
    const RunCase &c = GetParam();
    std::vector<uint8_t> buf = c.initial;
    ASN1_Stream s{};
    uper_init_stream(&s, buf.data(), static_cast<uint32_t>(8 * buf.size()));
    uper_get_bits_stream(&s, c.lead);
    uper_put_bytes_stream(&s, c.run.data(), static_cast<uint32_t>(c.run.size()));
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(hex(buf.data(), buf.size()), c.after);
    EXPECT_EQ(s.bit, c.lead % 8);
    EXPECT_EQ(s.consumed, c.lead + 8 * c.run.size());
    EXPECT_TRUE(cursor_consistent(s));
}

// Unlike bit fields, a run ORs only into the octet at the cursor and overwrites the ones after it,
// including the octet that follows the run. With offset_three, 0x12 >> 3 = 02 joins e0 to make e2,
// then the remaining bits 010 replace ff with 40. With aligned_two_octets, 12 vanishes into ff, 34
// replaces ff, and the next octet becomes 00. Data that must survive after a run has to be written
// after it.
INSTANTIATE_TEST_SUITE_P(
    Layout, UperRunWrite,
    ::testing::Values(RunCase{"aligned_ors_first_clears_next", {0xff, 0xff, 0xff, 0xff}, 0, {0x12}, "ff 00 ff ff"},
                      RunCase{"offset_three", {0xe0, 0xff, 0xff}, 3, {0x12}, "e2 40 ff"},
                      RunCase{"aligned_two_octets", {0x0f, 0xff, 0xff, 0xff}, 8, {0x12, 0x34}, "0f ff 34 00"},
                      RunCase{"offset_seven_long",
                              std::vector<uint8_t>(12, 0xff),
                              7,
                              {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99},
                              "ff 00 22 44 66 88 aa cc ef 11 32 ff"}),
    [](const ::testing::TestParamInfo<RunCase> &i) { return std::string(i.param.name); });

// At offset 3 each run octet is split 5 + 3: 101 and 10101 make b5, 011 and 11001 make 79, and the
// last 101 makes a0.
TEST(UperRun, AfterThreeBitsWritesAndReadsBack) {
    uint8_t buf[188] = {};
    ASN1_Stream w{};
    uper_init_stream(&w, buf, 1500);
    uper_put_bits_stream(&w, 5, 3);
    const uint8_t run[2] = {0xab, 0xcd};
    uper_put_bytes_stream(&w, run, 2);
    EXPECT_EQ(hex(buf, 4), "b5 79 a0 00");
    EXPECT_EQ(cursor(w), 2u);
    EXPECT_EQ(w.bit, 3);
    EXPECT_EQ(w.consumed, 19);

    ASN1_Stream r{};
    uper_init_stream(&r, buf, 1500);
    EXPECT_EQ(uper_get_bits_stream(&r, 3), 5u);
    uint8_t out[2] = {};
    EXPECT_EQ(uper_get_bytes_stream(&r, out, 2), 2u);
    EXPECT_EQ(hex(out, 2), "ab cd");
    EXPECT_EQ(r.consumed, 19);
    EXPECT_TRUE(cursor_consistent(r));
}

// At offset 6 the split is 2 + 6. 001111 and the 01 that begins 5a make 3d, each join between two
// run octets makes 011010 01 = 69, and the final 011010 is filled up with zeros to 68. Sixteen
// octets have 15 such joins, and 6 + 128 = 134 bits are consumed.
TEST(UperRun, LengthThenSixteenOctets) {
    uint8_t buf[188] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 1500);
    uper_put_bits_stream(&s, 15, 6);
    const std::vector<uint8_t> run(16, 0x5a);
    uper_put_bytes_stream(&s, run.data(), 16);
    std::string expect = "3d";
    for (int i = 0; i < 15; ++i) expect += " 69";
    expect += " 68";
    EXPECT_EQ(hex(buf, 17), expect);
    EXPECT_EQ(s.bit, 6);
    EXPECT_EQ(s.consumed, 134);
}

TEST(UperRun, ReadAtOffsetThree) {
    uint8_t buf[188] = {0xb3, 0xa5, 0x5a, 0x01};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 1500);
    uper_get_bits_stream(&s, 3);
    uint8_t out[2] = {};
    EXPECT_EQ(uper_get_bytes_stream(&s, out, 2), 2u);
    // From offset 3, b3 gives 10011 and a5 gives 101, which make 9d; the rest of a5, 00101, and
    // 010 from 5a make 2a.
    EXPECT_EQ(hex(out, 2), "9d 2a");
    EXPECT_EQ(cursor(s), 2u);
    EXPECT_EQ(s.bit, 3);
    EXPECT_EQ(s.consumed, 19);
    EXPECT_EQ(hex(buf, 4), "b3 a5 5a 01") << "reading changes nothing";
}

// An empty run is checked against the bound as if it held one octet: 3 + 8 = 11 is below 16 and
// passes, 8 + 8 = 16 is refused. When it passes, it must not clear the following octet the way a
// longer run does.
TEST(UperRun, EmptyRunMovesNothingButNeedsRoomForOne) {
    uint8_t buf[4] = {0xff, 0xff, 0xff, 0xff};
    const uint8_t run[1] = {0};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 16);
    uper_get_bits_stream(&s, 3);
    uper_put_bytes_stream(&s, run, 0);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, 3);
    EXPECT_EQ(hex(buf, 4), "ff ff ff ff");
    uint8_t out[1] = {0x77};
    // The count returned is 0 both for an accepted empty run and for a refusal, so a caller has to
    // look at `error` to tell them apart.
    EXPECT_EQ(uper_get_bytes_stream(&s, out, 0), 0u);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(out[0], 0x77);

    uper_init_stream(&s, buf, 16);
    uper_get_bits_stream(&s, 8);
    uper_put_bytes_stream(&s, run, 0);
    EXPECT_EQ(s.error, 1) << "8 + 8 reaches the bound of 16";
    EXPECT_EQ(s.consumed, 8);
    uper_init_stream(&s, buf, 16);
    uper_get_bits_stream(&s, 8);
    EXPECT_EQ(uper_get_bytes_stream(&s, out, 0), 0u);
    EXPECT_EQ(s.error, 1);
}

// A null octet pointer is ignored without raising `error`. The two octets would have fitted the
// bound of 32, so the bound plays no part here.
TEST(UperRun, NullOctetPointerIsIgnored) {
    uint8_t buf[4] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 32);
    uper_put_bytes_stream(&s, nullptr, 2);
    EXPECT_EQ(uper_get_bytes_stream(&s, nullptr, 2), 0u);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, 0);
}

TEST(UperRun, HugeCountIsRefusedWithoutOverflow) {
    uint8_t buf[4] = {};
    uint8_t run[1] = {0xff};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 32);
    // 8 * 0x20000000 wraps to 0 in 32 bits; the test must not.
    uper_put_bytes_stream(&s, run, 0x20000000u);
    EXPECT_EQ(s.error, 1);
    uper_init_stream(&s, buf, 32);
    // Here the 32-bit product would wrap to 8, which looks like a single octet that fits easily.
    // The one-octet `run` would then be overrun.
    EXPECT_EQ(uper_get_bytes_stream(&s, run, 0x20000001u), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(run[0], 0xff);
    EXPECT_EQ(s.consumed, 0);
    for (uint8_t o : buf) EXPECT_EQ(o, 0);
}

// Runs of 0..20 octets at offsets 0..7 against the model, on random contents, in a
// heap buffer that ends exactly where the bound allows (the octet after the run is
// the buffer's last octet).
TEST(UperRun, EveryOffsetAndLengthAgainstModel) {
    std::mt19937_64 rng(21);
    for (uint32_t lead = 0; lead < 16; ++lead) {
        for (uint32_t n = 0; n <= 20; ++n) {
            // A run of 0 counts as 1, matching the bound rule for empty runs, and the final 1
            // keeps the end strictly below the bound. Lead 3 with 2 octets gives 20 bits in 3
            // octets.
            const uint32_t max = lead + 8 * (n == 0 ? 1 : n) + 1;
            Block blk((max + 7) / 8);
            blk.fill(rng);
            // One octet more than the run, so that the block is not empty when n is 0.
            Block run(n + 1);
            run.fill(rng);
            std::vector<uint8_t> model(blk.get(), blk.get() + blk.size);

            ASN1_Stream r{};
            uper_init_stream(&r, blk.get(), max);
            uper_get_bits_stream(&r, lead);
            Block out(n + 1);
            // A guard octet behind the target: the reader must leave it alone, also when n is 0
            // and it is the only octet.
            out.get()[n] = 0xee;
            ASSERT_EQ(uper_get_bytes_stream(&r, out.get(), n), n);
            for (uint32_t i = 0; i < n; ++i)
                ASSERT_EQ(out.get()[i], bitmodel::read(model.data(), lead + 8 * i, 8)) << lead << "/" << n << "/" << i;
            ASSERT_EQ(out.get()[n], 0xee) << "wrote past the run";
            ASSERT_EQ(r.consumed, lead + 8 * n);
            ASSERT_TRUE(cursor_consistent(r));

            // The reader has moved on past the run, so the writer gets its own stream and walks to
            // `lead` again.
            ASN1_Stream w{};
            uper_init_stream(&w, blk.get(), max);
            uper_get_bits_stream(&w, lead);
            uper_put_bytes_stream(&w, run.get(), n);
            // (max + 6) / 8 rounds max - 1 up to whole octets, that is, the octets holding bits
            // the stream may use. For lead 0 and one octet max is 9, which gives 1, while the
            // block has 2.
            bitmodel::put_run(model.data(), lead, run.get(), n, (max + 6) / 8);
            ASSERT_EQ(w.error, 0);
            ASSERT_TRUE(same_octets(blk.get(), model)) << "lead " << lead << " n " << n;
            ASSERT_EQ(w.consumed, lead + 8 * n);
            ASSERT_EQ(w.bit, lead % 8);
            ASSERT_TRUE(cursor_consistent(w));
        }
    }
}

// ---- the bound ---------------------------------------------------------------------

TEST(UperBound, StrictlyBelowMax) {
    uint8_t buf[2] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 16);
    uper_put_bits_stream(&s, 0, 15);
    uper_put_bits_stream(&s, 1, 1);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(hex(buf, 2), "00 00");
    EXPECT_EQ(s.consumed, 15);
    EXPECT_EQ(cursor(s), 1u);
    EXPECT_EQ(s.bit, 7);

    uint8_t b2[2] = {};
    uper_init_stream(&s, b2, 16);
    uper_put_bits_stream(&s, 0, 14);
    uper_put_bits_stream(&s, 1, 1);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(hex(b2, 2), "00 02");
}

// Two octets fill 16 bits exactly and are refused at bound 16. To hold whole octets, a bound must
// be at least one bit larger than the data.
TEST(UperBound, RunOfTwoNeedsSeventeen) {
    uint8_t buf[3] = {};
    const uint8_t run[2] = {0xab, 0xcd};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 16);
    uper_put_bytes_stream(&s, run, 2);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(hex(buf, 3), "00 00 00");
    uper_init_stream(&s, buf, 17);
    uper_put_bytes_stream(&s, run, 2);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(hex(buf, 3), "ab cd 00");
}

// Every transfer kind, refused at the bound: the buffer, the target, the cursor and
// `consumed` stay as they were, the reader returns 0, and `error` becomes 1.
TEST(UperBound, RefusalChangesNothing) {
    enum Op { PutBits, PutBytes, GetBits, GetReverse, GetBytes };
    for (Op op : {PutBits, PutBytes, GetBits, GetReverse, GetBytes}) {
        for (uint32_t lead = 0; lead < 16; ++lead) {
            uint8_t buf[4] = {0x12, 0x34, 0x56, 0x78};
            const uint32_t max = 24;
            ASN1_Stream s{};
            uper_init_stream(&s, buf, max);
            uper_get_bits_stream(&s, lead);
            // Taken after the lead-in, so a refusal is compared with a cursor that has already
            // moved. `error` is checked separately, since it is the one thing that must change.
            const Snapshot before(s);
            // lead + left is exactly 24, which is not below the bound, and one bit less would fit.
            // With leads 0 to 15 it ranges from 24 down to 9.
            const uint32_t left = max - lead;  // the smallest refused width
            uint8_t run[4] = {0xff, 0xff, 0xff, 0xff};
            // Rounded up so that the run covers at least `left` bits: 9 bits left give 2 octets,
            // 24 give 3.
            const uint32_t nrun = (left + 7) / 8;
            uint64_t got = 0;
            switch (op) {
                case PutBits:
                    uper_put_bits_stream(&s, kOnes, left);
                    break;
                case PutBytes:
                    uper_put_bytes_stream(&s, run, nrun);
                    break;
                case GetBits:
                    got = uper_get_bits_stream(&s, left);
                    break;
                case GetReverse:
                    got = uper_get_bits_stream_reverse(&s, left);
                    break;
                case GetBytes:
                    got = uper_get_bytes_stream(&s, run, nrun);
                    break;
            }
            EXPECT_EQ(s.error, 1) << op << " lead " << lead;
            EXPECT_EQ(got, 0u);
            EXPECT_TRUE(Snapshot(s) == before) << op << " lead " << lead;
            EXPECT_EQ(hex(buf, 4), "12 34 56 78") << op << " lead " << lead;
            // For PutBytes this shows that the source was not changed, for GetBytes that the
            // target was not filled before the refusal.
            EXPECT_EQ(hex(run, 4), "ff ff ff ff") << op << " lead " << lead;
            // The record stays usable: the largest transfer that fits is accepted, and
            // `error` stays set.
            const bool runs = op == PutBytes || op == GetBytes;
            // The largest run ending strictly below the bound: 24 bits left give 2 octets, 9 give
            // 1. It is never 0, so the empty-run rule does not come into play.
            const uint32_t nfit = (left - 1) / 8;
            switch (op) {
                case PutBits:
                    uper_put_bits_stream(&s, kOnes, left - 1);
                    break;
                case PutBytes:
                    uper_put_bytes_stream(&s, run, nfit);
                    break;
                case GetBits:
                    uper_get_bits_stream(&s, left - 1);
                    break;
                case GetReverse:
                    uper_get_bits_stream_reverse(&s, left - 1);
                    break;
                case GetBytes:
                    uper_get_bytes_stream(&s, run, nfit);
                    break;
            }
            EXPECT_EQ(s.error, 1);
            // Fields can stop at the last usable bit, 23. Runs advance in steps of 8 from `lead`:
            // lead 1 has 23 bits left, takes 2 octets and stops at 17.
            EXPECT_EQ(s.consumed, runs ? lead + 8 * nfit : max - 1) << op << " lead " << lead;
            EXPECT_TRUE(cursor_consistent(s));
        }
    }
}

// The refused 30 bits leave the cursor at 4, so the next field b continues straight after a and
// the octets read ab cd with no gap. A caller can thus make several transfers and check `error`
// once at the end.
TEST(UperBound, ErrorIsStickyUntilRebinding) {
    uint8_t buf[4] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 24);
    uper_put_bits_stream(&s, 0xa, 4);
    uper_put_bits_stream(&s, 0, 30);
    ASSERT_EQ(s.error, 1);
    uper_put_bits_stream(&s, 0xb, 4);
    const uint8_t run[1] = {0xcd};
    uper_put_bytes_stream(&s, run, 1);
    uper_put_bits_stream(&s, 0, 0);
    EXPECT_EQ(s.error, 1) << "successful transfers do not clear it";
    EXPECT_EQ(s.consumed, 16);
    EXPECT_EQ(hex(buf, 3), "ab cd 00");

    ASN1_Stream r{};
    uper_init_stream(&r, buf, 24);
    // The refused read leaves the cursor at 0, so the next 16 bits come from the start of the
    // buffer.
    uper_get_bits_stream(&r, 30);
    EXPECT_EQ(uper_get_bits_stream(&r, 16), 0xabcdu);
    EXPECT_EQ(r.error, 1);
    uper_init_stream(&r, buf, 24);
    EXPECT_EQ(r.error, 0);
}

// ---- randomized cross-check against the model ------------------------------------

// Random sequences of all five transfers over random contents, run until the bound
// refuses; widths are drawn so that many transfers end exactly on the last allowed bit
// or one bit beyond it. The buffer is ceil(max / 8) octets on the heap.
TEST(UperRandom, MatchesBitModel) {
    // The fixed seed makes each run draw the same sequence, so a failure can be repeated.
    std::mt19937_64 rng(0x5eed);
    for (int round = 0; round < 20000; ++round) {
        // Bounds are 1 to 200 bits in the first 15000 rounds, where refusals come early, and 1 to
        // 1200 in the rest, which leaves room for longer sequences.
        const uint32_t max = 1 + static_cast<uint32_t>(rng() % (round < 15000 ? 200 : 1200));
        Block blk((max + 7) / 8);
        blk.fill(rng);
        std::vector<uint8_t> model(blk.get(), blk.get() + blk.size);
        ASN1_Stream s{};
        uper_init_stream(&s, blk.get(), max);
        // The model's own position, moved only by transfers it expects to succeed and compared
        // with `consumed` after each step.
        uint32_t pos = 0;
        bool refused = false;
        for (int step = 0; step < 80; ++step) {
            // At least 1 because `pos` advances only when pos + need < max, so the subtraction
            // cannot wrap.
            const uint32_t left = max - pos;  // >= 1
            const int op = static_cast<int>(rng() % 5);
            const bool runs = op == 1 || op == 4;
            uint32_t width;  // bits for fields, octets for runs
            const uint32_t pick = static_cast<uint32_t>(rng() % 4);
            if (runs) {
                // With 17 bits left `fit` is 2, and 3 is the smallest run refused. With 8 bits or
                // fewer left `fit` is 0, and even that empty run is refused, which `need` takes
                // into account.
                const uint32_t fit = (left - 1) / 8;  // largest run that fits
                width = pick == 0 ? fit : pick == 1 ? fit + 1 : static_cast<uint32_t>(rng() % 12);
            } else {
                // Widths stay within 64, since wider fields are ignored without an error and would
                // break the expectation that a misfit is refused. That is why pick 1 tries `left`
                // only up to 64 and falls back to `fit` above it.
                const uint32_t fit = left - 1 < 64 ? left - 1 : 64;
                width = pick == 0 ? fit : pick == 1 ? (left <= 64 ? left : fit) : static_cast<uint32_t>(rng() % 65);
            }
            // An empty run needs room for one octet, while an empty field needs none beyond the
            // position itself.
            const uint32_t need = runs ? 8 * (width == 0 ? 1 : width) : width;
            // The model of the bound rule, worked out independently of the stream; every
            // expectation below depends on it.
            const bool fits = pos + need < max;
            const Snapshot before(s);
            const std::vector<uint8_t> prior(blk.get(), blk.get() + blk.size);
            switch (op) {
                case 0: {
                    const uint64_t v = rng();
                    uper_put_bits_stream(&s, v, width);
                    // The model changes only when the transfer should be accepted, so a write that
                    // slips past the bound shows up in the comparison after the switch.
                    if (fits) bitmodel::put_or(model.data(), pos, v, width);
                    break;
                }
                case 1: {
                    Block run(width + 1);
                    run.fill(rng);
                    uper_put_bytes_stream(&s, run.get(), width);
                    if (fits) bitmodel::put_run(model.data(), pos, run.get(), width, (max + 6) / 8);
                    break;
                }
                case 2: {
                    const uint64_t got = uper_get_bits_stream(&s, width);
                    ASSERT_EQ(got, fits ? bitmodel::read(model.data(), pos, width) : 0)
                        << "max " << max << " pos " << pos;
                    break;
                }
                case 3: {
                    const uint64_t got = uper_get_bits_stream_reverse(&s, width);
                    // Builds the reversed value bit by bit, field bit i getting weight 1 << i:
                    // 1011 gives 1 + 4 + 8 = 13. On refusal it stays 0.
                    uint64_t expect = 0;
                    if (fits)
                        for (uint32_t i = 0; i < width; ++i)
                            if (bitmodel::get(model.data(), pos + i)) expect |= UINT64_C(1) << i;
                    ASSERT_EQ(got, expect) << "max " << max << " pos " << pos << " width " << width;
                    break;
                }
                case 4: {
                    Block out(width + 1);
                    // Random contents make an untouched target recognizable: a refused read must
                    // leave all of it as it was, and an accepted one must keep the extra octet at
                    // the end.
                    out.fill(rng);
                    const std::vector<uint8_t> out_prior(out.get(), out.get() + out.size);
                    const uint32_t got = uper_get_bytes_stream(&s, out.get(), width);
                    ASSERT_EQ(got, fits ? width : 0u);
                    for (uint32_t i = 0; i < width; ++i)
                        ASSERT_EQ(out.get()[i], fits ? bitmodel::read(model.data(), pos + 8 * i, 8) : out_prior[i]);
                    ASSERT_EQ(out.get()[width], out_prior[width]);
                    break;
                }
            }
            ASSERT_TRUE(same_octets(blk.get(), model))
                << "op " << op << " max " << max << " pos " << pos << " width " << width;
            if (fits) {
                // An empty run moves by 0 although it needed 8 bits of room, so `width` is used
                // here and not `need`.
                pos += runs ? 8 * width : width;
            } else {
                // Stays true for the rest of the round because `error` is sticky. The loop goes on
                // after a refusal, so later transfers that fit are checked with the flag already
                // set.
                refused = true;
                ASSERT_TRUE(Snapshot(s) == before);
                ASSERT_EQ(std::memcmp(prior.data(), blk.get(), blk.size), 0);
            }
            ASSERT_EQ(s.error, refused ? 1 : 0);
            ASSERT_EQ(s.consumed, pos);
            ASSERT_TRUE(cursor_consistent(s));
        }
    }
}

}  // namespace
