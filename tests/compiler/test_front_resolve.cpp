// Resolution: references across modules, parameterized types, COMPONENTS OF, tags and the
// orders that follow from them, extension additions, class fields, and DEFAULT values.
#include <gtest/gtest.h>

#include <set>

#include "front_support.hpp"

namespace {

using asn1gen::Kind;
using asn1gen::Model;
using asn1gen::Type;
using asn1gen::Value;
using front_test::components;
using front_test::named;

// Every type of a module has a name of its own (the generators name C types after them).
void expect_unique_names(const Model &m) {
    // The key is module and name together, so two modules may each have a type of the same name.
    // insert() reports false on the second arrival of a key, and the message then names the type
    // that clashed.
    std::set<std::string> seen;
    for (const Type &t : m.types) EXPECT_TRUE(seen.insert(t.module + "." + t.name).second) << t.name;
}

// A reaches Base in two ways, as the imported name and as B.Base, and uses an imported value as
// the upper bound of a range. One import names B with its object identifier, the other by name
// alone.
const char kModA[] =
    "A { iso(1) 2 member-body(3) } DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
    "IMPORTS Speed, maxSpeed FROM B { 1 2 } WITH SUCCESSORS\n"
    "        Base FROM B;\n"
    "Car ::= SEQUENCE { speed Speed, top INTEGER (0..maxSpeed), base B.Base, more Base }\n"
    "END\n";
// maxSpeed is 300 while Speed ends at 250, so a bound taken from the wrong definition shows up as
// a different range. Far is imported in turn, which makes A depend on C through B.
const char kModB[] =
    "B { 1 2 } DEFINITIONS EXPLICIT TAGS ::= BEGIN\n"
    "IMPORTS Far FROM C;\n"
    "Speed ::= INTEGER (0..250)\n"
    "maxSpeed INTEGER ::= 300\n"
    "Base ::= SEQUENCE { f Far }\n"
    "END\n";
const char kModC[] = "C DEFINITIONS ::= BEGIN Far ::= BOOLEAN END\n";

TEST(FrontResolve, ImportsAcrossSourcesInEitherOrder) {
    // In the first order each module comes before the one it imports from, in the second after it.
    // Both must resolve alike, so the checks in the loop are the same for the two.
    const std::vector<asn1gen::Source> orders[] = {
        {{"a.asn", kModA}, {"b.asn", kModB}, {"c.asn", kModC}},
        {{"c.asn", kModC}, {"b.asn", kModB}, {"a.asn", kModA}},
    };
    // ASSERT_TRUE on the load and on the sizes ends the test at once, because the lines after them
    // index into the model.
    for (const auto &sources : orders) {
        Model m;
        ASSERT_TRUE(front_test::load(sources, m));
        ASSERT_EQ(m.modules.size(), 3u);
        // The list of modules follows the sources and is not sorted by dependency: A stands first
        // in one order and C in the other.
        EXPECT_EQ(m.modules[0].name, sources[0].text == kModA ? "A" : "C");  // in the order given
        const Type &car = named(m, "Car");
        EXPECT_EQ(car.module, "A");
        ASSERT_EQ(car.root.size(), 4u);
        EXPECT_EQ(m.type(car.root[0].type).name, "Speed");
        EXPECT_EQ(m.type(car.root[0].type).module, "B");
        // The bound is B's value 300, read through the import. The component has a type of its own
        // for this range, apart from Speed with its 0..250.
        EXPECT_EQ(front_test::effective(m.type(car.root[1].type)), "range 0..300");
        // The qualified and the plain reference give one id, that of the single Base in B, and no
        // copy made for A.
        EXPECT_EQ(car.root[2].type, named(m, "Base").id);
        EXPECT_EQ(car.root[3].type, named(m, "Base").id);
        // a type imported by the module that A imports from
        EXPECT_EQ(named(m, "Base").root[0].type, named(m, "Far").id);
        for (const asn1gen::Module &mod : m.modules) {
            if (mod.name == "A") {
                EXPECT_EQ(mod.oid, "{ iso(1) 2 member-body(3) }");
            }
        }
        // module B's value assignment, with a type of its own
        ASSERT_EQ(m.value_assignments.size(), 1u);
        EXPECT_EQ(m.value_assignments[0].name, "maxSpeed");
        EXPECT_EQ(m.values.at(m.value_assignments[0].value).integer, 300);
    }
}

// Two loads into separate models must give the same text. The dump prints the ids of types and
// values, so a numbering that varied from run to run would fail here as well as a changed
// definition.
TEST(FrontResolve, ModelIsTheSameEveryTime) {
    const std::vector<asn1gen::Source> s = {{"a.asn", kModA}, {"b.asn", kModB}, {"c.asn", kModC}};
    Model m1, m2;
    ASSERT_TRUE(front_test::load(s, m1));
    ASSERT_TRUE(front_test::load(s, m2));
    EXPECT_EQ(asn1gen::dump(m1), asn1gen::dump(m2));
}

TEST(FrontResolve, ParameterizedTypesBecomeTypesOfTheirOwn) {
    const Model m = front_test::module(
        "Pt {INTEGER:bound} ::= SEQUENCE (SIZE (1..bound)) OF BOOLEAN\n"
        "Pair {T} ::= SEQUENCE { a T, b T }\n"
        "Wrap {X, INTEGER:n} ::= SEQUENCE { list Pt {n}, pair Pair {X} }\n"
        "max INTEGER ::= 9\n"
        "Use ::= SEQUENCE { p Pt {5}, q Pt {5}, r Pt {max}, s Pair {INTEGER (0..3)}, w Wrap {BOOLEAN, 2} }\n"
        "P5 ::= Pt {5}\n");
    // Pt {5} is written three times and Pair is instantiated twice, so an instance made again for
    // each use would repeat a name.
    expect_unique_names(m);
    const Type &use = named(m, "Use");
    // An instance is named from the parameterized type and its argument, here Pt and 5. It counts
    // as assigned although no assignment in the source has that name.
    const Type &pt5 = named(m, "Pt_5");
    EXPECT_TRUE(pt5.assigned);
    EXPECT_EQ(front_test::effective(pt5), "size 1..5");
    EXPECT_EQ(use.root[0].type, pt5.id);
    EXPECT_EQ(use.root[1].type, pt5.id);  // the same arguments: the same instance
    // The bound is the value of max, which is 9, while the name below keeps the reference as it
    // was written, Pt_max.
    EXPECT_EQ(front_test::effective(m.type(use.root[2].type)), "size 1..9");
    EXPECT_EQ(m.type(use.root[2].type).name, "Pt_max");
    // Spaces, brackets and dots of an argument each come down to one underscore in the name:
    // INTEGER (0..3) gives INTEGER_0_3. The inline type of component a then adds its own name to
    // that of the instance.
    EXPECT_EQ(m.type(use.root[3].type).name, "Pair_INTEGER_0_3");
    EXPECT_EQ(m.type(m.type(use.root[3].type).root[0].type).name, "Pair_INTEGER_0_3_a");
    // parameters passed on: the inner instances are named from the actual arguments
    const Type &wrap = m.type(use.root[4].type);
    // Wrap passes X and n on to Pt and Pair. With BOOLEAN and 2 these become Pt_2 and
    // Pair_BOOLEAN; names such as Pt_n would mean that the parameters were not replaced before the
    // inner instances were made.
    EXPECT_EQ(wrap.name, "Wrap_BOOLEAN_2");
    EXPECT_EQ(m.type(wrap.root[0].type).name, "Pt_2");
    EXPECT_EQ(front_test::effective(m.type(wrap.root[0].type)), "size 1..2");
    EXPECT_EQ(m.type(wrap.root[1].type).name, "Pair_BOOLEAN");
    // an assignment of an instance is a type of its own that refines it
    EXPECT_EQ(named(m, "P5").alias_of, pt5.id);
    // the module lists instances where the parameterized type is written
    std::vector<std::string> order;
    // All Pt instances come first, then those of Pair and Wrap, since their definitions stand in
    // that order. Within Pt the order is that of use in Use: 5, then max, and last 2, which is
    // reached only through w. The value max has no place in the list.
    for (const asn1gen::TypeId id : m.modules[0].types) order.push_back(m.type(id).name);
    EXPECT_EQ(order, (std::vector<std::string>{"Pt_5", "Pt_max", "Pt_2", "Pair_INTEGER_0_3", "Pair_BOOLEAN",
                                               "Wrap_BOOLEAN_2", "Use", "P5"}));
}

TEST(FrontResolve, ComponentsOfCopiesTheRootInPlace) {
    // Base has an extension marker and an addition e, and neither may reach S or T. Only x and y
    // are copied.
    const Model m = front_test::module(
        "Base ::= SEQUENCE { x INTEGER (0..7), y BOOLEAN OPTIONAL, ..., e BOOLEAN }\n"
        "S ::= SEQUENCE { a BOOLEAN, COMPONENTS OF Base, z BOOLEAN }\n"
        "Alias ::= Base\n"
        "T ::= SEQUENCE { COMPONENTS OF Alias }\n");
    const Type &s = named(m, "S");
    // Automatic tags are given after the copy is made, so x and y are numbered on from a, and z
    // gets 3. Tags taken along from Base would give x the 0 that a already has.
    EXPECT_EQ(components(s), "a[C0] x[C1] y[C2] z[C3]");
    // The copy keeps what belongs to a component, here OPTIONAL on y, and the type with its range
    // on x.
    EXPECT_TRUE(s.root[2].optional);
    EXPECT_EQ(front_test::effective(m.type(s.root[1].type)), "range 0..7");
    // COMPONENTS OF accepts another name of the SEQUENCE and looks through it to the components.
    EXPECT_EQ(components(named(m, "T")), "x[C0] y[C1]");
}

TEST(FrontResolve, TagsAndCanonicalOrder) {
    // In the wanted text a component is its name with its tag in brackets: U, A, C and P are the
    // universal, application, context-specific and private classes, and a dash is a component
    // without a tag. A plus marks a single extension addition, and double brackets enclose an
    // addition group.
    struct Row {
        const char *header, *type, *want;
    };
    // Some expected values follow from two rules. With automatic tags the root on both sides of
    // the extensions is numbered first, so z after the second marker gets 1 and the additions go
    // on from 2. In canonical order the classes go universal, application, context, private, and
    // then by number; an untagged CHOICE takes part with its smallest tag, so Inner with 7 and 4
    // counts as 4 and follows b [1].
    const Row rows[] = {
        // automatic tags in textual order, unless a component has a tag of its own
        {"AUTOMATIC TAGS", "SEQUENCE { a BOOLEAN, b INTEGER, c IA5String }", "a[C0] b[C1] c[C2]"},
        {"AUTOMATIC TAGS", "SEQUENCE { a [5] BOOLEAN, b INTEGER (0..7) }", "a[C5] b[U2]"},
        {"AUTOMATIC TAGS", "CHOICE { a [1] BOOLEAN, b INTEGER (0..7) }", "b[U2] a[C1]"},
        {"AUTOMATIC TAGS", "CHOICE { s IA5String, i INTEGER (0..7), b BOOLEAN }", "s[C0] i[C1] b[C2]"},
        {"AUTOMATIC TAGS", "CHOICE { a BOOLEAN, ..., b NULL, c INTEGER }", "a[C0] +b[C1] +c[C2]"},
        {"AUTOMATIC TAGS", "SEQUENCE { a BOOLEAN, ..., [[ b NULL, c INTEGER ]], d BOOLEAN, ..., z BOOLEAN }",
         "a[C0] z[C1] [[b[C2] c[C3]]] +d[C4]"},
        {"AUTOMATIC TAGS", "SET { z [2] BOOLEAN, y [1] BOOLEAN, x [APPLICATION 9] NULL }", "x[A9] y[C1] z[C2]"},
        {"AUTOMATIC TAGS", "SEQUENCE { a BOOLEAN, ..., [[2: b INTEGER (0..7) ]], [[3: c NULL ]] }",
         "a[C0] [[b[C1]]] [[c[C2]]]"},
        // other modules: the types' own tags; SET and CHOICE in canonical order
        {"EXPLICIT TAGS", "CHOICE { s IA5String, i INTEGER (0..7), b BOOLEAN }", "b[U1] i[U2] s[U22]"},
        {"IMPLICIT TAGS", "SET { s IA5String (SIZE (1)), b BOOLEAN }", "b[U1] s[U22]"},
        {"", "CHOICE { a [APPLICATION 1] BOOLEAN, b [0] BOOLEAN, c [PRIVATE 0] BOOLEAN, d [UNIVERSAL 30] BOOLEAN }",
         "d[U30] a[A1] b[C0] c[P0]"},
        {"", "CHOICE { z [3] BOOLEAN, c CHOICE { x [5] BOOLEAN, y [2] BOOLEAN } }", "c[-] z[C3]"},
        {"", "SET { a Inner, b [1] NULL }", "b[C1] a[-]"},
        {"", "SEQUENCE { a [1] IMPLICIT BOOLEAN, b [2] EXPLICIT BOOLEAN, c [APPLICATION 3] Inner }",
         "a[C1] b[C2] c[A3]"},
    };
    // Inner is added to every module, though only some rows refer to it. The row's header gives
    // the tagging words of the module, and an empty one leaves them out.
    for (const Row &r : rows) {
        const Model m = front_test::module(
            std::string("X ::= ") + r.type + "\nInner ::= CHOICE { p [7] NULL, q [4] NULL }", r.header);
        EXPECT_EQ(components(named(m, "X")), r.want) << r.header << " " << r.type;
    }
    // an untagged CHOICE sorts by its smallest tag
    const Model m = front_test::module("X ::= CHOICE { z [3] BOOLEAN, c CHOICE { x [5] BOOLEAN, y [2] BOOLEAN } }", "");
    // c comes before z because the smallest tag inside it, 2 of y, is below 3. The component has
    // no tag to show, so that number is kept apart in smallest. X_c is ordered in the same way,
    // which puts y before x although it is written second.
    const asn1gen::Component &c = named(m, "X").root[0];
    EXPECT_FALSE(c.tag.present);
    EXPECT_TRUE(c.smallest.present);
    EXPECT_EQ(c.smallest.number, 2u);
    EXPECT_EQ(named(m, "X_c").root[0].name, "y");
}

TEST(FrontResolve, ExtensibilityImpliedMarksConstructedTypesOnly) {
    const Model m = front_test::module(
        "S ::= SEQUENCE { a BOOLEAN }  C ::= CHOICE { a BOOLEAN, b BOOLEAN }  E ::= ENUMERATED { x, y }\n"
        "I ::= INTEGER (0..7)  L ::= SEQUENCE (SIZE (1..2)) OF BOOLEAN",
        "AUTOMATIC TAGS EXTENSIBILITY IMPLIED");
    for (const char *t : {"S", "C", "E"}) EXPECT_TRUE(named(m, t).extensible) << t;
    EXPECT_EQ(front_test::effective(named(m, "I")), "range 0..7");
    EXPECT_EQ(front_test::effective(named(m, "L")), "size 1..2");
}

TEST(FrontResolve, ReferencesAliasesRecursionAndClassFields) {
    const Model m = front_test::module(
        "Speed ::= INTEGER (0..250)\n"
        "Alias ::= Speed\n"
        "Tagged ::= [APPLICATION 4] Speed\n"
        "Rec ::= SEQUENCE { v INTEGER, next Rec OPTIONAL, list SEQUENCE OF Rec }\n"
        "ViaAlias ::= SEQUENCE { v INTEGER, next Again OPTIONAL, t Tagged2 OPTIONAL }\n"
        "Again ::= ViaAlias\n"
        "Tagged2 ::= [APPLICATION 6] Again\n"
        "S ::= SEQUENCE { plain Speed, narrow Speed (0..100), tagged [9] Speed, el SEQUENCE OF point Speed }\n"
        "MSG ::= CLASS { &id INTEGER (0..255) UNIQUE, &Type OPTIONAL } WITH SYNTAX { ID &id [TYPE &Type [OF]] }\n"
        "Msgs MSG ::= { { ID 1 TYPE BOOLEAN } | { ID 2 } }\n"
        "Wrap ::= SEQUENCE { id MSG.&id ({Msgs}), val MSG.&Type ({Msgs}{@id}), any TYPE-IDENTIFIER.&Type }\n");
    // The aliases below are checked against this id, so that a reference leads to the one
    // definition and its range 0..250 is seen through the name.
    const Type &speed = named(m, "Speed");
    EXPECT_EQ(named(m, "Alias").alias_of, speed.id);
    EXPECT_EQ(front_test::effective(named(m, "Alias")), "range 0..250");
    // A tag written in an assignment belongs to the new type, so Tagged carries it itself. Compare
    // component tagged of S further down, where the type stays Speed and the component carries the
    // 9.
    EXPECT_EQ(named(m, "Tagged").tag.cls, asn1gen::TagClass::application);
    EXPECT_EQ(named(m, "Tagged").tag.number, 4u);
    const Type &rec = named(m, "Rec");
    // Rec holds its own id, both in a component and as the element of a list. Code that follows
    // ids through the model therefore needs its own stop, or it would run round forever.
    EXPECT_EQ(rec.root[1].type, rec.id);
    // a recursion through another name of the type
    const Type &via = named(m, "ViaAlias");
    const Type &again = named(m, "Again");
    // The component keeps the id of the name that was written, Again, and only alias_of leads back
    // to ViaAlias. The circle runs through the alias, and the components can still be read from
    // each name in it, Tagged2 included.
    EXPECT_EQ(via.root[1].type, again.id);
    EXPECT_EQ(again.alias_of, via.id);
    EXPECT_EQ(components(again), "v[C0] next[C1] t[C2]");
    EXPECT_EQ(named(m, "Tagged2").tag.number, 6u);
    EXPECT_EQ(components(named(m, "Tagged2")), "v[C0] next[C1] t[C2]");
    EXPECT_EQ(m.type(rec.root[2].type).element, rec.id);
    const Type &s = named(m, "S");
    // A reference with nothing added uses the id of Speed itself. Only the constraint on narrow
    // calls for a new type, named from S and the component, which points back to Speed and holds
    // the tighter range 0..100.
    EXPECT_EQ(s.root[0].type, speed.id);
    const Type &narrow = m.type(s.root[1].type);
    EXPECT_EQ(narrow.name, "S_narrow");
    EXPECT_EQ(narrow.alias_of, speed.id);
    EXPECT_EQ(front_test::effective(narrow), "range 0..100");
    EXPECT_EQ(s.root[2].type, speed.id);  // the tag is the component's
    EXPECT_EQ(s.root[2].tag.number, 9u);
    // The list is an inline type of S, but its element is Speed itself. The identifier written
    // before the element type is kept with the list.
    const Type &el = m.type(s.root[3].type);
    EXPECT_EQ(el.element, speed.id);
    EXPECT_EQ(el.element_name, "point");
    const Type &wrap = named(m, "Wrap");
    EXPECT_EQ(m.type(wrap.root[0].type).kind, Kind::integer);
    // The field of the class gives the type and its range. The object set in brackets does not
    // narrow it: Msgs has only the ids 1 and 2, yet the range stays 0..255.
    EXPECT_EQ(front_test::effective(m.type(wrap.root[0].type)), "range 0..255");
    // A type field becomes an open type, with or without a table constraint, and also when the
    // class is the built-in TYPE-IDENTIFIER.
    EXPECT_EQ(m.type(wrap.root[1].type).kind, Kind::open_type);
    EXPECT_EQ(m.type(wrap.root[2].type).kind, Kind::open_type);
    EXPECT_EQ(m.type(wrap.root[1].type).name, "Wrap_val");
    // classes and object sets are no types of the model
    for (const Type &t : m.types) EXPECT_TRUE(t.name != "MSG" && t.name != "Msgs") << t.name;
}

TEST(FrontResolve, ParameterBodiesAndClassFieldsMakeOneTypeEach) {
    const Model m = front_test::module(
        "P {T} ::= T\n"
        "L {E} ::= SEQUENCE OF E (SIZE (1..3))\n"
        "LB ::= L {BOOLEAN}\n"
        "PS {INTEGER:Set} ::= SEQUENCE { a INTEGER (Set) }\n"
        "PSU ::= PS {{1 | 5 | 9}}\n"
        "X ::= P {INTEGER (0..3)}\n"
        "MSG ::= CLASS { &id INTEGER, &Type }\n"
        "O ::= MSG.&Type\n"
        "I ::= MSG.&id (0..9)\n"
        "Q {MSG:Set} ::= SEQUENCE { id MSG.&id ({Set}), v MSG.&Type ({Set}{@id}) }\n"
        "Msgs MSG ::= { { &id 1, &Type BOOLEAN } }\n"
        "Z ::= Q { {Msgs} }\n"
        "ALIAS ::= MSG\n"
        "TI ::= TYPE-IDENTIFIER\n"
        "Via ::= SEQUENCE { id ALIAS.&id, v TI.&Type }\n");
    // Several bodies here are nothing but a parameter or a class field, where an instance and its
    // content could easily become two types with one name.
    expect_unique_names(m);
    // A class reached through another name gives the same kinds of field, for a class of the
    // module and for TYPE-IDENTIFIER alike.
    EXPECT_EQ(m.type(named(m, "Via").root[0].type).kind, Kind::integer);
    EXPECT_EQ(m.type(named(m, "Via").root[1].type).kind, Kind::open_type);
    for (const Type &t : m.types) EXPECT_TRUE(t.name != "ALIAS" && t.name != "TI") << t.name;
    // The body of P is only its parameter, so the instance takes over the range of the argument. X
    // is then a type of its own that refers to the instance.
    EXPECT_EQ(front_test::effective(named(m, "P_INTEGER_0_3")), "range 0..3");
    EXPECT_EQ(front_test::effective(named(m, "L_BOOLEAN")), "size 1..3");
    // a value set as an actual parameter
    EXPECT_EQ(front_test::effective(m.type(named(m, "PS_1_5_9").root[0].type)), "range 1..9");
    EXPECT_EQ(named(m, "X").alias_of, named(m, "P_INTEGER_0_3").id);
    EXPECT_EQ(named(m, "O").kind, Kind::open_type);
    EXPECT_TRUE(named(m, "O").assigned);
    EXPECT_EQ(front_test::effective(named(m, "I")), "range 0..9");
    // An object set given as an argument names the instance, as a type or a value does. The field
    // v stays an open type inside it.
    EXPECT_EQ(components(named(m, "Q_Msgs")), "id[C0] v[C1]");
    EXPECT_EQ(m.type(named(m, "Q_Msgs").root[1].type).kind, Kind::open_type);
}

TEST(FrontResolve, EnumerationIndexes) {
    const Model m = front_test::module(
        "E ::= ENUMERATED { a(5), b, c(0), d, ..., e, f(20), g }\n"
        "N ::= ENUMERATED { minus(-2), zero(0), plus(7) }");
    // Items without a number get the free values from 0 up: c has 0 and a has 5, so b becomes 1
    // and d becomes 2. The index then follows the values and not the text, which puts a last with
    // index 3.
    const Type &e = named(m, "E");
    std::string root, adds;
    for (const auto &i : e.root_items)
        root += i.name + "=" + std::to_string(i.value) + "#" + std::to_string(i.index) + " ";
    // Additions have indexes of their own from 0. e gets 3, because the root uses 0, 1, 2 and 5,
    // and g counts on from f to 21 although 4 is still free.
    for (const auto &i : e.addition_items)
        adds += i.name + "=" + std::to_string(i.value) + "#" + std::to_string(i.index) + " ";
    EXPECT_EQ(root, "c=0#0 b=1#1 d=2#2 a=5#3 ");
    EXPECT_EQ(adds, "e=3#0 f=20#1 g=21#2 ");  // the smallest value not in use
    // Negative values sort below zero, so minus has the first place.
    EXPECT_EQ(named(m, "N").root_items[0].name, "minus");
}

// The value of a DEFAULT as text, to compare with what was written.
std::string text(const Model &m, std::uint32_t idx) {
    const Value &v = m.values.at(idx);
    switch (v.form) {
        case Value::Form::boolean:
            return v.boolean ? "TRUE" : "FALSE";
        case Value::Form::null:
            return "NULL";
        case Value::Form::integer:
            return front_test::num(v.integer);
        case Value::Form::enumerated:
            return v.identifier + "(" + front_test::num(v.integer) + ")";
        case Value::Form::bits:
        case Value::Form::octets: {
            // Each octet gives two hex digits. A bit string adds its number of bits, as the digits
            // alone can't tell padding from content: '0101'B is '50'H/4.
            std::string s;
            static const char kHex[] = "0123456789ABCDEF";
            for (const std::uint8_t o : v.octets) s += std::string(1, kHex[o >> 4]) + kHex[o & 15];
            return "'" + s + "'H" + (v.form == Value::Form::bits ? "/" + std::to_string(v.nbits) : "");
        }
        case Value::Form::chars: {
            std::string s;
            // Printable ASCII is shown as it is and other characters by number in angle brackets,
            // so a line feed reads <10> and a character above ASCII does not depend on the
            // encoding of this source.
            for (const std::uint32_t c : v.chars)
                s += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "<" + std::to_string(c) + ">";
            return "\"" + s + "\"";
        }
        case Value::Form::sequence: {
            std::string s = "{";
            // The text is longer than one character once a member has been added, so the first
            // follows a space and the later ones a comma. With no members the result is "{ }".
            for (const auto &[name, i] : v.members) s += (s.size() > 1 ? ", " : " ") + name + " " + text(m, i);
            return s + " }";
        }
        case Value::Form::list: {
            std::string s = "{";
            for (const std::uint32_t i : v.items) s += (s.size() > 1 ? ", " : " ") + text(m, i);
            return s + " }";
        }
        case Value::Form::choice:
        // Both forms keep their content as the first and only member that is read here, with the
        // chosen name in identifier.
        case Value::Form::open_type:
            return v.identifier + " : " + text(m, v.members.at(0).second);
    }
    return "?";
}

TEST(FrontResolve, DefaultValuesOfEveryKind) {
    // component is what follows the name d in X, DEFAULT included, and want is the result of
    // text() for the value.
    struct Row {
        const char *component, *want;
    };
    // Named bits are counted from the left: a and h, at 0 and 9, need ten bits, 8040 in hex. A
    // SIZE pads with zero bits up to its lower bound, so { a } under SIZE (4..8) has 4 bits.
    // Character tuples are computed: {3, 1} is 3 * 16 + 1 = 49, the digit 1, and {0, 0, 1, 2} is 1
    // * 256 + 2 = 258. Members of a SEQUENCE come out in the order of the type, whatever order
    // they were written in.
    const Row rows[] = {
        {"BOOLEAN DEFAULT FALSE", "FALSE"},
        {"NULL DEFAULT NULL", "NULL"},
        {"INTEGER (-5..5) DEFAULT -3", "-3"},
        {"INTEGER { one(1), two(2) } DEFAULT two", "2"},
        {"INTEGER DEFAULT limit", "16"},
        {"ENUMERATED { x, y, ..., z } DEFAULT z", "z(2)"},
        {"Colour DEFAULT blue", "blue(2)"},
        {"BIT STRING DEFAULT '0101'B", "'50'H/4"},
        {"BIT STRING DEFAULT 'A5'H", "'A5'H/8"},
        {"BIT STRING { a(0), c(2), h(9) } DEFAULT { a, h }", "'8040'H/10"},
        {"BIT STRING { a(0), c(2) } (SIZE (8)) DEFAULT { c }", "'20'H/8"},
        {"BIT STRING { a(0) } DEFAULT {}", "''H/0"},
        {"BIT STRING { a(0), c(2) } (SIZE (4..8)) DEFAULT { a }", "'80'H/4"},
        {"INTEGER (0..7, ...) DEFAULT 9", "9"},
        {"OCTET STRING DEFAULT 'CAFE'H", "'CAFE'H"},
        {"OCTET STRING DEFAULT '1'B", "'80'H"},
        {"IA5String DEFAULT \"say \"\"hi\"\"\"", "\"say \"hi\"\""},
        {"IA5String DEFAULT { \"ab\", 10, \"c\" }", "\"ab<10>c\""},
        {"UTF8String DEFAULT \"\xc3\xa9t\xc3\xa9\"", "\"<233>t<233>\""},
        {"BMPString DEFAULT { {0, 0, 1, 2}, \"x\" }", "\"<258>x\""},
        {"IA5String DEFAULT { {3, 1} }", "\"1\""},
        {"IA5String DEFAULT greeting", "\"hello\""},
        {"SEQUENCE { x INTEGER, y BOOLEAN OPTIONAL, z BOOLEAN DEFAULT TRUE } DEFAULT { z FALSE, x 3 }",
         "{ x 3, z FALSE }"},
        {"SEQUENCE OF INTEGER DEFAULT { 1, 2, limit }", "{ 1, 2, 16 }"},
        {"SEQUENCE OF INTEGER DEFAULT {}", "{ }"},
        {"CHOICE { p NULL, r BOOLEAN } DEFAULT r : TRUE", "r : TRUE"},
        {"CHOICE { p NULL, r CHOICE { a INTEGER } } DEFAULT r : a : 4", "r : a : 4"},
        {"Point DEFAULT origin", "{ x 0, y 0 }"},
        {"SET OF Point DEFAULT { origin, { x 1, y 2 } }", "{ { x 0, y 0 }, { x 1, y 2 } }"},
    };
    for (const Row &r : rows) {
        // X stands before Colour, limit, greeting, Point and origin, so a default that uses one of
        // them refers forward in the module.
        const Model m =
            front_test::module(std::string("X ::= SEQUENCE { d ") + r.component +
                               " }\nColour ::= ENUMERATED { red, green, blue }\nlimit INTEGER ::= 16\n"
                               "greeting IA5String ::= \"hello\"\nPoint ::= SEQUENCE { x INTEGER, y INTEGER }\n"
                               "origin Point ::= { x 0, y 0 }");
        const Type &x = named(m, "X");
        if (x.root.empty()) continue;
        // The lines after this read through the optional index, so a missing default has to end
        // the test here.
        ASSERT_TRUE(x.root[0].default_value) << r.component;
        EXPECT_EQ(text(m, *x.root[0].default_value), r.want) << r.component;
        // A default given by reference, such as limit or greeting, must also carry the type of the
        // component it is used in.
        EXPECT_EQ(m.values.at(*x.root[0].default_value).type, x.root[0].type) << r.component;
    }
}

TEST(FrontResolve, ValueAssignmentsAcrossModulesAndOpenTypes) {
    const char types[] =
        "T DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
        "MSG ::= CLASS { &id INTEGER, &Type }\n"
        "Point ::= SEQUENCE { x INTEGER, y INTEGER }\n"
        "Wrap ::= SEQUENCE { id MSG.&id, v MSG.&Type, note UTF8String (SIZE (1..2)) OPTIONAL }\n"
        "END\n";
    // V imports only Wrap. Point is therefore unknown in V by name and has to be looked up where
    // the open type is defined.
    const char values[] =
        "V DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
        "IMPORTS Wrap FROM T;\n"
        "w1 Wrap ::= { id 1, v Point : { x 1, y 2 } }\n"       // Point is found in the module of the open type
        "w2 Wrap ::= { id 2, v INTEGER : 5, note \"abc\" }\n"  // a UTF8String's SIZE is not checked
        "END\n";
    Model m;
    // The values come first in the list, before the module with their types, so they can't be
    // resolved while V alone is known.
    ASSERT_TRUE(front_test::load({{"v.asn", values}, {"t.asn", types}}, m));
    ASSERT_EQ(m.value_assignments.size(), 2u);
    const asn1gen::ValueAssignment &w1 = m.value_assignments[0];
    EXPECT_EQ(w1.module, "V");
    EXPECT_EQ(w1.type, named(m, "Wrap").id);
    const Value &v1 = m.values.at(w1.value);
    ASSERT_EQ(v1.members.size(), 2u);
    // Members are pairs of name and index, and the second is v. The open type value holds the name
    // of its content type and, as its one member, the content, which has the type Point itself.
    const Value &open = m.values.at(v1.members[1].second);
    EXPECT_EQ(open.form, Value::Form::open_type);
    EXPECT_EQ(open.identifier, "Point");
    EXPECT_EQ(m.values.at(open.members.at(0).second).type, named(m, "Point").id);
    EXPECT_EQ(text(m, w1.value), "{ id 1, v Point : { x 1, y 2 } }");
    // A built-in type written as the content has no name to show, so it gets one from the place it
    // fills: Wrap, v and content.
    EXPECT_EQ(text(m, m.value_assignments[1].value), "{ id 2, v Wrap_v_content : 5, note \"abc\" }");
}

TEST(FrontResolve, ObjectIdentifierValuesAreReadAndLeftOut) {
    const Model m = front_test::module(
        "id-base OBJECT IDENTIFIER ::= { iso(1) identified-organization(3) 6 }\n"
        "id-sub OBJECT IDENTIFIER ::= { id-base 1 }\n"
        "T ::= BOOLEAN");
    // Both values are read without an error, and id-sub even refers to id-base, but neither may
    // appear among the value assignments. T shows that the rest of the module is still resolved
    // after them.
    EXPECT_TRUE(m.value_assignments.empty());
    EXPECT_EQ(named(m, "T").kind, Kind::boolean);
}

TEST(FrontResolve, ByteOrderMarkAndLineEndings) {
    Model m;
    std::string error;
    EXPECT_FALSE(front_test::load({{"crlf.asn", "\xEF\xBB\xBFM DEFINITIONS ::= BEGIN\r\n-- note\r\nT ::= ? END\r\n"}},
                                  m, &error));
    EXPECT_EQ(error, "crlf.asn:3:7: error: unexpected character '?'");
    // A string literal may run over a line end. The break and the spaces around it are dropped, so
    // the value is the two characters a and b.
    ASSERT_TRUE(front_test::load(
        {{"crlf.asn",
          "\xEF\xBB\xBFM DEFINITIONS ::= BEGIN\r\nS ::= SEQUENCE { s IA5String DEFAULT \"a\r\n  b\" }\r\nEND\r\n"}},
        m));
    const Type &s = named(m, "S");
    ASSERT_TRUE(s.root[0].default_value);
    EXPECT_EQ(m.values.at(*s.root[0].default_value).chars, (std::vector<std::uint32_t>{'a', 'b'}));
}

TEST(FrontResolve, BuiltinTypesAndTheirUniversalTags) {
    // The last field counts only for character strings. The other rows hold ia5 there just to fill
    // it, and the check below leaves it out for them.
    struct Row {
        const char *type;
        Kind kind;
        std::uint64_t tag;
        asn1gen::CharKind chars;
    };
    using C = asn1gen::CharKind;
    const Row rows[] = {
        {"BOOLEAN", Kind::boolean, 1, C::ia5},
        {"INTEGER", Kind::integer, 2, C::ia5},
        {"BIT STRING", Kind::bit_string, 3, C::ia5},
        {"OCTET STRING", Kind::octet_string, 4, C::ia5},
        {"NULL", Kind::null, 5, C::ia5},
        {"ENUMERATED { a }", Kind::enumerated, 10, C::ia5},
        {"UTF8String", Kind::char_string, 12, C::utf8},
        {"SEQUENCE {}", Kind::sequence, 16, C::ia5},
        {"SEQUENCE OF NULL", Kind::sequence_of, 16, C::ia5},
        {"SET {}", Kind::set, 17, C::ia5},
        {"SET OF NULL", Kind::set_of, 17, C::ia5},
        {"NumericString", Kind::char_string, 18, C::numeric},
        {"PrintableString", Kind::char_string, 19, C::printable},
        {"IA5String", Kind::char_string, 22, C::ia5},
        {"VisibleString", Kind::char_string, 26, C::visible},
        {"ISO646String", Kind::char_string, 26, C::visible},
        {"UniversalString", Kind::char_string, 28, C::universal},
        {"BMPString", Kind::char_string, 30, C::bmp},
    };
    for (const Row &r : rows) {
        // The empty header means no automatic tags, and X has no tag written, so the tag found is
        // the universal one of the type. ISO646String shares 26 with VisibleString, as a second
        // name for the same type.
        const Model m = front_test::module(std::string("X ::= ") + r.type, "");
        const Type &x = named(m, "X");
        EXPECT_EQ(x.kind, r.kind) << r.type;
        EXPECT_TRUE(x.tag.present && x.tag.cls == asn1gen::TagClass::universal) << r.type;
        EXPECT_EQ(x.tag.number, r.tag) << r.type;
        if (r.kind == Kind::char_string) {
            EXPECT_EQ(x.chars, r.chars) << r.type;
        }
    }
    // A CHOICE has no universal tag, so none may be marked as present.
    EXPECT_FALSE(named(front_test::module("X ::= CHOICE { a NULL }", ""), "X").tag.present);
}

TEST(FrontResolve, CommentsOfBothKinds) {
    // A has its range after a comment closed by a second pair of hyphens; read to the end of the
    // line, the comment would swallow it. The block comment holds another, so the first closing
    // mark must not end it. The hyphens after C's range start an empty comment with no space
    // before them.
    const Model m = front_test::module(
        "-- to the end of the line\n"
        "A ::= INTEGER -- up to the next -- (0..7)\n"
        "/* a /* nested */ block\n   over lines */ B ::= BOOLEAN\n"
        "C ::= INTEGER (0..3)--\n");
    EXPECT_EQ(front_test::effective(named(m, "A")), "range 0..7");
    EXPECT_EQ(named(m, "B").kind, Kind::boolean);
    EXPECT_EQ(front_test::effective(named(m, "C")), "range 0..3");
}

}  // namespace

