// hand_models.hpp - resolved models built in code, for the generator tests that run without
// the front end: a builder of types, values and assignments, and the model of the support
// tests (module SupportHand).
#ifndef ASN1GEN_TESTS_HAND_MODELS_HPP
#define ASN1GEN_TESTS_HAND_MODELS_HPP

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model.hpp"

namespace hand {

using namespace asn1gen;

// Assembles a resolved model step by step and, in support_hand, uses it to build a complete
// module. Types, values and value assignments live in vectors of the one public model and refer to
// each other by index, so inner items are created before the outer ones that name them. Type
// helpers end in add, value helpers in value, and assign ties a finished value to a type under a
// name. Nothing is removed or reordered, which keeps the indexes handed out valid.
class Builder {
public:
    // The module is created at once because add and assign write straight into modules[0]. Unlike
    // types, it needs no closing step before the model is used.
    explicit Builder(const std::string &module) : module_(module) {
        Module m;
        m.name = module;
        m.file = module + ".asn";
        model.modules.push_back(m);
    }

    // The id is the position in model.types. With assigned false the type is stored but left out
    // of the module's list, as for the types of components that have no name of their own in the
    // schema.
    TypeId add(Type t, bool assigned = true) {
        t.id = static_cast<TypeId>(model.types.size());
        t.module = module_;
        t.assigned = assigned;
        model.types.push_back(t);
        if (assigned) model.modules[0].types.push_back(t.id);
        return t.id;
    }

    static Type make(Kind k, const std::string &name) {
        Type t;
        t.kind = k;
        t.name = name;
        return t;
    }

    TypeId boolean(const std::string &name, bool assigned = true) { return add(make(Kind::boolean, name), assigned); }
    TypeId null(const std::string &name, bool assigned = true) { return add(make(Kind::null, name), assigned); }
    TypeId integer(const std::string &name, std::optional<Int> lb, std::optional<Int> ub, bool ext = false,
                   bool assigned = true) {
        Type t = make(Kind::integer, name);
        t.range.lb = lb;
        t.range.ub = ub;
        t.range.extensible = ext;
        return add(t, assigned);
    }
    // Additions come as names only and are numbered upward from the highest root value. For Level,
    // low is 0 and high is 1, so top gets value 2 while its index among the additions is 0. Root
    // items are sorted by value first, since their index is their position in that order.
    TypeId enumerated(const std::string &name, std::vector<std::pair<std::string, std::int64_t>> root,
                      std::vector<std::string> additions = {}, bool ext = false) {
        Type t = make(Kind::enumerated, name);
        std::vector<std::pair<std::string, std::int64_t>> sorted = root;
        std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        // Starting at -1 makes the first addition 0 when the root is empty.
        std::int64_t top = -1;
        for (std::size_t i = 0; i < sorted.size(); ++i) {
            t.root_items.push_back({sorted[i].first, sorted[i].second, static_cast<std::uint32_t>(i)});
            top = std::max(top, sorted[i].second);
        }
        for (std::size_t i = 0; i < additions.size(); ++i)
            t.addition_items.push_back(
                {additions[i], top + 1 + static_cast<std::int64_t>(i), static_cast<std::uint32_t>(i)});
        // Additions imply extensibility; ext is only needed for an extensible type that has none
        // yet.
        t.extensible = ext || !additions.empty();
        return add(t);
    }
    static SizeRange size(std::uint64_t lb, std::optional<std::uint64_t> ub, bool ext = false) {
        SizeRange s;
        s.lb = lb;
        s.ub = ub;
        s.extensible = ext;
        return s;
    }
    TypeId sized(Kind k, const std::string &name, SizeRange s, bool assigned = true) {
        Type t = make(k, name);
        t.size = s;
        return add(t, assigned);
    }
    TypeId chars(CharKind ck, const std::string &name, SizeRange s,
                 std::vector<std::pair<std::uint32_t, std::uint32_t>> alphabet = {}, bool assigned = true) {
        Type t = make(Kind::char_string, name);
        t.size = s;
        t.chars = ck;
        // The presence flag has to be read before the next line moves the vector away. An empty
        // alphabet means no such constraint.
        t.alphabet.present = !alphabet.empty();
        t.alphabet.ranges = std::move(alphabet);
        return add(t, assigned);
    }
    TypeId list(const std::string &name, TypeId element, SizeRange s, bool assigned = true) {
        Type t = make(Kind::sequence_of, name);
        t.size = s;
        t.element = element;
        return add(t, assigned);
    }
    // def is an index into model.values, as returned by the v_ helpers, so the default value must
    // be created before the component.
    static Component comp(const std::string &name, TypeId type, bool optional = false,
                          std::optional<std::uint32_t> def = std::nullopt) {
        Component c;
        c.name = name;
        c.type = type;
        c.optional = optional;
        c.default_value = def;
        return c;
    }
    // Components keep the tags they arrive with; no numbering is done here.
    TypeId sequence(const std::string &name, std::vector<Component> root, std::vector<Addition> additions = {},
                    bool ext = false, bool assigned = true, Kind k = Kind::sequence) {
        Type t = make(k, name);
        t.root = std::move(root);
        t.additions = std::move(additions);
        // Looks at t.additions, because the parameter has already been moved from.
        t.extensible = ext || !t.additions.empty();
        return add(t, assigned);
    }
    TypeId choice(const std::string &name, std::vector<Component> root, std::vector<Component> additions = {},
                  bool ext = false) {
        Type t = make(Kind::choice, name);
        t.root = std::move(root);
        // Each additional alternative becomes its own ungrouped addition with one component. They
        // are copied, so additions still has its elements for the check below.
        for (Component &c : additions) t.additions.push_back({false, {c}});
        t.extensible = ext || !additions.empty();
        return add(t);
    }

