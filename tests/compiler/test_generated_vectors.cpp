// Every peer vector through generated code: the values of tests/data/x691/values.asn and
// tests/data/interop/values.asn, compiled with their types by asn1gen, encode to the peers'
// UPER and OER octets, and those octets decode to the values (values.tab).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "InteropValues.h"
#include "X691Values.h"
#include "common/vectors.hpp"

namespace {

using vectors::find;
using vectors::hex;
using vectors::jer;
using vectors::Slot;
using vectors::unhex;

using Encode = ASN1_Refusal (*)(const void *, std::uint8_t *, std::size_t, std::size_t *, ASN1_Error *);
using Decode = ASN1_Refusal (*)(void *, const std::uint8_t *, std::size_t, std::size_t *, ASN1_Error *);

std::string why(const ASN1_Error &e) {
    char text[320];
    return asn1_error_format(&e, text, sizeof text);
}

// The octets both ways through one codec.
void both_ways(const ASN1_ValueEntry &v, const std::string &octets_hex, bool decode_only, Encode enc, Decode dec) {
    const std::vector<std::uint8_t> octets = unhex(octets_hex);
    ASN1_Error err;
    if (!decode_only) {
        std::vector<std::uint8_t> buf(octets.size() + 64, 0);
        std::size_t len = 0;
        ASSERT_EQ(enc(v.value, buf.data(), buf.size(), &len, &err), ASN1_ACCEPTED) << why(err);
        EXPECT_EQ(hex(buf.data(), len), octets_hex);
        // exactly the room the encoding needs is enough, one octet less is not
        std::vector<std::uint8_t> exact(octets.size() == 0 ? 1 : octets.size());
        EXPECT_EQ(enc(v.value, exact.data(), octets.size(), &len, &err), ASN1_ACCEPTED) << why(err);
        if (!octets.empty()) {
            EXPECT_EQ(enc(v.value, exact.data(), octets.size() - 1, &len, &err), ASN1_OUT_OF_ROOM);
        }
    }
    Slot got(v.type->size), fresh(v.type->size);
    v.type->init(fresh.get());
    std::size_t used = 0;
    // the octets in a buffer of their own size, so that a read past them is seen under ASan
    std::vector<std::uint8_t> in(octets);
    ASSERT_EQ(dec(got.get(), in.data(), in.size(), &used, &err), ASN1_ACCEPTED) << why(err);
    EXPECT_EQ(used, octets.size());
    if (decode_only) {
        // octets of a later version of the type: the value holds their additions as unknown
        // extensions, which the printed value leaves out
        EXPECT_EQ(jer(*v.type, got.get()), jer(*v.type, v.value));
    } else {
        EXPECT_TRUE(v.type->equal(got.get(), v.value));
    }
    if (!octets.empty()) {
        std::vector<std::uint8_t> cut(octets.begin(), octets.end() - 1);
        EXPECT_NE(dec(got.get(), cut.data(), cut.size(), &used, &err), ASN1_ACCEPTED);
        EXPECT_TRUE(v.type->equal(got.get(), fresh.get())) << "a refused decode leaves the value initialised";
    }
}

void run_corpus(const std::string &tab, const ASN1_ValueEntry *values, std::size_t count) {
    const std::vector<vectors::Row> rows = vectors::load(tab, 3);  // UPER, OER, flags
    ASSERT_FALSE(rows.empty()) << tab;
    for (const vectors::Row &r : rows) {
        const std::string &uper = r.cols[0], &flags = r.cols[2];
        const std::string oer = r.cols[1] == "empty" ? "" : r.cols[1];  // an encoding of no octets
        SCOPED_TRACE(r.name + " (" + r.type + ")");
        const ASN1_ValueEntry *v = find(values, count, r.name);
        ASSERT_NE(v, nullptr) << "no value " << r.name;
        ASSERT_NE(v->type, nullptr);
        if (flags.find("lenient") != std::string::npos) {
            // non-minimal octets: the generated decoders read the canonical forms only
            Slot got(v->type->size);
            std::vector<std::uint8_t> in = unhex(uper);
            EXPECT_NE(v->type->decode_uper(got.get(), in.data(), in.size(), nullptr, nullptr), ASN1_ACCEPTED);
            continue;
        }
        const bool decode_only = flags.find("decode-only") != std::string::npos;
        {
            SCOPED_TRACE("UPER");
            both_ways(*v, uper, decode_only, v->type->encode_uper, v->type->decode_uper);
        }
        if (oer != "-") {
            SCOPED_TRACE("OER");
            both_ways(*v, oer, decode_only, v->type->encode_oer, v->type->decode_oer);
        }
    }
}

TEST(GeneratedVectors, X691) {
    run_corpus(LIBASN1_TEST_DATA_DIR "/x691/values.tab", X691Values_values, X691Values_value_count);
}

TEST(GeneratedVectors, Interop) {
    run_corpus(LIBASN1_TEST_DATA_DIR "/interop/values.tab", InteropValues_values, InteropValues_value_count);
}

}  // namespace
