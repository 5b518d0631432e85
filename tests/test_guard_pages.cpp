// Every reader and writer of both codecs, and the direct operations, on buffers that lie
// right against inaccessible pages: an access outside the bound buffer (or, for the
// direct operations, outside the field's octets) ends the program with SIGSEGV.
//
// A stream bound with `max` may touch only its bound buffer, the first ceil((max - 1) / 8)
// octets: each case binds a buffer of exactly that size with a protected page right after
// it, puts the cursor at every position near the end, and runs each operation with every
// size near what is left. Where a primitive refuses, nothing may have moved or changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/uper.h>
#include "bit_model.h"
#include "guard_page.h"
#include "support.h"

namespace {

using guard::Edge;
using guard::Guarded;

uint32_t bound_octets(uint32_t max) { return (max + 6) / 8; }

// Bounds to try: every small bound (below, at and above the nine-octet fast paths of the
// UPER bit primitives) and the widest ones.
std::vector<uint32_t> bounds() {
    std::vector<uint32_t> v;
    for (uint32_t m = 1; m <= 100; ++m) v.push_back(m);
    for (uint32_t m : {65527u, 65528u, 65529u, 65533u, 65534u, 65535u}) v.push_back(m);
    return v;
}

// The cursor positions to try on a bound: all of them on small bounds, the last 90 bits
// on the wide ones.
uint32_t first_position(uint32_t max) { return max > 200 ? max - 80 : 0; }

// The cases put the cursor within the last 12 octets of a wide buffer, and no writer
// here moves more than 8 octets; only the octets from here on are filled and compared.
size_t window_start(const Guarded &g) { return g.size() > 32 ? g.size() - 32 : 0; }

void fill(Guarded &g, uint32_t seed) {
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = window_start(g); i < g.size(); ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        g.data()[i] = static_cast<uint8_t>(x >> 24);
    }
}

// Where a stream stands and what its buffer holds, to show a refusal changed nothing.
struct State {
    State(const ASN1_Stream &s, const Guarded &g) : at(s), octets(g.data() + window_start(g), g.data() + g.size()) {}
    Snapshot at;
    Bytes octets;
};

bool unchanged(const State &before, const ASN1_Stream &s, const Guarded &g) {
    return before.at == Snapshot(s) &&
           (before.octets.empty() ||
            std::memcmp(before.octets.data(), g.data() + window_start(g), before.octets.size()) == 0);
}

uint64_t low_bits(uint64_t v, uint32_t n) { return n >= 64 ? v : v & ((UINT64_C(1) << n) - 1); }

// ---- UPER -------------------------------------------------------------------------

// One UPER operation with a size: `need` is the bits the bound test asks for, or -1 for
// composites, whose refusals are field by field.
struct UperOp {
    std::string name;
    uint32_t sizes;  // the operation runs with each size 0..sizes-1
    std::function<void(ASN1_Stream *, uint32_t)> run;
    std::function<int64_t(uint32_t)> need;
};

