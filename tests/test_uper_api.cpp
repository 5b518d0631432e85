// The standard UPER calls in both layers: why a call refused (the C reason and the C++
// reason() agree), ENUMERATED and CHOICE indexes against the extension items known, the end
// of a complete encoding, the open type's length, and lenient reading.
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
using asn1::Refusal;

Refusal as_refusal(ASN1_Refusal r) { return static_cast<Refusal>(r); }

// A C stream over `b` for reading (a bound of 8 x the octets + 1: every bit readable).
ASN1_Stream reading(Bytes &b) {
    ASN1_Stream s{};
    uper_init_stream(&s, b.data(), static_cast<uint32_t>(8 * b.size() + 1));
    return s;
}

// ---- reasons ----

struct ReasonRow {
    const char *name;
    Bytes in;                                       // what the readers read
    std::function<ASN1_Refusal(ASN1_Stream *)> c;   // one C call: its reason
    std::function<void(asn1::uper::Reader &)> cpp;  // the member of the same meaning
    ASN1_Refusal want;
};

TEST(UperApi, EachReaderTellsWhyInBothLayers) {
    const std::vector<ReasonRow> rows = {
        {"constrained number",
         {0x40},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_int(s, 0, 3, &w);
             return w;
         },
         [](auto &r) { (void)r.get_int(0, 3); },
         ASN1_ACCEPTED},
        {"constrained number past the end",
         {},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_int(s, 0, 1000, &w);
             return w;
         },
         [](auto &r) { (void)r.get_int(0, 1000); },
         ASN1_OUT_OF_ROOM},
        {"constrained offset above the range",
         {0xc0},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_int(s, 0, 2, &w);
             return w;
         },
         [](auto &r) { (void)r.get_int(0, 2); },
         ASN1_CONSTRAINT},
        {"semi-constrained with a leading 00",
         {0x02, 0x00, 0x05},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_semi_uint(s, 0, &w);
             return w;
         },
         [](auto &r) { (void)r.get_semi_uint(0); },
         ASN1_MALFORMED},
        {"boolean",
         {0x80},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_boolean(s, &w);
             return w;
         },
         [](auto &r) { (void)r.get_boolean(); },
         ASN1_ACCEPTED},
        {"octet string longer than the room",
         {0x03, 1, 2, 3},
         [](ASN1_Stream *s) {
             uint8_t d[2];
             ASN1_Refusal w;
             (void)uper_get_octet_string(s, d, 2, 0, ASN1_UNBOUNDED, 0, &w);
             return w;
         },
         [](auto &r) {
             uint8_t d[2];
             (void)r.get_octet_string(d, asn1::unbounded);
         },
         ASN1_CONSTRAINT},
        {"length part, two-octet form of 5",
         {0x80, 0x05},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_length_part(s, nullptr, &w);
             return w;
         },
         [](auto &r) {
             bool m;
             (void)r.get_length_part(m);
         },
         ASN1_MALFORMED},
        {"count",
         {0x02},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_count(s, 0, ASN1_UNBOUNDED, 0, nullptr, &w);
             return w;
         },
         [](auto &r) { (void)r.get_count(asn1::unbounded); },
         ASN1_ACCEPTED},
        {"open type of length 0",
         {0x00},
         [](ASN1_Stream *s) {
             ASN1_Refusal w;
             (void)uper_get_open_type(s, nullptr, nullptr, &w);
             return w;
         },
         [](auto &r) { (void)r.get_open_type(); },
         ASN1_MALFORMED},
        {"size lb above ub",
         {0x00},
         [](ASN1_Stream *s) {
             uint8_t d[4];
             ASN1_Refusal w;
             (void)uper_get_octet_string(s, d, 4, 3, 2, 0, &w);
             return w;
         },
         [](auto &r) {
             uint8_t d[4];
             (void)r.get_octet_string(d, asn1::size(3, 2));
         },
         ASN1_ARGUMENT},
    };
    for (const ReasonRow &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes b = row.in;
        if (b.empty()) b.push_back(0);  // a bound buffer of one octet, read past below
        ASN1_Stream s{};
        uper_init_stream(&s, b.data(), row.in.empty() ? 1u : static_cast<uint32_t>(8 * b.size() + 1));
        const ASN1_Stream before = s;
        EXPECT_EQ(row.c(&s), row.want);
        EXPECT_EQ(s.error, row.want == ASN1_ACCEPTED ? 0 : 1);
        if (row.want != ASN1_ACCEPTED) {
            EXPECT_EQ(s.consumed, before.consumed);
        }

        asn1::uper::Reader r(std::span<const uint8_t>(row.in.data(), row.in.size()));
        row.cpp(r);
        if (!row.in.empty()) {
            EXPECT_EQ(r.reason(), as_refusal(row.want));
        } else {
            EXPECT_FALSE(r.ok());  // (an empty span is unbound: refused on binding)
        }
    }
}

