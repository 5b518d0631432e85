// test_x691_vectors.cpp - the standard UPER (X.691 unaligned) operations against vectors
// made by asn1c and Erlang/OTP (tests/data/x691/: schema, values, vectors, README.md).
//
// Every vector is encoded with the C calls and through asn1::uper::Writer on a zeroed
// buffer and compared octet for octet; its octets are decoded with the C calls and
// through asn1::uper::Reader and compared value for value; and every vector cut short
// by its last octet is refused. Each schema type has one codec, the field-by-field
// composition a user writes, run through the C calls (uper_c_layer.h) and the C++ members;
// the values travel as a small tree (Val).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include "x691_vectors.h"

namespace {

using namespace x691v;

std::string hexs(const uint8_t *p, size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < std::min<size_t>(n, 48); ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    if (n > 48) s += "... (" + std::to_string(n) + " octets)";
    return s;
}

// Compares an encoding with the vector's octets; the rest of the buffer stays zero.
void expect_octets(const Vector &v, const uint8_t *buf, size_t room, uint32_t length, bool ok) {
    EXPECT_TRUE(ok) << v.id << ": the writer refused";
    ASSERT_EQ(length, v.octets.size()) << v.id << ": got " << hexs(buf, length) << " want "
                                       << hexs(v.octets.data(), v.octets.size());
    const auto diff = std::mismatch(v.octets.begin(), v.octets.end(), buf);
    EXPECT_TRUE(diff.first == v.octets.end())
        << v.id << ": first differing octet " << (diff.first - v.octets.begin()) << ", got " << hexs(buf, length)
        << " want " << hexs(v.octets.data(), v.octets.size());
    EXPECT_TRUE(std::all_of(buf + length, buf + room, [](uint8_t b) { return b == 0; }))
        << v.id << ": bits written past the encoding";
}

// A decode ends in the message's last octet (or took no bits of the one-octet empty
// encoding), and the padding after its last bit is zero.
void expect_end(const Vector &v, uint32_t consumed) {
    const uint32_t total = static_cast<uint32_t>(v.octets.size()) * 8;
    const bool empty = consumed == 0 && v.octets.size() == 1 && v.octets[0] == 0;
    EXPECT_TRUE(empty || (consumed <= total && consumed + 8 > total))
        << v.id << ": decoding stopped at bit " << consumed << " of " << total;
    for (uint32_t b = consumed; b < total; ++b)
        EXPECT_EQ((v.octets[b / 8] >> (7 - b % 8)) & 1, 0) << v.id << ": padding bit " << b;
}

// ---------------------------------------------------------------- the tests

TEST(X691Vectors, CEncodesEveryValueToThePeerOctets) {
    ASSERT_FALSE(vectors().empty());
    for (const Vector &v : vectors()) {
        if (v.decode_only) continue;
        const Codec *k = codec_for(v);
        if (k == nullptr) continue;
        std::vector<uint8_t> buf(kRoom, 0);
        ASN1_Stream s;
        uper_init_stream(&s, buf.data(), 0xffff);
        uperc::Writer w(s);
        k->c_put(w, v.value);
        const uint32_t n = w.complete();
        expect_octets(v, buf.data(), buf.size(), n, w.ok());
    }
}

TEST(X691Vectors, CDecodesEveryPeerEncoding) {
    for (const Vector &v : vectors()) {
        const Codec *k = codec_for(v);
        if (k == nullptr) continue;
        // The message's L octets and one spare, bound 8L + 1: the last bit of the message is
        // readable, nothing past it.
        std::vector<uint8_t> in(v.octets);
        in.push_back(0xff);
        ASN1_Stream s;
        uper_init_stream(&s, in.data(), static_cast<uint32_t>(in.size()) * 8 + 1);
        uperc::Reader r(s);
        const Val got = k->c_get(r);
        EXPECT_EQ(r.s.error, 0) << v.id;
        EXPECT_TRUE(got == v.value) << v.id << ": got " << show(got) << "\n want " << show(v.value);
        expect_end(v, r.s.consumed);
    }
}

TEST(X691Vectors, CppEncodesEveryValueToThePeerOctets) {
    for (const Vector &v : vectors()) {
        if (v.decode_only) continue;
        const Codec *k = codec_for(v);
        if (k == nullptr) continue;
        std::vector<uint8_t> buf(kRoom, 0xa5);  // the writer zeroes its span
        asn1::uper::Writer w(buf);
        k->cpp_put(w, v.value);
        const uint32_t n = w.complete();
        expect_octets(v, buf.data(), buf.size(), n, w.ok());
    }
}

TEST(X691Vectors, CppDecodesEveryPeerEncoding) {
    for (const Vector &v : vectors()) {
        const Codec *k = codec_for(v);
        if (k == nullptr) continue;
        // The Reader's bound is 8 x span octets and its last bit is not readable, so the
        // span holds one octet more than the message.
        std::vector<uint8_t> in(v.octets);
        in.push_back(0);
        asn1::uper::Reader r(in);
        const Val got = k->cpp_get(r);
        EXPECT_TRUE(r.ok()) << v.id;
        EXPECT_TRUE(got == v.value) << v.id << ": got " << show(got) << "\n want " << show(v.value);
        expect_end(v, r.bits());
    }
}

// Every vector cut short is refused: its last octet holds bits the decoder needs, so any
// shorter prefix (every one for messages up to 64 octets, the one without the last octet
// for longer ones) lacks them. The C reader is bound with 8 x cut + 1 over the prefix and
// one spare octet, which holds the message's next octet: a reader that took it would decode
// the whole message. The C++ Reader spans exactly the prefix.
TEST(X691Vectors, DecodersRefuseEveryEncodingCutShort) {
    for (const Vector &v : vectors()) {
        const Codec *k = codec_for(v);
        if (k == nullptr || v.octets.size() < 2) continue;
        const size_t len = v.octets.size();
        for (size_t cut = len <= 64 ? 0 : len - 1; cut < len; ++cut) {
            {
                auto in = std::make_unique<uint8_t[]>(cut + 1);
                std::memcpy(in.get(), v.octets.data(), cut + 1);
                ASN1_Stream s;
                uper_init_stream(&s, in.get(), static_cast<uint32_t>(cut) * 8 + 1);
                uperc::Reader r(s);
                (void)k->c_get(r);
                EXPECT_EQ(r.s.error, 1) << v.id << " cut to " << cut << " octets (C)";
                EXPECT_LE(r.s.consumed, cut * 8) << v.id << " (C)";
            }
            {
                auto in = std::make_unique<uint8_t[]>(cut > 0 ? cut : 1);
                std::memcpy(in.get(), v.octets.data(), cut);
                asn1::uper::Reader r(std::span<const uint8_t>(in.get(), cut));
                (void)k->cpp_get(r);
                EXPECT_FALSE(r.ok()) << v.id << " cut to " << cut << " octets (C++)";
            }
        }
    }
}

// Whether a decoded value names an item the codecs have no name for (an index a forged
// message may carry): such a value cannot be written back.
bool unnamed(const Val &v) {
    if ((v.kind == Val::Id || v.kind == Val::Choice) && !v.text.empty() && v.text[0] == '<') return true;
    if (std::any_of(v.items.begin(), v.items.end(), unnamed)) return true;
    return std::any_of(v.fields.begin(), v.fields.end(), [](const auto &f) { return unnamed(f.second); });
}

// Every vector of up to 32 octets with each of its bits flipped in turn: the decoder
// refuses it, or what it decodes is a value the writer takes and whose encoding decodes to
// the same value. In C and through the C++ layer.
TEST(X691Vectors, ForgedEncodingsAreRefusedOrReadConsistently) {
    for (const Vector &v : vectors()) {
        const Codec *k = codec_for(v);
        if (k == nullptr || v.octets.size() > 32) continue;
        for (size_t bit = 0; bit < v.octets.size() * 8; ++bit) {
            std::vector<uint8_t> forged(v.octets);
            forged[bit / 8] = static_cast<uint8_t>(forged[bit / 8] ^ (0x80u >> (bit % 8)));
            const uint32_t max = static_cast<uint32_t>(forged.size()) * 8 + 1;
            forged.push_back(0);
            {
                ASN1_Stream s;
                uper_init_stream(&s, forged.data(), max);
                uperc::Reader in(s);
                const Val got = k->c_get(in);
                if (in.s.error == 0 && !unnamed(got)) {
                    std::vector<uint8_t> buf(kRoom, 0);
                    ASN1_Stream ws;
                    uper_init_stream(&ws, buf.data(), 0xffff);
                    uperc::Writer w(ws);
                    k->c_put(w, got);
                    const uint32_t n = w.complete();
                    ASSERT_EQ(w.s.error, 0)
                        << v.id << " bit " << bit << ": decoded " << show(got) << ", not written (C)";
                    ASN1_Stream rs;
                    uper_init_stream(&rs, buf.data(), n * 8 + 1);
                    uperc::Reader r(rs);
                    const Val again = k->c_get(r);
                    EXPECT_TRUE(r.s.error == 0 && again == got)
                        << v.id << " bit " << bit << ": " << show(got) << " came back as " << show(again) << " (C)";
                }
            }
            {
                asn1::uper::Reader r(forged);
                const Val got = k->cpp_get(r);
                if (r.ok() && !unnamed(got)) {
                    std::vector<uint8_t> buf(kRoom);
                    asn1::uper::Writer w(buf);
                    k->cpp_put(w, got);
                    const uint32_t n = w.complete();
                    ASSERT_TRUE(w.ok()) << v.id << " bit " << bit << ": decoded " << show(got) << ", not written (C++)";
                    asn1::uper::Reader r2(std::span<const uint8_t>(buf.data(), n + 1));
                    const Val again = k->cpp_get(r2);
                    EXPECT_TRUE(r2.ok() && again == got)
                        << v.id << " bit " << bit << ": " << show(got) << " came back as " << show(again) << " (C++)";
                }
            }
        }
    }
}

}  // namespace

