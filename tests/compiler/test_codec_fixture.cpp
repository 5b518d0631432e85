// test_codec_fixture.cpp - the generated UPER and OER codecs of the hand-built fixture
// module (codec_fixture_gen.cpp) against peer octets of tests/data/x691/vectors.vec (UPER)
// and tests/data/x696/x691.vec (OER, the same values): every octet both ways, then
// refusals (truncated input at every length, values outside their constraints, forged
// lengths), unknown extensions relayed, and messages above 8 KB and of 1 MiB.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "Fx.h"

// The support functions another generator writes (init, DEFAULT constants): the test's
// own, enough for the codecs.
static const bool Fx_Opt_default_c = true;
static const Fx_Colour Fx_Opt_default_d = Fx_Colour_green;
#define FX_INIT(T) \
  void Fx_##T##_init(Fx_##T *v) { std::memset(static_cast<void *>(v), 0, sizeof *v); }
FX_INIT(Ints)
FX_INIT(Int64)
FX_INIT(UInt64)
FX_INIT(Semi)
FX_INIT(SemiNeg)
FX_INIT(Unc)
FX_INIT(IntExt)
FX_INIT(Colour)
FX_INIT(Sparse)
FX_INIT(Single)
FX_INIT(EnumExt)
FX_INIT(Basics)
FX_INIT(Bits)
FX_INIT(Strings)
FX_INIT(Sub)
FX_INIT(ExtV0)
FX_INIT(ExtV1)
FX_INIT(ExtV2)
FX_INIT(ExtGroup)
FX_INIT(Lists)
FX_INIT(BoolList)
FX_INIT(Ch)
FX_INIT(ChExt)
FX_INIT(ChExtV1)
FX_INIT(Blob)
FX_INIT(Samples)
FX_INIT(Frame)
void Fx_Opt_init(Fx_Opt *v) {
    std::memset(static_cast<void *>(v), 0, sizeof *v);
    v->c = Fx_Opt_default_c;
    v->d = Fx_Opt_default_d;
}

#include "Fx_codecs.inc"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes hex(const std::string &s) {
    Bytes out;
    int hi = -1;
    for (char ch : s) {
        int v;
        if (ch >= '0' && ch <= '9')
            v = ch - '0';
        else if (ch >= 'A' && ch <= 'F')
            v = ch - 'A' + 10;
        else
            continue;
        if (hi < 0) {
            hi = v;
        } else {
            out.push_back(static_cast<std::uint8_t>(hi << 4 | v));
            hi = -1;
        }
    }
    return out;
}

enum class Codec { uper, oer };
const char *name(Codec c) { return c == Codec::uper ? "UPER" : "OER"; }

// The four functions of a type, by codec.
template <class T>
struct Fns {
    ASN1_Refusal (*enc[2])(const T *, uint8_t *, size_t, size_t *, ASN1_Error *);
    ASN1_Refusal (*dec[2])(T *, const uint8_t *, size_t, size_t *, ASN1_Error *);
    void (*init)(T *);
};
#define FNS(T)                                                                                              \
  Fns<Fx_##T> {                                                                                             \
    {Fx_##T##_encode_uper, Fx_##T##_encode_oer}, {Fx_##T##_decode_uper, Fx_##T##_decode_oer}, Fx_##T##_init \
  }

// Encodes `v` into a buffer of garbage (the writer must not rely on a cleared buffer).
template <class T>
ASN1_Refusal encode(const Fns<T> &f, Codec c, const T &v, Bytes &out, std::size_t room = 4096,
                    ASN1_Error *err = nullptr) {
    Bytes buf(room, 0xA5);
    std::size_t len = 12345;
    const ASN1_Refusal r = f.enc[static_cast<int>(c)](&v, buf.data(), buf.size(), &len, err);
    if (r == ASN1_ACCEPTED) {
        EXPECT_LE(len, room);
        buf.resize(len);
        out = buf;
    } else {
        EXPECT_EQ(len, 12345u) << "a refused encode leaves *len alone";
    }
    return r;
}

