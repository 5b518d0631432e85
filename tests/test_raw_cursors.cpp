// The kernel cursors taken up over a raw buffer (no stream record, positions from 0, up to
// UperOut::kRawMax octets), as the generated codecs use them: the fresh UPER writer on a
// buffer of garbage, a writer or reader starting at a bit offset, the bounds at the exact
// end of the buffer (guard pages), and an octet run into a destination inside a reader's
// buffer larger than 8 KiB.
#include <gtest/gtest.h>

#include <libasn1/asn1.hpp>
#include <libasn1/uper_rules.hpp>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "guard_page.h"

namespace {

namespace kernel = asn1::kernel;
using kernel::Why;

bool bit_of(const std::vector<bool> &bits, std::size_t i) { return bits[i]; }
bool bit_at(const std::uint8_t *p, std::size_t i) { return ((p[i / 8] >> (7 - i % 8)) & 1) != 0; }

// Fields of random widths, then an octet run and more fields, written by a fresh cursor
// from bit `start` of a buffer full of garbage; the bits written are the model's, the bits
// before `start` are kept, and the bits after the last one in its octet are zero. Every
// buffer size from 1 octet and every start in the first octet; the buffer ends at a guard
// page.
TEST(RawCursors, FreshUperWriterNeedsNoClearedBuffer) {
    std::mt19937 rng(7);
    for (std::uint32_t size = 1; size <= 48; ++size)
        for (std::uint32_t start = 0; start < 8 && start < 8 * size; ++start) {
            SCOPED_TRACE("size " + std::to_string(size) + " start " + std::to_string(start));
            guard::Guarded g(size);
            std::uint8_t *buf = g.data();
            for (std::uint32_t i = 0; i < size; ++i) buf[i] = static_cast<std::uint8_t>(rng());
            const std::vector<std::uint8_t> before(buf, buf + size);
            kernel::UperOut c = kernel::UperOut::over(buf, size, start);
            std::vector<bool> model;
            std::uint32_t pos = start;
            bool run_done = false;
            for (;;) {
                if (!run_done && pos > 8 * size / 2 && c.fits(8 * 3)) {  // an octet run in the middle
                    const std::uint8_t run[3] = {0xC3, 0x5A, 0x81};
                    ASSERT_EQ(kernel::put_bytes(c, run, 3), Why::none);
                    for (std::uint8_t o : run)
                        for (int b = 7; b >= 0; --b) model.push_back(((o >> b) & 1) != 0);
                    pos += 24;
                    run_done = true;
                    continue;
                }
                const std::uint32_t n = 1 + rng() % 64;
                const std::uint64_t v = (static_cast<std::uint64_t>(rng()) << 32) | rng();
                if (!c.fits(n)) {
                    EXPECT_EQ(kernel::put_bits(c, v, n), Why::room);
                    if (n == 1) break;
                    continue;
                }
                ASSERT_EQ(kernel::put_bits(c, v, n), Why::none);
                for (std::uint32_t b = n; b-- > 0;) model.push_back(((v >> b) & 1) != 0);
                pos += n;
            }
            EXPECT_EQ(pos, 8 * size);
            EXPECT_EQ(c.consumed(), 8 * size - start);
            for (std::uint32_t i = 0; i < start; ++i) EXPECT_EQ(bit_at(buf, i), bit_at(before.data(), i)) << i;
            for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(bit_at(buf, start + i), bit_of(model, i)) << i;
        }
}

// A short encoding from a fresh cursor: the rest of its last octet is zero whatever the
// buffer held, and complete_encoding gives its octets.
TEST(RawCursors, FreshUperWriterPadsWithZeros) {
    for (std::uint32_t nbits = 1; nbits <= 70; ++nbits) {
        std::vector<std::uint8_t> buf(16, 0xFF);
        kernel::UperOut c = kernel::UperOut::over(buf.data(), 16);
        std::uint32_t left = nbits;
        while (left != 0) {
            const std::uint32_t n = left < 13 ? left : 13;
            ASSERT_EQ(kernel::put_bits(c, 0, n), Why::none);
            left -= n;
        }
        std::uint32_t octets = 0;
        ASSERT_EQ(asn1::uper_rules::complete_encoding(c, octets), Why::none);
        EXPECT_EQ(octets, (nbits + 7) / 8);
        for (std::uint32_t i = 0; i < octets; ++i) EXPECT_EQ(buf[i], 0) << nbits << " " << i;
    }
}

// A reader over bits [start, start + nbits) of a buffer takes every bit there and none
// after; the buffer ends at a guard page, so no load passes it.
TEST(RawCursors, UperReaderOverABitRange) {
    for (std::uint32_t size = 1; size <= 24; ++size)
        for (std::uint32_t start : {0u, 3u, 8u, 13u}) {
            if (start > 8 * size) continue;
            guard::Guarded g(size);
            for (std::uint32_t i = 0; i < size; ++i) g.data()[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37));
            const std::uint32_t nbits = 8 * size - start;
            kernel::UperIn c = kernel::UperIn::over(g.data(), start, nbits);
            std::uint32_t pos = start;
            while (pos < 8 * size) {
                const std::uint32_t n = std::min<std::uint32_t>(11, 8 * size - pos);
                std::uint64_t v = 0;
                ASSERT_EQ(kernel::get_bits(c, n, v), Why::none);
                for (std::uint32_t b = 0; b < n; ++b)
                    ASSERT_EQ(((v >> (n - 1 - b)) & 1) != 0, bit_at(g.data(), pos + b)) << size << " " << pos;
                pos += n;
            }
            std::uint64_t v = 0;
            EXPECT_EQ(kernel::get_bits(c, 1, v), Why::room);
            EXPECT_EQ(c.consumed(), nbits);
            // a range that stops short of the buffer's end stops the reader there
            if (nbits > 4) {
                kernel::UperIn s = kernel::UperIn::over(g.data(), start, nbits - 4);
                EXPECT_EQ(kernel::get_bits(s, nbits - 3 > 64 ? 64 : nbits - 3, v),
                          nbits - 3 > 64 ? Why::none : Why::room);
            }
        }
}