namespace {

// The non-minimal octets of lenient.vec: a strict reader refuses them as malformed and
// moves nothing; a lenient one reads the value and ends in the last octet. In C (the
// process-wide switch) and through the C++ layer (the switch and the Reader's own tag).
TEST(X691Vectors, LenientOctetsReadOnlyByALenientReader) {
    ASSERT_FALSE(lenient_vectors().empty());
    for (const Vector &v : lenient_vectors()) {
        ASSERT_TRUE(v.decode_only && v.lenient) << v.id;
        const Codec *k = codec_for(v);
        if (k == nullptr) continue;
        std::vector<uint8_t> in(v.octets);
        in.push_back(0);
        for (const int lenient : {0, 1}) {
            asn1_set_lenient(lenient);
            ASN1_Stream s;
            uper_init_stream(&s, in.data(), static_cast<uint32_t>(v.octets.size()) * 8 + 1);
            uperc::Reader c(s);
            const Val got_c = k->c_get(c);
            asn1::uper::Reader cpp(in);
            const Val got_cpp = k->cpp_get(cpp);
            asn1_set_lenient(0);
            if (lenient == 0) {
                EXPECT_EQ(c.s.error, 1) << v.id << " (C)";
                EXPECT_EQ(c.s.consumed, 0u) << v.id << " (C)";
                EXPECT_FALSE(cpp.ok()) << v.id << " (C++)";
                EXPECT_EQ(cpp.reason(), asn1::Refusal::malformed) << v.id << " (C++)";
                EXPECT_EQ(cpp.bits(), 0u) << v.id << " (C++)";
                continue;
            }
            EXPECT_EQ(c.s.error, 0) << v.id << " (C)";
            EXPECT_TRUE(got_c == v.value) << v.id << ": got " << show(got_c) << " (C)";
            expect_end(v, c.s.consumed);
            EXPECT_TRUE(cpp.ok()) << v.id << " (C++)";
            EXPECT_TRUE(got_cpp == v.value) << v.id << ": got " << show(got_cpp) << " (C++)";
            expect_end(v, cpp.bits());
        }
        asn1::uper::Reader tagged(in, asn1::lenient);
        const Val got = k->cpp_get(tagged);
        EXPECT_TRUE(tagged.ok() && got == v.value) << v.id << " (C++, asn1::lenient)";
    }
}

}  // namespace