template <class T>
ASN1_Refusal decode(const Fns<T> &f, Codec c, const Bytes &in, T &v, std::size_t *used = nullptr,
                    ASN1_Error *err = nullptr) {
    std::memset(static_cast<void *>(&v), 0x5A, sizeof v);  // the decoder must set what it gives
    // exact-size heap copy: ASan sees any read past it
    std::vector<std::uint8_t> copy(in.begin(), in.end());
    return f.dec[static_cast<int>(c)](&v, copy.empty() ? nullptr : copy.data(), copy.size(), used, err);
}

// The peer octets of a value both ways: its encoding is exactly them, their decoding
// encodes back to them and passes `check`, and every shorter prefix is refused with the
// value left in its init state.
template <class T>
void both_ways(const Fns<T> &f, Codec c, const T &v, const std::string &peer,
               const std::type_identity_t<std::function<void(const T &)>> &check) {
    SCOPED_TRACE(name(c));
    const Bytes want = hex(peer);
    Bytes got;
    ASSERT_EQ(encode(f, c, v, got), ASN1_ACCEPTED);
    EXPECT_EQ(got, want);
    T back;
    std::size_t used = 0;
    ASSERT_EQ(decode(f, c, want, back, &used), ASN1_ACCEPTED);
    EXPECT_EQ(used, want.size());
    if (check) check(back);
    Bytes again;
    ASSERT_EQ(encode(f, c, back, again), ASN1_ACCEPTED);
    EXPECT_EQ(again, want);
    T fresh;
    f.init(&fresh);
    for (std::size_t n = 0; n < want.size(); ++n) {
        const Bytes cut(want.begin(), want.begin() + static_cast<std::ptrdiff_t>(n));
        T part;
        ASN1_Error err;
        EXPECT_NE(decode(f, c, cut, part, nullptr, &err), ASN1_ACCEPTED) << "prefix of " << n;
        EXPECT_EQ(std::memcmp(&part, &fresh, sizeof part), 0) << "init state after refusing a prefix of " << n;
    }
    // and a buffer one octet short, or none, refuses the encode
    if (!want.empty()) {
        Bytes none;
        EXPECT_EQ(encode(f, c, v, none, want.size() - 1), ASN1_OUT_OF_ROOM);
        EXPECT_EQ(encode(f, c, v, none, want.size()), ASN1_ACCEPTED);
    }
}

template <class T>
void peers(const Fns<T> &f, const T &v, const std::string &uper, const std::string &oer,
           const std::type_identity_t<std::function<void(const T &)>> &check = {}) {
    both_ways(f, Codec::uper, v, uper, check);
    both_ways(f, Codec::oer, v, oer, check);
}

Fx_Sub sub(std::uint8_t x, std::initializer_list<std::uint8_t> y, bool has_y) {
    Fx_Sub s{};
    s.x = x;
    s.has_y = has_y;
    s.y.count = static_cast<uint32_t>(y.size());
    std::copy(y.begin(), y.end(), s.y.data);
    return s;
}

TEST(GeneratedCodecs, WholeNumbersOfEveryWidth) {
    Fx_Ints v{};
    v.u1 = 1;
    v.u8 = 255;
    v.s8 = 127;
    v.r3 = 1;
    v.off = 1255;
    v.one = 5;
    v.neg = -7;
    v.u16 = 65535;
    v.u17 = 65536;
    v.u32 = 4294967295u;
    v.s32 = 2147483647;
    v.r40 = 1099511627775ull;
    v.s40 = 549755813887ll;
    v.u62 = 4611686018427387903ull;
    peers(FNS(Ints), v, "FFFFDFFFFFF0000FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFC0",
          "01 FF 7F 01 04 E7 05 F9 FF FF 00 01 00 00 FF FF FF FF 7F FF FF FF 00 00 00 FF FF FF FF FF 00 00 00 7F FF FF "
          "FF FF 3F FF FF FF FF FF FF FF",
          [](const Fx_Ints &b) {
              EXPECT_EQ(b.off, 1255);
              EXPECT_EQ(b.neg, -7);
              EXPECT_EQ(b.s40, 549755813887ll);
          });
}

