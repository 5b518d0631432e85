// test_cross_codec_values.cpp - the same abstract values decoded from their UPER and their
// OER encodings must agree, component by component.
//
// tests/data/x696/x691.vec holds OER encodings of values of the standard UPER vectors
// (tests/data/x691/), named x691.TYPE-N after the N-th value of TYPE there. For each one,
// the UPER octets are decoded with the type's codec of x691_vectors.h (the standard UPER
// operations) and the OER octets with the op interpreter of x696_vectors.h (the standard
// OER operations), each from a message of exactly its L octets (C: an exact heap copy
// bound with max = 8L + 1; C++: a span of exactly L octets). The UPER value tree is then
// laid out as the OER reads return it: enumerations by number, CHOICE alternatives by
// their context tag, SEQUENCE OF by quantity then items, DEFAULT components equal to the
// default left out (neither codec writes them), and the two lists compared item by item.
//
// tests/data/x696/interop.vec does the same for values of tests/data/interop/types.asn,
// named interop.NAME after the vector NAME of tests/data/interop/uper.vec: Outer is read
// with the composition of examples/interop_types.c, Flags and BitSizes by the readers here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include "interop_types.h"
#include "x691_vectors.h"
#include "x696_vectors.h"

namespace {

using x691v::Val;

// ---- the few facts of x691/types.asn the OER reads show differently ----------------------

// Enumerations by the component that holds them ("Type.component", or the type itself):
// item name -> value.
using Items = std::map<std::string, std::int64_t>;
const Items &enum_items(const std::string &where) {
    static const Items colour{{"red", 0}, {"green", 1}, {"blue", 2}};
    static const std::map<std::string, Items> table = [] {
        Items big{{"r0", 0}};
        for (int i = 0; i < 70; ++i) big["e" + std::to_string(i)] = i + 1;
        return std::map<std::string, Items>{
            {"Basics.colour", colour},
            {"Basics.sparse", {{"a", 5}, {"b", 1}, {"c", 3}}},
            {"Basics.single", {{"only", 0}}},
            {"Basics.ext", {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}}},
            {"Opt.d", colour},
            {"EnumNeg", {{"minus", -2}, {"zero", 0}, {"plus", 7}}},
            {"EnumMixed", {{"a", 0}, {"c", 10}, {"b", 5}, {"d", 20}}},
            {"EnumBig", big},
        };
    }();
    static const Items none;
    const auto it = table.find(where);
    return it == table.end() ? none : it->second;
}

// CHOICE alternatives in order: under AUTOMATIC TAGS the n-th has the context tag n.
const std::vector<std::string> &alternatives(const std::string &type) {
    static const std::map<std::string, std::vector<std::string>> table = [] {
        std::vector<std::string> big{"r"};
        for (int i = 0; i < 70; ++i) big.push_back("x" + std::to_string(i));
        return std::map<std::string, std::vector<std::string>>{
            {"Ch", {"a", "b", "c", "d"}},
            {"ChOne", {"only"}},
            {"ChExt", {"a", "b", "c", "d", "e"}},
            {"ChBig", big},
        };
    }();
    static const std::vector<std::string> none;
    const auto it = table.find(type);
    return it == table.end() ? none : it->second;
}

// DEFAULT components and their defaults.
const Val *default_of(const std::string &where) {
    static const std::map<std::string, Val> table{
        {"Opt.c", Val::boolean(true)},
        {"Opt.d", Val::of(Val::Id, "green")},
    };
    const auto it = table.find(where);
    return it == table.end() ? nullptr : &it->second;
}

// ---- the UPER value as the OER reads return it -------------------------------------------