TEST(UperApi, WritersReturnTheirReasonAndANullStreamIsAnArgument) {
    uint8_t buf[2] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 16);
    EXPECT_EQ(uper_put_int(&s, 3, 0, 7), ASN1_ACCEPTED);
    EXPECT_EQ(uper_put_int(&s, 9, 0, 7), ASN1_CONSTRAINT);
    s.error = 0;
    EXPECT_EQ(uper_put_unconstrained_int(&s, 1 << 20), ASN1_OUT_OF_ROOM);
    s.error = 0;
    EXPECT_EQ(uper_put_octet_string(&s, nullptr, 3, 0, 8, 0), ASN1_ARGUMENT);
    EXPECT_EQ(s.consumed, 3u);

    EXPECT_EQ(uper_put_boolean(nullptr, 1), ASN1_ARGUMENT);
    ASN1_Refusal why = ASN1_ACCEPTED;
    EXPECT_EQ(uper_get_int(nullptr, 0, 7, &why), 0);
    EXPECT_EQ(why, ASN1_ARGUMENT);
    ASN1_Stream unbound{};  // no buffer: refused, no flag
    EXPECT_EQ(uper_put_boolean(&unbound, 1), ASN1_ARGUMENT);
    EXPECT_EQ(unbound.error, 0);
    EXPECT_EQ(uper_complete_encoding(&unbound, &why), 0u);
    EXPECT_EQ(why, ASN1_ARGUMENT);
}

// ---- ENUMERATED and CHOICE indexes against the extension items known ----

struct IndexRow {
    uint32_t index, nroot;
    bool ext;
    uint32_t nknown_writer;  // the writer knows these extension items
    ASN1_Refusal put;
    uint32_t nknown_reader;  // and the reader these
    bool unknown;            // the reader finds the index beyond its items
};

