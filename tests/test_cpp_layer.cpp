// The C++ layer: same octets as the C API, bounds taken from the span, the checks the
// layer adds (zeroing, OER room, octet-string target size, empty spans), and readers
// that never write.
#include <gtest/gtest.h>

#include <libasn1/asn1.hpp>

#include "codecs.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Octets = std::vector<uint8_t>;

const std::array<uint8_t, 5> kText{'h', 'e', 'l', 'l', 'o'};

// The preamble of the messages below: three optional fields, the second present, and
// an extension marker.
ASN1_Extension sample_preamble() {
    ASN1_Extension ext{};
    uper_set_ext_ellipses(&ext);
    uper_set_ext_length(&ext, 3);
    uper_set_ext_optional(&ext, 1, 1, 3);
    return ext;
}

// ---- UPER ------------------------------------------------------------------------

TEST(CppLayerUper, PrezeroedWriterLeavesTheSpanAlone) {
    std::array<uint8_t, 4> buf{0x00, 0x00, 0x0f, 0x00};
    asn1::uper::Writer w{buf, asn1::uper::prezeroed};
    w.put_bits(0xa, 4);
    EXPECT_EQ(buf, (std::array<uint8_t, 4>{0xa0, 0x00, 0x0f, 0x00}));  // ORed in, nothing cleared
}

TEST(CppLayerUper, BoundComesFromTheSpanAndRefusalIsSticky) {
    std::array<uint8_t, 3> buf{};
    asn1::uper::Writer w{std::span(buf).first(2)};  // every one of the 16 bits, and no more
    w.put_bits(0x7fff, 15);
    w.put_bits(0, 1);
    EXPECT_TRUE(w.ok());
    w.put_bits(1, 1);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.bits(), 16u);
    EXPECT_EQ(buf[2], 0);  // nothing past the span
    w.put_bits(0, 0);
    EXPECT_FALSE(w.ok()) << "a refusal stays until the stream is bound again";

    // A reader over exactly the two octets reaches their last bit and refuses the next.
    asn1::uper::Reader exact{std::span<const uint8_t>(buf).first(2)};
    EXPECT_EQ(exact.get_bits(15), 0x7fffu);
    EXPECT_EQ(exact.get_bits(1), 0u);
    EXPECT_TRUE(exact.ok());
    EXPECT_EQ(exact.get_bits(1), 0u);
    EXPECT_FALSE(exact.ok());
}

TEST(CppLayerUper, LargeSpanKeepsTheWidestBound) {
    std::vector<uint8_t> big(10000);  // 80000 bits do not fit the 16-bit bound
    asn1::uper::Writer w{big};
    EXPECT_EQ(w.bound(), 0xffffu);
    w.put_bits(1, 1);
    EXPECT_TRUE(w.ok());
}

// ---- OER -------------------------------------------------------------------------

