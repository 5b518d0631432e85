// X.696 vectors derived by hand from the clauses (tests/data/x696/*.vec, format in the
// README there), run both ways through the C operations of oer_x696.h and through the
// asn1::oer Writer and Reader.
//
// Every vector runs once per layer (the test name ends in _C or _Cpp):
//   canonical    encode: the octets written equal the vector's, nothing written past them;
//                decode: every value read back, ending exactly at the message's end;
//                one octet short: the writer and the reader refuse, touching nothing
//                past the shorter bound;
//   reader-only  decode only (input a BASIC-OER peer may send, never written);
//   refused      the ops before the last read as given; the last is refused: error set,
//                nothing consumed, the destination untouched, 0 returned;
//   unwritable   the ops before the last write the vector's octets; the last is refused
//                on a stream of 8191 octets: error set, nothing moved or written.
// Readers see a message of L octets through the exact-length recipe: in C an exact heap
// copy of the L octets bound with max = 8L + 1, whose bound buffer is those L octets (the
// address sanitizer sees any access past them); in C++ a span over an exact heap copy
// (see kCppSpanSlack). Writers write into a buffer with sentinel octets after the bound
// buffer, which must stay as they were.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>

#include "x696_vectors.h"

namespace {

using namespace x696v;

// Counts the leaves (ops that make one call each; `open` is one, then its body) so that
// the refused one of a vector is the last leaf.
std::size_t leaves(const std::vector<Op> &ops) {
    std::size_t n = 0;
    for (const Op &op : ops) n += op.repeat * (1 + leaves(op.body));
    return n;
}

// Writes the vector's ops into a stream whose bound buffer is the first `room` octets of
// a buffer of room + 8 octets; `out` receives the whole buffer. `pad_empty`: a C++ span
// of one octet for room 0, since an empty span starts refused (the octet must stay as
// it was).
Outcome encode(const Vector &v, Layer layer, std::uint32_t room, Bytes &out, Walk &run, bool pad_empty = false) {
    out.assign(room + 8, kSentinel);
    if (layer == Layer::C) {
        ASN1_Stream s{};
        oer_init_stream(&s, out.data(), 8 * room + 1);
        write_ops(s, v.ops, run);
        return {s.error != 0, s.consumed};
    }
    const std::size_t n = room + kCppSpanSlack;
    asn1::oer::Writer w(std::span<std::uint8_t>(out.data(), n == 0 && pad_empty ? 1 : n));
    write_ops(w, v.ops, run);
    return {!w.ok(), w.bits()};
}

struct Case {
    const Vector *v;
    Layer layer;
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.v->id << (c.layer == Layer::C ? " (C)" : " (C++)"); }

class X696Vector : public ::testing::TestWithParam<Case> {};

// Runs `f` with its test failures swallowed: the runs one octet short only look at how
// they end, not at the values read or written before the shortage.
template <class F>
void quietly(F &&f) {
    ::testing::TestPartResultArray ignored;
    ::testing::ScopedFakeTestPartResultReporter collect(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &ignored);
    f();
}

TEST_P(X696Vector, BothWays) {
    const Vector &v = *GetParam().v;
    const Layer layer = GetParam().layer;
    SCOPED_TRACE(v.file + ":" + std::to_string(v.line) + " " + v.id + " [" + v.type + "] " + v.derive);
    const auto L = static_cast<std::uint32_t>(v.hex.size());
    const std::size_t nleaves = leaves(v.ops);

    if (v.flag == Flag::Canonical) {
        {
            SCOPED_TRACE("encode");
            Bytes out;
            Walk run;
            const Outcome o = encode(v, layer, L, out, run, true);
            EXPECT_FALSE(o.error);
            EXPECT_EQ(o.consumed, 8 * L);
            EXPECT_EQ(hex(out.data(), L), hex(v.hex));
            EXPECT_TRUE(all_sentinel(out.begin() + L, out.end())) << "written past the bound buffer";
        }
        if (L > 0) {
            // One octet short: refused somewhere, nothing past the shorter bound touched;
            // a single call is refused as a whole.
            SCOPED_TRACE("encode one octet short");
            Bytes out;
            Walk run;
            Outcome o;
            if (nleaves == 1) {
                run.refuse_at = 0;
                o = encode(v, layer, L - 1, out, run);
                EXPECT_EQ(o.consumed, 0u) << "a refused write moved";
                EXPECT_TRUE(all_sentinel(out.begin(), out.end())) << "a refused write wrote";
            } else {
                quietly([&] { o = encode(v, layer, L - 1, out, run); });
            }
            EXPECT_TRUE(o.error) << "written into a bound one octet too small";
            EXPECT_LE(o.consumed, 8 * (L - 1));
            EXPECT_TRUE(all_sentinel(out.begin() + (L - 1), out.end())) << "written past the bound buffer";
        }
    }
    if (v.flag == Flag::Canonical || v.flag == Flag::ReaderOnly) {
        {
            SCOPED_TRACE("decode");
            Walk run;
            const Outcome o = decode(v, layer, v.hex, L, run);
            EXPECT_FALSE(o.error);
            EXPECT_EQ(o.consumed, 8 * L) << "the decode did not end at the message's end";
        }
        if (L > 0) {
            SCOPED_TRACE("decode one octet short");
            Walk run;
            Outcome o;
            if (nleaves == 1) {
                run.refuse_at = 0;
                o = decode(v, layer, v.hex, L - 1, run);
                EXPECT_EQ(o.consumed, 0u) << "a refused read consumed";
            } else {
                quietly([&] { o = decode(v, layer, v.hex, L - 1, run); });
            }
            EXPECT_TRUE(o.error) << "a message one octet short was read without a refusal";
            EXPECT_LE(o.consumed, 8 * (L - 1));
        }
    }
    if (v.flag == Flag::Lenient) {
        {
            // Accepted with lenient reading on, in both layers (the C++ Reader takes the
            // switch when it binds its span).
            SCOPED_TRACE("decode, lenient");
            asn1_set_lenient(1);
            Walk run;
            const Outcome o = decode(v, layer, v.hex, L, run);
            asn1_set_lenient(0);
            EXPECT_FALSE(o.error);
            EXPECT_EQ(o.consumed, 8 * L) << "the decode did not end at the message's end";
        }
        {
            SCOPED_TRACE("decode, not lenient");
            Walk run;
            Outcome o;
            quietly([&] { o = decode(v, layer, v.hex, L, run); });
            EXPECT_TRUE(o.error) << "a non-minimal form was read without lenient reading";
        }
    }
    if (v.flag == Flag::Refused) {
        Walk run;
        run.refuse_at = nleaves - 1;
        decode(v, layer, v.hex, L, run);
        EXPECT_TRUE(run.stop) << "the refused op was not reached";
    }
    if (v.flag == Flag::Unwritable) {
        Bytes out;
        Walk run;
        run.refuse_at = nleaves - 1;
        const Outcome o = encode(v, layer, kMaxStreamOctets, out, run);
        EXPECT_TRUE(run.stop) << "the refused op was not reached";
        EXPECT_EQ(o.consumed, 8 * L);
        EXPECT_EQ(hex(out.data(), L), hex(v.hex));
        EXPECT_TRUE(all_sentinel(out.begin() + L, out.end())) << "a refused write wrote";
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Vector &v : library().vectors)
        for (Layer l : {Layer::C, Layer::Cpp}) out.push_back({&v, l});
    return out;
}

std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    std::string n;
    for (char c : info.param.v->id) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return n + (info.param.layer == Layer::C ? "_C" : "_Cpp");
}