TEST(UperApi, IndexesKnowTheirExtensionItemsInBothLayers) {
    const IndexRow rows[] = {
        {1, 3, false, 0, ASN1_ACCEPTED, 0, false},    // a root index
        {3, 3, false, 5, ASN1_CONSTRAINT, 0, false},  // not extensible: no index past the root
        {2, 3, true, 0, ASN1_ACCEPTED, 0, false},     // root index of an extensible type
        {3, 3, true, 0, ASN1_CONSTRAINT, 0, false},   // no extension item known
        {3, 3, true, 1, ASN1_ACCEPTED, 1, false},     // the first extension item
        {4, 3, true, 2, ASN1_ACCEPTED, 2, false},     // the last one known
        {5, 3, true, 2, ASN1_CONSTRAINT, 2, false},   // one past them
        {4, 3, true, 2, ASN1_ACCEPTED, 1, true},      // a reader that knows fewer items
        {70, 1, true, 70, ASN1_ACCEPTED, 3, true},    // the long form of the extension number
        {0, 0, true, 1, ASN1_ARGUMENT, 0, false},     // no root
    };
    for (const bool choice : {false, true}) {
        for (const IndexRow &row : rows) {
            SCOPED_TRACE(std::string(choice ? "choice " : "enumerated ") + std::to_string(row.index) + " of " +
                         std::to_string(row.nroot) + (row.ext ? ", ..." : "") + " known " +
                         std::to_string(row.nknown_writer));
            uint8_t c_buf[8] = {}, cpp_buf[8];
            ASN1_Stream s{};
            uper_init_stream(&s, c_buf, 64);
            const ASN1_Refusal put = choice
                                         ? uper_put_choice_index(&s, row.index, row.nroot, row.ext, row.nknown_writer)
                                         : uper_put_enumerated(&s, row.index, row.nroot, row.ext, row.nknown_writer);
            EXPECT_EQ(put, row.put);
            asn1::uper::Writer w(cpp_buf);
            if (choice)
                w.put_choice_index(row.index, row.nroot, row.ext, row.nknown_writer);
            else
                w.put_enumerated(row.index, row.nroot, row.ext, row.nknown_writer);
            EXPECT_EQ(w.reason(), as_refusal(row.put));
            EXPECT_EQ(0, std::memcmp(c_buf, cpp_buf, sizeof c_buf));
            EXPECT_EQ(w.bits(), s.consumed);
            if (row.put != ASN1_ACCEPTED) continue;

            Bytes in(c_buf, c_buf + 8);
            ASN1_Stream rs = reading(in);
            uint32_t unknown = 7;
            ASN1_Refusal why;
            const uint32_t got = choice
                                     ? uper_get_choice_index(&rs, row.nroot, row.ext, row.nknown_reader, &unknown, &why)
                                     : uper_get_enumerated(&rs, row.nroot, row.ext, row.nknown_reader, &unknown, &why);
            EXPECT_EQ(why, ASN1_ACCEPTED);
            EXPECT_EQ(got, row.index);
            EXPECT_EQ(unknown, row.unknown ? 1u : 0u);
            asn1::uper::Reader r(in);
            bool u = !row.unknown;
            const uint32_t got2 = choice ? r.get_choice_index(row.nroot, row.ext, row.nknown_reader, &u)
                                         : r.get_enumerated(row.nroot, row.ext, row.nknown_reader, &u);
            EXPECT_TRUE(r.ok());
            EXPECT_EQ(got2, row.index);
            EXPECT_EQ(u, row.unknown);
            EXPECT_EQ(r.bits(), rs.consumed);
        }
    }
}

// ---- the end of a complete encoding ----

struct EndRow {
    const char *name;
    Bytes in;
    uint32_t read_bits;  // read before the end is asked for
    ASN1_Refusal want;
    uint32_t consumed;  // after
};

TEST(UperApi, EndOfACompleteEncodingInBothLayers) {
    const EndRow rows[] = {
        {"padding zero", {0xa0}, 3, ASN1_ACCEPTED, 3},
        {"padding not zero", {0xa1}, 3, ASN1_MALFORMED, 3},
        {"at an octet border", {0xa5}, 8, ASN1_ACCEPTED, 8},
        {"an octet left over", {0xa0, 0x00}, 3, ASN1_MALFORMED, 3},
        {"the encoding of no bits", {0x00}, 0, ASN1_ACCEPTED, 8},
        {"no bits, not 00", {0x01}, 0, ASN1_MALFORMED, 0},
        {"no bits, two octets", {0x00, 0x00}, 0, ASN1_MALFORMED, 0},
    };
    for (const EndRow &row : rows) {
        SCOPED_TRACE(row.name);
        Bytes b = row.in;
        ASN1_Stream s = reading(b);
        (void)uper_get_bits_stream(&s, row.read_bits);
        EXPECT_EQ(uper_get_end(&s), row.want);
        EXPECT_EQ(s.error, row.want == ASN1_ACCEPTED ? 0 : 1);
        EXPECT_EQ(s.consumed, row.consumed);

        asn1::uper::Reader r(row.in);
        (void)r.get_bits(row.read_bits);
        EXPECT_EQ(r.get_end(), row.want == ASN1_ACCEPTED);
        EXPECT_EQ(r.reason(), as_refusal(row.want));
        EXPECT_EQ(r.bits(), row.consumed);
        EXPECT_EQ(r.native()->ptr, s.ptr - b.data() + r.native()->buf);
    }
    EXPECT_EQ(uper_get_end(nullptr), ASN1_ARGUMENT);
}

