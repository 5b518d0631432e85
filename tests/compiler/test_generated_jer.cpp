// The generated JER decoders (asn1gen --jer-decode): every value of the peer value modules
// (x691, interop, v2x) printed as JSON reads back to an equal value, in any member order and
// with any whitespace; Erlang's JSON texts of the v2x values read to the value whose UPER
// octets the table gives; hostile and wrong texts are refused with their reason and path,
// leaving the value in its init state; and the library's reading rules on single JSON values.
#include <gtest/gtest.h>

#include <libasn1/asn1_jer_read.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "InteropValues.h"
#include "Interop_jer.h"
#include "V2xMessagesValues.h"
#include "V2xMessages_jer.h"
#include "X691Values.h"
#include "X691Vectors_jer.h"
#include "common/vectors.hpp"
#include "jer_bad_texts.hpp"

namespace {

using vectors::jer;
using vectors::Slot;

// The JER decoder beside a type's entry, from the tables of the three modules.
const ASN1_JerDecodeEntry *decoder(const ASN1_TypeEntry *t) {
    const std::pair<const ASN1_JerDecodeEntry *, std::size_t> tables[] = {
        {X691Vectors_jer_types, X691Vectors_jer_type_count},
        {Interop_jer_types, Interop_jer_type_count},
        {V2xMessages_jer_types, V2xMessages_jer_type_count}};
    for (const auto &[table, n] : tables)
        for (std::size_t i = 0; i < n; ++i)
            if (table[i].type == t) return &table[i];
    return nullptr;
}

const ASN1_TypeEntry *type_named(const char *name) {
    for (std::size_t i = 0; i < V2xMessages_type_count; ++i)
        if (std::strcmp(V2xMessages_types[i].name, name) == 0) return &V2xMessages_types[i];
    return nullptr;
}

// Reads `text` as a value of `t` into a fresh slot; the slot's value is checked equal to `want`.
void expect_reads_to(const ASN1_TypeEntry &t, const std::string &text, const void *want) {
    const ASN1_JerDecodeEntry *d = decoder(&t);
    ASSERT_NE(d, nullptr) << t.name;
    Slot got(t.size);
    ASN1_Error err;
    ASSERT_EQ(d->decode_jer(got.get(), text.data(), text.size(), &err), ASN1_ACCEPTED) << text << "\n"
                                                                                       << err.path << ": " << err.text;
    EXPECT_EQ(err.reason, ASN1_ACCEPTED);
    EXPECT_TRUE(t.equal(got.get(), want)) << text << "\n" << jer(t, got.get());
}

// Every value of a value module: its printed text, and the same JSON with members sorted by
// name (the JSON library's own order) and indented, read back to the value.
void every_value(const ASN1_ValueEntry *values, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ASN1_ValueEntry &v = values[i];
        if (v.type == nullptr) continue;
        SCOPED_TRACE(v.name);
        const std::string text = jer(*v.type, v.value);
        if (v.type->check(v.value, nullptr) != ASN1_ACCEPTED) {
            // a value outside a constraint its binary encodings do not see (a UTF8String's
            // SIZE): the decoder checks every constraint
            Slot got(v.type->size);
            EXPECT_EQ(decoder(v.type)->decode_jer(got.get(), text.data(), text.size(), nullptr), ASN1_CONSTRAINT);
            continue;
        }
        expect_reads_to(*v.type, text, v.value);
        const nlohmann::json doc = nlohmann::json::parse(text);
        expect_reads_to(*v.type, doc.dump(2), v.value);
        ++seen;
    }
    EXPECT_GT(seen, count / 2);
}

TEST(GeneratedJer, EveryPeerValueReadsBack) {
    every_value(X691Values_values, X691Values_value_count);
    every_value(InteropValues_values, InteropValues_value_count);
    every_value(V2xMessagesValues_values, V2xMessagesValues_value_count);
}

struct Row {
    std::string name, type, uper, jer;
};

std::vector<Row> read_v2x_tab() {
    std::vector<Row> rows;
    for (const vectors::Row &r : vectors::load(LIBASN1_TEST_DATA_DIR "/v2x/values.tab", 2))
        rows.push_back({r.name, r.type, r.cols[0], r.cols[1]});
    return rows;
}

using vectors::hex;

