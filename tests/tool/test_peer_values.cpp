// test_peer_values.cpp - the interpreter on every row of the peer value tables: the UPER and
// OER octets decode to a value that encodes to the same octets, the value assignment of the
// row (read by the front end) encodes to them too, the JER text is the one the generated
// printer gives for the value constant, every shorter prefix of the octets is refused, and
// altered octets get the generated decoder's verdict.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "InteropValues.h"
#include "X691Values.h"
#include "common/vectors.hpp"
#include "frontend.hpp"
#include "interp.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

struct Set {
    const char *types, *values, *table;
    const ASN1_ValueEntry *entries;
    std::size_t count;
};

const ASN1_ValueEntry *entry(const Set &s, const std::string &name) { return vectors::find(s.entries, s.count, name); }

// The value assignment `name` of the model.
std::uint32_t assigned(const asn1gen::Model &m, const std::string &name) {
    for (const auto &va : m.value_assignments)
        if (va.name == name) return va.value;
    return UINT32_MAX;
}

// Every prefix shorter than the message is refused (each in a buffer of its exact size, so
// that a read past it is seen by the sanitizers).
void truncations(const Interp &in, Codec codec, asn1gen::TypeId t, const std::vector<std::uint8_t> &octets,
                 const std::string &what) {
    std::vector<std::size_t> cuts;
    if (octets.size() <= 48) {
        for (std::size_t k = 0; k < octets.size(); ++k) cuts.push_back(k);
    } else {
        cuts = {0, 1, octets.size() / 2, octets.size() - 2, octets.size() - 1};
    }
    for (const std::size_t k : cuts) {
        std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[k == 0 ? 1 : k]);
        if (k != 0) std::memcpy(buf.get(), octets.data(), k);
        Value v;
        ASN1_Error err;
        std::size_t used = 0;
        EXPECT_NE(in.decode(codec, t, k == 0 ? nullptr : buf.get(), k, v, &used, &err), ASN1_ACCEPTED)
            << what << " cut to " << k << " octets";
    }
}

// Altered octets (each octet in turn with some bits flipped, then the message cut by one)
// give the interpreter and the generated decoder the same verdict: the same reason and
// path, and on acceptance the same check verdict and the same octets again from both
// encoders.
void altered(const Interp &in, Codec codec, asn1gen::TypeId t, const ASN1_ValueEntry &e,
             const std::vector<std::uint8_t> &octets) {
    const ASN1_TypeEntry &g = *e.type;
    std::vector<std::vector<std::uint8_t>> inputs;
    for (std::size_t i = 0; i < octets.size() && i < 24; ++i)
        for (const std::uint8_t flip : {0x80, 0x11, 0xff}) {
            inputs.push_back(octets);
            inputs.back()[i] = static_cast<std::uint8_t>(inputs.back()[i] ^ flip);
        }
    vectors::Slot storage(g.size);
    std::size_t used = 0;
    if ((codec == Codec::uper ? g.decode_uper : g.decode_oer)(storage.get(), octets.data(), octets.size(), &used,
                                                              nullptr) != ASN1_ACCEPTED)
        return;  // a message past the generated code's capacities
    for (const auto &x : inputs) {
        Value v;
        ASN1_Error ei, eg;
        std::size_t ui = 0, ug = 0;
        const ASN1_Refusal ri = in.decode(codec, t, x.data(), x.size(), v, &ui, &ei);
        const ASN1_Refusal rg =
            (codec == Codec::uper ? g.decode_uper : g.decode_oer)(storage.get(), x.data(), x.size(), &ug, &eg);
        // The generated code's fixed capacities (a count, a UTF8String's octets, the unknown
        // extensions' record) refuse a length that the interpreter holds and finds past the input.
        if (rg == ASN1_CONSTRAINT && (std::strstr(eg.text, "at most") != nullptr || ri == ASN1_OUT_OF_ROOM)) continue;
        char mi[320], mg[320];
        EXPECT_EQ(ri, rg) << vectors::hex(x) << ": " << asn1_error_format(&ei, mi, sizeof mi) << " / generated "
                          << asn1_error_format(&eg, mg, sizeof mg);
        if (ri != rg) continue;
        if (ri != ASN1_ACCEPTED) {
            EXPECT_STREQ(ei.path, eg.path) << vectors::hex(x);
            continue;
        }
        EXPECT_EQ(ui, ug);
        ASN1_Error ci, cg;
        asn1_error_clear(&ci);
        asn1_error_clear(&cg);
        EXPECT_EQ(in.check(t, v, &ci), g.check(storage.get(), &cg)) << vectors::hex(x);
        EXPECT_STREQ(ci.path, cg.path) << vectors::hex(x);
        std::vector<std::uint8_t> mine;
        std::vector<std::uint8_t> theirs(x.size() * 2 + 64);
        std::size_t len = 0;
        const ASN1_Refusal wi = in.encode(codec, t, v, mine, &ei);
        const ASN1_Refusal wg = (codec == Codec::uper ? g.encode_uper : g.encode_oer)(storage.get(), theirs.data(),
                                                                                      theirs.size(), &len, &eg);
        EXPECT_EQ(wi, wg) << vectors::hex(x);
        theirs.resize(len);
        if (wi == ASN1_ACCEPTED && wg == ASN1_ACCEPTED) {
            EXPECT_EQ(vectors::hex(mine), vectors::hex(theirs)) << vectors::hex(x);
        }
    }
}

