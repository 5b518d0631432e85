// The peer vector schemas load without error, with the numbers their vectors rely on.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "frontend.hpp"

namespace {

using asn1gen::Kind;
using asn1gen::Model;
using asn1gen::Type;

// Loads the schemas behind the peer vectors and checks the resulting model against numbers written
// out here. The tests get a model from load, find types in it with named, and compare bounds
// through the short texts of range and size. named returns a reference into the model, so the
// model must outlive it. A name that is not found adds a failure and yields an empty static type,
// which lets the caller carry on with a valid reference. The last test loads each schema together
// with a module of values and matches those against a table.
const Type &named(const Model &m, const std::string &name) {
    for (const Type &t : m.types)
        if (t.name == name) return t;
    ADD_FAILURE() << "no type " << name;
    static const Type none;
    return none;
}

// The path is relative to the test data directory. Each diagnostic becomes a test failure, so a
// load that succeeds but still has something to say fails the test too. The model is returned in
// either case, because fatal assertions cannot be used in a function that returns a value.
Model load(const std::string &rel) {
    Model m;
    std::vector<asn1gen::Diagnostic> d;
    const bool ok = asn1gen::load_files({std::string(LIBASN1_TEST_DATA_DIR) + "/" + rel}, m, d);
    for (const auto &x : d) ADD_FAILURE() << asn1gen::format(x);
    EXPECT_TRUE(ok);
    return m;
}

// An absent bound prints as MIN or MAX. The lower end goes through a signed and the upper end
// through an unsigned 64-bit number, so the helper is for lower bounds up to 2^63-1 and upper
// bounds from zero up. -40 and 85 give "-40..85".
std::string range(const Type &t) {
    std::string s = t.range.lb ? std::to_string(static_cast<long long>(*t.range.lb)) : "MIN";
    s += "..";
    s += t.range.ub ? std::to_string(static_cast<unsigned long long>(*t.range.ub)) : "MAX";
    return s + (t.range.extensible ? ",..." : "");
}

// Unlike a range, a size has a lower bound in every case, so only the upper one can be missing and
// print as MAX.
std::string size(const Type &t) {
    return std::to_string(t.size.lb) + ".." + (t.size.ub ? std::to_string(*t.size.ub) : "MAX") +
           (t.size.extensible ? ",..." : "");
}

TEST(FrontData, X691TypesLoadWithTheirNumbers) {
    const Model m = load("x691/types.asn");
    ASSERT_EQ(m.modules.size(), 1u);
    EXPECT_EQ(m.modules[0].name, "X691Vectors");

    // Serves both the ranges and the sizes table; want is in the notation of range() or size().
    struct Row {
        const char *type;
        std::string want;
    };
    const Row ranges[] = {{"Ints_s8", "-128..127"},
                          {"Ints_off", "1000..1255"},
                          {"UIntHigh", "MIN..MAX"},
                          {"SemiNeg", "-5..MAX"},
                          {"UncMax", "MIN..5"},
                          {"IntExt_small", "0..7,..."},
                          {"Telemetry_temperature", "-40..85"}};
    for (const Row &r : ranges) {
        const Type &t = named(m, r.type);
        // Its lower bound, 2^63, does not fit the signed number that range() prints, so this row
        // is checked by value and its want text is not read.
        if (std::string(r.type) == "UIntHigh") {
            // above INT64_MAX: checked as numbers
            ASSERT_TRUE(t.range.lb && t.range.ub);
            EXPECT_EQ(*t.range.lb, static_cast<asn1gen::Int>(1) << 63);
            // The shift is done in asn1gen::Int, which must be wider than 64 bits for it. The
            // result is 18446744073709551615, the largest unsigned 64-bit number.
            EXPECT_EQ(*t.range.ub, (static_cast<asn1gen::Int>(1) << 64) - 1);
            continue;
        }
        EXPECT_EQ(range(t), r.want) << r.type;
    }
    const Row sizes[] = {{"Bits_x4", "4..4,..."},  {"Octets_r256", "0..256"}, {"Strings_numx", "0..2,..."},
                         {"VisUpperX", "1..4"},    {"Lists_ext", "1..2,..."}, {"BoolListFixed", "20000..20000"},
                         {"Strings_utfs", "1..10"}};
    for (const Row &r : sizes) EXPECT_EQ(size(named(m, r.type)), r.want) << r.type;

    // alphabets: digits and letters in one set, printable characters only
    const Type &hex = named(m, "Ia5Hex");
    ASSERT_TRUE(hex.alphabet.present);
    // Ranges are pairs of first and last character, both included, in rising order of code: ten
    // digits and six letters.
    EXPECT_EQ(hex.alphabet.ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{'0', '9'}, {'A', 'F'}}));
    std::uint32_t n = 0;
    // Both ends count, hence the + 1: '0'..'9' is 57 - 48 + 1 = 10 characters. Summing makes the
    // check independent of how the set is split into ranges.
    for (const auto &rg : named(m, "PrWide").alphabet.ranges) n += rg.second - rg.first + 1;
    EXPECT_EQ(n, 72u);
    EXPECT_FALSE(named(m, "Strings_ia5").alphabet.present);

    // enumerations: root items ranked by value, additions in order
    const Type &sparse = named(m, "Sparse");
    ASSERT_EQ(sparse.root_items.size(), 3u);
    EXPECT_EQ(sparse.root_items[0].name, "b");
    EXPECT_EQ(sparse.root_items[2].name, "a");
    // The index is the rank after sorting, so the item with the greatest value has index 2 of
    // 0..2.
    EXPECT_EQ(sparse.root_items[2].index, 2u);
    const Type &mixed = named(m, "EnumMixed");
    ASSERT_EQ(mixed.addition_items.size(), 2u);
    EXPECT_EQ(mixed.addition_items[1].name, "d");
    EXPECT_EQ(mixed.addition_items[1].value, 20);
    // Additions have an index count of their own that starts at 0 again: d is the second addition,
    // so its index is 1 although its value is 20.
    EXPECT_EQ(mixed.addition_items[1].index, 1u);

    // a second extension marker: the components after it join the root
    const Type &after = named(m, "ExtAfter");
    ASSERT_EQ(after.root.size(), 2u);
    EXPECT_EQ(after.root[1].name, "b");
    ASSERT_EQ(after.additions.size(), 1u);
    EXPECT_EQ(after.additions[0].components[0].name, "x");

    // an addition group is one addition
    const Type &group = named(m, "ExtGroup");
    ASSERT_EQ(group.additions.size(), 2u);
    EXPECT_TRUE(group.additions[0].group);
    // Both components sit inside the one addition, so the size of additions counts the group once.
    EXPECT_EQ(group.additions[0].components.size(), 2u);
    EXPECT_FALSE(group.additions[1].group);

    // DEFAULT values resolved against their types
    const Type &opt = named(m, "Opt");
    // The default is an optional key into m.values, so both must be present before they are
    // dereferenced below.
    ASSERT_TRUE(opt.root[2].default_value && opt.root[3].default_value);
    EXPECT_TRUE(m.values.at(*opt.root[2].default_value).boolean);
    EXPECT_EQ(m.values.at(*opt.root[3].default_value).identifier, "green");
    // The form shows that green was resolved to an item of the enumeration, not left as a
    // reference to some value of that name.
    EXPECT_EQ(m.values.at(*opt.root[3].default_value).form, asn1gen::Value::Form::enumerated);

    // plain references share the type; the element of an inline list is named after it
    EXPECT_EQ(named(m, "Lists").root[4].type, named(m, "Lists_subs").id);
    // Comparing ids proves that it is the same type and not an equal copy.
    EXPECT_EQ(named(m, "Lists_subs").element, named(m, "Sub").id);
    EXPECT_EQ(named(m, "Lists_ranged").element, named(m, "Lists_ranged_item").id);
    EXPECT_EQ(named(m, "ChBig").additions.size(), 70u);
    // The last of the 70 additions, at index 69, has tag number 70, one more than its place in the
    // list.
    EXPECT_EQ(named(m, "ChBig").additions[69].components[0].tag.number, 70u);
}