// Erlang's texts (which write DEFAULT components it holds) read to the value of its UPER octets.
TEST(GeneratedJer, ErlangTextsReadToTheTablesUper) {
    std::size_t seen = 0;
    for (const Row &r : read_v2x_tab()) {
        if (r.jer == "-") continue;
        SCOPED_TRACE(r.name);
        const ASN1_TypeEntry *t = type_named(r.type.c_str());
        ASSERT_NE(t, nullptr);
        Slot got(t->size);
        ASN1_Error err;
        ASSERT_EQ(decoder(t)->decode_jer(got.get(), r.jer.data(), r.jer.size(), &err), ASN1_ACCEPTED)
            << err.path << ": " << err.text;
        std::vector<std::uint8_t> out(r.uper.size() + 16);
        std::size_t len = 0;
        ASSERT_EQ(t->encode_uper(got.get(), out.data(), out.size(), &len, &err), ASN1_ACCEPTED) << err.path;
        EXPECT_EQ(hex(out.data(), len), r.uper);
        ++seen;
    }
    EXPECT_GT(seen, 10u);
}

TEST(GeneratedJer, BadTextsAreRefusedWithReasonAndPath) {
    for (const jer_bad::Bad &b : jer_bad::kBad) {
        SCOPED_TRACE(std::string(b.type) + " " + b.text);
        const ASN1_TypeEntry *t = type_named(b.type);
        ASSERT_NE(t, nullptr);
        Slot got(t->size), fresh(t->size);
        t->init(fresh.get());
        std::memset(got.get(), 0x5a, t->size);
        ASN1_Error err;
        EXPECT_EQ(decoder(t)->decode_jer(got.get(), b.text, std::strlen(b.text), &err), b.reason) << err.text;
        EXPECT_EQ(err.reason, b.reason);
        // the generated check also names the character it refuses: "description[0]"
        const std::string path = err.path;
        EXPECT_TRUE(path == b.path || path.rfind(std::string(b.path) + "[", 0) == 0) << path << ": " << err.text;
        EXPECT_NE(err.text[0], '\0');
        EXPECT_TRUE(t->equal(got.get(), fresh.get()));  // the init state
    }
}

// The JSON forms of bit strings, hex and character strings, and SEQUENCE members, on a value
// of the top type: each edited text and whether it is still read.
TEST(GeneratedJer, FormsOfTheMembers) {
    const ASN1_ValueEntry *msg = nullptr;
    for (std::size_t i = 0; i < V2xMessagesValues_value_count && msg == nullptr; ++i) {
        const ASN1_ValueEntry &v = V2xMessagesValues_values[i];
        if (v.type != nullptr && std::strcmp(v.type->name, "V2xMessage") == 0 &&
            jer(*v.type, v.value).find("\"closedLanes\"") != std::string::npos)
            msg = &v;
    }
    ASSERT_NE(msg, nullptr);
    const std::string text = jer(*msg->type, msg->value);
    const nlohmann::json doc = nlohmann::json::parse(text);
    auto edited = [&](auto edit) {
        nlohmann::json d = doc;
        edit(d["body"]["roadWorks"]);
        return d.dump();
    };
    struct Case {
        std::string text;
        bool accepted;
        const char *path;
    };
    const Case cases[] = {
        // fixed-size BIT STRING (SIZE (4)): one octet of hex, padding bits 0, either case
        {edited([](nlohmann::json &r) { r["closedLanes"] = "a0"; }), true, ""},
        {edited([](nlohmann::json &r) { r["closedLanes"] = "A1"; }), false, "body.roadWorks.closedLanes"},
        {edited([](nlohmann::json &r) { r["closedLanes"] = "A"; }), false, "body.roadWorks.closedLanes"},
        {edited([](nlohmann::json &r) { r["closedLanes"] = "A000"; }), false, "body.roadWorks.closedLanes"},
        {edited([](nlohmann::json &r) {
             r["closedLanes"] = {{"value", "A0"}, {"length", 4}};
         }),
         false, "body.roadWorks.closedLanes"},
        // a DEFAULT member may be left out
        {edited([](nlohmann::json &r) { r.erase("closedLanes"); }), true, ""},
        // unknown members of an extensible type are additions of a later version: skipped
        {edited([](nlohmann::json &r) {
             r["laterAddition"] = {1, 2};
         }),
         true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Slot got(msg->type->size);
        ASN1_Error err;
        const ASN1_Refusal r = decoder(msg->type)->decode_jer(got.get(), c.text.data(), c.text.size(), &err);
        EXPECT_EQ(r == ASN1_ACCEPTED, c.accepted) << err.path << ": " << err.text;
        if (!c.accepted) {
            EXPECT_STREQ(err.path, c.path) << err.text;
        }
    }
}

// The C++ overload reads what the C function reads.
TEST(GeneratedJer, CppOverload) {
    for (const Row &r : read_v2x_tab()) {
        if (r.jer == "-" || r.type != "V2xMessage") continue;
        auto m = std::make_unique<V2xMessages_V2xMessage>();
        ASSERT_EQ(V2xMessages::decode_jer(*m, r.jer), ASN1_ACCEPTED) << r.name;
        auto c = std::make_unique<V2xMessages_V2xMessage>();
        ASSERT_EQ(V2xMessages_V2xMessage_decode_jer(c.get(), r.jer.data(), r.jer.size(), nullptr), ASN1_ACCEPTED);
        EXPECT_TRUE(V2xMessages::equal(*m, *c));
        return;
    }
    FAIL() << "no V2xMessage text in the table";
}

}  // namespace

