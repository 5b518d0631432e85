// test_jer_hand.cpp - the JER printers generated for the hand-built module SupportHand
// (hand_models.hpp): the JSON of each kind of type, and the snprintf-like contract.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SupportHand.h"

namespace {

// The buffer is filled with '#' first, so strlen agrees with the returned length only if the
// printer put its terminator exactly at buf[n]. The string is built from n and not from the
// terminator.
template <class T>
std::string jer(size_t (*print)(const T *, char *, size_t), const T &v) {
    char buf[1024];
    std::memset(buf, '#', sizeof buf);
    const size_t n = print(&v, buf, sizeof buf);
    EXPECT_LT(n, sizeof buf);
    EXPECT_EQ(std::strlen(buf), n);
    return std::string(buf, n);
}

// Init leaves bits, wide, univ and text absent and gives flags its fixed count of 12, so neither
// is set here. The value prints as the shortest expected text of the table below, and the size
// test reuses it.
SupportHand_Msg sample_msg() {
    SupportHand_Msg m;
    SupportHand_Msg_init(&m);
    m.id = 100;
    m.body.count = 2;
    m.body.data[0] = 0x01;
    m.body.data[1] = 0xff;
    // Twelve bits take the whole first octet and the high half of the second: 0xa3 0x1f prints as
    // A310.
    m.flags.bits[0] = 0xa3;
    m.flags.bits[1] = 0x1f;  // the 4 bits past the 12 are printed as 0
    m.name.count = 3;
    // The quote inside the name makes the printer escape it. The count is 3, with no terminator
    // copied.
    std::memcpy(m.name.data, "a\"b", 3);
    m.pick.choice = SupportHand_Pick_CHOICE_q;
    m.pick.value.q.z = true;
    return m;
}

}  // namespace

