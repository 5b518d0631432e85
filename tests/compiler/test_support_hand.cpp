// test_support_hand.cpp - the support functions generated for the hand-built module
// SupportHand (hand_models.hpp): init, equal, check, DEFAULT constants, value assignments.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "SupportHand.h"

namespace {

// Stores the characters without a terminator. The text must fit the capacity of 8, which is not
// checked here.
void set_chars(SupportHand_Name &n, const char *s) {
    n.count = static_cast<uint32_t>(std::strlen(s));
    std::memcpy(n.data, s, n.count);
}

// A valid Msg with every optional component present.
SupportHand_Msg valid_msg() {
    // Init supplies the flags count of 12 and the cleared flags. The tests rely on two calls
    // giving equal values and on check accepting the result, so a change here must keep both true.
    SupportHand_Msg m;
    SupportHand_Msg_init(&m);
    m.id = 100;
    m.body.count = 2;
    m.body.data[0] = 0x01;
    m.body.data[1] = 0xff;
    m.flags.bits[0] = 0xa3;
    // Only the high half of this octet belongs to the 12 bits. The low half is zero here, and the
    // equality test fills it to show that it is ignored.
    m.flags.bits[1] = 0x10;
    m.has_bits = true;
    m.bits_.count = 3;
    // The three bits are 101, followed by zeros.
    m.bits_.bits[0] = 0xa0;
    set_chars(m.name, "abc");
    m.has_wide = true;
    m.wide.count = 2;
    m.wide.data[0] = 0x48;
    m.wide.data[1] = 0x20ac;
    m.has_univ = true;
    m.univ.count = 1;
    m.univ.data[0] = 0x1f600;
    m.has_text = true;
    // Three octets but two characters: h takes one octet and the accented letter two. The count is
    // in octets, while the SIZE constraint is in characters.
    m.text.count = 3;
    std::memcpy(m.text.data, "h\xc3\xa9", 3);
    m.pick.choice = SupportHand_Pick_CHOICE_q;
    m.pick.value.q.z = true;
    return m;
}

}  // namespace

TEST(SupportInit, ZeroWithDefaultsFixedCountsAndNoAlternative) {
    SupportHand_Recs rs;
    // The storage is filled with a nonzero pattern first, so a field that init forgot would keep
    // 0x5a and not be zero by luck.
    std::memset(&rs, 0x5a, sizeof rs);
    SupportHand_Recs_init(&rs);
    ASSERT_EQ(rs.count, 3u);  // SIZE (3): the fixed count, each element at its defaults
    // The loop covers the whole array, which is right because its three elements are all in use.
    for (const SupportHand_Rec &r : rs.items) {
        EXPECT_EQ(r.a, 0);
        EXPECT_FALSE(r.has_b);
        // The count is asserted before data[0] is read, so the character compared is one the value
        // really holds.
        ASSERT_EQ(r.c.count, 1u);
        EXPECT_EQ(r.c.data[0], 'x');
        EXPECT_EQ(r.e, 7);
    }
    SupportHand_Msg m;
    std::memset(&m, 0x5a, sizeof m);
    SupportHand_Msg_init(&m);
    EXPECT_EQ(m.flags.count, 12u);  // BIT STRING (SIZE (12))
    EXPECT_EQ(m.flags.bits[0], 0);
    EXPECT_EQ(m.bits_.count, 0u);
    // One expectation covers the four flags and fails if any of them is set.
    EXPECT_FALSE(m.has_bits || m.has_wide || m.has_univ || m.has_text);
    EXPECT_EQ(m.pick.choice, SupportHand_Pick_CHOICE_NONE);
    SupportHand_Ext x;
    std::memset(&x, 0x5a, sizeof x);
    SupportHand_Ext_init(&x);
    EXPECT_FALSE(x.has_b || x.has_c || x.has_d);
    EXPECT_EQ(x.unknown.size, 0u);
    SupportHand_Id id;
    // Only the fixed count is examined here, so this value is not filled with a pattern
    // beforehand.
    SupportHand_Id_init(&id);
    EXPECT_EQ(id.count, 4u);  // OCTET STRING (SIZE (4))
}

