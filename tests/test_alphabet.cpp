// The alphabet record both codecs use: bits per character, code or index, the UPER value
// of a character and the character of a value, both ways, through the inline operations
// and the C entry points (they must agree); FROM constraints and their refusals.
#include <gtest/gtest.h>

#include <libasn1/asn1_alphabet.h>
#include <libasn1/asn1_alphabet.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace alpha = asn1::alpha;

// Values are carried as signed 64-bit so that -1 stays apart from every 32-bit code and value;
// Universal does use 0xffffffff as both.
constexpr std::int64_t out = -1;  // not a character / no character has the value

// Checked through the inline operations and through the C calls.
void expect_unit(const ASN1_Alphabet &a, std::uint32_t code, std::int64_t want, const std::string &what) {
    SCOPED_TRACE(what + " code " + std::to_string(code));
    EXPECT_EQ(alpha::unit(a, code), want);
    EXPECT_EQ(asn1_alphabet_unit(&a, code), want);
    // Membership must agree with the value lookup. The C call is compared with exactly 1 or 0, so
    // another nonzero result would fail.
    EXPECT_EQ(alpha::contains(a, code), want != out);
    EXPECT_EQ(asn1_alphabet_contains(&a, code), want != out ? 1 : 0);
    // The way back is tried for members only: cast to 32 bits, `out` would become 0xffffffff,
    // which is a real value in Universal.
    if (want != out) {
        EXPECT_EQ(alpha::code_of(a, static_cast<std::uint32_t>(want)), std::int64_t{code});
        EXPECT_EQ(asn1_alphabet_code_of(&a, static_cast<std::uint32_t>(want)), std::int64_t{code});
    }
}

// The value need not fit the alphabet's field: Numeric has 4 bits and is asked about 15, which
// fits, and about 48, which does not. Both must be answered with `out`.
void expect_no_char(const ASN1_Alphabet &a, std::uint32_t u, const std::string &what) {
    SCOPED_TRACE(what + " value " + std::to_string(u));
    EXPECT_EQ(alpha::code_of(a, u), out);
    EXPECT_EQ(asn1_alphabet_code_of(&a, u), out);
}

struct Char {
    std::uint32_t code;
    std::int64_t unit;  // `out` for a code outside the alphabet
};

// A record under test beside what it must hold: `width` is the octets per character in memory,
// `bits` the size of the UPER field, and `indexed` tells whether a value is the character's rank
// (1) or its own code (0). `count` has 64 bits because Universal holds 2^32 characters.
struct Case {
    const char *name;
    ASN1_Alphabet a;
    std::uint8_t width, bits, indexed;
    std::uint64_t count;
    std::vector<Char> chars;
    std::vector<std::uint32_t> no_char;  // UPER values that no character has
};

// The record returned may point into `codes` instead of holding a copy, so pass a vector that
// lives at least as long as the record, not a temporary. A refusal is reported as a test failure
// but does not stop the caller, since the fatal gtest assertions cannot be used in a function that
// returns a value.
ASN1_Alphabet from(const ASN1_Alphabet &base, const std::vector<std::uint32_t> &codes) {
    ASN1_Alphabet a{};
    EXPECT_EQ(asn1_alphabet_from(&a, &base, codes.data(), static_cast<std::uint32_t>(codes.size())), ASN1_ACCEPTED);
    return a;
}

// Both ends are included, and `lo` above `hi` gives an empty list. `hi` must stay below
// 0xffffffff, or `c` would wrap to 0 and the loop would not end.
std::vector<std::uint32_t> run(std::uint32_t lo, std::uint32_t hi) {
    std::vector<std::uint32_t> v;
    for (std::uint32_t c = lo; c <= hi; ++c) v.push_back(c);
    return v;
}

