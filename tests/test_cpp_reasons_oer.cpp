// The C++ OER classes: why a refused operation was refused (the reason the wire rule
// gives), and C calls through native() mixed with members in any order.
#include <gtest/gtest.h>

#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace {

using Octets = std::vector<uint8_t>;
using asn1::Refusal;

// ---- readers ----------------------------------------------------------------------

struct ReadCase {
    // Printed with the failures, since the rows share one loop body and a source position alone
    // would not tell which row failed.
    const char *what;
    Octets input;  // the reader's span is exactly these octets
    // The generic lambdas are instantiated for the OER reader when stored here. They discard what
    // the read returns, because the verdict is taken from the reader's state afterwards.
    std::function<void(asn1::oer::Reader &)> read;
    Refusal reason;
};

TEST(CppOerReasons, ReadersNameWhatWasWrong) {
    std::array<uint8_t, 8> out{};
    std::array<char, 4> chars{};
    const ReadCase cases[] = {
        // out_of_room: the message ends before the encoding does.
        {"fixed-size number cut short", {0x12}, [](auto &r) { (void)r.get_int(0, 65535); }, Refusal::out_of_room},
        {"long-form length cut short",
         {0x82, 0x01},
         [](auto &r) {
             uint32_t n;
             (void)r.get_length_determinant(n);
         },
         Refusal::out_of_room},
        {"length above 32 bits (no buffer holds what it counts)",
         {0x85, 0x01, 0x00, 0x00, 0x00, 0x00},
         [](auto &r) {
             uint32_t n;
             (void)r.get_length_determinant(n);
         },
         Refusal::out_of_room},
        {"semi-constrained value cut short",
         {0x02, 0x01},
         [](auto &r) { (void)r.get_semi_uint(0); },
         Refusal::out_of_room},
        {"octet string cut short",
         {0x05, 0x00},
         [&](auto &r) { (void)r.get_octet_string(out, asn1::size(0, 8)); },
         Refusal::out_of_room},
        {"bit string cut short",
         {0xff},
         [&](auto &r) { (void)r.get_bit_string(std::span(out).first(2), asn1::size_fixed(16)); },
         Refusal::out_of_room},
        {"preamble cut short",
         {0xff},
         [&](auto &r) { (void)r.get_preamble(true, std::span(out).first(2), 12); },
         Refusal::out_of_room},
        {"enumerated long form cut short",
         {0x82, 0x01},
         [](auto &r) { (void)r.get_enumerated(); },
         Refusal::out_of_room},
        {"choice tag long form cut short",
         {0xbf, 0x81},
         [](auto &r) {
             uint32_t c;
             (void)r.get_choice_tag(c);
         },
         Refusal::out_of_room},
        {"open type past the message", {0x05, 0x01}, [](auto &r) { (void)r.get_open_type(); }, Refusal::out_of_room},
        {"compact value past the message", {0x01}, [](auto &r) { (void)r.get_value(16); }, Refusal::out_of_room},
        {"compact octet string cut short",
         {0x05, 0x00},
         [&](auto &r) { (void)r.get_octet_stream(out, 0, 8); },
         Refusal::out_of_room},

        // constraint: the value, size or count is not one the constraint, the destination or
        // the result type allows.
        {"value above ub", {0x65}, [](auto &r) { (void)r.get_int(0, 100); }, Refusal::constraint},
        {"value below lb", {0x9b}, [](auto &r) { (void)r.get_int(-100, 100); }, Refusal::constraint},
        {"unsigned value below lb", {0x05}, [](auto &r) { (void)r.get_uint(10, 20); }, Refusal::constraint},
        {"semi-constrained value below lb",
         {0x01, 0xf0},
         [](auto &r) { (void)r.get_semi_int(-5); },
         Refusal::constraint},
        {"semi-constrained value past 64 bits",
         {0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0},
         [](auto &r) { (void)r.get_semi_uint(0); },
         Refusal::constraint},
        {"unsigned value past the signed result",
         {0x08, 0x80, 0, 0, 0, 0, 0, 0, 0},
         [](auto &r) { (void)r.get_semi_int(0); },
         Refusal::constraint},
        {"count past 32 bits", {0x05, 0x01, 0, 0, 0, 0}, [](auto &r) { (void)r.get_count(); }, Refusal::constraint},
        {"choice tag number past 32 bits",
         {0xbf, 0x90, 0x80, 0x80, 0x80, 0x80, 0x00},
         [](auto &r) {
             uint32_t c;
             (void)r.get_choice_tag(c);
         },
         Refusal::constraint},
        {"octet string longer than the destination",
         {0x03, 1, 2, 3},
         [&](auto &r) { (void)r.get_octet_string(std::span(out).first(2), asn1::size(0, 8)); },
         Refusal::constraint},
        {"octet string size outside the constraint",
         {0x02, 1, 2},
         [&](auto &r) { (void)r.get_octet_string(out, asn1::size(4, 8)); },
         Refusal::constraint},
        {"bit string longer than the destination",
         {0x03, 0x00, 0xaa, 0xbb},
         [&](auto &r) { (void)r.get_bit_string(std::span(out).first(1), asn1::unbounded); },
         Refusal::constraint},
        {"extension bitmap larger than the destination",
         {0x03, 0x00, 0xff, 0xff},
         [&](auto &r) { (void)r.get_extension_bitmap(std::span(out).first(1)); },
         Refusal::constraint},
        {"compact octet string above max",
         {0x06, 0, 0, 0, 0, 0, 0},
         [&](auto &r) { (void)r.get_octet_stream(std::span(out).first(5), 0, 5); },
         Refusal::constraint},

        // malformed: no X.696 writer produces this encoding.
        {"indefinite length",
         {0x80},
         [](auto &r) {
             uint32_t n;
             (void)r.get_length_determinant(n);
         },
         Refusal::malformed},
        {"semi-constrained length 0", {0x00, 0x00}, [](auto &r) { (void)r.get_semi_int(0); }, Refusal::malformed},
        {"semi-constrained leading 00 octet",
         {0x02, 0x00, 0x05},
         [](auto &r) { (void)r.get_semi_uint(0); },
         Refusal::malformed},
        {"unconstrained octet that only repeats the sign",
         {0x02, 0xff, 0x85},
         [](auto &r) { (void)r.get_unconstrained_int(); },
         Refusal::malformed},
        {"count with a leading 00 octet", {0x02, 0x00, 0x05}, [](auto &r) { (void)r.get_count(); }, Refusal::malformed},
        {"enumerated 80", {0x80, 0x00}, [](auto &r) { (void)r.get_enumerated(); }, Refusal::malformed},
        {"enumerated long form for 0..127",
         {0x81, 0x05},
         [](auto &r) { (void)r.get_enumerated(); },
         Refusal::malformed},
        {"enumerated long form of more octets than the fewest",
         {0x82, 0xff, 0x85},
         [](auto &r) { (void)r.get_enumerated(); },
         Refusal::malformed},
        {"fixed-size bit string with padding bits set",
         {0x0f},
         [&](auto &r) { (void)r.get_bit_string(out, asn1::size_fixed(4)); },
         Refusal::malformed},
        {"bit string of length 0",
         {0x00},
         [&](auto &r) { (void)r.get_bit_string(out, asn1::unbounded); },
         Refusal::malformed},
        {"bit string with 8 unused bits",
         {0x02, 0x08, 0x00},
         [&](auto &r) { (void)r.get_bit_string(out, asn1::unbounded); },
         Refusal::malformed},
        {"empty bit string with unused bits",
         {0x01, 0x03},
         [&](auto &r) { (void)r.get_bit_string(out, asn1::unbounded); },
         Refusal::malformed},
        {"preamble with padding bits set",
         {0x01},
         [&](auto &r) { (void)r.get_preamble(false, out, 3); },
         Refusal::malformed},
        {"empty extension bitmap",
         {0x01, 0x00},
         [&](auto &r) { (void)r.get_extension_bitmap(out); },
         Refusal::malformed},
        {"choice tag with a leading 80 group",
         {0xbf, 0x80, 0x45},
         [](auto &r) {
             uint32_t c;
             (void)r.get_choice_tag(c);
         },
         Refusal::malformed},
        {"choice tag long form below 63",
         {0xbf, 0x05},
         [](auto &r) {
             uint32_t c;
             (void)r.get_choice_tag(c);
         },
         Refusal::malformed},
        {"IA5String octet above 127",
         {0x80},
         [&](auto &r) { (void)r.get_ia5_string(chars, asn1::size_fixed(1)); },
         Refusal::malformed},
        {"VisibleString control code",
         {0x1f},
         [&](auto &r) { (void)r.get_visible_string(chars, asn1::size_fixed(1)); },
         Refusal::malformed},
        {"NumericString letter",
         {'a'},
         [&](auto &r) { (void)r.get_numeric_string(chars, asn1::size_fixed(1)); },
         Refusal::malformed},

        // argument: no octets could meet the request.
        {"constraint with lb above ub", {0x00}, [](auto &r) { (void)r.get_int(5, 1); }, Refusal::argument},
        {"unsigned constraint with lb above ub", {0x00}, [](auto &r) { (void)r.get_uint(5, 1); }, Refusal::argument},
        {"presence span shorter than its bits",
         {0x00},
         [&](auto &r) { (void)r.get_preamble(false, std::span(out).first(0), 3); },
         Refusal::argument},
        {"destination below the fixed size",
         {1, 2, 3, 4},
         [&](auto &r) { (void)r.get_octet_string(std::span(out).first(2), asn1::size_fixed(4)); },
         Refusal::argument},
        {"bit destination below the fixed size",
         {0xaa, 0xbb},
         [&](auto &r) { (void)r.get_bit_string(std::span(out).first(1), asn1::size_fixed(16)); },
         Refusal::argument},
        {"compact octet string destination below max",
         {0x01, 0x00},
         [&](auto &r) { (void)r.get_octet_stream(std::span(out).first(4), 0, 8); },
         Refusal::argument},
        {"compact value over 64 bits", {0x00}, [](auto &r) { (void)r.get_value(65); }, Refusal::argument},
        {"compact bit string over 64 bits",
         {0x00},
         [](auto &r) {
             ASN1_BitStream bs{};
             (void)r.get_bitstream(bs, 65);
         },
         Refusal::argument},
        {"empty compact preamble",
         {0x00},
         [](auto &r) {
             ASN1_Extension ext{};
             (void)r.get_extension(ext, 0, false);
         },
         Refusal::argument},
    };
    for (const ReadCase &c : cases) {
        out.fill(0x5a);
        chars.fill('#');
        asn1::oer::Reader r{std::span<const uint8_t>(c.input)};
        c.read(r);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.reason(), c.reason) << c.what << ": " << asn1::to_string(r.reason());
        EXPECT_EQ(r.bits(), 0u) << c.what << ": a refused read moves nothing";
        EXPECT_EQ(r.native()->ptr, c.input.data()) << c.what;
        EXPECT_EQ(out, (std::array<uint8_t, 8>{0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a}))
            << c.what << ": nothing copied";
        EXPECT_EQ(chars, (std::array<char, 4>{'#', '#', '#', '#'})) << c.what << ": nothing copied";
    }
}