TEST(JerHand, EveryKindOfType) {
    // Each row builds its value inside print, so nothing is shared between rows, and what names
    // the row when a comparison fails.
    struct Case {
        const char *what;
        std::function<std::string()> print;
        const char *json;
    };
    const std::vector<Case> cases = {
        {"SEQUENCE, optional components absent", [] { return jer(SupportHand_Msg_print_jer, sample_msg()); },
         "{\"id\":100,\"body\":\"01FF\",\"flags\":\"A310\",\"name\":\"a\\\"b\",\"pick\":{\"q\":{\"z\":true}}}"},
        {"SEQUENCE, optional components present",
         [] {
             SupportHand_Msg m = sample_msg();
             // Setting the contents is not enough: a component is printed only when its has_ flag
             // is true.
             m.has_bits = true;
             m.bits_.count = 3;
             // 0xbf is 1011 1111. The first three bits, 101, are kept and the rest cleared, giving
             // A0. The length is printed beside the value because A0 alone does not tell how many
             // bits count.
             m.bits_.bits[0] = 0xbf;
             m.has_wide = true;
             m.wide.count = 2;
             m.wide.data[0] = 'H';
             m.wide.data[1] = 0x20ac;
             m.has_univ = true;
             m.univ.count = 1;
             // This is above 0xffff, so it needs a surrogate pair: 0x1f600 - 0x10000 = 0xf600,
             // whose upper ten bits 0x3d give d83d and whose lower ten bits 0x200 give de00.
             m.univ.data[0] = 0x1f600;
             m.has_text = true;
             m.text.count = 3;
             // The two octets of the UTF-8 character pass through unchanged, while the newline
             // becomes a backslash and n.
             std::memcpy(m.text.data, "\xc3\xa9\n", 3);
             m.pick.choice = SupportHand_Pick_CHOICE_e;
             m.pick.value.e = SupportHand_Color_blue;
             return jer(SupportHand_Msg_print_jer, m);
         },
         "{\"id\":100,\"body\":\"01FF\",\"flags\":\"A310\",\"bits\":{\"value\":\"A0\",\"length\":3},\"name\":"
         "\"a\\\"b\","
         "\"wide\":\"H\\u20ac\",\"univ\":\"\\ud83d\\ude00\",\"text\":\"\xc3\xa9\\n\",\"pick\":{\"e\":\"blue\"}}"},
        {"DEFAULT components are printed with the value they hold, NULL as null",
         [] {
             SupportHand_Rec r;
             SupportHand_Rec_init(&r);
             // Only a is set: c and e print the defaults that init stored, and b, which is
             // optional, is left out.
             r.a = 1;
             return jer(SupportHand_Rec_print_jer, r);
         },
         "{\"a\":1,\"c\":\"x\",\"d\":null,\"e\":7}"},
        {"value assignment", [] { return jer(SupportHand_Rec_print_jer, SupportHand_defaultRec); },
         "{\"a\":5,\"c\":\"hi\",\"d\":null,\"e\":7}"},
        {"additions are members of the object, the group without nesting",
         [] {
             SupportHand_Ext x;
             SupportHand_Ext_init(&x);
             x.a = 1;
             x.has_c = true;
             x.c = 7;
             x.has_d = true;
             x.d = false;
             x.unknown.size = 3;  // unknown additions are left out
             return jer(SupportHand_Ext_print_jer, x);
         },
         "{\"a\":1,\"c\":7,\"d\":false}"},
        {"SEQUENCE OF", [] { return jer(SupportHand_Speeds_print_jer, SupportHand_ids); }, "[1,2,3]"},
        {"SEQUENCE OF SEQUENCE",
         [] {
             SupportHand_Recs rs;
             SupportHand_Recs_init(&rs);
             // Only the middle element gets b. It prints as false, which shows that presence
             // decides and not the value.
             rs.items[1].has_b = true;
             return jer(SupportHand_Recs_print_jer, rs);
         },
         "[{\"a\":0,\"c\":\"x\",\"d\":null,\"e\":7},{\"a\":0,\"b\":false,\"c\":\"x\",\"d\":null,\"e\":7},"
         "{\"a\":0,\"c\":\"x\",\"d\":null,\"e\":7}]"},
        {"empty SEQUENCE OF",
         [] {
             SupportHand_Speeds s;
             SupportHand_Speeds_init(&s);
             return jer(SupportHand_Speeds_print_jer, s);
         },
         "[]"},
        {"CHOICE of a string", [] { return jer(SupportHand_Pick_print_jer, SupportHand_chosen); }, "{\"s\":\"ab\"}"},
        {"CHOICE of NULL",
         [] {
             SupportHand_Pick p;
             SupportHand_Pick_init(&p);
             p.choice = SupportHand_Pick_CHOICE_n;
             return jer(SupportHand_Pick_print_jer, p);
         },
         "{\"n\":null}"},
        {"CHOICE with no alternative, or an unknown one",
         [] {
             SupportHand_Pick p;
             SupportHand_Pick_init(&p);
             // After init no alternative is chosen, which prints the same empty object as the
             // unknown choice below.
             std::string both = jer(SupportHand_Pick_print_jer, p);
             p.choice = SupportHand_Pick_CHOICE_UNKNOWN;
             return both + jer(SupportHand_Pick_print_jer, p);
         },
         "{}{}"},
        {"ENUMERATED, an addition item and an unknown one",
         [] {
             SupportHand_Level l = SupportHand_Level_top;
             std::string both = jer(SupportHand_Level_print_jer, l);
             // An unknown item has no name to print, so the result is null without quotes.
             l = SupportHand_Level_UNKNOWN;
             return both + jer(SupportHand_Level_print_jer, l);
         },
         "\"top\"null"},
        {"INTEGER extremes",
         [] {
             // The magnitude of INT64_MIN does not fit in int64_t, so a printer cannot simply
             // negate it and print the digits.
             const SupportHand_Wide64 lo = INT64_MIN;
             const SupportHand_Delta d = -131071;
             return jer(SupportHand_Wide64_print_jer, lo) + " " + jer(SupportHand_Delta_print_jer, d);
         },
         "-9223372036854775808 -131071"},
        {"empty SEQUENCE",
         [] {
             SupportHand_Empty e;
             SupportHand_Empty_init(&e);
             return jer(SupportHand_Empty_print_jer, e);
         },
         "{}"},
        {"a count above the capacity prints only what the value can hold",
         [] {
             SupportHand_Data d;
             SupportHand_Data_init(&d);
             // The expected text has 16 hex digits, so eight octets are printed however large the
             // count is. They are zero from init.
             d.count = 1000;
             return jer(SupportHand_Data_print_jer, d);
         },
         "\"0000000000000000\""},
    };
    for (const Case &c : cases) EXPECT_EQ(c.print(), c.json) << c.what;
}

TEST(JerHand, CutToTheSizeAndTheWholeLengthReturned) {
    const SupportHand_Msg m = sample_msg();
    const std::string whole = jer(SupportHand_Msg_print_jer, m);
    // The sizes run from no room at all, through whole.size(), where the terminator costs the last
    // character, to whole.size() + 1, the first size that holds everything.
    for (size_t size = 0; size <= whole.size() + 1; ++size) {
        // Four extra octets after the size given to the printer show any write past it.
        std::vector<char> buf(size + 4, '#');
        EXPECT_EQ(SupportHand_Msg_print_jer(&m, buf.data(), size), whole.size());
        for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << size;
        // With size 0 not even a terminator may be written, and size - 1 below would wrap round.
        if (size == 0) continue;
        // One octet goes to the terminator: size 5 keeps the four characters {"id and puts the
        // terminator in buf[4].
        const size_t kept = std::min(size - 1, whole.size());
        EXPECT_EQ(std::string(buf.data(), kept), whole.substr(0, kept));
        EXPECT_EQ(buf[kept], '\0');
    }
    // A null buffer with size 0 is allowed and still gives the length, so a caller can measure
    // before allocating.
    EXPECT_EQ(SupportHand_Msg_print_jer(&m, nullptr, 0), whole.size());
}