// FROM lists must outlive the records made of them.
const std::vector<std::uint32_t> upper = run('A', 'Z');
// In the notes below, N is the number of characters, b the smallest width with 2^b >= N, and v_max
// the largest code. Codes are sent as they are when v_max fits in b bits, otherwise the index is
// sent. Here N is 8 and b is 3, but '7' is 55, above 7, so the index is used.
const std::vector<std::uint32_t> octal = run('0', '7');
// One character needs no bits at all: b is 0 and its value is 0.
const std::vector<std::uint32_t> single_x = {'x'};
const std::vector<std::uint32_t> gaps = {'a', 'c', 'e', 'g'};                 // N 4, b 2, v_max 103: index
// Two bits hold at most 3, and v_max is 5, so the characters 0, 2, 5 get the values 0, 1, 2.
const std::vector<std::uint32_t> low_gaps = {0, 2, 5};                        // N 3, b 2, v_max 5: index
const std::vector<std::uint32_t> code_gaps = {1, 3};                          // N 2, b 1, v_max 3: index
// The largest code, 3, just fits in 2 bits, so the codes stay as values and leave a hole: 2 fits
// the field but belongs to no character.
const std::vector<std::uint32_t> spread = {0, 1, 3};                          // N 3, b 2, v_max 3: code
const std::vector<std::uint32_t> bmp_mix = {'A', 0x3b1, 0x4e00, 0xfffd};      // N 4, b 2: index
const std::vector<std::uint32_t> uni_mix = {'a', 0xe9, 0x1f600, 0x10ffff};    // N 4, b 2: index
const std::vector<std::uint32_t> digits_sp = {' ', '0', '1'};                 // Numeric FROM, N 3
const std::vector<std::uint32_t> printable_sub = {'\'', '(', ')', '+', 'A'};  // N 5, b 3: index

