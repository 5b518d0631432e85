// Reading a message of exactly L octets: in C with max = 8L + 1, and with the C++ Reader
// over a span of exactly the message. Every bit of the message is read, every truncation
// is refused, nothing past the message is touched (it lies on a protected page), and the
// C++ Reader tells where it stands (at_end, remaining, skip) and why it refused (reason).
#include <gtest/gtest.h>

#include <libasn1/asn1.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "guard_page.h"
#include "support.h"

namespace {

using guard::Guarded;

// A small message type: SEQUENCE { id (0..4095), note OCTET STRING (SIZE (1..24)),
// flags BIT STRING (SIZE (12)), tail (0..31) OPTIONAL, ... }, written and read through the
// C++ layer of either codec.
struct Msg {
    uint32_t id = 0;
    std::vector<uint8_t> note;
    uint64_t flags = 0;
    bool has_tail = false;
    uint32_t tail = 0;
};

Msg make_msg(uint32_t seed) {
    std::mt19937 rng(seed);
    Msg m;
    m.id = rng() % 4096;
    m.note.resize(1 + rng() % 24);
    for (uint8_t &b : m.note) b = static_cast<uint8_t>(rng());
    m.flags = rng() & 0xfff;
    m.has_tail = (rng() & 1) != 0;
    m.tail = rng() % 32;
    return m;
}

struct UperCodec {
    using Writer = asn1::uper::Writer;
    using Reader = asn1::uper::Reader;
    static void put_int(Writer &w, uint32_t v, uint32_t bits) { w.put_bits(v, bits); }
    static uint32_t get_int(Reader &r, uint32_t bits) { return static_cast<uint32_t>(r.get_bits(bits)); }
};

struct OerCodec {
    using Writer = asn1::oer::Writer;
    using Reader = asn1::oer::Reader;
    static void put_int(Writer &w, uint32_t v, uint32_t bits) { w.put_value(v, bits <= 8 ? 8 : 16); }
    static uint32_t get_int(Reader &r, uint32_t bits) { return static_cast<uint32_t>(r.get_value(bits <= 8 ? 8 : 16)); }
};

template <class C>
std::vector<uint8_t> encode(const Msg &m) {
    std::vector<uint8_t> buf(64);
    typename C::Writer w{buf};
    ASN1_Extension ext{};
    uper_set_ext_ellipses(&ext);
    uper_set_ext_optional(&ext, 0, m.has_tail ? 1 : 0, 1);
    w.put_extension(ext);
    C::put_int(w, m.id, 12);
    w.put_octet_stream(m.note, 1, 24);
    ASN1_BitStream bs{m.flags, 12};
    w.put_bitstream(bs);
    if (m.has_tail) C::put_int(w, m.tail, 5);
    EXPECT_TRUE(w.ok());
    const auto out = w.written();
    return {out.begin(), out.end()};
}

// Decodes `in` into `m`; the reader's state is left for the caller to look at.
template <class C>
void decode(typename C::Reader &r, Msg &m) {
    ASN1_Extension ext{};
    r.get_extension(ext, 1, true);
    m.has_tail = uper_get_ext_optional(&ext, 0) != 0;
    m.id = C::get_int(r, 12);
    std::array<uint8_t, 24> note{};
    const uint32_t n = r.get_octet_stream(note, 1, 24);
    m.note.assign(note.begin(), note.begin() + n);
    ASN1_BitStream bs{};
    r.get_bitstream(bs, 12);
    m.flags = bs.value;
    if (m.has_tail) m.tail = C::get_int(r, 5);
}

template <class C>
class ExactReading : public ::testing::Test {};

using Codecs = ::testing::Types<UperCodec, OerCodec>;
TYPED_TEST_SUITE(ExactReading, Codecs);

// The C++ Reader over a span of exactly the message, with a protected page right after
// it: the whole message decodes, and every shorter span (a truncated message) is refused
// as out of room, with nothing past the span touched.
TYPED_TEST(ExactReading, ReaderOverExactlyTheMessageAndEveryTruncation) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const Msg m = make_msg(seed);
        const std::vector<uint8_t> wire = encode<TypeParam>(m);
        for (size_t len = 0; len <= wire.size(); ++len) {
            Guarded g(len);
            if (len != 0) std::memcpy(g.data(), wire.data(), len);
            typename TypeParam::Reader r{std::span<const uint8_t>(g.data(), len)};
            Msg got;
            decode<TypeParam>(r, got);
            if (len == wire.size()) {
                ASSERT_TRUE(r.ok()) << "seed " << seed;
                EXPECT_EQ(got.id, m.id);
                EXPECT_EQ(got.note, m.note);
                EXPECT_EQ(got.flags, m.flags);
                EXPECT_EQ(got.has_tail, m.has_tail);
                if (m.has_tail) {
                    EXPECT_EQ(got.tail, m.tail);
                }
            } else {
                ASSERT_FALSE(r.ok()) << "seed " << seed << ": a message cut to " << len << " of " << wire.size()
                                     << " octets decoded";
                EXPECT_EQ(r.reason(), asn1::Refusal::out_of_room) << asn1::to_string(r.reason());
            }
        }
    }
}