TEST(GeneratedCodecs, SemiConstrainedAndExtensibleNumbers) {
    const Fx_Semi semi = 128;
    both_ways(FNS(Semi), Codec::oer, semi, "01 80", {});
    const Fx_Semi one = 1;
    both_ways(FNS(Semi), Codec::uper, one, "0101", {});
    const Fx_SemiNeg neg = -5;
    both_ways(FNS(SemiNeg), Codec::oer, neg, "01 FB", {});
    const Fx_SemiNeg three = 300;
    both_ways(FNS(SemiNeg), Codec::oer, three, "02 01 2C", {});
    // inside the root, then outside it (UPER extension bit; OER sees no constraint)
    struct {
        std::int64_t small, wide;
        const char *uper, *oer;
    } cases[] = {{7, 100, "7640", ""},
                 {8, 101, "8084405940", "01 08 01 65"},
                 {1000000, INT64_MIN, "8187A12042200000000000000000", "03 0F 42 40 08 80 00 00 00 00 00 00 00"}};
    for (const auto &k : cases) {
        Fx_IntExt v{k.small, k.wide};
        both_ways(FNS(IntExt), Codec::uper, v, k.uper, [&](const Fx_IntExt &b) {
            EXPECT_EQ(b.small, k.small);
            EXPECT_EQ(b.wide, k.wide);
        });
        if (*k.oer) both_ways(FNS(IntExt), Codec::oer, v, k.oer, {});
    }
}

TEST(GeneratedCodecs, BooleansNullAndEnumerations) {
    Fx_Basics a{};
    a.flag = true;
    a.colour = Fx_Colour_red;
    a.sparse = Fx_Sparse_b;
    a.single = Fx_Single_only;
    a.ext = Fx_EnumExt_a;
    peers(FNS(Basics), a, "80", "FF 00 01 00 00 00");
    Fx_Basics b{};
    b.colour = Fx_Colour_blue;
    b.sparse = Fx_Sparse_a;
    b.single = Fx_Single_only;
    b.ext = Fx_EnumExt_b;
    b.last = true;
    peers(FNS(Basics), b, "53", "00 02 05 00 01 FF", [](const Fx_Basics &v) {
        EXPECT_EQ(v.sparse, Fx_Sparse_a);
        EXPECT_TRUE(v.last);
    });
}

TEST(GeneratedCodecs, OptionalAndDefaultComponents) {
    Fx_Opt v;
    Fx_Opt_init(&v);
    v.a = true;
    v.has_b = true;
    v.b = 2;
    // c and d at their defaults are left out; decoding fills them in
    peers(FNS(Opt), v, "86", "80 FF 02", [](const Fx_Opt &b) {
        EXPECT_TRUE(b.has_b);
        EXPECT_FALSE(b.has_e);
        EXPECT_FALSE(b.has_f);
        EXPECT_TRUE(b.c);
        EXPECT_EQ(b.d, Fx_Colour_green);
    });
    // one differing from its default is written, and read back
    for (Codec c : {Codec::uper, Codec::oer}) {
        Fx_Opt w = v;
        w.d = Fx_Colour_blue;
        w.has_f = true;
        w.f = sub(3, {0xAB}, true);
        Bytes out;
        ASSERT_EQ(encode(FNS(Opt), c, w, out), ASN1_ACCEPTED);
        Fx_Opt back;
        ASSERT_EQ(decode(FNS(Opt), c, out, back), ASN1_ACCEPTED);
        EXPECT_EQ(back.d, Fx_Colour_blue);
        EXPECT_TRUE(back.has_f);
        EXPECT_EQ(back.f.y.count, 1u);
        EXPECT_EQ(back.f.y.data[0], 0xAB);
    }
}

