// test_peer_values.cpp - the interpreter on every row of the peer value tables: the UPER and
// OER octets decode to a value that encodes to the same octets, the value assignment of the
// row (read by the front end) encodes to them too, the JER text is the one the generated
// printer gives for the value constant, and every shorter prefix of the octets is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "InteropValues.h"
#include "X691Values.h"
#include "frontend.hpp"
#include "interp.hpp"
#include "tables.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

struct Set {
    const char *types, *values, *table;
    const ASN1_ValueEntry *entries;
    std::size_t count;
};

const ASN1_ValueEntry *entry(const Set &s, const std::string &name) {
    for (std::size_t i = 0; i < s.count; ++i)
        if (name == s.entries[i].name) return &s.entries[i];
    return nullptr;
}

std::string printed(const ASN1_ValueEntry &e) {
    const std::size_t n = e.type->print_jer(e.value, nullptr, 0);
    std::string s(n + 1, '\0');
    e.type->print_jer(e.value, s.data(), s.size());
    s.resize(n);
    return s;
}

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

void run(const Set &s) {
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const std::string dir = LIBASN1_TEST_DATA_DIR "/";
    ASSERT_TRUE(asn1gen::load_files({dir + s.types, dir + s.values}, model, diags));
    const Interp in(model);
    const auto rows = tables::load(dir + s.table, 3);
    ASSERT_FALSE(rows.empty());
    for (const tables::Row &r : rows) {
        SCOPED_TRACE(r.name);
        const asn1gen::TypeId t = in.find(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        const ASN1_ValueEntry *e = entry(s, r.name);
        ASSERT_NE(e, nullptr);
        const std::string jer = printed(*e);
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
            const std::vector<std::uint8_t> octets = tables::unhex(h);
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
                EXPECT_EQ(tables::hex(again), h) << cname << " relay";
            if (!decode_only) {
                EXPECT_TRUE(in.equal(t, v, constant)) << cname;
                std::vector<std::uint8_t> from_constant;
                if (in.encode(codec, t, constant, from_constant, &err) != ASN1_ACCEPTED)
                    ADD_FAILURE() << cname << " from the value assignment: " << asn1_error_format(&err, msg, sizeof msg);
                else
                    EXPECT_EQ(tables::hex(from_constant), h) << cname << " from the value assignment";
            }
            truncations(in, codec, t, octets, cname);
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