INSTANTIATE_TEST_SUITE_P(Vectors, X696Vector, ::testing::ValuesIn(cases()), case_name);

// The files themselves: every vector well formed, ids unique.
TEST(X696VectorFiles, Parse) {
    const Library &lib = library();
    for (const std::string &e : lib.errors) ADD_FAILURE() << e;
    EXPECT_FALSE(lib.vectors.empty()) << "no vector under " << LIBASN1_TEST_DATA_DIR << "/x696";
    std::vector<std::string> ids;
    for (const Vector &v : lib.vectors) ids.push_back(v.id);
    std::sort(ids.begin(), ids.end());
    const auto dup = std::adjacent_find(ids.begin(), ids.end());
    EXPECT_EQ(dup, ids.end()) << "duplicate id " << (dup != ids.end() ? *dup : std::string());
}

// The x691.TYPE-N vectors name the N-th value of TYPE in x691/values.txt (the values of the
// standard UPER vectors) and repeat it, so that decoded values can be compared across the
// two codecs. Skipped where that file is not in the tree.
TEST(X696VectorFiles, X691NamesMatchTheUperValues) {
    const std::filesystem::path path = std::filesystem::path(LIBASN1_TEST_DATA_DIR) / "x691" / "values.txt";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << path.string() << " is not in this tree";
    std::map<std::string, std::vector<std::string>> values;  // TYPE -> its values, in order
    for (std::string raw; std::getline(in, raw);) {
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        if (const auto c = line.find(" # "); c != std::string::npos) line = trim(std::string_view(line).substr(0, c));
        const auto sp = line.find(' ');
        if (sp == std::string::npos) continue;
        values[line.substr(0, sp)].push_back(trim(std::string_view(line).substr(sp + 1)));
    }
    for (const Vector &v : library().vectors) {
        if (v.id.rfind("x691.", 0) != 0) continue;
        const auto dash = v.id.rfind('-');
        const std::string type = v.id.substr(5, dash - 5);
        const std::size_t n = std::stoul(v.id.substr(dash + 1));
        const auto &list = values[type];
        ASSERT_LE(n, list.size()) << v.id << ": x691/values.txt has " << list.size() << " values of " << type;
        EXPECT_EQ(v.value, list[n - 1]) << v.id;
    }
}

}  // namespace
