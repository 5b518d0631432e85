// OER preamble: the bitmap with the extension marker above the option bits, filled to
// whole octets, the extension length as a length determinant, the trace lines, the
// record setters and getters, the skip, and refusals (bound, width, truncated input).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "capture.h"
#include "oer.h"
#include "support.h"

namespace {

// ---- round trips -----------------------------------------------------------------

struct PreambleCase {
    const char *name;
    // Called on a zeroed record; the setters it runs decide the option count, the marker and the
    // length that the writer then sees.
    std::function<void(ASN1_Extension *)> set_up;
    // `noptions` and `ellipses` go to the reader as arguments, since the octets alone do not tell
    // how many bitmap bits are meant. They must agree with what `set_up` put in the record.
    uint32_t noptions;
    uint32_t ellipses;
    // The bitmap is left-aligned and filled with zero bits to whole octets; the length
    // determinant, if there is one, starts on the next octet.
    Bytes wire;
    // Counts bitmap and determinant bits but not the fill. Twelve options and a marker take 13
    // bits, and one length octet makes 21, though three octets (24 bits) are on the wire.
    uint16_t consumed;
    uint64_t value;  // in both records after the round trip (marker included)
};

// Option i of n sits at bit n-1-i of `value` and the marker at bit n. For option 2 of 5 with the
// marker, that is 4 + 32 = 0x24 in six bits; two fill bits shift it to 0x90 on the wire.
const PreambleCase preamble_cases[] = {
    {"five options, option 2", [](ASN1_Extension *e) { oer_set_ext_optional(e, 2, 1, 5); }, 5, 0, {0x20}, 5, 4},
    {"marker and length 257",
     [](ASN1_Extension *e) {
         // The marker must be set before the length, because oer_set_ext_ellipses puts the length
         // back to 0.
         oer_set_ext_ellipses(e);
         oer_set_ext_length(e, 257);
     },
     0,
     1,
     {0x80, 0x82, 0x01, 0x01},
     25,
     1},
    {"marker, length 257, five options",
     [](ASN1_Extension *e) {
         oer_set_ext_ellipses(e);
         oer_set_ext_length(e, 257);
         oer_set_ext_optional(e, 2, 1, 5);
     },
     5,
     1,
     {0x90, 0x82, 0x01, 0x01},
     30,
     0x24},
    {"eight options, no fill bits",
     [](ASN1_Extension *e) {
         oer_set_ext_optional(e, 0, 1, 8);
         oer_set_ext_optional(e, 7, 1, 8);
     },
     8,
     0,
     {0x81},
     8,
     0x81},
    {"twelve options and marker, two octets",
     [](ASN1_Extension *e) {
         // No separate marker call is needed: a length in range sets the marker too. The bitmap is
         // then 13 bits, 0x1801, and three fill bits make it c0 08.
         oer_set_ext_length(e, 3);
         oer_set_ext_optional(e, 0, 1, 12);
         oer_set_ext_optional(e, 11, 1, 12);
     },
     12,
     1,
     {0xc0, 0x08, 0x03},
     21,
     0x1801},
    {"forty options, marker at bit 40",
     [](ASN1_Extension *e) {
         // The 41-bit bitmap needs seven fill bits to reach six octets. Marker and option 0 are
         // the two top bits, hence the c0, and the length 3 follows in the seventh octet.
         oer_set_ext_length(e, 3);
         oer_set_ext_optional(e, 0, 1, 40);
     },
     40,
     1,
     {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03},
     49,
     (UINT64_C(1) << 40) | (UINT64_C(1) << 39)},
    {"sixty-three options and marker: 64 bits",
     [](ASN1_Extension *e) {
         // The widest bitmap that fits: the marker takes bit 63 and the options the 63 bits below,
         // so there is no fill. Eight octets and one length octet give 72 bits.
         oer_set_ext_length(e, 1);
         oer_set_ext_optional(e, 0, 1, 63);
         oer_set_ext_optional(e, 62, 1, 63);
     },
     63,
     1,
     {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x01},
     72,
     (UINT64_C(3) << 62) | 1},
    {"sixty-four options, no marker",
     [](ASN1_Extension *e) {
         oer_set_ext_optional(e, 0, 1, 64);
         oer_set_ext_optional(e, 63, 1, 64);
     },
     64,
     0,
     {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01},
     64,
     (UINT64_C(1) << 63) | 1},
    {"length 100: one octet",
     [](ASN1_Extension *e) {
         // Lengths up to 127 fit the short form, a single octet holding the value itself, so 100
         // is written as 64.
         oer_set_ext_length(e, 100);
         oer_set_ext_optional(e, 1, 1, 2);
     },
     2,
     1,
     {0xa0, 0x64},
     11,
     5},
    {"length 200: three octets",
     [](ASN1_Extension *e) { oer_set_ext_length(e, 200); },
     0,
     1,
     {0x80, 0x82, 0x00, 0xc8},
     25,
     1},
};

TEST(OerPreamble, WritesAndReadsBack) {
    for (const auto &c : preamble_cases) {
        SCOPED_TRACE(c.name);
        uint8_t buf[16];
        // 0xee differs from what the cases write next to the end of their output, so an octet
        // written past the expected wire shows up in the check of the one after it.
        std::memset(buf, 0xee, sizeof buf);
        ASN1_Stream enc, dec;
        oer_init_stream(&enc, buf, 8 * sizeof buf);
        // Both streams are bound to the same buffer with separate cursors, so the reader starts at
        // the first octet whatever the writer has consumed.
        oer_init_stream(&dec, buf, 8 * sizeof buf);
        ASN1_Extension in = {}, out = {};
        c.set_up(&in);
        oer_put_extension(&enc, &in);
        EXPECT_EQ(octets(buf, c.wire.size()), c.wire);
        EXPECT_EQ(buf[c.wire.size()], 0xee);
        EXPECT_EQ(enc.consumed, c.consumed);
        EXPECT_EQ(enc.ptr, buf + c.wire.size());
        EXPECT_EQ(enc.error, 0);
        EXPECT_EQ(in.value, c.value);  // the writer keeps the marker in the caller's record

        // The return value is the bitmap width in bits, options plus marker, without the length
        // determinant.
        EXPECT_EQ(oer_get_extension(&dec, &out, c.noptions, c.ellipses), c.noptions + c.ellipses);
        EXPECT_EQ(out.value, c.value);
        // Holds for the cases without options too: the reader leaves `options` alone there, and
        // both records started at zero.
        EXPECT_EQ(out.options, in.options);
        EXPECT_EQ(out.ellipses, in.ellipses);
        EXPECT_EQ(out.length, in.length);
        EXPECT_EQ(dec.consumed, c.consumed);
        // Reader and writer must stop at the same octet, or the field after the preamble would be
        // read out of step.
        EXPECT_EQ(dec.ptr, enc.ptr);
        EXPECT_EQ(dec.bit, 0);
        EXPECT_EQ(dec.error, 0);
    }
}

// The first write leaves the marker bit in `value`, so the second starts from 0x24 instead of 4.
// Setting the bit again must change nothing: a marker that was added or shifted in twice would
// alter the bitmap.
TEST(OerPreamble, WritingTwiceGivesTheSameOctets) {
    uint8_t a[4], b[4];
    ASN1_Stream s;
    ASN1_Extension e = {};
    oer_set_ext_length(&e, 257);
    oer_set_ext_optional(&e, 2, 1, 5);
    oer_init_stream(&s, a, 8 * sizeof a);
    oer_put_extension(&s, &e);
    oer_init_stream(&s, b, 8 * sizeof b);
    oer_put_extension(&s, &e);
    EXPECT_EQ(octets(a, 4), octets(b, 4));
    EXPECT_EQ(e.value, 0x24u);
}

TEST(OerPreamble, WriterWithoutMarkerDropsTheLength) {
    uint8_t buf[4];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream s;
    oer_init_stream(&s, buf, 8 * sizeof buf);
    ASN1_Extension e = {};
    // Stored directly, because oer_set_ext_length would also set the marker, and this case needs a
    // length without one.
    e.length = 300;
    oer_set_ext_optional(&e, 0, 1, 3);
    oer_put_extension(&s, &e);
    // The writer clears the length in the caller's own record, so the record matches the octets: a
    // three-bit bitmap 100, filled to 0x80, and nothing after it.
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(buf[0], 0x80);
    EXPECT_EQ(buf[1], 0xee);
    EXPECT_EQ(s.consumed, 3);
}

TEST(OerPreamble, MarkerWithLengthZeroWritesADeterminantOfZero) {
    // The reader of an extensible type reads a length after every bitmap, so the writer
    // puts one even for length 0: the fields after it stay in step.
    uint8_t buf[4];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    ASN1_Extension in = {}, out = {};
    // This setter is the way to get a marker with length 0, as oer_set_ext_length ignores a 0 and
    // leaves the marker unset.
    oer_set_ext_ellipses(&in);
    const std::string trace = traced(1, [&] { oer_put_extension(&enc, &in); });
    EXPECT_EQ(trace, "\tEXT_LEN = 0\n");
    // A value written straight after the preamble lands in the third octet, which shows that the
    // zero determinant took one of its own.
    oer_put_value(&enc, 0xab, 8);
    EXPECT_EQ(octets(buf, 3), (Bytes{0x80, 0x00, 0xab}));
    EXPECT_EQ(enc.consumed, 1 + 8 + 8);

    EXPECT_EQ(oer_get_extension(&dec, &out, 0, 1), 1u);
    EXPECT_EQ(out.ellipses, 1);
    EXPECT_EQ(out.length, 0);
    EXPECT_EQ(oer_get_value(&dec, 8), 0xabu);
    EXPECT_EQ(dec.error, 0);
}

TEST(OerPreamble, EmptyRecordWritesNothing) {
    uint8_t buf[2] = {0xee, 0xee};
    ASN1_Stream s;
    oer_init_stream(&s, buf, 16);
    ASN1_Extension e = {};
    // With neither options nor marker the bitmap is zero bits wide. The level 2 line is still
    // printed, but no octet is written and no error is set, whereas the reader refuses such a
    // preamble.
    const std::string trace = traced(2, [&] { oer_put_extension(&s, &e); });
    EXPECT_EQ(trace, "\tEXT_VALUE = 0 (0) << 0\n");
    EXPECT_EQ(buf[0], 0xee);
    EXPECT_EQ(s.consumed, 0);
    EXPECT_EQ(s.error, 0);
}

TEST(OerPreamble, ReadingAnEmptyPreambleIsRefused) {
    uint8_t buf[2] = {0xff, 0xff};
    for (uint32_t ellipses : {0u, 2u}) {  // only bit 0 of `ellipses` counts
        ASN1_Stream s;
        oer_init_stream(&s, buf, 16);
        ASN1_Extension e;
        // A non-zero pattern in the whole record makes a store of zero visible in the comparison
        // with the copy below.
        std::memset(&e, 0x11, sizeof e);
        const ASN1_Extension before = e;
        EXPECT_EQ(oer_get_extension(&s, &e, 0, ellipses), 0u);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.consumed, 0);
        EXPECT_EQ(std::memcmp(&e, &before, sizeof e), 0);
    }
}