// Each write fits a span of exactly its size, and one octet less is refused with
// nothing written: the OER length and data writers make no bound test of their own, so
// this check is what keeps them inside the span.
TEST(CppLayerOer, WriterStaysInsideItsSpan) {
    const Octets long_text(200, 0x5a);
    struct Case {
        std::string name;
        size_t octets;
        std::function<void(asn1::oer::Writer &)> write;
    };
    const std::vector<Case> cases = {
        {"length 749", 3, [](auto &w) { (void)w.put_length(749); }},
        {"length 5", 1, [](auto &w) { (void)w.put_length(5); }},
        {"data", 5, [](auto &w) { w.put_data(kText); }},
        {"octet string, variable", 203, [&](auto &w) { w.put_octet_stream(long_text, 0, 255); }},
        {"octet string, fixed", 5, [](auto &w) { w.put_octet_stream(kText, 5, 5); }},
        {"preamble 13 bits and length", 3,
         [](auto &w) {
             ASN1_Extension ext{};
             oer_set_ext_length(&ext, 3);
             oer_set_ext_optional(&ext, 0, 1, 12);
             w.put_extension(ext);
         }},
        {"bit string of 12 bits", 2,
         [](auto &w) {
             ASN1_BitStream bs{};
             oer_set_bits_bitstream(&bs, 0xfabc, 12);
             w.put_bitstream(bs);
         }},
        // Five-bit values count 5 bits each but store an octet each: the bound in bits
        // would let a fifth one through, the room in the span does not.
        {"four 5-bit values", 4,
         [](auto &w) {
             for (int i = 0; i < 4; ++i) w.put_value(0x1f, 5);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Octets reference(c.octets + 8, 0xee);
        asn1::oer::Writer exact{std::span(reference).first(c.octets)};
        c.write(exact);
        EXPECT_TRUE(exact.ok());
        EXPECT_EQ(exact.size(), c.octets);

        Octets buf(c.octets + 8, 0xee);
        asn1::oer::Writer short_by_one{std::span(buf).first(c.octets - 1)};
        c.write(short_by_one);
        EXPECT_FALSE(short_by_one.ok());
        EXPECT_EQ(buf[c.octets - 1], 0xee) << "written past the span";
        EXPECT_EQ(buf[c.octets], 0xee);
    }
}

// ---- both ------------------------------------------------------------------------

// Each codec's layer, with the fields of a message that only that codec has: written
// through the C API, through the layer, and read back.
struct UperLayer {
    using Writer = asn1::uper::Writer;
    using Reader = asn1::uper::Reader;
    static constexpr uint8_t dirty = 0xff;  // the UPER writer zeroes its span first

    static void c_fields(ASN1_Stream *s) { uper_put_bits_stream(s, 0x2d5, 10); }
    static void c_run(ASN1_Stream *s) { uper_put_bytes_stream(s, kText.data(), 2); }
    static void layer_fields(Writer &w) { w.put_bits(0x2d5, 10); }
    static void layer_run(Writer &w) { w.put_bytes(std::span(kText).first(2)); }
    static void read_fields(Reader &r) { EXPECT_EQ(r.get_bits(10), 0x2d5u); }
    static uint32_t read_run(Reader &r, std::span<uint8_t> out) { return r.get_bytes(out); }
};
struct OerLayer {
    using Writer = asn1::oer::Writer;
    using Reader = asn1::oer::Reader;
    static constexpr uint8_t dirty = 0x00;

    static void c_fields(ASN1_Stream *s) {
        oer_put_value(s, 0x1234, 16);
        oer_put_length(s, 749);
    }
    static void c_run(ASN1_Stream *s) { oer_put_data(s, kText.data(), 2); }
    static void layer_fields(Writer &w) {
        w.put_value(0x1234, 16);
        EXPECT_EQ(w.put_length(749), 3u);
    }
    static void layer_run(Writer &w) { w.put_data(std::span(kText).first(2)); }
    static void read_fields(Reader &r) {
        EXPECT_EQ(r.get_value(16), 0x1234u);
        uint32_t len = 0;
        EXPECT_EQ(r.get_length(len), 3u);
        EXPECT_EQ(len, 749u);
    }
    static uint32_t read_run(Reader &r, std::span<uint8_t> out) { return r.get_data(out); }
};

template <typename L>
class CppLayerBoth : public ::testing::Test {};
using Layers = ::testing::Types<UperLayer, OerLayer>;
TYPED_TEST_SUITE(CppLayerBoth, Layers);

// A message of a preamble, the codec's own fields, an octet string, a bit string and an
// octet run: the layer writes the octets the C API writes, and reads them back.
TYPED_TEST(CppLayerBoth, WritesTheOctetsOfTheCApiAndReadsThemBack) {
    using C = std::conditional_t<std::is_same_v<TypeParam, UperLayer>, Uper, Oer>;
    std::array<uint8_t, 32> c_buf{};
    ASN1_Stream s;
    C::init(&s, c_buf.data(), 8 * c_buf.size());
    ASN1_Extension c_ext = sample_preamble();
    C::put_extension(&s, &c_ext);
    TypeParam::c_fields(&s);
    C::put_octet_stream(&s, kText.data(), kText.size(), 1, 8);
    ASN1_BitStream flags{};
    C::set_bits_bitstream(&flags, 0xabc, 12);
    C::put_bitstream(&s, &flags);
    TypeParam::c_run(&s);
    ASSERT_EQ(s.error, 0);

    std::array<uint8_t, 32> buf;
    buf.fill(TypeParam::dirty);
    typename TypeParam::Writer w{buf};
    ASN1_Extension ext = sample_preamble();
    w.put_extension(ext);
    TypeParam::layer_fields(w);
    w.put_octet_stream(kText, 1, 8);
    w.put_bitstream(flags);
    TypeParam::layer_run(w);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(buf, c_buf);
    EXPECT_EQ(ext.value, c_ext.value);  // the record is updated as the C API updates it
    EXPECT_EQ(w.bits(), s.consumed);
    EXPECT_EQ(w.size(), static_cast<size_t>(s.ptr - s.buf) + (s.bit != 0 ? 1u : 0u));
    EXPECT_EQ(w.written().data(), buf.data());
    EXPECT_EQ(w.written().size(), w.size());
    EXPECT_EQ(w.bound(), 8u * buf.size() + 1);  // every bit of the span, nothing past it

    typename TypeParam::Reader r{std::span<const uint8_t>(buf)};
    ASN1_Extension got{};
    EXPECT_EQ(r.get_extension(got, 3, true), 4u);
    EXPECT_EQ(got.value, ext.value);
    EXPECT_EQ(got.length, 3u);
    TypeParam::read_fields(r);
    std::array<uint8_t, 8> text{};
    EXPECT_EQ(r.get_octet_stream(text, 1, 8), kText.size());
    EXPECT_EQ(std::memcmp(text.data(), kText.data(), kText.size()), 0);
    ASN1_BitStream bs{};
    EXPECT_EQ(r.get_bitstream(bs, 12), 12u);
    EXPECT_EQ(bs.value, 0xabcu);
    std::array<uint8_t, 2> two{};
    EXPECT_EQ(TypeParam::read_run(r, two), 2u);
    EXPECT_EQ(two[0], 'h');
    EXPECT_EQ(two[1], 'e');
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.bits(), w.bits());
    EXPECT_EQ(r.size(), w.size());
}

// The octet-string reader writes up to `max` octets, so a target with less room is
// refused before anything is read or copied.
TYPED_TEST(CppLayerBoth, OctetStringTargetMustHoldMax) {
    std::array<uint8_t, 16> buf{};
    typename TypeParam::Writer w{buf};
    w.put_octet_stream(kText, 1, 8);
    ASSERT_TRUE(w.ok());

    typename TypeParam::Reader r{std::span<const uint8_t>(buf)};
    std::array<uint8_t, 7> small{};  // room for 7 of the 8 octets the constraint allows
    EXPECT_EQ(r.get_octet_stream(small, 1, 8), 0u);
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.bits(), 0u);
    EXPECT_EQ(r.size(), 0u);
    EXPECT_EQ(small, (std::array<uint8_t, 7>{}));
}

