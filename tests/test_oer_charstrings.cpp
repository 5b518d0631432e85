// The known-multiplier character strings of OER on the alphabet record: the refusals of the
// readers and the writers (a character outside the type's alphabet or outside a FROM,
// octets that are not whole characters, sizes, room, a record of a bad width), one table
// with the C call and the C++ member of the same meaning in each row; and runs that overlap
// the stream's buffer, for the 2- and 4-octet characters turned around in place.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <libasn1/asn1_alphabet.h>
#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>
#include "support.h"

namespace {

// Runs character string calls of the C functions and of the C++ Reader and Writer side by side and
// expects the same result from both layers. The refusal tests are tables: each row holds one
// lambda per layer and the expected reason, and a single loop runs both lambdas on equal input and
// compares return value, reason, position and buffer contents. Buffers are pre-filled with this
// sentinel octet, so a store made before a refusal shows up. The constrained alphabets come from
// one shared record built on first use. The last test lets source and destination share memory.
constexpr uint8_t kSentinel = 0xC7;

// FROM constraints of the rows: ("A".."Z") on IA5String, (" ".."~") on BMPString and on
// UniversalString.
struct Froms {
    uint32_t upper_codes[26];
    uint32_t ascii_codes[95];
    ASN1_Alphabet ia5_upper, bmp_ascii, uni_ascii, bad_width;
    // The checks run inside the constructor, so a failed build of an alphabet is reported under
    // whichever test calls froms() first. The 95 codes run from 0x20 to 0x20 + 94 = 0x7E, which is
    // '~'.
    Froms() {
        for (uint32_t i = 0; i < 26; ++i) upper_codes[i] = 'A' + i;
        for (uint32_t i = 0; i < 95; ++i) ascii_codes[i] = 0x20 + i;
        EXPECT_EQ(asn1_alphabet_from(&ia5_upper, &asn1_alphabet_ia5, upper_codes, 26), ASN1_ACCEPTED);
        EXPECT_EQ(asn1_alphabet_from(&bmp_ascii, &asn1_alphabet_bmp, ascii_codes, 95), ASN1_ACCEPTED);
        EXPECT_EQ(asn1_alphabet_from(&uni_ascii, &asn1_alphabet_universal, ascii_codes, 95), ASN1_ACCEPTED);
        bad_width = asn1_alphabet_ia5;
        // The rest of the record stays a valid IA5 alphabet, so a refusal in the rows that use it
        // can come only from the width.
        bad_width.width = 3;  // no such character size
    }
};
// One instance lives until the program ends. The row lambdas capture it by reference and run after
// read_rows() has returned, so a local Froms there would leave them dangling.
const Froms &froms() {
    static const Froms f;
    return f;
}

// A destination of `room` characters of 4 octets at most, every octet the sentinel.
struct Dest {
    // 64 octets are 16 characters of the widest kind, which is why most rows state a room of 16.
    // The alignment is what lets u32() and c32() view the same octets as 4-octet characters.
    alignas(4) uint8_t octets[64];
    Dest() { std::memset(octets, kSentinel, sizeof octets); }
    // Looks at the whole array, beyond the room a row states as well, so a partial store and a
    // store past the room both count as touching it.
    bool untouched() const {
        for (uint8_t b : octets)
            if (b != kSentinel) return false;
        return true;
    }
    char *c() { return reinterpret_cast<char *>(octets); }
    uint16_t *u16() { return reinterpret_cast<uint16_t *>(octets); }
    uint32_t *u32() { return reinterpret_cast<uint32_t *>(octets); }
    char16_t *c16() { return reinterpret_cast<char16_t *>(octets); }
    char32_t *c32() { return reinterpret_cast<char32_t *>(octets); }
};

// One refused read. Both lambdas return the number of characters read, which is 0 on refusal; the
// C one hands its reason back through the last parameter, the C++ one leaves it in the Reader.
struct ReadRow {
    const char *what;
    Bytes input;
    std::function<uint32_t(ASN1_Stream *, Dest &, ASN1_Refusal *)> c;
    std::function<uint32_t(asn1::oer::Reader &, Dest &)> cpp;
    ASN1_Refusal reason;
};

// In rows with a variable size the first input octet is the length, counted in octets and not in
// characters. Rows with a fixed size have no length, and their input starts with the first
// character.
std::vector<ReadRow> read_rows() {
    using R = asn1::oer::Reader;
    const Froms &f = froms();
    return {
        {"malformed: '*' is no PrintableString character",
         {0x01, '*'},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             return oer_get_printable_string(s, d.c(), 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [](R &r, Dest &d) {
             return r.get_printable_string({d.c(), 16}, asn1::unbounded);
         },
         ASN1_MALFORMED},
        {"malformed: a control character in a VisibleString of fixed size",
         {'a', 0x09},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) { return oer_get_visible_string(s, d.c(), 16, 2, 2, 0, w); },
         [](R &r, Dest &d) {
             // The 'a' is valid and only the second character is refused, yet the destination must
             // stay untouched, so a reader may not store characters as it goes and stop at the bad
             // one.
             return r.get_visible_string({d.c(), 16}, asn1::size_fixed(2));
         },
         ASN1_MALFORMED},
        {"malformed: 'a' outside IA5String (FROM (\"A\"..\"Z\"))",
         {0x02, 'A', 'a'},
         [&f](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             return oer_get_chars(s, &f.ia5_upper, d.octets, 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [&f](R &r, Dest &d) { return r.get_chars(f.ia5_upper, std::span<char>(d.c(), 16), asn1::unbounded); },
         ASN1_MALFORMED},
        {"malformed: U+00E9 outside BMPString (FROM (\" \"..\"~\"))",
         {0x02, 0x00, 0xE9},
         [&f](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             return oer_get_chars(s, &f.bmp_ascii, d.octets, 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [&f](R &r, Dest &d) { return r.get_chars(f.bmp_ascii, std::span<char16_t>(d.c16(), 16), asn1::unbounded); },
         ASN1_MALFORMED},
        {"malformed: U+0141 in a BMPString of 'A' (the high octet counts)",
         {0x02, 0x01, 0x41},
         [&f](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             // The octets 01 41 end in 0x41, which is 'A' and inside the FROM. A reader that
             // tested only the low octet would accept them.
             return oer_get_chars(s, &f.bmp_ascii, d.octets, 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [&f](R &r, Dest &d) { return r.get_chars(f.bmp_ascii, std::span<char16_t>(d.c16(), 16), asn1::unbounded); },
         ASN1_MALFORMED},
        {"malformed: U+10041 outside UniversalString (FROM (\" \"..\"~\"))",
         {0x04, 0x00, 0x01, 0x00, 0x41},
         [&f](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             // The low 16 bits of 0x00010041 are 0x0041, again an allowed character, so the test
             // against the alphabet has to use all 32 bits.
             return oer_get_chars(s, &f.uni_ascii, d.octets, 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [&f](R &r, Dest &d) { return r.get_chars(f.uni_ascii, std::span<char32_t>(d.c32(), 16), asn1::unbounded); },
         ASN1_MALFORMED},
        {"malformed: 3 octets are no whole BMPString characters",
         {0x03, 0x00, 0x48, 0x00},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             // 3 octets at 2 per character leave a remainder of 1. The whole character in front,
             // 0x0048, is allowed, so the length alone causes the refusal.
             return oer_get_bmp_string(s, d.u16(), 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [](R &r, Dest &d) {
             return r.get_bmp_string({d.c16(), 16}, asn1::unbounded);
         },
         ASN1_MALFORMED},
        {"malformed: 6 octets are no whole UniversalString characters",
         {0x06, 0x00, 0x00, 0x00, 0x48, 0x00, 0x00},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             // 6 octets at 4 per character leave 2 over, although 6 is even and would pass a test
             // made for 2-octet characters.
             return oer_get_universal_string(s, d.u32(), 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [](R &r, Dest &d) {
             return r.get_universal_string({d.c32(), 16}, asn1::unbounded);
         },
         ASN1_MALFORMED},
        {"constraint: 3 BMPString characters above ub 2",
         {0x06, 0x00, 0x41, 0x00, 0x42, 0x00, 0x43},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) { return oer_get_bmp_string(s, d.u16(), 16, 0, 2, 0, w); },
         [](R &r, Dest &d) {
             // 6 octets are 3 characters, above the upper bound of 2. The room of 16 would hold
             // them, so the bound alone decides.
             return r.get_bmp_string({d.c16(), 16}, asn1::size(0, 2));
         },
         ASN1_CONSTRAINT},
        {"constraint: 3 UniversalString characters, room for 2",
         {0x0C, 0, 0, 0, 0x41, 0, 0, 0, 0x42, 0, 0, 0, 0x43},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) { return oer_get_universal_string(s, d.u32(), 2, 0, 8, 0, w); },
         [](R &r, Dest &d) {
             // 0x0C is 12 octets, or 3 characters. The size bound of 8 allows them but the
             // destination holds 2, and that is reported as a constraint; ASN1_OUT_OF_ROOM is the
             // reason in the next row, where the input itself ends too soon.
             return r.get_universal_string({d.c32(), 2}, asn1::size(0, 8));
         },
         ASN1_CONSTRAINT},
        {"room: a fixed size of 2 BMPString characters, 3 octets given",
         {0x03, 0xB1, 0x03},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) { return oer_get_bmp_string(s, d.u16(), 16, 2, 2, 0, w); },
         [](R &r, Dest &d) {
             // Two characters need 4 octets and the stream holds 3. The leading 0x03 is no length
             // here but the high octet of the first character, 0x03B1.
             return r.get_bmp_string({d.c16(), 16}, asn1::size_fixed(2));
         },
         ASN1_OUT_OF_ROOM},
        {"argument: a fixed size above the room",
         {0, 0, 0, 0x41, 0, 0, 0, 0x42},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) { return oer_get_universal_string(s, d.u32(), 1, 2, 2, 0, w); },
         [](R &r, Dest &d) {
             // A fixed size of 2 can fit into a room of 1 for no input at all, so the call itself
             // is at fault and the reason is ASN1_ARGUMENT. The earlier row with room for 2 has a
             // variable size, where it depends on the input.
             return r.get_universal_string({d.c32(), 1}, asn1::size_fixed(2));
         },
         ASN1_ARGUMENT},
        {"argument: an alphabet record of width 3",
         {0x01, 'A'},
         [&f](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             return oer_get_chars(s, &f.bad_width, d.octets, 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [&f](R &r, Dest &d) { return r.get_chars(f.bad_width, std::span<char>(d.c(), 16), asn1::unbounded); },
         ASN1_ARGUMENT},
        {"argument: a BMPString alphabet read into one-octet characters (C++ only: C takes void *)",
         {0x02, 0x00, 0x41},
         [](ASN1_Stream *s, Dest &d, ASN1_Refusal *w) {
             // The C call of the same meaning: the alphabet's width is not the destination's.
             ASN1_Alphabet a = asn1_alphabet_bmp;
             // A void * carries no element size that C could compare with the alphabet, so an
             // impossible width is used to draw the same reason from the C call. The C++ member
             // sees 1-octet elements in its span and refuses the unmodified alphabet.
             a.width = 3;
             return oer_get_chars(s, &a, d.octets, 16, 0, ASN1_UNBOUNDED, 0, w);
         },
         [](R &r, Dest &d) { return r.get_chars(asn1_alphabet_bmp, std::span<char>(d.c(), 16), asn1::unbounded); },
         ASN1_ARGUMENT},
    };
}

TEST(OerCharStrings, ReadersRefuseInBothLayers) {
    for (const ReadRow &row : read_rows()) {
        SCOPED_TRACE(row.what);
        // The heap block is exactly as long as the input, so a read past its end can be caught by
        // AddressSanitizer.
        auto in = exact(row.input);
        // The bound is in bits, and 8 * n + 1 binds exactly n octets: 2 octets of input give 17.
        const auto max = static_cast<uint32_t>(8 * row.input.size() + 1);
        ASN1_Stream s;
        oer_init_stream(&s, in.get(), max);
        Dest dc;
        // 99 is a reason no row expects, so a reader that refuses without storing its reason fails
        // the comparison below.
        ASN1_Refusal why = static_cast<ASN1_Refusal>(99);
        EXPECT_EQ(row.c(&s, dc, &why), 0u);
        EXPECT_EQ(why, row.reason);
        // The stream is flagged in the ASN1_ARGUMENT rows too. The null alphabet test further down
        // is the case where the flag stays clear.
        EXPECT_NE(s.error, 0);
        // Neither the count nor the pointer may move, even where the length octet was read and
        // found good before the characters were refused.
        EXPECT_EQ(s.consumed, 0);
        EXPECT_EQ(s.ptr, in.get());
        EXPECT_TRUE(dc.untouched()) << "C: a refused read wrote into the destination";

        asn1::oer::Reader r(std::span<const uint8_t>(in.get(), row.input.size()));
        Dest dr;
        EXPECT_EQ(row.cpp(r, dr), 0u);
        EXPECT_EQ(static_cast<int>(r.reason()), static_cast<int>(row.reason));
        EXPECT_EQ(r.bits(), 0u);
        EXPECT_TRUE(dr.untouched()) << "C++: a refused read wrote into the destination";
    }
}

// The accepted reads of the same calls give the characters in native order.
TEST(OerCharStrings, ReadersGiveNativeCharacters) {
    // Length 4, then 0x4E00 and 0x0041. The two octets of each character differ, so a reader that
    // left them in wire order on a little-endian machine would give 0x004E and fail.
    const Bytes bmp = {0x04, 0x4E, 0x00, 0x00, 0x41};
    auto in = exact(bmp);
    ASN1_Stream s;
    oer_init_stream(&s, in.get(), 8 * 5 + 1);
    uint16_t c16[4] = {};
    // Starts as a refusal, so the check for ASN1_ACCEPTED proves that an accepted read stores its
    // reason as well.
    ASN1_Refusal why = ASN1_ARGUMENT;
    ASSERT_EQ(oer_get_bmp_string(&s, c16, 4, 0, 4, 0, &why), 2u);
    EXPECT_EQ(why, ASN1_ACCEPTED);
    EXPECT_EQ(c16[0], 0x4E00);
    EXPECT_EQ(c16[1], 0x0041);
    asn1::oer::Reader r(std::span<const uint8_t>(in.get(), bmp.size()));
    // The string needs its full length beforehand, because the reader fills existing characters
    // and returns how many it wrote. Here 2 of the 4 are used, hence the substr below.
    std::u16string got(4, u'\0');
    ASSERT_EQ(r.get_bmp_string(got, asn1::size(0, 4)), 2u);
    EXPECT_EQ(got.substr(0, 2), u"\u4e00A");

    const Bytes uni = {0x00, 0x01, 0xF6, 0x00};  // fixed size 1
    auto in4 = exact(uni);
    oer_init_stream(&s, in4.get(), 8 * 4 + 1);
    uint32_t c32 = 0;
    ASSERT_EQ(oer_get_chars(&s, &asn1_alphabet_universal, &c32, 1, 1, 1, 0, &why), 1u);
    EXPECT_EQ(c32, 0x1F600u);
    asn1::oer::Reader r4(std::span<const uint8_t>(in4.get(), uni.size()));
    char32_t g32 = 0;
    ASSERT_EQ(r4.get_chars(asn1_alphabet_universal, std::span<char32_t>(&g32, 1), asn1::size_fixed(1)), 1u);
    EXPECT_EQ(g32, U'\U0001F600');
}

TEST(OerCharStrings, WritersRefuseInBothLayers) {
    // One write for both layers. Unlike the readers, the C writer returns its reason directly.
    struct Row {
        const char *what;
        // Octets bound for the writer, not characters; it must stay below the 40 octets of the
        // loop's buffers, which keep a margin behind it.
        uint32_t room;
        std::function<ASN1_Refusal(ASN1_Stream *)> c;
        std::function<void(asn1::oer::Writer &)> cpp;
        ASN1_Refusal reason;
        // The first 8 octets of the buffer as hex, trailing sentinels included, so that a store
        // beyond the value is seen too. Null marks a refused row, which must leave the whole
        // buffer alone.
        const char *octets;  // when accepted
    };
    using W = asn1::oer::Writer;
    const Froms &f = froms();
    // These arrays are static so that lambdas without a capture can name them.
    static const uint16_t e_acute[1] = {0xE9};
    static const uint16_t seven[7] = {'A', 'A', 'A', 'A', 'A', 'A', 'A'};
    static const uint32_t smile[1] = {0x1F600};
    // Each refused row is meant to break one rule only. The 7 characters above the bound of 6 need
    // 1 + 14 = 15 octets and have 32, so room cannot be the cause; 3 characters need 1 + 6 = 7
    // octets and have 6, while their count is within the bound.
    const Row rows[] = {
        {"accepted: a UniversalString character, big-endian", 8,
         [](ASN1_Stream *s) { return oer_put_universal_string(s, smile, 1, 0, ASN1_UNBOUNDED, 0); },
         [](W &w) { w.put_universal_string(U"\U0001F600", asn1::unbounded); }, ASN1_ACCEPTED,
         "04 00 01 f6 00 c7 c7 c7"},
        {"accepted: a BMPString of fixed size, no length", 8,
         [](ASN1_Stream *s) {
             static const uint16_t two[2] = {0x4E00, 'A'};
             return oer_put_bmp_string(s, two, 2, 2, 2, 0);
         },
         [](W &w) { w.put_bmp_string(u"\u4e00A", asn1::size_fixed(2)); }, ASN1_ACCEPTED, "4e 00 00 41 c7 c7 c7 c7"},
        {"constraint: '@' is no PrintableString character", 8,
         [](ASN1_Stream *s) { return oer_put_printable_string(s, "A@", 2, 0, ASN1_UNBOUNDED, 0); },
         [](W &w) { w.put_printable_string("A@", asn1::unbounded); }, ASN1_CONSTRAINT, nullptr},
        {"constraint: 'a' outside IA5String (FROM (\"A\"..\"Z\"))", 8,
         [&f](ASN1_Stream *s) { return oer_put_chars(s, &f.ia5_upper, "Aa", 2, 0, ASN1_UNBOUNDED, 0); },
         [&f](W &w) { w.put_chars(f.ia5_upper, std::string_view("Aa"), asn1::unbounded); }, ASN1_CONSTRAINT, nullptr},
        {"constraint: U+00E9 outside BMPString (FROM (\" \"..\"~\"))", 8,
         [&f](ASN1_Stream *s) { return oer_put_chars(s, &f.bmp_ascii, e_acute, 1, 0, ASN1_UNBOUNDED, 0); },
         [&f](W &w) { w.put_chars(f.bmp_ascii, std::u16string_view(u"\u00e9"), asn1::unbounded); }, ASN1_CONSTRAINT,
         nullptr},
        {"constraint: U+1F600 outside UniversalString (FROM (\" \"..\"~\"))", 8,
         [&f](ASN1_Stream *s) { return oer_put_chars(s, &f.uni_ascii, smile, 1, 0, ASN1_UNBOUNDED, 0); },
         [&f](W &w) { w.put_chars(f.uni_ascii, std::u32string_view(U"\U0001F600"), asn1::unbounded); }, ASN1_CONSTRAINT,
         nullptr},
        {"constraint: 7 BMPString characters above ub 6", 32,
         [](ASN1_Stream *s) { return oer_put_bmp_string(s, seven, 7, 0, 6, 0); },
         [](W &w) { w.put_bmp_string(u"AAAAAAA", asn1::size(0, 6)); }, ASN1_CONSTRAINT, nullptr},
        {"constraint: 1 UniversalString character for a fixed size of 2", 8,
         [](ASN1_Stream *s) { return oer_put_universal_string(s, smile, 1, 2, 2, 0); },
         [](W &w) { w.put_universal_string(U"\U0001F600", asn1::size_fixed(2)); }, ASN1_CONSTRAINT, nullptr},
        {"room: 3 BMPString characters need 7 octets", 6,
         [](ASN1_Stream *s) { return oer_put_bmp_string(s, seven, 3, 0, 6, 0); },
         [](W &w) { w.put_bmp_string(u"AAA", asn1::size(0, 6)); }, ASN1_OUT_OF_ROOM, nullptr},
        {"argument: an alphabet record of width 3", 8,
         [&f](ASN1_Stream *s) { return oer_put_chars(s, &f.bad_width, "A", 1, 0, ASN1_UNBOUNDED, 0); },
         [&f](W &w) { w.put_chars(f.bad_width, std::string_view("A"), asn1::unbounded); }, ASN1_ARGUMENT, nullptr},
        {"argument: a UniversalString alphabet with 2-octet characters (C++ only: C takes void *)", 8,
         [](ASN1_Stream *s) {
             ASN1_Alphabet a = asn1_alphabet_universal;
             // As in the reader table, C cannot tell that the characters are 2 octets wide, so the
             // impossible width stands in for the mismatch the C++ member finds by type.
             a.width = 3;
             return oer_put_chars(s, &a, seven, 1, 0, ASN1_UNBOUNDED, 0);
         },
         [](W &w) { w.put_chars(asn1_alphabet_universal, std::u16string_view(u"A"), asn1::unbounded); }, ASN1_ARGUMENT,
         nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The largest room is 32, so at least 8 sentinel octets follow the bound and a write past
        // it is caught by the comparisons below instead of corrupting the stack.
        uint8_t buf[40], cbuf[40];
        std::memset(buf, kSentinel, sizeof buf);
        std::memset(cbuf, kSentinel, sizeof cbuf);
        ASN1_Stream s;
        oer_init_stream(&s, buf, 8 * row.room + 1);
        EXPECT_EQ(row.c(&s), row.reason);
        EXPECT_EQ(s.error != 0, row.reason != ASN1_ACCEPTED);
        W w(std::span<uint8_t>(cbuf, row.room));
        row.cpp(w);
        EXPECT_EQ(static_cast<int>(w.reason()), static_cast<int>(row.reason));
        // Holds for accepted and refused rows alike: the UniversalString character counts 8 * 5 =
        // 40 bits in both layers, and a refusal counts 0.
        EXPECT_EQ(w.bits(), s.consumed);
        EXPECT_EQ(hex(cbuf, sizeof cbuf), hex(buf, sizeof buf)) << "the layers wrote differently";
        if (row.octets != nullptr) {
            EXPECT_EQ(hex(buf, 8), row.octets);
        } else {
            EXPECT_EQ(s.consumed, 0);
            // Compares all 40 octets, so a length octet stored ahead of a character that is then
            // refused fails as well.
            const Bytes none(sizeof buf, kSentinel);
            EXPECT_EQ(hex(buf, sizeof buf), hex(none.data(), none.size())) << "a refused write wrote";
        }
    }
}

TEST(OerCharStrings, NullAlphabetIsAnArgumentWithoutAFlag) {
    // The buffer holds a valid one-character string and the arguments are otherwise fine, so only
    // the null alphabet can cause the refusals. The stream is shared by the write and the read,
    // which works because the refused write neither moves nor flags it.
    uint8_t buf[4] = {0x01, 'A', 0, 0};
    ASN1_Stream s;
    oer_init_stream(&s, buf, 8 * 4 + 1);
    EXPECT_EQ(oer_put_chars(&s, nullptr, "A", 1, 0, ASN1_UNBOUNDED, 0), ASN1_ARGUMENT);
    char out[2] = {};
    ASN1_Refusal why = ASN1_ACCEPTED;
    EXPECT_EQ(oer_get_chars(&s, nullptr, out, 2, 0, ASN1_UNBOUNDED, 0, &why), 0u);
    EXPECT_EQ(why, ASN1_ARGUMENT);
    // A null alphabet is reported through the reason alone, unlike a record of a bad width, which
    // also sets the error.
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, 0);
}

// A reader's destination over its own octets, and a writer's characters over the octets it
// writes: the characters come out as from separate buffers, in both directions of overlap
// (the sanitizers see any overlapping copy).
TEST(OerCharStrings, OverlappingRunsAsFromSeparateBuffers) {
    // Read: "06 00 41 00 42 00 43" (BMPString of 3); the destination starts a character
    // before or after the characters, or on them.
    for (const int shift : {-2, 2, 0}) {
        SCOPED_TRACE(shift);
        alignas(4) uint8_t buf[16] = {0};
        const uint8_t msg[] = {0x06, 0x00, 0x41, 0x00, 0x42, 0x00, 0x43};
        // Starting at the odd offset 3 puts the length octet there and the characters on an even
        // address.
        std::memcpy(buf + 3, msg, sizeof msg);  // the characters at buf + 4
        ASN1_Stream s;
        oer_init_stream(&s, buf + 3, 8 * sizeof msg + 1);
        auto *dest = reinterpret_cast<uint16_t *>(buf + 4 + shift);
        ASSERT_EQ(oer_get_bmp_string(&s, dest, 3, 0, ASN1_UNBOUNDED, 0, nullptr), 3u);
        uint16_t got[3];
        std::memcpy(got, buf + 4 + shift, sizeof got);
        EXPECT_EQ(got[0], 'A');
        EXPECT_EQ(got[1], 'B');
        EXPECT_EQ(got[2], 'C');
    }
    // Write: UniversalString characters that lie where their octets go, a character ahead
    // of them, behind them, or on them.
    for (const int shift : {-4, 4, 0}) {
        SCOPED_TRACE(shift);
        alignas(4) uint8_t buf[32] = {0};
        const uint32_t chars[3] = {0x41, 0x1F600, 0x10FFFF};
        std::memcpy(buf + 8 + shift, chars, sizeof chars);  // the octets go to buf + 8
        ASN1_Stream s;
        // 13 octets are bound, one for the length and 3 * 4 for the characters, so the message
        // fills the stream exactly.
        oer_init_stream(&s, buf + 7, 8 * 13 + 1);
        ASSERT_EQ(
            oer_put_universal_string(&s, reinterpret_cast<const uint32_t *>(buf + 8 + shift), 3, 0, ASN1_UNBOUNDED, 0),
            ASN1_ACCEPTED);
        // 0x0c is the 12 octets of the run. The three values have different octets in different
        // places, so a swapped, repeated or half-turned character changes the dump.
        EXPECT_EQ(hex(buf + 7, 13), "0c 00 00 00 41 00 01 f6 00 00 10 ff ff");
    }
}

}  // namespace