TEST(GeneratedCodecs, ExtensionAdditions) {
    Fx_ExtV1 a{};
    peers(FNS(ExtV1), a, "0000", "00 00");
    a.a = 255;
    a.has_b = true;
    a.b = true;
    peers(FNS(ExtV1), a, "7FE0", "40 FF FF");
    Fx_ExtV2 v{};
    v.a = 6;
    v.has_e = true;
    v.e.count = 3;
    std::memcpy(v.e.data, "new", 3);
    peers(FNS(ExtV2), v, "818210100F765EE0", "80 06 02 03 20 04 03 6E 65 77", [](const Fx_ExtV2 &b) {
        EXPECT_TRUE(b.has_e);
        EXPECT_FALSE(b.has_c);
        EXPECT_FALSE(b.has_d);
        EXPECT_EQ(std::string(b.e.data, b.e.count), "new");
    });
    // an addition group is one open type
    Fx_ExtGroup g{};
    g.a = true;
    peers(FNS(ExtGroup), g, "40", "00 FF");
    g.has_b = true;
    g.b = true;
    g.has_c = true;
    g.c = 5;
    both_ways(FNS(ExtGroup), Codec::oer, g, "80 FF 02 06 80 03 80 FF 05", [](const Fx_ExtGroup &b) {
        EXPECT_TRUE(b.has_b && b.b && b.has_c);
        EXPECT_EQ(b.c, 5);
        EXPECT_FALSE(b.has_d);
    });
}

// A reader of an earlier version (one that knows some of the additions, or none) keeps the
// additions it does not know and writes them back exactly, with the codec that read them;
// the other codec refuses them.
TEST(GeneratedCodecs, UnknownAdditionsAreRelayed) {
    const struct {
        Codec codec;
        const char *octets;
    } cases[] = {{Codec::uper, "818210100F765EE0"}, {Codec::oer, "80 06 02 03 20 04 03 6E 65 77"}};
    const auto relay = [](const auto &fns, auto v, const auto &k) {
        ASSERT_EQ(decode(fns, k.codec, hex(k.octets), v), ASN1_ACCEPTED);
        EXPECT_EQ(v.a, 6);
        EXPECT_NE(v.unknown.size, 0u);
        Bytes out;
        ASSERT_EQ(encode(fns, k.codec, v, out), ASN1_ACCEPTED);
        EXPECT_EQ(out, hex(k.octets));
        const Codec other = k.codec == Codec::uper ? Codec::oer : Codec::uper;
        EXPECT_EQ(encode(fns, other, v, out), ASN1_ARGUMENT);
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(name(k.codec));
        relay(FNS(ExtV1), Fx_ExtV1{}, k);
        relay(FNS(ExtV0), Fx_ExtV0{}, k);
    }
    // an unknown CHOICE alternative likewise
    const struct {
        Codec codec;
        const char *octets;
    } alts[] = {{Codec::uper, "8104FF579BDE"}, {Codec::oer, "83 06 80 0F 03 AB CD EF"}};
    for (const auto &k : alts) {
        SCOPED_TRACE(name(k.codec));
        Fx_ChExtV1 v;
        ASSERT_EQ(decode(FNS(ChExtV1), k.codec, hex(k.octets), v), ASN1_ACCEPTED);
        EXPECT_EQ(v.choice, Fx_ChExtV1_CHOICE_UNKNOWN);
        Bytes out;
        ASSERT_EQ(encode(FNS(ChExtV1), k.codec, v, out), ASN1_ACCEPTED);
        EXPECT_EQ(out, hex(k.octets));
    }
}