// `where` names the value for the tables above: the type, then ".component" at the top.
void lay_out(const Val &v, const std::string &type, const std::string &where, std::vector<std::string> &out) {
    switch (v.kind) {
        case Val::Int:
            out.push_back(std::string("int ") + (v.neg ? "-" : "") + std::to_string(v.mag));
            break;
        case Val::Bool:
            out.push_back(std::string("bool ") + (v.b() ? "1" : "0"));
            break;
        case Val::Null:
            break;
        case Val::Id: {
            const Items &items = enum_items(where);
            const auto it = items.find(v.text);
            out.push_back(it == items.end() ? "enum <" + v.text + " not in " + where + ">"
                                            : "enum " + std::to_string(it->second));
            break;
        }
        case Val::Str:
            out.push_back("chars " + v.text);
            break;
        case Val::Oct:
            out.push_back("octets " + v.text);
            break;
        case Val::Bits:
            out.push_back("bits " + v.text);
            break;
        case Val::Rec:
            for (const auto &[name, field] : v.fields) {
                const std::string at = where == type ? type + "." + name : where + "." + name;
                const Val *def = default_of(at);
                if (def == nullptr || !(field == *def)) lay_out(field, type, at, out);
            }
            break;
        case Val::List:
            out.push_back("count " + std::to_string(v.items.size()));
            for (const Val &item : v.items) lay_out(item, type, where + "[]", out);
            break;
        case Val::Choice: {
            const auto &alts = alternatives(where);
            const auto it = std::find(alts.begin(), alts.end(), v.text);
            out.push_back(it == alts.end()
                              ? "tag <" + v.text + " not in " + where + ">"
                              : "tag " + std::to_string(ASN1_TAG_CONTEXT) + " " + std::to_string(it - alts.begin()));
            lay_out(v.items.at(0), type, where + "." + v.text, out);
            break;
        }
    }
}

// UTF8String reads return UTF-8; the value tree holds code points below 256.
std::vector<std::string> as_values(std::vector<std::string> oer) {
    for (std::string &s : oer) {
        if (s.rfind("utf8 ", 0) != 0) continue;
        const std::string octets = s.substr(5);
        s = "chars " + x691v::latin1(reinterpret_cast<const std::uint8_t *>(octets.data()),
                                     static_cast<std::uint32_t>(octets.size()));
    }
    return oer;
}

// Printable form of one laid-out value: the octets of strings in hexadecimal.
std::string shown(const std::string &s) {
    const auto sp = s.find(' ');
    const std::string kind = s.substr(0, sp);
    if (kind != "chars" && kind != "octets") return s;
    std::string out = kind + " ";
    for (std::size_t i = sp + 1; i < s.size() && i < sp + 1 + 48; ++i) {
        char hexd[3];
        std::snprintf(hexd, sizeof hexd, "%02X", static_cast<unsigned>(static_cast<unsigned char>(s[i])));
        out += hexd;
    }
    if (s.size() - sp - 1 > 48) out += "... (" + std::to_string(s.size() - sp - 1) + " octets)";
    return out;
}

// ---- the values of tests/data/interop/types.asn ---------------------------------------------

std::string bits_of(std::uint64_t v, unsigned n) {
    std::string t;
    for (unsigned i = 0; i < n; ++i) t += (v >> (n - 1 - i)) & 1 ? '1' : '0';
    return t;
}

void lay_out_inner(const Inner &v, std::vector<std::string> &out) {
    out.push_back(std::string("bool ") + (v.flag != 0 ? "1" : "0"));
    out.push_back("int " + std::to_string(v.level));
    if (v.has_tag != 0) out.push_back("octets " + std::string(reinterpret_cast<const char *>(v.tag), v.tag_len));
    if (v.has_mask != 0) out.push_back("bits " + bits_of(v.mask, 12));
}

// Outer, read with outer_uper_get.
std::vector<std::string> uper_outer(ASN1_Stream *s) {
    Outer v{};
    std::vector<std::string> out;
    if (outer_uper_get(s, &v) != 0) return out;
    out.push_back("int " + std::to_string(v.id));
    lay_out_inner(v.first, out);
    if (v.has_second != 0) lay_out_inner(v.second, out);
    out.push_back("int " + std::to_string(v.plain.x));
    if (v.plain.has_y != 0) out.push_back(std::string("bool ") + (v.plain.y != 0 ? "1" : "0"));
    out.push_back("enum " + std::to_string(v.color));
    out.push_back(std::string("bool ") + (v.tail != 0 ? "1" : "0"));
    return out;
}

// Flags: twenty OPTIONAL BOOLEANs and an extension marker (the vectors carry no addition).
std::vector<std::string> uper_flags(ASN1_Stream *s) {
    std::uint8_t present[3] = {};
    std::vector<std::string> out;
    if (uper_get_preamble(s, 1, present, 20, nullptr) != 0) out.push_back("<extended>");
    for (unsigned i = 0; i < 20; ++i)
        if ((present[i / 8] >> (7 - i % 8)) & 1)
            out.push_back(std::string("bool ") + (uper_get_boolean(s, nullptr) ? "1" : "0"));
    return out;
}

