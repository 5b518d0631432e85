// Bad modules: each gives one clear message at the place of the fault, and no model.
#include <gtest/gtest.h>

#include "front_support.hpp"

namespace {

// Feeds faulty modules to the front end and compares its messages letter for letter, position
// included. The table covers one module at a time and looks at the first message. The tests after
// it cover what takes more than that: imports between sources, several faults in one module, a
// file that cannot be read, and syntax errors in several files. In each of them loading must
// return false. Sources are given as pairs of file name and text held in memory, except in the
// test of the unreadable file.
struct Bad {
    // Positions refer to this text after C++ has read the literal: \n starts a new line, and \"
    // counts as one column.
    const char *text;  // the whole of bad.asn
    // Written as file:line:column: error: message, with lines and columns counted from 1. In "T
    // ::= INTEGER # END" the name takes column 1, ::= 3 to 5 and INTEGER 7 to 13, so '#' is at
    // 2:15.
    const char *want;  // the first message
};

// The position is part of what is tested, and which token it points at depends on the fault. An
// empty range (10..5) is reported at its lower end, column 16, but a bound too large for 64 bits
// at the opening parenthesis, column 15. A missing END is reported where the text stops: after a
// final newline that is column 1 of the next line. When adding a row, keep the fault under test
// the first one to be reported.
const Bad kBad[] = {
    // lexical
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER # END", "bad.asn:2:15: error: unexpected character '#'"},
    {"M DEFINITIONS ::= BEGIN\nT ::= IA5String (\"abc) END", "bad.asn:2:18: error: unterminated string"},
    {"M DEFINITIONS ::= BEGIN\n/* a /* nested */ comment END", "bad.asn:2:1: error: unterminated comment"},
    {"M DEFINITIONS ::= BEGIN\nT ::= BIT STRING DEFAULT '012'B END",
     "bad.asn:2:26: error: a bit string holds only 0 and 1"},
    {"M DEFINITIONS ::= BEGIN\nv OCTET STRING ::= 'CAFE'X END",
     "bad.asn:2:20: error: a quoted string must end in 'B or 'H"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..999999999999999999999999999999999999999) END",
     "bad.asn:2:19: error: the number 99999999999999999999999999999999... is too large"},
    // syntax
    {"", "bad.asn:1:1: error: expected a module definition, found the end of the file"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..) END", "bad.asn:2:19: error: expected a value, found ')'"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..Speed) END", "bad.asn:2:19: error: expected a value, found 'Speed'"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a INTEGER,, b BOOLEAN } END",
     "bad.asn:2:28: error: expected a component name, found ','"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER\n", "bad.asn:3:1: error: expected END, found the end of the file"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a BOOLEAN, [[ b BOOLEAN ]] } END",
     "bad.asn:2:29: error: an addition group '[[' belongs after the extension marker"},
    {"M DEFINITIONS ::= BEGIN\nT ::= CHOICE { a BOOLEAN OPTIONAL } END",
     "bad.asn:2:26: error: expected '}', found 'OPTIONAL'"},
    {"M DEFINITIONS AUTOMATIC ::= BEGIN END", "bad.asn:1:25: error: expected 'TAGS', found '::='"},
    {"M DEFINITIONS ::= BEGIN\nIMPORTS A, B; T ::= A END", "bad.asn:2:13: error: expected ',' or FROM, found ';'"},
    {"M DEFINITIONS ::= BEGIN\nT ::= ENUMERATED { a, ..., b, ..., c } END",
     "bad.asn:2:31: error: an enumeration has one extension marker"},
    // unsupported
    {"M DEFINITIONS ::= BEGIN\nT ::= REAL END", "bad.asn:2:7: error: REAL is not supported"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { id OBJECT IDENTIFIER } END",
     "bad.asn:2:21: error: OBJECT IDENTIFIER is not supported"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { v MSG.&obj.&Type } MSG ::= CLASS { &Type } END",
     "bad.asn:2:20: error: a field of a field of a class is not supported"},
    // names
    {"M DEFINITIONS ::= BEGIN\nT ::= Missing END", "bad.asn:2:7: error: Missing is not defined"},
    {"M DEFINITIONS ::= BEGIN\nIMPORTS X FROM N;\nT ::= X END",
     "bad.asn:2:16: error: module N is not among the inputs"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER\nT ::= BOOLEAN END", "bad.asn:3:1: error: T is defined twice in M"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a INTEGER, a BOOLEAN } END",
     "bad.asn:2:29: error: a is used twice in T"},
    {"M DEFINITIONS ::= BEGIN\nA ::= B\nB ::= A END", "bad.asn:3:7: error: B is defined in terms of itself"},
    {"M DEFINITIONS ::= BEGIN\nA ::= B\nB ::= SEQUENCE { x A OPTIONAL } END",
     "bad.asn:3:18: error: A is defined in terms of itself"},
    {"M DEFINITIONS ::= BEGIN\nC ::= CHOICE { a [0] NULL, b D }\nD ::= CHOICE { x [1] NULL, y C } END",
     "bad.asn:3:28: error: C is defined in terms of itself"},
    {"M DEFINITIONS ::= BEGIN\nv INTEGER ::= w\nw INTEGER ::= v END",
     "bad.asn:2:1: error: the value v refers to itself"},
    {"M DEFINITIONS ::= BEGIN\nP {x} ::= INTEGER (0..x)\nT ::= P END", "bad.asn:3:7: error: P needs its parameters"},
    {"M DEFINITIONS ::= BEGIN\nP {x} ::= INTEGER (0..x)\nT ::= P {1, 2} END",
     "bad.asn:3:7: error: P takes 1 parameter, given 2"},
    {"M DEFINITIONS ::= BEGIN\nP {x} ::= INTEGER (0..x)\nT ::= P {BOOLEAN} END",
     "bad.asn:3:7: error: parameter x of P is a value"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..limit)\nlimit BOOLEAN ::= TRUE END",
     "bad.asn:2:19: error: limit is not an INTEGER value"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { COMPONENTS OF C } C ::= CHOICE { a NULL } END",
     "bad.asn:2:18: error: COMPONENTS OF needs a SEQUENCE or SET type"},
    // constraints
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (10..5) END",
     "bad.asn:2:16: error: the range is empty (its lower end is above its upper end)"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..5)\nU ::= T (10..20) END",
     "bad.asn:3:9: error: the constraint leaves no value of U"},
    {"M DEFINITIONS ::= BEGIN\nT ::= BOOLEAN (SIZE (1)) END",
     "bad.asn:2:16: error: SIZE applies to strings and lists only"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (FROM (\"a\")) END",
     "bad.asn:2:16: error: FROM applies to character strings only"},
    {"M DEFINITIONS ::= BEGIN\nT ::= OCTET STRING (FROM (\"a\")) END",
     "bad.asn:2:21: error: FROM applies to character strings only"},
    {"M DEFINITIONS ::= BEGIN\nT ::= IA5String (FROM (\"ab\"..\"z\")) END",
     "bad.asn:2:24: error: a range of characters needs strings of one character"},
    {"M DEFINITIONS ::= BEGIN\nT ::= INTEGER (0..18446744073709551616) END",
     "bad.asn:2:15: error: a bound of T is outside -2^63..2^64-1"},
    {"M DEFINITIONS ::= BEGIN\nT ::= NumericString (FROM (\"A\"..\"Z\")) END",
     "bad.asn:2:21: error: the permitted alphabet of T has no character of its type"},
    // tags and items
    {"M DEFINITIONS ::= BEGIN\nT ::= CHOICE { a BOOLEAN, b BOOLEAN } END",
     "bad.asn:2:27: error: b has the same tag as a in T (tags must differ)"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SET { a [0] BOOLEAN, b [0] INTEGER } END",
     "bad.asn:2:28: error: b has the same tag as a in T (tags must differ)"},
    {"M DEFINITIONS ::= BEGIN\nT ::= ENUMERATED { a(1), b(1) } END",
     "bad.asn:2:26: error: the value of b is used twice"},
    {"M DEFINITIONS ::= BEGIN\nT ::= ENUMERATED { a, ..., b(5), c(3) } END",
     "bad.asn:2:34: error: an added item's value must be greater than the one before"},
    {"M DEFINITIONS ::= BEGIN\nT ::= BIT STRING { a(0), a(1) } END", "bad.asn:2:26: error: a is named twice"},
    // values
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a BOOLEAN DEFAULT 5 } END",
     "bad.asn:2:36: error: expected a value of T_a (BOOLEAN)"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a INTEGER }\nv T ::= { b 1 } END",
     "bad.asn:3:11: error: T has no component b"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a INTEGER, b BOOLEAN }\nv T ::= { a 1 } END",
     "bad.asn:3:9: error: the value of T lacks b"},
    {"M DEFINITIONS ::= BEGIN\nT ::= CHOICE { a INTEGER }\nv T ::= b : 1 END",
     "bad.asn:3:9: error: T has no alternative b"},
    {"M DEFINITIONS ::= BEGIN\nT ::= BIT STRING { a(0) }\nv T ::= { a, b } END",
     "bad.asn:3:14: error: T has no named bit b"},
    {"M DEFINITIONS ::= BEGIN\nT ::= ENUMERATED { x, y }\nv T ::= z END", "bad.asn:3:9: error: z is not defined"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a INTEGER (0..7) DEFAULT 9 } END",
     "bad.asn:2:43: error: the value is outside the range of T_a"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a IA5String (SIZE (1..2)) DEFAULT \"abc\" } END",
     "bad.asn:2:52: error: the value's size is outside the size of T_a"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE (SIZE (2)) OF BOOLEAN\nv T ::= { TRUE } END",
     "bad.asn:3:9: error: the value's size is outside the size of T"},
    {"M DEFINITIONS ::= BEGIN\nT ::= SEQUENCE { a OCTET STRING DEFAULT \"ab\" } END",
     "bad.asn:2:41: error: expected a value of T_a (OCTET STRING)"},
    {"M DEFINITIONS ::= BEGIN\nv NumericString ::= \"12a\" END",
     "bad.asn:2:21: error: the character 97 is not one of v_type's"},
    {"M DEFINITIONS ::= BEGIN\nv IA5String ::= { \"a\", 200 } END",
     "bad.asn:2:17: error: the character 200 is not one of v_type's"},
    {"M DEFINITIONS ::= BEGIN\nv BIT STRING { a(0) } (SIZE (18446744073709551615)) ::= { a } END",
     "bad.asn:2:57: error: named bits cannot fill a size above 16777215 bits"},
    {"M DEFINITIONS ::= BEGIN\nv INTEGER ::= 18446744073709551616 END",
     "bad.asn:2:15: error: the value is outside -2^63..2^64-1"},
};