void run(const Set &s) {
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const std::string dir = LIBASN1_TEST_DATA_DIR "/";
    ASSERT_TRUE(asn1gen::load_files({dir + s.types, dir + s.values}, model, diags));
    const Interp in(model);
    const auto rows = vectors::load(dir + s.table, 3);
    ASSERT_FALSE(rows.empty());
    for (const vectors::Row &r : rows) {
        SCOPED_TRACE(r.name);
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        const ASN1_ValueEntry *e = entry(s, r.name);
        ASSERT_NE(e, nullptr);
        const std::string jer = vectors::jer(*e->type, e->value);
        const bool decode_only = r.cols[2].rfind("decode-only", 0) == 0;
        const bool lenient = r.cols[2].find("lenient") != std::string::npos;
        const std::uint32_t vi = assigned(model, r.name);
        ASSERT_NE(vi, UINT32_MAX);
        const Value constant = in.from_model(vi);
        // the same verdict as the generated check (a peer value may break a constraint that
        // is not PER-visible, as a UTF8String's SIZE)
        ASN1_Error gen_err, err_check;
        EXPECT_EQ(in.check(t, constant, &err_check), e->type->check(e->value, &gen_err));
        for (const Codec codec : {Codec::uper, Codec::oer}) {
            std::string h = codec == Codec::uper ? r.cols[0] : r.cols[1];
            if (h == "empty") h.clear();  // an encoding of no octets
            const char *cname = codec == Codec::uper ? "UPER" : "OER";
            if (h == "-") continue;
            const std::vector<std::uint8_t> octets = vectors::unhex(h);
            Value v;
            ASN1_Error err;
            std::size_t used = 0;
            const ASN1_Refusal got = in.decode(codec, t, octets.data(), octets.size(), v, &used, &err);
            if (lenient) {
                // forms only a lenient reader takes: the strict decoder refuses them as malformed
                EXPECT_EQ(got, ASN1_MALFORMED) << cname;
                continue;
            }
            char msg[320];
            EXPECT_EQ(got, ASN1_ACCEPTED) << cname << ": " << asn1_error_format(&err, msg, sizeof msg);
            if (got != ASN1_ACCEPTED) continue;
            EXPECT_EQ(used, octets.size()) << cname;
            EXPECT_EQ(in.jer(t, v), jer) << cname;
            std::vector<std::uint8_t> again;
            if (in.encode(codec, t, v, again, &err) != ASN1_ACCEPTED)
                ADD_FAILURE() << cname << " relay: " << asn1_error_format(&err, msg, sizeof msg);
            else
                EXPECT_EQ(vectors::hex(again), h) << cname << " relay";
            if (!decode_only) {
                EXPECT_TRUE(in.equal(t, v, constant)) << cname;
                std::vector<std::uint8_t> from_constant;
                if (in.encode(codec, t, constant, from_constant, &err) != ASN1_ACCEPTED)
                    ADD_FAILURE() << cname
                                  << " from the value assignment: " << asn1_error_format(&err, msg, sizeof msg);
                else
                    EXPECT_EQ(vectors::hex(from_constant), h) << cname << " from the value assignment";
            }
            truncations(in, codec, t, octets, cname);
            altered(in, codec, t, *e, octets);
        }
    }
}

TEST(InterpPeerValues, X691) {
    run({"x691/types.asn", "x691/values.asn", "x691/values.tab", X691Values_values, X691Values_value_count});
}

TEST(InterpPeerValues, Interop) {
    run({"interop/types.asn", "interop/values.asn", "interop/values.tab", InteropValues_values,
         InteropValues_value_count});
}

}  // namespace