TEST(SupportValues, AssignmentsHoldTheirValues) {
    EXPECT_EQ(SupportHand_maxSpeed, 100);
    // defaultRec ::= { a 5, c "hi", d NULL }: b absent, e at its default
    EXPECT_EQ(SupportHand_defaultRec.a, 5);
    EXPECT_FALSE(SupportHand_defaultRec.has_b);
    ASSERT_EQ(SupportHand_defaultRec.c.count, 2u);
    // The length is given explicitly because the stored characters are not promised to have a
    // terminator.
    EXPECT_EQ(std::string(SupportHand_defaultRec.c.data, 2), "hi");
    EXPECT_EQ(SupportHand_defaultRec.e, 7);
    // a UTF8String counts octets
    ASSERT_EQ(SupportHand_greeting.count, 6u);
    // The six octets are one for h, two for the accented letter and three for the euro sign.
    EXPECT_EQ(std::memcmp(SupportHand_greeting.data, "h\xc3\xa9\xe2\x82\xac", 6), 0);
    ASSERT_EQ(SupportHand_chosen.choice, SupportHand_Pick_CHOICE_s);
    EXPECT_EQ(std::string(SupportHand_chosen.value.s.data, SupportHand_chosen.value.s.count), "ab");
    ASSERT_EQ(SupportHand_ids.count, 3u);
    EXPECT_EQ(SupportHand_ids.items[2], 3);
    for (const auto *v : {&SupportHand_defaultRec}) EXPECT_EQ(SupportHand_Rec_check(v, nullptr), ASN1_ACCEPTED);
    EXPECT_EQ(SupportHand_Pick_check(&SupportHand_chosen, nullptr), ASN1_ACCEPTED);
    // The constant passes because its size is counted in characters: three, within 0..4, although
    // it has six octets.
    EXPECT_EQ(SupportHand_Text_check(&SupportHand_greeting, nullptr), ASN1_ACCEPTED);
}

