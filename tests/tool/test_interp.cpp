// test_interp.cpp - the interpreter on a schema of its own: refusals (reason, component path
// and text) of the encoders and of the check, with the codec as a column; unknown extensions
// relayed by the codec that read them only; messages of more than 1 MiB; nesting deeper than
// the decoder's limit.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <memory>

#include "frontend.hpp"
#include "interp.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

const char kSchema[] = R"(T DEFINITIONS AUTOMATIC TAGS ::= BEGIN
Point ::= SEQUENCE { dlat INTEGER (-131071..131072), name IA5String (SIZE (1..4)) OPTIONAL }
Track ::= SEQUENCE {
    points SEQUENCE (SIZE (1..8)) OF Point,
    mode ENUMERATED { a, b, ... },
    alt CHOICE { i INTEGER (0..7), s BOOLEAN, ... }
}
Ext ::= SEQUENCE { a INTEGER (0..7), ..., [[ b INTEGER (0..7), c BOOLEAN OPTIONAL ]], d BOOLEAN OPTIONAL }
Ext2 ::= SEQUENCE { a INTEGER (0..7), ..., [[ b INTEGER (0..7), c BOOLEAN OPTIONAL ]], d BOOLEAN OPTIONAL,
                    e IA5String OPTIONAL }
Opts ::= SEQUENCE { a INTEGER (0..7) DEFAULT 3, b BOOLEAN }
Big ::= OCTET STRING
Deep ::= SEQUENCE { next Deep OPTIONAL }
track Track ::= { points { { dlat 1 }, { dlat -2, name "ab" }, { dlat 3 }, { dlat 4 } }, mode b, alt i : 5 }
opts Opts ::= { b TRUE }
ext2 Ext2 ::= { a 1, b 2, d TRUE, e "later" }
END
)";

struct Fixture {
    asn1gen::Model model;
    std::unique_ptr<Interp> in;
    Fixture() {
        std::vector<asn1gen::Diagnostic> diags;
        const bool ok = asn1gen::load({{"t.asn", kSchema}}, model, diags);
        for (const auto &d : diags) ADD_FAILURE() << asn1gen::format(d);
        EXPECT_TRUE(ok);
        in = std::make_unique<Interp>(model);
    }
    Value value(const std::string &name) const {
        for (const auto &va : model.value_assignments)
            if (va.name == name) return in->from_model(va.value);
        ADD_FAILURE() << name;
        return {};
    }
    asn1gen::TypeId type(const std::string &name) const {
        const asn1gen::TypeId t = in->find(name);
        EXPECT_NE(t, asn1gen::kNoType) << name;
        return t;
    }
};

const Fixture &fx() {
    static const Fixture f;
    return f;
}