TEST(UperApi, OpenTypeReadersGiveItsLength) {
    Bytes b = {0x02, 0xab, 0xcd, 0x00};
    ASN1_Stream s = reading(b);
    ASN1_Stream inner{};
    uint32_t length = 0;
    ASN1_Refusal why;
    EXPECT_EQ(uper_get_open_type(&s, &inner, &length, &why), 2u);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(why, ASN1_ACCEPTED);
    EXPECT_EQ(uper_get_bits_stream(&inner, 8), 0xabu);

    asn1::uper::Reader r(b);
    uint32_t len2 = 9;
    auto in = r.get_open_type(len2);
    EXPECT_EQ(len2, 2u);
    EXPECT_EQ(in.get_bits(16), 0xabcdu);

    Bytes bad = {0x00};
    asn1::uper::Reader rb(bad);
    (void)rb.get_open_type(len2);
    EXPECT_EQ(len2, 0u);
    EXPECT_EQ(rb.reason(), Refusal::malformed);
}

// ---- lenient reading ----

struct LenientRow {
    const char *name;
    Bytes in;
    std::function<int64_t(ASN1_Stream *, ASN1_Refusal *)> c;
    std::function<int64_t(asn1::uper::Reader &)> cpp;
    int64_t value;  // what a lenient reader reads; a strict one refuses (malformed)
};

TEST(UperApi, LenientReadingTakesRedundantOctetsInBothLayers) {
    const std::vector<LenientRow> rows = {
        {"semi-constrained, a leading 00",
         {0x02, 0x00, 0x05},
         [](ASN1_Stream *s, ASN1_Refusal *w) { return static_cast<int64_t>(uper_get_semi_uint(s, 0, w)); },
         [](auto &r) { return static_cast<int64_t>(r.get_semi_uint(0)); },
         5},
        {"semi-constrained signed, two leading 00",
         {0x03, 0x00, 0x00, 0x07},
         [](ASN1_Stream *s, ASN1_Refusal *w) { return uper_get_semi_int(s, -10, w); },
         [](auto &r) { return r.get_semi_int(-10); },
         -3},
        {"unconstrained, a redundant sign octet",
         {0x02, 0xff, 0x80},
         [](ASN1_Stream *s, ASN1_Refusal *w) { return uper_get_unconstrained_int(s, w); },
         [](auto &r) { return r.get_unconstrained_int(); },
         -128},
        {"unconstrained, a redundant 00",
         {0x02, 0x00, 0x05},
         [](ASN1_Stream *s, ASN1_Refusal *w) { return uper_get_unconstrained_int(s, w); },
         [](auto &r) { return r.get_unconstrained_int(); },
         5},
        {"general length 3 in two octets",
         {0x80, 0x03, 1, 2, 3},
         [](ASN1_Stream *s, ASN1_Refusal *w) {
             uint8_t d[4];
             return static_cast<int64_t>(uper_get_octet_string(s, d, 4, 0, ASN1_UNBOUNDED, 0, w));
         },
         [](auto &r) {
             uint8_t d[4];
             return static_cast<int64_t>(r.get_octet_string(d, asn1::unbounded));
         },
         3},
        {"semi-constrained whose length is in two octets",
         {0x80, 0x01, 0x09},
         [](ASN1_Stream *s, ASN1_Refusal *w) { return static_cast<int64_t>(uper_get_semi_uint(s, 1, w)); },
         [](auto &r) { return static_cast<int64_t>(r.get_semi_uint(1)); },
         10},
    };
    for (const LenientRow &row : rows) {
        SCOPED_TRACE(row.name);
        for (const bool lenient : {false, true}) {
            asn1_set_lenient(lenient ? 1 : 0);
            Bytes b = row.in;
            ASN1_Stream s = reading(b);
            ASN1_Refusal why;
            const int64_t v = row.c(&s, &why);
            EXPECT_EQ(why, lenient ? ASN1_ACCEPTED : ASN1_MALFORMED) << "C, lenient " << lenient;
            EXPECT_EQ(v, lenient ? row.value : 0);
            asn1::uper::Reader r(row.in);  // follows the switch
            EXPECT_EQ(row.cpp(r), lenient ? row.value : 0);
            EXPECT_EQ(r.reason(), lenient ? Refusal::none : Refusal::malformed);
            EXPECT_EQ(r.bits(), s.consumed);
            asn1_set_lenient(0);
        }
        asn1::uper::Reader r(row.in, asn1::lenient);  // lenient whatever the switch says
        EXPECT_EQ(row.cpp(r), row.value);
        EXPECT_TRUE(r.ok());
    }
}

