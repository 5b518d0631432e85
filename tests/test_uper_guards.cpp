// Refusals that guard memory, in both layers: an open type is not written from a stream
// that holds no complete encoding (error set, a forged count, a cursor past its buffer),
// and a reader whose destination overlaps the stream's own buffer stores what the octets
// said before its first store (memmove semantics). Run under ASan: a read past the inner
// buffer or an overlapping copy would be reported there.
#include <gtest/gtest.h>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---- open types from a stream that holds no complete encoding ----

struct Forged {
    const char *name;
    std::function<void(ASN1_Stream &inner, Bytes &buf)> forge;  // spoils a bound 2-octet stream
};

const std::vector<Forged> &forged_inners() {
    static const std::vector<Forged> cases = {
        {"error set", [](ASN1_Stream &s, Bytes &) { s.error = 1; }},
        {"count past the bound", [](ASN1_Stream &s, Bytes &) { s.consumed = 4000; }},
        {"count without a cursor", [](ASN1_Stream &s, Bytes &) { s.consumed = 9; }},
        {"null buffer with a count",
         [](ASN1_Stream &s, Bytes &) {
             s.buf = nullptr;
             s.ptr = nullptr;
             s.consumed = 8;
         }},
        {"cursor past the buffer, count agreeing",
         [](ASN1_Stream &s, Bytes &) {
             s.ptr = s.buf + 3;
             s.consumed = 24;
         }},
        {"skip over a forged extension length",
         [](ASN1_Stream &s, Bytes &) {
             ASN1_Extension ext{};
             ext.ellipses = 1;
             ext.length = 4000;  // no such additions in 2 octets
             EXPECT_EQ(uper_get_ext_skip(&s, &ext), 4000u);
             s.error = 0;  // only the cursor tells
         }},
    };
    return cases;
}

TEST(UperGuards, OpenTypeRefusesAnInnerStreamThatHoldsNoEncoding) {
    for (const Forged &f : forged_inners()) {
        SCOPED_TRACE(f.name);
        // Heap octets, so that a read past them is an ASan report.
        Bytes inner_buf(2, 0xa5);
        ASN1_Stream inner{};
        uper_init_stream(&inner, inner_buf.data(), 16);
        f.forge(inner, inner_buf);

        // C layer: refused (argument), nothing written, nothing moved.
        uint8_t out[16] = {};
        ASN1_Stream s{};
        uper_init_stream(&s, out, sizeof out * 8);
        uper_put_bits_stream(&s, 1, 3);
        const ASN1_Stream before = s;
        uper_put_open_type(&s, &inner);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.consumed, before.consumed);
        EXPECT_EQ(s.ptr, before.ptr);
        EXPECT_EQ(s.bit, before.bit);
        EXPECT_EQ(out[0], 0x20);
        for (size_t i = 1; i < sizeof out; ++i) EXPECT_EQ(out[i], 0) << i;

        // C++ layer: the same through a writer whose record was spoilt the same way.
        uint8_t out2[16];
        asn1::uper::Writer w(out2);
        w.put_bits(1, 3);
        uint8_t spare[2];
        asn1::uper::Writer in(spare);
        *in.native() = inner;  // the spoilt record, over the heap octets above
        w.put_open_type(in);
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(w.reason(), asn1::Refusal::argument);
        EXPECT_EQ(w.bits(), 3u);
        EXPECT_EQ(out2[0], 0x20);
    }
}

TEST(UperGuards, OpenTypeFromAnEmptyOrValidInnerStreamIsWritten) {
    uint8_t in_buf[2] = {};
    ASN1_Stream inner{};
    uper_init_stream(&inner, in_buf, 16);
    uint8_t out[4] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, out, 33);
    uper_put_open_type(&s, &inner);  // empty: the octet 00
    uper_put_bits_stream(&inner, 5, 3);
    uper_put_open_type(&s, &inner);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, 32u);
    const uint8_t want[4] = {0x01, 0x00, 0x01, 0xa0};
    EXPECT_EQ(0, std::memcmp(out, want, 4));
}

// ---- destinations inside the stream's buffer ----

// A read whose destination may be anywhere: the C call and the C++ member.
struct Overlap {
    const char *name;
    Bytes wire;
    size_t dst_len;
    std::function<uint32_t(ASN1_Stream *, uint8_t *)> c_read;
    std::function<uint32_t(asn1::uper::Reader &, uint8_t *)> cpp_read;
};