// Slots of Track: points, mode, alt; of Point: dlat, name.
TEST(Interp, RefusalsNameTheComponent) {
    const Fixture &f = fx();
    const asn1gen::TypeId track = f.type("Track");
    struct Case {
        const char *what;
        std::function<void(Value &)> change;
        ASN1_Refusal encode;  // both codecs
        ASN1_Refusal check;
        const char *path;
        const char *text;  // a part of the encoder's text ("" for any)
    };
    const Case cases[] = {
        {"integer above its range", [](Value &v) { v.items[0].items[3].items[0].integer = 140000; }, ASN1_CONSTRAINT,
         ASN1_CONSTRAINT, "points[3].dlat", "140000 outside -131071..131072"},
        {"character outside IA5String",
         [](Value &v) {
             v.items[0].items[1].items[1].chars = {'a', 0x80};
         },
         ASN1_CONSTRAINT, ASN1_CONSTRAINT, "points[1].name", ""},
        {"string above its size",
         [](Value &v) {
             v.items[0].items[1].items[1].chars = {'a', 'b', 'c', 'd', 'e'};
         },
         ASN1_CONSTRAINT, ASN1_CONSTRAINT, "points[1].name", ""},
        {"list above its size", [](Value &v) { v.items[0].items.resize(9, v.items[0].items[0]); }, ASN1_CONSTRAINT,
         ASN1_CONSTRAINT, "points", ""},
        {"mandatory component absent", [](Value &v) { v.present[1] = false; }, ASN1_ARGUMENT, ASN1_CONSTRAINT, "mode",
         ""},
        {"unknown item", [](Value &v) { v.items[1].unknown = true; }, ASN1_CONSTRAINT, ASN1_CONSTRAINT, "mode", "item"},
        {"alternative out of the type", [](Value &v) { v.items[2].index = 7; }, ASN1_CONSTRAINT, ASN1_CONSTRAINT, "alt",
         "alternative"},
        {"alternative's value outside", [](Value &v) { v.items[2].items[0].integer = 8; }, ASN1_CONSTRAINT,
         ASN1_CONSTRAINT, "alt.i", "8 outside 0..7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Value v = f.value("track");
        ASSERT_EQ(f.in->check(track, v, nullptr), ASN1_ACCEPTED);
        c.change(v);
        for (const Codec codec : {Codec::uper, Codec::oer}) {
            std::vector<std::uint8_t> out = {0xAA};
            ASN1_Error err;
            EXPECT_EQ(f.in->encode(codec, track, v, out, &err), c.encode);
            EXPECT_STREQ(err.path, c.path);
            EXPECT_NE(std::strstr(err.text, c.text), nullptr) << err.text;
            EXPECT_EQ(out, std::vector<std::uint8_t>{0xAA}) << "a refused encode leaves the output alone";
        }
        ASN1_Error err;
        EXPECT_EQ(f.in->check(track, v, &err), c.check);
        EXPECT_STREQ(err.path, c.path);
        // the collecting check finds that one problem, the same way
        std::vector<ASN1_Error> all;
        EXPECT_EQ(f.in->check_all(track, v, all), c.check);
        ASSERT_EQ(all.size(), 1u);
        EXPECT_STREQ(all[0].path, c.path);
        EXPECT_STREQ(all[0].text, err.text);
    }
}

// check_all goes on past each problem: every one with its path, in the order of the value;
// check gives the first of them.
TEST(Interp, CheckAllCollectsEveryProblem) {
    const Fixture &f = fx();
    const asn1gen::TypeId track = f.type("Track");
    Value v = f.value("track");
    std::vector<ASN1_Error> all = {ASN1_Error{}};  // (appended to: what was there stays)
    EXPECT_EQ(f.in->check_all(track, v, all), ASN1_ACCEPTED);
    EXPECT_EQ(all.size(), 1u);
    all.clear();
    v.items[0].items[1].items[1].chars = {'a', 'b', 'c', 'd', 'e'};
    v.items[0].items[3].items[0].integer = 140000;
    v.items[0].items[3].items[1].chars = {0x80};
    v.items[0].items[3].present[1] = true;
    v.present[1] = false;
    v.items[2].items[0].integer = 8;
    EXPECT_EQ(f.in->check_all(track, v, all), ASN1_CONSTRAINT);
    const char *paths[] = {"points[1].name", "points[3].dlat", "points[3].name", "mode", "alt.i"};
    ASSERT_EQ(all.size(), std::size(paths));
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_STREQ(all[i].path, paths[i]);
        EXPECT_EQ(all[i].reason, ASN1_CONSTRAINT);
    }
    EXPECT_NE(std::strstr(all[1].text, "140000 outside"), nullptr) << all[1].text;
    ASN1_Error first;
    EXPECT_EQ(f.in->check(track, v, &first), ASN1_CONSTRAINT);
    EXPECT_STREQ(first.path, all[0].path);
    EXPECT_STREQ(first.text, all[0].text);
}

// A DEFAULT component: left out of the encoding at its default and filled in by the decoder;
// in JER with the value it holds, or left out at its default on request.
TEST(Interp, DefaultComponents) {
    const Fixture &f = fx();
    const asn1gen::TypeId opts = f.type("Opts");
    Value v = f.value("opts");
    ASSERT_EQ(v.present, (std::vector<bool>{true, true}));
    EXPECT_EQ(v.items[0].integer, 3);
    struct Case {
        Codec codec;
        const char *at_default, *other;  // hex of {a 3, b TRUE} and {a 5, b TRUE}
    };
    for (const Case &c : {Case{Codec::uper, "40", "D8"}, Case{Codec::oer, "00FF", "8005FF"}}) {
        for (const bool at_default : {true, false}) {
            v.items[0].integer = at_default ? 3 : 5;
            std::vector<std::uint8_t> octets;
            ASSERT_EQ(f.in->encode(c.codec, opts, v, octets, nullptr), ASN1_ACCEPTED);
            std::string h;
            for (const std::uint8_t o : octets) h += "0123456789ABCDEF"[o >> 4], h += "0123456789ABCDEF"[o & 15];
            EXPECT_EQ(h, at_default ? c.at_default : c.other);
            Value back;
            std::size_t used = 0;
            ASSERT_EQ(f.in->decode(c.codec, opts, octets.data(), octets.size(), back, &used, nullptr), ASN1_ACCEPTED);
            EXPECT_TRUE(f.in->equal(opts, v, back));
        }
    }
    v.items[0].integer = 3;
    EXPECT_EQ(f.in->jer(opts, v), "{\"a\":3,\"b\":true}");
    EXPECT_EQ(f.in->jer(opts, v, true), "{\"b\":true}");
    v.items[0].integer = 5;
    EXPECT_EQ(f.in->jer(opts, v, true), "{\"a\":5,\"b\":true}");
}