// OER cursors over n octets move exactly n, at the buffer's edge.
TEST(RawCursors, OerCursorsOverNOctets) {
    for (std::uint32_t size = 1; size <= 20; ++size) {
        guard::Guarded g(size);
        kernel::OerOut out = kernel::OerOut::over(g.data(), size);
        for (std::uint32_t i = 0; i < size; ++i) ASSERT_EQ(kernel::put_value(out, 0xC0 | i, 8), Why::none);
        EXPECT_EQ(kernel::put_value(out, 1, 8), Why::room);
        EXPECT_EQ(out.consumed(), 8 * size);
        kernel::OerIn in = kernel::OerIn::over(g.data(), size);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::uint64_t v = 0;
            ASSERT_EQ(kernel::get_value(in, 8, v), Why::none);
            EXPECT_EQ(v, 0xC0u | i);
        }
        std::uint64_t v = 0;
        EXPECT_EQ(kernel::get_value(in, 8, v), Why::room);
        EXPECT_TRUE(in.at_end());
    }
}

// An octet run read into a destination inside the reader's own buffer, as memmove would,
// for runs far above 8 KiB, before and after the run, at a bit offset.
TEST(RawCursors, OverlappingRunAboveEightKiB) {
    const std::uint32_t size = 60000, n = 30000;
    for (std::uint32_t sbit : {0u, 3u})
        for (std::int32_t shift : {-4099, -1, 1, 9000}) {
            SCOPED_TRACE(std::to_string(sbit) + " " + std::to_string(shift));
            std::vector<std::uint8_t> buf(size);
            for (std::uint32_t i = 0; i < size; ++i) buf[i] = static_cast<std::uint8_t>(i * 131 + (i >> 8));
            const std::uint32_t at = 12000;
            std::vector<std::uint8_t> want(n);
            for (std::uint32_t i = 0; i < n; ++i)
                want[i] =
                    static_cast<std::uint8_t>((buf[at + i] << sbit) | (sbit != 0 ? buf[at + i + 1] >> (8 - sbit) : 0));
            kernel::UperIn c = kernel::UperIn::over(buf.data(), 8 * at + sbit, 8 * (size - at) - sbit);
            std::uint8_t *dst = buf.data() + at + shift;
            std::uint32_t got = 0;
            ASSERT_EQ(kernel::get_bytes(c, dst, n, got), Why::none);
            EXPECT_EQ(got, n);
            EXPECT_EQ(std::memcmp(dst, want.data(), n), 0);
            EXPECT_EQ(c.consumed(), 8 * n);
        }
}

}  // namespace
