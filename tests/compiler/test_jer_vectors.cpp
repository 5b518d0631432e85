// test_jer_vectors.cpp - the generated JER printers of SupportHand against the texts Erlang/
// OTP's asn1 makes for the same values (data/support/jer.vec, made by make_jer_vectors.escript).
// Objects are compared with their members sorted (the peer writes its maps sorted by name).
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "SupportHand.h"
#include "json_canon.hpp"

namespace {

// The printer returns the length of the whole text even when it was cut, so n may exceed what the
// buffer holds. In that case the string is made from the 511 characters kept, and the expectation
// above it reports the overflow.
template <class T>
std::string jer(size_t (*print)(const T *, char *, size_t), const T &v) {
    char buf[512];
    const size_t n = print(&v, buf, sizeof buf);
    EXPECT_LT(n, sizeof buf);
    return std::string(buf, n < sizeof buf ? n : sizeof buf - 1);
}

// Serves any type with a count and an array of one-octet elements, characters or raw octets alike.
// No terminator is stored, and the text must fit in s.data because the capacity is not checked
// here.
template <class S>
void set_text(S &s, const std::string &text) {
    s.count = static_cast<uint32_t>(text.size());
    std::memcpy(s.data, text.data(), text.size());
}

// Init runs first, so b is absent unless the caller sets it afterwards. Passing "x" and 7 gives c
// and e the same values as their defaults.
SupportHand_Rec rec(uint16_t a, const std::string &c, uint8_t e) {
    SupportHand_Rec r;
    SupportHand_Rec_init(&r);
    r.a = a;
    set_text(r.c, c);
    r.e = e;
    return r;
}

// The callback gets a value with no alternative chosen, so it must set choice as well as the
// matching member of value.
template <class P>
std::string pick(P fill) {
    SupportHand_Pick p;
    SupportHand_Pick_init(&p);
    fill(p);
    return jer(SupportHand_Pick_print_jer, p);
}

// T is deduced from both print and init, so a printer paired with the init of another type does
// not compile. Init runs before fill, which therefore sets only what differs from the initial
// value.
template <class T, class F>
std::string value(size_t (*print)(const T *, char *, size_t), void (*init)(T *), F fill) {
    T v;
    init(&v);
    fill(v);
    return jer(print, v);
}

// The C value of each vector, printed.
const std::map<std::string, std::function<std::string()>> &printed() {
    // The table is built once, on the first call, and both loops of the test use it. Its keys must
    // match the names in jer.vec exactly. The values are functions, so a value is built and
    // printed only when its vector is reached.
    static const std::map<std::string, std::function<std::string()>> table = {
        {"rec_defaults", [] { return jer(SupportHand_Rec_print_jer, rec(1, "x", 7)); }},
        {"rec_full",
         [] {
             // The text holds y, a quote and a backslash, and the last two must both be escaped in
             // JSON.
             SupportHand_Rec r = rec(16383, "y\"\\", 0);
             r.has_b = true;
             r.b = true;
             return jer(SupportHand_Rec_print_jer, r);
         }},
        {"recs",
         [] {
             return value(SupportHand_Recs_print_jer, SupportHand_Recs_init, [](SupportHand_Recs &rs) {
                 rs.items[0] = rec(0, "x", 7);
                 rs.items[1] = rec(1, "", 9);
                 // This has to follow the assignment of the element, which overwrites all of it,
                 // has_b included.
                 rs.items[1].has_b = true;
                 rs.items[2] = rec(2, "abcd", 7);
             });
         }},
        {"ext_group",
         [] {
             return value(SupportHand_Ext_print_jer, SupportHand_Ext_init, [](SupportHand_Ext &x) {
                 x.a = 1;
                 // Both members of the group are present, but d is given no value and prints what
                 // init left in it.
                 x.has_c = x.has_d = true;
                 x.c = 7;
             });
         }},
        {"ext_all",
         [] {
             return value(SupportHand_Ext_print_jer, SupportHand_Ext_init, [](SupportHand_Ext &x) {
                 x.a = 7;
                 x.has_b = x.b = true;
                 // Here d stays absent, so the group is present with its mandatory member alone.
                 x.has_c = true;
                 x.c = 100;
             });
         }},
        {"pick_i",
         [] {
             return pick([](SupportHand_Pick &p) {
                 p.choice = SupportHand_Pick_CHOICE_i;
                 p.value.i = 5;
             });
         }},
        {"pick_s",
         [] {
             return pick([](SupportHand_Pick &p) {
                 p.choice = SupportHand_Pick_CHOICE_s;
                 // A newline may not stand raw inside a JSON string, so the escape is exercised
                 // through a CHOICE as well.
                 set_text(p.value.s, "a\n");
             });
         }},
        {"pick_n", [] { return pick([](SupportHand_Pick &p) { p.choice = SupportHand_Pick_CHOICE_n; }); }},
        {"pick_q",
         [] {
             return pick([](SupportHand_Pick &p) {
                 p.choice = SupportHand_Pick_CHOICE_q;
                 p.value.q.z = true;
             });
         }},
        {"pick_e",
         [] {
             return pick([](SupportHand_Pick &p) {
                 p.choice = SupportHand_Pick_CHOICE_e;
                 p.value.e = SupportHand_Color_blue;
             });
         }},
        {"speeds",
         [] {
             return value(SupportHand_Speeds_print_jer, SupportHand_Speeds_init, [](SupportHand_Speeds &s) {
                 s.count = 3;
                 s.items[0] = 1;
                 s.items[1] = 2;
                 s.items[2] = 16383;
             });
         }},
        {"speeds_empty",
         [] { return value(SupportHand_Speeds_print_jer, SupportHand_Speeds_init, [](SupportHand_Speeds &) {}); }},
        {"loose",
         [] {
             return value(SupportHand_Loose_print_jer, SupportHand_Loose_init, [](SupportHand_Loose &l) {
                 // Three items are more than the root size of 1..2, which the extensible
                 // constraint permits. The last one is an addition item and prints by name like
                 // the others.
                 l.count = 3;
                 l.items[0] = SupportHand_Level_low;
                 l.items[1] = SupportHand_Level_high;
                 l.items[2] = SupportHand_Level_top;
             });
         }},
        {"color", [] { return jer(SupportHand_Color_print_jer, SupportHand_Color_green); }},
        {"level_top", [] { return jer(SupportHand_Level_print_jer, SupportHand_Level_top); }},
        {"flags",
         [] {
             return value(SupportHand_Flags_print_jer, SupportHand_Flags_init, [](SupportHand_Flags &f) {
                 // The count is not set because init fixes it at 12. The low half of the second
                 // octet lies past those bits and is zero here.
                 f.bits[0] = 0xa3;
                 f.bits[1] = 0x10;
             });
         }},
        {"bits_3",
         [] {
             return value(SupportHand_Bits_print_jer, SupportHand_Bits_init, [](SupportHand_Bits &b) {
                 b.count = 3;
                 // The three bits are 101, at the top of the octet. The count is what tells them
                 // from a longer string with the same octet.
                 b.bits[0] = 0xa0;
             });
         }},
        {"bits_16",
         [] {
             return value(SupportHand_Bits_print_jer, SupportHand_Bits_init, [](SupportHand_Bits &b) {
                 // Sixteen bits fill two octets exactly, so there is no padding to clear.
                 b.count = 16;
                 b.bits[0] = 0xab;
                 b.bits[1] = 0xcd;
             });
         }},
        {"data",
         [] {
             // These are octets and not characters. The literal becomes a std::string from a plain
             // pointer, so a zero octet in it would end the value early.
             return value(SupportHand_Data_print_jer, SupportHand_Data_init,
                          [](SupportHand_Data &d) { set_text(d, "\x01\x02\xfe"); });
         }},
        {"data_empty",
         [] { return value(SupportHand_Data_print_jer, SupportHand_Data_init, [](SupportHand_Data &) {}); }},
        {"id",
         [] {
             return value(SupportHand_Id_print_jer, SupportHand_Id_init,
                          [](SupportHand_Id &d) { set_text(d, "\x01\x02\x03\x04"); });
         }},
        {"name_escapes",
         [] {
             // Quote, backslash, newline and tab must be escaped in JSON, while a slash may stand
             // plain or escaped.
             return value(SupportHand_Name_print_jer, SupportHand_Name_init,
                          [](SupportHand_Name &n) { set_text(n, "a\"\\/\n\t"); });
         }},
        {"name_controls",
         [] {
             // JSON requires escapes for control characters below 0x20, so for 0x01 and 0x1f, but
             // not for 0x7f.
             return value(SupportHand_Name_print_jer, SupportHand_Name_init,
                          [](SupportHand_Name &n) { set_text(n, "\x01\x1f\x7f"); });
         }},
        {"digits",
         [] {
             return value(SupportHand_Digits_print_jer, SupportHand_Digits_init,
                          [](SupportHand_Digits &d) { set_text(d, "12 3"); });
         }},
        {"hex",
         [] {
             return value(SupportHand_Hex_print_jer, SupportHand_Hex_init,
                          [](SupportHand_Hex &h) { set_text(h, "09AF"); });
         }},
        {"text", [] { return jer(SupportHand_Text_print_jer, SupportHand_greeting); }},
        {"delta_low", [] { return jer(SupportHand_Delta_print_jer, static_cast<SupportHand_Delta>(-131071)); }},
        {"wide64_min", [] { return jer(SupportHand_Wide64_print_jer, static_cast<SupportHand_Wide64>(INT64_MIN)); }},
        {"wide64_big", [] { return jer(SupportHand_Wide64_print_jer, static_cast<SupportHand_Wide64>(INT64_MAX)); }},
        {"empty",
         [] { return value(SupportHand_Empty_print_jer, SupportHand_Empty_init, [](SupportHand_Empty &) {}); }},
        {"vis",
         [] {
             return value(SupportHand_Vis_print_jer, SupportHand_Vis_init,
                          [](SupportHand_Vis &v) { set_text(v, "x y~"); });
         }},
        {"pair",
         [] {
             return value(SupportHand_Pair_print_jer, SupportHand_Pair_init, [](SupportHand_Pair &p) {
                 p.y = true;
                 p.x = 3;
             });
         }},
        {"bag",
         [] {
             return value(SupportHand_Bag_print_jer, SupportHand_Bag_init, [](SupportHand_Bag &b) {
                 // The elements are unsorted and 3 occurs twice, so a repeated element is covered.
                 b.count = 3;
                 b.items[0] = 3;
                 b.items[1] = 1;
                 b.items[2] = 3;
             });
         }},
        {"marks",
         [] {
             return value(SupportHand_Marks_print_jer, SupportHand_Marks_init, [](SupportHand_Marks &m) {
                 m.count = 3;
                 // 0xa0 begins with 101: the first and third bits are set and the second is clear.
                 m.bits[0] = 0xa0;  // a and c
             });
         }},
        {"octet",
         [] {
             // No count is set, so the printer relies on the one init gives. 0xa5 is 1010 0101,
             // with bits set in both halves.
             return value(SupportHand_Octet_print_jer, SupportHand_Octet_init,
                          [](SupportHand_Octet &o) { o.bits[0] = 0xa5; });
         }},
    };
    return table;
}

}  // namespace