// The entries follow the field order of Case. Numeric shows the index rule: 11 characters need 4
// bits, '9' is 57 and does not fit, so space gets 0, '0' gets 1 and '9' gets 10. Printable has 74
// characters in 7 bits and 'z' is 122, so codes are kept and the gaps, such as '*', are values
// without a character. The records are built inside the calling test, so a refusal in from() is
// reported there.
std::vector<Case> cases() {
    return {
        {"IA5", alpha::ia5, 1, 7, 0, 128, {{0, 0}, {'A', 'A'}, {127, 127}, {128, out}, {255, out}}, {128, 200}},
        {"Visible", alpha::visible, 1, 7, 0, 95, {{32, 32}, {'~', '~'}, {31, out}, {127, out}, {0, out}}, {0, 31, 127}},
        {"Numeric",
         alpha::numeric,
         1,
         4,
         1,
         11,
         {{' ', 0}, {'0', 1}, {'5', 6}, {'9', 10}, {'!', out}, {'/', out}, {':', out}, {'A', out}},
         {11, 15, 48}},
        {"Printable",
         alpha::printable,
         1,
         7,
         0,
         74,
         {{' ', ' '},
          {'\'', '\''},
          {'?', '?'},
          {'A', 'A'},
          {'z', 'z'},
          {'!', out},
          {'"', out},
          {'*', out},
          {';', out},
          {'<', out},
          {'>', out},
          {'@', out},
          {'_', out},
          {'{', out},
          {0, out}},
         {'!', '*', '@', 123, 127}},
        {"BMP",
         alpha::bmp,
         2,
         16,
         0,
         65536,
         {{0, 0}, {0x7ff, 0x7ff}, {0x800, 0x800}, {0xffff, 0xffff}, {0x10000, out}},
         {0x10000, 0xffffffff}},
        {"Universal",
         alpha::universal,
         4,
         32,
         0,
         std::uint64_t{1} << 32,
         {{0, 0}, {0xffff, 0xffff}, {0x10000, 0x10000}, {0xffffffff, 0xffffffff}},
         {}},
        {"Visible FROM A..Z",
         from(alpha::visible, upper),
         1,
         5,
         1,
         26,
         {{'A', 0}, {'H', 7}, {'I', 8}, {'Z', 25}, {'@', out}, {'[', out}, {'a', out}},
         {26, 31}},
        {"IA5 FROM 0..7", from(alpha::ia5, octal), 1, 3, 1, 8, {{'0', 0}, {'7', 7}, {'8', out}, {'/', out}}, {8}},
        {"IA5 FROM x", from(alpha::ia5, single_x), 1, 0, 1, 1, {{'x', 0}, {'y', out}, {'w', out}, {0, out}}, {1}},
        {"IA5 FROM a c e g",
         from(alpha::ia5, gaps),
         1,
         2,
         1,
         4,
         {{'a', 0}, {'c', 1}, {'e', 2}, {'g', 3}, {'b', out}, {'d', out}, {'h', out}, {'`', out}},
         {4}},
        {"IA5 FROM 0 2 5", from(alpha::ia5, low_gaps), 1, 2, 1, 3, {{0, 0}, {2, 1}, {5, 2}, {1, out}, {3, out}}, {3}},
        {"IA5 FROM 1 3", from(alpha::ia5, code_gaps), 1, 1, 1, 2, {{1, 0}, {3, 1}, {0, out}, {2, out}}, {2}},
        {"IA5 FROM 0 1 3", from(alpha::ia5, spread), 1, 2, 0, 3, {{0, 0}, {1, 1}, {3, 3}, {2, out}}, {2}},
        {"Numeric FROM space 0 1",
         from(alpha::numeric, digits_sp),
         1,
         2,
         1,
         3,
         {{' ', 0}, {'0', 1}, {'1', 2}, {'2', out}},
         {3}},
        {"Printable FROM ' ( ) + A",
         from(alpha::printable, printable_sub),
         1,
         3,
         1,
         5,
         {{'\'', 0}, {'(', 1}, {')', 2}, {'+', 3}, {'A', 4}, {'*', out}, {',', out}},
         {5, 7}},
        {"BMP FROM 4 characters",
         from(alpha::bmp, bmp_mix),
         2,
         2,
         1,
         4,
         {{'A', 0}, {0x3b1, 1}, {0x4e00, 2}, {0xfffd, 3}, {0x3b2, out}, {0xffff, out}},
         {4}},
        {"Universal FROM 4 characters",
         from(alpha::universal, uni_mix),
         4,
         2,
         1,
         4,
         {{'a', 0}, {0xe9, 1}, {0x1f600, 2}, {0x10ffff, 3}, {0x110000, out}, {0xffffffff, out}},
         {4}},
    };
}

TEST(Alphabet, BitsIndexAndUnitsBothWays) {
    for (const Case &c : cases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a.width, c.width);
        EXPECT_EQ(c.a.bits, c.bits);
        EXPECT_EQ(c.a.indexed, c.indexed);
        EXPECT_EQ(c.a.count, c.count);
        for (const Char &ch : c.chars) expect_unit(c.a, ch.code, ch.unit, c.name);
        for (std::uint32_t u : c.no_char) expect_no_char(c.a, u, c.name);
    }
}