// The C recipe: a message of L octets bound with max = 8L + 1 is read to its last bit and
// the first bit past it is refused; every truncation to t octets, bound with 8t + 1, is
// refused. The octets past the message are never touched: here they are a protected page.
TEST(ExactReadingC, UperMaxEightLPlusOneReadsEveryBitAndRefusesTruncation) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const Msg m = make_msg(seed);
        const std::vector<uint8_t> wire = encode<UperCodec>(m);
        for (size_t len = 1; len <= wire.size(); ++len) {
            Guarded g(len);
            std::memcpy(g.data(), wire.data(), len);
            ASN1_Stream s;
            uper_init_stream(&s, g.data(), static_cast<uint32_t>(8 * len + 1));
            ASN1_Extension ext{};
            uper_get_extension(&s, &ext, 1, 1);
            (void)uper_get_bits_stream(&s, 12);
            uint8_t note[24];
            (void)uper_get_octet_stream(&s, note, 1, 24);
            ASN1_BitStream bs{};
            uper_get_bitstream(&s, &bs, 12);
            if (uper_get_ext_optional(&ext, 0) != 0) (void)uper_get_bits_stream(&s, 5);
            ASSERT_EQ(s.error, len == wire.size() ? 0 : 1) << "seed " << seed << " len " << len;
        }
        // Every bit of the message, read one at a time, and not one more.
        Guarded g(wire.size());
        std::memcpy(g.data(), wire.data(), wire.size());
        ASN1_Stream s;
        uper_init_stream(&s, g.data(), static_cast<uint32_t>(8 * wire.size() + 1));
        for (size_t i = 0; i < 8 * wire.size(); ++i)
            ASSERT_EQ(uper_get_bits_stream(&s, 1), (wire[i / 8] >> (7 - i % 8)) & 1u);
        ASSERT_EQ(s.error, 0);
        (void)uper_get_bits_stream(&s, 1);
        ASSERT_EQ(s.error, 1);
    }
}

TEST(ExactReadingC, OerMaxEightLPlusOneReadsEveryOctetAndRefusesTruncation) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const Msg m = make_msg(seed);
        const std::vector<uint8_t> wire = encode<OerCodec>(m);
        for (size_t len = 1; len <= wire.size(); ++len) {
            Guarded g(len);
            std::memcpy(g.data(), wire.data(), len);
            ASN1_Stream s;
            oer_init_stream(&s, g.data(), static_cast<uint32_t>(8 * len + 1));
            ASN1_Extension ext{};
            oer_get_extension(&s, &ext, 1, 1);
            (void)oer_get_value(&s, 16);
            uint8_t note[24];
            (void)oer_get_octet_stream(&s, note, 1, 24);
            ASN1_BitStream bs{};
            oer_get_bitstream(&s, &bs, 12);
            if (oer_get_ext_optional(&ext, 0) != 0) (void)oer_get_value(&s, 8);
            ASSERT_EQ(s.error, len == wire.size() ? 0 : 1) << "seed " << seed << " len " << len;
        }
    }
}

// ---- where a reader stands --------------------------------------------------------