TEST(GeneratedCodecs, Lists) {
    Fx_Lists v{};
    v.fixed.count = 2;
    v.fixed.items[1] = true;
    v.ranged.count = 3;
    v.ranged.items[0] = 1;
    v.ranged.items[1] = 2;
    v.ranged.items[2] = 7;
    v.ext.count = 2;
    v.ext.items[0] = true;
    v.unc.count = 2;
    v.unc.items[0] = 1;
    v.unc.items[1] = 2;
    v.subs.count = 4;
    v.subs.items[0] = sub(1, {}, false);
    v.subs.items[1] = sub(2, {0xAA}, true);
    v.subs.items[2] = sub(3, {}, true);
    v.subs.items[3] = sub(15, {}, false);
    peers(FNS(Lists), v, "72BB01008140C9AA98F0",
          "01 02 00 FF 01 03 01 02 07 01 02 FF 00 01 02 01 02 01 04 00 01 80 02 01 AA 80 03 00 00 0F",
          [](const Fx_Lists &b) {
              EXPECT_EQ(b.subs.count, 4u);
              EXPECT_TRUE(b.subs.items[2].has_y);
              EXPECT_EQ(b.subs.items[2].y.count, 0u);
              EXPECT_EQ(b.subs.items[3].x, 15);
          });
}

TEST(GeneratedCodecs, Choices) {
    Fx_Ch b{};
    b.choice = Fx_Ch_CHOICE_b;
    b.value.b = 3;
    peers(FNS(Ch), b, "70", "81 03");
    Fx_Ch c{};
    c.choice = Fx_Ch_CHOICE_c;
    peers(FNS(Ch), c, "80", "82");
    // extension alternatives go as open types
    Fx_ChExt e{};
    e.choice = Fx_ChExt_CHOICE_c;
    e.value.c = 255;
    peers(FNS(ChExt), e, "8001FF", "82 01 FF");
    e.choice = Fx_ChExt_CHOICE_d;
    e.value.d = sub(15, {0xAB, 0xCD, 0xEF}, true);
    peers(FNS(ChExt), e, "8104FF579BDE", "83 06 80 0F 03 AB CD EF",
          [](const Fx_ChExt &v) { EXPECT_EQ(v.value.d.y.data[2], 0xEF); });
    e.choice = Fx_ChExt_CHOICE_e;
    peers(FNS(ChExt), e, "820100", "84 00");
}

TEST(GeneratedCodecs, StringsRoundTrip) {
    Fx_Strings v{};
    v.ia5.count = 5;
    std::memcpy(v.ia5.data, "hello", 5);
    v.visr.count = 2;
    std::memcpy(v.visr.data, "OK", 2);
    v.numx.count = 1;
    v.numx.data[0] = '7';
    v.utf.count = 2;
    std::memcpy(v.utf.data, "\xC3\xA9", 2);
    Fx_Bits bits{};
    bits.f4.count = 4;
    bits.f4.bits[0] = 0xA0;
    bits.x8.count = 9;  // outside the root of SIZE (0..8, ...)
    bits.x8.bits[0] = 0xFF;
    bits.x8.bits[1] = 0x80;
    for (Codec c : {Codec::uper, Codec::oer}) {
        SCOPED_TRACE(name(c));
        Bytes out;
        ASSERT_EQ(encode(FNS(Strings), c, v, out), ASN1_ACCEPTED);
        Fx_Strings back;
        ASSERT_EQ(decode(FNS(Strings), c, out, back), ASN1_ACCEPTED);
        EXPECT_EQ(std::string(back.ia5.data, back.ia5.count), "hello");
        EXPECT_EQ(std::string(back.visr.data, back.visr.count), "OK");
        EXPECT_EQ(std::string(back.utf.data, back.utf.count), "\xC3\xA9");
        ASSERT_EQ(encode(FNS(Bits), c, bits, out), ASN1_ACCEPTED);
        Fx_Bits bb;
        ASSERT_EQ(decode(FNS(Bits), c, out, bb), ASN1_ACCEPTED);
        EXPECT_EQ(bb.x8.count, 9u);
        EXPECT_EQ(bb.x8.bits[1], 0x80);
        EXPECT_EQ(bb.f4.bits[0], 0xA0);
        // a character outside the alphabet is refused
        Fx_Strings bad = v;
        bad.numx.data[0] = 'x';
        EXPECT_EQ(encode(FNS(Strings), c, bad, out), ASN1_CONSTRAINT);
    }
}

