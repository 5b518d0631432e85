// test_explain.cpp - the decoder's Layout (what asn1tool explain shows): over every vector of
// tests/data (x691, interop: UPER and OER; v2x: UPER), and each of them with an octet altered
// and cut short by one, the pieces cover every bit of the message exactly once, in order, and
// the decoding with a Layout gives what the one without gives; the HTML page of a V2X message, rendered by a
// headless browser, holds the path of every piece.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "frontend.hpp"
#include "interp.hpp"
#include "tables.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Field;
using asn1interp::Interp;
using asn1interp::Layout;
using asn1interp::Value;

struct Source {
    std::vector<std::string> schemas;
    std::string table;
    std::size_t ncols;
    bool oer;  // the table's second column is OER
};

// The pieces of `octets`, checked: in order, no gap, no overlap, up to the last bit; a
// refused piece last and only after a refusal.
void covered(const Interp &in, Codec codec, asn1gen::TypeId t, const std::vector<std::uint8_t> &octets,
             const std::string &what) {
    SCOPED_TRACE(what + (codec == Codec::uper ? " UPER " : " OER ") + tables::hex(octets));
    Value plain, laid;
    ASN1_Error e1, e2;
    std::size_t u1 = 0, u2 = 0;
    Layout l;
    const ASN1_Refusal r1 = in.decode(codec, t, octets.data(), octets.size(), plain, &u1, &e1);
    const ASN1_Refusal r2 = in.decode(codec, t, octets.data(), octets.size(), laid, &u2, &e2, &l);
    ASSERT_EQ(r1, r2);
    if (r1 == ASN1_ACCEPTED) {
        EXPECT_EQ(u1, u2);
        EXPECT_TRUE(in.equal(t, plain, laid));
    } else {
        EXPECT_EQ(std::string(e1.path), e2.path);
        EXPECT_EQ(std::string(e1.text), e2.text);
    }
    std::uint64_t at = 0;
    for (std::size_t i = 0; i < l.fields.size(); ++i) {
        const Field &f = l.fields[i];
        EXPECT_EQ(f.bit, at) << "piece " << i << " " << f.path << " (" << asn1interp::role_name(f.role) << ")";
        if (f.role == Field::Role::refused)
            EXPECT_EQ(i + 1, l.fields.size()) << "a refused piece is the last";
        else
            EXPECT_GT(f.bits, 0u) << "piece " << i << " " << f.path;
        at = f.bit + f.bits;
    }
    EXPECT_EQ(at, 8 * octets.size());
    const bool refused = !l.fields.empty() && l.fields.back().role == Field::Role::refused;
    EXPECT_EQ(refused, r1 != ASN1_ACCEPTED);
}

void run(const Source &s) {
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const std::string dir = LIBASN1_TEST_DATA_DIR "/";
    std::vector<std::string> files;
    for (const std::string &f : s.schemas) files.push_back(dir + f);
    ASSERT_TRUE(asn1gen::load_files(files, model, diags));
    const Interp in(model);
    const auto rows = tables::load(dir + s.table, s.ncols);
    ASSERT_FALSE(rows.empty());
    std::size_t n = 0;
    for (const tables::Row &r : rows) {
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        for (const Codec codec : {Codec::uper, Codec::oer}) {
            if (codec == Codec::oer && !s.oer) continue;
            std::string h = codec == Codec::uper ? r.cols[0] : r.cols[1];
            if (h == "-") continue;
            if (h == "empty") h.clear();
            std::vector<std::uint8_t> octets = tables::unhex(h);
            covered(in, codec, t, octets, r.name);
            if (octets.empty()) continue;
            std::vector<std::uint8_t> altered = octets;  // (a decoder's other paths, or a refusal)
            altered[altered.size() / 2] ^= 0x5A;
            covered(in, codec, t, altered, r.name + " altered");
            octets.pop_back();
            covered(in, codec, t, octets, r.name + " cut short");
            ++n;
        }
    }
    EXPECT_GT(n, 0u);
}

TEST(Explain, PiecesCoverEveryBitOnce) {
    run({{"x691/types.asn", "x691/values.asn"}, "x691/values.tab", 3, true});
    run({{"interop/types.asn", "interop/values.asn"}, "interop/values.tab", 3, true});
    run({{"v2x/V2xMessages.asn", "v2x/values.asn"}, "v2x/values.tab", 2, false});
}

std::string slurp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The page of the largest V2X message, rendered: every piece's path is in the document (in
// the bit map's titles and in the table).
TEST(Explain, HtmlPageRendered) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "no chromium";
    const std::string dir = LIBASN1_TEST_DATA_DIR "/v2x/";
    const auto rows = tables::load(dir + "values.tab", 2);
    ASSERT_FALSE(rows.empty());
    const tables::Row *big = &rows[0];
    for (const tables::Row &r : rows)
        if (r.cols[0].size() > big->cols[0].size()) big = &r;
    const std::vector<std::uint8_t> octets = tables::unhex(big->cols[0]);

    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    ASSERT_TRUE(asn1gen::load_files({dir + "V2xMessages.asn"}, model, diags));
    const Interp in(model);
    const asn1gen::TypeId t = in.find(big->type);
    Value v;
    Layout l;
    ASSERT_EQ(in.decode(Codec::uper, t, octets.data(), octets.size(), v, nullptr, nullptr, &l), ASN1_ACCEPTED);
    ASSERT_GT(l.fields.size(), 20u);

    const std::filesystem::path tmp =
        std::filesystem::temp_directory_path() / ("asn1tool_html_" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp);
    const std::filesystem::path page = tmp / "page.html", dom = tmp / "dom.html";
    const std::string tool = std::string(ASN1TOOL_PROGRAM) + " explain --schema " + dir + "V2xMessages.asn --type " +
                             big->type + " --html " + page.string() + " " + big->cols[0] + " >/dev/null";
    ASSERT_EQ(std::system(tool.c_str()), 0);
    const std::string page_text = slurp(page);
    EXPECT_EQ(page_text.find("src="), std::string::npos) << "no external resource";
    EXPECT_EQ(page_text.find("href="), std::string::npos) << "no external resource";
    const std::string browse = "chromium --headless --no-sandbox --disable-gpu --dump-dom file://" + page.string() +
                               " >" + dom.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(browse.c_str()), 0);
    const std::string d = slurp(dom);
    ASSERT_NE(d.find("<svg"), std::string::npos);
    for (const Field &f : l.fields) {
        const std::string path = f.path.empty() ? big->type : f.path;
        EXPECT_NE(d.find("<td>" + path + "</td>"), std::string::npos) << path;
        EXPECT_NE(d.find("<title>" + path + " ("), std::string::npos) << path;
    }
    std::filesystem::remove_all(tmp);
}

}  // namespace