std::vector<UperOp> uper_ops() {
    static const uint8_t src[16] = {0xa5, 0x3c, 0xff, 0x01, 0x80, 0x7e, 0x55, 0xaa,
                                    0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    std::vector<UperOp> ops;
    const auto bits = [](uint32_t k) { return static_cast<int64_t>(k); };
    const auto octets = [](uint32_t k) { return static_cast<int64_t>(8 * (k == 0 ? 1 : k)); };
    const auto composite = [](uint32_t) { return int64_t{-1}; };
    ops.push_back({"put_bits", 65, [](ASN1_Stream *s, uint32_t k) { uper_put_bits_stream(s, ~UINT64_C(0), k); }, bits});
    ops.push_back({"get_bits", 65, [](ASN1_Stream *s, uint32_t k) { (void)uper_get_bits_stream(s, k); }, bits});
    ops.push_back(
        {"get_bits_reverse", 65, [](ASN1_Stream *s, uint32_t k) { (void)uper_get_bits_stream_reverse(s, k); }, bits});
    ops.push_back({"put_bytes", 14, [](ASN1_Stream *s, uint32_t k) { uper_put_bytes_stream(s, src, k); }, octets});
    ops.push_back({"get_bytes", 14,
                   [](ASN1_Stream *s, uint32_t k) {
                       uint8_t out[16];
                       (void)uper_get_bytes_stream(s, out, k);
                   },
                   octets});
    ops.push_back({"put_bitstream", 65,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_BitStream bs{~UINT64_C(0), static_cast<uint16_t>(k)};
                       uper_put_bitstream(s, &bs);
                   },
                   bits});
    ops.push_back({"get_bitstream", 65,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_BitStream bs{};
                       (void)uper_get_bitstream(s, &bs, k == 0 ? 1 : k);
                   },
                   [](uint32_t k) { return static_cast<int64_t>(k == 0 ? 1 : k); }});
    // Preambles: k picks the option count (0..15), the marker and a short or long length.
    ops.push_back({"put_extension", 64,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_Extension e{};
                       if (k & 16) uper_set_ext_ellipses(&e);
                       if (k & 32) uper_set_ext_length(&e, (k & 1) ? 300 : 5);
                       if ((k & 15) != 0) uper_set_ext_optional(&e, 0, 1, k & 15);
                       uper_put_extension(s, &e);
                   },
                   composite});
    ops.push_back({"get_extension", 32,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_Extension e{};
                       (void)uper_get_extension(s, &e, k & 15, k >> 4);
                   },
                   composite});
    // Octet strings: k picks the length (1..4) and the constraint.
    ops.push_back({"put_octet_stream", 16,
                   [](ASN1_Stream *s, uint32_t k) {
                       const uint32_t len = 1 + (k & 3);
                       if (k & 4)
                           uper_put_octet_stream(s, src, len, len, len);
                       else
                           uper_put_octet_stream(s, src, len, 0, (k & 8) ? 300 : 4);
                   },
                   composite});
    ops.push_back({"get_octet_stream", 16,
                   [](ASN1_Stream *s, uint32_t k) {
                       uint8_t out[300];
                       const uint32_t len = 1 + (k & 3);
                       if (k & 4)
                           (void)uper_get_octet_stream(s, out, len, len);
                       else
                           (void)uper_get_octet_stream(s, out, 0, (k & 8) ? 300 : 4);
                   },
                   composite});
    return ops;
}

TEST(GuardPages, UperStreamOperationsStayInTheBoundBuffer) {
    const std::vector<UperOp> ops = uper_ops();
    for (uint32_t max : bounds()) {
        Guarded g(bound_octets(max));
        for (uint32_t pos = first_position(max); pos < max; ++pos) {
            fill(g, max * 131 + pos);
            for (const UperOp &op : ops) {
                for (uint32_t k = 0; k < op.sizes; ++k) {
                    ASN1_Stream s;
                    uper_init_stream(&s, g.data(), max);
                    s.ptr = g.data() + pos / 8;  // the cursor at `pos`, as after `pos` bits
                    s.bit = static_cast<uint16_t>(pos % 8);
                    s.consumed = static_cast<uint16_t>(pos);
                    const State before(s, g);
                    op.run(&s, k);
                    const int64_t need = op.need(k);
                    if (need < 0) continue;  // a composite: no fault is what it shows
                    const bool fits = pos + need < max;
                    ASSERT_EQ(s.error, fits ? 0 : 1) << op.name << " max " << max << " pos " << pos << " k " << k;
                    if (!fits) {
                        ASSERT_TRUE(unchanged(before, s, g)) << op.name << " max " << max << " pos " << pos;
                    }
                }
            }
        }
    }
}

// The readers on a message of exactly L octets, bound with 8L + 1: every bit of the
// message is read, the first bit past it refused, and the octet after it never touched.
TEST(GuardPages, UperReaderTakesAnExactMessageToItsLastBit) {
    for (uint32_t len = 1; len <= 40; ++len) {
        Guarded g(len);
        fill(g, len);
        const uint32_t max = 8 * len + 1;
        for (uint32_t lead = 8 * len > 64 ? 8 * len - 64 : 0; lead < 8 * len; ++lead) {
            ASN1_Stream s;
            uper_init_stream(&s, g.data(), max);
            for (uint32_t done = 0; done < lead; done += 32)
                (void)uper_get_bits_stream(&s, lead - done < 32 ? lead - done : 32);
            const uint32_t rest = 8 * len - lead;
            const uint64_t got = uper_get_bits_stream(&s, rest);
            ASSERT_EQ(got, bitmodel::read(g.data(), lead, rest)) << len << " " << lead;
            ASSERT_EQ(s.error, 0);
            (void)uper_get_bits_stream(&s, 1);
            ASSERT_EQ(s.error, 1) << "the bit past the message";
        }
    }
}

