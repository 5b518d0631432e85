// The six OER primitives: length determinants, big-endian values and octet runs, their
// bookkeeping, the bound of the value primitives and the readers' refusal of encodings
// that run past the bound buffer. Stream set-up is in test_shared_stream.cpp.
//
// Hostile-input tests bind heap blocks of exactly ceil(max / 8) octets, so that an
// over-read shows under AddressSanitizer and not only as a wrong result.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <libasn1/oer.h>
#include "capture.h"
#include "support.h"

namespace {

// ---- length determinant ----------------------------------------------------------

struct LengthForm {
    uint32_t length;
    Bytes wire;
};

TEST(OerLength, WriterUsesShortFormOrTwoOctetLongForm) {
    const LengthForm cases[] = {
        {0, {0x00}},
        {5, {0x05}},
        {127, {0x7f}},
        {128, {0x82, 0x00, 0x80}},
        {200, {0x82, 0x00, 0xc8}},
        {255, {0x82, 0x00, 0xff}},
        {257, {0x82, 0x01, 0x01}},
        {749, {0x82, 0x02, 0xed}},
        {65535, {0x82, 0xff, 0xff}},
        {65536, {0x82, 0x00, 0x00}},  // low 16 bits only
        {70000, {0x82, 0x11, 0x70}},
        {0xffffffff, {0x82, 0xff, 0xff}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.length);
        uint8_t buf[8];
        std::memset(buf, 0xee, sizeof buf);
        ASN1_Stream s;
        oer_init_stream(&s, buf, 64);
        s.consumed = 40;  // accounting goes on from wherever the stream is
        EXPECT_EQ(oer_put_length(&s, c.length), c.wire.size());
        EXPECT_EQ(octets(buf, c.wire.size()), c.wire);
        EXPECT_EQ(buf[c.wire.size()], 0xee);  // nothing after the determinant
        EXPECT_EQ(s.ptr, buf + c.wire.size());
        EXPECT_EQ(s.consumed, 40 + 8 * c.wire.size());
        EXPECT_EQ(s.error, 0);
    }
}

TEST(OerLength, ReaderAcceptsEveryForm) {
    const LengthForm cases[] = {
        {0, {0x00}},
        {127, {0x7f}},
        {749, {0x82, 0x02, 0xed}},
        {0, {0x80}},                                       // long form without octets
        {200, {0x81, 0xc8}},                               // one-octet long form
        {5, {0x82, 0x00, 0x05}},                           // long form of a short length
        {0x00123456, {0x83, 0x12, 0x34, 0x56}},            //
        {305419896, {0x84, 0x12, 0x34, 0x56, 0x78}},       //
        {33752069, {0x85, 0x01, 0x02, 0x03, 0x04, 0x05}},  // the last four octets survive
        {0xfffefdfc, {0x86, 0x01, 0x02, 0xff, 0xfe, 0xfd, 0xfc}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wire.size());
        auto buf = exact(c.wire);
        ASN1_Stream s;
        oer_init_stream(&s, buf.get(), 8 * c.wire.size());
        uint32_t len = 0xdeadbeef;
        EXPECT_EQ(oer_get_length(&s, &len), c.wire.size());
        EXPECT_EQ(len, c.length);
        EXPECT_EQ(s.ptr, buf.get() + c.wire.size());
        EXPECT_EQ(s.consumed, 8 * c.wire.size());
        EXPECT_EQ(s.error, 0);
    }
}

TEST(OerLength, ReaderWithNullTargetStillCounts) {
    const Bytes wire = {0x82, 0x02, 0xed, 0x05};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 32);
    EXPECT_EQ(oer_get_length(&s, nullptr), 3u);
    EXPECT_EQ(s.consumed, 24);
    uint32_t len = 0;
    EXPECT_EQ(oer_get_length(&s, &len), 1u);
    EXPECT_EQ(len, 5u);
}

TEST(OerLength, ReaderTakesCount127WhenAllOctetsAreThere) {
    Bytes wire(128, 0);
    wire[0] = 0xff;  // 127 octets follow
    wire[124] = 0x01;
    wire[125] = 0x02;
    wire[126] = 0x03;
    wire[127] = 0x04;
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 8 * 128);
    uint32_t len = 0;
    EXPECT_EQ(oer_get_length(&s, &len), 128u);
    EXPECT_EQ(len, 0x01020304u);
    EXPECT_EQ(s.consumed, 1024);
    EXPECT_EQ(s.error, 0);
}

