// Tests of direct bit access on a packet: single bits and fields at absolute offsets.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <libasn1/uper.h>
#include "bit_model.h"
#include "capture.h"
#include "support.h"

namespace {

// `n` zero octets in hexadecimal, followed by `tail`.
std::string zeros_then(int n, const char *tail) {
    // Each step adds an octet with its trailing space, so `tail` can follow directly:
    // zeros_then(2, "05") gives "00 00 05". With `n` 0 the result is `tail` alone.
    std::string s;
    for (int i = 0; i < n; ++i) s += "00 ";
    return s + tail;
}

// Offsets count from the most significant bit of octet 0. Offset 9 is octet 1 with weight 0x80 >>
// 1 = 0x40 and offset 15 is weight 1 there, which together give 41. The getter returns the bit in
// place, so offset 0 reads 128.
TEST(UperDirectBit, SetsAndClearsSingleBits) {
    uint8_t pkt[4] = {};
    uper_put_bit_direct(pkt, 1, 0);
    uper_put_bit_direct(pkt, 5, 9);  // any nonzero value writes 1
    uper_put_bit_direct(pkt, 1, 15);
    EXPECT_EQ(hex(pkt, 4), "80 41 00 00");
    // Writing 0 clears the bit, 41 becoming 01. The field writer differs: it ORs, and its zeros
    // leave ones standing.
    uper_put_bit_direct(pkt, 0, 9);
    EXPECT_EQ(hex(pkt, 4), "80 01 00 00");
    EXPECT_EQ(uper_get_bit_direct(pkt, 0), 128u);
    EXPECT_EQ(uper_get_bit_direct(pkt, 1), 0u);
    EXPECT_EQ(uper_get_bit_direct(pkt, 9), 0u);
    EXPECT_EQ(uper_get_bit_direct(pkt, 15), 1u);
}

TEST(UperDirectBit, EveryOffsetTouchesOnlyItsBit) {
    for (uint32_t bit = 0; bit < 24; ++bit) {
        // The weight of `bit` within its octet: bit 10 gives 0x80 >> 2 = 0x20, in octet 1.
        const uint8_t w = static_cast<uint8_t>(0x80u >> (bit % 8));
        uint8_t ones[3] = {0xff, 0xff, 0xff};
        uper_put_bit_direct(ones, 0, bit);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ones[i], i == bit / 8 ? 0xff ^ w : 0xff) << bit;
        EXPECT_EQ(uper_get_bit_direct(ones, bit), 0u);
        // Only the top bit of this value is set, so a writer that cut it down to an octet or
        // tested bit 0 would store 0 here.
        uper_put_bit_direct(ones, 0x80000000u, bit);
        EXPECT_EQ(hex(ones, 3), "ff ff ff");
        EXPECT_EQ(uper_get_bit_direct(ones, bit), w) << "the weight, not 1";
    }
}

// Writers must return without touching memory and readers must give 0. The offsets are nonzero, so
// a null check made after adding the octet offset would not be enough in general.
TEST(UperDirectBit, NullPacketIsIgnored) {
    uper_put_bit_direct(nullptr, 1, 3);
    EXPECT_EQ(uper_get_bit_direct(nullptr, 3), 0u);
    uper_put_bits_direct(nullptr, 1, 3, 5);
    EXPECT_EQ(uper_get_bits_direct(nullptr, 3, 5), 0u);
}

// Offset 7 is the last bit of the only octet, so an access wider than one octet would leave the
// packet.
TEST(UperDirectBit, SingleBitOnOneOctetHeapPacket) {
    Block blk(1);
    uper_put_bit_direct(blk.get(), 1, 7);
    EXPECT_EQ(blk.get()[0], 1);
    EXPECT_EQ(uper_get_bit_direct(blk.get(), 7), 1u);
}

// `before` also sets the packet size. `read_back` is read after the write, so it includes ones
// that were already in the field, not just those of `value`.
struct DirectCase {
    const char *name;
    std::vector<uint8_t> before;
    uint64_t value;
    uint32_t bit, bits;
    std::string after;
    uint64_t read_back;  // uper_get_bits_direct(after, bit, bits)
};

// Cases show by name in test listings.
void PrintTo(const DirectCase &c, std::ostream *os) { *os << c.name; }

