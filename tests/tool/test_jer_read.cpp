// test_jer_read.cpp - the interpreter's JER reader (Interp::from_jer) and its ASN.1 value
// notation: every value of the peer tables (x691, interop, v2x), decoded from its UPER octets
// and printed as JSON, reads back to an equal value; Erlang's v2x texts read to the value of the
// table's UPER; the refusals of the generated decoders' table; the value notation of every
// value assignment loads again as the same value; asn1tool convert --from jer / --to asn1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "interp.hpp"
#include "jer_bad_texts.hpp"
#include "json_canon.hpp"
#include "tables.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

// The constructor checks with EXPECT because GoogleTest's ASSERT macros cannot be used in a
// constructor, so a failed load marks the test failed but lets it run on. Each test declares its
// Schema before the Interp built on the model, so the model is destroyed last.
struct Schema {
    asn1gen::Model model;
    explicit Schema(const std::vector<std::string> &files) {
        std::vector<asn1gen::Diagnostic> diags;
        EXPECT_TRUE(asn1gen::load_files(files, model, diags));
    }
};

const std::string kData = LIBASN1_TEST_DATA_DIR;

// Whether a value holds extensions the schema does not know (which JSON cannot carry).
bool holds_unknown(const Value &v) {
    // Either sign is enough at this level. The items are then searched depth first, so one unknown
    // extension deep in the tree marks the whole value.
    if (v.unknown || !v.unknowns.empty()) return true;
    for (const Value &i : v.items)
        if (holds_unknown(i)) return true;
    return false;
}

// Takes each row from UPER octets to a Value, to text and back to a Value, then repeats the
// reading with two other spellings of the same text. A row counts in `seen` only when it gets
// through all three.
void every_row(const std::string &dir, std::size_t ncols) {
    const Schema s({kData + "/" + dir + "/types.asn"});
    const Interp in(s.model);
    std::size_t seen = 0;
    for (const tables::Row &r : tables::load(kData + "/" + dir + "/values.tab", ncols)) {
        SCOPED_TRACE(r.name);
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType);
        const std::vector<std::uint8_t> octets = tables::unhex(r.cols[0]);
        Value v;
        std::size_t used = 0;
        // A row whose octets the strict decoder refuses, such as the lenient forms in these
        // tables, has no value to print, so it is passed over and not counted.
        if (in.decode(Codec::uper, t, octets.data(), octets.size(), v, &used, nullptr) != ASN1_ACCEPTED) continue;
        const std::string text = in.jer(t, v);
        Value back;
        ASN1_Error err;
        if (in.check(t, v, nullptr) != ASN1_ACCEPTED) {
            // outside a constraint the binary encodings do not see: the reader checks them all
            EXPECT_EQ(in.from_jer(t, text, back, &err), ASN1_CONSTRAINT) << text;
            continue;
        }
        ASSERT_EQ(in.from_jer(t, text, back, &err), ASN1_ACCEPTED) << text << "\n" << err.path << ": " << err.text;
        // The text is compared for every value, but equality only for those without unknown
        // extensions: these are lost in the text, so `back` could not equal `v` although both
        // print alike.
        EXPECT_EQ(in.jer(t, back), text);
        if (!holds_unknown(v)) {
            EXPECT_TRUE(in.equal(t, back, v)) << text << "\n" << in.jer(t, back);
        }
        // members in another order (sorted by name), and without the DEFAULT members that hold
        // their default
        const std::string sorted = json_canon::canon(text);
        // `back` still holds the previous reading here, so anything left over from it would show
        // in the printed text.
        ASSERT_EQ(in.from_jer(t, sorted, back, &err), ASN1_ACCEPTED) << sorted << "\n" << err.path;
        EXPECT_EQ(in.jer(t, back), text);
        const std::string shorter = in.jer(t, v, true);
        ASSERT_EQ(in.from_jer(t, shorter, back, &err), ASN1_ACCEPTED) << shorter << "\n" << err.path;
        // The full text is expected, not `shorter`, so the reader has to put the omitted defaults
        // back itself.
        EXPECT_EQ(in.jer(t, back), text);
        ++seen;
    }
    // Rows can be skipped above without failing, so this floor keeps a table whose rows are nearly
    // all skipped from passing.
    EXPECT_GT(seen, 20u);
}

TEST(InterpJer, EveryPeerValueReadsBack) {
    // A failed ASSERT returns from every_row only, so the second table is still read after the
    // first one fails.
    every_row("x691", 3);
    every_row("interop", 3);
}