// ---- OER --------------------------------------------------------------------------

// One OER operation with a size; `primitive` operations refuse whole (nothing moved or
// written), the others field by field.
struct OerOp {
    std::string name;
    uint32_t sizes;
    std::function<void(ASN1_Stream *, uint32_t)> run;
    bool primitive;
};

std::vector<OerOp> oer_ops() {
    static const uint8_t src[16] = {0xa5, 0x3c, 0xff, 0x01, 0x80, 0x7e, 0x55, 0xaa,
                                    0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0};
    static const uint32_t lengths[] = {0, 5, 127, 128, 300, 65535};
    std::vector<OerOp> ops;
    ops.push_back({"put_length", 6, [](ASN1_Stream *s, uint32_t k) { (void)oer_put_length(s, lengths[k]); }, true});
    ops.push_back({"get_length", 1,
                   [](ASN1_Stream *s, uint32_t) {
                       uint32_t v = 0;
                       (void)oer_get_length(s, &v);
                   },
                   true});
    ops.push_back({"put_value", 66, [](ASN1_Stream *s, uint32_t k) { oer_put_value(s, ~UINT64_C(0), k); }, true});
    ops.push_back({"get_value", 66, [](ASN1_Stream *s, uint32_t k) { (void)oer_get_value(s, k); }, true});
    ops.push_back({"put_data", 14, [](ASN1_Stream *s, uint32_t k) { oer_put_data(s, src, k); }, true});
    ops.push_back({"get_data", 14,
                   [](ASN1_Stream *s, uint32_t k) {
                       uint8_t out[16];
                       (void)oer_get_data(s, out, k);
                   },
                   true});
    ops.push_back({"put_bitstream", 66,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_BitStream bs{~UINT64_C(0), static_cast<uint16_t>(k)};
                       oer_put_bitstream(s, &bs);
                   },
                   true});
    ops.push_back({"get_bitstream", 65,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_BitStream bs{};
                       (void)oer_get_bitstream(s, &bs, k == 0 ? 1 : k);
                   },
                   true});
    ops.push_back({"put_extension", 64,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_Extension e{};
                       if (k & 16) oer_set_ext_ellipses(&e);
                       if (k & 32) oer_set_ext_length(&e, (k & 1) ? 300 : 5);
                       if ((k & 15) != 0) oer_set_ext_optional(&e, 0, 1, k & 15);
                       oer_put_extension(s, &e);
                   },
                   false});
    ops.push_back({"get_extension", 32,
                   [](ASN1_Stream *s, uint32_t k) {
                       ASN1_Extension e{};
                       (void)oer_get_extension(s, &e, k & 15, k >> 4);
                   },
                   false});
    // Octet strings: k picks the length (0..5) and the constraint; a refused string
    // moves nothing and writes nothing.
    ops.push_back({"put_octet_stream", 12,
                   [](ASN1_Stream *s, uint32_t k) {
                       const uint32_t len = k % 6;
                       if (k >= 6)
                           oer_put_octet_stream(s, src, len, len, len == 0 ? 1 : len);
                       else
                           oer_put_octet_stream(s, src, len, 0, 300);
                   },
                   true});
    ops.push_back({"get_octet_stream", 12,
                   [](ASN1_Stream *s, uint32_t k) {
                       uint8_t out[300];
                       const uint32_t len = k % 6;
                       if (k >= 6)
                           (void)oer_get_octet_stream(s, out, len, len == 0 ? 1 : len);
                       else
                           (void)oer_get_octet_stream(s, out, 0, 300);
                   },
                   true});
    return ops;
}

// First octets a length determinant can start with: short forms and long forms whose
// count runs to, and past, the end of the buffer.
constexpr uint8_t kDeterminants[] = {0x00, 0x05, 0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x8f, 0xff};