// The reason a standard-form writer records for its first refusal: the value outside the
// constraint it was given, the span too short, or a count the span cannot back.
TYPED_TEST(CppLayerBoth, StandardWritersNameTheirRefusal) {
    struct Case {
        const char *what;
        size_t span;
        void (*write)(typename TypeParam::Writer &);
        asn1::Refusal reason;
    };
    const Case cases[] = {
        {"value above ub", 8, [](auto &w) { w.put_int(8, 0, 7); }, asn1::Refusal::constraint},
        {"value below lb", 8, [](auto &w) { w.put_semi_int(-1, 0); }, asn1::Refusal::constraint},
        {"size outside", 8, [](auto &w) { w.put_octet_string(std::span(kText).first(3), asn1::size(4, 8)); },
         asn1::Refusal::constraint},
        {"character outside", 8, [](auto &w) { w.put_visible_string("a\x7f", asn1::size(1, 4)); },
         asn1::Refusal::constraint},
        {"no room", 1, [](auto &w) { w.put_int(70000, 0, 100000); }, asn1::Refusal::out_of_room},
        {"string past the span", 2, [](auto &w) { w.put_octet_string(kText, asn1::unbounded); },
         asn1::Refusal::out_of_room},
        {"bits span shorter than its count", 8,
         [](auto &w) { w.put_bit_string(std::span(kText).first(1), 9, asn1::size_fixed(9)); }, asn1::Refusal::argument},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> buf(c.span);
        typename TypeParam::Writer w{buf};
        c.write(w);
        EXPECT_FALSE(w.ok()) << c.what;
        EXPECT_EQ(w.reason(), c.reason) << c.what << ": " << asn1::to_string(w.reason());
        EXPECT_EQ(w.bits(), 0u) << c.what;
        w.put_int(9, 0, 7);  // a later refusal keeps the first reason
        EXPECT_EQ(w.reason(), c.reason) << c.what;
    }
}