TEST(OerLength, RoundTripsWhatTheWriterWrites) {
    for (uint32_t v : {0u, 1u, 126u, 127u, 128u, 129u, 1000u, 32767u, 65535u}) {
        uint8_t buf[3];
        ASN1_Stream enc, dec;
        oer_init_stream(&enc, buf, 24);
        oer_init_stream(&dec, buf, 24);
        const uint32_t n = oer_put_length(&enc, v);
        uint32_t got = ~v;
        EXPECT_EQ(oer_get_length(&dec, &got), n);
        EXPECT_EQ(got, v);
        EXPECT_EQ(dec.consumed, enc.consumed);
    }
}

// A refused determinant: error set, nothing consumed, target untouched, result 0.
void expect_length_refused(ASN1_Stream &s) {
    const Snapshot before(s);
    uint32_t len = 0xdeadbeef;
    EXPECT_EQ(oer_get_length(&s, &len), 0u);
    EXPECT_EQ(len, 0xdeadbeefu);
    EXPECT_EQ(s.error, 1);
    EXPECT_TRUE(Snapshot(s) == before);
}

TEST(OerLength, ReaderRefusesCountOctetsPastTheBuffer) {
    struct Case {
        Bytes wire;
        uint32_t max;  // bits; the bound buffer is ceil(max / 8) octets
    };
    const Case cases[] = {
        {{0x81}, 8},                     // count 1, nothing follows
        {{0x82, 0x01}, 16},              // count 2, one octet follows
        {{0x84, 0x01, 0x02, 0x03}, 25},  // ceil(25 / 8) = 4: one octet short
        {{0xff}, 8},                     // count 127 on the only octet
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wire.size());
        auto buf = exact(c.wire);
        ASN1_Stream s;
        oer_init_stream(&s, buf.get(), c.max);
        expect_length_refused(s);
    }
}

TEST(OerLength, ReaderRefusesCount127AtTheLastOctet) {
    const Bytes wire = {0x01, 0x02, 0x03, 0xff};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 32);
    uint8_t sink[3];
    ASSERT_EQ(oer_get_data(&s, sink, 3), 3u);
    expect_length_refused(s);
    EXPECT_EQ(s.ptr, buf.get() + 3);
}

TEST(OerLength, BoundBufferIsCeilOfMaxMinusOneOverEight) {
    // The same three octets 82 01 01: readable with a bound of 18 bits (3 octets), not
    // with 17 (2 octets), although the block holds 3.
    const Bytes wire = {0x82, 0x01, 0x01};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 18);
    uint32_t len = 0;
    EXPECT_EQ(oer_get_length(&s, &len), 3u);
    EXPECT_EQ(len, 257u);
    oer_init_stream(&s, buf.get(), 17);
    expect_length_refused(s);
}

TEST(OerLength, ReaderRefusesAtOrPastTheEnd) {
    const Bytes wire = {0x05};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 8);
    ASSERT_EQ(oer_get_length(&s, nullptr), 1u);
    expect_length_refused(s);  // cursor at the end

    // A skip may carry the cursor beyond the buffer; the reader must not follow it.
    oer_init_stream(&s, buf.get(), 8);
    ASN1_Extension ext = {};
    ext.length = 40;
    ASSERT_EQ(oer_get_ext_skip(&s, &ext), 40u);
    expect_length_refused(s);
}

TEST(OerLength, NullStreamOrBufferDoesNothing) {
    EXPECT_EQ(oer_put_length(nullptr, 5), 0u);
    uint32_t len = 7;
    EXPECT_EQ(oer_get_length(nullptr, &len), 0u);
    EXPECT_EQ(len, 7u);
    ASN1_Stream s = {};
    EXPECT_EQ(oer_put_length(&s, 5), 0u);
    EXPECT_EQ(oer_get_length(&s, &len), 0u);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.error, 0);
}

// ---- values ----------------------------------------------------------------------

struct ValueForm {
    uint64_t value;
    uint32_t size;
    Bytes wire;
    uint64_t read_back;  // what the reader returns on `wire`: not masked to `size`
};