namespace {

// The text other helpers read: one line per module, type, value and value assignment.
TEST(FrontResolve, DumpShowsTheWholeModel) {
    // The module has something for each kind of line: extensible types, an addition group, a named
    // element, named bits, a default and a value assignment.
    Model m;
    ASSERT_TRUE(front_test::load({{"g.asn",
                                   "G DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
                                   "Speed ::= INTEGER (0..250, ...)\n"
                                   "Mode ::= ENUMERATED { off(2), on(1), ..., auto }\n"
                                   "Msg ::= SEQUENCE {\n"
                                   "  speed Speed DEFAULT 10,\n"
                                   "  name IA5String (SIZE (1..8) ^ FROM (\"a\"..\"z\")),\n"
                                   "  mode Mode OPTIONAL,\n"
                                   "  pts SEQUENCE (SIZE (0..4)) OF point INTEGER (0..7),\n"
                                   "  ...,\n"
                                   "  [[ alt CHOICE { a NULL, b BIT STRING { x(1) } } ]]\n"
                                   "}\n"
                                   "limit Speed ::= 100\n"
                                   "END\n"}},
                                 m));
    // Types with an assignment come first, #0 to #2, and only they are listed with the module. The
    // inline types follow from #3, named from Msg and their component. In Mode the items are
    // sorted by value, and auto gets 0, the smallest value left, with an index that starts again
    // at 0. The default 10 and the assigned 100 are v0 and v1, both of type #0.
    EXPECT_EQ(asn1gen::dump(m),
              "module G (g.asn) types #0 #1 #2 values limit\n"
              "#0 G.Speed integer assigned [UNIVERSAL 2] range 0..250,...\n"
              "#1 G.Mode enumerated assigned [UNIVERSAL 10] items {on(1)#0, off(2)#1, ..., auto(0)#0}\n"
              "#2 G.Msg sequence assigned [UNIVERSAL 16] {speed #0 [0] DEFAULT v0, name #3 [1], mode #1 [2] OPTIONAL, "
              "pts #4 [3], ..., [[alt #6 [4]]]}\n"
              "#3 G.Msg_name char_string IA5String [UNIVERSAL 22] size 1..8 from \"a\"..\"z\"\n"
              "#4 G.Msg_pts sequence_of [UNIVERSAL 16] size 0..4 of point #5\n"
              "#5 G.Msg_pts_item integer [UNIVERSAL 2] range 0..7\n"
              "#6 G.Msg_alt choice untagged {a #7 [0], b #8 [1]}\n"
              "#7 G.Msg_alt_a null [UNIVERSAL 5]\n"
              "#8 G.Msg_alt_b bit_string [UNIVERSAL 3] named {x(1)}\n"
              "v0 #0 10\n"
              "v1 #0 100\n"
              "value G.limit #0 = v1\n");
}

}  // namespace
