// codec_fixture_gen.cpp - writes the fixture module of test_codec_fixture: a model built by
// hand (the types of tests/data/x691/types.asn the test checks against peer octets, and a
// few large ones), its C header and its codecs (emit_header, emit_codecs).
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "gen/gen.hpp"
#include "gen/names.hpp"
#include "model.hpp"

using namespace asn1gen;

namespace {

// Builds the fixture model in memory, then turns it into generated source. Each helper fills a
// Type and hands it to add, whose returned id is how later components, lists and choices refer to
// it, so a type has to be added before anything that uses it. Types gather in m and the ids of
// assigned ones in mod, which main copies into the model once everything is built. main then
// checks the names and writes the header and codecs to the output directory.
struct Builder {
    Model m;
    Module mod;

    // The id is the type's index in m.types, so entries must not be reordered or removed
    // afterwards. An unassigned type, such as the one behind a component, is stored and usable by
    // id but is not listed in the module.
    TypeId add(Type t, bool assigned = true) {
        t.id = static_cast<TypeId>(m.types.size());
        t.module = "Fx";
        t.assigned = assigned;
        m.types.push_back(t);
        if (assigned) mod.types.push_back(t.id);
        return t.id;
    }
    TypeId integer(const std::string &name, std::optional<Int> lb, std::optional<Int> ub, bool ext = false,
                   bool assigned = false) {
        Type t;
        t.kind = Kind::integer;
        t.name = name;
        t.range.lb = lb;
        t.range.ub = ub;
        t.range.extensible = ext;
        return add(t, assigned);
    }
    TypeId simple(Kind k, const std::string &name) {
        Type t;
        t.kind = k;
        t.name = name;
        return add(t, false);
    }
    TypeId sized(Kind k, const std::string &name, std::uint64_t lb, std::optional<std::uint64_t> ub, bool ext = false,
                 bool assigned = false) {
        Type t;
        t.kind = k;
        t.name = name;
        t.size.lb = lb;
        t.size.ub = ub;
        t.size.extensible = ext;
        return add(t, assigned);
    }
    TypeId chars(const std::string &name, CharKind ck, std::uint64_t lb, std::optional<std::uint64_t> ub,
                 bool ext = false) {
        Type t;
        t.kind = Kind::char_string;
        t.name = name;
        t.chars = ck;
        t.size.lb = lb;
        t.size.ub = ub;
        t.size.extensible = ext;
        return add(t, false);
    }
    // Root items are sorted by value and numbered by position, so Sparse, given as a=5, b=1, c=3,
    // becomes b index 0, c index 1, a index 2. Additions keep the order given and their indexes
    // start again at 0. The extensible mark comes from ext alone, so passing additions does not
    // set it.
    TypeId enumerated(const std::string &name, std::vector<std::pair<std::string, std::int64_t>> root,
                      std::vector<std::pair<std::string, std::int64_t>> adds = {}, bool ext = false) {
        Type t;
        t.kind = Kind::enumerated;
        t.name = name;
        t.extensible = ext;
        std::sort(root.begin(), root.end(), [](auto &a, auto &b) { return a.second < b.second; });
        for (std::size_t i = 0; i < root.size(); ++i)
            t.root_items.push_back({root[i].first, root[i].second, static_cast<std::uint32_t>(i)});
        for (std::size_t i = 0; i < adds.size(); ++i)
            t.addition_items.push_back({adds[i].first, adds[i].second, static_cast<std::uint32_t>(i)});
        return add(t, true);
    }
    static Component comp(const std::string &name, TypeId type, bool optional = false) {
        Component c;
        c.name = name;
        c.type = type;
        c.optional = optional;
        return c;
    }
    // Returns the index of the stored value, which is what Component::default_value holds.
    std::uint32_t value_of(Value v) {
        m.values.push_back(v);
        return static_cast<std::uint32_t>(m.values.size() - 1);
    }
    // Also builds choices, through the kind argument.
    TypeId seq(const std::string &name, std::vector<Component> root, std::vector<Addition> adds = {}, bool ext = false,
               bool assigned = true, Kind kind = Kind::sequence) {
        Type t;
        t.kind = kind;
        t.name = name;
        t.extensible = ext;
        std::uint64_t n = 0;
        // Context tags are numbered in one run through the root and then the additions, including
        // the members of groups, and replace any tag already set. For ExtGroup this gives a 0, b
        // 1, c 2, d 3. The vectors are parameters taken by value, so tagging has to happen before
        // they are copied into t and does not touch the caller's components.
        for (Component &c : root) c.tag = {true, TagClass::context, n++};
        for (Addition &a : adds)
            for (Component &c : a.components) c.tag = {true, TagClass::context, n++};
        t.root = root;
        t.additions = adds;
        return add(t, assigned);
    }
    TypeId list(const std::string &name, TypeId element, std::uint64_t lb, std::optional<std::uint64_t> ub,
                bool ext = false, bool assigned = false) {
        Type t;
        t.kind = Kind::sequence_of;
        t.name = name;
        t.element = element;
        t.size.lb = lb;
        t.size.ub = ub;
        t.size.extensible = ext;
        return add(t, assigned);
    }
};

Addition one(Component c) {
    Addition a;
    a.components.push_back(c);
    return a;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: codec_fixture_gen OUTPUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    Builder b;
    // The 64-bit limits are computed in Int, which must be wider than 64 bits: 2^63 and the shift
    // by 64 below would not fit in a 64-bit signed type.
    const Int two63 = static_cast<Int>(1) << 63;

    // The ranges sit on the edges of field widths: u16 has 65536 values and fits 16 bits exactly,
    // while u17 has one more and needs a 17th. The ranges 5..5 and -7..-7 hold a single value, and
    // r3 and off start away from 0, so the lower bound has to be taken into account.
    b.seq("Ints",
          {Builder::comp("u1", b.integer("Ints_u1", 0, 1)), Builder::comp("u8", b.integer("Ints_u8", 0, 255)),
           Builder::comp("s8", b.integer("Ints_s8", -128, 127)), Builder::comp("r3", b.integer("Ints_r3", -1, 1)),
           Builder::comp("off", b.integer("Ints_off", 1000, 1255)), Builder::comp("one", b.integer("Ints_one", 5, 5)),
           Builder::comp("neg", b.integer("Ints_neg", -7, -7)), Builder::comp("u16", b.integer("Ints_u16", 0, 65535)),
           Builder::comp("u17", b.integer("Ints_u17", 0, 65536)),
           Builder::comp("u32", b.integer("Ints_u32", 0, 4294967295LL)),
           Builder::comp("s32", b.integer("Ints_s32", -2147483648LL, 2147483647LL)),
           Builder::comp("r40", b.integer("Ints_r40", 0, 1099511627775LL)),
           Builder::comp("s40", b.integer("Ints_s40", -549755813888LL, 549755813887LL)),
           Builder::comp("u62", b.integer("Ints_u62", 0, 4611686018427387903LL))});
    b.integer("Int64", -two63, two63 - 1, false, true);
    b.integer("UInt64", 0, (static_cast<Int>(1) << 64) - 1, false, true);
    // A missing upper bound leaves a half-open range, once from 0 and once from a negative start.
    // Unc has neither bound.
    b.integer("Semi", 0, std::nullopt, false, true);
    b.integer("SemiNeg", -5, std::nullopt, false, true);
    b.integer("Unc", std::nullopt, std::nullopt, false, true);
    b.seq("IntExt", {Builder::comp("small", b.integer("IntExt_small", 0, 7, true)),
                     Builder::comp("wide", b.integer("IntExt_wide", -100, 100, true))});

    const TypeId colour = b.enumerated("Colour", {{"red", 0}, {"green", 1}, {"blue", 2}});
    const TypeId sparse = b.enumerated("Sparse", {{"a", 5}, {"b", 1}, {"c", 3}});
    const TypeId single = b.enumerated("Single", {{"only", 0}});
    // The final true is needed here, because enumerated does not derive extensibility from the
    // additions c and d.
    const TypeId enum_ext = b.enumerated("EnumExt", {{"a", 0}, {"b", 1}}, {{"c", 2}, {"d", 3}}, true);
    const TypeId boolean = b.simple(Kind::boolean, "BOOLEAN");
    const TypeId null = b.simple(Kind::null, "NULL");
    b.seq("Basics", {Builder::comp("flag", boolean), Builder::comp("nothing", null), Builder::comp("colour", colour),
                     Builder::comp("sparse", sparse), Builder::comp("single", single), Builder::comp("ext", enum_ext),
                     Builder::comp("last", boolean)});

    b.seq("Bits", {Builder::comp("f4", b.sized(Kind::bit_string, "Bits_f4", 4, 4)),
                   Builder::comp("r7", b.sized(Kind::bit_string, "Bits_r7", 0, 7)),
                   Builder::comp("x8", b.sized(Kind::bit_string, "Bits_x8", 0, 8, true)),
                   Builder::comp("u", b.sized(Kind::bit_string, "Bits_u", 0, std::nullopt))});
    b.seq("Strings", {Builder::comp("ia5", b.chars("Strings_ia5", CharKind::ia5, 0, std::nullopt)),
                      Builder::comp("visr", b.chars("Strings_visr", CharKind::visible, 0, 20)),
                      Builder::comp("numx", b.chars("Strings_numx", CharKind::numeric, 0, 2, true)),
                      Builder::comp("utf", b.chars("Strings_utf", CharKind::utf8, 0, std::nullopt))});

    // Kept in a variable because Opt, ExtV2, Lists, Ch and ChExt all nest this same type.
    const TypeId sub = b.seq("Sub", {Builder::comp("x", b.integer("Sub_x", 0, 15)),
                                     Builder::comp("y", b.sized(Kind::octet_string, "Sub_y", 0, 3), true)});
    {
        // c and d carry a default and keep optional false, so Opt mixes a mandatory member,
        // optional ones and defaulted ones.
        Component c = Builder::comp("c", boolean);
        Value tv;
        tv.form = Value::Form::boolean;
        tv.boolean = true;
        c.default_value = b.value_of(tv);
        Component d = Builder::comp("d", colour);
        Value gv;
        gv.form = Value::Form::enumerated;
        // Identifier and number have to name the same item of Colour, where green is 1.
        gv.identifier = "green";
        gv.integer = 1;
        d.default_value = b.value_of(gv);
        b.seq("Opt", {Builder::comp("a", boolean), Builder::comp("b", b.integer("Opt_b", 0, 3), true), c, d,
                      Builder::comp("e", b.chars("Opt_e", CharKind::ia5, 0, std::nullopt), true),
                      Builder::comp("f", sub, true)});
    }
    // ExtV1 and ExtV2 share these two types and put them in the same first two addition places, so
    // c and d get tags 2 and 3 in both. ExtV2 then continues with e, f and g at 4, 5 and 6.
    const TypeId ext_c = b.integer("Ext_c", 0, 7);
    const TypeId ext_d = b.sized(Kind::octet_string, "Ext_d", 0, std::nullopt);
    b.seq("ExtV1", {Builder::comp("a", b.integer("ExtV1_a", 0, 255)), Builder::comp("b", boolean, true)},
          {one(Builder::comp("c", ext_c, true)), one(Builder::comp("d", ext_d, true))}, true);
    // the same root with no addition known: a reader keeps every addition it meets
    b.seq("ExtV0", {Builder::comp("a", b.integer("ExtV0_a", 0, 255)), Builder::comp("b", boolean, true)}, {}, true);
    b.seq("ExtV2", {Builder::comp("a", b.integer("ExtV2_a", 0, 255)), Builder::comp("b", boolean, true)},
          {one(Builder::comp("c", ext_c, true)), one(Builder::comp("d", ext_d, true)),
           one(Builder::comp("e", b.chars("ExtV2_e", CharKind::ia5, 0, std::nullopt), true)),
           one(Builder::comp("f", sub, true)), one(Builder::comp("g", null, true))},
          true);
    {
        // The group counts as one addition holding two components, b mandatory within it and c
        // optional, followed by the ungrouped addition d.
        Addition g;
        g.group = true;
        g.components = {Builder::comp("b", boolean), Builder::comp("c", b.integer("ExtGroup_c", 0, 7), true)};
        b.seq("ExtGroup", {Builder::comp("a", boolean)}, {g, one(Builder::comp("d", boolean, true))}, true);
    }

    b.seq("Lists", {Builder::comp("fixed", b.list("Lists_fixed", boolean, 2, 2)),
                    Builder::comp("ranged", b.list("Lists_ranged", b.integer("Lists_ranged_item", 0, 7), 0, 3)),
                    Builder::comp("ext", b.list("Lists_ext", boolean, 1, 2, true)),
                    Builder::comp("unc", b.list("Lists_unc", b.integer("Lists_unc_item", 0, 255), 0, std::nullopt)),
                    Builder::comp("subs", b.list("Lists_subs", sub, 0, 4))});
    b.list("BoolList", boolean, 0, std::nullopt, false, true);

    // The empty additions and the two flags are spelled out only to reach the last parameter,
    // which turns the sequence into a choice.
    b.seq("Ch",
          {Builder::comp("a", boolean), Builder::comp("b", b.integer("Ch_b", 0, 3)), Builder::comp("c", null),
           Builder::comp("d", sub)},
          {}, false, true, Kind::choice);
    b.seq("ChExt", {Builder::comp("a", boolean), Builder::comp("b", boolean)},
          {one(Builder::comp("c", b.integer("ChExt_c", 0, 255))), one(Builder::comp("d", sub)),
           one(Builder::comp("e", null))},
          true, true, Kind::choice);
    // Same two root alternatives as ChExt and also extensible, but without c, d and e, so those
    // are unknown alternatives to this type.
    b.seq("ChExtV1", {Builder::comp("a", boolean), Builder::comp("b", boolean)}, {}, true, true, Kind::choice);

    // Large values: an octet string of up to 1 MiB and a list that needs fragments.
    b.sized(Kind::octet_string, "Blob", 0, std::nullopt, false, true);
    // At its full capacity of 40000 items, PER sends one fragment of 32768 items and then the
    // remaining 7232.
    b.list("Samples", b.integer("Samples_item", 0, 65535), 0, std::nullopt, false, true);
    // tail follows the unbounded body in the root, so its position depends on how long the body
    // is.
    b.seq("Frame",
          {Builder::comp("id", b.integer("Frame_id", 0, 255)),
           Builder::comp("body", b.sized(Kind::octet_string, "Frame_body", 0, std::nullopt)),
           Builder::comp("tail", boolean)},
          {one(Builder::comp("note", b.sized(Kind::octet_string, "Frame_note", 0, std::nullopt), true))}, true);

    // The name must equal the module string that add writes into every type. mod is copied into
    // the model here, so a type added later would be missing from the module's list.
    b.mod.name = "Fx";
    b.mod.file = "fixture";
    b.m.modules.push_back(b.mod);

    Options opts;
    // Capacities are keyed by type name, which for an unassigned component type is the name given
    // to the helper, such as Frame_body. The types listed here have no upper size bound of their
    // own; Blob gets 1048576.
    opts.capacity["Blob"] = 1u << 20;
    opts.capacity["Samples"] = 40000;
    opts.capacity["Frame_body"] = 20000;
    opts.capacity["Frame_note"] = 400;
    opts.capacity["Lists_unc"] = 200;
    opts.unknown_capacity = 96;
    const Names names(b.m, opts);
    std::vector<Diagnostic> diags;
    // Names are checked before anything is emitted, so a failure prints the diagnostics and
    // returns 1 with no file written.
    if (!names.check(diags)) {
        for (const Diagnostic &d : diags) std::fprintf(stderr, "%s\n", format(d).c_str());
        return 1;
    }
    std::string header, codecs;
    emit_header(b.m, b.m.modules[0], names, header);
    emit_codecs(b.m, b.m.modules[0], names, codecs);
    // Each stream is a temporary, so it is flushed and closed at the end of its statement. The
    // directory must already exist, since std::ofstream does not create one.
    std::ofstream(dir + "/Fx.h") << header;
    std::ofstream(dir + "/Fx_codecs.inc") << codecs;
    return 0;
}