    // Values.
    std::uint32_t value(Value v) {
        model.values.push_back(std::move(v));
        return static_cast<std::uint32_t>(model.values.size() - 1);
    }
    std::uint32_t v_int(Int i) {
        Value v;
        v.form = Value::Form::integer;
        v.integer = i;
        return value(v);
    }
    std::uint32_t v_bool(bool b) {
        Value v;
        v.form = Value::Form::boolean;
        v.boolean = b;
        return value(v);
    }
    // A default-constructed Value serves as NULL, which carries no content.
    std::uint32_t v_null() { return value(Value{}); }
    std::uint32_t v_enum(const std::string &id, std::int64_t i) {
        Value v;
        v.form = Value::Form::enumerated;
        v.identifier = id;
        v.integer = i;
        return value(v);
    }
    // Stores one element per code point, not per encoded byte, so the three characters of greeting
    // give three elements although UTF-8 needs six octets for them.
    std::uint32_t v_chars(const std::u32string &s) {
        Value v;
        v.form = Value::Form::chars;
        for (char32_t c : s) v.chars.push_back(static_cast<std::uint32_t>(c));
        return value(v);
    }
    std::uint32_t v_octets(std::vector<std::uint8_t> o) {
        Value v;
        v.form = Value::Form::octets;
        v.octets = std::move(o);
        return value(v);
    }
    // The bit count is passed separately because the octets cannot show how much of the last one
    // is used: 12 bits take two octets with 4 bits left over.
    std::uint32_t v_bits(std::vector<std::uint8_t> o, std::uint64_t n) {
        Value v;
        v.form = Value::Form::bits;
        v.octets = std::move(o);
        v.nbits = n;
        return value(v);
    }
    // Each member pairs a component name with the index of its value. Components that are absent
    // or take their default are simply left out.
    std::uint32_t v_seq(std::vector<std::pair<std::string, std::uint32_t>> members) {
        Value v;
        v.form = Value::Form::sequence;
        v.members = std::move(members);
        return value(v);
    }
    std::uint32_t v_list(std::vector<std::uint32_t> items) {
        Value v;
        v.form = Value::Form::list;
        v.items = std::move(items);
        return value(v);
    }
    // The chosen alternative is recorded twice, as the identifier and as the name of the single
    // member, and the two must agree.
    std::uint32_t v_choice(const std::string &alt, std::uint32_t inner) {
        Value v;
        v.form = Value::Form::choice;
        v.identifier = alt;
        v.members = {{alt, inner}};
        return value(v);
    }
    // value must be an index already returned by a v_ helper. Only this outer value is given the
    // type; values nested in it are not touched. The module's list receives the position in
    // model.value_assignments, not the index of the value.
    void assign(const std::string &name, TypeId type, std::uint32_t value) {
        model.values[value].type = type;
        ValueAssignment va;
        va.name = name;
        va.module = module_;
        va.type = type;
        va.value = value;
        model.value_assignments.push_back(va);
        model.modules[0].value_assignments.push_back(static_cast<std::uint32_t>(model.value_assignments.size() - 1));
    }