Bytes encode(const std::function<void(ASN1_Stream *)> &put, size_t room = 64) {
    Bytes b(room, 0);
    ASN1_Stream s{};
    uper_init_stream(&s, b.data(), static_cast<uint32_t>(room * 8));
    put(&s);
    EXPECT_EQ(s.error, 0);
    b.resize((s.consumed + 7u) / 8u);
    b.resize(b.size() + 2, 0);  // room for a destination that reaches past the encoding
    return b;
}

const uint8_t kOctets[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa,
                           0xbb, 0xcc, 0xdd, 0xee, 0xff, 0x10, 0x21, 0x32, 0x43, 0x54};

const std::vector<Overlap> &overlaps() {
    static const std::vector<Overlap> cases = {
        {"octet string, general length",
         encode([](ASN1_Stream *s) { uper_put_octet_string(s, kOctets, 20, 0, ASN1_UNBOUNDED, 0); }), 20,
         [](ASN1_Stream *s, uint8_t *d) { return uper_get_octet_string(s, d, 20, 0, ASN1_UNBOUNDED, 0, nullptr); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_octet_string({d, 20}, asn1::unbounded);
         }},
        {"octet string, 3-bit offset", encode([](ASN1_Stream *s) { uper_put_octet_string(s, kOctets, 19, 0, 31, 0); }),
         19, [](ASN1_Stream *s, uint8_t *d) { return uper_get_octet_string(s, d, 19, 0, 31, 0, nullptr); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_octet_string({d, 19}, asn1::size(0, 31));
         }},
        {"bit string", encode([](ASN1_Stream *s) { uper_put_bit_string(s, kOctets, 150, 0, 255, 0); }), 19,
         [](ASN1_Stream *s, uint8_t *d) { return uper_get_bit_string(s, d, 152, 0, 255, 0, nullptr); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_bit_string({d, 19}, asn1::size(0, 255));
         }},
        {"IA5String", encode([](ASN1_Stream *s) { uper_put_ia5_string(s, "overlapping chars!", 18, 0, 63, 0); }), 18,
         [](ASN1_Stream *s, uint8_t *d) {
             return uper_get_ia5_string(s, reinterpret_cast<char *>(d), 18, 0, 63, 0, nullptr);
         },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_ia5_string({reinterpret_cast<char *>(d), 18}, asn1::size(0, 63));
         }},
        {"UTF8String", encode([](ASN1_Stream *s) { uper_put_utf8_string(s, kOctets, 17); }), 17,
         [](ASN1_Stream *s, uint8_t *d) { return uper_get_utf8_string(s, d, 17, nullptr); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_utf8_string({d, 17});
         }},
        {"preamble", encode([](ASN1_Stream *s) { uper_put_preamble(s, 1, 0, kOctets, 70); }), 9,
         [](ASN1_Stream *s, uint8_t *d) { return uper_get_preamble(s, 1, d, 70, nullptr); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_preamble(true, {d, 9}, 70) ? 1u : 0u;
         }},
        {"extension bitmap", encode([](ASN1_Stream *s) { uper_put_extension_bitmap(s, kOctets, 60); }), 8,
         [](ASN1_Stream *s, uint8_t *d) { return uper_get_extension_bitmap(s, d, 64, nullptr); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_extension_bitmap({d, 8});
         }},
        {"compact octet string", encode([](ASN1_Stream *s) { uper_put_octet_stream(s, kOctets, 15, 1, 20); }), 20,
         [](ASN1_Stream *s, uint8_t *d) { return uper_get_octet_stream(s, d, 1, 20); },
         [](asn1::uper::Reader &r, uint8_t *d) {
             return r.get_octet_stream({d, 20}, 1, 20);
         }},
        {"octet run at a bit offset", encode([](ASN1_Stream *s) {
             uper_put_bits_stream(s, 5, 3);
             uper_put_bytes_stream(s, kOctets, 20);
         }),
         20,
         [](ASN1_Stream *s, uint8_t *d) {
             (void)uper_get_bits_stream(s, 3);
             return uper_get_bytes_stream(s, d, 20);
         },
         [](asn1::uper::Reader &r, uint8_t *d) {
             (void)r.get_bits(3);
             return r.get_bytes({d, 20});
         }},
    };
    return cases;
}

// The buffer after a read into a separate destination, with that destination's octets
// stored at `off`: what an overlapping read must leave.
struct Expected {
    Bytes buf;
    uint32_t result;
    uint32_t consumed;
};