// A row has to pass two checks: loading is refused, and the text of the first message is exactly
// want. A module refused for another reason, or at another place, fails the second.
TEST(FrontErrors, EachBadModuleGivesItsMessage) {
    for (const Bad &b : kBad) {
        // The model and the error text are new for each row, so a message left by one row cannot
        // satisfy the next.
        asn1gen::Model m;
        std::string error;
        // The row's text becomes the only source, under the name that the wanted messages begin
        // with. It is also printed on failure to tell which row it was.
        EXPECT_FALSE(front_test::load({{"bad.asn", b.text}}, m, &error)) << b.text;
        EXPECT_EQ(error, b.want) << b.text;
    }
}

// Each case needs two sources, because the fault lies between modules: a name the other module
// lacks, imports that lead back to each other, or one module name used twice.
TEST(FrontErrors, ImportsBetweenSources) {
    struct Case {
        std::vector<asn1gen::Source> sources;
        const char *want;
    };
    const Case cases[] = {
        {{{"a.asn", "A DEFINITIONS ::= BEGIN IMPORTS X FROM B; T ::= X END"},
          {"b.asn", "B DEFINITIONS ::= BEGIN Y ::= BOOLEAN END"}},
         "a.asn:1:33: error: module B does not define X"},
        {{{"a.asn", "A DEFINITIONS ::= BEGIN IMPORTS X FROM B; T ::= X END"},
          {"b.asn", "B DEFINITIONS ::= BEGIN IMPORTS X FROM A; END"}},
         "a.asn:1:33: error: the imports of X go round in a circle"},
        {{{"a.asn", "A DEFINITIONS ::= BEGIN END"}, {"b.asn", "\nA DEFINITIONS ::= BEGIN END"}},
         "b.asn:2:1: error: module A is defined twice (also in a.asn)"},
        {{{"a.asn", "A DEFINITIONS ::= BEGIN T ::= B.Y END"}, {"b.asn", "B DEFINITIONS ::= BEGIN Z ::= NULL END"}},
         "a.asn:1:31: error: module B does not define Y"},
    };
    for (const Case &c : cases) {
        asn1gen::Model m;
        std::string error;
        EXPECT_FALSE(front_test::load(c.sources, m, &error));
        // The wanted texts all differ, so the text printed on a mismatch is enough to find the
        // case.
        EXPECT_EQ(error, c.want);
    }
}