// Every character of the small alphabets, both ways: the units are 0..N-1 in order when
// indexed, and the values fit the UPER field.
TEST(Alphabet, SmallAlphabetsMapEveryCharacter) {
    for (const Case &c : cases()) {
        // Skipping the wide alphabets also keeps the shift `1u << c.a.bits` further down valid,
        // since Universal's 32 bits would shift by the full width of the type.
        if (c.a.hi > 255) continue;  // the scan below covers codes 0..255
        SCOPED_TRACE(c.name);
        // Counts the members found so far, which is also the index the next member must have when
        // the alphabet is indexed.
        std::int64_t seen = 0;
        for (std::uint32_t code = 0; code < 256; ++code) {
            const std::int64_t u = alpha::unit(c.a, code);
            if (u == out) continue;
            if (c.a.indexed) {
                EXPECT_EQ(u, seen);
            }
            // With 0 bits the limit is 1, so the single character may only have the value 0.
            EXPECT_LT(u, std::int64_t{1} << c.a.bits);
            EXPECT_EQ(alpha::code_of(c.a, static_cast<std::uint32_t>(u)), std::int64_t{code});
            ++seen;
        }
        EXPECT_EQ(static_cast<std::uint64_t>(seen), c.count);
        // Walks every pattern the field can hold, used or not. For Numeric that is 0 to 15, where
        // 11 to 15 yield `out` and are passed over; a pattern that does yield a character must be
        // that character's own value, so two patterns cannot share one.
        for (std::uint32_t u = 0; u < (1u << c.a.bits); ++u) {
            const std::int64_t code = alpha::code_of(c.a, u);
            if (code != out) {
                EXPECT_EQ(alpha::unit(c.a, static_cast<std::uint32_t>(code)), std::int64_t{u});
            }
        }
    }
}

// The C objects hold the same alphabets as the C++ constants.
TEST(Alphabet, CObjectsMatchTheConstants) {
    // The records are compared field by field through pointers, with the list contents compared in
    // place of the list addresses.
    const std::pair<const ASN1_Alphabet *, const ASN1_Alphabet *> pairs[] = {
        {&asn1_alphabet_ia5, &alpha::ia5},         {&asn1_alphabet_visible, &alpha::visible},
        {&asn1_alphabet_numeric, &alpha::numeric}, {&asn1_alphabet_printable, &alpha::printable},
        {&asn1_alphabet_bmp, &alpha::bmp},         {&asn1_alphabet_universal, &alpha::universal}};
    for (const auto &[c, cpp] : pairs) {
        EXPECT_EQ(c->count, cpp->count);
        // The lists may be two copies where the library is a shared object.
        ASSERT_EQ(c->codes == nullptr, cpp->codes == nullptr);
        // The test on `c->codes` makes a record without a list skip the loop, whatever its count.
        // The fatal check above ensures that the other side has a list whenever this one does.
        for (std::uint64_t i = 0; c->codes != nullptr && i < c->count; ++i) EXPECT_EQ(c->codes[i], cpp->codes[i]);
        EXPECT_EQ(c->lo, cpp->lo);
        EXPECT_EQ(c->hi, cpp->hi);
        EXPECT_EQ(c->width, cpp->width);
        EXPECT_EQ(c->bits, cpp->bits);
        EXPECT_EQ(c->indexed, cpp->indexed);
    }
}

// A run of codes becomes a range (no list kept); scattered codes refer to the caller's list.
TEST(Alphabet, FromKeepsARunAsARange) {
    const ASN1_Alphabet r = from(alpha::visible, upper);
    EXPECT_EQ(r.codes, nullptr);
    EXPECT_EQ(r.lo, std::uint32_t{'A'});
    EXPECT_EQ(r.hi, std::uint32_t{'Z'});
    const ASN1_Alphabet l = from(alpha::ia5, gaps);
    // Comparing addresses shows that the list is borrowed and not copied, which is why the lists
    // must outlive their records.
    EXPECT_EQ(l.codes, gaps.data());
    // FROM on FROM narrows further.
    const std::vector<std::uint32_t> ce = {'c', 'e'};
    // The base here is itself a record with a list. Indexes are numbered afresh: 'e' is 2 in `l`
    // but 1 in `n`, where two characters need one bit.
    const ASN1_Alphabet n = from(l, ce);
    EXPECT_EQ(n.count, 2u);
    EXPECT_EQ(n.bits, 1);
    EXPECT_EQ(alpha::unit(n, 'e'), 1);
}