template <class Read>
Expected read_apart(const Bytes &wire, size_t off, size_t len, Read &&read) {
    Bytes copy = wire;
    Bytes dst(copy.begin() + static_cast<long>(off), copy.begin() + static_cast<long>(off + len));
    uint32_t consumed = 0;
    const uint32_t result = read(copy, dst.data(), consumed);
    std::memcpy(copy.data() + off, dst.data(), len);
    return {copy, result, consumed};
}

TEST(UperGuards, ReadersIntoTheirOwnBufferActAsMemmove) {
    for (const Overlap &o : overlaps()) {
        // Destinations behind, at and ahead of the source octets.
        for (size_t off = 0; off + o.dst_len <= o.wire.size(); ++off) {
            SCOPED_TRACE(std::string(o.name) + " at " + std::to_string(off));
            const auto c_call = [&](Bytes &b, uint8_t *d, uint32_t &consumed) {
                ASN1_Stream s{};
                uper_init_stream(&s, b.data(), static_cast<uint32_t>(b.size() * 8));
                const uint32_t r = o.c_read(&s, d);
                EXPECT_EQ(s.error, 0);
                consumed = s.consumed;
                return r;
            };
            const auto cpp_call = [&](Bytes &b, uint8_t *d, uint32_t &consumed) {
                asn1::uper::Reader r(b);
                const uint32_t v = o.cpp_read(r, d);
                EXPECT_TRUE(r.ok());
                consumed = r.bits();
                return v;
            };
            const Expected want = read_apart(o.wire, off, o.dst_len, c_call);
            {
                Bytes b = o.wire;
                uint32_t consumed = 0;
                const uint32_t r = c_call(b, b.data() + off, consumed);
                EXPECT_EQ(r, want.result);
                EXPECT_EQ(consumed, want.consumed);
                EXPECT_EQ(b, want.buf);
            }
            {
                Bytes b = o.wire;
                uint32_t consumed = 0;
                const uint32_t r = cpp_call(b, b.data() + off, consumed);
                EXPECT_EQ(r, want.result);
                EXPECT_EQ(consumed, want.consumed);
                EXPECT_EQ(b, want.buf);
            }
        }
    }
}

// A C++ reader that has read into its own buffer reads on from where that read left it, as
// one over a separate copy does: after an accepted read, and after a refused one (nothing
// moved), the fields that follow come out the same.
TEST(UperGuards, ReaderGoesOnAfterAReadIntoItsOwnBuffer) {
    Bytes wire(16);
    {
        ASN1_Stream s{};
        uper_init_stream(&s, wire.data(), static_cast<uint32_t>(wire.size() * 8));
        uper_put_int(&s, 5, 0, 7);                            // 3 bits: the string at a bit offset
        uper_put_octet_string(&s, kOctets, 6, 1, 8, 0);       // 3-bit length and 6 octets
        uper_put_int(&s, 1234, 0, 65535);                     // the fields after it
        uper_put_bit_string(&s, kOctets + 6, 12, 12, 12, 0);  // a fixed 12 bits
        ASSERT_EQ(s.error, 0);
    }
    const auto read_on = [](asn1::uper::Reader &r, std::vector<int64_t> &got) {
        got.push_back(r.get_int(0, 65535));
        uint8_t bits[2] = {};
        got.push_back(r.get_bit_string(bits, asn1::size_fixed(12)));
        got.push_back(bits[0] << 8 | bits[1]);
        got.push_back(r.bits());
    };
    for (const uint32_t room : {8u, 5u}) {  // 5: the destination is too small, a refusal
        SCOPED_TRACE("room " + std::to_string(room));
        std::vector<int64_t> want, got;
        Bytes apart = wire;
        {
            asn1::uper::Reader r(apart);
            uint8_t dst[8] = {};
            EXPECT_EQ(r.get_int(0, 7), 5);
            want.push_back(r.get_octet_string({dst, room}, asn1::size(1, 8)));
            want.push_back(r.ok());
            read_on(r, want);
        }
        Bytes own = wire;
        {
            asn1::uper::Reader r(own);
            EXPECT_EQ(r.get_int(0, 7), 5);
            got.push_back(r.get_octet_string({own.data(), room}, asn1::size(1, 8)));  // over octets read
            got.push_back(r.ok());
            read_on(r, got);
        }
        EXPECT_EQ(got, want);
    }
}

}  // namespace