TEST(Interp, CheckRefusesAHalfPresentGroup) {
    const Fixture &f = fx();
    const asn1gen::TypeId ext = f.type("Ext");
    Value v;
    v.items.resize(4);
    v.present = {true, false, true, false};  // a, then c of the group [[ b, c ]] without b
    ASN1_Error err;
    EXPECT_EQ(f.in->check(ext, v, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "b");
    v.present = {true, true, true, false};
    EXPECT_EQ(f.in->check(ext, v, nullptr), ASN1_ACCEPTED);
}

// A later version's addition is kept by the decoder of the earlier one, written again by that
// codec exactly, refused by the other one, and left out of the JER text.
TEST(Interp, UnknownExtensionsStayWithTheirCodec) {
    const Fixture &f = fx();
    const asn1gen::TypeId ext = f.type("Ext"), ext2 = f.type("Ext2");
    const Value later = f.value("ext2");
    for (const Codec codec : {Codec::uper, Codec::oer}) {
        SCOPED_TRACE(codec == Codec::uper ? "UPER" : "OER");
        std::vector<std::uint8_t> octets;
        ASSERT_EQ(f.in->encode(codec, ext2, later, octets, nullptr), ASN1_ACCEPTED);
        Value v;
        std::size_t used = 0;
        ASSERT_EQ(f.in->decode(codec, ext, octets.data(), octets.size(), v, &used, nullptr), ASN1_ACCEPTED);
        EXPECT_EQ(used, octets.size());
        ASSERT_EQ(v.unknowns.size(), 1u);
        EXPECT_EQ(f.in->jer(ext, v), "{\"a\":1,\"b\":2,\"d\":true}");
        std::vector<std::uint8_t> again;
        ASSERT_EQ(f.in->encode(codec, ext, v, again, nullptr), ASN1_ACCEPTED);
        EXPECT_EQ(again, octets);
        const Codec other = codec == Codec::uper ? Codec::oer : Codec::uper;
        ASN1_Error err;
        EXPECT_EQ(f.in->encode(other, ext, v, again, &err), ASN1_ARGUMENT);
    }
}

// Messages of more than 1 MiB both ways; the same cut by one octet refused without a read
// past it (the buffer is of the exact size).
TEST(Interp, MessagesAboveOneMebibyte) {
    const Fixture &f = fx();
    const asn1gen::TypeId big = f.type("Big");
    Value v;
    v.octets.resize((1u << 20) + 3);
    for (std::size_t i = 0; i < v.octets.size(); ++i) v.octets[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    for (const Codec codec : {Codec::uper, Codec::oer}) {
        SCOPED_TRACE(codec == Codec::uper ? "UPER" : "OER");
        std::vector<std::uint8_t> octets;
        ASSERT_EQ(f.in->encode(codec, big, v, octets, nullptr), ASN1_ACCEPTED);
        EXPECT_GT(octets.size(), v.octets.size());
        Value back;
        std::size_t used = 0;
        ASSERT_EQ(f.in->decode(codec, big, octets.data(), octets.size(), back, &used, nullptr), ASN1_ACCEPTED);
        EXPECT_EQ(used, octets.size());
        EXPECT_TRUE(f.in->equal(big, v, back));
        std::unique_ptr<std::uint8_t[]> cut(new std::uint8_t[octets.size() - 1]);
        std::memcpy(cut.get(), octets.data(), octets.size() - 1);
        ASN1_Error err;
        EXPECT_EQ(f.in->decode(codec, big, cut.get(), octets.size() - 1, back, &used, &err), ASN1_OUT_OF_ROOM);
    }
}

// A type that holds itself: values nest as deep as the codecs' limit, no deeper (a message
// that nests deeper is refused by the decoder, a value by the encoder).
TEST(Interp, NestingIsBounded) {
    const Fixture &f = fx();
    const asn1gen::TypeId deep = f.type("Deep");
    for (const std::uint32_t levels : {Interp::kMaxDepth / 2, Interp::kMaxDepth * 4}) {
        SCOPED_TRACE(levels);
        const bool fits = levels < Interp::kMaxDepth;
        Value v;
        Value *at = &v;
        for (std::uint32_t i = 0; i < levels; ++i) {
            at->items.resize(1);
            at->present = {true};
            at = &at->items[0];
        }
        at->items.resize(1);
        at->present = {false};
        // UPER: a presence bit a level; OER: a preamble octet a level
        std::vector<std::uint8_t> uper((levels + 8) / 8, 0), oer(levels + 1, 0);
        for (std::uint32_t i = 0; i < levels; ++i) {
            uper[i / 8] = static_cast<std::uint8_t>(uper[i / 8] | (0x80u >> (i % 8)));
            oer[i] = 0x80;
        }
        for (const Codec codec : {Codec::uper, Codec::oer}) {
            const std::vector<std::uint8_t> &message = codec == Codec::uper ? uper : oer;
            std::vector<std::uint8_t> octets;
            ASN1_Error err;
            EXPECT_EQ(f.in->encode(codec, deep, v, octets, &err), fits ? ASN1_ACCEPTED : ASN1_ARGUMENT);
            if (fits) {
                EXPECT_EQ(octets, message);
            }
            Value back;
            std::size_t used = 0;
            const ASN1_Refusal r = f.in->decode(codec, deep, message.data(), message.size(), back, &used, &err);
            if (fits) {
                EXPECT_EQ(r, ASN1_ACCEPTED);
                EXPECT_TRUE(f.in->equal(deep, v, back));
            } else {
                EXPECT_EQ(r, ASN1_CONSTRAINT);
                EXPECT_NE(std::strstr(err.text, "depth"), nullptr) << err.text;
            }
        }
    }
}

}  // namespace