TEST(OerPreamble, ReaderOfExtensibleTypeReadsLengthAfterMarkerZero) {
    const Bytes wire = {0x40, 0x05};  // marker 0, option 0 of 2 present, length 5
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 8 * wire.size());
    ASN1_Extension e = {};
    // The `ellipses` argument, not the marker bit read, decides whether a length follows. The top
    // three bits of 0x40 are 010, so `value` is 2 and the marker 0, yet the 05 is taken as the
    // length.
    EXPECT_EQ(oer_get_extension(&s, &e, 2, 1), 3u);
    EXPECT_EQ(e.ellipses, 0);
    EXPECT_EQ(e.value, 2u);
    EXPECT_EQ(e.length, 5);
    EXPECT_EQ(s.consumed, 3 + 8);
}

TEST(OerPreamble, ReaderLeavesFieldsItDoesNotOwn) {
    const Bytes wire = {0x80, 0x82, 0x01, 0x01};
    auto buf = exact(wire);
    ASN1_Stream s;
    // Not extensible: `ellipses` keeps what it held, `length` is 0.
    oer_init_stream(&s, buf.get(), 32);
    // The values preset here differ from what a read would store, so a field left alone can be
    // told from one that was written.
    ASN1_Extension e = {};
    e.ellipses = 7;
    e.length = 9;
    EXPECT_EQ(oer_get_extension(&s, &e, 3, 0), 3u);
    EXPECT_EQ(e.ellipses, 7);
    EXPECT_EQ(e.length, 0);
    EXPECT_EQ(e.value, 4u);  // 100 of 1000 0000
    EXPECT_EQ(e.options, 3);
    // No options: `options` keeps what it held.
    oer_init_stream(&s, buf.get(), 32);
    // The first read left 3 in `options`. The new value shows that a read with no options does not
    // reset it to 0.
    e.options = 42;
    EXPECT_EQ(oer_get_extension(&s, &e, 0, 1), 1u);
    EXPECT_EQ(e.options, 42);
    EXPECT_EQ(e.ellipses, 1);
    // This time a single marker bit is taken from the same 0x80, and the three octets after it are
    // the long-form length: 0x0101 is 257.
    EXPECT_EQ(e.length, 257);
}