// Refusals name the component and say what was wrong.
TEST(GeneratedCodecs, RefusalsNameTheComponent) {
    Fx_Ints ints{};
    ints.off = 999;
    ints.one = 5;
    ints.neg = -7;
    Fx_Lists lists{};
    lists.fixed.count = 2;
    lists.ext.count = 1;
    lists.subs.count = 3;
    lists.subs.items[2].x = 16;
    Fx_Lists many = lists;
    many.subs.items[2].x = 1;
    many.subs.count = 5;  // SIZE (0..4)
    for (Codec c : {Codec::uper, Codec::oer}) {
        SCOPED_TRACE(name(c));
        Bytes out;
        ASN1_Error err;
        EXPECT_EQ(encode(FNS(Ints), c, ints, out, 4096, &err), ASN1_CONSTRAINT);
        EXPECT_STREQ(err.path, "off");
        EXPECT_STREQ(err.text, "999 outside 1000..1255");
        EXPECT_EQ(encode(FNS(Lists), c, lists, out, 4096, &err), ASN1_CONSTRAINT);
        EXPECT_STREQ(err.path, "subs[2].x");
        EXPECT_STREQ(err.text, "16 outside 0..15");
        EXPECT_EQ(encode(FNS(Lists), c, many, out, 4096, &err), ASN1_CONSTRAINT);
        EXPECT_STREQ(err.path, "subs");
    }
}

