// Stream set-up, the bound rule and the octet runs' null and empty cases, shared by both
// codecs: binding a buffer, allocating a record (and a buffer), releasing it, and the test
// every field passes (consumed + its size below max). One typed test per behaviour, the
// codec as its column.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>

#include "codecs.h"
#include "support.h"

namespace {

template <typename C>
class StreamSetup : public ::testing::Test {};
TYPED_TEST_SUITE(StreamSetup, Codecs, CodecNames);

bool same_record(const ASN1_Stream &a, const ASN1_Stream &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TYPED_TEST(StreamSetup, BindingResetsTheCountersAndLeavesAllocAndTheBuffer) {
    uint8_t buf[4] = {1, 2, 3, 4};
    ASN1_Stream s;
    std::memset(&s, 0xa5, sizeof s);
    TypeParam::init(&s, buf, 1500);
    EXPECT_EQ(s.buf, buf);
    EXPECT_EQ(s.ptr, buf);
    EXPECT_EQ(s.alloc, 0xa5) << "binding leaves alloc as it was";
    EXPECT_EQ(s.align, TypeParam::align);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.bit, 0);
    EXPECT_EQ(s.max, 1500);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(hex(buf, 4), "01 02 03 04") << "the buffer is not touched";
}

TYPED_TEST(StreamSetup, InvalidArgumentsLeaveTheRecordUntouched) {
    uint8_t buf[4] = {};
    ASN1_Stream s, before;
    std::memset(&s, 0x5a, sizeof s);
    std::memcpy(&before, &s, sizeof s);  // padding included
    TypeParam::init(&s, nullptr, 100);
    EXPECT_TRUE(same_record(s, before)) << "null buffer";
    TypeParam::init(&s, buf, 0);
    EXPECT_TRUE(same_record(s, before)) << "bound 0";
    TypeParam::init(nullptr, buf, 100);  // must simply return
}

TYPED_TEST(StreamSetup, BoundKeepsTheLow16Bits) {
    uint8_t buf[16] = {};
    const std::pair<uint32_t, uint16_t> cases[] = {
        {65535, 65535}, {65536, 0}, {65537, 1}, {70000, 70000 & 0xffff}, {0x12345678, 0x5678}};
    for (auto [arg, stored] : cases) {
        ASN1_Stream s{};
        TypeParam::init(&s, buf, arg);
        EXPECT_EQ(s.max, stored) << arg;
    }
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 65536);
    TypeParam::put_field(&s, 0, 1);
    EXPECT_EQ(s.error, 1) << "a bound stored as 0 refuses every field";
    EXPECT_EQ(s.consumed, 0);
}

TYPED_TEST(StreamSetup, RebindingClearsTheErrorAndTheCursor) {
    uint8_t a[4] = {}, b[4] = {};
    ASN1_Stream s{};
    TypeParam::init(&s, a, 16);
    TypeParam::put_field(&s, 5, 10);
    TypeParam::put_field(&s, 0, 10);  // 10 + 10 is not below 16
    ASSERT_EQ(s.error, 1);
    TypeParam::init(&s, b, 20);
    EXPECT_EQ(s.buf, b);
    EXPECT_EQ(s.ptr, b);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.bit, 0);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.max, 20);
}

TYPED_TEST(StreamSetup, AllocWithoutABufferGivesAZeroedOwnedBuffer) {
    ASN1_Stream *s = TypeParam::alloc(nullptr, 100);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->buf, nullptr);
    EXPECT_EQ(s->ptr, s->buf);
    EXPECT_EQ(s->alloc, 1);
    EXPECT_EQ(s->align, TypeParam::align);
    EXPECT_EQ(s->error, 0);
    EXPECT_EQ(s->bit, 0);
    EXPECT_EQ(s->max, 100);
    EXPECT_EQ(s->consumed, 0);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(s->buf[i], 0) << i;  // floor(100 / 8) + 1 octets
    // The whole bound is usable: 99 bits.
    TypeParam::put_field(s, ~UINT64_C(0), 64);
    TypeParam::put_field(s, ~UINT64_C(0), 35);
    EXPECT_EQ(s->error, 0);
    EXPECT_EQ(s->consumed, 99);
    TypeParam::release(s);  // releases the buffer too: the leak checker would notice otherwise
}

TYPED_TEST(StreamSetup, AllocSizesTheBufferFromThe32BitBound) {
    // 65536 is stored as 0 but the buffer still has 8193 octets; the stream refuses all.
    ASN1_Stream *s = TypeParam::alloc(nullptr, 65536);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->buf, nullptr);
    EXPECT_EQ(s->alloc, 1);
    EXPECT_EQ(s->max, 0);
    s->buf[8192] = 1;  // the last octet exists
    TypeParam::put_field(s, 1, 1);
    EXPECT_EQ(s->error, 1);
    EXPECT_EQ(s->consumed, 0);
    TypeParam::release(s);
}

TYPED_TEST(StreamSetup, AllocWithBoundZeroGivesAnAllZeroRecord) {
    ASN1_Stream *s = TypeParam::alloc(nullptr, 0);
    ASSERT_NE(s, nullptr);
    ASN1_Stream zero;
    std::memset(&zero, 0, sizeof zero);  // padding included, as calloc gives it
    EXPECT_TRUE(same_record(*s, zero));
    TypeParam::release(s);
}