// ---- traces ----------------------------------------------------------------------

TEST(OerPreamble, TraceLinesAtLevelTwo) {
    uint8_t buf[16] = {};
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    ASN1_Extension in = {}, out = {};
    oer_set_ext_ellipses(&in);
    oer_set_ext_length(&in, 257);
    oer_set_ext_optional(&in, 2, 1, 5);
    // The writer prints the value before the fill shift, 0x24. The reader prints the octets as
    // they came, before shifting back: 0x24 << 2 is 0x90, or 144.
    EXPECT_EQ(traced(2, [&] { oer_put_extension(&enc, &in); }), "\tEXT_VALUE = 24 (36) << 2\n\tEXT_LEN = 257\n");
    EXPECT_EQ(traced(2, [&] { oer_get_extension(&dec, &out, 5, 1); }),
              "\tEXT_VALUE = 90 (144) >> 2\n\tEXT_LEN = 257\n");
}

TEST(OerPreamble, TraceLinesAtOtherLevels) {
    // Level 2 adds the bitmap line, but level 3 does not keep it: at 1 and 3 the length line
    // stands alone. The levels are not cumulative.
    for (uint8_t level : {uint8_t{1}, uint8_t{3}}) {
        SCOPED_TRACE(level);
        uint8_t buf[16] = {};
        ASN1_Stream enc, dec;
        oer_init_stream(&enc, buf, 8 * sizeof buf);
        oer_init_stream(&dec, buf, 8 * sizeof buf);
        ASN1_Extension in = {}, out = {};
        oer_set_ext_length(&in, 257);
        EXPECT_EQ(traced(level, [&] { oer_put_extension(&enc, &in); }), "\tEXT_LEN = 257\n");
        EXPECT_EQ(traced(level, [&] { oer_get_extension(&dec, &out, 0, 1); }), "\tEXT_LEN = 257\n");
    }
    uint8_t buf[16] = {};
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    ASN1_Extension in = {}, out = {};
    oer_set_ext_length(&in, 257);
    EXPECT_EQ(traced(0, [&] { oer_put_extension(&enc, &in); }), "");
    EXPECT_EQ(traced(0, [&] { oer_get_extension(&dec, &out, 0, 1); }), "");
}