class UperDirectField : public ::testing::TestWithParam<DirectCase> {};

// Runs at trace levels 0 and 1: they take different paths through the code.
TEST_P(UperDirectField, WritesAndReads) {
    const DirectCase &c = GetParam();
    for (uint8_t level : {0, 1}) {
        // A fresh copy for each level is needed because the writer ORs: bits left by level 0 would
        // hide bits that level 1 failed to write.
        Block pkt(c.before.size());
        std::memcpy(pkt.get(), c.before.data(), c.before.size());
        uint64_t got = 0;
        // Both the write and the read run inside the callback, so each takes the path of the level
        // under test.
        traced(level, [&] {
            uper_put_bits_direct(pkt.get(), c.value, c.bit, c.bits);
            got = uper_get_bits_direct(pkt.get(), c.bit, c.bits);
        });
        EXPECT_EQ(hex(pkt.get(), pkt.size), c.after) << "level " << int(level);
        EXPECT_EQ(got, c.read_back) << "level " << int(level);
    }
}

// In ten_bits_at_five, 0x2d5 is 10 1101 0101: its first three bits 101 end octet 0 (05) and the
// other seven start octet 1 (aa). In ors_into_ones, 8 joins f0 to make f8 and 1 joins 0f to make
// 1f. deep_offset lands at bit 5 of octet 19, since 157 = 19 * 8 + 5.
INSTANTIATE_TEST_SUITE_P(
    Layout, UperDirectField,
    ::testing::Values(DirectCase{"ten_bits_at_five", {0, 0, 0, 0}, 0x2d5, 5, 10, "05 aa 00 00", 0x2d5},
                      DirectCase{"sixty_four_at_three", std::vector<uint8_t>(9, 0), 0x0123456789abcdef, 3, 64,
                                 "00 24 68 ac f1 35 79 bd e0", 0x0123456789abcdef},
                      DirectCase{"sixty_four_at_seven", std::vector<uint8_t>(9, 0), 0x8000000000000001, 7, 64,
                                 "01 00 00 00 00 00 00 00 02", 0x8000000000000001},
                      DirectCase{"seventy_two_ones", std::vector<uint8_t>(9, 0), ~UINT64_C(0), 0, 72,
                                 "00 ff ff ff ff ff ff ff ff", ~UINT64_C(0)},
                      DirectCase{"zeros_leave_ones", {0xff, 0x00, 0x0f}, 0, 4, 8, "ff 00 0f", 0xf0},
                      DirectCase{"ors_into_ones", {0xf0, 0x0f}, 0x81, 4, 8, "f8 1f", 0x81},
                      DirectCase{"value_above_width_ignored", {0, 0}, 0xfff3, 6, 4, "00 c0", 3},
                      DirectCase{"deep_offset", std::vector<uint8_t>(20, 0), 0x5, 157, 3, zeros_then(19, "05"), 5},
                      DirectCase{"zero_width", {0x00, 0x00}, 0xff, 3, 0, "00 00", 0}),
    [](const ::testing::TestParamInfo<DirectCase> &i) { return std::string(i.param.name); });