namespace {

using asn1::jer::Node;

Node parsed(const std::string &text) {
    Node n;
    EXPECT_EQ(asn1::jer::parse(text.data(), text.size(), n, nullptr), ASN1_ACCEPTED) << text;
    return n;
}

// The reading rules on single JSON values: whole numbers at the edges of int64 and uint64.
TEST(JerRules, WholeNumbers) {
    struct Case {
        const char *text;
        bool is_signed;
        ASN1_Refusal reason;
        long long s;
        unsigned long long u;
    };
    const Case cases[] = {
        {"-0", true, ASN1_ACCEPTED, 0, 0},
        {" -9223372036854775808 ", true, ASN1_ACCEPTED, INT64_MIN, 0},
        {"9223372036854775807", true, ASN1_ACCEPTED, INT64_MAX, 0},
        {"9223372036854775808", true, ASN1_CONSTRAINT, 0, 0},
        {"-9223372036854775809", true, ASN1_CONSTRAINT, 0, 0},
        {"18446744073709551615", false, ASN1_ACCEPTED, 0, UINT64_MAX},
        {"18446744073709551616", false, ASN1_CONSTRAINT, 0, 0},
        {"-1", false, ASN1_CONSTRAINT, 0, 0},
        {"5.0", true, ASN1_MALFORMED, 0, 0},
        {"1e2", false, ASN1_MALFORMED, 0, 0},
        {"\"5\"", true, ASN1_MALFORMED, 0, 0},
        {"true", false, ASN1_MALFORMED, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Node n = parsed(c.text);
        std::int64_t s = 7;
        std::uint64_t u = 7;
        ASN1_Error err;
        const ASN1_Refusal r = c.is_signed ? asn1::jer::read_int(n, INT64_MIN, INT64_MAX, s, &err)
                                           : asn1::jer::read_uint(n, UINT64_MAX, u, &err);
        EXPECT_EQ(r, c.reason) << err.text;
        if (r == ASN1_ACCEPTED) {
            EXPECT_EQ(c.is_signed ? static_cast<unsigned long long>(s) : u,
                      c.is_signed ? static_cast<unsigned long long>(c.s) : c.u);
        } else {
            EXPECT_EQ(c.is_signed ? s : static_cast<std::int64_t>(u), 7);  // output untouched
        }
    }
}

// Bit strings in both forms: the octets must be those of the length, padding bits 0.
TEST(JerRules, BitStrings) {
    struct Case {
        const char *text;
        bool fixed;
        std::uint64_t fixed_bits;
        ASN1_Refusal reason;
        std::uint32_t nbits;
        std::uint8_t first;
    };
    const Case cases[] = {
        {"\"a310\"", true, 12, ASN1_ACCEPTED, 12, 0xA3},
        {"\"A31\"", true, 12, ASN1_MALFORMED, 0, 0},
        {"\"A311\"", true, 12, ASN1_MALFORMED, 0, 0},
        {"\"A3\"", true, 12, ASN1_MALFORMED, 0, 0},
        {"{\"length\":3,\"value\":\"A0\"}", false, 0, ASN1_ACCEPTED, 3, 0xA0},
        {"{\"value\":\"\",\"length\":0}", false, 0, ASN1_ACCEPTED, 0, 0},
        {"{\"value\":\"A7\",\"length\":3}", false, 0, ASN1_MALFORMED, 0, 0},
        {"{\"value\":\"A000\",\"length\":3}", false, 0, ASN1_MALFORMED, 0, 0},
        {"{\"value\":\"A0\"}", false, 0, ASN1_MALFORMED, 0, 0},
        {"{\"value\":\"A0\",\"length\":3,\"x\":1}", false, 0, ASN1_MALFORMED, 0, 0},
        {"{\"value\":\"A0\",\"length\":-3}", false, 0, ASN1_CONSTRAINT, 0, 0},
        {"{\"value\":\"FFFFFFFFFFFFFFFFFF\",\"length\":72}", false, 0, ASN1_CONSTRAINT, 0, 0},  // room for 64
        {"\"A0\"", false, 0, ASN1_MALFORMED, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const Node n = parsed(c.text);
        std::uint8_t bits[8] = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
        std::uint32_t nbits = 99;
        ASN1_Error err;
        EXPECT_EQ(asn1::jer::read_bits(n, c.fixed, c.fixed_bits, bits, 64, nbits, &err), c.reason) << err.text;
        if (c.reason == ASN1_ACCEPTED) {
            EXPECT_EQ(nbits, c.nbits);
            if (c.nbits > 0) {
                EXPECT_EQ(bits[0], c.first);
            }
        } else {
            EXPECT_EQ(nbits, 99u);
            EXPECT_EQ(bits[0], 0x55);
        }
    }
}

// Character strings: every JSON escape, surrogate pairs, and the code range of each form.
TEST(JerRules, CharacterStrings) {
    const Node n = parsed("\"\\u0041\\/\\\"\\\\\\n\\ud83d\\ude00\"");
    std::uint32_t ucs[8];
    std::uint32_t count = 0;
    ASSERT_EQ(asn1::jer::read_ucs4(n, ucs, 8, count, nullptr), ASN1_ACCEPTED);
    EXPECT_EQ(std::vector<std::uint32_t>(ucs, ucs + count),
              (std::vector<std::uint32_t>{'A', '/', '"', '\\', '\n', 0x1F600}));
    char utf8[16];
    ASSERT_EQ(asn1::jer::read_utf8(n, utf8, 16, count, nullptr), ASN1_ACCEPTED);
    EXPECT_EQ(std::string(utf8, count), "A/\"\\\n\xF0\x9F\x98\x80");
    std::uint16_t bmp[8];
    EXPECT_EQ(asn1::jer::read_bmp(n, bmp, 8, count, nullptr), ASN1_CONSTRAINT);  // U+1F600
    char latin[8];
    EXPECT_EQ(asn1::jer::read_latin1(n, latin, 8, count, nullptr), ASN1_CONSTRAINT);
    EXPECT_EQ(asn1::jer::read_latin1(n, latin, 4, count, nullptr), ASN1_CONSTRAINT);  // room
    EXPECT_EQ(asn1::jer::read_utf8(n, utf8, 8, count, nullptr), ASN1_CONSTRAINT);     // 9 octets
    const Node e = parsed("\"\\u00e9\"");
    ASSERT_EQ(asn1::jer::read_latin1(e, latin, 8, count, nullptr), ASN1_ACCEPTED);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(static_cast<unsigned char>(latin[0]), 0xE9);
    Node bad;
    for (const char *t : {"\"\\ud800\"", "\"\\udc00x\"", "\"\x01\"", "\"\xC3\"", "\"\\x\""})
        EXPECT_EQ(asn1::jer::parse(t, std::strlen(t), bad, nullptr), ASN1_MALFORMED) << t;
}

// What one text may make the parser build: nesting and values, at the limit and past it.
TEST(JerRules, Limits) {
    Node n;
    ASN1_Error err;
    const std::string deep = std::string(asn1::jer::kMaxDepth, '[') + std::string(asn1::jer::kMaxDepth, ']');
    EXPECT_EQ(asn1::jer::parse(deep.data(), deep.size(), n, &err), ASN1_ACCEPTED);
    const std::string deeper = "[" + deep + "]";
    EXPECT_EQ(asn1::jer::parse(deeper.data(), deeper.size(), n, &err), ASN1_MALFORMED);
    EXPECT_EQ(n.kind, Node::Kind::array);  // the tree of the last accepted text
    std::string many = "[0";
    for (std::size_t i = 2; i < asn1::jer::kMaxValues; ++i) many += ",0";
    EXPECT_EQ(asn1::jer::parse((many + "]").data(), many.size() + 1, n, &err), ASN1_ACCEPTED);
    EXPECT_EQ(n.items.size(), asn1::jer::kMaxValues - 1);
    many += ",0,0]";
    EXPECT_EQ(asn1::jer::parse(many.data(), many.size(), n, &err), ASN1_MALFORMED);
    EXPECT_STRNE(err.text, "");
    // a name twice, in a small object and in one of many members
    for (const std::size_t members : {3, 40}) {
        std::string obj = "{";
        for (std::size_t i = 0; i < members; ++i) obj += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        const std::string twice = obj + "\"m1\":0}";
        EXPECT_EQ(asn1::jer::parse(twice.data(), twice.size(), n, &err), ASN1_MALFORMED) << members;
        EXPECT_NE(std::string(err.text).find("\"m1\""), std::string::npos) << err.text;
        const std::string once = obj + "\"x\":0}";
        EXPECT_EQ(asn1::jer::parse(once.data(), once.size(), n, &err), ASN1_ACCEPTED) << members;
    }
}

}  // namespace