template <class C>
class ReaderPosition : public ::testing::Test {};
TYPED_TEST_SUITE(ReaderPosition, Codecs);

TYPED_TEST(ReaderPosition, RemainingAtEndAndSkip) {
    Guarded g(5);
    g.fill(0xa5);
    typename TypeParam::Reader r{std::span<const uint8_t>(g.data(), 5)};
    EXPECT_EQ(r.remaining(), 40u);
    EXPECT_FALSE(r.at_end());
    EXPECT_TRUE(r.skip(8));
    EXPECT_EQ(r.remaining(), 32u);
    EXPECT_FALSE(r.skip(33)) << "past the end: all or nothing";
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.reason(), asn1::Refusal::out_of_room);
    EXPECT_EQ(r.remaining(), 32u) << "the refused skip moved nothing";
    EXPECT_EQ(r.bits(), 8u);
    EXPECT_TRUE(r.skip(32));
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(r.bits(), 40u);
}

// An empty OER span is the whole encoding of a value of no octets: the reader starts
// accepted and refuses the first read that needs an octet.
TYPED_TEST(ReaderPosition, EmptySpanIsAtItsEnd) {
    typename TypeParam::Reader r{std::span<const uint8_t>{}};
    EXPECT_TRUE(r.at_end());
    EXPECT_EQ(r.remaining(), 0u);
    if constexpr (std::is_same_v<TypeParam, OerCodec>) {
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.get_value(8), 0u);
    }
    EXPECT_EQ(r.reason(), asn1::Refusal::out_of_room);
}

// The 16-bit bound: a span of 8191 octets is read whole; a longer one up to bit 65533.
TYPED_TEST(ReaderPosition, WidestSpans) {
    std::vector<uint8_t> msg(9000);
    typename TypeParam::Reader whole{std::span<const uint8_t>(msg).first(8191)};
    EXPECT_EQ(whole.bound(), 8u * 8191 + 1);
    EXPECT_EQ(whole.remaining(), 8u * 8191);
    typename TypeParam::Reader wide{std::span<const uint8_t>(msg)};
    EXPECT_EQ(wide.bound(), 0xffffu);
    EXPECT_EQ(wide.remaining(), 0xfffeu);
    EXPECT_TRUE(wide.skip(0xfffe));
    EXPECT_TRUE(wide.at_end());
}

TEST(ReaderPosition, UperRemainingCountsBits) {
    const uint8_t msg[3] = {0xff, 0x00, 0x0f};
    asn1::uper::Reader r{msg};
    (void)r.get_bits(5);
    EXPECT_EQ(r.remaining(), 19u);
    EXPECT_EQ(r.get_bits(19), 0x7000fu);
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(r.ok());
}

TEST(ReaderPosition, OerRemainingCountsTheOctetsLeft) {
    // A 5-bit value takes a whole octet: two octets are left, whatever `consumed` says.
    const uint8_t msg[3] = {0x1f, 0x12, 0x34};
    asn1::oer::Reader r{msg};
    EXPECT_EQ(r.get_value(5), 0x1fu);
    EXPECT_EQ(r.remaining(), 16u);
    EXPECT_EQ(r.get_value(16), 0x1234u);
    EXPECT_TRUE(r.at_end());
    EXPECT_TRUE(r.ok());
}

// A forged extension length cannot carry the C++ reader past the message.
TYPED_TEST(ReaderPosition, ExtensionSkipPastTheEndIsRefused) {
    const uint8_t msg[4] = {};
    typename TypeParam::Reader r{msg};
    ASN1_Extension ext{};
    ext.ellipses = 1;
    ext.length = 33;
    EXPECT_EQ(r.get_ext_skip(ext), 0u);
    EXPECT_EQ(r.bits(), 0u);
    EXPECT_EQ(r.reason(), asn1::Refusal::out_of_room);
    typename TypeParam::Reader r2{msg};
    ext.length = 32;
    EXPECT_EQ(r2.get_ext_skip(ext), 32u);
    EXPECT_TRUE(r2.at_end());
}

// ---- why a reader refused ---------------------------------------------------------