TEST(InterpJer, V2xValuesAndErlangTexts) {
    const Schema s({kData + "/v2x/V2xMessages.asn"});
    const Interp in(s.model);
    std::size_t erlang = 0;
    for (const tables::Row &r : tables::load(kData + "/v2x/values.tab", 2)) {
        SCOPED_TRACE(r.name);
        const asn1gen::TypeId t = in.find(r.type);
        const std::vector<std::uint8_t> octets = tables::unhex(r.cols[0]);
        Value v, back;
        // Unlike in every_row, each row here has to decode; none is skipped as refused.
        ASSERT_EQ(in.decode(Codec::uper, t, octets.data(), octets.size(), v, nullptr, nullptr), ASN1_ACCEPTED);
        ASN1_Error err;
        const std::string text = in.jer(t, v);
        ASSERT_EQ(in.from_jer(t, text, back, &err), ASN1_ACCEPTED) << text << "\n" << err.path << ": " << err.text;
        EXPECT_TRUE(in.equal(t, back, v)) << text;
        if (r.cols[1] == "-") continue;
        ASSERT_EQ(in.from_jer(t, r.cols[1], back, &err), ASN1_ACCEPTED) << err.path << ": " << err.text;
        std::vector<std::uint8_t> out;
        ASSERT_EQ(in.encode(Codec::uper, t, back, out, &err), ASN1_ACCEPTED) << err.path;
        // Erlang's text is judged by the octets its value encodes to, so its member order and
        // spacing need not match the interpreter's own printing.
        EXPECT_EQ(tables::hex(out), r.cols[0]);
        ++erlang;
    }
    // Rows with "-" carry no Erlang text, so the count shows that enough of the others were
    // compared.
    EXPECT_GT(erlang, 10u);
}

TEST(InterpJer, BadTextsAreRefusedWithReasonAndPath) {
    const Schema s({kData + "/v2x/V2xMessages.asn"});
    const Interp in(s.model);
    for (const jer_bad::Bad &b : jer_bad::kBad) {
        SCOPED_TRACE(std::string(b.type) + " " + b.text);
        const asn1gen::TypeId t = in.find(b.type);
        ASSERT_NE(t, asn1gen::kNoType);
        Value v;
        v.items.resize(3);  // what the caller had is replaced by an empty value
        ASN1_Error err;
        EXPECT_EQ(in.from_jer(t, b.text, v, &err), b.reason) << err.text;
        EXPECT_STREQ(err.path, b.path) << err.text;
        // A refusal must carry a message as well as its reason and path.
        EXPECT_NE(err.text[0], '\0');
        EXPECT_TRUE(v.items.empty());
    }
}

// Texts that read to the same value: a member of a later version in an extensible type, a
// DEFAULT member left out, escapes and whitespace.
TEST(InterpJer, EquivalentTexts) {
    const Schema s({kData + "/v2x/V2xMessages.asn"});
    const Interp in(s.model);
    const char *const pairs[][3] = {
        {"HarborPointInfo", "{\"berth\":1,\"later\":{\"x\":[1,2]},\"craneZone\":true}",
         "{\"berth\":1,\"craneZone\":true}"},
        {"AlpinePointInfo", "{\"gradient\":-3}", "{\"gradient\":-3,\"surface\":\"dry\"}"},
        {"SignalStatusContainer",
         " {\"intersectionId\" : 1 , \"revision\":1,\"status\":\"00ff\",\"groups\":[{\"groupId\":1,"
         "\"phase\":\"dark\"}],\"name\":\"\\u0041\\/\"}\t",
         "{\"intersectionId\":1,\"revision\":1,\"status\":\"00FF\",\"groups\":[{\"groupId\":1,\"phase\":"
         "\"dark\"}],\"name\":\"A/\"}"},
    };
    for (const auto &p : pairs) {
        SCOPED_TRACE(p[1]);
        const asn1gen::TypeId t = in.find(p[0]);
        Value a, b;
        ASN1_Error err;
        ASSERT_EQ(in.from_jer(t, p[1], a, &err), ASN1_ACCEPTED) << err.path << ": " << err.text;
        ASSERT_EQ(in.from_jer(t, p[2], b, &err), ASN1_ACCEPTED) << err.path << ": " << err.text;
        EXPECT_TRUE(in.equal(t, a, b));
        EXPECT_EQ(in.jer(t, a), p[2]);
    }
}

