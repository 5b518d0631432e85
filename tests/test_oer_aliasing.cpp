// OER operations on records and destinations a caller may hand over: a reader whose
// destination overlaps the octets it reads (copied as by memmove: the address sanitizer
// flags an overlapping memcpy), a preamble writer given stray bits after the last presence
// bit (the padding is written 0 all the same), and the compact preamble writer at the end
// of the span (the C++ member leaves what the C call leaves).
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

// A reader of both layers: `c` on a record bound over `buf`, `cpp` on a Reader over the
// same octets; each reads into `dst` (room for `room` octets) and returns what it read.
struct OverlapRow {
    const char *name;
    Bytes wire;     // the encoding, at the start of the buffer
    size_t head;    // octets before the content
    Bytes content;  // what lands in the destination
    std::function<uint32_t(ASN1_Stream *, uint8_t *, uint32_t)> c;
    std::function<uint32_t(asn1::oer::Reader &, uint8_t *, uint32_t)> cpp;
};

const Bytes text = {'O', 'V', 'E', 'R', 'L', 'A', 'P', 'P', 'I', 'N', 'G', '!'};

Bytes with_head(Bytes head, const Bytes &content) {
    head.insert(head.end(), content.begin(), content.end());
    return head;
}

std::vector<OverlapRow> overlap_rows() {
    using R = asn1::oer::Reader;
    return {
        {"oer_get_octet_string", with_head({0x0c}, text), 1, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t room) { return oer_get_octet_string(s, d, room, 0, 100, 0, nullptr); },
         [](R &r, uint8_t *d, uint32_t room) { return r.get_octet_string(std::span(d, room), asn1::size(0, 100)); }},
        {"oer_get_octet_string fixed", text, 0, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t room) { return oer_get_octet_string(s, d, room, 12, 12, 0, nullptr); },
         [](R &r, uint8_t *d, uint32_t room) { return r.get_octet_string(std::span(d, room), asn1::size_fixed(12)); }},
        {"oer_get_ia5_string", with_head({0x0c}, text), 1, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t room) {
             return oer_get_ia5_string(s, reinterpret_cast<char *>(d), room, 0, 100, 0, nullptr);
         },
         [](R &r, uint8_t *d, uint32_t room) {
             return r.get_ia5_string(std::span(reinterpret_cast<char *>(d), room), asn1::size(0, 100));
         }},
        {"oer_get_utf8_string", with_head({0x0c}, text), 1, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t room) { return oer_get_utf8_string(s, d, room, nullptr); },
         [](R &r, uint8_t *d, uint32_t room) { return r.get_utf8_string(std::span(d, room)); }},
        {"oer_get_bit_string", with_head({0x0d, 0x00}, text), 2, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t room) {
             return oer_get_bit_string(s, d, 8 * room, 0, 1000, 0, nullptr) / 8;
         },
         [](R &r, uint8_t *d, uint32_t room) { return r.get_bit_string(std::span(d, room), asn1::size(0, 1000)) / 8; }},
        {"oer_get_extension_bitmap", with_head({0x0d, 0x00}, text), 2, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t room) {
             return oer_get_extension_bitmap(s, d, 8 * room, nullptr) / 8;
         },
         [](R &r, uint8_t *d, uint32_t room) { return r.get_extension_bitmap(std::span(d, room)) / 8; }},
        {"oer_get_preamble", text, 0, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t) {
             oer_get_preamble(s, 0, d, 96, nullptr);
             return s->error == 0 ? 12u : 0u;
         },
         [](R &r, uint8_t *d, uint32_t room) {
             r.get_preamble(false, std::span(d, room), 96);
             return r.ok() ? 12u : 0u;
         }},
        {"oer_get_data", text, 0, text, [](ASN1_Stream *s, uint8_t *d, uint32_t) { return oer_get_data(s, d, 12); },
         [](R &r, uint8_t *d, uint32_t) { return r.get_data(std::span(d, 12)); }},
        {"oer_get_octet_stream", with_head({0x0c}, text), 1, text,
         [](ASN1_Stream *s, uint8_t *d, uint32_t) { return oer_get_octet_stream(s, d, 0, 12); },
         [](R &r, uint8_t *d, uint32_t) { return r.get_octet_stream(std::span(d, 12), 0, 12); }},
    };
}