// The reader of a refused open type starts refused, with the reason of the refusal.
TEST(CppOerReasons, RefusedOpenTypeGivesARefusedReader) {
    // An open type starts with a length determinant, and 80 is not a valid one.
    const uint8_t msg[2] = {0x80, 0x00};
    asn1::oer::Reader r{msg};
    asn1::oer::Reader inner = r.get_open_type();
    EXPECT_EQ(r.reason(), Refusal::malformed);
    EXPECT_FALSE(inner.ok());
    EXPECT_EQ(inner.reason(), Refusal::malformed);
    // A loop that reads the inner value until at_end() therefore stops at once instead of spinning
    // on a refused reader.
    EXPECT_TRUE(inner.at_end());
}

// ---- writers ----------------------------------------------------------------------

// Requests no octets can meet are told from values outside their constraint and from a
// span too short.
TEST(CppOerReasons, WritersTellAnImpossibleRequest) {
    struct Case {
        const char *what;
        std::function<void(asn1::oer::Writer &)> write;
        Refusal reason;
    };
    const std::array<uint8_t, 2> two{0xab, 0xcd};
    const Case cases[] = {
        {"constraint with lb above ub", [](auto &w) { w.put_int(3, 5, 1); }, Refusal::argument},
        {"unsigned constraint with lb above ub", [](auto &w) { w.put_uint(3, 5, 1); }, Refusal::argument},
        {"empty extension bitmap", [&](auto &w) { w.put_extension_bitmap(two, 0); }, Refusal::argument},
        {"tag class above 3", [](auto &w) { w.put_choice_tag(4, 1); }, Refusal::argument},
        {"open type of a nested encoding that lost a write",
         [](auto &w) {
             std::array<uint8_t, 1> small{};
             asn1::oer::Writer inner{small};
             inner.put_int(300, 0, 65535);
             w.put_open_type(inner);
         },
         Refusal::argument},
        {"compact value over 64 bits", [](auto &w) { w.put_value(1, 65); }, Refusal::argument},
        {"value above ub", [](auto &w) { w.put_int(9, 0, 7); }, Refusal::constraint},
        {"semi-constrained value below lb", [](auto &w) { w.put_semi_uint(1, 2); }, Refusal::constraint},
        {"compact octet string above max", [&](auto &w) { w.put_octet_stream(two, 0, 1); }, Refusal::constraint},
        {"more than the span holds", [](auto &w) { w.put_unconstrained_int(INT64_MIN); }, Refusal::out_of_room},
    };
    for (const Case &c : cases) {
        std::array<uint8_t, 8> buf{};
        asn1::oer::Writer w{buf};
        c.write(w);
        EXPECT_FALSE(w.ok()) << c.what;
        EXPECT_EQ(w.reason(), c.reason) << c.what << ": " << asn1::to_string(w.reason());
        EXPECT_EQ(w.bits(), 0u) << c.what;
        EXPECT_EQ(buf, (std::array<uint8_t, 8>{})) << c.what << ": nothing written";
    }
}