TEST(OerPreamble, TraceShowsTheWholeValueAsSigned) {
    // 64 options with option 0 present: the top bit prints negative in the signed field.
    uint8_t buf[16] = {};
    ASN1_Stream enc, dec;
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    ASN1_Extension in = {}, out = {};
    oer_set_ext_optional(&in, 0, 1, 64);
    // A 64-bit bitmap has no fill, so the shift is 0 and writer and reader print the same number.
    EXPECT_EQ(traced(2, [&] { oer_put_extension(&enc, &in); }),
              "\tEXT_VALUE = 8000000000000000 (-9223372036854775808) << 0\n");
    EXPECT_EQ(traced(2, [&] { oer_get_extension(&dec, &out, 64, 0); }),
              "\tEXT_VALUE = 8000000000000000 (-9223372036854775808) >> 0\n");
}

// ---- refusals --------------------------------------------------------------------

TEST(OerPreamble, BoundRefusesTheBitmapAndTheLengthStillFollows) {
    // max 4: the six-bit bitmap is refused, the length determinant is written anyway at
    // the start of the buffer when it fits in the bound buffer (one octet here): 05 does,
    // 82 01 01 does not and is refused too.
    uint8_t buf[4];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream s;
    // A bitmap is accepted only if the bits consumed plus its width stay below `max`, and 0 + 6 <
    // 4 fails. The determinant is held to the whole octets of the bound buffer instead.
    oer_init_stream(&s, buf, 4);
    ASN1_Extension e = {};
    oer_set_ext_length(&e, 5);
    oer_set_ext_optional(&e, 2, 1, 5);
    oer_put_extension(&s, &e);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(octets(buf, 4), (Bytes{0x05, 0xee, 0xee, 0xee}));
    // Just the determinant's 8 bits are counted. That is more than `max`, since the determinant is
    // not measured against it.
    EXPECT_EQ(s.consumed, 8);

    // Binding again puts the cursor back to the start. The record keeps its option and marker, so
    // only the length differs from the first half.
    oer_init_stream(&s, buf, 4);
    std::memset(buf, 0xee, sizeof buf);
    oer_set_ext_length(&e, 257);
    oer_put_extension(&s, &e);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(octets(buf, 4), (Bytes{0xee, 0xee, 0xee, 0xee}));
    EXPECT_EQ(s.consumed, 0);
}

