// test_its_values.cpp - the interpreter on the published ITS modules of tests/data/its (both
// releases, each with its table): every row's UPER octets decode and encode again to the same octets, the JER text is
// Erlang's where the table has it (compared as JSON, members in any order) and Erlang's text reads back to the octets,
// the decoded value goes through OER and back, and every cut of the octets is refused. The interpreter agrees with the
// generated printers through Erlang's text (tests/compiler/test_generated_its.cpp reads the same rows).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "interp.hpp"
#include "its_jer.hpp"
#include "tables.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

// The two releases of the modules and their tables.
struct Set {
    const char *name;
    const char *schemas[3];
    const char *table;
};
const Set kSets[] = {
    {"release2", {"TS102894-2v221-CDD.asn", "TS103900v211-CAM.asn", "TS103831v211-DENM.asn"}, "values.tab"},
    {"release1", {"TS102894-2v131-CDD.asn", "EN302637-2v141-CAM.asn", "EN302637-3v131-DENM.asn"}, "values_r1.tab"},
};

class InterpIts : public ::testing::TestWithParam<Set> {
protected:
    void SetUp() override {
        std::vector<std::string> files;
        for (const char *s : GetParam().schemas) files.push_back(dir_ + s);
        std::vector<asn1gen::Diagnostic> diags;
        ASSERT_TRUE(asn1gen::load_files(files, model_, diags));
        interp_ = std::make_unique<Interp>(model_);
        rows_ = tables::load(dir_ + GetParam().table, 2);
        ASSERT_FALSE(rows_.empty());
    }
    const std::string dir_ = LIBASN1_TEST_DATA_DIR "/its/";
    asn1gen::Model model_;
    std::unique_ptr<Interp> interp_;
    std::vector<tables::Row> rows_;
};

TEST_P(InterpIts, EveryValueBothWaysWithErlangsJer) {
    const Interp &in = *interp_;
    std::size_t with_jer = 0;
    for (const tables::Row &r : rows_) {
        SCOPED_TRACE(r.name);
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        const std::vector<std::uint8_t> octets = tables::unhex(r.cols[0]);
        Value v;
        ASN1_Error err;
        char msg[320];
        std::size_t used = 0;
        const ASN1_Refusal got = in.decode(Codec::uper, t, octets.data(), octets.size(), v, &used, &err);
        EXPECT_EQ(got, ASN1_ACCEPTED) << asn1_error_format(&err, msg, sizeof msg);
        if (got != ASN1_ACCEPTED) continue;
        EXPECT_EQ(used, octets.size());
        std::vector<std::uint8_t> again;
        EXPECT_EQ(in.encode(Codec::uper, t, v, again, &err), ASN1_ACCEPTED) << asn1_error_format(&err, msg, sizeof msg);
        EXPECT_EQ(tables::hex(again), r.cols[0]);
        if (r.cols[1] != "-") {
            ++with_jer;
            const std::string erlang = its_jer::comparable(r.cols[1]);
            ASSERT_FALSE(erlang.empty()) << r.cols[1];
            EXPECT_EQ(its_jer::comparable(in.jer(t, v, true)), erlang);
            // Erlang's text reads back to a value that prints the same text and encodes to
            // Erlang's octets (a BIT STRING with named bits Erlang prints without its trailing
            // zero bits, a SensorTypes (SIZE (16, ...)) as 7 bits, is written lengthened to 16)
            Value from_text;
            std::vector<std::uint8_t> from_jer;
            EXPECT_EQ(in.from_jer(t, r.cols[1], from_text, &err), ASN1_ACCEPTED)
                << asn1_error_format(&err, msg, sizeof msg);
            EXPECT_EQ(its_jer::comparable(in.jer(t, from_text, true)), erlang);
            EXPECT_EQ(in.encode(Codec::uper, t, from_text, from_jer, &err), ASN1_ACCEPTED);
            EXPECT_EQ(tables::hex(from_jer), r.cols[0]);
        }
        std::vector<std::uint8_t> oer;
        EXPECT_EQ(in.encode(Codec::oer, t, v, oer, &err), ASN1_ACCEPTED) << asn1_error_format(&err, msg, sizeof msg);
        Value back;
        EXPECT_EQ(in.decode(Codec::oer, t, oer.data(), oer.size(), back, &used, &err), ASN1_ACCEPTED)
            << asn1_error_format(&err, msg, sizeof msg);
        EXPECT_TRUE(in.equal(t, v, back)) << "through OER";
        for (std::size_t n = 0; n < octets.size(); ++n) {
            Value cut;
            EXPECT_NE(in.decode(Codec::uper, t, octets.data(), n, cut, &used, nullptr), ASN1_ACCEPTED) << n;
        }
    }
    EXPECT_GT(with_jer, rows_.size() / 2);
}