TYPED_TEST(StreamSetup, AllocOverACallerBufferDoesNotOwnIt) {
    uint8_t buf[8] = {};
    ASN1_Stream *s = TypeParam::alloc(buf, 60);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buf, buf);
    EXPECT_EQ(s->ptr, buf);
    EXPECT_EQ(s->alloc, 0);
    EXPECT_EQ(s->align, TypeParam::align);
    EXPECT_EQ(s->max, 60);
    TypeParam::put_field(s, 0xab, 8);
    TypeParam::release(s);  // releases the record only: freeing `buf` would trip the sanitizer
    EXPECT_EQ(buf[0], 0xab);
}

TYPED_TEST(StreamSetup, AllocOverACallerBufferWithBoundZeroStaysUnbound) {
    uint8_t buf[2] = {};
    ASN1_Stream *s = TypeParam::alloc(buf, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->buf, nullptr);
    EXPECT_EQ(s->alloc, 0);
    EXPECT_EQ(s->max, 0);
    TypeParam::release(s);
}

TYPED_TEST(StreamSetup, AllocSurvivesRebindingToTheOwnBuffer) {
    ASN1_Stream *s = TypeParam::alloc(nullptr, 64);
    ASSERT_NE(s, nullptr);
    uint8_t *own = s->buf;
    TypeParam::put_field(s, 3, 2);
    TypeParam::init(s, own, 40);
    EXPECT_EQ(s->alloc, 1);
    EXPECT_EQ(s->max, 40);
    EXPECT_EQ(s->consumed, 0);
    TypeParam::release(s);  // still releases the buffer
}

TYPED_TEST(StreamSetup, ReleasingNullIsHarmless) { TypeParam::release(nullptr); }

// ---- the bound rule --------------------------------------------------------------

template <typename C>
class BoundRule : public ::testing::Test {};
TYPED_TEST_SUITE(BoundRule, Codecs, CodecNames);

// A field that would bring `consumed` to `max` is refused: nothing written, nothing
// moved, `error` set. A later field that fits is still accepted, and `error` stays.
TYPED_TEST(BoundRule, AFieldReachingTheBoundIsRefusedAndLaterFieldsGoOn) {
    const uint8_t second[2] = {0x66, 0x33};  // the 7-bit field 0x33 in the second octet
    uint8_t buf[4];
    std::memset(buf, TypeParam::fill, sizeof buf);
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 16);
    TypeParam::put_field(&s, 0x11, 8);
    EXPECT_EQ(s.error, 0);
    TypeParam::put_field(&s, 0x22, 8);  // 8 + 8 is not below 16
    EXPECT_EQ(s.error, 1);
    expect_cursor(s, 8);
    EXPECT_EQ(buf[1], TypeParam::fill);
    TypeParam::put_field(&s, 0x33, 7);  // 8 + 7 is below 16
    EXPECT_EQ(buf[1], second[TypeParam::column]);
    EXPECT_EQ(s.consumed, 15);
    EXPECT_EQ(s.error, 1);

    std::memset(buf, TypeParam::fill, sizeof buf);
    TypeParam::init(&s, buf, 17);
    TypeParam::put_field(&s, 0x11, 8);
    TypeParam::put_field(&s, 0x22, 8);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, 16);
}

TYPED_TEST(BoundRule, AReadReachingTheBoundIsRefusedAndLaterReadsGoOn) {
    const uint64_t seven[2] = {0x11, 0x22};  // the next 7 bits; the next octet's value
    const Bytes wire = {0x11, 0x22, 0x33};
    auto buf = exact(wire);
    ASN1_Stream s{};
    TypeParam::init(&s, buf.get(), 16);
    EXPECT_EQ(TypeParam::get_field(&s, 8), 0x11u);
    EXPECT_EQ(TypeParam::get_field(&s, 8), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.consumed, 8);
    EXPECT_EQ(s.ptr, buf.get() + 1);
    EXPECT_EQ(TypeParam::get_field(&s, 7), seven[TypeParam::column]);
    EXPECT_EQ(s.error, 1);
}

// ---- octet runs --------------------------------------------------------------------

template <typename C>
class Runs : public ::testing::Test {};
TYPED_TEST_SUITE(Runs, Codecs, CodecNames);

// A null octet pointer or stream returns at once, before any bound test (a count of 5000
// would not pass it); an empty run moves nothing.
TYPED_TEST(Runs, NullPointersAndEmptyRunsDoNothing) {
    uint8_t buf[4] = {9, 9, 9, 9};
    uint8_t data[4] = {1, 2, 3, 4};
    ASN1_Stream s{};
    TypeParam::init(&s, buf, 32);
    for (uint32_t n : {2u, 5000u}) {
        TypeParam::put_octets(&s, nullptr, n);
        EXPECT_EQ(TypeParam::get_octets(&s, nullptr, n), 0u);
    }
    TypeParam::put_octets(&s, data, 0);
    EXPECT_EQ(TypeParam::get_octets(&s, data, 0), 0u);
    TypeParam::put_octets(nullptr, data, 2);
    EXPECT_EQ(TypeParam::get_octets(nullptr, data, 2), 0u);
    expect_cursor(s, 0);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(hex(buf, 4), "09 09 09 09");
    EXPECT_EQ(hex(data, 4), "01 02 03 04");
}

}  // namespace