TEST(ReaderReason, OnlyTheFirstRefusalCounts) {
    const uint8_t msg[2] = {0xff, 0xff};
    asn1::uper::Reader r{msg};
    EXPECT_EQ(r.reason(), asn1::Refusal::none);
    std::array<uint8_t, 4> small{};
    EXPECT_EQ(r.get_octet_stream(small, 1, 8), 0u);
    EXPECT_EQ(r.reason(), asn1::Refusal::argument) << "a target smaller than max";
    (void)r.get_bits(17);
    EXPECT_EQ(r.reason(), asn1::Refusal::argument) << "a later refusal does not replace it";
}

TEST(ReaderReason, EachCauseOfBothCodecs) {
    // UPER: an octet-string length field of 3 bits says 8 octets where max is 5.
    const uint8_t uper_long[4] = {0xe0, 0, 0, 0};
    const uint8_t oer_long[4] = {0x06, 0, 0, 0};  // determinant 6, max 5
    std::array<uint8_t, 5> out{};
    {
        asn1::uper::Reader r{uper_long};
        EXPECT_EQ(r.get_octet_stream(out, 0, 5), 0u);
        EXPECT_EQ(r.reason(), asn1::Refusal::constraint);
        EXPECT_EQ(r.bits(), 0u);
    }
    {
        asn1::oer::Reader r{oer_long};
        EXPECT_EQ(r.get_octet_stream(out, 0, 5), 0u);
        EXPECT_EQ(r.reason(), asn1::Refusal::constraint);
    }
    {
        // A length that fits the constraint, but the octets run past the message.
        const uint8_t uper_short[2] = {0x80, 0};  // length 5, one octet follows
        asn1::uper::Reader r{uper_short};
        EXPECT_EQ(r.get_octet_stream(out, 0, 5), 0u);
        EXPECT_EQ(r.reason(), asn1::Refusal::out_of_room);
        const uint8_t oer_short[2] = {0x05, 0};
        asn1::oer::Reader o{oer_short};
        EXPECT_EQ(o.get_octet_stream(out, 0, 5), 0u);
        EXPECT_EQ(o.reason(), asn1::Refusal::out_of_room);
    }
    {
        asn1::uper::Reader r{uper_long};
        ASN1_BitStream bs{};
        r.get_bitstream(bs, 65);
        EXPECT_EQ(r.reason(), asn1::Refusal::argument);
        asn1::oer::Reader o{oer_long};
        (void)o.get_value(65);
        EXPECT_EQ(o.reason(), asn1::Refusal::argument);
        asn1::oer::Reader e{oer_long};
        ASN1_Extension ext{};
        e.get_extension(ext, 0, false);
        EXPECT_EQ(e.reason(), asn1::Refusal::argument) << "an empty preamble";
    }
    {
        // A refusal made through native(): the layer did not see its cause.
        asn1::uper::Reader r{uper_long};
        (void)uper_get_bits_stream(r.native(), 40);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.reason(), asn1::Refusal::malformed);
        (void)r.get_bits(1);
        EXPECT_EQ(r.reason(), asn1::Refusal::malformed) << "nor does a later member call name it";
    }
}

TEST(ReaderReason, NamesReadAsText) {
    EXPECT_STREQ(asn1::to_string(asn1::Refusal::none), "none");
    EXPECT_STREQ(asn1::to_string(asn1::Refusal::out_of_room), "out of room");
    EXPECT_STREQ(asn1::to_string(asn1::Refusal::constraint), "value outside its constraint");
    EXPECT_STREQ(asn1::to_string(asn1::Refusal::malformed), "malformed encoding");
    EXPECT_STREQ(asn1::to_string(asn1::Refusal::argument), "invalid argument");
}

TEST(WriterReason, WritersTellTheirRefusalsToo) {
    std::array<uint8_t, 4> buf{};
    asn1::uper::Writer w{buf};
    w.put_octet_stream(std::span<const uint8_t>(buf).first(3), 1, 2);
    EXPECT_EQ(w.reason(), asn1::Refusal::constraint);
    asn1::oer::Writer o{buf};
    o.put_data(std::vector<uint8_t>(5));
    EXPECT_EQ(o.reason(), asn1::Refusal::out_of_room);
}

}  // namespace
