// test_support_modules.cpp - support functions and JER printers across modules: SupportUse
// holds SupportHand's types (and an alias of one, which holds SupportHand's inline types).
// Built three times: the modules compiled apart, and as one unit in either order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SupportHand.h"
#include "SupportUse.h"

namespace {

template <class T>
std::string jer(size_t (*print)(const T *, char *, size_t), const T &v) {
    char buf[512];
    const size_t n = print(&v, buf, sizeof buf);
    EXPECT_LT(n, sizeof buf);
    return std::string(buf);
}

}  // namespace

TEST(SupportModules, DefaultsChecksAndJsonAcrossModules) {
    SupportUse_Wrap w;
    std::memset(&w, 0x11, sizeof w);
    SupportUse_Wrap_init(&w);
    // x Rec DEFAULT { a 3, d NULL }: SupportHand's defaults inside it too
    EXPECT_EQ(w.x.a, 3);
    ASSERT_EQ(w.x.c.count, 1u);
    EXPECT_EQ(w.x.c.data[0], 'x');
    EXPECT_EQ(w.x.e, 7);
    EXPECT_EQ(std::string(w.n.data, w.n.count), "dflt");
    EXPECT_EQ(w.r.e, 7);  // a component of another module's type is initialised by that type's init
    EXPECT_EQ(w.p.choice, SupportHand_Pick_CHOICE_NONE);

    EXPECT_TRUE(SupportUse_Wrap_equal(&w, &w));
    EXPECT_EQ(SupportUse_Wrap_check(&w, nullptr), ASN1_ACCEPTED);
    ASN1_Error err;
    w.r.c.count = 5;
    EXPECT_EQ(SupportUse_Wrap_check(&w, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "r.c");
    EXPECT_STREQ(err.text, "size 5 above the capacity 4");
    w.r.c.count = 0;
    w.has_p = true;
    EXPECT_EQ(SupportUse_Wrap_check(&w, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "p");
    w.p.choice = SupportHand_Pick_CHOICE_i;
    w.p.value.i = 200;
    w.speeds.count = 3;
    EXPECT_EQ(SupportUse_Wrap_check(&w, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "speeds");
    EXPECT_STREQ(err.text, "size 3 above the capacity 2");

    EXPECT_EQ(jer(SupportUse_Wrap_print_jer, SupportUse_wrapped),
              "{\"r\":{\"a\":1,\"c\":\"x\",\"d\":null,\"e\":7},\"speeds\":[7],"
              "\"x\":{\"a\":3,\"c\":\"x\",\"d\":null,\"e\":7},\"n\":\"dflt\"}");
    SupportUse_Wrap other = SupportUse_wrapped;
    EXPECT_TRUE(SupportUse_Wrap_equal(&other, &SupportUse_wrapped));
    other.x.c.data[0] = 'y';
    EXPECT_FALSE(SupportUse_Wrap_equal(&other, &SupportUse_wrapped));
}

// Alias ::= Rec is a type of SupportUse made of SupportHand's inline types.
TEST(SupportModules, AliasOfAnotherModulesType) {
    SupportUse_Alias a;
    SupportUse_Alias_init(&a);
    EXPECT_EQ(a.e, 7);
    ASSERT_EQ(a.c.count, 1u);
    EXPECT_EQ(SupportUse_Alias_check(&a, nullptr), ASN1_ACCEPTED);
    SupportUse_Alias b = a;
    EXPECT_TRUE(SupportUse_Alias_equal(&a, &b));
    b.e = 10;
    EXPECT_FALSE(SupportUse_Alias_equal(&a, &b));
    ASN1_Error err;
    EXPECT_EQ(SupportUse_Alias_check(&b, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "e");
    EXPECT_STREQ(err.text, "10 outside 0..9");
    EXPECT_EQ(jer(SupportUse_Alias_print_jer, a), "{\"a\":0,\"c\":\"x\",\"d\":null,\"e\":7}");

    // Limited ::= Speed (0..99): the refined range is the one checked
    SupportUse_Limited l = 99;
    EXPECT_EQ(SupportUse_Limited_check(&l, nullptr), ASN1_ACCEPTED);
    l = 100;
    EXPECT_EQ(SupportUse_Limited_check(&l, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.text, "100 outside 0..99");
}

// Value assignments of every form, of types of another module, with their JSON.
TEST(SupportModules, ValueAssignmentsOfEachForm) {
    struct Case {
        const char *name;
        std::string json;
        const char *expected;
        bool valid;
    };
    const Case cases[] = {
        {"pattern", jer(SupportHand_Flags_print_jer, SupportUse_pattern), "\"A310\"",
         SupportHand_Flags_check(&SupportUse_pattern, nullptr) == ASN1_ACCEPTED},
        {"short", jer(SupportHand_Bits_print_jer, SupportUse_short), "{\"value\":\"A0\",\"length\":3}",
         SupportHand_Bits_check(&SupportUse_short, nullptr) == ASN1_ACCEPTED},
        {"blob", jer(SupportHand_Data_print_jer, SupportUse_blob), "\"0102FE\"",
         SupportHand_Data_check(&SupportUse_blob, nullptr) == ASN1_ACCEPTED},
        {"shade", jer(SupportHand_Color_print_jer, SupportUse_shade), "\"blue\"",
         SupportHand_Color_check(&SupportUse_shade, nullptr) == ASN1_ACCEPTED},
        {"levels", jer(SupportHand_Loose_print_jer, SupportUse_levels), "[\"high\",\"top\"]",
         SupportHand_Loose_check(&SupportUse_levels, nullptr) == ASN1_ACCEPTED},
        {"picked", jer(SupportHand_Pick_print_jer, SupportUse_picked), "{\"q\":{\"z\":true}}",
         SupportHand_Pick_check(&SupportUse_picked, nullptr) == ASN1_ACCEPTED},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.json, c.expected) << c.name;
        EXPECT_TRUE(c.valid) << c.name;
    }
    EXPECT_TRUE(SupportUse_yes);
    // note Msg ::= { id 1, body BOOLEAN : TRUE, flags '101000110001'B, name "n", pick n : NULL }
    EXPECT_EQ(SupportUse_note.id, 1);
    EXPECT_EQ(SupportUse_note.flags.count, 12u);
    EXPECT_EQ(SupportUse_note.pick.choice, SupportHand_Pick_CHOICE_n);
    EXPECT_FALSE(SupportUse_note.has_bits || SupportUse_note.has_text);
    EXPECT_EQ(SupportUse_pattern.count, 12u);
    EXPECT_EQ(SupportUse_short.count, 3u);
}

// FROM on BMPString and UniversalString: the alphabet is checked on their wide codes.
TEST(SupportModules, AlphabetsOfWideStrings) {
    struct Case {
        std::u32string s;
        bool caps_ok, lower_ok;
    };
    const Case cases[] = {
        {U"AZ", true, false},       {U"a_z", false, true},           {U"", true, false},
        {U"A\u0391", false, false}, {U"ab\U0001F600", false, false}, {U"abcd", false, false},
    };
    for (const Case &c : cases) {
        SupportUse_Caps caps;
        SupportUse_Lower lower;
        SupportUse_Caps_init(&caps);
        SupportUse_Lower_init(&lower);
        caps.count = lower.count = static_cast<uint32_t>(c.s.size());
        for (std::size_t i = 0; i < c.s.size(); ++i) {
            caps.data[i % 4] = static_cast<uint16_t>(c.s[i]);
            lower.data[i % 3] = static_cast<uint32_t>(c.s[i]);
        }
        EXPECT_EQ(SupportUse_Caps_check(&caps, nullptr) == ASN1_ACCEPTED, c.caps_ok) << c.s.size();
        EXPECT_EQ(SupportUse_Lower_check(&lower, nullptr) == ASN1_ACCEPTED, c.lower_ok) << c.s.size();
    }
    SupportUse_Caps caps;
    SupportUse_Caps_init(&caps);
    caps.count = 2;
    caps.data[0] = 'Q';
    caps.data[1] = 0x391;
    ASN1_Error err;
    EXPECT_EQ(SupportUse_Caps_check(&caps, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "[1]");
    EXPECT_STREQ(err.text, "character 0x391 not permitted");
}