TEST(OerPreamble, ReaderGoesOnAfterARefusedBitmap) {
    // max 6 refuses the six-bit bitmap; the length is then read at the unchanged cursor.
    const Bytes wire = {0x05};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 6);
    ASN1_Extension e;
    std::memset(&e, 0x33, sizeof e);
    // The refused bitmap reads as 0 and is traced as such. The marker is therefore 0, but the
    // length is still read because the type was declared extensible, and the full width of 6 is
    // returned.
    std::string trace = traced(2, [&] { EXPECT_EQ(oer_get_extension(&s, &e, 5, 1), 6u); });
    EXPECT_EQ(trace, "\tEXT_VALUE = 0 (0) >> 2\n\tEXT_LEN = 5\n");
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(e.value, 0u);
    EXPECT_EQ(e.ellipses, 0);
    EXPECT_EQ(e.options, 5);
    EXPECT_EQ(e.length, 5);
    EXPECT_EQ(s.consumed, 8);
}

TEST(OerPreamble, BitmapWiderThan64BitsIsRefused) {
    // 64 options and a marker: 65 bits. No bitmap, error set, the length still written.
    uint8_t buf[12];
    std::memset(buf, 0xee, sizeof buf);
    ASN1_Stream enc;
    // 96 bits leave room for 65, so it is the width that causes the refusal here and not the
    // bound.
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    ASN1_Extension in = {};
    oer_set_ext_length(&in, 3);
    oer_set_ext_optional(&in, 0, 1, 64);
    oer_put_extension(&enc, &in);
    EXPECT_EQ(enc.error, 1);
    EXPECT_EQ(in.value, UINT64_C(1) << 63);  // no marker bit: it has no place
    EXPECT_EQ(buf[0], 0x03);
    EXPECT_EQ(buf[1], 0xee);
    EXPECT_EQ(enc.consumed, 8);

    // Reading 64 options and a marker: nothing read for the bitmap, the length is.
    ASN1_Stream dec;
    // The buffer still begins with the 03 the writer left, which is the length the reader finds
    // once it has given up on the bitmap.
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    ASN1_Extension out = {};
    EXPECT_EQ(oer_get_extension(&dec, &out, 64, 1), 65u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(out.value, 0u);
    EXPECT_EQ(out.ellipses, 0);
    EXPECT_EQ(out.options, 64);
    EXPECT_EQ(out.length, 3);
    EXPECT_EQ(dec.consumed, 8);

    // Far wider, not extensible: nothing moves at all.
    oer_init_stream(&dec, buf, 8 * sizeof buf);
    out = ASN1_Extension{};
    EXPECT_EQ(oer_get_extension(&dec, &out, 200, 0), 200u);
    EXPECT_EQ(dec.error, 1);
    EXPECT_EQ(dec.consumed, 0);
    // The option count asked for is stored even though no bitmap was read.
    EXPECT_EQ(out.options, 200);
    EXPECT_EQ(out.value, 0u);

    // An options count above 64 on the writing side, set directly.
    oer_init_stream(&enc, buf, 8 * sizeof buf);
    ASN1_Extension wide = {};
    wide.options = 100;
    wide.value = ~UINT64_C(0);
    // Without a marker there is no determinant to fall back on, so the refusal leaves the cursor
    // where it was.
    oer_put_extension(&enc, &wide);
    EXPECT_EQ(enc.error, 1);
    EXPECT_EQ(enc.consumed, 0);
}

TEST(OerPreamble, TruncatedLengthAfterTheBitmap) {
    struct Case {
        const char *name;
        Bytes wire;
    };
    const Case cases[] = {
        {"no length octet", {0x80}},
        {"count runs past the end", {0x80, 0x84, 0x01}},
        {"count 127 at the last octet", {0x80, 0xff}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto buf = exact(c.wire);
        ASN1_Stream s;
        oer_init_stream(&s, buf.get(), 8 * c.wire.size());
        ASN1_Extension e = {};
        // Starting from 99 shows that the 0 checked below is stored by the reader and not left
        // over.
        e.length = 99;
        EXPECT_EQ(oer_get_extension(&s, &e, 0, 1), 1u);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(e.ellipses, 1);
        EXPECT_EQ(e.length, 0);  // the reader stores a length whatever happens
        // The marker octet stays consumed, but a truncated determinant moves nothing, even where
        // its first octet could be read.
        EXPECT_EQ(s.ptr, buf.get() + 1);
        EXPECT_EQ(s.consumed, 1);
    }
}

TEST(OerPreamble, TruncatedBitmap) {
    // After a 1-bit field, twelve options pass the bound test (1 + 12 < 16) but need
    // two octets where one is left.
    const Bytes wire = {0x01, 0xc0};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 16);
    // A one-bit value takes a whole octet, with the bit at its low end (0x01 reads as 1), unlike
    // the left-aligned bitmap. `ptr` moves one octet while `consumed` grows by 1.
    ASSERT_EQ(oer_get_value(&s, 1), 1u);
    ASN1_Extension e = {};
    EXPECT_EQ(oer_get_extension(&s, &e, 12, 0), 12u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(e.value, 0u);
    EXPECT_EQ(e.options, 12);
    EXPECT_EQ(s.consumed, 1);
    EXPECT_EQ(s.ptr, buf.get() + 1);
}

// ---- extension length alone ------------------------------------------------------

TEST(OerExtLength, ReadsADeterminantWhenTheMarkerIsSet) {
    const Bytes wire = {0x82, 0x01, 0x01, 0x81, 0x07};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 40);
    ASN1_Extension e = {};
    // Here the marker in the record decides whether a length is read; oer_get_extension goes by
    // its argument.
    EXPECT_EQ(oer_get_ext_length(&s, &e), 0u);  // no marker: nothing read
    EXPECT_EQ(s.consumed, 0);
    e.ellipses = 1;
    EXPECT_EQ(oer_get_ext_length(&s, &e), 257u);
    EXPECT_EQ(e.length, 257);
    // 81 07 spends a count octet on a value that the short form could hold, and it is accepted all
    // the same.
    EXPECT_EQ(oer_get_ext_length(&s, &e), 7u);  // any long form
    // 24 + 16 bits reach `max` exactly. Determinants may fill the bound buffer to its end.
    EXPECT_EQ(s.consumed, 40);
    EXPECT_EQ(oer_get_ext_length(nullptr, &e), 0u);
    EXPECT_EQ(oer_get_ext_length(&s, nullptr), 0u);
}

TEST(OerExtLength, KeepsTheLengthWhenTheDeterminantIsTruncated) {
    const Bytes wire = {0x82, 0x01};
    auto buf = exact(wire);
    ASN1_Stream s;
    oer_init_stream(&s, buf.get(), 16);
    ASN1_Extension e = {};
    e.ellipses = 1;
    e.length = 33;
    // Called alone, a failed read returns 0 but leaves the old length in the record, whereas
    // oer_get_extension stores 0 on the same failure.
    EXPECT_EQ(oer_get_ext_length(&s, &e), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(e.length, 33);
    EXPECT_EQ(s.consumed, 0);
}

// ---- setters and getters (as for UPER) ---------------------------------------------

TEST(OerExtRecord, SetOptionalFixesTheCountOnTheFirstCall) {
    ASN1_Extension e = {};
    oer_set_ext_optional(&e, 2, 1, 5);
    EXPECT_EQ(e.options, 5);
    EXPECT_EQ(e.value, 4u);
    // The bit is placed by the stored count of 5, so option 4 is bit 0 and 4 becomes 5. With the 9
    // passed here it would have been bit 4.
    oer_set_ext_optional(&e, 4, 1, 9);  // `nbits` ignored now
    EXPECT_EQ(e.options, 5);
    EXPECT_EQ(e.value, 5u);
    oer_set_ext_optional(&e, 5, 1, 9);  // out of range
    EXPECT_EQ(e.value, 5u);
    oer_set_ext_optional(&e, 2, 0, 5);  // clears
    EXPECT_EQ(e.value, 1u);
    oer_set_ext_optional(nullptr, 0, 1, 5);

    // The top option of 32 and of 64 needs a 64-bit shift: bits 31 and 63 must come out without
    // sign extension or loss.
    ASN1_Extension w32 = {}, w64 = {};
    oer_set_ext_optional(&w32, 0, 1, 32);
    oer_set_ext_optional(&w64, 0, 1, 64);
    EXPECT_EQ(w32.value, UINT64_C(0x80000000));
    EXPECT_EQ(w64.value, UINT64_C(1) << 63);
    ASN1_Extension w200 = {};
    // Option 0 of 200 would be bit 199, which `value` does not have, while option 199 is bit 0 and
    // is set. The count is recorded either way.
    oer_set_ext_optional(&w200, 0, 1, 200);  // beyond the 64-bit bitmap: nothing
    oer_set_ext_optional(&w200, 199, 1, 200);
    EXPECT_EQ(w200.options, 200);
    EXPECT_EQ(w200.value, 1u);
}

TEST(OerExtRecord, EllipsesAndLengthSetters) {
    ASN1_Extension e = {};
    // Lengths outside 1 to 32767 are ignored entirely: neither the length nor the marker changes.
    oer_set_ext_length(&e, 0);
    oer_set_ext_length(&e, 32768);
    EXPECT_EQ(e.ellipses, 0);
    EXPECT_EQ(e.length, 0);
    oer_set_ext_length(&e, 32767);
    EXPECT_EQ(e.ellipses, 1);
    EXPECT_EQ(e.length, 32767);
    oer_set_ext_ellipses(&e);  // resets the length
    EXPECT_EQ(e.ellipses, 1);
    EXPECT_EQ(e.length, 0);
    oer_set_ext_ellipses(nullptr);
    oer_set_ext_length(nullptr, 5);
}

TEST(OerExtRecord, Getters) {
    ASN1_Extension e = {};
    oer_set_ext_optional(&e, 2, 1, 5);
    // A present option reads as its weight in the bitmap, not as 1: option 2 of 5 is bit 2, so 4.
    // Callers should test for non-zero.
    EXPECT_EQ(oer_get_ext_optional(&e, 2), 4u);
    for (uint32_t i : {0u, 1u, 3u, 4u, 5u, 100u}) EXPECT_EQ(oer_get_ext_optional(&e, i), 0u) << i;
    EXPECT_EQ(oer_get_ext_optional(nullptr, 0), 0u);
    EXPECT_EQ(oer_get_ext_ellipses(&e), 0u);
    e.ellipses = 1;
    EXPECT_EQ(oer_get_ext_ellipses(&e), 1u);
    EXPECT_EQ(oer_get_ext_ellipses(nullptr), 0u);

    // A present field whose weight does not fit 32 bits reads 0xffffffff.
    ASN1_Extension w = {};
    oer_set_ext_optional(&w, 0, 1, 40);
    oer_set_ext_optional(&w, 8, 1, 40);
    // Option 0 of 40 weighs 2^39, so the result is capped and still non-zero. Option 8 weighs
    // 2^31, the largest weight that fits.
    EXPECT_EQ(oer_get_ext_optional(&w, 0), 0xffffffffu);
    EXPECT_EQ(oer_get_ext_optional(&w, 1), 0u);
    EXPECT_EQ(oer_get_ext_optional(&w, 8), 0x80000000u);
}

TEST(OerExtSkip, MovesByLengthBitsAndTheNextFieldGoesOnAtPtr) {
    uint8_t buf[64] = {};
    buf[4 + 32] = 0x5a;
    ASN1_Stream s;
    oer_init_stream(&s, buf, 8 * sizeof buf);
    ASN1_Extension e = {};
    e.ellipses = 1;
    e.length = 257;
    // Places the cursor where a marker octet and a three-octet length would leave it: four octets
    // on, with 1 + 24 bits consumed.
    s.ptr = buf + 4;
    s.consumed = 25;
    // The length counts bits here: 257 is 32 octets and one bit, so `ptr` moves by 32, `bit`
    // becomes 1, and `consumed` goes from 25 to 282.
    EXPECT_EQ(oer_get_ext_skip(&s, &e), 257u);
    EXPECT_EQ(s.ptr, buf + 4 + 32);
    EXPECT_EQ(s.bit, 1);
    EXPECT_EQ(s.consumed, 282);
    EXPECT_EQ(oer_get_value(&s, 8), 0x5au);  // OER fields ignore `bit`

    e.length = 0;
    EXPECT_EQ(oer_get_ext_skip(&s, &e), 0u);
    EXPECT_EQ(oer_get_ext_skip(nullptr, &e), 0u);
    EXPECT_EQ(oer_get_ext_skip(&s, nullptr), 0u);
}

TEST(OerExtSkip, RefusesToCarryConsumedPast65535) {
    uint8_t buf[16] = {};
    ASN1_Stream s;
    oer_init_stream(&s, buf, 65535);
    s.consumed = 65000;
    ASN1_Extension e = {};
    // The marker is not set, so the skip goes by the length alone. 65000 + 536 is 65536, one more
    // than the 16-bit `consumed` can hold; it would wrap to 0, so the call is refused and the
    // cursor stays put.
    e.length = 536;
    EXPECT_EQ(oer_get_ext_skip(&s, &e), 0u);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(s.consumed, 65000);
    EXPECT_EQ(s.ptr, buf);
    e.length = 535;  // up to 65535 exactly
    EXPECT_EQ(oer_get_ext_skip(&s, &e), 535u);
    EXPECT_EQ(s.consumed, 65535);
}

}  // namespace
