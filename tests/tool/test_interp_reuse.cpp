// test_interp_reuse.cpp - decoding into a Value that already holds another message (its
// storage reused) gives what decoding into a new Value gives: every field of the tree alike
// (not only the fields equal() reads), the same octets taken, the same refusal (reason, path,
// text) leaving the Value empty, and the same Layout. Every row of the peer tables, the ITS
// table and the v2x table goes through one Value in table order, then in reverse order, so
// that each message lands on values of other shapes and types.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/vectors.hpp"
#include "frontend.hpp"
#include "interp.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Layout;
using asn1interp::Value;

// Where two trees part ("" when they do not): every field, at every depth.
std::string differ(const Value &a, const Value &b, const std::string &at = "top") {
    if (a.boolean != b.boolean) return at + ": boolean";
    if (a.integer != b.integer) return at + ": integer";
    if (a.index != b.index) return at + ": index";
    if (a.unknown != b.unknown) return at + ": unknown";
    if (a.octets != b.octets) return at + ": octets";
    if (a.nbits != b.nbits) return at + ": nbits";
    if (a.chars != b.chars) return at + ": chars";
    if (a.present != b.present) return at + ": present";
    if (a.unknown_codec != b.unknown_codec) return at + ": unknown_codec";
    if (a.ext_bits != b.ext_bits) return at + ": ext_bits";
    if (a.open_type != b.open_type) return at + ": open_type";
    if (a.unknowns.size() != b.unknowns.size()) return at + ": unknowns";
    for (std::size_t i = 0; i < a.unknowns.size(); ++i)
        if (a.unknowns[i].key != b.unknowns[i].key || a.unknowns[i].octets != b.unknowns[i].octets)
            return at + ": unknowns[" + std::to_string(i) + "]";
    if (a.items.size() != b.items.size()) return at + ": items";
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (std::string d = differ(a.items[i], b.items[i], at + "." + std::to_string(i)); !d.empty()) return d;
    return {};
}

std::string text(const ASN1_Error &e) {
    char msg[320];
    return asn1_error_format(&e, msg, sizeof msg);
}

struct Message {
    std::string what;
    asn1gen::TypeId type;
    Codec codec;
    std::vector<std::uint8_t> octets;
};

// One decode into `reused` and one into a new Value, then the two compared (with `layout`,
// each decode records a Layout, and the two are compared too).
void compare(const Interp &in, const Message &m, Value &reused, bool layout) {
    SCOPED_TRACE(m.what);
    Value fresh;
    ASN1_Error er, ef;
    asn1_error_clear(&er);
    asn1_error_clear(&ef);
    std::size_t ur = 0, uf = 0;
    Layout lr, lf;
    const ASN1_Refusal rr =
        in.decode(m.codec, m.type, m.octets.data(), m.octets.size(), reused, &ur, &er, layout ? &lr : nullptr);
    const ASN1_Refusal rf =
        in.decode(m.codec, m.type, m.octets.data(), m.octets.size(), fresh, &uf, &ef, layout ? &lf : nullptr);
    ASSERT_EQ(rr, rf);
    EXPECT_EQ(differ(reused, fresh), "");
    if (rr == ASN1_ACCEPTED) {
        EXPECT_EQ(ur, uf);
    } else {
        EXPECT_STREQ(er.path, ef.path);
        EXPECT_EQ(text(er), text(ef));
        EXPECT_EQ(differ(reused, Value{}), "");
    }
    ASSERT_EQ(lr.fields.size(), lf.fields.size());
    for (std::size_t i = 0; i < lr.fields.size(); ++i) {
        const auto &x = lr.fields[i], &y = lf.fields[i];
        EXPECT_TRUE(x.path == y.path && x.bit == y.bit && x.bits == y.bits && x.role == y.role && x.text == y.text)
            << "piece " << i << ": " << x.path << " / " << y.path << ", " << x.text << " / " << y.text;
    }
}

struct Set {
    const char *name;
    std::vector<const char *> schemas;
    const char *table;
    std::size_t ncols;
    int oer_col;  // -1: UPER octets only
};

class InterpReuse : public ::testing::TestWithParam<Set> {};

TEST_P(InterpReuse, DecodingOverAnotherValueIsDecodingAfresh) {
    const Set &s = GetParam();
    const std::string dir = LIBASN1_TEST_DATA_DIR "/";
    std::vector<std::string> files;
    for (const char *f : s.schemas) files.push_back(dir + f);
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    ASSERT_TRUE(asn1gen::load_files(files, model, diags));
    const Interp in(model);
    const auto rows = vectors::load(dir + s.table, s.ncols);
    ASSERT_FALSE(rows.empty());
    std::vector<Message> messages;
    for (const vectors::Row &r : rows) {
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        for (const int col : {0, s.oer_col}) {
            if (col < 0 || r.cols[static_cast<std::size_t>(col)] == "-") continue;
            const std::string &h = r.cols[static_cast<std::size_t>(col)];
            const Codec codec = col == 0 ? Codec::uper : Codec::oer;
            const std::string what = r.name + (col == 0 ? " UPER" : " OER");
            std::vector<std::uint8_t> octets = h == "empty" ? std::vector<std::uint8_t>{} : vectors::unhex(h);
            // the message, then a cut of it (refused, or read short) and one with an octet altered
            messages.push_back({what, t, codec, octets});
            if (octets.size() > 1) {
                std::vector<std::uint8_t> cut(octets.begin(), octets.begin() + static_cast<long>(octets.size() / 2));
                messages.push_back({what + " cut", t, codec, cut});
                octets[octets.size() / 3] ^= 0x5a;
                messages.push_back({what + " altered", t, codec, octets});
            }
        }
    }
    Value reused;
    // (with a Layout on the way there, without on the way back)
    for (const Message &m : messages) compare(in, m, reused, true);
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) compare(in, *it, reused, false);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, InterpReuse,
    ::testing::Values(Set{"x691", {"x691/types.asn", "x691/values.asn"}, "x691/values.tab", 3, 1},
                      Set{"interop", {"interop/types.asn", "interop/values.asn"}, "interop/values.tab", 3, 1},
                      Set{"its",
                          {"its/TS102894-2v221-CDD.asn", "its/TS103900v211-CAM.asn", "its/TS103831v211-DENM.asn"},
                          "its/values.tab",
                          2,
                          -1},
                      Set{"v2x", {"v2x/V2xMessages.asn", "v2x/values.asn"}, "v2x/values.tab", 2, -1}),
    [](const ::testing::TestParamInfo<Set> &i) { return std::string(i.param.name); });

}  // namespace