// Equality looks at what the value holds and at nothing else: each change either makes the
// values differ or touches storage the value does not use.
TEST(SupportEqual, HeldFieldsOnly) {
    // The change is applied to one of two equal values, and equal says whether they must still
    // match afterwards.
    struct Case {
        const char *what;
        std::function<void(SupportHand_Msg &)> change;
        bool equal;
    };
    // Rows come in pairs around each limit. With bits_.count at 3, 0xbf still begins with 101 like
    // 0xa0 and stays equal, while 0x80 begins with 100 and differs. With body.count at 2, data[1]
    // matters and data[2] does not.
    const std::vector<Case> cases = {
        {"nothing", [](SupportHand_Msg &) {}, true},
        {"integer", [](SupportHand_Msg &m) { m.id = 101; }, false},
        {"open type octet", [](SupportHand_Msg &m) { m.body.data[1] = 0xfe; }, false},
        {"open type octet past count", [](SupportHand_Msg &m) { m.body.data[2] = 0x77; }, true},
        {"open type count", [](SupportHand_Msg &m) { m.body.count = 1; }, false},
        {"fixed bits", [](SupportHand_Msg &m) { m.flags.bits[1] = 0x20; }, false},
        {"padding after 12 bits", [](SupportHand_Msg &m) { m.flags.bits[1] = 0x1f; }, true},
        {"bit 2 of 3", [](SupportHand_Msg &m) { m.bits_.bits[0] = 0x80; }, false},
        {"bits past the count", [](SupportHand_Msg &m) { m.bits_.bits[0] = 0xbf; }, true},
        {"bit count", [](SupportHand_Msg &m) { m.bits_.count = 4; }, false},
        {"absent optional's contents",
         [](SupportHand_Msg &m) {
             // Only one of the two values loses the component, so presence alone makes them
             // differ. The count of 9 is then unused storage.
             m.has_bits = false;
             m.bits_.count = 9;
         },
         false},
        {"characters", [](SupportHand_Msg &m) { m.name.data[2] = 'd'; }, false},
        {"characters past count", [](SupportHand_Msg &m) { m.name.data[5] = 'z'; }, true},
        {"BMP character", [](SupportHand_Msg &m) { m.wide.data[1] = 0x20ad; }, false},
        {"universal character", [](SupportHand_Msg &m) { m.univ.data[0] = 0x1f601; }, false},
        {"UTF-8 octet", [](SupportHand_Msg &m) { m.text.data[2] = '\xa8'; }, false},
        {"presence", [](SupportHand_Msg &m) { m.has_text = false; }, false},
        {"chosen alternative's value", [](SupportHand_Msg &m) { m.pick.value.q.z = false; }, false},
        {"alternative", [](SupportHand_Msg &m) { m.pick.choice = SupportHand_Pick_CHOICE_n; }, false},
    };
    for (const Case &c : cases) {
        // Both values are built anew for each row, so no change carries over to the next.
        const SupportHand_Msg a = valid_msg();
        SupportHand_Msg b = valid_msg();
        c.change(b);
        EXPECT_EQ(SupportHand_Msg_equal(&a, &b), c.equal) << c.what;
        // Asked both ways round, because the answer must not depend on which value has the change.
        EXPECT_EQ(SupportHand_Msg_equal(&b, &a), c.equal) << c.what;
    }
    // an absent optional component is not compared; nor are alternatives not chosen
    SupportHand_Msg a = valid_msg(), b = valid_msg();
    a.has_wide = b.has_wide = false;
    // The other value still holds 0x48 here, so the two would differ if absent contents were
    // compared.
    b.wide.data[0] = 0x49;
    EXPECT_TRUE(SupportHand_Msg_equal(&a, &b));
    SupportHand_Pick p, q;
    SupportHand_Pick_init(&p);
    SupportHand_Pick_init(&q);
    p.choice = q.choice = SupportHand_Pick_CHOICE_i;
    // The values start equal in the chosen alternative, so the later change to 8 is the only cause
    // of the difference.
    p.value.i = q.value.i = 7;
    EXPECT_TRUE(SupportHand_Pick_equal(&p, &q));
    q.value.i = 8;
    EXPECT_FALSE(SupportHand_Pick_equal(&p, &q));
}

TEST(SupportEqual, ListsAdditionsAndUnknownRecords) {
    SupportHand_Recs a, b;
    SupportHand_Recs_init(&a);
    SupportHand_Recs_init(&b);
    EXPECT_TRUE(SupportHand_Recs_equal(&a, &b));
    b.items[2].c.data[0] = 'y';  // the DEFAULT component of the last element
    EXPECT_FALSE(SupportHand_Recs_equal(&a, &b));

    SupportHand_Speeds s, t;
    SupportHand_Speeds_init(&s);
    SupportHand_Speeds_init(&t);
    // Both lists hold 1 and 2, so the later writes decide: items[3] is unused, items[1] is not.
    s.count = t.count = 2;
    s.items[0] = t.items[0] = 1;
    s.items[1] = t.items[1] = 2;
    t.items[3] = 9;  // past the count
    EXPECT_TRUE(SupportHand_Speeds_equal(&s, &t));
    t.items[1] = 3;
    EXPECT_FALSE(SupportHand_Speeds_equal(&s, &t));

    SupportHand_Ext x, y;
    SupportHand_Ext_init(&x);
    SupportHand_Ext_init(&y);
    y.c = 5;  // in an absent addition
    EXPECT_TRUE(SupportHand_Ext_equal(&x, &y));
    // Now y has c and x does not, so they differ by presence. The 5 stored above becomes part of
    // the value, and x must get the same 5 to match again.
    y.has_c = true;
    EXPECT_FALSE(SupportHand_Ext_equal(&x, &y));
    x.has_c = true;
    x.c = 5;
    EXPECT_TRUE(SupportHand_Ext_equal(&x, &y));
    // Unknown additions count as part of the value: equal sizes are not enough, and the octets up
    // to size must match too.
    x.unknown.size = y.unknown.size = 2;
    x.unknown.data[0] = y.unknown.data[0] = 0x10;
    x.unknown.data[1] = 0x20;
    y.unknown.data[1] = 0x21;
    EXPECT_FALSE(SupportHand_Ext_equal(&x, &y));
    y.unknown.data[1] = 0x20;
    y.unknown.data[5] = 0x33;  // past the size
    EXPECT_TRUE(SupportHand_Ext_equal(&x, &y));

    SupportHand_Empty e1, e2;
    SupportHand_Empty_init(&e1);
    SupportHand_Empty_init(&e2);
    // A type without components has nothing that could differ.
    EXPECT_TRUE(SupportHand_Empty_equal(&e1, &e2));
}