// ---- native() between members -------------------------------------------------------

// The record fields that place the cursor, for comparing two streams over different
// buffers.
struct Place {
    // Kept as a distance because the pointers of two streams over different buffers can never be
    // equal.
    size_t offset;
    // The bit count is compared beside the offset because neither follows from the other: a 5-bit
    // OER value adds 5 to the count but one octet to the offset.
    uint16_t bit, consumed, max;
    uint8_t error;
    bool operator==(const Place &) const = default;
};
Place place(const ASN1_Stream &s) {
    return Place{static_cast<size_t>(s.ptr - s.buf), s.bit, s.consumed, s.max, s.error};
}

const std::array<uint8_t, 3> kBytes{0xde, 0xad, 0xbe};

// Members and C calls through native(), interleaved, write what the same C calls alone
// write, and leave the record where they leave it; a refusal made by a C call in the
// middle is kept, and the members after it go on as the C calls do.
TEST(CppOerNative, WriterMixesMembersAndCCalls) {
    std::array<uint8_t, 24> mixed{}, plain{};
    asn1::oer::Writer w{mixed};
    ASN1_Stream s{};
    // The bound must equal the one the writer derives from its span, 8 * 24 + 1 = 193, because max
    // is one of the fields compared.
    oer_init_stream(&s, plain.data(), 8 * 24 + 1);

    w.put_int(5, 0, 7);
    oer_put_int(&s, 5, 0, 7);
    oer_put_value(w.native(), 0x2a, 5);  // counts 5 bits for the octet it stores
    oer_put_value(&s, 0x2a, 5);
    // After the 5-bit value the count lags three bits behind the octets stored. A member must
    // carry that lag on, not work the count out again from the pointer.
    w.put_boolean(true);
    oer_put_boolean(&s, 1);
    oer_put_octet_string(w.native(), kBytes.data(), 3, 0, 8, 0);
    oer_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
    // The same string goes out once by C call and once by member, while the plain stream takes the
    // C call twice, so the two forms must agree octet for octet.
    w.put_octet_string(kBytes, asn1::size(0, 8));
    oer_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
    // Compared before the refusal below, so that a difference in ordinary mixing is told apart
    // from one in handling the error.
    EXPECT_EQ(place(*w.native()), place(s));
    oer_put_int(w.native(), 99, 0, 7);  // refused by the C call
    oer_put_int(&s, 99, 0, 7);
    // With a negative lower bound the content is signed: -70 is the one octet ba after the length
    // 01.
    w.put_semi_int(-70, -100);
    oer_put_semi_int(&s, -70, -100);
    oer_put_count(w.native(), 300);
    oer_put_count(&s, 300);
    w.put_length(749);
    oer_put_length(&s, 749);

    // Both ranges are cut at w.size(), so this alone would miss a plain stream that ended
    // elsewhere; the offset compared next covers that.
    EXPECT_EQ(Octets(mixed.begin(), mixed.begin() + static_cast<std::ptrdiff_t>(w.size())),
              Octets(plain.begin(), plain.begin() + static_cast<std::ptrdiff_t>(w.size())));
    EXPECT_EQ(place(*w.native()), place(s));
    EXPECT_FALSE(w.ok());
    // A member given 99 for 0..7 would report constraint. Here the layer finds only the error flag
    // set in the record and falls back to malformed.
    EXPECT_EQ(w.reason(), Refusal::malformed) << "a refusal made through native() has no cause the layer saw";
}

