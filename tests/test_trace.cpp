// Tests of the trace switch and of the exact trace lines of the UPER bit primitives.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <libasn1/uper.h>
#include "capture.h"

namespace {

// The first check holds only while the level is still 0, so a test that raises the level must put
// it back. The loop then covers the levels with a meaning of their own, 1 and 2, and values up to
// 255, which must be stored without clamping or masking.
TEST(TraceSwitch, StoresEveryValueUnchanged) {
    EXPECT_EQ(_asn1_debug_on_, 0) << "silent at start";
    for (int v : {0, 1, 2, 3, 7, 128, 254, 255}) {
        asn1_set_debug(static_cast<uint8_t>(v));
        EXPECT_EQ(_asn1_debug_on_, v);
    }
    // Leaves tracing silent, so that tests run later in the same process do not print.
    asn1_set_debug(0);
}

// Runs the setter while level 2 is already on, so a trace point inside it would show up in the
// captured text.
TEST(TraceSwitch, SetterPrintsNothing) {
    EXPECT_EQ(traced(2, [] { asn1_set_debug(2); }), "");
}

// A scenario and its expected output at levels 0, 1, 2 and 3. Level 3 must print
// exactly what level 1 prints, and so must 255.
struct TraceCase {
    // Becomes part of the test's name through the generator lambda of each suite, so googletest
    // needs it unique within the suite and made of letters, digits and underscores only.
    const char *name;
    // Called five times by PrintsExactly, so it must build its buffers and streams inside the
    // call; state kept between calls would shift the offsets in the later traces.
    std::function<void()> run;
    std::string basic;     // level 1
    // Written out in full, not as an addition to `basic`: at level 2 the stream bit calls put a
    // detail prefix on the same line, and the byte-run calls print a line that level 1 lacks
    // altogether.
    std::string detailed;  // level 2
};

// Cases show by name in test listings.
void PrintTo(const TraceCase &c, std::ostream *os) { *os << c.name; }

// The fixture holds no state. Both suites below, Stream and Direct, feed the same test body
// through it.
class TraceLevels : public ::testing::TestWithParam<TraceCase> {};

// Compares whole strings, so a change of spacing, order or line ends fails as surely as a wrong
// number.
TEST_P(TraceLevels, PrintsExactly) {
    const TraceCase &c = GetParam();
    EXPECT_EQ(traced(0, c.run), "");
    EXPECT_EQ(traced(1, c.run), c.basic);
    EXPECT_EQ(traced(2, c.run), c.detailed);
    // Level 3 falling back to the basic text shows that detail belongs to the value 2 alone. A
    // test for "2 or more" would print detail at 3 and 255, and so would a test of bit 1, which
    // both values have set.
    EXPECT_EQ(traced(3, c.run), c.basic);
    EXPECT_EQ(traced(255, c.run), c.basic);
}

// A direct operation prints one BIT_OFFSET line at level 2, before its level-1 lines.
TraceCase direct_case(const char *name, std::function<void()> run, const std::string &offset_line,
                      const std::string &lines) {
    // The offset line goes to `detailed` only, once in front of all the lines, which therefore
    // must not contain it themselves. A case without an offset line builds its TraceCase directly,
    // as the last one of the Direct suite does.
    return TraceCase{name, std::move(run), lines, offset_line + lines};
}

// Each scenario binds its own fresh buffer, so it can run once per level.
struct Fresh {
    // 188 octets are 1504 bits, the smallest whole number of octets that covers 1500. A larger
    // `max` passed to the constructor needs a larger array.
    uint8_t buf[188];  // room for the bound of 1500 bits
    // Bound to this object's own `buf`, so a copied Fresh would have a stream that still works on
    // the first object's octets. The scenarios keep each one as a local and never copy it.
    ASN1_Stream s;
    // `init` is copied to the front of a zeroed buffer, so whatever lies behind it reads as 0
    // bits. Its length is not checked and must stay within 188 octets. `max` is the bound in bits,
    // not octets.
    explicit Fresh(std::vector<uint8_t> init = {}, uint32_t max = 1500) : buf{}, s{} {
        // An empty vector may give a null data pointer, which memcpy must not get even for a size
        // of 0.
        if (!init.empty()) std::memcpy(buf, init.data(), init.size());
        uper_init_stream(&s, buf, max);
    }
};

const uint64_t kOnes = ~UINT64_C(0);

// In the stream lines, sbit and ebit are the bit offsets within an octet before and after the
// call. The number in parentheses after nbits is (sbit + nbits) / 8 + 1, and the shift at the end
// of a PUT_BITS line is 8 - ebit. For example, 64 bits from sbit 3 give ebit 3 and 67 / 8 + 1 = 9.
INSTANTIATE_TEST_SUITE_P(
    Stream, TraceLevels,
    ::testing::Values(TraceCase{"put_five_then_one",
                                [] {
                                    Fresh f;
                                    // Five bits from offset 0 end at 5, hence the shift 8 - 5 = 3.
                                    // The next single bit ends at 6 and shows a shift of 2.
                                    uper_put_bits_stream(&f.s, 4, 5);
                                    uper_put_bits_stream(&f.s, 1, 1);
                                },
                                "\tPUT_BITS = 00000004 (4) = 4 << 3\n"
                                "\tPUT_BITS = 00000001 (1) = 1 << 2\n",
                                "\tPUT_BITS_DETAIL = sbit=0, ebit=5, nbits=5 (1) \tPUT_BITS = 00000004 (4) = 4 << 3\n"
                                "\tPUT_BITS_DETAIL = sbit=5, ebit=6, nbits=1 (1) \tPUT_BITS = 00000001 (1) = 1 << 2\n"},
                      TraceCase{"put_bytes_after_six_bits",
                                [] {
                                    Fresh f;
                                    const uint8_t run[3] = {1, 2, 3};
                                    uper_put_bits_stream(&f.s, 4, 5);
                                    uper_put_bits_stream(&f.s, 1, 1);
                                    // Whole octets leave the bit offset at 6, so sbit and ebit
                                    // agree. The line says nbits=8 whatever the count, and level 1
                                    // has no line for a byte run.
                                    uper_put_bytes_stream(&f.s, run, 3);
                                    // A count of 0 still prints, and its line is the same as that
                                    // of the three octets before it.
                                    uper_put_bytes_stream(&f.s, run, 0);
                                },
                                "\tPUT_BITS = 00000004 (4) = 4 << 3\n"
                                "\tPUT_BITS = 00000001 (1) = 1 << 2\n",
                                "\tPUT_BITS_DETAIL = sbit=0, ebit=5, nbits=5 (1) \tPUT_BITS = 00000004 (4) = 4 << 3\n"
                                "\tPUT_BITS_DETAIL = sbit=5, ebit=6, nbits=1 (1) \tPUT_BITS = 00000001 (1) = 1 << 2\n"
                                "\tPUT_BYTES_DETAIL = sbit=6, ebit=6, nbits=8 (2)\n"
                                "\tPUT_BYTES_DETAIL = sbit=6, ebit=6, nbits=8 (2)\n"},
                      TraceCase{"get_bytes",
                                [] {
                                    Fresh f({0xb3, 0xa5, 0x5a, 0x01});
                                    uint8_t out[2];
                                    uper_get_bytes_stream(&f.s, out, 1);
                                    // The cursor is at the second octet, 0xa5 = 1010 0101, whose
                                    // first three bits are 101 = 5. The two octets read next start
                                    // at offset 3 and end at bit 27 of the 32 supplied.
                                    uper_get_bits_stream(&f.s, 3);
                                    uper_get_bytes_stream(&f.s, out, 2);
                                    uper_get_bytes_stream(&f.s, out, 0);
                                },
                                "\tGET_BITS = 00000005 (5)\n",
                                "\tGET_BYTES_DETAIL = sbit=0, ebit=0, nbits=8 (2)\n"
                                "\tGET_BITS_DETAIL = sbit=0, ebit=3, nbits=3 (1) \tGET_BITS = 00000005 (5)\n"
                                "\tGET_BYTES_DETAIL = sbit=3, ebit=3, nbits=8 (2)\n"
                                "\tGET_BYTES_DETAIL = sbit=3, ebit=3, nbits=8 (2)\n"},
                      TraceCase{"get_five",
                                [] {
                                    // 0x24 is 0010 0100, so the first five bits are 00100 = 4.
                                    Fresh f({0x24});
                                    uper_get_bits_stream(&f.s, 5);
                                },
                                "\tGET_BITS = 00000004 (4)\n",
                                "\tGET_BITS_DETAIL = sbit=0, ebit=5, nbits=5 (1) \tGET_BITS = 00000004 (4)\n"},
                      TraceCase{"put_sixty_four_ones",
                                [] {
                                    Fresh f;
                                    // The field ends on an octet boundary, so ebit is 0 and the
                                    // shift reads 8, not 0. The decimal form is signed, which
                                    // turns 64 ones into -1.
                                    uper_put_bits_stream(&f.s, kOnes, 64);
                                },
                                "\tPUT_BITS = ffffffffffffffff (-1) = ffffffffffffffff << 8\n",
                                "\tPUT_BITS_DETAIL = sbit=0, ebit=0, nbits=64 (9) "
                                "\tPUT_BITS = ffffffffffffffff (-1) = ffffffffffffffff << 8\n"},
                      TraceCase{"nine_octet_fields",
                                [] {
                                    // Three zero bits, then 5 + 7 * 8 + 3 = 64 ones, so the 64-bit
                                    // field is spread over nine octets.
                                    Fresh f({0x1f, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xe0});
                                    uper_get_bits_stream(&f.s, 3);
                                    uper_get_bits_stream(&f.s, 64);
                                    Fresh g;
                                    // Seven bits first, so that the 64-bit field starts on the
                                    // last bit of an octet and also touches nine: 1 + 7 * 8 + 7
                                    // bits.
                                    uper_put_bits_stream(&g.s, 0, 7);
                                    uper_put_bits_stream(&g.s, 0x8000000000000000, 64);
                                },
                                "\tGET_BITS = 00000000 (0)\n"
                                "\tGET_BITS = ffffffffffffffff (-1)\n"
                                "\tPUT_BITS = 00000000 (0) = 0 << 1\n"
                                "\tPUT_BITS = 8000000000000000 (-9223372036854775808) = 8000000000000000 << 1\n",
                                "\tGET_BITS_DETAIL = sbit=0, ebit=3, nbits=3 (1) \tGET_BITS = 00000000 (0)\n"
                                "\tGET_BITS_DETAIL = sbit=3, ebit=3, nbits=64 (9) \tGET_BITS = ffffffffffffffff (-1)\n"
                                "\tPUT_BITS_DETAIL = sbit=0, ebit=7, nbits=7 (1) \tPUT_BITS = 00000000 (0) = 0 << 1\n"
                                "\tPUT_BITS_DETAIL = sbit=7, ebit=7, nbits=64 (9) "
                                "\tPUT_BITS = 8000000000000000 (-9223372036854775808) = 8000000000000000 << 1\n"},
                      TraceCase{
                          "put_shows_value_as_passed",
                          [] {
                              Fresh f;
                              uper_put_bits_stream(&f.s, 0, 5);
                              // The trace shows ff although the field has only three bits. It ends
                              // at 5 + 3 = 8, so ebit is 0 and the shift 8.
                              uper_put_bits_stream(&f.s, 0xff, 3);
                              // A width of 0 prints a line here, unlike in the direct operations.
                              // The value needs nine hex digits, which shows that eight is a
                              // minimum width and nothing is cut off.
                              uper_put_bits_stream(&f.s, 0x123456789, 0);
                          },
                          "\tPUT_BITS = 00000000 (0) = 0 << 3\n"
                          "\tPUT_BITS = 000000ff (255) = ff << 8\n"
                          "\tPUT_BITS = 123456789 (4886718345) = 123456789 << 8\n",
                          "\tPUT_BITS_DETAIL = sbit=0, ebit=5, nbits=5 (1) \tPUT_BITS = 00000000 (0) = 0 << 3\n"
                          "\tPUT_BITS_DETAIL = sbit=5, ebit=0, nbits=3 (2) \tPUT_BITS = 000000ff (255) = ff << 8\n"
                          "\tPUT_BITS_DETAIL = sbit=0, ebit=0, nbits=0 (1) "
                          "\tPUT_BITS = 123456789 (4886718345) = 123456789 << 8\n"},
                      TraceCase{"reverse_shows_field_before_reversal",
                                [] {
                                    Fresh f({0xb3});
                                    // The expected text has b3, the octet as it lies in the
                                    // buffer, under the same GET_BITS label as a plain read.
                                    uper_get_bits_stream_reverse(&f.s, 8);
                                },
                                "\tGET_BITS = 000000b3 (179)\n",
                                "\tGET_BITS_DETAIL = sbit=0, ebit=0, nbits=8 (2) \tGET_BITS = 000000b3 (179)\n"},
                      TraceCase{"refusals_print_nothing",
                                [] {
                                    Fresh f({}, 16);
                                    uint8_t run[2] = {1, 2};
                                    // Ending exactly on the bound is already refused: 0 + 16 is
                                    // not below 16.
                                    uper_put_bits_stream(&f.s, 1, 16);
                                    uper_put_bytes_stream(&f.s, run, 2);
                                    uper_get_bits_stream(&f.s, 16);
                                    uper_get_bits_stream_reverse(&f.s, 20);
                                    uper_get_bytes_stream(&f.s, run, 2);
                                    // The only call here that goes through, as 0 + 8 stays below
                                    // 16. Its sbit=0 agrees with the refused calls before it
                                    // having left the cursor alone, and it brings the cursor to
                                    // bit 8 for the two calls that follow.
                                    uper_get_bits_stream(&f.s, 8);
                                    uper_put_bytes_stream(&f.s, run, 0);  // 8 + 8 reaches the bound
                                    uper_get_bytes_stream(&f.s, run, 0);
                                },
                                "\tGET_BITS = 00000000 (0)\n",
                                "\tGET_BITS_DETAIL = sbit=0, ebit=0, nbits=8 (2) \tGET_BITS = 00000000 (0)\n"},
                      TraceCase{"ignored_calls_print_nothing",
                                [] {
                                    Fresh f;
                                    uint8_t run[1] = {0};
                                    // First a width above 64 for each bit call, then a null
                                    // stream, then a null data pointer for the byte runs. None may
                                    // print even the level-2 detail.
                                    uper_put_bits_stream(&f.s, 1, 65);
                                    uper_get_bits_stream(&f.s, 65);
                                    uper_get_bits_stream_reverse(&f.s, 65);
                                    uper_put_bits_stream(nullptr, 1, 1);
                                    uper_get_bits_stream(nullptr, 1);
                                    uper_put_bytes_stream(nullptr, run, 1);
                                    uper_get_bytes_stream(nullptr, run, 1);
                                    uper_put_bytes_stream(&f.s, nullptr, 1);
                                    uper_get_bytes_stream(&f.s, nullptr, 1);
                                },
                                "", ""},
                      TraceCase{"set_up_prints_nothing",
                                [] {
                                    uint8_t buf[4] = {};
                                    ASN1_Stream s{};
                                    uper_init_stream(&s, buf, 32);
                                    uper_free_stream(uper_alloc_stream(nullptr, 100));
                                    // This stream works on the caller's array, which is a local,
                                    // so freeing the stream must not free the array.
                                    uper_free_stream(uper_alloc_stream(buf, 32));
                                },
                                "", ""}),
    [](const ::testing::TestParamInfo<TraceCase> &i) { return std::string(i.param.name); });

// The columns of a direct line are the absolute bit offset, the offset within the octet, the bits
// from there to the octet's end over the bits still to go, the piece moved, and the value. A
// writer repeats the whole value on each line; a reader shows what it has gathered so far.
INSTANTIATE_TEST_SUITE_P(
    Direct, TraceLevels,
    ::testing::Values(direct_case(
                          "put_ten_bits_at_five",
                          [] {
                              uint8_t pkt[4] = {};
                              // 0x2d5 is 10 1101 0101. Offset 5 leaves room for three bits, 101 =
                              // 5; the other seven, 1010101 = 85, go to the next octet. That line
                              // reads 8/7 because the first number is the octet's room, not the
                              // bits taken.
                              uper_put_bits_direct(pkt, 0x2d5, 5, 10);
                          },
                          "BIT_OFFSET = 5(10):\n",
                          "\tBIT OUTPUT = 5, 5, 3/10, 5(0x05), 725(0x000002d5)\n"
                          "\tBIT OUTPUT = 8, 0, 8/7, 85(0x55), 725(0x000002d5)\n"),
                      direct_case(
                          "get_ten_bits_at_five",
                          [] {
                              const uint8_t pkt[4] = {0x05, 0xaa, 0, 0};
                              // The reverse of the case above: the low three bits of 0x05 give 5,
                              // the top seven of 0xaa give 85, and 5 * 128 + 85 = 725.
                              uper_get_bits_direct(pkt, 5, 10);
                          },
                          "BIT_OFFSET = 5, 10:\n",
                          "\tBIT INPUT = 5, 5, 3/10, 5(0x05), 5(0x00000005)\n"
                          "\tBIT INPUT = 8, 0, 8/7, 85(0x55), 725(0x000002d5)\n"),
                      direct_case(
                          "get_sixteen_at_four",
                          [] {
                              const uint8_t pkt[5] = {0x12, 0x34, 0x56, 0x78, 0x9a};
                              // Starts and ends in the middle of an octet: the pieces 2, 0x34 and
                              // 5 build up 0x2, 0x234 and 0x2345.
                              uper_get_bits_direct(pkt, 4, 16);
                          },
                          "BIT_OFFSET = 4, 16:\n",
                          "\tBIT INPUT = 4, 4, 4/16, 2(0x02), 2(0x00000002)\n"
                          "\tBIT INPUT = 8, 0, 8/12, 52(0x34), 564(0x00000234)\n"
                          "\tBIT INPUT = 16, 0, 8/4, 5(0x05), 9029(0x00002345)\n"),
                      direct_case(
                          "get_forty_shows_low_32_in_hex",
                          [] {
                              const uint8_t pkt[5] = {0x12, 0x34, 0x56, 0x78, 0x9a};
                              // The last line tells the two forms apart: the decimal is the full
                              // 0x123456789a, while the hex has lost its leading 12.
                              uper_get_bits_direct(pkt, 0, 40);
                          },
                          "BIT_OFFSET = 0, 40:\n",
                          "\tBIT INPUT = 0, 0, 8/40, 18(0x12), 18(0x00000012)\n"
                          "\tBIT INPUT = 8, 0, 8/32, 52(0x34), 4660(0x00001234)\n"
                          "\tBIT INPUT = 16, 0, 8/24, 86(0x56), 1193046(0x00123456)\n"
                          "\tBIT INPUT = 24, 0, 8/16, 120(0x78), 305419896(0x12345678)\n"
                          "\tBIT INPUT = 32, 0, 8/8, 154(0x9a), 78187493530(0x3456789a)\n"),
                      direct_case(
                          "put_shows_all_64_value_bits",
                          [] {
                              uint8_t pkt[5] = {};
                              // Only the low 36 bits go out, so the first piece is 2 and the
                              // leading 1 of the value appears in no piece. Unlike the reader, the
                              // writer prints the value's hex form in full.
                              uper_put_bits_direct(pkt, 0x123456789a, 4, 36);
                          },
                          "BIT_OFFSET = 4(36):\n",
                          "\tBIT OUTPUT = 4, 4, 4/36, 2(0x02), 78187493530(0x123456789a)\n"
                          "\tBIT OUTPUT = 8, 0, 8/32, 52(0x34), 78187493530(0x123456789a)\n"
                          "\tBIT OUTPUT = 16, 0, 8/24, 86(0x56), 78187493530(0x123456789a)\n"
                          "\tBIT OUTPUT = 24, 0, 8/16, 120(0x78), 78187493530(0x123456789a)\n"
                          "\tBIT OUTPUT = 32, 0, 8/8, 154(0x9a), 78187493530(0x123456789a)\n"),
                      direct_case(
                          "put_wider_than_64",
                          [] {
                              uint8_t pkt[9] = {};
                              // 66 bits from offset 6 fill the nine octets exactly. The first two
                              // positions lie above the value's 64 bits and go out as 0. The
                              // decimal is unsigned here, whereas the stream lines print it
                              // signed.
                              uper_put_bits_direct(pkt, 0xffffffffffffff01, 6, 66);
                          },
                          "BIT_OFFSET = 6(66):\n",
                          "\tBIT OUTPUT = 6, 6, 2/66, 0(0x00), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 8, 0, 8/64, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 16, 0, 8/56, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 24, 0, 8/48, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 32, 0, 8/40, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 40, 0, 8/32, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 48, 0, 8/24, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 56, 0, 8/16, 255(0xff), 18446744073709551361(0xffffffffffffff01)\n"
                          "\tBIT OUTPUT = 64, 0, 8/8, 1(0x01), 18446744073709551361(0xffffffffffffff01)\n"),
                      direct_case(
                          "get_wider_than_64",
                          [] {
                              const uint8_t pkt[9] = {0xff, 1, 2, 3, 4, 5, 6, 7, 0x80};
                              // 65 bits do not fit the result: the first bit read, a 1, is shifted
                              // out by the last octet. The final decimal is therefore
                              // 0x0102030405060780, without that bit.
                              uper_get_bits_direct(pkt, 7, 65);
                          },
                          "BIT_OFFSET = 7, 65:\n",
                          "\tBIT INPUT = 7, 7, 1/65, 1(0x01), 1(0x00000001)\n"
                          "\tBIT INPUT = 8, 0, 8/64, 1(0x01), 257(0x00000101)\n"
                          "\tBIT INPUT = 16, 0, 8/56, 2(0x02), 65794(0x00010102)\n"
                          "\tBIT INPUT = 24, 0, 8/48, 3(0x03), 16843267(0x01010203)\n"
                          "\tBIT INPUT = 32, 0, 8/40, 4(0x04), 4311876356(0x01020304)\n"
                          "\tBIT INPUT = 40, 0, 8/32, 5(0x05), 1103840347141(0x02030405)\n"
                          "\tBIT INPUT = 48, 0, 8/24, 6(0x06), 282583128868102(0x03040506)\n"
                          "\tBIT INPUT = 56, 0, 8/16, 7(0x07), 72341280990234119(0x04050607)\n"
                          "\tBIT INPUT = 64, 0, 8/8, 128(0x80), 72623859790382976(0x05060780)\n"),
                      TraceCase{"zero_width_and_single_bits_print_nothing",
                                [] {
                                    // A width of 0 and a null packet suppress the BIT_OFFSET line
                                    // too, and the single-bit calls print nothing at level 2
                                    // either.
                                    uint8_t pkt[2] = {};
                                    uper_put_bits_direct(pkt, 1, 3, 0);
                                    uper_get_bits_direct(pkt, 3, 0);
                                    uper_put_bit_direct(pkt, 1, 3);
                                    uper_get_bit_direct(pkt, 3);
                                    uper_put_bits_direct(nullptr, 1, 3, 4);
                                    uper_get_bits_direct(nullptr, 3, 4);
                                },
                                "", ""}),
    [](const ::testing::TestParamInfo<TraceCase> &i) { return std::string(i.param.name); });

// The level is read at each trace point: changing it between calls takes effect at once.
TEST(TraceSwitch, LevelReadAtEachTracePoint) {
    uint8_t buf[4] = {};
    ASN1_Stream s{};
    uper_init_stream(&s, buf, 32);
    // Capturing starts before the level is raised, and the level is back at 0 before finish()
    // collects the text.
    StdoutCapture cap;
    asn1_set_debug(1);
    uper_put_bits_stream(&s, 1, 1);
    asn1_set_debug(0);
    // Silent, but it still moves the cursor: the third write therefore reports sbit=2 and a shift
    // of 8 - 3 = 5.
    uper_put_bits_stream(&s, 1, 1);
    asn1_set_debug(2);
    uper_put_bits_stream(&s, 1, 1);
    asn1_set_debug(0);
    EXPECT_EQ(cap.finish(),
              "\tPUT_BITS = 00000001 (1) = 1 << 7\n"
              "\tPUT_BITS_DETAIL = sbit=2, ebit=3, nbits=1 (1) \tPUT_BITS = 00000001 (1) = 1 << 5\n");
}

}  // namespace
