// Hostile input, deterministically: valid encodings (the round-trip programs' cases and
// generated messages) are truncated at every octet and have every bit flipped, then
// decoded from an exact-size heap copy with the stream bound to exactly that copy.
//
// Each decode is checked step by step against the reader models (fuzz/harness_*.h):
// results, cursor, `error` and destination arrays, so a refusal shows in `error` exactly
// where the readers' rules put one. On top of that: a decode of a truncated encoding
// must end with `error` set, unless its last step was a skip (a skip makes no bound
// test; the next read would be refused); a decode of the whole encoding with room
// to spare must succeed and consume exactly what was written. Reads or writes outside
// the buffers are caught by AddressSanitizer in the sanitizer build.
#include <gtest/gtest.h>

#include <string>

#include "harness_oer.h"
#include "harness_uper.h"
#include "message.h"

namespace {

using namespace asn1_fuzz;

struct Case {
    std::string name;
    std::vector<Op> ops;
    std::vector<uint8_t> bytes;
    uint32_t bits;     // bits the decode consumes when all is well
    uint64_t min_max;  // smallest bound under which every read is accepted
};

std::vector<uint8_t> hex(const char *s) {
    std::vector<uint8_t> out;
    auto nib = [](char c) { return static_cast<uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10); };
    for (; s[0] != '\0' && s[1] != '\0'; s += 2) out.push_back(static_cast<uint8_t>(nib(s[0]) << 4 | nib(s[1])));
    return out;
}

// Every step keeps `error` from the one before, as a real decoder's stream does.
std::vector<Op> sticky(std::vector<Op> ops) {
    for (Op &op : ops) op.code = static_cast<uint8_t>(op.code | 0x80);
    return ops;
}

// Small generated messages, so that every octet and bit can be visited.
template <typename Encode, typename Reads>
void add_generated(std::vector<Case> &cases, const char *codec, Encode encode, Reads reads) {
    for (uint64_t seed = 1; cases.size() < 120 && seed < 1000; ++seed) {
        RngSource src(seed * 7919);
        const Message msg = make_message(src, 6);
        const Encoding e = encode(msg);
        if (e.bytes.empty() || e.bytes.size() > 96) continue;
        cases.push_back({std::string(codec) + " message seed " + std::to_string(seed * 7919), reads(msg), e.bytes,
                         e.bits, e.min_max});
    }
}

std::vector<Case> uper_cases() {
    // The encodings bitwise_check writes, each with the reads that decode it.
    std::vector<Case> cases = {
        {"options", {{kUGetExt, 5, 0}}, hex("20"), 5, 6},
        {"extension", {{kUGetExt, 0, 1}}, hex("c08080"), 17, 18},
        {"extension and options", {{kUGetExt, 5, 1}}, hex("920404"), 22, 23},
        {"octet string", {{kUOctetString, 32, 16}}, hex("3d69696969696969696969696969696968"), 134, 135},
        {"bit string", {{kUBitString, 24, 0}}, hex("005a5a"), 24, 25},
    };
    add_generated(cases, "UPER", uper_encoding, uper_reads);
    return cases;
}

std::vector<Case> oer_cases() {
    // The encodings octetwise_check writes.
    std::vector<Case> cases = {
        {"options", {{kOGetExt, 5, 0}}, hex("20"), 8, 6},
        {"extension", {{kOGetExt, 0, 1}}, hex("80820101"), 32, 25},
        {"extension and options", {{kOGetExt, 5, 1}}, hex("90820101"), 32, 25},
        {"octet string", {{kOOctetString, 32, 16}}, hex("1030313233343536373839414243444546"), 136, 129},
        {"bit string", {{kOBitString, 24, 0}}, hex("005a5a"), 24, 25},
        {"length", {{kOGetLength, 0, 0}}, hex("8202ed"), 24, 17},
    };
    add_generated(cases, "OER", oer_encoding, oer_reads);
    return cases;
}

template <typename Run>
void sweep(const std::vector<Case> &cases, Run run, unsigned skip_code, bool uper) {
    size_t decodes = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Op> ops = sticky(c.ops);
        const size_t size = c.bytes.size();

        for (size_t k = 1; k <= size; ++k) {
            const std::vector<uint8_t> cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(k));
            const uint32_t max = bound_for(k, 0);
            Failure f;
            ScriptEnd end;
            ASSERT_TRUE(run(ops, cut, max, f, &end)) << "truncated to " << k << " octets: " << f.message();
            ++decodes;
            const bool complete = uper ? c.bits < max : 8 * k >= c.bits;
            if (!complete) {
                EXPECT_TRUE(end.error == 1 || end.last_code == skip_code)
                    << "truncated to " << k << " of " << size << " octets, yet no error (consumed " << end.consumed
                    << ")";
            }
            if (k == size && c.min_max <= max) {
                EXPECT_EQ(end.error, 0) << "the whole encoding was refused";
                if (uper) {
                    EXPECT_EQ(end.consumed, c.bits);
                }
            }
        }

        for (size_t bit = 0; bit < 8 * size; ++bit) {
            std::vector<uint8_t> flipped = c.bytes;
            flipped[bit / 8] = static_cast<uint8_t>(flipped[bit / 8] ^ (0x80u >> (bit % 8)));
            Failure f;
            ASSERT_TRUE(run(ops, flipped, bound_for(size, 0), f, nullptr))
                << "bit " << bit << " flipped: " << f.message();
            ++decodes;
        }
    }
    EXPECT_GT(decodes, 1000u);
    std::printf("%zu encodings, %zu decodes\n", cases.size(), decodes);
}

TEST(HostileSweep, UperTruncatedAndFlippedEncodings) {
    const std::vector<Case> cases = uper_cases();
    ASSERT_GT(cases.size(), 20u);
    sweep(cases, run_uper_script, kUSkip, true);
}

TEST(HostileSweep, OerTruncatedAndFlippedEncodings) {
    const std::vector<Case> cases = oer_cases();
    ASSERT_GT(cases.size(), 20u);
    sweep(cases, run_oer_script, kOSkip, false);
}

}  // namespace