// The destination starts before the content (at the buffer's start), on it, and after it.
TEST(OerAliasing, ReadersCopyIntoADestinationOverlappingTheirOctets) {
    for (const OverlapRow &row : overlap_rows()) {
        for (const long shift : {-1L, 0L, 1L, 3L}) {
            const long at = static_cast<long>(row.head) + shift;
            if (at < 0) continue;
            SCOPED_TRACE(testing::Message() << row.name << ", destination at octet " << at);
            for (const bool cpp : {false, true}) {
                std::vector<uint8_t> buf(row.wire.size() + 8, 0);
                std::memcpy(buf.data(), row.wire.data(), row.wire.size());
                uint8_t *dst = buf.data() + at;
                const auto room = static_cast<uint32_t>(row.content.size());
                uint32_t got = 0;
                if (cpp) {
                    asn1::oer::Reader r(std::span<const uint8_t>(buf.data(), row.wire.size()));
                    got = row.cpp(r, dst, room);
                    EXPECT_TRUE(r.ok());
                } else {
                    ASN1_Stream s;
                    oer_init_stream(&s, buf.data(), static_cast<uint32_t>(8 * row.wire.size() + 1));
                    got = row.c(&s, dst, room);
                    EXPECT_EQ(s.error, 0);
                }
                EXPECT_EQ(got, room);
                EXPECT_EQ(octets(dst, room), row.content);
            }
        }
    }
}

// The preamble with and without the extension bit, in one octet and in several: the bits
// after the last presence bit of the caller's octets are all 1 and are not written.
TEST(OerAliasing, PreambleWriterClearsStrayBitsAfterThePresenceBits) {
    struct Case {
        bool ext, extended;
        uint32_t noptional;
        Bytes wire;
    };
    const Case cases[] = {
        {false, false, 3, {0xa0}},               // 101 and 5 stray bits
        {true, true, 3, {0xd0}},                 // 1 101, then 0000
        {false, false, 7, {0xaa}},               // 1010101 and one stray bit
        {true, false, 7, {0x55}},                // 0 1010101
        {false, false, 10, {0xaa, 0x80}},        // 1010101010 and 6 stray bits
        {true, true, 10, {0xd5, 0x40}},          // 1 1010101010, then 00000
        {true, false, 15, {0x55, 0x55}},         // 0 101010101010101, no padding
        {false, false, 20, {0xaa, 0xaa, 0xa0}},  // 4 stray bits in the third octet
        {true, true, 20, {0xd5, 0x55, 0x50}},    // 3 padding bits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.ext ? "extensible, " : "") << c.noptional << " presence bits");
        // 1010... for the presence bits the row names, 1 in every bit after them.
        uint8_t bits[3] = {};
        for (uint32_t i = 0; i < 24; ++i) {
            const uint8_t bit = static_cast<uint8_t>(0x80u >> (i % 8));
            if (i >= c.noptional || i % 2 == 0)
                bits[i / 8] = static_cast<uint8_t>(bits[i / 8] | bit);
            else
                bits[i / 8] = static_cast<uint8_t>(bits[i / 8] & ~bit);
        }
        uint8_t c_buf[4];
        std::memset(c_buf, 0xee, sizeof c_buf);
        ASN1_Stream s;
        oer_init_stream(&s, c_buf, 8 * sizeof c_buf + 1);
        oer_put_preamble(&s, c.ext, c.extended, bits, c.noptional);
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(hex(c_buf, c.wire.size()), hex(c.wire.data(), c.wire.size()));

        uint8_t p_buf[4];
        std::memset(p_buf, 0xee, sizeof p_buf);
        asn1::oer::Writer w(p_buf);
        w.put_preamble(c.ext, c.extended, bits, c.noptional);
        EXPECT_TRUE(w.ok());
        EXPECT_EQ(hex(p_buf, sizeof p_buf), hex(c_buf, sizeof c_buf));
    }
}

// On a one-octet span a preamble of 3 options and the marker writes its bitmap (4 bits
// counted) and refuses its length: the member keeps the bitmap as the C call does.
TEST(OerAliasing, CompactPreambleMemberKeepsTheBitmapAsTheCCall) {
    for (const uint16_t length : {uint16_t{0}, uint16_t{300}}) {
        SCOPED_TRACE(length);
        uint8_t c_buf[1] = {0xee}, p_buf[1] = {0xee};
        ASN1_Extension ce{0x5, 1, 3, length}, pe = ce;
        ASN1_Stream s;
        oer_init_stream(&s, c_buf, 9);
        oer_put_extension(&s, &ce);
        EXPECT_EQ(s.consumed, 4);
        EXPECT_EQ(s.error, 1);

        asn1::oer::Writer w(p_buf);
        w.put_extension(pe);
        EXPECT_EQ(w.bits(), 4u);
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(w.reason(), asn1::Refusal::out_of_room);
        EXPECT_EQ(w.size(), 1u);
        EXPECT_EQ(p_buf[0], c_buf[0]);
        EXPECT_EQ(pe.value, ce.value);
        EXPECT_EQ(pe.length, ce.length);
    }
}

}  // namespace