// Every refusal of check: reason, the path of the component, the text.
TEST(SupportCheck, RefusalsNameTheComponentAndTheFault) {
    // The path names the component inside Msg, with a dot before a nested member and an index in
    // brackets for an element.
    struct Case {
        const char *path;
        const char *text;
        std::function<void(SupportHand_Msg &)> change;
    };
    // Each row breaks one rule of a valid value. Where a count breaks both the capacity and the
    // SIZE range, the capacity is what gets reported: flags with 13 gives "above the capacity 12",
    // while 11 gives "outside 12..12".
    const std::vector<Case> cases = {
        {"id", "16384 outside 0..16383", [](SupportHand_Msg &m) { m.id = 16384; }},
        {"body", "size 65 above the capacity 64", [](SupportHand_Msg &m) { m.body.count = 65; }},
        {"flags", "size 11 outside 12..12", [](SupportHand_Msg &m) { m.flags.count = 11; }},
        {"flags", "size 13 above the capacity 12", [](SupportHand_Msg &m) { m.flags.count = 13; }},
        {"bits", "size 0 outside 1..16", [](SupportHand_Msg &m) { m.bits_.count = 0; }},
        {"name", "size 0 outside 1..8", [](SupportHand_Msg &m) { m.name.count = 0; }},
        {"name", "size 9 above the capacity 8", [](SupportHand_Msg &m) { m.name.count = 9; }},
        {"name[1]", "character 0x80 not permitted", [](SupportHand_Msg &m) { m.name.data[1] = '\x80'; }},
        {"wide", "size 5 above the capacity 4", [](SupportHand_Msg &m) { m.wide.count = 5; }},
        {"text", "size 5 outside 0..4",
         [](SupportHand_Msg &m) {
             // Five one-octet characters fit the capacity of 16 octets but exceed the limit of
             // four characters. The row after this one passes the octet capacity itself.
             m.text.count = 5;
             std::memcpy(m.text.data, "abcde", 5);
         }},
        {"text", "octets 17 above the capacity 16", [](SupportHand_Msg &m) { m.text.count = 17; }},
        {"pick", "no alternative chosen", [](SupportHand_Msg &m) { m.pick.choice = SupportHand_Pick_CHOICE_NONE; }},
        {"pick", "an alternative this schema does not know",
         [](SupportHand_Msg &m) { m.pick.choice = SupportHand_Pick_CHOICE_UNKNOWN; }},
        {"pick.i", "201 outside 1..200",
         [](SupportHand_Msg &m) {
             m.pick.choice = SupportHand_Pick_CHOICE_i;
             // One above the upper limit of 200. The path gains the name of the chosen
             // alternative.
             m.pick.value.i = 201;
         }},
        {"pick.e", "4 is no item",
         [](SupportHand_Msg &m) {
             m.pick.choice = SupportHand_Pick_CHOICE_e;
             // The cast is needed because C++ does not turn an integer into an enumeration by
             // itself. The value 4 belongs to no item.
             m.pick.value.e = static_cast<SupportHand_Color>(4);
         }},
        {"pick.s", "size 5 above the capacity 4",
         [](SupportHand_Msg &m) {
             m.pick.choice = SupportHand_Pick_CHOICE_s;
             m.pick.value.s.count = 5;
         }},
    };
    for (const Case &c : cases) {
        SupportHand_Msg m = valid_msg();
        ASN1_Error err;
        asn1_error_clear(&err);
        // The unchanged value must pass first, so that the refusal below can come only from the
        // row's change.
        ASSERT_EQ(SupportHand_Msg_check(&m, &err), ASN1_ACCEPTED) << c.text;
        c.change(m);
        EXPECT_EQ(SupportHand_Msg_check(&m, &err), ASN1_CONSTRAINT) << c.text;
        EXPECT_STREQ(err.path, c.path) << c.text;
        EXPECT_STREQ(err.text, c.text);
        // The error record is optional: the verdict must be the same without one.
        EXPECT_EQ(SupportHand_Msg_check(&m, nullptr), ASN1_CONSTRAINT) << c.text;
    }
    // an absent optional component is not checked
    SupportHand_Msg m = valid_msg();
    m.has_bits = false;
    // With the component present this count would be refused, being far above 16.
    m.bits_.count = 99;
    EXPECT_EQ(SupportHand_Msg_check(&m, nullptr), ASN1_ACCEPTED);
}