// Compares the complete list of messages, so an extra one fails the test just as a missing one
// does. Two faults are independent, Missing in A and the empty range in D. B, C and v rest on A
// and must stay silent, since a message for them would only repeat the fault of A.
TEST(FrontErrors, EachFaultOnceAndNothingForWhatDependsOnIt) {
    asn1gen::Model m;
    std::vector<asn1gen::Diagnostic> d;
    EXPECT_FALSE(asn1gen::load({{"m.asn",
                                 "M DEFINITIONS ::= BEGIN\n"
                                 "A ::= SEQUENCE { x Missing }\n"
                                 "B ::= SEQUENCE { a A }\n"  // depends on A: no message of its own
                                 "C ::= A (WITH COMPONENTS {...})\n"
                                 "v A ::= { x 1 }\n"
                                 "D ::= INTEGER (5..1)\n"
                                 "E ::= BOOLEAN\n"
                                 "END\n"}},
                               m, d));
    // Formatting first turns the diagnostics into plain strings, so a single comparison covers
    // their number, order, position and wording, and a mismatch prints both lists.
    std::vector<std::string> got;
    for (const auto &x : d) got.push_back(asn1gen::format(x));
    EXPECT_EQ(got, (std::vector<std::string>{
                       "m.asn:2:20: error: Missing is not defined",
                       "m.asn:6:16: error: the range is empty (its lower end is above its upper end)"}));
}