// The open type read by a lenient reader reads its content leniently too.
TEST(UperApi, LenientReaderPassesItOnToOpenTypes) {
    const Bytes b = {0x03, 0x02, 0x00, 0x05};  // an open type holding a semi-constrained 5 with a leading 00
    asn1::uper::Reader r(b, asn1::lenient);
    auto in = r.get_open_type();
    EXPECT_EQ(in.get_semi_uint(0), 5u);
    EXPECT_TRUE(in.ok());
    asn1::uper::Reader strict(b);
    auto in2 = strict.get_open_type();
    (void)in2.get_semi_uint(0);
    EXPECT_EQ(in2.reason(), Refusal::malformed);
}

// Bits after the last presence bit of the caller's octets are not the writer's to copy:
// the preamble and the extension bitmap write zero padding whatever those bits hold.
TEST(UperApi, StrayPresenceBitsAreNotWritten) {
    const uint8_t stray[2] = {0xa7, 0xff};  // presence 101 (3 bits), then stray 1s
    struct Case {
        const char *name;
        std::function<void(ASN1_Stream *)> c;
        std::function<void(asn1::uper::Writer &)> cpp;
        uint32_t bits;
        Bytes want;
    };
    const std::vector<Case> cases = {
        {"preamble, 3 presence bits after the extension bit",
         [&](ASN1_Stream *s) { (void)uper_put_preamble(s, 1, 0, stray, 3); },
         [&](auto &w) { w.put_preamble(true, false, stray, 3); },
         4,
         {0x50, 0x00}},
        {"preamble, 11 presence bits",
         [&](ASN1_Stream *s) { (void)uper_put_preamble(s, 0, 0, stray, 11); },
         [&](auto &w) { w.put_preamble(false, false, stray, 11); },
         11,
         {0xa7, 0xe0}},
        {"extension bitmap of 3",
         [&](ASN1_Stream *s) { (void)uper_put_extension_bitmap(s, stray, 3); },
         [&](auto &w) { w.put_extension_bitmap(stray, 3); },
         10,
         {0x05, 0x40}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        uint8_t a[2] = {}, b[2];
        ASN1_Stream s{};
        uper_init_stream(&s, a, 17);
        k.c(&s);
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(s.consumed, k.bits);
        EXPECT_EQ(Bytes(a, a + 2), k.want);
        asn1::uper::Writer w(b);
        k.cpp(w);
        EXPECT_TRUE(w.ok());
        EXPECT_EQ(w.bits(), k.bits);
        EXPECT_EQ(Bytes(b, b + 2), k.want);
    }
}

}  // namespace