const ValueForm value_forms[] = {
    {UINT64_C(0xa5a500005a5a), 24, {0x00, 0x5a, 0x5a}, 0x5a5a},
    {0x20, 5, {0x20}, 0x20},
    {0x1ff, 5, {0xff}, 0xff},  // bits above `size` inside the octet travel too
    {0xfabc, 12, {0xfa, 0xbc}, 0xfabc},
    {1, 1, {0x01}, 1},
    {UINT64_C(0x123456789), 33, {0x01, 0x23, 0x45, 0x67, 0x89}, UINT64_C(0x123456789)},
    {UINT64_C(0xffeeddccbbaa9988), 56, {0xee, 0xdd, 0xcc, 0xbb, 0xaa, 0x99, 0x88}, UINT64_C(0xeeddccbbaa9988)},
    {UINT64_C(0x0102030405060708), 64, {1, 2, 3, 4, 5, 6, 7, 8}, UINT64_C(0x0102030405060708)},
    {UINT64_C(0xffffffffffffffff), 64, {0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}, ~UINT64_C(0)},
};

// Bound at the value's own octets and with room to spare: the octet after the value keeps
// its contents either way.
TEST(OerValue, WriterStoresCeilSizeOctetsBigEndianAndCountsBits) {
    for (const auto &c : value_forms) {
        for (const bool exact : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.size << (exact ? " bound at the value" : " room to spare"));
            uint8_t buf[10];
            std::memset(buf, 0xee, sizeof buf);
            ASN1_Stream s;
            oer_init_stream(&s, buf, exact ? 8 * static_cast<uint32_t>(c.wire.size()) + 1 : 8 * sizeof buf);
            oer_put_value(&s, c.value, c.size);
            EXPECT_EQ(octets(buf, c.wire.size()), c.wire);
            EXPECT_EQ(buf[c.wire.size()], 0xee);
            EXPECT_EQ(s.ptr, buf + c.wire.size());
            EXPECT_EQ(s.consumed, c.size);  // bits, not 8 per octet
            EXPECT_EQ(s.bit, 0);
            EXPECT_EQ(s.error, 0);
        }
    }
}

TEST(OerValue, ReaderReturnsTheOctetsUnmasked) {
    for (const auto &c : value_forms) {
        SCOPED_TRACE(c.size);
        // Once with the value at the very end of an exact block (short reads), once with
        // room after it (word-wide reads). A 1-bit value in front keeps the bound test
        // from refusing a value that fills the rest of the block.
        for (size_t extra : {size_t{0}, size_t{9}}) {
            Bytes content = {0x01};
            content.insert(content.end(), c.wire.begin(), c.wire.end());
            content.resize(content.size() + extra, 0x77);
            auto buf = exact(content);
            ASN1_Stream s;
            oer_init_stream(&s, buf.get(), 8 * content.size());
            ASSERT_EQ(oer_get_value(&s, 1), 1u);
            EXPECT_EQ(oer_get_value(&s, c.size), c.read_back);
            EXPECT_EQ(s.ptr, buf.get() + 1 + c.wire.size());
            EXPECT_EQ(s.consumed, 1 + c.size);
            EXPECT_EQ(s.error, 0);
        }
    }
}

TEST(OerValue, NarrowValuesAdvanceOneOctetEach) {
    uint8_t buf[4] = {};
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    oer_put_value(&enc, 5, 3);
    oer_put_value(&enc, 0x1, 1);
    oer_put_value(&enc, 0x3ff, 10);
    EXPECT_EQ(octets(buf, 4), (Bytes{0x05, 0x01, 0x03, 0xff}));
    EXPECT_EQ(enc.consumed, 14);
    EXPECT_EQ(oer_get_value(&dec, 3), 5u);
    EXPECT_EQ(oer_get_value(&dec, 1), 1u);
    EXPECT_EQ(oer_get_value(&dec, 10), 0x3ffu);
    EXPECT_EQ(dec.consumed, 14);
}

