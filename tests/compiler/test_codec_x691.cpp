// test_codec_x691.cpp - every peer vector of tests/data/x691/vectors.vec (UPER) and
// tests/data/x696/x691.vec (OER, the same values) through the codecs asn1gen generates
// from tests/data/x691/types.asn (libasn1_generate): each decodes, takes all its octets,
// and encodes back to exactly them; every shorter prefix is refused.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "X691Vectors.h"

namespace {

struct Vector {
    std::string id, type;
    std::vector<std::uint8_t> octets;
};

// Hex runs separated by spaces, a run repeated with `*N`.
std::vector<std::uint8_t> octets_of(const std::string &text) {
    std::vector<std::uint8_t> out;
    std::istringstream in(text);
    std::string run;
    while (in >> run) {
        if (run == "-") continue;
        std::size_t times = 1;
        if (const auto star = run.find('*'); star != std::string::npos) {
            times = std::stoul(run.substr(star + 1));
            run = run.substr(0, star);
        }
        std::vector<std::uint8_t> one;
        for (std::size_t i = 0; i + 1 < run.size(); i += 2)
            one.push_back(static_cast<std::uint8_t>(std::stoul(run.substr(i, 2), nullptr, 16)));
        for (std::size_t k = 0; k < times; ++k) out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// vectors.vec: `vector ID TYPE ...`, then `hex H`; x691.vec: `vector ID`, `type T (...)`, `hex H`.
std::vector<Vector> load(const std::string &file) {
    std::ifstream in(std::string(LIBASN1_TEST_DATA_DIR) + "/" + file);
    std::vector<Vector> out;
    std::string line;
    Vector v;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        if (key == "vector") {
            v = Vector{};
            ls >> v.id >> v.type;
        } else if (key == "type") {
            ls >> v.type;
        } else if (key == "hex") {
            std::string rest;
            std::getline(ls, rest);
            v.octets = octets_of(rest);
        } else if (key == "end" && !v.id.empty()) {
            out.push_back(v);
            v = Vector{};
        }
    }
    return out;
}

const ASN1_TypeEntry *entry(const std::string &name) {
    for (std::size_t i = 0; i < X691Vectors_type_count; ++i)
        if (name == X691Vectors_types[i].name) return &X691Vectors_types[i];
    return nullptr;
}

using Dec = ASN1_Refusal (*)(void *, const uint8_t *, size_t, size_t *, ASN1_Error *);
using Enc = ASN1_Refusal (*)(const void *, uint8_t *, size_t, size_t *, ASN1_Error *);

void run(const std::vector<Vector> &vectors, bool uper) {
    ASSERT_FALSE(vectors.empty());
    for (const Vector &v : vectors) {
        SCOPED_TRACE(v.id + " " + v.type);
        const ASN1_TypeEntry *t = entry(v.type);
        ASSERT_NE(t, nullptr);
        const Dec dec = uper ? t->decode_uper : t->decode_oer;
        const Enc enc = uper ? t->encode_uper : t->encode_oer;
        std::vector<std::max_align_t> store(t->size / sizeof(std::max_align_t) + 1);
        void *value = store.data();
        const std::vector<std::uint8_t> in(v.octets);
        std::size_t used = 0;
        ASN1_Error err;
        char text[320];
        const ASN1_Refusal r = dec(value, in.data(), in.size(), &used, &err);
        ASSERT_EQ(r, ASN1_ACCEPTED) << asn1_error_format(&err, text, sizeof text);
        EXPECT_EQ(used, in.size());
        std::vector<std::uint8_t> out(in.size() + 16, 0xA5);
        std::size_t len = 0;
        ASSERT_EQ(enc(value, out.data(), out.size(), &len, &err), ASN1_ACCEPTED)
            << asn1_error_format(&err, text, sizeof text);
        out.resize(len);
        EXPECT_EQ(out, in);
        // the exact room is enough, one octet less is not
        std::vector<std::uint8_t> exact(in.size());
        EXPECT_EQ(enc(value, exact.data(), exact.size(), &len, nullptr), ASN1_ACCEPTED);
        if (!in.empty()) {
            EXPECT_EQ(enc(value, exact.data(), exact.size() - 1, &len, nullptr), ASN1_OUT_OF_ROOM);
        }
        // shorter prefixes are refused (a few, for the long ones)
        const std::size_t step = in.size() > 64 ? in.size() / 16 : 1;
        for (std::size_t n = 0; n < in.size(); n += step) {
            const std::vector<std::uint8_t> cut(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
            EXPECT_NE(dec(value, cut.empty() ? nullptr : cut.data(), cut.size(), &used, nullptr), ASN1_ACCEPTED)
                << "prefix of " << n;
        }
    }
}

// Hostile input: random octets (and every vector with one octet flipped) decoded as every
// type touch nothing outside the input (the sanitizer build sees it); a value accepted is
// encoded again and that encoding decodes to the same octets once more.
TEST(GeneratedX691, RandomAndFlippedInputs) {
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    std::vector<std::vector<std::uint8_t>> inputs;
    for (int i = 0; i < 64; ++i) {
        std::vector<std::uint8_t> in(next() % 24);
        for (std::uint8_t &o : in) o = static_cast<std::uint8_t>(next());
        inputs.push_back(in);
    }
    for (const Vector &v : load("x691/vectors.vec")) {
        if (v.octets.empty() || v.octets.size() > 64) continue;
        std::vector<std::uint8_t> in = v.octets;
        in[next() % in.size()] ^= static_cast<std::uint8_t>(1u << (next() % 8));
        inputs.push_back(in);
    }
    for (std::size_t k = 0; k < X691Vectors_type_count; ++k) {
        const ASN1_TypeEntry &t = X691Vectors_types[k];
        SCOPED_TRACE(t.name);
        std::vector<std::max_align_t> store(t.size / sizeof(std::max_align_t) + 1);
        for (bool uper : {true, false}) {
            const Dec dec = uper ? t.decode_uper : t.decode_oer;
            const Enc enc = uper ? t.encode_uper : t.encode_oer;
            for (const auto &input : inputs) {
                const std::vector<std::uint8_t> in(input);  // exact size on the heap
                std::size_t used = 0;
                if (dec(store.data(), in.empty() ? nullptr : in.data(), in.size(), &used, nullptr) != ASN1_ACCEPTED)
                    continue;
                EXPECT_LE(used, in.size());
                std::vector<std::uint8_t> out(in.size() + 64);
                std::size_t len = 0;
                if (enc(store.data(), out.data(), out.size(), &len, nullptr) != ASN1_ACCEPTED) continue;
                out.resize(len);
                std::vector<std::uint8_t> again(len + 64);
                std::size_t len2 = 0;
                ASSERT_EQ(dec(store.data(), out.data(), out.size(), &used, nullptr), ASN1_ACCEPTED);
                ASSERT_EQ(enc(store.data(), again.data(), again.size(), &len2, nullptr), ASN1_ACCEPTED);
                again.resize(len2);
                EXPECT_EQ(again, out);
            }
        }
    }
}

TEST(GeneratedX691, EveryUperVectorBothWays) { run(load("x691/vectors.vec"), true); }
TEST(GeneratedX691, EveryOerVectorBothWays) { run(load("x696/x691.vec"), false); }

}  // namespace
