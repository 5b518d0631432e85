// test_jer_text.cpp - the JSON pieces of the JER printers (asn1_jer.h): the bounded sink,
// numbers, hex and bit strings, and the escaping of every kind of character string.
#include <gtest/gtest.h>
#include <libasn1/asn1_jer.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// The text `print` makes, through a sink of ample size.
std::string text_of(const std::function<void(ASN1_JerSink *)> &print) {
    // The fill is '#' and not 0, so a missing terminator cannot pass the strlen check below by
    // meeting a zero that was already there.
    std::vector<char> buf(512, '#');
    ASN1_JerSink s;
    asn1_jer_begin(&s, buf.data(), buf.size());
    print(&s);
    const std::size_t n = asn1_jer_end(&s);
    // The returned length also counts text that did not fit, so a value below 512 shows that
    // nothing was cut. An equal strlen puts the NUL exactly at n, with none earlier in the text.
    EXPECT_LT(n, buf.size());
    EXPECT_EQ(std::strlen(buf.data()), n);
    return std::string(buf.data(), n);
}

}  // namespace

TEST(JerText, NumbersAndBooleans) {
    struct Case {
        std::function<void(ASN1_JerSink *)> print;
        const char *text;
    };
    // INT64_MIN has no positive counterpart in 64 signed bits, so its digits cannot come from
    // plain negation. Both unsigned values lie above INT64_MAX and would print as negative if
    // taken as signed.
    const std::vector<Case> cases = {
        {[](ASN1_JerSink *s) { asn1_jer_int(s, 0); }, "0"},
        {[](ASN1_JerSink *s) { asn1_jer_int(s, -3); }, "-3"},
        {[](ASN1_JerSink *s) { asn1_jer_int(s, INT64_MIN); }, "-9223372036854775808"},
        {[](ASN1_JerSink *s) { asn1_jer_int(s, INT64_MAX); }, "9223372036854775807"},
        {[](ASN1_JerSink *s) { asn1_jer_uint(s, UINT64_MAX); }, "18446744073709551615"},
        {[](ASN1_JerSink *s) { asn1_jer_uint(s, 12345678901234567890ULL); }, "12345678901234567890"},
        {[](ASN1_JerSink *s) { asn1_jer_bool(s, true); }, "true"},
        {[](ASN1_JerSink *s) { asn1_jer_bool(s, false); }, "false"},
        {[](ASN1_JerSink *s) {
             // The member calls of one object share this flag: while it is true no comma is
             // written, and the first call clears it, so "b-c" gets its comma. The braces are left
             // to the caller.
             bool first = true;
             asn1_jer_char(s, '{');
             asn1_jer_member(s, &first, "a");
             asn1_jer_int(s, 1);
             asn1_jer_member(s, &first, "b-c");
             asn1_jer_text(s, "null");
             asn1_jer_char(s, '}');
         },
         "{\"a\":1,\"b-c\":null}"},
    };
    for (const Case &c : cases) EXPECT_EQ(text_of(c.print), c.text);
}

TEST(JerText, HexAndBits) {
    const std::uint8_t octets[] = {0x01, 0x02, 0xfe, 0xa3, 0x1f};
    struct Case {
        std::function<void(ASN1_JerSink *)> print;
        const char *text;
    };
    // With the last argument true the bits are a bare hex string; with false they become an object
    // that carries the length, since the hex alone cannot tell 3 bits from 4. Three bits of A3
    // (1010 0011) keep 101 and print as A0.
    const std::vector<Case> cases = {
        {[&](ASN1_JerSink *s) { asn1_jer_hex(s, octets, 3); }, "\"0102FE\""},
        {[&](ASN1_JerSink *s) { asn1_jer_hex(s, octets, 0); }, "\"\""},
        // 12 bits of A3 1F: the padding bits of the last octet come out as 0
        {[&](ASN1_JerSink *s) { asn1_jer_bits(s, octets + 3, 12, true); }, "\"A310\""},
        {[&](ASN1_JerSink *s) { asn1_jer_bits(s, octets + 3, 16, true); }, "\"A31F\""},
        {[&](ASN1_JerSink *s) { asn1_jer_bits(s, octets + 3, 3, false); }, "{\"value\":\"A0\",\"length\":3}"},
        {[&](ASN1_JerSink *s) { asn1_jer_bits(s, octets + 3, 1, false); }, "{\"value\":\"80\",\"length\":1}"},
        {[&](ASN1_JerSink *s) { asn1_jer_bits(s, octets, 0, false); }, "{\"value\":\"\",\"length\":0}"},
    };
    for (const Case &c : cases) EXPECT_EQ(text_of(c.print), c.text);
}