// Narrow values count a few bits but take a whole octet each: with a bound of 20 bits
// (3 octets) three 1-bit values use up the buffer while consumed is only 3. The value
// reader, and the bit-string reader on top of it, then refuse.
TEST(OerValue, ReaderRefusesOctetsPastTheBuffer) {
    const Bytes wire = {0x01, 0x00, 0x01};
    auto buf = exact(wire);
    const auto bit_string = [](ASN1_Stream *s, uint32_t n) -> uint64_t {
        ASN1_BitStream bs{~UINT64_C(0), 0};
        EXPECT_EQ(oer_get_bitstream(s, &bs, n), n);  // the count, read or not
        EXPECT_EQ(bs.max, n);
        return bs.value;
    };
    const std::function<uint64_t(ASN1_Stream *, uint32_t)> readers[] = {oer_get_value, bit_string};
    for (const auto &read : readers) {
        ASN1_Stream s;
        oer_init_stream(&s, buf.get(), 20);
        for (int i = 0; i < 3; ++i) read(&s, 1);
        ASSERT_EQ(s.error, 0);
        const Snapshot before(s);
        EXPECT_EQ(read(&s, 1), 0u);  // 3 + 1 < 20, but no octet is left
        EXPECT_EQ(s.error, 1);
        EXPECT_TRUE(Snapshot(s) == before);
        EXPECT_EQ(s.ptr, buf.get() + 3);

        // A 16-bit value with one octet left.
        oer_init_stream(&s, buf.get(), 20);
        read(&s, 1);
        read(&s, 1);
        EXPECT_EQ(read(&s, 16), 0u);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.consumed, 2);
    }
}

TEST(OerValue, SizeAbove64IsRefusedWithError) {
    uint8_t buf[16];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream s;
    oer_init_stream(&s, buf, 8 * sizeof buf);
    oer_put_value(&s, ~UINT64_C(0), 65);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(buf[0], 0xee);

    oer_init_stream(&s, buf, 8 * sizeof buf);
    EXPECT_EQ(oer_get_value(&s, 72), 0u);
    EXPECT_EQ(oer_get_value(&s, 0xffffffff), 0u);  // no overflow in the bound sum either
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.ptr, buf);
    EXPECT_EQ(s.consumed, 0);
}

TEST(OerValue, ZeroSizeOrNullStreamDoesNothing) {
    uint8_t buf[2] = {0x12, 0x34};
    ASN1_Stream s;
    oer_init_stream(&s, buf, 16);
    oer_put_value(&s, 0xff, 0);
    EXPECT_EQ(oer_get_value(&s, 0), 0u);
    EXPECT_EQ(buf[0], 0x12);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.error, 0);
    oer_put_value(nullptr, 1, 8);
    EXPECT_EQ(oer_get_value(nullptr, 8), 0u);
}

// ---- octet runs ------------------------------------------------------------------

TEST(OerData, RoundTripsAndCountsEightBitsPerOctet) {
    uint8_t data[16];
    for (int i = 0; i < 16; ++i) data[i] = static_cast<uint8_t>(0xa0 + i);
    uint8_t buf[17];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 8 * 17);
    oer_put_data(&enc, data, 16);
    EXPECT_EQ(std::memcmp(buf, data, 16), 0);
    EXPECT_EQ(buf[16], 0xee);
    EXPECT_EQ(enc.consumed, 128);
    EXPECT_EQ(enc.ptr, buf + 16);
    EXPECT_EQ(enc.error, 0);

    uint8_t out[16] = {};
    oer_init_stream(&dec, buf, 8 * 16);
    EXPECT_EQ(oer_get_data(&dec, out, 16), 16u);
    EXPECT_EQ(std::memcmp(out, data, 16), 0);
    EXPECT_EQ(dec.consumed, 128);
    EXPECT_EQ(dec.ptr, buf + 16);
}

TEST(OerData, ReaderRefusesARunLongerThanWhatIsLeft) {
    const Bytes wire = {1, 2, 3, 4, 5};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 40);
    uint8_t out[8];
    std::memset(out, 0xcc, sizeof out);
    ASSERT_EQ(oer_get_data(&s, out, 2), 2u);
    const Snapshot before(s);
    EXPECT_EQ(oer_get_data(&s, out, 4), 0u);  // 3 left
    EXPECT_EQ(s.error, 1);
    EXPECT_TRUE(Snapshot(s) == before);
    EXPECT_EQ(out[2], 0xcc);
    EXPECT_EQ(oer_get_data(&s, out + 2, 3), 3u);  // exactly what is left
    EXPECT_EQ(octets(out, 5), wire);
}

TEST(OerPrimitives, PrintNothingAtAnyTraceLevel) {
    const std::string out = traced(2, [] {
        uint8_t buf[16] = {};
        ASN1_Stream s;
        oer_init_stream(&s, buf, 128);
        oer_put_length(&s, 300);
        oer_put_value(&s, 7, 3);
        oer_put_data(&s, buf, 2);
        oer_init_stream(&s, buf, 128);
        oer_get_length(&s, nullptr);
        oer_get_value(&s, 3);
        oer_get_data(&s, buf + 8, 2);
    });
    EXPECT_EQ(out, "");
}

}  // namespace