// The value notation of every value assignment, assigned again in a module of its own, loads
// as a value with the same notation (and the same UPER octets where it encodes).
void notation_reloads(const std::string &types, const std::string &values, const std::string &types_module) {
    const Schema s({types, values});
    const Interp in(s.model);
    std::string text = "Reloaded DEFINITIONS AUTOMATIC TAGS ::= BEGIN\nIMPORTS ";
    std::vector<std::string> names;
    std::vector<const asn1gen::ValueAssignment *> assigned;
    for (const asn1gen::ValueAssignment &va : s.model.value_assignments) {
        // The types module is loaded again next to the new one, so its own assignments are already
        // there and are not written out a second time.
        if (va.module == types_module) continue;
        assigned.push_back(&va);
        const std::string &tn = s.model.type(va.type).name;
        // Each type goes into the IMPORTS list once, however many values it has. This relies on
        // every such type having a name that `types_module` can supply.
        if (std::find(names.begin(), names.end(), tn) == names.end()) names.push_back(tn);
    }
    for (std::size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    text += " FROM " + types_module + ";\n";
    std::vector<std::string> notations;
    for (std::size_t i = 0; i < assigned.size(); ++i) {
        const asn1gen::ValueAssignment &va = *assigned[i];
        notations.push_back(in.value_notation(va.type, in.from_model(va.value)));
        // Values are renamed by position, so the new module does not depend on their old names. A
        // first value of type Position might become "v0 Position ::= { latitude -5, longitude 7
        // }".
        text += "v" + std::to_string(i) + " " + s.model.type(va.type).name + " ::= " + notations.back() + "\n";
    }
    text += "END\n";
    std::ifstream tf(types);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string types_text((std::istreambuf_iterator<char>(tf)), std::istreambuf_iterator<char>());
    asn1gen::Model again;
    std::vector<asn1gen::Diagnostic> diags;
    ASSERT_TRUE(asn1gen::load({{types, types_text}, {"reloaded.asn", text}}, again, diags))
        << (diags.empty() ? "" : asn1gen::format(diags[0]));
    const Interp in2(again);
    std::vector<const asn1gen::ValueAssignment *> reloaded;
    for (const asn1gen::ValueAssignment &va : again.value_assignments)
        if (va.module == "Reloaded") reloaded.push_back(&va);
    // The loop below pairs the two lists by index, so a difference in length has to stop the test
    // here.
    ASSERT_EQ(reloaded.size(), assigned.size());
    for (std::size_t i = 0; i < reloaded.size(); ++i) {
        const asn1gen::ValueAssignment &va = *reloaded[i];
        SCOPED_TRACE(assigned[i]->name);
        const Value v2 = in2.from_model(va.value);
        EXPECT_EQ(in2.value_notation(va.type, v2), notations[i]);
        std::vector<std::uint8_t> a, b;
        const asn1gen::ValueAssignment &orig = *assigned[i];
        // Type ids belong to their own model, so `orig` goes with `in` and `va` with `in2`. A
        // value that the first encoder refuses is compared by its notation alone.
        if (in.encode(Codec::uper, orig.type, in.from_model(orig.value), a, nullptr) == ASN1_ACCEPTED) {
            ASSERT_EQ(in2.encode(Codec::uper, va.type, v2, b, nullptr), ASN1_ACCEPTED);
            EXPECT_EQ(a, b);
        }
    }
}

TEST(InterpValueNotation, EveryValueAssignmentLoadsAgain) {
    notation_reloads(kData + "/v2x/V2xMessages.asn", kData + "/v2x/values.asn", "V2xMessages");
    notation_reloads(kData + "/x691/types.asn", kData + "/x691/values.asn", "X691Vectors");
}

// Runs the tool on `input` through a temporary file and returns what it prints, with standard
// error merged in so that refusals can be checked too. The exit status is not looked at.
std::string run(const std::string &args, const std::string &input) {
    const std::string in_file = testing::TempDir() + "jer_read_input.txt";
    std::FILE *f = std::fopen(in_file.c_str(), "w");
    std::fputs(input.c_str(), f);
    // Closing flushes the text to disk before the tool opens the file.
    std::fclose(f);
    const std::string cmd = std::string(ASN1TOOL_PROGRAM) + " " + args + " --in " + in_file + " 2>&1";
    std::FILE *p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p) != nullptr) out += buf;
    pclose(p);
    return out;
}

TEST(InterpJer, ToolConvertsFromJerAndToValueNotation) {
    // The trailing space matters, as the conversion options are appended directly.
    const std::string schema = "convert --schema " + kData + "/v2x/V2xMessages.asn --type Position ";
    const std::string uper = run(schema + "--from jer --to uper", "{\"latitude\":0,\"longitude\":0}\n");
    EXPECT_EQ(run(schema + "--from uper --to jer", uper), "{\"latitude\":0,\"longitude\":0}\n");
    EXPECT_EQ(run(schema + "--from jer --to uper", " { \"longitude\" : 0 ,\t\"latitude\":0}\n"), uper);
    EXPECT_EQ(run(schema + "--from jer --to asn1", "{\"latitude\":-5,\"longitude\":7,\"elevation\":12}\n"),
              "{ latitude -5, longitude 7, elevation 12 }\n");
    // Members come out in the schema's order, whatever order they were given in.
    EXPECT_EQ(run(schema + "--from jer --to jer", "{\"elevation\":1,\"longitude\":2,\"latitude\":3}\n"),
              "{\"latitude\":3,\"longitude\":2,\"elevation\":1}\n");
    const std::string refused = run(schema + "--from jer --to jer", "{\"latitude\":3}\n");
    EXPECT_NE(refused.find("longitude"), std::string::npos) << refused;
    EXPECT_NE(refused.find("mandatory member missing"), std::string::npos) << refused;
}

}  // namespace