    Model model;

private:
    std::string module_;
};

// Module SupportHand: a type of every kind, with the constraints the checks test.
//   Speed ::= INTEGER (0..16383)          Delta ::= INTEGER (-131071..131072)
//   Wide64 ::= INTEGER                    ExtInt ::= INTEGER (0..10, ...)
//   Color ::= ENUMERATED { red(0), green(1), blue(5) }
//   Level ::= ENUMERATED { low, high, ..., top }
//   Flags ::= BIT STRING (SIZE (12))      Bits ::= BIT STRING (SIZE (1..16))
//   Data ::= OCTET STRING (SIZE (0..8))   Id ::= OCTET STRING (SIZE (4))
//   Name ::= IA5String (SIZE (1..8))      Digits ::= NumericString (SIZE (0..5))
//   Hex ::= PrintableString (FROM ("0".."9" | "A".."F")) (SIZE (0..6))
//   Text ::= UTF8String (SIZE (0..4))     Wide ::= BMPString (SIZE (0..4))
//   Univ ::= UniversalString (SIZE (0..4))
//   Speeds ::= SEQUENCE (SIZE (0..4)) OF Speed
//   Rec ::= SEQUENCE { a Speed, b BOOLEAN OPTIONAL, c IA5String (SIZE (0..4)) DEFAULT "x", d NULL,
//                      e INTEGER (0..9) DEFAULT 7 }
//   Recs ::= SEQUENCE (SIZE (3)) OF Rec
//   Ext ::= SEQUENCE { a INTEGER (0..7), ..., b BOOLEAN OPTIONAL,
//                      [[ c INTEGER (0..100), d BOOLEAN OPTIONAL ]] }
//   Pick ::= CHOICE { i INTEGER (1..200), s IA5String (SIZE (0..4)), n NULL,
//                     q SEQUENCE { z BOOLEAN }, ..., e Color }
//   Loose ::= SEQUENCE (SIZE (1..2, ...)) OF Level
//   Empty ::= SEQUENCE { }
//   Msg ::= SEQUENCE { id Speed, body OPEN TYPE, flags Flags, bits Bits OPTIONAL, name Name,
//                      wide Wide OPTIONAL, univ Univ OPTIONAL, text Text OPTIONAL, pick Pick }
//   maxSpeed Speed ::= 100    defaultRec Rec ::= { a 5, c "hi", d NULL }
//   greeting Text ::= "hé€"   chosen Pick ::= s : "ab"   ids Speeds ::= { 1, 2, 3 }
inline Model support_hand() {
    Builder b("SupportHand");
    const TypeId speed = b.integer("Speed", 0, 16383);
    // Spans 262144 values, exactly 18 bits, with a lower bound that is not 0.
    b.integer("Delta", -131071, 131072);
    b.integer("Wide64", std::nullopt, std::nullopt);
    b.integer("ExtInt", 0, 10, true);
    const TypeId color = b.enumerated("Color", {{"red", 0}, {"green", 1}, {"blue", 5}});
    // top is given as an addition, which also makes Level extensible.
    const TypeId level = b.enumerated("Level", {{"low", 0}, {"high", 1}}, {"top"});
    const TypeId flags = b.sized(Kind::bit_string, "Flags", Builder::size(12, 12));
    const TypeId bits = b.sized(Kind::bit_string, "Bits", Builder::size(1, 16));
    b.sized(Kind::octet_string, "Data", Builder::size(0, 8));
    b.sized(Kind::octet_string, "Id", Builder::size(4, 4));
    const TypeId name = b.chars(CharKind::ia5, "Name", Builder::size(1, 8));
    b.chars(CharKind::numeric, "Digits", Builder::size(0, 5));
    // The alphabet holds inclusive code point ranges, here 48..57 and 65..70.
    b.chars(CharKind::printable, "Hex", Builder::size(0, 6), {{'0', '9'}, {'A', 'F'}});
    const TypeId text = b.chars(CharKind::utf8, "Text", Builder::size(0, 4));
    const TypeId wide = b.chars(CharKind::bmp, "Wide", Builder::size(0, 4));
    const TypeId univ = b.chars(CharKind::universal, "Univ", Builder::size(0, 4));
    const TypeId speeds = b.list("Speeds", speed, Builder::size(0, 4));

    // The component types below are unassigned and named after their owner and member, such as
    // Rec_b, which keeps them apart from the module's own types.
    const TypeId boolean = b.boolean("Rec_b", false);
    const TypeId rec_c = b.chars(CharKind::ia5, "Rec_c", Builder::size(0, 4), {}, false);
    const TypeId null = b.null("Rec_d", false);
    const TypeId rec_e = b.integer("Rec_e", 0, 9, false, false);
    // These are the first values in the model, so def_c is index 0 and def_e is index 1.
    const std::uint32_t def_c = b.v_chars(U"x");
    const std::uint32_t def_e = b.v_int(7);
    const TypeId rec = b.sequence(
        "Rec", {Builder::comp("a", speed), Builder::comp("b", boolean, true), Builder::comp("c", rec_c, false, def_c),
                Builder::comp("d", null), Builder::comp("e", rec_e, false, def_e)});
    b.list("Recs", rec, Builder::size(3, 3));

    const TypeId ext_a = b.integer("Ext_a", 0, 7, false, false);
    const TypeId ext_b = b.boolean("Ext_b", false);
    const TypeId ext_c = b.integer("Ext_c", 0, 100, false, false);
    const TypeId ext_d = b.boolean("Ext_d", false);
    // Addition b stands alone, while c and d form one group. Having additions is what makes Ext
    // extensible, as the flag is not passed.
    b.sequence("Ext", {Builder::comp("a", ext_a)},
               {Addition{false, {Builder::comp("b", ext_b, true)}},
                Addition{true, {Builder::comp("c", ext_c), Builder::comp("d", ext_d, true)}}});

    const TypeId pick_i = b.integer("Pick_i", 1, 200, false, false);
    const TypeId pick_s = b.chars(CharKind::ia5, "Pick_s", Builder::size(0, 4), {}, false);
    const TypeId pick_n = b.null("Pick_n", false);
    const TypeId pick_q_z = b.boolean("Pick_q_z", false);
    const TypeId pick_q = b.sequence("Pick_q", {Builder::comp("z", pick_q_z)}, {}, false, false);
    // The extension alternative e reuses the assigned type Color instead of a component type of
    // its own.
    const TypeId pick = b.choice("Pick",
                                 {Builder::comp("i", pick_i), Builder::comp("s", pick_s), Builder::comp("n", pick_n),
                                  Builder::comp("q", pick_q)},
                                 {Builder::comp("e", color)});
    b.list("Loose", level, Builder::size(1, 2, true));
    b.sequence("Empty", {});

    // Open types have no helper of their own, so make and add are called directly.
    Type open = Builder::make(Kind::open_type, "Msg_body");
    const TypeId body = b.add(open, false);
    b.sequence("Msg",
               {Builder::comp("id", speed), Builder::comp("body", body), Builder::comp("flags", flags),
                Builder::comp("bits", bits, true), Builder::comp("name", name), Builder::comp("wide", wide, true),
                Builder::comp("univ", univ, true), Builder::comp("text", text, true), Builder::comp("pick", pick)});

    b.assign("maxSpeed", speed, b.v_int(100));
    // The braces are evaluated left to right before v_seq runs. With indexes 0 to 2 taken by the
    // two defaults and maxSpeed, the members get 3, 4 and 5 and the sequence 6. b is absent and e
    // is left to its default of 7.
    b.assign("defaultRec", rec, b.v_seq({{"a", b.v_int(5)}, {"c", b.v_chars(U"hi")}, {"d", b.v_null()}}));
    b.assign("greeting", text, b.v_chars(U"h\u00e9\u20ac"));
    // s is a root alternative of Pick, and the two characters lie within its size of 0 to 4.
    b.assign("chosen", pick, b.v_choice("s", b.v_chars(U"ab")));
    b.assign("ids", speeds, b.v_list({b.v_int(1), b.v_int(2), b.v_int(3)}));
    // Returns a copy of the member, so the result does not depend on the local builder.
    return b.model;
}

}  // namespace hand

#endif