TEST(CppOerNative, ReaderMixesMembersAndCCalls) {
    std::array<uint8_t, 24> msg{};
    {
        ASN1_Stream s{};
        oer_init_stream(&s, msg.data(), 8 * 24 + 1);
        oer_put_int(&s, 5, 0, 7);
        oer_put_value(&s, 0x2a, 5);
        oer_put_boolean(&s, 1);
        oer_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
        oer_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
        oer_put_value(&s, 0x15, 8);
        oer_put_semi_int(&s, -70, -100);
    }
    asn1::oer::Reader r{msg};
    ASN1_Stream s{};
    oer_init_stream(&s, msg.data(), 8 * 24 + 1);
    std::array<uint8_t, 8> a{}, b{};

    EXPECT_EQ(r.get_int(0, 7), 5);
    EXPECT_EQ(oer_get_int(&s, 0, 7, nullptr), 5);
    EXPECT_EQ(oer_get_value(r.native(), 5), 0x2au);
    EXPECT_EQ(oer_get_value(&s, 5), 0x2au);
    EXPECT_TRUE(r.get_boolean());
    EXPECT_EQ(oer_get_boolean(&s, nullptr), 1u);
    EXPECT_EQ(oer_get_octet_string(r.native(), a.data(), 8, 0, 8, 0, nullptr), 3u);
    EXPECT_EQ(oer_get_octet_string(&s, b.data(), 8, 0, 8, 0, nullptr), 3u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(r.get_octet_string(a, asn1::size(0, 8)), 3u);
    EXPECT_EQ(oer_get_octet_string(&s, b.data(), 8, 0, 8, 0, nullptr), 3u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(place(*r.native()), place(s));
    // A C call moves the cursor where no member would (the skip has no bound test); the
    // next member reads from there, and a refused member leaves it there.
    ASN1_Extension skip{};
    skip.ellipses = 1;
    skip.length = 8;
    EXPECT_EQ(oer_get_ext_skip(r.native(), &skip), 8u);
    EXPECT_EQ(oer_get_ext_skip(&s, &skip), 8u);
    (void)r.get_int(2, 4);  // the determinant 01 of what follows is below 2: refused, nothing moves
    EXPECT_EQ(place(*r.native()).consumed, s.consumed);
    EXPECT_EQ(r.get_semi_int(-100), -70);
    EXPECT_EQ(oer_get_semi_int(&s, -100, nullptr), -70);
    EXPECT_EQ(place(*r.native()).offset, place(s).offset);
    EXPECT_EQ(r.reason(), Refusal::constraint);

    // A copy taken after native() is a bookmark like any other.
    asn1::oer::Reader mark = r;
    (void)oer_get_value(r.native(), 8);
    EXPECT_EQ(r.bits() - mark.bits(), 8u);
}

}  // namespace