// Readers only read: a message in read-only storage is decoded whole (a write there
// would fault), by both codecs, and a reader copy is a bookmark.
TEST(CppLayer, ReadersReadConstStorage) {
    static const uint8_t uper_msg[] = {0xab, 0x4b, 0x40, 0x00};  // 101, then 5a5a in 16 bits
    asn1::uper::Reader u{uper_msg};
    asn1::uper::Reader mark = u;
    EXPECT_EQ(u.get_bits(3), 5u);
    EXPECT_EQ(u.get_bits(16), 0x5a5au);
    EXPECT_EQ(mark.get_bits(3), 5u) << "a copy reads on from where it was taken";
    EXPECT_TRUE(u.ok());

    static const uint8_t oer_msg[] = {0x82, 0x02, 0xed, 0x12, 0x34, 0x00};
    asn1::oer::Reader o{oer_msg};
    uint32_t len = 0;
    EXPECT_EQ(o.get_length(len), 3u);
    EXPECT_EQ(len, 749u);
    EXPECT_EQ(o.get_value(16), 0x1234u);
    EXPECT_TRUE(o.ok());
}

TEST(CppLayer, EmptySpansStartRefused) {
    EXPECT_FALSE(asn1::uper::Writer{std::span<uint8_t>{}}.ok());
    EXPECT_FALSE(asn1::uper::Reader{std::span<const uint8_t>{}}.ok());
    EXPECT_FALSE(asn1::oer::Writer{std::span<uint8_t>{}}.ok());
}

// An empty span is a complete OER encoding of a value that takes no octets (a NULL, an
// empty SEQUENCE): the reader accepts it whole, with or without an address, and refuses
// (out of room) each read that needs an octet, as the C call on a record of no octets does.
TEST(CppLayer, OerReaderOverAnEmptySpanReadsNothingAndRefusesOctets) {
    static const uint8_t msg[1] = {0x05};
    for (const std::span<const uint8_t> in : {std::span<const uint8_t>{}, std::span<const uint8_t>(msg, 0)}) {
        asn1::oer::Reader r{in};
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.at_end());
        uint8_t presence[1] = {0xff};
        EXPECT_FALSE(r.get_preamble(false, std::span<uint8_t>(presence, 0), 0));  // no bit: no octet
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.size(), 0u);
        EXPECT_EQ(r.get_boolean(), false);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.reason(), asn1::Refusal::out_of_room);

        ASN1_Stream s;
        oer_init_stream(&s, const_cast<uint8_t *>(msg), 1);
        EXPECT_EQ(oer_get_boolean(&s, nullptr), 0u);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.consumed, 0);
    }
}

TEST(CppLayer, VersionHeaderMatchesTheString) {
    const std::string expected = std::to_string(LIBASN1_VERSION_MAJOR) + "." + std::to_string(LIBASN1_VERSION_MINOR) +
                                 "." + std::to_string(LIBASN1_VERSION_PATCH);
    EXPECT_EQ(expected, LIBASN1_VERSION_STRING);
    EXPECT_EQ(LIBASN1_VERSION, LIBASN1_VERSION_MAJOR * 10000 + LIBASN1_VERSION_MINOR * 100 + LIBASN1_VERSION_PATCH);
}

}  // namespace