// Required escapes, control characters, DEL, and what each string kind does above ASCII.
TEST(JerText, StringsOfEveryKind) {
    struct Case {
        std::function<void(ASN1_JerSink *)> print;
        const char *text;
    };
    const std::string hi = "Hi \"q\" \\ /\n";
    // The final 0 is part of the data, so the length is passed as sizeof; strlen would lose it.
    const char controls[] = {1, 31, 127, '\b', '\f', '\r', '\t', 0};
    const std::string utf8 = "h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    // a lone continuation octet, a cut sequence, an overlong form, a surrogate in UTF-8
    const std::string bad_utf8 =
        "a\x80"
        "b\xe2\x82"
        "c\xc0\xaf"
        "d\xed\xa0\x80";
    const std::uint16_t bmp[] = {'H', 0xe9, 0x20ac, 0xd800, '"'};
    // 0x1f600 needs a pair: less 0x10000 it is 0xf600, whose upper ten bits 0x3d give d83d and
    // lower ten 0x200 give de00. 0x110000 is past the last code point and 0xdc00 is a surrogate,
    // so both are replaced.
    const std::uint32_t ucs4[] = {'x', 0x1f600, 0x10ffff, 0x110000, 0xdc00, 0x7f};
    const std::vector<Case> cases = {
        {[&](ASN1_JerSink *s) { asn1_jer_latin1(s, hi.data(), hi.size()); }, "\"Hi \\\"q\\\" \\\\ /\\n\""},
        {[&](ASN1_JerSink *s) { asn1_jer_latin1(s, controls, sizeof controls); },
         "\"\\u0001\\u001f\\u007f\\b\\f\\r\\t\\u0000\""},
        {[&](ASN1_JerSink *s) { asn1_jer_latin1(s, "\xe9", 1); }, "\"\\u00e9\""},
        {[&](ASN1_JerSink *s) { asn1_jer_utf8(s, utf8.data(), utf8.size()); },
         "\"h\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {[&](ASN1_JerSink *s) { asn1_jer_utf8(s, "\"\n", 2); }, "\"\\\"\\n\""},
        {[&](ASN1_JerSink *s) { asn1_jer_utf8(s, bad_utf8.data(), bad_utf8.size()); },
         "\"a\\ufffdb\\ufffd\\ufffdc\\ufffd\\ufffdd\\ufffd\\ufffd\\ufffd\""},
        {[&](ASN1_JerSink *s) { asn1_jer_bmp(s, bmp, 5); }, "\"H\\u00e9\\u20ac\\ufffd\\\"\""},
        {[&](ASN1_JerSink *s) { asn1_jer_ucs4(s, ucs4, 6); }, "\"x\\ud83d\\ude00\\udbff\\udfff\\ufffd\\ufffd\\u007f\""},
        {[&](ASN1_JerSink *s) { asn1_jer_ucs4(s, ucs4, 0); }, "\"\""},
    };
    for (const Case &c : cases) EXPECT_EQ(text_of(c.print), c.text);
}

// As snprintf: every size gets the longest prefix that fits, NUL-terminated, and the
// length of the whole text; no octet at or past `size` is touched.
TEST(JerText, BoundedSinkAtEverySize) {
    const std::string utf8 = "\"x\xe2\x82\xac\"";
    auto print = [&](ASN1_JerSink *s) {
        // Local to the lambda because print runs once per size; a flag kept between runs would put
        // a comma before "name" from the second run on.
        bool first = true;
        asn1_jer_char(s, '{');
        asn1_jer_member(s, &first, "name");
        asn1_jer_utf8(s, utf8.data(), utf8.size());
        asn1_jer_member(s, &first, "n");
        asn1_jer_int(s, -1234567);
        asn1_jer_char(s, '}');
    };
    const std::string whole = text_of(print);
    ASSERT_EQ(whole, "{\"name\":\"\\\"x\xe2\x82\xac\\\"\",\"n\":-1234567}");
    // The text is 32 octets, so size 33 is the first to hold it with its NUL. Cuts fall on octets,
    // not characters: size 14 keeps 13 and ends inside the euro sign.
    for (std::size_t size = 0; size <= whole.size() + 2; ++size) {
        // The 8 extra octets lie beyond the size given to the sink and must still read '#'
        // afterwards.
        std::vector<char> buf(size + 8, '#');
        ASN1_JerSink s;
        asn1_jer_begin(&s, buf.data(), size);
        print(&s);
        EXPECT_EQ(asn1_jer_end(&s), whole.size()) << size;
        for (std::size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], '#') << size << " " << i;
        // Size 0 has no room even for the NUL, and size - 1 would wrap around.
        if (size == 0) continue;
        const std::size_t kept = std::min(size - 1, whole.size());
        EXPECT_EQ(std::string(buf.data(), kept), whole.substr(0, kept)) << size;
        EXPECT_EQ(buf[kept], '\0') << size;
    }
    // a null buffer only counts
    ASN1_JerSink s;
    // The size claims 100 octets of room, yet nothing may be stored through the null pointer.
    asn1_jer_begin(&s, nullptr, 100);
    print(&s);
    EXPECT_EQ(asn1_jer_end(&s), whole.size());
}