// `asn1tool convert` (the interpreter behind a command line) turns the CAM and DENM octets into
// Erlang's JER text, one line per message, in the order given.
TEST_P(InterpIts, ConvertToJer) {
    for (const char *type : {"CAM", "DENM"}) {
        SCOPED_TRACE(type);
        const std::filesystem::path dir = std::filesystem::temp_directory_path();
        const std::string stem = (dir / ("its_convert_" + std::string(GetParam().name) + type)).string();
        std::vector<std::string> expected;
        {
            std::ofstream in(stem + ".in");
            for (const tables::Row &r : rows_)
                if (r.type == type && r.cols[1] != "-") {
                    in << r.cols[0] << "\n";
                    expected.push_back(r.cols[1]);
                }
        }
        ASSERT_FALSE(expected.empty());
        std::string cmd = std::string(ASN1TOOL_PROGRAM) + " convert";
        for (const char *s : GetParam().schemas) cmd += " --schema " + dir_ + s;
        cmd += " --type " + std::string(type) + " --from uper --to jer <" + stem + ".in >" + stem + ".out";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream out(stem + ".out");
        std::string line;
        std::size_t i = 0;
        for (; std::getline(out, line); ++i) {
            ASSERT_LT(i, expected.size());
            EXPECT_EQ(its_jer::comparable(line), its_jer::comparable(expected[i])) << "line " << i + 1;
        }
        EXPECT_EQ(i, expected.size());
        std::filesystem::remove(stem + ".in");
        std::filesystem::remove(stem + ".out");
    }
}

// Where the peers part (release 2), the interpreter reads the encodings X.691 gives and writes
// them again.
TEST(InterpItsRelease2, ReadingsThePeersDisagreeOn) {
    const std::string dir = LIBASN1_TEST_DATA_DIR "/its/";
    std::vector<std::string> files;
    for (const char *s : kSets[0].schemas) files.push_back(dir + s);
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    ASSERT_TRUE(asn1gen::load_files(files, model, diags));
    const Interp in(model);
    for (const its_jer::Reading &r : its_jer::kReadings) {
        SCOPED_TRACE(r.what);
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        const std::vector<std::uint8_t> octets = its_jer::octets_of(r.bits);
        Value v;
        ASN1_Error err;
        char msg[320];
        std::size_t used = 0;
        ASSERT_EQ(in.decode(Codec::uper, t, octets.data(), octets.size(), v, &used, &err), ASN1_ACCEPTED)
            << asn1_error_format(&err, msg, sizeof msg);
        EXPECT_EQ(its_jer::comparable(in.jer(t, v)), its_jer::comparable(r.jer));
        std::vector<std::uint8_t> again;
        ASSERT_EQ(in.encode(Codec::uper, t, v, again, &err), ASN1_ACCEPTED) << asn1_error_format(&err, msg, sizeof msg);
        EXPECT_EQ(again, octets);
    }
}

INSTANTIATE_TEST_SUITE_P(Releases, InterpIts, ::testing::ValuesIn(kSets),
                         [](const ::testing::TestParamInfo<Set> &info) { return std::string(info.param.name); });

}  // namespace
