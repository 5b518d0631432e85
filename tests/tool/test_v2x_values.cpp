// test_v2x_values.cpp - the interpreter on the V2X messages of tests/data/v2x: every row's
// UPER octets decode and encode again to the same octets, the row's value assignment
// encodes to them too (its open types encoded from their values), and the JER text is Erlang's where the table has it
// (compared as JSON, members in any order; a DEFAULT component that holds its default may be left out, as Erlang
// sometimes does).
#include <gtest/gtest.h>

#include "common/vectors.hpp"
#include "frontend.hpp"
#include "interp.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

using vectors::Json;

// A DEFAULT component that holds its default may be written or left out (Erlang does either):
// the decoded value's such components are left out where Erlang's text leaves them out.
void as_shown(const Interp &in, asn1gen::TypeId id, Value &v, const Json &j) {
    const asn1gen::Type &t = in.model().type(id);
    switch (t.kind) {
        case asn1gen::Kind::sequence:
        case asn1gen::Kind::set: {
            const auto &slots = in.slots(id);
            for (std::size_t i = 0; i < slots.size() && i < v.present.size(); ++i) {
                if (!v.present[i]) continue;
                const asn1gen::Component &c = *slots[i].c;
                const Json *m = j.member(c.name);
                if (m == nullptr) {
                    if (c.default_value && in.equal(c.type, v.items[i], in.from_model(*c.default_value)))
                        v.present[i] = false;
                    continue;
                }
                as_shown(in, c.type, v.items[i], *m);
            }
            break;
        }
        case asn1gen::Kind::sequence_of:
        case asn1gen::Kind::set_of:
            for (std::size_t i = 0; i < v.items.size() && i < j.items.size(); ++i)
                as_shown(in, t.element, v.items[i], j.items[i]);
            break;
        case asn1gen::Kind::choice:
            if (!v.unknown && !v.items.empty() && j.values.size() == 1 && v.index < in.slots(id).size())
                as_shown(in, in.slots(id)[v.index].c->type, v.items[0], j.values[0]);
            break;
        default:
            break;
    }
}

TEST(InterpV2x, EveryMessageBothWaysWithErlangsJer) {
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const std::string dir = LIBASN1_TEST_DATA_DIR "/v2x/";
    ASSERT_TRUE(asn1gen::load_files({dir + "V2xMessages.asn", dir + "values.asn"}, model, diags));
    const Interp in(model);
    const auto rows = vectors::load(dir + "values.tab", 2);
    ASSERT_FALSE(rows.empty());
    bool some_jer = false;
    for (const vectors::Row &r : rows) {
        SCOPED_TRACE(r.name);
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        const std::vector<std::uint8_t> octets = vectors::unhex(r.cols[0]);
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
        EXPECT_EQ(vectors::hex(again), r.cols[0]);
        for (const auto &va : model.value_assignments)
            if (va.name == r.name) {
                const Value constant = in.from_model(va.value);
                std::vector<std::uint8_t> from_constant;
                EXPECT_EQ(in.encode(Codec::uper, t, constant, from_constant, &err), ASN1_ACCEPTED)
                    << asn1_error_format(&err, msg, sizeof msg);
                EXPECT_EQ(vectors::hex(from_constant), r.cols[0]) << "from the value assignment";
            }
        if (r.cols[1] != "-") {
            some_jer = true;
            const std::string erlang = vectors::canon(r.cols[1]);
            ASSERT_FALSE(erlang.empty()) << r.cols[1];
            Json tree;
            ASSERT_TRUE(vectors::parse_json(r.cols[1], tree)) << r.cols[1];
            Value shown = v;
            as_shown(in, t, shown, tree);
            EXPECT_EQ(vectors::canon(in.jer(t, shown)), erlang);
        }
        // the same value through OER and back
        std::vector<std::uint8_t> oer;
        EXPECT_EQ(in.encode(Codec::oer, t, v, oer, &err), ASN1_ACCEPTED) << asn1_error_format(&err, msg, sizeof msg);
        Value back;
        EXPECT_EQ(in.decode(Codec::oer, t, oer.data(), oer.size(), back, &used, &err), ASN1_ACCEPTED)
            << asn1_error_format(&err, msg, sizeof msg);
        EXPECT_TRUE(in.equal(t, v, back)) << "through OER";
    }
    EXPECT_TRUE(some_jer);
}

}  // namespace

namespace {

// A value assignment's open type is kept as its type and value: printed as that value, and
// encoded in place (the decoder gives its octets, printed as their hex).
TEST(InterpV2x, OpenTypeOfAValueAssignment) {
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const std::string dir = LIBASN1_TEST_DATA_DIR "/v2x/";
    ASSERT_TRUE(asn1gen::load_files({dir + "V2xMessages.asn", dir + "values.asn"}, model, diags));
    const Interp in(model);
    for (const auto &va : model.value_assignments) {
        if (va.name != "msg-002") continue;
        const Value constant = in.from_model(va.value);
        const std::string text = in.jer(va.type, constant);
        EXPECT_NE(text.find("\"regExtValue\":{\"gradient\":-210,\"chainsRequired\":true,\"surface\":\"dry\"}"),
                  std::string::npos)
            << text;
        std::vector<std::uint8_t> octets;
        ASSERT_EQ(in.encode(Codec::uper, va.type, constant, octets, nullptr), ASN1_ACCEPTED);
        Value back;
        std::size_t used = 0;
        ASSERT_EQ(in.decode(Codec::uper, va.type, octets.data(), octets.size(), back, &used, nullptr), ASN1_ACCEPTED);
        const std::string hex_text = in.jer(va.type, back);
        EXPECT_EQ(hex_text.find("gradient"), std::string::npos) << hex_text;
        EXPECT_NE(hex_text.find("\"regExtValue\":\""), std::string::npos) << hex_text;
        return;
    }
    ADD_FAILURE() << "no msg-002";
}

}  // namespace
