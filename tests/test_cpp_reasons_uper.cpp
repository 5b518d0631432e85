// The C++ UPER classes: why a refused operation was refused (the reason the wire rule
// gives), and C calls through native() mixed with members in any order.
#include <gtest/gtest.h>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

namespace {

using Octets = std::vector<uint8_t>;
using asn1::Refusal;

// ---- readers ----------------------------------------------------------------------

struct ReadCase {
    const char *what;
    Octets input;  // the reader's span is exactly these octets
    // Runs one read on the reader it is given. The [&] lambdas hold references to the test's out
    // and chars, so a case can only be run while those two arrays live.
    std::function<void(asn1::uper::Reader &)> read;
    Refusal reason;
};

TEST(CppUperReasons, ReadersNameWhatWasWrong) {
    std::array<uint8_t, 8> out{};
    std::array<char, 4> chars{};
    const ReadCase cases[] = {
        // out_of_room: the message ends before the encoding does.
        {"constrained number cut short", {0x12}, [](auto &r) { (void)r.get_int(0, 65535); }, Refusal::out_of_room},
        {"two-octet length cut short",
         {0x81},
         [](auto &r) {
             bool m;
             (void)r.get_length_part(m);
         },
         Refusal::out_of_room},
        {"octet string cut short",
         {0x50, 0x00},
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
        {"open type past the message", {0x05, 0x01}, [](auto &r) { (void)r.get_open_type(); }, Refusal::out_of_room},
        {"open type in fragments (more than a stream holds)",
         {0xc1},
         [](auto &r) { (void)r.get_open_type(); },
         Refusal::out_of_room},
        {"bit field past the message", {0xff}, [](auto &r) { (void)r.get_bits(9); }, Refusal::out_of_room},

        // constraint: the value, length or count is not one the constraint (or the
        // destination) allows.
        {"offset above ub - lb", {0xe0}, [](auto &r) { (void)r.get_int(0, 4); }, Refusal::constraint},
        {"enumerated index past the root", {0xe0}, [](auto &r) { (void)r.get_enumerated(5); }, Refusal::constraint},
        {"semi-constrained value past 64 bits",
         {0x09, 0x01, 0, 0, 0, 0, 0, 0, 0, 0},
         [](auto &r) { (void)r.get_semi_uint(0); },
         Refusal::constraint},
        {"octet string longer than the destination",
         {0x40, 0x00, 0x00},
         [&](auto &r) { (void)r.get_octet_string(std::span(out).first(2), asn1::size(0, 8)); },
         Refusal::constraint},
        {"length outside a root that is not extensible",
         {0x02, 0xaa, 0xbb},
         [&](auto &r) { (void)r.get_octet_string(out, asn1::size(4, 70000)); },
         Refusal::constraint},
        {"extension bitmap larger than the destination",
         {0x1e, 0x00, 0x00},
         [&](auto &r) { (void)r.get_extension_bitmap(std::span(out).first(1)); },
         Refusal::constraint},
        {"count outside a root that is not extensible",
         {0x05},
         [](auto &r) { (void)r.get_count(asn1::size(100, 70000)); },
         Refusal::constraint},
        {"compact octet string above max",
         {0xe0, 0x00},
         [&](auto &r) { (void)r.get_octet_stream(out, 0, 5); },
         Refusal::constraint},

        // malformed: no X.691 writer produces this encoding.
        {"semi-constrained length 0", {0x00, 0x00}, [](auto &r) { (void)r.get_semi_int(0); }, Refusal::malformed},
        {"semi-constrained leading 00 octet",
         {0x02, 0x00, 0x05},
         [](auto &r) { (void)r.get_semi_uint(0); },
         Refusal::malformed},
        {"unconstrained octet that only repeats the sign",
         {0x02, 0xff, 0x85},
         [](auto &r) { (void)r.get_unconstrained_int(); },
         Refusal::malformed},
        {"root value with the extension bit",
         {0x80, 0x82, 0x80},
         [](auto &r) { (void)r.get_int_ext(0, 10); },
         Refusal::malformed},
        {"normally small number: long form below 64",
         {0x80, 0x82, 0x80},
         [](auto &r) { (void)r.get_small_number(); },
         Refusal::malformed},
        {"two-octet length below 128",
         {0x80, 0x05},
         [](auto &r) {
             bool m;
             (void)r.get_length_part(m);
         },
         Refusal::malformed},
        {"fragment header of 5 x 16K",
         {0xc5},
         [](auto &r) {
             bool m;
             (void)r.get_length_part(m);
         },
         Refusal::malformed},
        {"general length inside an extensible root",
         {0x81, 0x55, 0x5d, 0x80},
         [&](auto &r) { (void)r.get_octet_string(out, asn1::size_ext(1, 4)); },
         Refusal::malformed},
        {"VisibleString code outside its alphabet",
         {0xfe},
         [&](auto &r) { (void)r.get_visible_string(chars, asn1::size_fixed(1)); },
         Refusal::malformed},
        {"NumericString code 15",
         {0xf0},
         [&](auto &r) { (void)r.get_numeric_string(chars, asn1::size_fixed(1)); },
         Refusal::malformed},
        {"extension bitmap: general form for 64 or fewer",
         {0x82, 0x80},
         [&](auto &r) { (void)r.get_extension_bitmap(out); },
         Refusal::malformed},
        {"count in the general form inside an extensible root",
         {0x82, 0x80},
         [](auto &r) { (void)r.get_count(asn1::size_ext(0, 10)); },
         Refusal::malformed},
        {"open type of length 0", {0x00, 0x00}, [](auto &r) { (void)r.get_open_type(); }, Refusal::malformed},

        // argument: no octets could meet the request.
        {"constraint with lb above ub", {0x00}, [](auto &r) { (void)r.get_int(5, 1); }, Refusal::argument},
        {"choice of no alternatives", {0x00}, [](auto &r) { (void)r.get_choice_index(0); }, Refusal::argument},
        {"presence span shorter than its bits",
         {0x00},
         [&](auto &r) { (void)r.get_preamble(false, std::span(out).first(0), 3); },
         Refusal::argument},
        {"count taken whole, but in fragments",
         {0xc1},
         [](auto &r) { (void)r.get_count(asn1::unbounded); },
         Refusal::argument},
        {"compact bit string over 64 bits",
         {0x00},
         [](auto &r) {
             ASN1_BitStream bs{};
             (void)r.get_bitstream(bs, 65);
         },
         Refusal::argument},
    };
    for (const ReadCase &c : cases) {
        out.fill(0x5a);
        asn1::uper::Reader r{std::span<const uint8_t>(c.input)};
        c.read(r);
        EXPECT_FALSE(r.ok()) << c.what;
        EXPECT_EQ(r.reason(), c.reason) << c.what << ": " << asn1::to_string(r.reason());
        EXPECT_EQ(r.bits(), 0u) << c.what << ": a refused read moves nothing";
        EXPECT_EQ(r.native()->ptr, c.input.data()) << c.what;
        EXPECT_EQ(out, (std::array<uint8_t, 8>{0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a, 0x5a}))
            << c.what << ": nothing copied";
    }
}

// The reader of a refused open type starts refused, with the reason of the refusal.
TEST(CppUperReasons, RefusedOpenTypeGivesARefusedReader) {
    // The first octet is a length determinant of 0, but an open type holds at least one octet.
    const uint8_t msg[2] = {0x00, 0x00};
    asn1::uper::Reader r{msg};
    asn1::uper::Reader inner = r.get_open_type();
    EXPECT_EQ(r.reason(), Refusal::malformed);
    // The inner reader is a separate object, so the refusal is checked on both: code that is
    // handed only the inner one can still see that it failed, and why.
    EXPECT_FALSE(inner.ok());
    EXPECT_EQ(inner.reason(), Refusal::malformed);
    // With nothing left to read, a loop that runs until at_end() does not enter its body.
    EXPECT_TRUE(inner.at_end());
}

// ---- writers ----------------------------------------------------------------------

// Requests no octets can meet are told from values outside their constraint.
TEST(CppUperReasons, WritersTellAnImpossibleRequest) {
    struct Case {
        const char *what;
        std::function<void(asn1::uper::Writer &)> write;
        Refusal reason;
    };
    // The last case is the contrast: 0..7 is a usable constraint and only the value 9 is wrong, so
    // it expects constraint where the others expect argument. The count of 20000 is past 16383,
    // the largest length that fits without fragments.
    const Case cases[] = {
        {"constraint with lb above ub", [](auto &w) { w.put_int(3, 5, 1); }, Refusal::argument},
        {"enumerated of no items", [](auto &w) { w.put_enumerated(0, 0); }, Refusal::argument},
        {"open type of itself", [](auto &w) { w.put_open_type(w); }, Refusal::argument},
        {"count written whole, but needing fragments", [](auto &w) { (void)w.put_count(20000, asn1::unbounded); },
         Refusal::argument},
        {"value above ub", [](auto &w) { w.put_int(9, 0, 7); }, Refusal::constraint},
    };
    for (const Case &c : cases) {
        // A new zeroed buffer for each case, so the comparison with an all-zero array at the end
        // shows any 1 bit written. Written 0 bits would look the same there, and the check of
        // bits() covers those.
        std::array<uint8_t, 8> buf{};
        asn1::uper::Writer w{buf};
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
    // Kept as a distance from the start of the buffer, because the two streams compared have
    // different buffers and their raw pointers never match.
    size_t offset;
    uint16_t bit, consumed, max;
    uint8_t error;
    // Compares all the fields, max and error included, so two streams are equal only if they also
    // have the same limit and the same refusal state.
    bool operator==(const Place &) const = default;
};
Place place(const ASN1_Stream &s) {
    return Place{static_cast<size_t>(s.ptr - s.buf), s.bit, s.consumed, s.max, s.error};
}

const std::array<uint8_t, 3> kBytes{0xde, 0xad, 0xbe};

// Members and C calls through native(), interleaved, write what the same C calls alone
// write, and leave the record where they leave it; a refusal made by a C call in the
// middle is kept, and the members after it go on as the C calls do.
TEST(CppUperNative, WriterMixesMembersAndCCalls) {
    std::array<uint8_t, 12> mixed{}, plain{};
    asn1::uper::Writer w{mixed};
    ASN1_Stream s{};
    uper_init_stream(&s, plain.data(), 8 * 12 + 1);

    w.put_int(5, 0, 7);
    uper_put_int(&s, 5, 0, 7);
    uper_put_bits_stream(w.native(), 0x2a, 6);
    uper_put_bits_stream(&s, 0x2a, 6);
    w.put_boolean(true);
    uper_put_boolean(&s, 1);
    uper_put_octet_string(w.native(), kBytes.data(), 3, 0, 8, 0);
    uper_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
    w.put_octet_string(kBytes, asn1::size(0, 8));
    uper_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
    EXPECT_EQ(place(*w.native()), place(s));
    uper_put_int(w.native(), 99, 0, 7);  // refused by the C call
    uper_put_int(&s, 99, 0, 7);
    w.put_small_number(70);
    uper_put_small_number(&s, 70);
    uper_put_bits_stream(w.native(), 1, 1);
    uper_put_bits_stream(&s, 1, 1);
    EXPECT_EQ(w.complete(), uper_complete_encoding(&s, nullptr));

    EXPECT_EQ(mixed, plain);
    EXPECT_EQ(place(*w.native()), place(s));
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.reason(), Refusal::malformed) << "a refusal made through native() has no cause the layer saw";
}

// A writer goes back to a record kept from native(), as a C caller goes back to a copy of
// its record: the octets keep what was written since, and the next fields are ORed in.
TEST(CppUperNative, WriterGoesBackToAKeptRecord) {
    // The parentheses matter: Octets(8) is eight zero octets, while braces would make a vector of
    // one octet with the value 8.
    Octets mixed(8), plain(8);
    asn1::uper::Writer w{mixed};
    ASN1_Stream s{};
    uper_init_stream(&s, plain.data(), 8 * 8 + 1);

    w.put_bits(0x5, 3);
    uper_put_bits_stream(&s, 0x5, 3);
    // Copies the record only, meaning the cursor, limit and error; the octets in the buffer are
    // not saved. Both marks are taken after the same 3 bits.
    const ASN1_Stream wmark = *w.native(), smark = s;
    // 300 takes ten bits here, 0100101100. After going back, the two bits 11 land on its leading
    // 01, and the string that follows covers the rest.
    w.put_int(300, 0, 1000);
    uper_put_int(&s, 300, 0, 1000);
    *w.native() = wmark;
    s = smark;
    w.put_bits(0x3, 2);
    uper_put_bits_stream(&s, 0x3, 2);
    w.put_octet_string(kBytes, asn1::size(0, 8));
    uper_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);

    // The test asks for the same octets as the C calls give after the same steps, not for a fixed
    // pattern.
    EXPECT_EQ(mixed, plain);
    EXPECT_EQ(place(*w.native()), place(s));
    EXPECT_TRUE(w.ok());
}

TEST(CppUperNative, ReaderMixesMembersAndCCalls) {
    std::array<uint8_t, 12> msg{};
    {
        ASN1_Stream s{};
        uper_init_stream(&s, msg.data(), 8 * 12 + 1);
        uper_put_int(&s, 5, 0, 7);
        uper_put_bits_stream(&s, 0x2a, 6);
        uper_put_boolean(&s, 1);
        uper_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
        uper_put_octet_string(&s, kBytes.data(), 3, 0, 8, 0);
        uper_put_bits_stream(&s, 0x15, 5);
        uper_put_small_number(&s, 70);
    }
    asn1::uper::Reader r{msg};
    ASN1_Stream s{};
    uper_init_stream(&s, msg.data(), 8 * 12 + 1);
    std::array<uint8_t, 8> a{}, b{};

    EXPECT_EQ(r.get_int(0, 7), 5);
    EXPECT_EQ(uper_get_int(&s, 0, 7, nullptr), 5);
    EXPECT_EQ(uper_get_bits_stream(r.native(), 6), 0x2au);
    EXPECT_EQ(uper_get_bits_stream(&s, 6), 0x2au);
    EXPECT_TRUE(r.get_boolean());
    EXPECT_EQ(uper_get_boolean(&s, nullptr), 1u);
    EXPECT_EQ(uper_get_octet_string(r.native(), a.data(), 8, 0, 8, 0, nullptr), 3u);
    EXPECT_EQ(uper_get_octet_string(&s, b.data(), 8, 0, 8, 0, nullptr), 3u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(r.get_octet_string(a, asn1::size(0, 8)), 3u);
    EXPECT_EQ(uper_get_octet_string(&s, b.data(), 8, 0, 8, 0, nullptr), 3u);
    EXPECT_EQ(a, b);
    EXPECT_EQ(place(*r.native()), place(s));
    // A C call moves the cursor where no member would (the skip has no bound test); the
    // next member reads from there.
    ASN1_Extension skip{};
    skip.ellipses = 1;
    skip.length = 5;
    EXPECT_EQ(uper_get_ext_skip(r.native(), &skip), 5u);
    EXPECT_EQ(uper_get_ext_skip(&s, &skip), 5u);
    EXPECT_EQ(r.get_small_number(), 70u);
    EXPECT_EQ(uper_get_small_number(&s, nullptr), 70u);
    EXPECT_EQ(place(*r.native()), place(s));
    EXPECT_TRUE(r.ok());

    // A copy taken after native() is a bookmark like any other.
    asn1::uper::Reader mark = r;
    (void)uper_get_bits_stream(r.native(), 3);
    EXPECT_EQ(r.bits() - mark.bits(), 3u);
    EXPECT_EQ(mark.get_bits(3), uper_get_bits_stream(&s, 3));
}

}  // namespace