TEST(Alphabet, FromRefusesAndLeavesTheRecord) {
    const std::vector<std::uint32_t> ok = {'A', 'B'};
    struct Bad {
        const char *why;
        const ASN1_Alphabet *base;
        std::vector<std::uint32_t> codes;
    } bad[] = {
        {"unsorted", &alpha::ia5, {'B', 'A'}},
        {"duplicate", &alpha::ia5, {'A', 'A', 'B'}},
        {"outside IA5", &alpha::ia5, {'A', 128}},
        {"outside Visible", &alpha::visible, {31, 'A'}},
        {"outside Numeric", &alpha::numeric, {'0', 'A'}},
        {"outside Printable", &alpha::printable, {'A', '*'}},
        {"outside BMP", &alpha::bmp, {'A', 0x10000}},
        {"outside a FROM", &alpha::numeric, {' ', '!'}},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.why);
        // Starts from a filled record, so that a refused call which wrote to it would show up in
        // the fields compared below.
        ASN1_Alphabet a = alpha::bmp;
        EXPECT_EQ(asn1_alphabet_from(&a, b.base, b.codes.data(), static_cast<std::uint32_t>(b.codes.size())),
                  ASN1_ARGUMENT);
        EXPECT_EQ(a.count, alpha::bmp.count);
        EXPECT_EQ(a.codes, nullptr);
        EXPECT_EQ(a.hi, 0xffffu);
        EXPECT_EQ(a.width, 2);
    }
    // `ok` is an acceptable list for IA5, so each call below is refused for its one bad argument:
    // a zero count, a null list, a null base or a null result. The first three share this record,
    // and the check of `hi` at the end covers them together.
    ASN1_Alphabet a = alpha::bmp;
    EXPECT_EQ(asn1_alphabet_from(&a, &alpha::ia5, ok.data(), 0), ASN1_ARGUMENT);  // empty
    EXPECT_EQ(asn1_alphabet_from(&a, &alpha::ia5, nullptr, 2), ASN1_ARGUMENT);
    EXPECT_EQ(asn1_alphabet_from(&a, nullptr, ok.data(), 2), ASN1_ARGUMENT);
    EXPECT_EQ(asn1_alphabet_from(nullptr, &alpha::ia5, ok.data(), 2), ASN1_ARGUMENT);
    EXPECT_EQ(a.hi, 0xffffu);
}

// Characters are read from memory at the alphabet's width, in native order.
TEST(Alphabet, CharactersInMemory) {
    // The octet 0xff checks that narrow characters are read as unsigned: sign extension would give
    // 0xffffffff instead of 255.
    const unsigned char narrow[] = {'0', 0xff, 'z'};
    const std::uint16_t bmp[] = {0x48, 0x4e00, 0xffff};
    const std::uint32_t uni[] = {0x48, 0x1f600, 0xffffffff};
    EXPECT_EQ(alpha::char_at(narrow, 1, 1), 0xffu);
    // The last argument counts characters, not octets: index 1 at width 2 reads the third and
    // fourth octets.
    EXPECT_EQ(alpha::char_at(bmp, 2, 1), 0x4e00u);
    EXPECT_EQ(alpha::char_at(uni, 4, 2), 0xffffffffu);
    // The result is the index of the first character outside the alphabet, or the length when
    // there is none. Here 0xff at index 1 is outside IA5; in the next call 1 is the length, as the
    // only character read, '0', is Numeric.
    EXPECT_EQ(alpha::first_outside(alpha::ia5, narrow, 3), 1u);
    EXPECT_EQ(alpha::first_outside(alpha::numeric, narrow, 1), 1u);
    EXPECT_EQ(alpha::first_outside(alpha::bmp, bmp, 3), 3u);
    const ASN1_Alphabet some = from(alpha::universal, uni_mix);
    // 0x48 is not among the four listed characters, so the search stops at index 0, although
    // 0x1f600 after it is a member.
    EXPECT_EQ(alpha::first_outside(some, uni, 3), 0u);
    EXPECT_EQ(alpha::first_outside(alpha::universal, uni, 3), 3u);
}

}  // namespace
