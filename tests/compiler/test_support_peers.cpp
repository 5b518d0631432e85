// test_support_peers.cpp - the support and JER sections generated for the peer-vector schemas
// (tests/data/x691/types.asn; tests/data/interop/types.asn is compiled in for its warnings):
// range checks at the edges of every C integer type, and the JSON of the widest numbers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Interop.h"
#include "X691Vectors.h"

// Each case pairs a value at or next to a bound with the verdict it must get; the second half runs
// the same kind of checks through a whole record, where the error also names the member.
TEST(SupportPeers, RangesAtTheEdgesOfTheirCTypes) {
    struct Case {
        const char *what;
        std::function<ASN1_Refusal(ASN1_Error *)> check;
        bool ok;
        const char *text;  // when refused
    };
    // The closure keeps its own copy of v, so the address handed to f is still valid when the loop
    // below runs the case.
    auto u64 = [](ASN1_Refusal (*f)(const uint64_t *, ASN1_Error *), uint64_t v) {
        return [f, v](ASN1_Error *e) { return f(&v, e); };
    };
    auto i64 = [](ASN1_Refusal (*f)(const int64_t *, ASN1_Error *), int64_t v) {
        return [f, v](ASN1_Error *e) { return f(&v, e); };
    };
    // 9223372036854775808 is 2^63, one above INT64_MAX, so the unsigned rows go wrong if a bound
    // or value is compared or printed as signed. A side without a bound prints as MIN or MAX, and
    // there the extreme of the C type must pass.
    const std::vector<Case> cases = {
        {"UIntHigh low", u64(X691Vectors_UIntHigh_check, 9223372036854775808ULL), true, ""},
        {"UIntHigh below", u64(X691Vectors_UIntHigh_check, 9223372036854775807ULL), false,
         "9223372036854775807 outside 9223372036854775808..18446744073709551615"},
        {"UIntHigh top", u64(X691Vectors_UIntHigh_check, UINT64_MAX), true, ""},
        {"Int63m zero", u64(X691Vectors_Int63m_check, 0), false, "0 outside 1..9223372036854775807"},
        {"Int63m above", u64(X691Vectors_Int63m_check, 9223372036854775808ULL), false,
         "9223372036854775808 outside 1..9223372036854775807"},
        {"SemiTop", u64(X691Vectors_SemiTop_check, 9223372036854775807ULL), false,
         "9223372036854775807 outside 9223372036854775808..MAX"},
        {"SemiNeg low", i64(X691Vectors_SemiNeg_check, -5), true, ""},
        {"SemiNeg below", i64(X691Vectors_SemiNeg_check, -6), false, "-6 outside -5..MAX"},
        {"SemiNeg top", i64(X691Vectors_SemiNeg_check, INT64_MAX), true, ""},
        {"UncMax", i64(X691Vectors_UncMax_check, 6), false, "6 outside MIN..5"},
        {"UncMax bottom", i64(X691Vectors_UncMax_check, INT64_MIN), true, ""},
        {"Int64 extremes", i64(X691Vectors_Int64_check, INT64_MIN), true, ""},
    };
    for (const Case &c : cases) {
        ASN1_Error err;
        asn1_error_clear(&err);
        EXPECT_EQ(c.check(&err) == ASN1_ACCEPTED, c.ok) << c.what;
        // An accepted case has no message to compare; its empty text is only a filler.
        if (!c.ok) {
            EXPECT_STREQ(err.text, c.text) << c.what;
        }
    }

    X691Vectors_Ints v;
    X691Vectors_Ints_init(&v);
    v.off = 1000;
    v.one = 5;
    v.neg = -7;
    // 65536 is the top of 0..65536 and takes 17 bits, so a 16-bit member would wrap it to 0.
    v.u17 = 65536;
    v.u62 = 4611686018427387903ULL;
    ASN1_Error err;
    EXPECT_EQ(X691Vectors_Ints_check(&v, &err), ASN1_ACCEPTED);
    v.u17 = 65537;
    EXPECT_EQ(X691Vectors_Ints_check(&v, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "u17");
    EXPECT_STREQ(err.text, "65537 outside 0..65536");
    // Back in range, so that one is the member the next check must name; err still holds the u17
    // refusal and has to be overwritten.
    v.u17 = 0;
    v.one = 4;
    EXPECT_EQ(X691Vectors_Ints_check(&v, &err), ASN1_CONSTRAINT);
    EXPECT_STREQ(err.path, "one");
}

TEST(SupportPeers, WidestNumbersInJson) {
    char buf[64];
    const X691Vectors_UInt64 top = UINT64_MAX;
    // The result counts characters without the terminating null: 20 digits here.
    EXPECT_EQ(X691Vectors_UInt64_print_jer(&top, buf, sizeof buf), 20u);
    EXPECT_STREQ(buf, "18446744073709551615");
    const X691Vectors_Int64 bottom = INT64_MIN;
    X691Vectors_Int64_print_jer(&bottom, buf, sizeof buf);
    EXPECT_STREQ(buf, "-9223372036854775808");
    X691Vectors_Ints v;
    // Zeroing instead of calling the init function fixes the members not set below at 0, as the
    // expected text has them.
    std::memset(&v, 0, sizeof v);
    v.s8 = -128;
    v.s40 = -549755813888LL;
    // A null buffer of size 0 only measures the text; the extra octet is for the terminator, and v
    // must stay unchanged until the second call.
    std::vector<char> text(X691Vectors_Ints_print_jer(&v, nullptr, 0) + 1);
    X691Vectors_Ints_print_jer(&v, text.data(), text.size());
    EXPECT_EQ(std::string(text.data()),
              "{\"u1\":0,\"u8\":0,\"s8\":-128,\"r3\":0,\"off\":0,\"one\":0,\"neg\":0,\"u16\":0,\"u17\":0,\"u32\":0,"
              "\"s32\":0,\"r40\":0,\"s40\":-549755813888,\"u62\":0}");
}
