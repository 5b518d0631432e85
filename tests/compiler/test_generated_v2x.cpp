// The vehicle-to-everything shaped module (tests/data/v2x) through generated code: every value
// Erlang and asn1c agree on (values.tab) decodes from their UPER octets and encodes back to
// them, through the C functions and the C++ overloads alike; OER carries the same value both
// ways; the value printed as JSON is Erlang's JER text where the table has one, and the value
// of values.asn where it holds no open type (whose octets depend on the codec).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "V2xMessages.h"
#include "V2xMessagesValues.h"
#include "common/vectors.hpp"
#include "frontend.hpp"

namespace {

using vectors::hex;
using vectors::jer;
using vectors::Slot;
using vectors::unhex;

// The rows of values.tab: cols[0] the UPER octets, cols[1] Erlang's JER text ("-": none).
std::vector<vectors::Row> read_tab() { return vectors::load(LIBASN1_TEST_DATA_DIR "/v2x/values.tab", 2); }

const ASN1_ValueEntry *find(const std::string &name) {
    return vectors::find(V2xMessagesValues_values, V2xMessagesValues_value_count, name);
}

// The JSON members `"name":value` of every DEFAULT component of the module, from its model.
std::vector<std::string> default_members() {
    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    if (!asn1gen::load_files({LIBASN1_TEST_DATA_DIR "/v2x/V2xMessages.asn"}, model, diags)) {
        ADD_FAILURE() << "the v2x module does not load";
        return {};
    }
    std::vector<const asn1gen::Component *> components;
    for (const asn1gen::Type &t : model.types) {
        for (const asn1gen::Component &c : t.root) components.push_back(&c);
        for (const asn1gen::Addition &a : t.additions)
            for (const asn1gen::Component &c : a.components) components.push_back(&c);
    }
    std::vector<std::string> out;
    for (const asn1gen::Component *cp : components) {
        const asn1gen::Component &c = *cp;
        if (!c.default_value) continue;
        const asn1gen::Value &v = model.values.at(*c.default_value);
        std::string text;
        switch (v.form) {
            case asn1gen::Value::Form::boolean:
                text = v.boolean ? "true" : "false";
                break;
            case asn1gen::Value::Form::integer:
                text = std::to_string(static_cast<long long>(v.integer));
                break;
            case asn1gen::Value::Form::enumerated:
                text = "\"" + v.identifier + "\"";
                break;
            case asn1gen::Value::Form::bits:
            case asn1gen::Value::Form::octets:
                text = "\"" + hex(v.octets) + "\"";
                break;
            default:
                ADD_FAILURE() << "a DEFAULT of a form this test does not write: " << c.name;
                continue;
        }
        out.push_back("\"" + c.name + "\":" + text);
    }
    return out;
}

// Canonical JSON without the members that hold their DEFAULT value: JER lets an encoder write
// them or not (the generated printer leaves them out, as the binary encoders do; the peer
// writes them when its value holds them).
std::string without_defaults(std::string text) {
    static const std::vector<std::string> defaults = default_members();
    text = vectors::canon(text);
    for (const std::string &d : defaults)
        for (std::size_t at; (at = text.find(d)) != std::string::npos;) {
            std::size_t from = at, to = at + d.size();
            if (to < text.size() && text[to] == ',')
                ++to;  // a member followed by another
            else if (from > 0 && text[from - 1] == ',')
                --from;  // the last member
            text.erase(from, to - from);
        }
    return text;
}

TEST(GeneratedV2x, EveryPeerValueBothWays) {
    const std::vector<vectors::Row> rows = read_tab();
    ASSERT_GE(rows.size(), 200u);
    for (const vectors::Row &r : rows) {
        SCOPED_TRACE(r.name + " (" + r.type + ")");
        const ASN1_ValueEntry *v = find(r.name);
        ASSERT_NE(v, nullptr);
        const ASN1_TypeEntry &t = *v->type;
        const std::vector<std::uint8_t> octets = unhex(r.cols[0]);
        Slot got(t.size);
        std::size_t used = 0;
        ASN1_Error err;
        ASSERT_EQ(t.decode_uper(got.get(), octets.data(), octets.size(), &used, &err), ASN1_ACCEPTED)
            << err.path << ": " << err.text;
        EXPECT_EQ(used, octets.size());
        std::vector<std::uint8_t> out(octets.size() + 16);
        std::size_t len = 0;
        ASSERT_EQ(t.encode_uper(got.get(), out.data(), out.size(), &len, &err), ASN1_ACCEPTED) << err.path;
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(len)), octets);
        EXPECT_EQ(t.check(got.get(), &err), ASN1_ACCEPTED) << err.path << ": " << err.text;