// Goes through load_files, since load is handed its text and has nothing to open. Without any text
// there is no place to point at, so line and column are 0, which cannot be mistaken for a real
// position because those start at 1.
TEST(FrontErrors, UnreadableFileIsAnErrorAtLineZero) {
    asn1gen::Model m;
    std::vector<asn1gen::Diagnostic> d;
    EXPECT_FALSE(asn1gen::load_files({"/nonexistent/none.asn"}, m, d));
    // Fatal, because d[0] is read next and an empty list has no first element.
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(asn1gen::format(d[0]), "/nonexistent/none.asn:0:0: error: cannot read the file");
}

// A syntax error in one source must not stop the others from being parsed. a.asn and c.asn are
// faulty and b.asn between them is well formed, so the second message can only appear if parsing
// went on after the first fault.
TEST(FrontErrors, EveryFileWithASyntaxErrorIsReported) {
    asn1gen::Model m;
    std::vector<asn1gen::Diagnostic> d;
    EXPECT_FALSE(asn1gen::load({{"a.asn", "A DEFINITIONS ::= BEGIN T ::= END"},
                                {"b.asn", "B DEFINITIONS ::= BEGIN U ::= BOOLEAN END"},
                                {"c.asn", "C DEFINITIONS ::= BEGIN"}},
                               m, d));
    // Exactly two: one for each faulty source and none for b.asn. The fatal check also guards the
    // two index accesses below.
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(asn1gen::format(d[0]), "a.asn:1:31: error: expected a type, found 'END'");
    // The text of c.asn is 23 characters long with no newline at its end, so the end of the file
    // is reported at column 24, just past BEGIN. The messages come in the order in which the
    // sources were given.
    EXPECT_EQ(asn1gen::format(d[1]), "c.asn:1:24: error: expected END, found the end of the file");
}

}  // namespace
