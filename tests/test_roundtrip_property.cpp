// The round-trip property, deterministically: a few thousand random messages (typed
// fields with their constraints and values) per codec are encoded into buffers of a
// random sufficient size, compared with the wire format, decoded, and every value must
// come back. The messages are the ones the fuzz_roundtrip target builds (fuzz/message.h).
//
// Replay: LIBASN1_PROPERTY_SEED=<seed> LIBASN1_PROPERTY_COUNT=1 ./test_roundtrip_property
// runs exactly the message a failure names; LIBASN1_PROPERTY_COUNT alone runs more.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "message.h"

namespace {

using namespace asn1_fuzz;

uint64_t env_number(const char *name, uint64_t fallback) {
    const char *v = std::getenv(name);
    if (v == nullptr || *v == '\0') return fallback;
    return std::strtoull(v, nullptr, 0);
}

uint64_t base_seed() { return env_number("LIBASN1_PROPERTY_SEED", 0x5eed2026); }
uint64_t message_count() { return env_number("LIBASN1_PROPERTY_COUNT", 3000); }

template <typename RoundTrip>
void check_messages(const char *codec, RoundTrip round_trip) {
    const uint64_t base = base_seed();
    const uint64_t count = message_count();
    size_t fields = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t seed = base + i;
        RngSource src(seed);
        const Message msg = make_message(src);
        fields += msg.fields.size();
        Failure f;
        if (!round_trip(msg, f)) {
            FAIL() << codec << " round trip failed for message seed " << seed << " (" << msg.fields.size()
                   << " fields): " << f.message() << "\n  replay: LIBASN1_PROPERTY_SEED=" << seed
                   << " LIBASN1_PROPERTY_COUNT=1";
        }
    }
    if (count >= 100) {
        EXPECT_GT(fields, 2 * count) << "the generator should build multi-field messages";
    }
}

TEST(RoundTripProperty, UperValuesComeBack) { check_messages("UPER", uper_round_trip); }

TEST(RoundTripProperty, OerValuesComeBack) { check_messages("OER", oer_round_trip); }

// Every field kind and its edge widths must occur among the messages, or the property
// above proves less than it seems.
TEST(RoundTripProperty, GeneratorCoversEveryFieldKind) {
    bool seen[static_cast<int>(Kind::Count)] = {};
    bool width0 = false, width64 = false, fixed = false, additions = false, long_length = false;
    const uint64_t base = base_seed();
    for (uint64_t i = 0; i < 300; ++i) {
        RngSource src(base + i);
        for (const Field &f : make_message(src).fields) {
            seen[static_cast<int>(f.kind)] = true;
            if (f.kind == Kind::Bits) {
                width0 = width0 || f.width == 0;
                width64 = width64 || f.width == 64;
            }
            if (f.kind == Kind::OctetString) fixed = fixed || f.min >= f.max;
            if (f.kind == Kind::Preamble) {
                additions = additions || f.length != 0;
                long_length = long_length || f.length >= 128;
            }
        }
    }
    for (int k = 0; k < static_cast<int>(Kind::Count); ++k) EXPECT_TRUE(seen[k]) << "kind " << k;
    EXPECT_TRUE(width0 && width64 && fixed && additions && long_length);
}

}  // namespace
