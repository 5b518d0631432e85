// The vehicle-to-everything shaped module (tests/data/v2x) through generated code: every value
// Erlang and asn1c agree on (values.tab) decodes from their UPER octets and encodes back to
// them, through the C functions and the C++ overloads alike; OER carries the same value both
// ways; the value printed as JSON is Erlang's JER text where the table has one, and the value
// of values.asn where it holds no open type (whose octets depend on the codec).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "V2xMessages.h"
#include "V2xMessagesValues.h"
#include "json_canon.hpp"

namespace {

struct Row {
    std::string name, type, uper, jer;
};

std::vector<Row> read_tab() {
    std::ifstream in(LIBASN1_TEST_DATA_DIR "/v2x/values.tab");
    std::vector<Row> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        Row r;
        f >> r.name >> r.type >> r.uper >> std::ws;
        std::getline(f, r.jer);
        rows.push_back(r);
    }
    return rows;
}

std::vector<std::uint8_t> unhex(const std::string &h) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

struct Slot {
    explicit Slot(std::size_t n) : words(n / sizeof(std::max_align_t) + 1) {}
    void *get() { return words.data(); }
    std::vector<std::max_align_t> words;
};

std::string jer(const ASN1_TypeEntry &t, const void *v) {
    std::string text(t.print_jer(v, nullptr, 0) + 1, '\0');
    t.print_jer(v, text.data(), text.size());
    text.pop_back();
    return text;
}

const ASN1_ValueEntry *find(const std::string &name) {
    for (std::size_t i = 0; i < V2xMessagesValues_value_count; ++i)
        if (name == V2xMessagesValues_values[i].name) return &V2xMessagesValues_values[i];
    return nullptr;
}

// Canonical JSON without the members that hold their DEFAULT value: JER lets an encoder write
// them or not (the generated printer leaves them out, as the binary encoders do; the peer
// writes them when its value holds them).
std::string without_defaults(std::string text) {
    static const char *const defaults[] = {"\"surface\":\"dry\"",   "\"confidence\":100", "\"heading\":28800",
                                           "\"role\":\"default\"",  "\"subCause\":0",     "\"validity\":600",
                                           "\"closedLanes\":\"00\""};
    text = json_canon::canon(text);
    for (const char *d : defaults)
        for (std::size_t at; (at = text.find(d)) != std::string::npos;) {
            std::size_t from = at, to = at + std::strlen(d);
            if (to < text.size() && text[to] == ',')
                ++to;  // a member followed by another
            else if (from > 0 && text[from - 1] == ',')
                --from;  // the last member
            text.erase(from, to - from);
        }
    return text;
}

TEST(GeneratedV2x, EveryPeerValueBothWays) {
    const std::vector<Row> rows = read_tab();
    ASSERT_GE(rows.size(), 200u);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name + " (" + r.type + ")");
        const ASN1_ValueEntry *v = find(r.name);
        ASSERT_NE(v, nullptr);
        const ASN1_TypeEntry &t = *v->type;
        const std::vector<std::uint8_t> octets = unhex(r.uper);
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
        if (r.jer != "-") {
            EXPECT_EQ(without_defaults(text), without_defaults(r.jer));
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
    const std::vector<Row> rows = read_tab();
    int seen = 0;
    for (const Row &r : rows) {
        if (r.type != "V2xMessage") continue;
        SCOPED_TRACE(r.name);
        const std::vector<std::uint8_t> octets = unhex(r.uper);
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
