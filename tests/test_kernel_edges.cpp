// Edges of the transfer kernels: the UPER writer keeps copies of the 8-octet words under
// its cursor and stores the last, partial word in 4-, 2- and 1-octet pieces; the readers
// take their last fields from the 8 octets that end the bound buffer. Fields that cross
// those edges, on buffers of 1 to 17 octets bound exactly at their end (an access past it
// faults), pre-filled with bits that must survive, checked against the bit model after
// every field, through the C calls (a cursor per call) and through one cursor kept from
// field to field (as the C++ layer keeps it).
#include <gtest/gtest.h>

#include <libasn1/asn1.hpp>
#include <libasn1/oer.h>
#include <libasn1/uper.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bit_model.h"
#include "guard_page.h"

namespace {

namespace kernel = asn1::kernel;
using guard::Guarded;

enum class Path { c_calls, kept_cursor };

const char *name(Path p) { return p == Path::c_calls ? "C calls" : "kept cursor"; }

// Field widths that put field ends on every side of a word edge when laid from any of the
// start offsets below.
const uint32_t kWidths[] = {1, 7, 8, 9, 13, 31, 32, 33, 56, 57, 63, 64};

// A writer on `s` through one path; `put` returns false on a refusal.
class Writer {
public:
    Writer(Path path, ASN1_Stream &s) : path_(path), s_(s), c_(s) {}
    bool put(uint64_t v, uint32_t n) {
        if (path_ == Path::c_calls) {
            uper_put_bits_stream(&s_, v, n);
            return s_.error == 0;
        }
        if (kernel::put_bits(c_, v, n) != kernel::Why::none) return false;
        c_.commit(s_);
        return true;
    }

private:
    Path path_;
    ASN1_Stream &s_;
    kernel::UperOut c_;
};

class Reader {
public:
    Reader(Path path, ASN1_Stream &s) : path_(path), s_(s), c_(s) {}
    bool get(uint32_t n, uint64_t &v) {
        if (path_ == Path::c_calls) {
            v = uper_get_bits_stream(&s_, n);
            return s_.error == 0;
        }
        if (kernel::get_bits(c_, n, v) != kernel::Why::none) return false;
        c_.commit(s_);
        return true;
    }

private:
    Path path_;
    ASN1_Stream &s_;
    kernel::UperIn c_;
};

uint64_t low(uint64_t v, uint32_t n) { return n >= 64 ? v : v & ((uint64_t{1} << n) - 1); }

// One layout: a lead field of `start` bits, then fields of the widths from kWidths[first]
// on, until one would pass the bound; that one is cut to fill the bound exactly, and one bit
// more is refused.
struct Layout {
    std::vector<uint32_t> widths;
    std::vector<uint64_t> values;
};

Layout layout(uint32_t start, size_t first, uint32_t room, std::mt19937_64 &rng) {
    Layout l;
    uint32_t used = 0;
    auto add = [&](uint32_t n) {
        l.widths.push_back(n);
        l.values.push_back(low(rng(), n));
        used += n;
    };
    if (start != 0 && start <= room) add(start);
    for (size_t i = first; used < room; ++i) {
        const uint32_t n = kWidths[i % std::size(kWidths)];
        add(n <= room - used ? n : room - used);
    }
    return l;
}

// Writes every field of every layout into a guarded buffer of L octets (bound 8L and
// 8L + 1: the bound buffer is the L octets either way) pre-filled with random octets, and
// after each field compares the whole buffer with the model; then reads the fields back.
TEST(KernelEdges, UperFieldsAcrossWordEdgesKeepTheBitsAroundThem) {
    std::mt19937_64 rng(0x6b65726eu);
    for (const Path path : {Path::c_calls, Path::kept_cursor}) {
        for (uint32_t len = 1; len <= 17; ++len) {
            for (const uint32_t max : {8 * len, 8 * len + 1}) {
                const uint32_t room = max - 1;  // bits a stream bound with `max` accepts
                Guarded g(len);
                for (uint32_t start = 0; start < 64; start += (start < 9 ? 1 : 7)) {
                    for (size_t first = 0; first < std::size(kWidths); first += 5) {
                        SCOPED_TRACE(testing::Message() << name(path) << ", " << len << " octets, max " << max
                                                        << ", lead " << start << ", widths from " << kWidths[first]);
                        for (uint32_t i = 0; i < len; ++i) g.data()[i] = static_cast<uint8_t>(rng());
                        std::vector<uint8_t> model(g.data(), g.data() + len);
                        const Layout l = layout(start, first, room, rng);

                        ASN1_Stream s;
                        uper_init_stream(&s, g.data(), max);
                        Writer w(path, s);
                        uint64_t pos = 0;
                        for (size_t f = 0; f < l.widths.size(); ++f) {
                            ASSERT_TRUE(w.put(l.values[f], l.widths[f])) << "field " << f << " at bit " << pos;
                            bitmodel::put_or(model.data(), pos, l.values[f], l.widths[f]);
                            pos += l.widths[f];
                            ASSERT_EQ(std::vector<uint8_t>(g.data(), g.data() + len), model)
                                << "after field " << f << " of " << l.widths[f] << " bits, ending at bit " << pos;
                        }
                        EXPECT_EQ(s.consumed, room);
                        EXPECT_FALSE(w.put(1, 1)) << "one bit past the bound";
                        EXPECT_EQ(std::vector<uint8_t>(g.data(), g.data() + len), model) << "written by the refusal";

                        ASN1_Stream in;
                        uper_init_stream(&in, g.data(), max);
                        Reader r(path, in);
                        pos = 0;
                        for (size_t f = 0; f < l.widths.size(); ++f) {
                            uint64_t v = 0;
                            ASSERT_TRUE(r.get(l.widths[f], v)) << "field " << f << " at bit " << pos;
                            EXPECT_EQ(v, bitmodel::read(model.data(), pos, l.widths[f])) << "field " << f;
                            pos += l.widths[f];
                        }
                        uint64_t v = 0;
                        EXPECT_FALSE(r.get(1, v)) << "one bit past the bound";
                    }
                }
            }
        }
    }
}

// Octet runs between fields leave the kept cursor's copies behind: the fields after a run
// must see the run's octets (and the octet it clears), whatever the offset.
TEST(KernelEdges, UperFieldsAfterAnOctetRunSeeTheRun) {
    std::mt19937_64 rng(0x72756eu);
    for (const Path path : {Path::c_calls, Path::kept_cursor}) {
        for (uint32_t lead = 0; lead < 16; ++lead) {
            for (uint32_t run = 0; run <= 9; ++run) {
                SCOPED_TRACE(testing::Message() << name(path) << ", lead " << lead << ", run of " << run);
                constexpr uint32_t len = 24;
                Guarded g(len);
                for (uint32_t i = 0; i < len; ++i) g.data()[i] = static_cast<uint8_t>(rng());
                std::vector<uint8_t> model(g.data(), g.data() + len);
                uint8_t octets[9];
                for (uint8_t &o : octets) o = static_cast<uint8_t>(rng());
                const uint64_t a = low(rng(), lead), b = rng();

                ASN1_Stream s;
                uper_init_stream(&s, g.data(), 8 * len);
                kernel::UperOut c(s);
                if (path == Path::c_calls) {
                    uper_put_bits_stream(&s, a, lead);
                    uper_put_bytes_stream(&s, octets, run);
                    uper_put_bits_stream(&s, b, 64);
                } else {
                    ASSERT_EQ(kernel::put_bits(c, a, lead), kernel::Why::none);
                    ASSERT_EQ(kernel::put_bytes(c, octets, run), kernel::Why::none);
                    ASSERT_EQ(kernel::put_bits(c, b, 64), kernel::Why::none);
                    c.commit(s);
                }
                ASSERT_EQ(s.error, 0);
                bitmodel::put_or(model.data(), 0, a, lead);
                bitmodel::put_run(model.data(), lead, octets, run, len);
                bitmodel::put_or(model.data(), lead + 8 * run, b, 64);
                EXPECT_EQ(std::vector<uint8_t>(g.data(), g.data() + len), model);
                EXPECT_EQ(s.consumed, lead + 8 * run + 64);
            }
        }
    }
}

// OER values of every size at every offset of buffers of 1 to 17 octets bound at their
// end: the value's octets big-endian, read back from the last 8 octets near the end, and
// nothing past the bound buffer touched (it faults).
TEST(KernelEdges, OerValuesUpToTheLastOctet) {
    for (uint32_t len = 1; len <= 17; ++len) {
        Guarded g(len);
        for (uint32_t off = 0; off < len; ++off) {
            for (uint32_t k = 1; k <= 8 && off + k <= len; ++k) {
                SCOPED_TRACE(testing::Message() << len << " octets, " << k << " at " << off);
                g.fill(0xee);
                const uint64_t v = UINT64_C(0x0123456789abcdef) >> (64 - 8 * k);
                ASN1_Stream s;
                oer_init_stream(&s, g.data(), 8 * len + 1);
                s.ptr = g.data() + off;
                s.consumed = static_cast<uint16_t>(8 * off);
                oer_put_value(&s, v, 8 * k);
                ASSERT_EQ(s.error, 0);
                for (uint32_t i = 0; i < k; ++i)
                    EXPECT_EQ(g.data()[off + i], static_cast<uint8_t>(v >> (8 * (k - 1 - i)))) << "octet " << i;
                for (uint32_t i = 0; i < off; ++i) EXPECT_EQ(g.data()[i], 0xee) << "octet " << i << " before";
                ASN1_Stream in;
                oer_init_stream(&in, g.data(), 8 * len + 1);
                in.ptr = g.data() + off;
                in.consumed = static_cast<uint16_t>(8 * off);
                EXPECT_EQ(oer_get_value(&in, 8 * k), v);
                EXPECT_EQ(in.error, 0);
                EXPECT_EQ(in.ptr, g.data() + off + k);
            }
        }
    }
}

}  // namespace