// BitSizes: fixed-size BIT STRINGs between opt5 and opt64 (OPTIONAL), extensible.
std::vector<std::string> uper_bitsizes(ASN1_Stream *s) {
    static const std::uint32_t sizes[] = {1, 2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 47, 48, 56, 63, 64};
    std::uint8_t present[1] = {};
    std::vector<std::string> out;
    if (uper_get_preamble(s, 1, present, 2, nullptr) != 0) out.push_back("<extended>");
    auto bits = [&](std::uint32_t n) {
        std::uint8_t b[8] = {};
        const std::uint32_t got = uper_get_bit_string(s, b, 64, n, n, 0, nullptr);
        out.push_back("bits " + Val::bits(b, got).text);
    };
    if ((present[0] & 0x80u) != 0) bits(5);
    for (const std::uint32_t n : sizes) bits(n);
    if ((present[0] & 0x40u) != 0) bits(64);
    return out;
}

// The `hex` of each vector of tests/data/interop/uper.vec, by id.
const std::map<std::string, std::vector<std::uint8_t>> &interop_uper() {
    static const auto table = [] {
        std::map<std::string, std::vector<std::uint8_t>> t;
        std::ifstream in(std::string(LIBASN1_TEST_DATA_DIR) + "/interop/uper.vec");
        std::string line, id;
        while (std::getline(in, line)) {
            std::istringstream ls(line);
            std::string key, arg;
            ls >> key >> arg;
            if (key == "vector") id = arg;
            if (key != "hex") continue;
            for (std::size_t k = 0; k + 1 < arg.size(); k += 2)
                t[id].push_back(static_cast<std::uint8_t>(std::stoi(arg.substr(k, 2), nullptr, 16)));
        }
        return t;
    }();
    return table;
}

// ---- the pairs ----------------------------------------------------------------------------

struct Pair {
    const x696v::Vector *oer;
    const x691v::Vector *uper;  // null: no UPER vector of that name
    std::string uper_id;
};

// x691.TYPE-N names the UPER vector TYPE-00N; a value read as an older version of the type
// ("... as ExtV1 ...") names the UPER vector read that way (TYPE-00N-as-ExtV1).
std::vector<Pair> pairs() {
    std::vector<Pair> out;
    for (const x696v::Vector &v : x696v::library().vectors) {
        if (v.id.rfind("x691.", 0) != 0) continue;
        const auto dash = v.id.rfind('-');
        char n[8];
        std::snprintf(n, sizeof n, "%03lu", std::stoul(v.id.substr(dash + 1)));
        std::string id = v.id.substr(5, dash - 5) + "-" + n;
        if (const auto as = v.value.find(" as "); as != std::string::npos) {
            const std::string rest = v.value.substr(as + 4);
            id += "-as-" + rest.substr(0, rest.find(' '));
        }
        const auto &all = x691v::vectors();
        const auto it = std::find_if(all.begin(), all.end(), [&](const x691v::Vector &u) { return u.id == id; });
        out.push_back({&v, it == all.end() ? nullptr : &*it, id});
    }
    return out;
}

// ---- the two decodings ----------------------------------------------------------------------

// A heap block of exactly the message's octets, so that the address sanitizer sees any
// access past them (one octet for an empty message).
std::unique_ptr<std::uint8_t[]> exact_copy(const std::vector<std::uint8_t> &octets) {
    auto buf = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(octets.size(), 1));
    std::copy(octets.begin(), octets.end(), buf.get());
    return buf;
}

// The UPER octets of `u`, read from exactly their L octets; `ok`: no refusal.
Val uper_decode(const x691v::Vector &u, x696v::Layer layer, bool &ok) {
    const x691v::Codec *k = x691v::codec_for(u);
    if (k == nullptr) return Val::null();
    const std::size_t len = u.octets.size();
    const auto buf = exact_copy(u.octets);
    if (layer == x696v::Layer::C) {
        ASN1_Stream s;
        uper_init_stream(&s, buf.get(), static_cast<std::uint32_t>(8 * len + 1));
        uperc::Reader r(s);
        Val got = k->c_get(r);
        ok = r.s.error == 0;
        return got;
    }
    asn1::uper::Reader r(std::span<const std::uint8_t>(buf.get(), len));
    Val got = k->cpp_get(r);
    ok = r.ok();
    return got;
}

