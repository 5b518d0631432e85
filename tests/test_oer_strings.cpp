// OER octet strings (length determinant, then the octets) and bit strings (one
// big-endian value), their trace line, and the refusals of forged and truncated
// encodings. The record helpers and the refusals both codecs share are in
// test_shared_strings.cpp.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libasn1/oer.h>
#include "capture.h"
#include "support.h"

namespace {

// Passed only with a length of 0 in this file, so none of these characters is expected on the
// wire.
const uint8_t digits[] = "0123456789ABCDEF";

// ---- octet strings ---------------------------------------------------------------

TEST(OerOctetString, LongLengthAndEmptyString) {
    // 200 is above 127, so the determinant takes its three-octet long form and the whole encoding
    // is 3 + 200 = 203 octets.
    std::vector<uint8_t> data(200);
    // The cast wraps modulo 256, and because 7 is odd the 200 octets are all different, so a
    // shifted or repeated copy can't pass the comparison.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> buf(203);
    ASN1_Stream enc, dec;
    // The extra bit adds no octet to the bound buffer: ceil((1625 - 1) / 8) is 203, the same as
    // for the decoder's 1624 bits.
    oer_init_stream(&enc, buf.data(), 8 * 203 + 1);
    oer_init_stream(&dec, buf.data(), 8 * 203);
    oer_put_octet_stream(&enc, data.data(), 200, 0, 300);
    EXPECT_EQ(octets(buf.data(), 3), (Bytes{0x82, 0x00, 0xc8}));
    EXPECT_EQ(std::memcmp(buf.data() + 3, data.data(), 200), 0);
    std::vector<uint8_t> out(300);
    EXPECT_EQ(oer_get_octet_stream(&dec, out.data(), 0, 300), 200u);
    EXPECT_EQ(std::memcmp(out.data(), data.data(), 200), 0);
    EXPECT_EQ(dec.consumed, 8 * 203);

    // A variable-size string of length 0 is the determinant 00 alone.
    uint8_t small[2] = {0xee, 0xee};
    oer_init_stream(&enc, small, 16);
    EXPECT_EQ(traced(1, [&] { oer_put_octet_stream(&enc, digits, 0, 0, 10); }), "\tGET_OCTET = bits=4, len/max=0/10\n");
    EXPECT_EQ(octets(small, 2), (Bytes{0x00, 0xee}));
    EXPECT_EQ(enc.consumed, 8);
    EXPECT_EQ(enc.error, 0);
    oer_init_stream(&dec, small, 16);
    uint8_t none[10];
    // Filled so that a reader that stored anything for the empty string would show.
    std::memset(none, 0xcc, sizeof none);
    EXPECT_EQ(oer_get_octet_stream(&dec, none, 0, 10), 0u);
    EXPECT_EQ(none[0], 0xcc);
    EXPECT_EQ(dec.consumed, 8);
    EXPECT_EQ(dec.error, 0);
}

// A refused string read: error set, nothing copied, no trace line, result 0, and the
// cursor where it was before the string.
void expect_string_refused(ASN1_Stream &s, uint8_t *out, uint32_t min, uint32_t max) {
    // The caller must have filled `out` with `max` octets of 0xcc and pass a stream whose error is
    // still 0, or the checks below prove nothing.
    uint8_t *const ptr = s.ptr;
    const uint16_t consumed = s.consumed;
    const uint16_t bit = s.bit;
    uint32_t n = 99;
    EXPECT_EQ(traced(1, [&] { n = oer_get_octet_stream(&s, out, min, max); }), "");
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(s.error, 1);
    // This also covers a determinant that reads well before its run is refused: for 05 01 02 03
    // the cursor must return to the 05, not stay behind it.
    EXPECT_EQ(s.ptr, ptr);
    EXPECT_EQ(s.consumed, consumed);
    EXPECT_EQ(s.bit, bit);
    for (uint32_t i = 0; i < max; ++i) EXPECT_EQ(out[i], 0xcc) << i;
}

TEST(OerOctetString, ReaderRefusesForgedAndTruncatedEncodings) {
    struct Case {
        const char *name;
        Bytes wire;
        uint32_t max;  // of the string, in octets
    };
    // The second case keeps the last four of its six count octets, 00 00 00 07, so the length is 7
    // against a max of 6. In the last two the length is within max (5 of 8, 4 of 4) and only the
    // three octets left refuse it.
    const Case cases[] = {
        {"forged long length", {0x84, 0xff, 0xff, 0xff, 0xff, 0x00, 0x00}, 6},
        {"length above max, low 32 bits of a long form", {0x86, 0x01, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00}, 6},
        {"data run longer than what is left", {0x05, 1, 2, 3}, 8},
        {"data run one octet short", {0x04, 1, 2, 3}, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto buf = exact(c.wire);
        ASN1_Stream s;
        oer_init_stream(&s, buf.get(), 8 * c.wire.size());
        auto out = std::make_unique<uint8_t[]>(c.max);
        std::memset(out.get(), 0xcc, c.max);
        expect_string_refused(s, out.get(), 0, c.max);
    }
}

TEST(OerOctetString, ReaderRefusesTruncatedLengthDeterminant) {
    // The 0x82 announces two count octets and one follows, so the refusal comes from the length
    // read, before there is a length to compare with max.
    const Bytes wire = {0x82, 0x00};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 16);
    auto out = std::make_unique<uint8_t[]>(300);
    std::memset(out.get(), 0xcc, 300);
    expect_string_refused(s, out.get(), 0, 300);
}

TEST(OerOctetString, ReaderRefusesFixedSizeRunPastTheEnd) {
    const Bytes wire = {0xaa, 0xbb, 0xcc};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 24);
    uint8_t first;
    ASSERT_EQ(oer_get_data(&s, &first, 1), 1u);
    auto out = std::make_unique<uint8_t[]>(3);
    std::memset(out.get(), 0xcc, 3);
    // Equal min and max mean a fixed size with no determinant: three octets are wanted and two are
    // left.
    expect_string_refused(s, out.get(), 3, 3);
    // Cleared to 0 because the last wire octet is itself 0xcc, and the old fill would hide a
    // missing copy. The stream is not set up again, so the next read also shows that an earlier
    // refusal doesn't block a later one.
    std::memset(out.get(), 0, 3);
    EXPECT_EQ(oer_get_octet_stream(&s, out.get(), 2, 2), 2u);  // exactly what is left
    EXPECT_EQ(octets(out.get(), 2), (Bytes{0xbb, 0xcc}));
}

TEST(OerOctetString, ShorterThanMinIsAccepted) {
    const Bytes wire = {0x02, 0x41, 0x42};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 24);
    uint8_t out[16];
    // The wire length 2 is below the min of 10 and still no error is raised; min differs from max,
    // so a determinant is read.
    EXPECT_EQ(oer_get_octet_stream(&s, out, 10, 16), 2u);
    EXPECT_EQ(s.error, 0);
}

// ---- bit strings -----------------------------------------------------------------

TEST(OerBitString, PrintsNothing) {
    uint8_t buf[4] = {};
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 32);
    oer_init_stream(&dec, buf, 32);
    ASN1_BitStream in = {}, out = {};
    oer_set_bits_bitstream(&in, 0x5a5a, 24);
    // The 24 bits fit the 32-bit bound, so the silence is expected of calls that have room, not of
    // refused ones. The write comes first because the reader shares its buffer.
    EXPECT_EQ(traced(2,
                     [&] {
                         oer_put_bitstream(&enc, &in);
                         oer_get_bitstream(&dec, &out, 24);
                     }),
              "");
}

}  // namespace
