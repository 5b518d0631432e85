// Every OER writer stores exactly the octets it moves, in C and in the C++ layer: a buffer
// filled with a pattern keeps the pattern in every octet before the cursor and after the
// octets written, with the value placed at the very end of the bound buffer (0..8 octets
// after it) and well away from it. A writer that stores a whole 8-octet word for a shorter
// value (zeroing the octets after it) fails here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>
#include "support.h"

namespace {

constexpr uint8_t kFill = 0xa7;
constexpr size_t kGuard = 16;  // pattern octets before the span and after the bound buffer

// One writer, in both layers. `octets` is what it moves.
struct WriterRow {
    std::string name;
    std::function<void(ASN1_Stream *)> c;
    std::function<void(asn1::oer::Writer &)> cpp;
    size_t octets;
};

std::vector<WriterRow> writer_rows() {
    std::vector<WriterRow> rows;
    for (uint32_t size = 1; size <= 64; ++size) {
        const uint64_t v = UINT64_C(0x0123456789abcdef) ^ (UINT64_C(0xf0f0f0f0f0f0f0f0) >> (64 - size));
        rows.push_back({"oer_put_value " + std::to_string(size) + " bits",
                        [=](ASN1_Stream *s) { oer_put_value(s, v, size); },
                        [=](asn1::oer::Writer &w) { w.put_value(v, size); }, (size + 7u) / 8u});
    }
    for (uint32_t size : {1u, 12u, 24u, 40u, 64u}) {
        const ASN1_BitStream bs{UINT64_C(0xfedcba9876543210), static_cast<uint16_t>(size)};
        rows.push_back({"oer_put_bitstream " + std::to_string(size), [=](ASN1_Stream *s) { oer_put_bitstream(s, &bs); },
                        [=](asn1::oer::Writer &w) { w.put_bitstream(bs); }, (size + 7u) / 8u});
    }
    // The compact preamble: bitmap, and an extension length after it.
    rows.push_back({"oer_put_extension 5 options",
                    [](ASN1_Stream *s) {
                        ASN1_Extension e{0x15, 0, 5, 0};
                        oer_put_extension(s, &e);
                    },
                    [](asn1::oer::Writer &w) {
                        ASN1_Extension e{0x15, 0, 5, 0};
                        w.put_extension(e);
                    },
                    1});
    rows.push_back({"oer_put_extension 20 options, marker, length 300",
                    [](ASN1_Stream *s) {
                        ASN1_Extension e{0xabcde, 1, 20, 300};
                        oer_put_extension(s, &e);
                    },
                    [](asn1::oer::Writer &w) {
                        ASN1_Extension e{0xabcde, 1, 20, 300};
                        w.put_extension(e);
                    },
                    6});
    // The standard forms built on big-endian values.
    struct IntRow {
        int64_t v, lb, ub;
        size_t octets;
    };
    for (const IntRow &r : {IntRow{200, 0, 255, 1}, IntRow{-300, -1000, 1000, 2}, IntRow{70000, 0, 0xffffffff, 4},
                            IntRow{-5, INT64_MIN, INT64_MAX, 8}}) {
        rows.push_back({"oer_put_int " + std::to_string(r.octets) + " octets",
                        [=](ASN1_Stream *s) { oer_put_int(s, r.v, r.lb, r.ub); },
                        [=](asn1::oer::Writer &w) { w.put_int(r.v, r.lb, r.ub); }, r.octets});
    }
    rows.push_back({"oer_put_uint 8 octets", [](ASN1_Stream *s) { oer_put_uint(s, 1, 0, UINT64_MAX); },
                    [](asn1::oer::Writer &w) { w.put_uint(1, 0, UINT64_MAX); }, 8});
    for (const int64_t v : {INT64_C(5), INT64_C(-129), INT64_C(1) << 40}) {
        const size_t n = 1 + asn1::kernel::signed_octets(v);
        rows.push_back({"oer_put_unconstrained_int " + std::to_string(v),
                        [=](ASN1_Stream *s) { oer_put_unconstrained_int(s, v); },
                        [=](asn1::oer::Writer &w) { w.put_unconstrained_int(v); }, n});
        rows.push_back({"oer_put_enumerated " + std::to_string(v), [=](ASN1_Stream *s) { oer_put_enumerated(s, v); },
                        [=](asn1::oer::Writer &w) { w.put_enumerated(v); }, v >= 0 && v < 128 ? 1 : n});
    }
    rows.push_back({"oer_put_semi_uint", [](ASN1_Stream *s) { oer_put_semi_uint(s, 0x123456, 0); },
                    [](asn1::oer::Writer &w) { w.put_semi_uint(0x123456, 0); }, 4});
    rows.push_back({"oer_put_semi_int", [](ASN1_Stream *s) { oer_put_semi_int(s, -2, -10); },
                    [](asn1::oer::Writer &w) { w.put_semi_int(-2, -10); }, 2});
    rows.push_back({"oer_put_count", [](ASN1_Stream *s) { oer_put_count(s, 300); },
                    [](asn1::oer::Writer &w) { w.put_count(300); }, 3});
    static const uint8_t bits[3] = {0xff, 0xff, 0xff};
    rows.push_back({"oer_put_bit_string fixed 13", [](ASN1_Stream *s) { oer_put_bit_string(s, bits, 13, 13, 13, 0); },
                    [](asn1::oer::Writer &w) { w.put_bit_string(bits, 13, asn1::size_fixed(13)); }, 2});
    rows.push_back({"oer_put_bit_string 20", [](ASN1_Stream *s) { oer_put_bit_string(s, bits, 20, 0, 64, 0); },
                    [](asn1::oer::Writer &w) { w.put_bit_string(bits, 20, asn1::size(0, 64)); }, 5});
    rows.push_back({"oer_put_preamble 11 bits", [](ASN1_Stream *s) { oer_put_preamble(s, 1, 1, bits, 10); },
                    [](asn1::oer::Writer &w) { w.put_preamble(true, true, bits, 10); }, 2});
    rows.push_back({"oer_put_choice_tag 300", [](ASN1_Stream *s) { oer_put_choice_tag(s, 2, 300); },
                    [](asn1::oer::Writer &w) { w.put_choice_tag(2, 300); }, 3});
    return rows;
}

// The pattern everywhere but the `n` octets at `at`.
void expect_pattern_outside(const std::vector<uint8_t> &buf, size_t at, size_t n) {
    for (size_t i = 0; i < buf.size(); ++i) {
        if (i >= at && i < at + n) continue;
        EXPECT_EQ(buf[i], kFill) << "octet " << i << " (the value's octets are " << at << ".." << at + n - 1 << ")";
    }
}

// A lead of `lead` octets written with the octet run, then the row's writer; the bound
// buffer ends `tail` octets after the row's octets.
TEST(OerExactWrites, EveryWriterTouchesOnlyItsOctetsInBothLayers) {
    const uint8_t lead_octets[3] = {0x11, 0x22, 0x33};
    for (const WriterRow &row : writer_rows()) {
        for (const size_t lead : {size_t{0}, size_t{3}}) {
            for (const size_t tail : {size_t{0}, size_t{1}, size_t{3}, size_t{7}, size_t{8}, size_t{24}}) {
                SCOPED_TRACE(testing::Message() << row.name << ", lead " << lead << ", " << tail << " octets after");
                const size_t span = lead + row.octets + tail;
                std::vector<uint8_t> c_buf(kGuard + span + kGuard, kFill), cpp_buf = c_buf;

                ASN1_Stream s;
                oer_init_stream(&s, c_buf.data() + kGuard, static_cast<uint32_t>(8 * span + 1));
                oer_put_data(&s, lead_octets, static_cast<uint32_t>(lead));
                row.c(&s);
                ASSERT_EQ(s.error, 0);
                ASSERT_EQ(s.ptr, c_buf.data() + kGuard + lead + row.octets);
                EXPECT_EQ(octets(c_buf.data() + kGuard, lead), octets(lead_octets, lead));
                std::memset(c_buf.data() + kGuard, kFill, lead);  // the lead is checked
                expect_pattern_outside(c_buf, kGuard + lead, row.octets);

                asn1::oer::Writer w(std::span<uint8_t>(cpp_buf.data() + kGuard, span));
                w.put_data(std::span<const uint8_t>(lead_octets, lead));
                row.cpp(w);
                ASSERT_TRUE(w.ok());
                ASSERT_EQ(w.size(), lead + row.octets);
                std::memset(cpp_buf.data() + kGuard, kFill, lead);
                EXPECT_EQ(hex(cpp_buf.data(), cpp_buf.size()), hex(c_buf.data(), c_buf.size()));
            }
        }
    }
}

// A write over octets already in place (rewriting the first field of a message) keeps the
// message after it.
TEST(OerExactWrites, RewritingAFieldInPlaceKeepsTheRest) {
    uint8_t msg[12] = {0x01, 0x0a, 'H', 'E', 'L', 'L', 'O', 'W', 'O', 'R', 'L', 'D'};
    ASN1_Stream s;
    oer_init_stream(&s, msg, 8 * sizeof msg + 1);
    oer_put_value(&s, 2, 8);
    EXPECT_EQ(hex(msg, sizeof msg), "02 0a 48 45 4c 4c 4f 57 4f 52 4c 44");

    uint8_t msg2[12] = {0x01, 0x0a, 'H', 'E', 'L', 'L', 'O', 'W', 'O', 'R', 'L', 'D'};
    asn1::oer::Writer w(msg2);
    w.put_value(2, 8);
    EXPECT_EQ(hex(msg2, sizeof msg2), "02 0a 48 45 4c 4c 4f 57 4f 52 4c 44");
}

}  // namespace