std::vector<std::string> oer_decode(const x696v::Vector &o, x696v::Layer layer, bool &ok) {
    std::vector<std::string> values;
    x696v::Walk run;
    run.values = &values;
    const x696v::Outcome end = x696v::decode(o, layer, o.hex, static_cast<std::uint32_t>(o.hex.size()), run);
    ok = !end.error && end.consumed == 8 * o.hex.size();
    return as_values(values);
}

// The values read from the OER octets, then those of the UPER value, item by item.
void expect_same(const std::vector<std::string> &got, const std::vector<std::string> &want) {
    const std::size_t n = std::min(want.size(), got.size());
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(shown(got[i]), shown(want[i])) << "value " << i << " (OER, then UPER)";
    EXPECT_EQ(got.size(), want.size()) << "values read: OER " << got.size() << ", UPER " << want.size();
}

// ---- the tests ------------------------------------------------------------------------------

TEST(CrossCodecValues, EveryOerVectorNamesAUperVector) {
    const std::vector<Pair> all = pairs();
    EXPECT_FALSE(all.empty()) << "no x691.* vector in tests/data/x696";
    for (const Pair &p : all) EXPECT_NE(p.uper, nullptr) << p.oer->id << ": no UPER vector " << p.uper_id;
}

class CrossCodecLayer : public ::testing::TestWithParam<x696v::Layer> {};

TEST_P(CrossCodecLayer, UperAndOerDecodeToTheSameValue) {
    for (const Pair &p : pairs()) {
        if (p.uper == nullptr) continue;
        SCOPED_TRACE(p.oer->id + " / " + p.uper->id);
        bool uper_ok = false, oer_ok = false;
        const Val u = uper_decode(*p.uper, GetParam(), uper_ok);
        std::vector<std::string> want;
        lay_out(u, p.uper->type, p.uper->type, want);
        const std::vector<std::string> got = oer_decode(*p.oer, GetParam(), oer_ok);
        EXPECT_TRUE(uper_ok) << "the UPER decoding was refused";
        EXPECT_TRUE(oer_ok) << "the OER decoding was refused or did not end at the message's end";
        SCOPED_TRACE("the UPER value: " + x691v::show(u));
        expect_same(got, want);
    }
}

// interop.TYPE-N names the vector TYPE-N of tests/data/interop/uper.vec. The UPER octets are
// read in C (the composition of Outer is C), the OER octets through both layers.
TEST_P(CrossCodecLayer, InteropValuesDecodeToTheSameValue) {
    using Read = std::vector<std::string> (*)(ASN1_Stream *);
    const std::map<std::string, Read> readers{
        {"Outer", uper_outer}, {"Flags", uper_flags}, {"BitSizes", uper_bitsizes}};
    unsigned seen = 0;
    for (const x696v::Vector &o : x696v::library().vectors) {
        if (o.id.rfind("interop.", 0) != 0) continue;
        ++seen;
        SCOPED_TRACE(o.id);
        const std::string id = o.id.substr(8);
        const auto octets = interop_uper().find(id);
        const auto reader = readers.find(id.substr(0, id.rfind('-')));
        ASSERT_NE(octets, interop_uper().end()) << "no UPER vector " << id;
        ASSERT_NE(reader, readers.end()) << "no UPER reader for " << id;
        const std::size_t len = octets->second.size();
        const auto buf = exact_copy(octets->second);
        ASN1_Stream s;
        uper_init_stream(&s, buf.get(), static_cast<std::uint32_t>(8 * len + 1));
        const std::vector<std::string> want = reader->second(&s);
        EXPECT_EQ(s.error, 0) << "the UPER decoding was refused";
        bool oer_ok = false;
        const std::vector<std::string> got = oer_decode(o, GetParam(), oer_ok);
        EXPECT_TRUE(oer_ok) << "the OER decoding was refused or did not end at the message's end";
        expect_same(got, want);
    }
    EXPECT_GT(seen, 0u) << "no interop.* vector in tests/data/x696";
}

INSTANTIATE_TEST_SUITE_P(Layers, CrossCodecLayer, ::testing::Values(x696v::Layer::C, x696v::Layer::Cpp),
                         [](const ::testing::TestParamInfo<x696v::Layer> &info) {
                             return std::string(info.param == x696v::Layer::C ? "C" : "Cpp");
                         });

}  // namespace
