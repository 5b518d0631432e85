// test_uper_alphabet_strings.cpp - refusals of the known-multiplier string rule on an
// alphabet: a character outside the type's alphabet or outside a FROM, a size outside its
// constraint, a record that is no alphabet, characters the reader finds no character for.
// Each case runs through the C functions and the C++ members; a refusal gives its reason,
// writes or moves nothing and leaves the destination as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

namespace {

using asn1::Refusal;
using asn1::Size;

constexpr uint32_t kUpper[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                               'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
// Two runs of codes with a gap between them: ':' to '@' follow '9' and come before 'A'. The 16
// characters use up all 16 values of 4 bits, so no index read from the wire can be out of range
// here, unlike with the 26 letters or the 10 digits.
constexpr uint32_t kHex[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
constexpr uint32_t kDigits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

// Wraps asn1_alphabet_from so that a constant can be initialized with the result. The codes must
// belong to the base alphabet, since anything but ASN1_ACCEPTED is reported as a failure.
ASN1_Alphabet from(const ASN1_Alphabet &base, const uint32_t *codes, uint32_t n) {
    ASN1_Alphabet a{};
    EXPECT_EQ(asn1_alphabet_from(&a, &base, codes, n), ASN1_ACCEPTED);
    return a;
}

// The alphabets of the cases: the types' own and FROM on them (index and code forms).
const ASN1_Alphabet kIa5Upper = from(asn1_alphabet_ia5, kUpper, 26);          // 5 bits, index
// 26 characters need 5 bits, and 'Z' is code 90, which does not fit in 5 bits, so the wire carries
// the position in the alphabet: 'A' is 0 and 'Z' is 25. Values 26 to 31 then stand for no
// character, which the reader cases use.
const ASN1_Alphabet kIa5Hex = from(asn1_alphabet_ia5, kHex, 16);              // 4 bits, index, a list
const ASN1_Alphabet kBmpUpper = from(asn1_alphabet_bmp, kUpper, 26);          // 5 bits, index
const ASN1_Alphabet kUniDigits = from(asn1_alphabet_universal, kDigits, 10);  // 4 bits, index
// Must stay above kBmpAscii: constants initialized at run time in one source file are set in order
// of definition, and ascii_on reads this vector while kBmpAscii is being built.
const std::vector<uint32_t> kAscii = [] {
    std::vector<uint32_t> codes;
    for (uint32_t c = ' '; c <= '~'; ++c) codes.push_back(c);
    return codes;
}();
ASN1_Alphabet ascii_on(const ASN1_Alphabet &base) {
    return from(base, kAscii.data(), static_cast<uint32_t>(kAscii.size()));
}
// 95 characters need 7 bits, and the highest code, '~' at 126, fits in 7 bits, so the code itself
// goes out instead of an index. Code 127 also fits and is the gap a reader case uses.
const ASN1_Alphabet kBmpAscii = ascii_on(asn1_alphabet_bmp);  // 7 bits, code
ASN1_Alphabet odd_bits() {                                    // a record built by hand that says 6 bits for IA5String
    ASN1_Alphabet a = asn1_alphabet_ia5;
    // Only the copy is changed. All other members stay those of IA5String, so a refusal can come
    // only from the bit count.
    a.bits = 6;
    return a;
}
const ASN1_Alphabet kOddBits = odd_bits();

// Characters of a case in memory, of the alphabet's width.
struct Chars {
    std::string c8;
    std::u16string c16;
    std::u32string c32;
    // Fills just the string whose unit matches a.width and leaves the other two empty. Code 0x80
    // becomes one octet of that value in c8, so it still reaches the writer as a character outside
    // IA5String.
    Chars(const ASN1_Alphabet &a, const std::u32string &w) {
        for (char32_t c : w) {
            if (a.width == 1) c8 += static_cast<char>(c);
            if (a.width == 2) c16 += static_cast<char16_t>(c);
            if (a.width == 4) c32 += c;
        }
    }
    // The pointer goes into this object's strings, so the Chars must outlive the call that reads
    // it.
    const void *data(const ASN1_Alphabet &a) const {
        return a.width == 1   ? static_cast<const void *>(c8.data())
               : a.width == 2 ? static_cast<const void *>(c16.data())
                              : static_cast<const void *>(c32.data());
    }
};

struct PutCase {
    const char *name;
    const ASN1_Alphabet *a;
    // Held as 32-bit characters whatever the alphabet, so size() is the number of characters.
    // Chars narrows them to the alphabet's width.
    std::u32string chars;
    Size size;
    Refusal why;
};

// Each row breaks one rule: the size rows use only characters of their alphabet, and the character
// rows have an allowed size. U+10030 has the low 16 bits of '0' (0x0030), so a check that dropped
// the high bits would wrongly accept it.
const PutCase kPutCases[] = {
    {"IA5String: code 128", &asn1_alphabet_ia5, U"ab\x80", asn1::unbounded, Refusal::constraint},
    {"VisibleString: control character", &asn1_alphabet_visible, U"a\n", asn1::unbounded, Refusal::constraint},
    {"NumericString: a letter", &asn1_alphabet_numeric, U"12a", asn1::unbounded, Refusal::constraint},
    {"PrintableString: '*'", &asn1_alphabet_printable, U"A*", asn1::unbounded, Refusal::constraint},
    {"PrintableString: '@'", &asn1_alphabet_printable, U"@", asn1::size(1, 8), Refusal::constraint},
    {"FROM A-Z on IA5String: 'a'", &kIa5Upper, U"Aa", asn1::unbounded, Refusal::constraint},
    {"FROM 0-9 A-F on IA5String: 'G' (between the runs' neighbours)", &kIa5Hex, U"0G", asn1::unbounded,
     Refusal::constraint},
    {"FROM A-Z on BMPString: U+0100", &kBmpUpper, U"A\u0100", asn1::unbounded, Refusal::constraint},
    {"FROM space-~ on BMPString: U+00E9", &kBmpAscii, U"caf\u00e9", asn1::unbounded, Refusal::constraint},
    {"FROM 0-9 on UniversalString: U+10030", &kUniDigits, U"1\U00010030", asn1::unbounded, Refusal::constraint},
    {"PrintableString SIZE (3): 4 characters", &asn1_alphabet_printable, U"ABCD", asn1::size_fixed(3),
     Refusal::constraint},
    {"BMPString SIZE (0..6): 7 characters", &asn1_alphabet_bmp, U"abcdefg", asn1::size(0, 6), Refusal::constraint},
    {"UniversalString SIZE (2): 1 character", &asn1_alphabet_universal, U"\U0001F600", asn1::size_fixed(2),
     Refusal::constraint},
    {"FROM on BMPString SIZE (1..4): 0 characters", &kBmpUpper, U"", asn1::size(1, 4), Refusal::constraint},
    {"an alphabet record with the wrong bits", &kOddBits, U"ab", asn1::unbounded, Refusal::argument},
};

TEST(UperAlphabetStrings, WritersRefuseWithTheirReasonAndWriteNothing) {
    for (const PutCase &k : kPutCases) {
        const Chars chars(*k.a, k.chars);
        // A count of characters, not octets: a BMPString of 7 characters has len 7 and takes 14
        // octets in memory.
        const uint32_t len = static_cast<uint32_t>(k.chars.size());
        {
            std::array<uint8_t, 32> buf{};
            ASN1_Stream s;
            uper_init_stream(&s, buf.data(), 8 * buf.size());
            // One bit goes out first, so the refused string would start at bit 1. The checks below
            // then show that the earlier bit survives (0x80, one bit consumed) and that the rest
            // of that octet stays zero.
            uper_put_boolean(&s, 1);
            const ASN1_Refusal w =
                uper_put_chars(&s, k.a, chars.data(*k.a), len, k.size.lb, k.size.ub, k.size.ext ? 1 : 0);
            // The cast compares by number, so the C++ Refusal values must stay equal to those of
            // ASN1_Refusal.
            EXPECT_EQ(w, static_cast<ASN1_Refusal>(k.why)) << k.name << " (C)";
            EXPECT_EQ(s.error, 1) << k.name << " (C)";
            EXPECT_EQ(s.consumed, 1u) << k.name << " (C)";
            EXPECT_EQ(buf[0], 0x80) << k.name << " (C)";
            for (size_t i = 1; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0) << k.name << " (C)";
        }
        {
            std::array<uint8_t, 32> buf{};
            asn1::uper::Writer w(buf);
            w.put_boolean(true);
            // Exactly one of these three calls runs. The view's character type has to match the
            // alphabet's width, or the refusal would be for the argument and not for the reason
            // the row expects.
            if (k.a->width == 1) w.put_chars(*k.a, std::string_view(chars.c8), k.size);
            if (k.a->width == 2) w.put_chars(*k.a, std::u16string_view(chars.c16), k.size);
            if (k.a->width == 4) w.put_chars(*k.a, std::u32string_view(chars.c32), k.size);
            EXPECT_FALSE(w.ok()) << k.name << " (C++)";
            EXPECT_EQ(w.reason(), k.why) << k.name << " (C++)";
            EXPECT_EQ(w.bits(), 1u) << k.name << " (C++)";
            EXPECT_EQ(buf[0], 0x80) << k.name << " (C++)";
            for (size_t i = 1; i < buf.size(); ++i) EXPECT_EQ(buf[i], 0) << k.name << " (C++)";
        }
    }
}

// The members of the types' own alphabets refuse as the call on the alphabet does.
TEST(UperAlphabetStrings, TypedWritersRefuseCharactersOutsideTheirType) {
    std::array<uint8_t, 16> buf{};
    ASN1_Stream s;
    uper_init_stream(&s, buf.data(), 8 * buf.size());
    EXPECT_EQ(uper_put_printable_string(&s, "a_b", 3, 0, ASN1_UNBOUNDED, 0), ASN1_CONSTRAINT);
    EXPECT_EQ(s.consumed, 0u);
    asn1::uper::Writer w(buf);
    w.put_printable_string("a_b", asn1::unbounded);
    EXPECT_EQ(w.reason(), Refusal::constraint);
    EXPECT_EQ(w.bits(), 0u);
    // Characters of the wrong width for the alphabet: refused before anything is read.
    asn1::uper::Writer v(buf);
    // A new Writer is used so that the reason can come only from this call, not from the refusal
    // above.
    v.put_chars(asn1_alphabet_bmp, std::string_view("ab"), asn1::unbounded);
    EXPECT_EQ(v.reason(), Refusal::argument);
    EXPECT_EQ(v.bits(), 0u);
    // The stream is not initialized again after the first refusal, so this also checks that a call
    // returns its own reason and not the earlier ASN1_CONSTRAINT.
    EXPECT_EQ(uper_put_chars(&s, nullptr, "ab", 2, 0, ASN1_UNBOUNDED, 0), ASN1_ARGUMENT);
    EXPECT_EQ(s.consumed, 0u);
}

struct GetCase {
    const char *name;
    const ASN1_Alphabet *a;
    std::vector<uint8_t> octets;
    Size size;
    // Counted in characters. It must not exceed 8, the size of the destination arrays in both the
    // C and the C++ checks.
    uint32_t room;
    Refusal why;
};

// With no size bound the first octet is the length and the characters follow without padding. For
// example 02 06 80 is length 2, then 00000 and 11010: index 0 is 'A', index 26 is one past 'Z'. In
// 02 82 7c the 7-bit codes are 1000001 ('A') and 0011111 (31). SIZE (0..6) has a 3-bit length
// instead, so e0 starts with 111, which is 7.
const GetCase kGetCases[] = {
    // malformed: a value no character of the alphabet has.
    {"FROM A-Z on IA5String: index 31", &kIa5Upper, {0x01, 0xf8}, asn1::unbounded, 8, Refusal::malformed},
    {"FROM A-Z on BMPString: index 26", &kBmpUpper, {0x02, 0x06, 0x80}, asn1::unbounded, 8, Refusal::malformed},
    {"FROM 0-9 on UniversalString: index 10", &kUniDigits, {0x01, 0xa0}, asn1::unbounded, 8, Refusal::malformed},
    {"FROM space-~ on BMPString: code 127", &kBmpAscii, {0x01, 0xfe}, asn1::unbounded, 8, Refusal::malformed},
    {"PrintableString: code of '*'", &asn1_alphabet_printable, {0x01, 0x54}, asn1::unbounded, 8, Refusal::malformed},
    {"VisibleString: code 31 after a good one",
     &asn1_alphabet_visible,
     {0x02, 0x82, 0x7c},
     asn1::unbounded,
     8,
     Refusal::malformed},
    // constraint: a length outside the size, or more characters than the room.
    {"BMPString SIZE (0..6): length 7", &asn1_alphabet_bmp, {0xe0}, asn1::size(0, 6), 8, Refusal::constraint},
    {"UniversalString: 3 characters into room for 2",
     &asn1_alphabet_universal,
     {0x03, 0, 0, 0, 0x41, 0, 0, 0, 0x42, 0, 0, 0, 0x43},
     asn1::unbounded,
     2,
     Refusal::constraint},
    // out of room: the message ends inside the characters.
    {"BMPString: 2 characters, one there",
     &asn1_alphabet_bmp,
     {0x02, 0x00, 0x41},
     asn1::unbounded,
     8,
     Refusal::out_of_room},
    {"FROM 0-9 A-F on IA5String: 3 characters in 8 bits",
     &kIa5Hex,
     {0x03, 0x12},
     asn1::unbounded,
     8,
     Refusal::out_of_room},
    // argument.
    {"an alphabet record with the wrong bits", &kOddBits, {0x01, 0x00}, asn1::unbounded, 8, Refusal::argument},
};

// Ch must have the width of the case's alphabet; the caller picks it.
template <class Ch>
void cpp_get(const GetCase &k) {
    std::array<Ch, 8> out;
    out.fill(static_cast<Ch>(0x5a));
    asn1::uper::Reader r(k.octets);
    // The span covers only k.room elements of the 8, so the loop below also catches a write past
    // the room given.
    const uint32_t n = r.get_chars(*k.a, std::span<Ch>(out.data(), k.room), k.size);
    EXPECT_EQ(n, 0u) << k.name << " (C++)";
    EXPECT_EQ(r.reason(), k.why) << k.name << " (C++)";
    // Zero bits means that the length was given back too, not just the characters.
    EXPECT_EQ(r.bits(), 0u) << k.name << " (C++)";
    // Also covers the case where a good character comes before the bad one: the 'A' ahead of code
    // 31 must not reach the destination.
    for (Ch c : out) EXPECT_EQ(c, static_cast<Ch>(0x5a)) << k.name << " (C++): destination written";
}

TEST(UperAlphabetStrings, ReadersRefuseWithTheirReasonAndMoveNothing) {
    for (const GetCase &k : kGetCases) {
        {
            std::vector<uint8_t> in(k.octets);
            ASN1_Stream s;
            // The bound is exactly the octets of the case, which is what makes the short messages
            // run out: three 4-bit characters need 12 bits and only 8 follow the length.
            uper_init_stream(&s, in.data(), static_cast<uint32_t>(in.size()) * 8);
            // 32-bit elements give room and alignment for 8 characters of any width used here.
            // Comparing whole elements also shows a write of a single octet.
            std::array<uint32_t, 8> out;
            out.fill(0x5a5a5a5a);
            ASN1_Refusal why = ASN1_ACCEPTED;
            const uint32_t n =
                uper_get_chars(&s, k.a, out.data(), k.room, k.size.lb, k.size.ub, k.size.ext ? 1 : 0, &why);
            EXPECT_EQ(n, 0u) << k.name << " (C)";
            EXPECT_EQ(why, static_cast<ASN1_Refusal>(k.why)) << k.name << " (C)";
            EXPECT_EQ(s.error, 1) << k.name << " (C)";
            EXPECT_EQ(s.consumed, 0u) << k.name << " (C)";
            for (uint32_t v : out) EXPECT_EQ(v, 0x5a5a5a5au) << k.name << " (C): destination written";
        }
        if (k.a->width == 1) cpp_get<char>(k);
        if (k.a->width == 2) cpp_get<char16_t>(k);
        if (k.a->width == 4) cpp_get<char32_t>(k);
    }
}

// A BMPString read into the buffer it is read from: the characters come out as written
// (the destination overlaps the stream), in C and through the Reader.
TEST(UperAlphabetStrings, ReadIntoItsOwnBuffer) {
    // An array of char16_t gives the alignment the reader's destination needs, while its octets
    // can still be viewed as uint8_t for the stream.
    std::array<char16_t, 8> mem{};  // the stream's octets are these characters' storage
    const std::span<uint8_t> bytes(reinterpret_cast<uint8_t *>(mem.data()), sizeof mem);
    {
        asn1::uper::Writer w(bytes);
        // A fixed size puts no length on the wire, so the characters start at octet 0: 00 41 00 42
        // 4e 00.
        w.put_bmp_string(u"AB\u4e00", asn1::size_fixed(3));
        ASSERT_TRUE(w.ok());
    }
    // The first read in place overwrites the encoded octets, so they are kept here for the second
    // one.
    const std::array<char16_t, 8> written = mem;
    ASN1_Stream s;
    uper_init_stream(&s, bytes.data(), 8 * static_cast<uint32_t>(bytes.size()));
    static_assert(sizeof(char16_t) == sizeof(uint16_t));
    uint16_t dst16[3];
    EXPECT_EQ(uper_get_bmp_string(&s, dst16, 3, 3, 3, 0, nullptr), 3u);  // apart, for the expected
    uper_init_stream(&s, bytes.data(), 8 * static_cast<uint32_t>(bytes.size()));
    // The destination begins exactly where the stream does, so each character lands on the two
    // octets it came from.
    EXPECT_EQ(uper_get_chars(&s, &asn1_alphabet_bmp, mem.data(), 3, 3, 3, 0, nullptr), 3u);
    EXPECT_EQ(mem[0], u'A');
    EXPECT_EQ(mem[1], u'B');
    EXPECT_EQ(mem[2], u'\u4e00');
    EXPECT_EQ(dst16[2], 0x4e00);
    mem = written;
    asn1::uper::Reader r(bytes);
    // Shifted by one character: 'A' is to be stored in octets 2 and 3, where the encoded 'B' lies.
    // A reader that stored each character before reading the next would lose 'B'.
    const std::span<char16_t> out(mem.data() + 1, 3);
    EXPECT_EQ(r.get_bmp_string(out, asn1::size_fixed(3)), 3u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(mem[1], u'A');
    EXPECT_EQ(mem[3], u'\u4e00');
}

}  // namespace
