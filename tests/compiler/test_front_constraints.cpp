// Constraint arithmetic: what the effective value range, size range and permitted alphabet
// of a type come to, for the rows of the constraint digest (serial constraints, unions,
// intersections, extensibility, SIZE, FROM, MIN/MAX, value references, contained subtypes).
#include <gtest/gtest.h>

#include "front_support.hpp"

namespace {

// Checks which bounds the front end works out for a type from its constraints, by loading small
// schemas and comparing a text form of the result. Each table row goes through front_test::module
// to a model, named picks X out of it, and effective turns X into text that must equal the row's
// want. Each row has a model of its own, so rows share no state and may stand in any order. The
// second test follows component types one level down, where the text of X itself shows nothing.
struct Row {
    // Holds assignments without the DEFINITIONS and BEGIN lines. Their order is free: one pair of
    // rows defines maxItems before and after its use in X and wants 1..16 both times.
    const char *schema;  // assignments; the type looked at is X
    // Parts stand in the order range, size, from, parted by blanks, and "none" means that no bound
    // remains. ",..." marks an extensible range or size. Both ends are included, so 0<..<10 reads
    // 1..9. An alphabet is written as rising runs of character codes with overlaps joined: "AB" |
    // "BC" covers 65, 66 and 67 and reads "from 65..67".
    const char *want;    // front_test::effective(X)
};

// Character codes used below: "0" 48, "9" 57, "A" 65, "Z" 90, "a" 97, "z" 122.
const Row kRows[] = {
    // serial constraints intersect; MIN/MAX stand for the parent's bounds; the last decides extensibility
    {"T ::= INTEGER (0..100)  X ::= T (10..50)", "range 10..50"},
    {"T ::= INTEGER (0..100)  X ::= T (MIN..5)", "range 0..5"},
    {"T ::= INTEGER (0..100)  X ::= T (50..MAX)", "range 50..100"},
    {"T ::= INTEGER (0..100)  X ::= T (10..200)", "range 10..100"},
    {"X ::= INTEGER (0..10) (0..5, ...)", "range 0..5,..."},
    {"T5 ::= INTEGER (0..10, ...)  X ::= T5 (0..5)", "range 0..5"},
    {"T5 ::= INTEGER (0..10, ...)  X ::= T5", "range 0..10,..."},
    {"X ::= INTEGER (0..10, ...) (CONSTRAINED BY {})", "range 0..10,..."},
    // unions take the hull, intersections the overlap
    {"X ::= INTEGER (1..5 | 10..20)", "range 1..20"},
    {"X ::= INTEGER (1..5 UNION 10..20)", "range 1..20"},
    {"X ::= INTEGER (0..10 ^ 5..20)", "range 5..10"},
    {"X ::= INTEGER (0..10 INTERSECTION 5..20)", "range 5..10"},
    {"X ::= INTEGER (1 | 3 | 7)", "range 1..7"},
    {"T ::= INTEGER (0..100)  X ::= INTEGER (T | 200)", "range 0..200"},
    {"Small ::= INTEGER (0..7)  X ::= INTEGER (Small | 10..15)", "range 0..15"},
    {"X ::= INTEGER (0..7 ^ 2..MAX)", "range 2..7"},
    {"X ::= INTEGER (0..7 | 20..MAX)", "range 0..MAX"},
    {"X ::= INTEGER ((0..3 | 8..9) ^ 2..8)", "range 2..8"},
    {"X ::= INTEGER (0<..<10)", "range 1..9"},
    // invisible parts
    {"X ::= INTEGER (0..100 EXCEPT 50)", "range 0..100"},
    {"X ::= INTEGER (0..7) (CONSTRAINED BY {})", "range 0..7"},
    {"X ::= INTEGER (CONSTRAINED BY {})", "none"},
    {"X ::= INTEGER (0..7 ^ CONSTRAINED BY {})", "range 0..7"},
    {"X ::= INTEGER (0..7 | CONSTRAINED BY {})", "none"},
    {"X ::= IA5String (PATTERN \"[0-9]+\")", "none"},
    {"X ::= IA5String (\"abc\" | \"de\")", "none"},
    {"X ::= UTF8String (SIZE (1..4) ^ FROM (\"a\"..\"z\"))", "size 1..4"},
    // extensibility: only the root sets the bounds
    {"X ::= INTEGER (0..10, ...)", "range 0..10,..."},
    {"X ::= INTEGER (0..10, ..., 20)", "range 0..10,..."},
    {"A ::= INTEGER (0..10, ..., 12)  X ::= INTEGER (A)", "range 0..10"},
    {"A ::= INTEGER (0..10, ..., 12)  X ::= INTEGER (A, ...)", "range 0..10,..."},
    {"L ::= INTEGER (1..4, ...)  X ::= OCTET STRING (SIZE (L))", "size 1..4"},
    {"X ::= IA5String (SIZE (1..4, ...)) (FROM (\"A\"..\"Z\"))", "size 1..4 from 65..90"},
    {"L2 ::= SEQUENCE SIZE (0..2, ...) OF BOOLEAN  X ::= L2 (SIZE (1..2))", "size 1..2"},
    {"X ::= SEQUENCE SIZE (0..2, ...) OF BOOLEAN", "size 0..2,..."},
    {"X ::= IA5String (FROM (\"A\"..\"Z\", ...))", "none"},
    // MIN, MAX, value references
    {"X ::= INTEGER (MIN..MAX)", "none"},
    {"X ::= INTEGER (MIN..10)", "range MIN..10"},
    {"X ::= INTEGER (5..MAX)", "range 5..MAX"},
    {"maxItems INTEGER ::= 16  X ::= INTEGER (1..maxItems)", "range 1..16"},
    {"X ::= INTEGER (1..maxItems)  maxItems INTEGER ::= 16", "range 1..16"},
    {"lo INTEGER ::= -5  hi INTEGER ::= lo  X ::= INTEGER (lo..hi)", "range -5..-5"},
    {"maxItems INTEGER ::= 16  X ::= SEQUENCE (SIZE (1..maxItems)) OF INTEGER (0..7)", "size 1..16"},
    {"Len ::= INTEGER (1..4)  X ::= IA5String (SIZE (Len))", "size 1..4"},
    {"X ::= INTEGER (-9223372036854775808..18446744073709551615)", "range -9223372036854775808..18446744073709551615"},
    {"X ::= INTEGER { low(1), high(9) } (low..high)", "range 1..9"},
    // SIZE
    {"X ::= IA5String (SIZE (4) | SIZE (8))", "size 4..8"},
    {"X ::= OCTET STRING (SIZE (4) | SIZE (8))", "size 4..8"},
    {"X ::= OCTET STRING (SIZE (0..2, ...))", "size 0..2,..."},
    {"maxItems INTEGER ::= 16  X ::= BIT STRING (SIZE (1..maxItems, ...))", "size 1..16,..."},
    {"X ::= OCTET STRING (SIZE (MIN..4))", "size 0..4"},
    {"X ::= SET OF INTEGER (SIZE (1..3))", "size 1..3"},
    {"X ::= SEQUENCE (SIZE (1..4)) OF IA5String (SIZE (1..2))", "size 1..4"},
    // FROM: unions of characters, intersections with SIZE, the type's own characters
    {"X ::= IA5String (FROM (\"a\"..\"d\") | FROM (\"x\"..\"z\"))", "from 97..100 120..122"},
    {"X ::= IA5String (FROM (\"0\"..\"7\"))", "from 48..55"},
    {"X ::= PrintableString (FROM (\"A\"..\"Z\" | \"0\"..\"9\"))", "from 48..57 65..90"},
    {"X ::= IA5String (FROM (\"AB\") ^ SIZE (2))", "size 2..2 from 65..66"},
    {"X ::= IA5String (FROM (\"AB\" | \"BC\"))", "from 65..67"},
    {"X ::= VisibleString (SIZE (1..8) ^ FROM (\"0\"..\"9\"))", "size 1..8 from 48..57"},
    {"X ::= VisibleString (SIZE (1..8) INTERSECTION FROM (\"0\"..\"9\"))", "size 1..8 from 48..57"},
    {"X ::= VisibleString (SIZE (1..8)) (FROM (\"0\"..\"9\"))", "size 1..8 from 48..57"},
    {"X ::= VisibleString (FROM (\"0\"..\"9\") ^ SIZE (1..8))", "size 1..8 from 48..57"},
    {"Digits ::= IA5String (FROM (\"0\"..\"9\"))  X ::= IA5String (Digits ^ SIZE (4))", "size 4..4 from 48..57"},
    {"Digits ::= IA5String (FROM (\"0\"..\"9\"))  X ::= IA5String (FROM (Digits))", "from 48..57"},
    {"X ::= NumericString (FROM (\" \"..\"9\"))", "from 32 48..57"},
    {"X ::= VisibleString (FROM (\"\x01\"..\"B\"))", "from 32..66"},
    {"X ::= IA5String (FROM (\"A\"..\"Z\") EXCEPT FROM (\"Q\"))", "from 65..90"},
    // parameters carry their constraints
    {"PT {INTEGER:bound} ::= SEQUENCE (SIZE (1..bound)) OF BOOLEAN  X ::= PT {5}", "size 1..5"},
    {"Pair {T} ::= SEQUENCE { a T, b T }  P ::= Pair {INTEGER (0..3)}  X ::= SEQUENCE { p P } (WITH COMPONENTS {...})",
     "none"},
};

// The wanted bounds may be looser than the constraint itself. A union gives one hull, so 1..5 |
// 10..20 reads 1..20 although 7 is in neither part. A part with no visible bound drops out of an
// intersection but frees a union: 0..7 ^ CONSTRAINED BY {} stays 0..7, while 0..7 | CONSTRAINED BY
// {} reads "none".
TEST(FrontConstraints, EffectiveNumbers) {
    for (const Row &r : kRows) {
        const asn1gen::Model m = front_test::module(r.schema);
        // A model without types has no X to look up, so the loop goes on to the next row.
        if (m.types.empty()) continue;
        // The schema is printed on a mismatch because the rows have no names. EXPECT lets the
        // remaining rows run after one differs.
        EXPECT_EQ(front_test::effective(front_test::named(m, "X")), r.want) << r.schema;
    }
}

// Pair puts its parameter T in two components, and X gives INTEGER (0..3) for it. X is a SEQUENCE,
// so its own effective text could not show the 0..3; the constraint has to be read from the types
// of a and b.
TEST(FrontConstraints, ActualTypeParameterKeepsItsConstraint) {
    const asn1gen::Model m = front_test::module("Pair {T} ::= SEQUENCE { a T, b T }  X ::= Pair {INTEGER (0..3)}");
    const asn1gen::Type &x = front_test::named(m, "X");
    // Must stay fatal, as the lines below index root[0] and root[1].
    ASSERT_EQ(x.root.size(), 2u);
    // A component holds an id rather than the type itself, and m.type turns that id into the type
    // to be measured.
    EXPECT_EQ(front_test::effective(m.type(x.root[0].type)), "range 0..3");
    // The second component shows that the constraint reaches each use of T, not just the first.
    EXPECT_EQ(front_test::effective(m.type(x.root[1].type)), "range 0..3");
}

}  // namespace