TEST(GuardPages, OerOperationsStayInTheBoundBuffer) {
    const std::vector<OerOp> ops = oer_ops();
    for (uint32_t max : bounds()) {
        const uint32_t total = bound_octets(max);
        Guarded g(total);
        const uint32_t first_off = first_position(max) / 8;
        for (uint32_t off = first_off; off <= total; ++off) {
            // `consumed` as after whole octets, and lower, as after values narrower than
            // an octet (a 5-bit value stores one octet and counts 5).
            const uint32_t counts[] = {8 * off, 5 * off, off};
            for (uint32_t consumed : counts) {
                if (consumed > 0xffff) continue;
                for (const OerOp &op : ops) {
                    const bool reads_determinant =
                        op.name == "get_length" || op.name == "get_octet_stream" || op.name == "get_extension";
                    for (uint8_t det : kDeterminants) {
                        if (!reads_determinant && det != kDeterminants[0]) break;
                        fill(g, max * 131 + off * 7 + det);
                        if (off < total) g.data()[off] = det;
                        for (uint32_t k = 0; k < op.sizes; ++k) {
                            ASN1_Stream s;
                            oer_init_stream(&s, g.data(), max);
                            s.ptr = g.data() + off;
                            s.consumed = static_cast<uint16_t>(consumed);
                            const State before(s, g);
                            op.run(&s, k);
                            if (op.primitive && s.error != 0) {
                                ASSERT_TRUE(unchanged(before, s, g))
                                    << op.name << " max " << max << " off " << off << " k " << k;
                            }
                        }
                    }
                }
            }
        }
    }
}

// The OER writers on a buffer of exactly L octets (bound 8L): a message that fills it is
// written, one octet more is refused with nothing written.
TEST(GuardPages, OerWritersFillAnExactBufferAndNoMore) {
    static const uint8_t src[32] = {};
    for (uint32_t len = 1; len <= 32; ++len) {
        Guarded g(len);
        g.fill(0xee);
        ASN1_Stream s;
        oer_init_stream(&s, g.data(), 8 * len);
        oer_put_data(&s, src, len);
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(s.ptr, g.data() + len);
        oer_init_stream(&s, g.data(), 8 * len);
        g.fill(0xee);
        oer_put_data(&s, src, len - 1);
        oer_put_length(&s, 300);
        EXPECT_EQ(s.error, 1) << len;
        EXPECT_EQ(g.data()[len - 1], 0xee) << "nothing of the refused determinant written";
    }
}

// ---- direct access ----------------------------------------------------------------

// A field of every width 1..64 (and some wider ones, written octet by octet) at every
// offset in its first octet, with its octets right against a protected page on either
// side: the direct operations touch nothing but the field's octets, and read and write
// what the bit model says.
TEST(GuardPages, DirectOperationsTouchOnlyTheFieldsOctets) {
    std::mt19937_64 rng(7);
    std::vector<uint32_t> widths;
    for (uint32_t w = 1; w <= 64; ++w) widths.push_back(w);
    for (uint32_t w : {65u, 71u, 72u, 100u, 130u}) widths.push_back(w);
    for (uint32_t w : widths) {
        for (uint32_t off = 0; off < 8; ++off) {
            const uint32_t k = (off + w + 7) / 8;  // the field's octets
            for (Edge edge : {Edge::start, Edge::end}) {
                Guarded g(k, edge);
                for (uint32_t lead : {0u, 1u, 7u, 9u}) {  // the field's first octet in the packet
                    uint8_t *pkt = g.data() - lead;       // pkt[0..lead-1] may be protected
                    const uint32_t bit = 8 * lead + off;
                    for (size_t i = 0; i < k; ++i) g.data()[i] = static_cast<uint8_t>(rng());
                    // The model works on the field's octets alone, at offset `off`.
                    std::vector<uint8_t> model(g.data(), g.data() + k);
                    const uint64_t value = rng();
                    uper_put_bits_direct(pkt, value, bit, w);
                    bitmodel::put_or(model.data(), off, low_bits(value, w), w);
                    ASSERT_EQ(hex(g.data(), k), hex(model.data(), k)) << "w " << w << " off " << off;
                    g.read_only(true);  // the reader must not write either
                    const uint64_t got = uper_get_bits_direct(pkt, bit, w);
                    g.read_only(false);
                    ASSERT_EQ(got, bitmodel::read(model.data(), off, w)) << "w " << w << " off " << off;
                }
            }
        }
    }
}

}  // namespace