TEST(FrontData, InteropTypesLoadWithTheirNumbers) {
    const Model m = load("interop/types.asn");
    const Type &color = named(m, "Color");
    ASSERT_EQ(color.root_items.size(), 5u);
    EXPECT_EQ(color.root_items[0].name, "green");
    EXPECT_EQ(color.root_items[1].name, "red");
    const Type &inner = named(m, "Inner");
    EXPECT_TRUE(inner.extensible);
    EXPECT_EQ(size(named(m, "Inner_tag")), "1..7");
    const Type &outer = named(m, "Outer");
    EXPECT_EQ(outer.root[1].type, inner.id);
    EXPECT_EQ(outer.root[2].type, inner.id);
    // Components 1 and 2 share one type id, so being optional has to be a property of the
    // component and not of the type.
    EXPECT_TRUE(outer.root[2].optional);
    EXPECT_EQ(outer.root[5].tag.number, 5u);
    EXPECT_EQ(named(m, "BitSizes").root.size(), 20u);
    EXPECT_EQ(m.modules.at(0).types.size(), 6u);
}

}  // namespace

namespace {

// The peer value modules (values.asn beside each schema, listed in values.tab) load with their
// schemas, every value of the table as a value assignment of the table's type.
TEST(FrontData, PeerValueModulesLoadWithTheirSchemas) {
    struct Set {
        const char *schema, *values, *table;
    };
    const Set sets[] = {{"x691/types.asn", "x691/values.asn", "x691/values.tab"},
                        {"interop/types.asn", "interop/values.asn", "interop/values.tab"},
                        {"v2x/V2xMessages.asn", "v2x/values.asn", "v2x/values.tab"}};
    const std::string dir = LIBASN1_TEST_DATA_DIR;
    for (const Set &s : sets) {
        std::ifstream table(dir + "/" + s.table);
        // GTEST_SKIP leaves the whole test, not just this round of the loop. Sets before the
        // missing table have been checked by then, and those after it are not tried.
        if (!table) GTEST_SKIP() << s.table << " is not in this tree";
        Model m;
        std::vector<asn1gen::Diagnostic> d;
        // The order of the two files matters: the values module must come last, since
        // modules.back() picks it out below.
        ASSERT_TRUE(asn1gen::load_files({dir + "/" + s.schema, dir + "/" + s.values}, m, d))
            << (d.empty() ? "" : asn1gen::format(d[0]));
        // Maps the name of each value to the name of its type, for values of the last module only.
        std::map<std::string, std::string> type_of;
        // the values module is the last one given (the schema may have value assignments of its own)
        for (const asn1gen::ValueAssignment &va : m.value_assignments)
            if (va.module == m.modules.back().name) type_of[va.name] = m.type(va.type).name;
        std::size_t rows = 0;
        for (std::string line; std::getline(table, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream in(line);
            // Only the first two columns are read; whatever follows on the line is ignored.
            std::string name, type;
            in >> name >> type;
            ++rows;
            // Must come before type_of[name], which would insert an empty entry for an unknown
            // name and so change the size compared after the loop.
            ASSERT_TRUE(type_of.count(name)) << s.values << ": no value " << name;
            EXPECT_EQ(type_of[name], type) << name;
        }
        // Catches the opposite case, a value in the module that the table does not list. With 3
        // values and 2 rows, each row is found, yet 3 differs from 2.
        EXPECT_EQ(type_of.size(), rows) << s.values;
    }
}

}  // namespace