TEST(SupportCheck, ScalarsStringsListsAndGroups) {
    // One record serves the whole test, and each text or path compared is the one left by the
    // latest refusal. Moving a check can therefore break a comparison further down.
    ASN1_Error err;
    struct IntCase {
        int64_t v;
        bool ok;
    };
    // Each limit is tried together with its neighbour outside: -131071 passes and -131072 does
    // not, 131072 passes and 131073 does not.
    for (const IntCase c :
         {IntCase{-131071, true}, IntCase{131072, true}, IntCase{-131072, false}, IntCase{131073, false}}) {
        const SupportHand_Delta d = static_cast<SupportHand_Delta>(c.v);
        EXPECT_EQ(SupportHand_Delta_check(&d, &err) == ASN1_ACCEPTED, c.ok) << c.v;
    }
    // This reads the error of the last loop value, so 131073 has to stay at the end of the list.
    EXPECT_STREQ(err.text, "131073 outside -131071..131072");
    // an extensible range accepts values outside its root
    const SupportHand_ExtInt big = 1000000;
    EXPECT_EQ(SupportHand_ExtInt_check(&big, nullptr), ASN1_ACCEPTED);
    // an extension item decoded without being known is refused; an addition item is not
    SupportHand_Level level = SupportHand_Level_top;
    EXPECT_EQ(SupportHand_Level_check(&level, nullptr), ASN1_ACCEPTED);
    // This stands for an item that was decoded but has no name here, unlike top, which is a
    // declared addition.
    level = SupportHand_Level_UNKNOWN;
    EXPECT_EQ(SupportHand_Level_check(&level, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.text, "an item this schema does not know");

    // alphabets: NumericString, and PrintableString FROM ("0".."9" | "A".."F")
    struct StrCase {
        const char *s;
        bool numeric_ok, hex_ok;
    };
    // The space is allowed in the first alphabet only, and A to F in the second only. G is in
    // neither, and neither is lower-case a. The empty string passes both, having no character to
    // refuse.
    for (const StrCase c : {StrCase{"12 3", true, false}, StrCase{"09AF", false, true}, StrCase{"0G", false, false},
                            StrCase{"", true, true}, StrCase{"a", false, false}}) {
        SupportHand_Digits d;
        SupportHand_Hex h;
        // Both strings get the same text, so the two verdicts differ by alphabet alone.
        d.count = h.count = static_cast<uint32_t>(std::strlen(c.s));
        std::memcpy(d.data, c.s, d.count);
        std::memcpy(h.data, c.s, h.count);
        EXPECT_EQ(SupportHand_Digits_check(&d, nullptr) == ASN1_ACCEPTED, c.numeric_ok) << c.s;
        EXPECT_EQ(SupportHand_Hex_check(&h, nullptr) == ASN1_ACCEPTED, c.hex_ok) << c.s;
    }
    // UTF8String (SIZE (0..4)) counts characters: four of two octets each pass
    SupportHand_Text t;
    // Eight octets are four characters, the most that the constraint allows.
    t.count = 8;
    std::memcpy(t.data, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 8);
    EXPECT_EQ(SupportHand_Text_check(&t, nullptr), ASN1_ACCEPTED);

    // SIZE (1..2, ...): extensible, so any count up to the capacity passes; elements are checked
    SupportHand_Loose l;
    SupportHand_Loose_init(&l);
    l.count = 0;
    EXPECT_EQ(SupportHand_Loose_check(&l, nullptr), ASN1_ACCEPTED);
    l.count = 5;
    // All five elements get a known item, because check looks at each one up to the count.
    for (uint32_t i = 0; i < 5; ++i) l.items[i] = SupportHand_Level_high;
    EXPECT_EQ(SupportHand_Loose_check(&l, nullptr), ASN1_ACCEPTED);
    l.items[3] = SupportHand_Level_UNKNOWN;
    EXPECT_EQ(SupportHand_Loose_check(&l, &err), ASN1_CONSTRAINT);
    // The list itself is the value checked, so the path starts with the index and has no name
    // before it.
    EXPECT_STREQ(err.path, "[3]");
    // Element 3 is still unknown, yet the size is what gets reported: the count is tested before
    // the elements, so none past the capacity is read.
    l.count = 65;
    EXPECT_EQ(SupportHand_Loose_check(&l, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.text, "size 65 above the capacity 64");

    SupportHand_Speeds s;
    SupportHand_Speeds_init(&s);
    s.count = 2;
    // Element 0 keeps the zero from init, which is in range, so the first fault met is at index 1.
    s.items[1] = 20000;
    EXPECT_EQ(SupportHand_Speeds_check(&s, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "[1]");
    EXPECT_STREQ(err.text, "20000 outside 0..16383");

    SupportHand_Recs rs;
    SupportHand_Recs_init(&rs);
    EXPECT_EQ(SupportHand_Recs_check(&rs, nullptr), ASN1_ACCEPTED);
    // The path joins the index and the member name, so a fault deep in a list can be located.
    rs.items[1].e = 10;
    EXPECT_EQ(SupportHand_Recs_check(&rs, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "[1].e");
    // The element is made valid again, leaving the count as the only fault.
    rs.items[1].e = 9;
    // The size is fixed at 3, so a smaller count is refused even though it fits the array.
    rs.count = 2;
    EXPECT_EQ(SupportHand_Recs_check(&rs, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.text, "size 2 outside 3..3");

    // the group [[ c, d OPTIONAL ]]: absent, whole, or half present (d without c)
    struct GroupCase {
        bool has_c, has_d, ok;
    };
    // Any present member makes the group present, and then c is mandatory. So c alone passes,
    // while d alone is refused.
    for (const GroupCase g : {GroupCase{false, false, true}, GroupCase{true, false, true}, GroupCase{true, true, true},
                              GroupCase{false, true, false}}) {
        SupportHand_Ext x;
        SupportHand_Ext_init(&x);
        x.has_c = g.has_c;
        x.has_d = g.has_d;
        EXPECT_EQ(SupportHand_Ext_check(&x, &err) == ASN1_ACCEPTED, g.ok) << g.has_c << g.has_d;
        if (!g.ok) {
            // The path names the missing member c and not d, whose presence caused the refusal.
            EXPECT_STREQ(err.path, "c");
            EXPECT_STREQ(err.text, "absent from a present addition group");
        }
    }
    SupportHand_Ext x;
    SupportHand_Ext_init(&x);
    // With c present and d absent the group itself is valid, so the value 101 is the only fault.
    x.has_c = true;
    x.c = 101;
    EXPECT_EQ(SupportHand_Ext_check(&x, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "c");
    // 100 is within range again, so the refusal below can come only from the size of the unknown
    // additions.
    x.c = 100;
    x.unknown.size = 65;
    EXPECT_EQ(SupportHand_Ext_check(&x, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.text, "unknown additions of 65 octets above the capacity 64");
}