// Lengths and counts that say more than the octets hold, or more than the constraint or the
// storage allows.
TEST(GeneratedCodecs, ForgedLengthsAreRefused) {
    const struct {
        Codec codec;
        const char *octets;
        ASN1_Refusal why;
    } blobs[] = {
        {Codec::uper, "05 AA BB", ASN1_OUT_OF_ROOM},         // 5 octets announced, 2 there
        {Codec::oer, "05 AA BB", ASN1_OUT_OF_ROOM},          //
        {Codec::oer, "84 7F FF FF FF 00", ASN1_CONSTRAINT},  // a length past the capacity
        {Codec::oer, "80", ASN1_MALFORMED},                  // the indefinite form
        {Codec::uper, "C5", ASN1_MALFORMED},                 // a fragment header of 5 x 16K
    };
    for (const auto &k : blobs) {
        SCOPED_TRACE(std::string(name(k.codec)) + " " + k.octets);
        Fx_Blob v;
        EXPECT_EQ(decode(FNS(Blob), k.codec, hex(k.octets), v), k.why);
        EXPECT_EQ(v.count, 0u);
    }
    // Sub.y is SIZE (0..3): a UPER length of 2 bits cannot say more; OER's can
    Fx_Sub s;
    ASN1_Error err;
    EXPECT_EQ(decode(FNS(Sub), Codec::oer, hex("80 01 04 01 02 03 04"), s, nullptr, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "y");
    // a count past the storage (Lists_unc holds 200) is refused before its elements
    Bytes unc = hex("01 02 00 FF 01 00 01 01 FF 02 01 2C");  // unc count 300
    Fx_Lists l;
    EXPECT_NE(decode(FNS(Lists), Codec::oer, unc, l), ASN1_ACCEPTED);
}

// Messages above 8 KB and of 1 MiB: fragmented UPER lengths and counts, long OER lengths.
TEST(GeneratedCodecs, LargeMessages) {
    static Fx_Blob blob, back;
    blob.count = 1u << 20;
    for (std::uint32_t i = 0; i < blob.count; ++i) blob.data[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    static Fx_Samples samples, sback;
    samples.count = 40000;
    for (std::uint32_t i = 0; i < samples.count; ++i) samples.items[i] = static_cast<std::uint16_t>(i * 3);
    for (Codec c : {Codec::uper, Codec::oer}) {
        SCOPED_TRACE(name(c));
        Bytes out;
        ASSERT_EQ(encode(FNS(Blob), c, blob, out, (1u << 20) + 64), ASN1_ACCEPTED);
        EXPECT_GT(out.size(), 1u << 20);
        std::size_t used = 0;
        ASSERT_EQ(decode(FNS(Blob), c, out, back, &used), ASN1_ACCEPTED);
        EXPECT_EQ(used, out.size());
        EXPECT_EQ(back.count, blob.count);
        EXPECT_EQ(std::memcmp(back.data, blob.data, blob.count), 0);
        // one octet short of room, and a truncated message
        Bytes none;
        EXPECT_EQ(encode(FNS(Blob), c, blob, none, out.size() - 1), ASN1_OUT_OF_ROOM);
        Bytes cut(out.begin(), out.end() - 1);
        EXPECT_EQ(decode(FNS(Blob), c, cut, back), ASN1_OUT_OF_ROOM);

        ASSERT_EQ(encode(FNS(Samples), c, samples, out, 200000), ASN1_ACCEPTED);
        EXPECT_GT(out.size(), 8192u);
        ASSERT_EQ(decode(FNS(Samples), c, out, sback, &used), ASN1_ACCEPTED);
        EXPECT_EQ(sback.count, samples.count);
        EXPECT_EQ(std::memcmp(sback.items, samples.items, sizeof samples.items[0] * samples.count), 0);
    }
    // UPER: 40000 elements of 16 bits as a 32K fragment and the rest
    Bytes out;
    ASSERT_EQ(encode(FNS(Samples), Codec::uper, samples, out, 200000), ASN1_ACCEPTED);
    EXPECT_EQ(out[0], 0xC2);
    EXPECT_EQ(out[1 + 2 * 32768], 0x80 | (7232 >> 8));
}

// An extension addition of more than 127 octets after a long body: its length takes two
// octets, and the addition after the body sits at any bit offset.
TEST(GeneratedCodecs, LongAdditionAfterALongBody) {
    static Fx_Frame v, back;
    for (std::uint32_t body : {0u, 1u, 9000u, 20000u})
        for (std::uint32_t note : {0u, 1u, 127u, 128u, 300u}) {
            SCOPED_TRACE(std::to_string(body) + " " + std::to_string(note));
            std::memset(&v, 0, sizeof v);
            v.id = 77;
            v.body.count = body;
            for (std::uint32_t i = 0; i < body; ++i) v.body.data[i] = static_cast<std::uint8_t>(i);
            v.tail = true;
            v.has_note = note != 0;
            v.note.count = note;
            for (std::uint32_t i = 0; i < note; ++i) v.note.data[i] = static_cast<std::uint8_t>(0xF0 ^ i);
            for (Codec c : {Codec::uper, Codec::oer}) {
                SCOPED_TRACE(name(c));
                Bytes out;
                ASSERT_EQ(encode(FNS(Frame), c, v, out, 30000), ASN1_ACCEPTED);
                ASSERT_EQ(decode(FNS(Frame), c, out, back), ASN1_ACCEPTED);
                EXPECT_EQ(back.id, 77);
                EXPECT_TRUE(back.tail);
                EXPECT_EQ(back.body.count, body);
                EXPECT_EQ(std::memcmp(back.body.data, v.body.data, body), 0);
                EXPECT_EQ(back.has_note, note != 0);
                if (back.has_note) {
                    EXPECT_EQ(back.note.count, note);
                    EXPECT_EQ(std::memcmp(back.note.data, v.note.data, note), 0);
                }
                Bytes none;
                EXPECT_EQ(encode(FNS(Frame), c, v, none, out.size()), ASN1_ACCEPTED);
                EXPECT_EQ(encode(FNS(Frame), c, v, none, out.size() - 1), ASN1_OUT_OF_ROOM);
            }
        }
}

}  // namespace