        const std::string text = jer(t, got.get());
        if (r.cols[1] != "-") {
            EXPECT_EQ(without_defaults(text), without_defaults(r.cols[1]));
        }
        // values without an open type: the constant compiled from the value notation is the value
        if (text.find("\"regExtValue\"") == std::string::npos) {
            EXPECT_TRUE(t.equal(got.get(), v->value)) << text << "\n" << jer(t, v->value);
            std::size_t clen = 0;
            ASSERT_EQ(t.encode_uper(v->value, out.data(), out.size(), &clen, &err), ASN1_ACCEPTED) << err.path;
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(clen)), octets);
        }

        // OER: the same value both ways (an open type holds UPER octets: left out)
        if (text.find("\"regExtValue\"") == std::string::npos) {
            std::vector<std::uint8_t> oer(octets.size() * 4 + 64);
            std::size_t olen = 0;
            ASSERT_EQ(t.encode_oer(got.get(), oer.data(), oer.size(), &olen, &err), ASN1_ACCEPTED) << err.path;
            Slot back(t.size);
            ASSERT_EQ(t.decode_oer(back.get(), oer.data(), olen, &used, &err), ASN1_ACCEPTED) << err.path;
            EXPECT_EQ(used, olen);
            EXPECT_TRUE(t.equal(back.get(), got.get()));
        }
        // every cut of the message is refused
        for (std::size_t n = 0; n < octets.size(); n += 1 + octets.size() / 16)
            EXPECT_NE(t.decode_uper(got.get(), octets.data(), n, &used, nullptr), ASN1_ACCEPTED) << n;
    }
}

// The C++ overloads on the top type give the C functions' octets.
TEST(GeneratedV2x, CppOverloads) {
    const std::vector<vectors::Row> rows = read_tab();
    int seen = 0;
    for (const vectors::Row &r : rows) {
        if (r.type != "V2xMessage") continue;
        SCOPED_TRACE(r.name);
        const std::vector<std::uint8_t> octets = unhex(r.cols[0]);
        auto m = std::make_unique<V2xMessages_V2xMessage>();
        std::size_t used = 0;
        ASSERT_EQ(V2xMessages::decode_uper(*m, std::span<const std::uint8_t>(octets), &used), ASN1_ACCEPTED);
        std::vector<std::uint8_t> out(octets.size() + 8);
        std::size_t len = 0;
        ASSERT_EQ(V2xMessages::encode_uper(*m, std::span<std::uint8_t>(out), len), ASN1_ACCEPTED);
        out.resize(len);
        EXPECT_EQ(out, octets);
        ++seen;
    }
    EXPECT_GT(seen, 0);
}

}  // namespace

namespace {

// A BIT STRING with named bits is written without its trailing zero bits, lengthened with zero
// bits to the smallest size allowed: ExteriorLights (SIZE (9)) given with fewer bits is the 9
// bits it names, in both codecs; the check agrees.
TEST(GeneratedV2x, NamedBitsWrittenAtTheSizeTheyName) {
    const struct {
        std::uint32_t count;
        std::uint8_t bits[2];
        bool valid;
    } cases[] = {
        {9, {0xa0, 0x00}, true},    // lowBeam, leftTurn: as given
        {3, {0xa0, 0x00}, true},    // the same bits, two zero bits lengthened to 9
        {3, {0xbf, 0xff}, true},    // bits past the count are not read
        {0, {0xff, 0xff}, true},    // none: 9 zero bits
        {10, {0xa0, 0x00}, false},  // a count past the capacity (9) is refused, whatever the bits
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.count);
        V2xMessages_ExteriorLights v;
        V2xMessages_ExteriorLights_init(&v);
        v.count = k.count;
        std::memcpy(v.bits, k.bits, sizeof v.bits);
        ASN1_Error err;
        asn1_error_clear(&err);
        EXPECT_EQ(V2xMessages_ExteriorLights_check(&v, &err) == ASN1_ACCEPTED, k.valid) << err.text;
        std::uint8_t out[8];
        std::size_t len = 0;
        const ASN1_Refusal ru = V2xMessages_ExteriorLights_encode_uper(&v, out, sizeof out, &len, &err);
        if (!k.valid) {
            EXPECT_EQ(ru, ASN1_CONSTRAINT);
            continue;
        }
        ASSERT_EQ(ru, ASN1_ACCEPTED) << err.text;
        const auto first =
            static_cast<std::uint8_t>(k.count == 0 ? 0u : (k.bits[0] & (0xff00u >> std::min(k.count, 8u))));
        EXPECT_EQ(hex({out, out + len}), hex({first, 0x00}));  // 9 bits, padded
        ASSERT_EQ(V2xMessages_ExteriorLights_encode_oer(&v, out, sizeof out, &len, &err), ASN1_ACCEPTED);
        EXPECT_EQ(hex({out, out + len}), hex({first, 0x00}));  // fixed size: the bits alone
    }
}

}  // namespace