// Sixteen bits from offset 4 skip the first nibble of 12 34 56 and take the next four, 2345. At 72
// bits the result cannot hold the first octet, so 01 drops out.
TEST(UperDirectField, ReadsKnownPacket) {
    const uint8_t pkt[5] = {0x12, 0x34, 0x56, 0x78, 0x9a};
    EXPECT_EQ(uper_get_bits_direct(pkt, 4, 16), 0x2345u);
    EXPECT_EQ(uper_get_bits_direct(pkt, 0, 40), UINT64_C(0x123456789a));
    const uint8_t nine[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(uper_get_bits_direct(nine, 0, 72), UINT64_C(0x0203040506070809)) << "the last 64 bits";
    EXPECT_EQ(uper_get_bits_direct(nine, 0, 0), 0u);
}

TEST(UperDirectField, WiderThan64KeepsTheLast64) {
    // 100 bits at offset 3: the first 36 field offsets receive nothing.
    std::mt19937_64 rng(7);
    // The widths run from one bit over 64 to more than twice 64, with 71 and 72 on either side of
    // a whole octet.
    for (uint32_t bits : {65u, 71u, 72u, 100u, 129u}) {
        for (uint32_t bit = 0; bit < 8; ++bit) {
            const uint64_t value = rng();
            // Rounds up to whole octets: offset 3 and 100 bits need (3 + 100 + 7) / 8 = 13. The
            // check for leading zeros needs the block to start out zeroed, since the writer ORs.
            Block pkt((bit + bits + 7) / 8);
            uper_put_bits_direct(pkt.get(), value, bit, bits);
            EXPECT_EQ(bitmodel::read(pkt.get(), bit, bits - 64), 0u) << bits << "@" << bit;
            EXPECT_EQ(bitmodel::read(pkt.get(), bit + bits - 64, 64), value) << bits << "@" << bit;
            EXPECT_EQ(uper_get_bits_direct(pkt.get(), bit, bits), value) << bits << "@" << bit;
        }
    }
}

// A field written through a stream reads back directly, and the other way round.
TEST(UperDirectField, SharesTheStreamLayout) {
    // The 5-bit field leaves the 48-bit one unaligned, so the layouts must agree across octet
    // borders too: 10101 followed by the 110 that begins 0xde makes the first octet ae.
    uint8_t a[16] = {}, b[16] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, a, 128);
    uper_put_bits_stream(&s, 0x15, 5);
    uper_put_bits_stream(&s, 0xdeadbeefcafe, 48);
    EXPECT_EQ(uper_get_bits_direct(a, 0, 5), 0x15u);
    EXPECT_EQ(uper_get_bits_direct(a, 5, 48), UINT64_C(0xdeadbeefcafe));

    uper_put_bits_direct(b, 0x15, 0, 5);
    uper_put_bits_direct(b, 0xdeadbeefcafe, 5, 48);
    // Comparing all 16 octets also shows a stray bit written after the 53 used ones.
    EXPECT_EQ(hex(a, 16), hex(b, 16));
    // Binding again to `b` puts the cursor at its start, and the direct writes themselves moved no
    // cursor.
    uper_init_stream(&s, b, 128);
    EXPECT_EQ(uper_get_bits_stream(&s, 5), 0x15u);
    EXPECT_EQ(uper_get_bits_stream(&s, 48), UINT64_C(0xdeadbeefcafe));
}

// Every width 1..80 at every in-octet offset, on random packets of exactly the octets
// the field touches, at trace levels 0 and 1, against the model.
TEST(UperDirectField, EveryWidthAndOffsetOnExactPackets) {
    std::mt19937_64 rng(99);
    for (uint8_t level : {0, 1}) {
        for (int round = 0; round < 4; ++round) {
            // An ASSERT inside this lambda returns from the lambda only, so a mismatch ends the
            // current round and the outer loops go on.
            std::string sink = traced(level, [&] {
                for (uint32_t bit = 0; bit < 8; ++bit) {
                    for (uint32_t bits = 1; bits <= 80; ++bits) {
                        // Offset 7 with 80 bits covers 87 bits and gets 11 octets; offset 7 with 1
                        // bit gets a single octet.
                        Block pkt((bit + bits + 7) / 8);
                        pkt.fill(rng);
                        std::vector<uint8_t> model(pkt.get(), pkt.get() + pkt.size);
                        // The read comes before the write so that it is checked on raw random
                        // contents, apart from any effect of the writer.
                        ASSERT_EQ(uper_get_bits_direct(pkt.get(), bit, bits), bitmodel::read(model.data(), bit, bits))
                            << bits << "@" << bit << " level " << int(level);
                        const uint64_t value = rng();
                        uper_put_bits_direct(pkt.get(), value, bit, bits);
                        bitmodel::put_or(model.data(), bit, value, bits);
                        // The whole packet is compared, so neighbours of the field in its first
                        // and last octet must keep their random bits.
                        ASSERT_EQ(std::memcmp(pkt.get(), model.data(), pkt.size), 0)
                            << bits << "@" << bit << " level " << int(level) << "\n  got   " << hex(pkt.get(), pkt.size)
                            << "\n  model " << hex(model.data(), model.size());
                    }
                }
            });
            // Level 0 must print nothing. At level 1 the trace text is not compared here; only the
            // data is.
            if (level == 0) {
                EXPECT_EQ(sink, "");
            }
        }
    }
}

}  // namespace