TEST(JerVectors, EveryPeerTextMatches) {
    // The path climbs one level out of the test data directory and then goes down into the
    // compiler's own data.
    std::ifstream in(LIBASN1_TEST_DATA_DIR "/../compiler/data/support/jer.vec");
    ASSERT_TRUE(in.good());
    // Collects the names met in the file, so that the last loop can find table entries that no
    // line used.
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // A line is a name, a middle field that is not used here, and the expected text, parted by
        // tabs. Without any tab t1 is npos, t1 + 1 wraps to 0 and the second search fails too, so
        // the one assertion below covers both tabs.
        const std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << line;
        // The expected text runs to the end of the line, so any further tab would belong to it.
        const std::string name = line.substr(0, t1), expected = line.substr(t2 + 1);
        const auto it = printed().find(name);
        // A vector without a table entry ends the test here, since the iterator is dereferenced
        // below.
        ASSERT_NE(it, printed().end()) << "no C value for vector " << name;
        seen.insert(name);
        const std::string got = it->second();
        // An empty canonical form is refused first. Otherwise two texts that both came out empty
        // would compare equal and the vector would pass.
        ASSERT_FALSE(json_canon::canon(got).empty()) << name << ": " << got;
        EXPECT_EQ(json_canon::canon(got), json_canon::canon(expected)) << name << ": " << got;
    }
    // The check in the other direction: an entry whose name is missing from the file would
    // otherwise never be compared.
    for (const auto &[name, print] : printed()) EXPECT_EQ(seen.count(name), 1u) << name << " has no vector";
}
