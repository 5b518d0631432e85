// The reasons of the standard OER forms in C (the writers' result, the readers' `why`) and
// in C++ (reason()), one table with the layer as a column; the end of a complete encoding
// (oer_get_end, Reader::get_end); the open type's length; the argument refusals that set
// no flag.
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

using asn1::Refusal;

// A reader of both layers over exactly `input`.
struct ReadRow {
    // Passed to SCOPED_TRACE, so a failed expectation names the row it came from.
    const char *what;
    // The message itself; the stream's bound and the reader's span are both derived from its size.
    Bytes input;
    // The C read under test. It runs once with a reason pointer and once with null, so the lambda
    // must hand `w` straight on and not look through it.
    std::function<void(ASN1_Stream *, ASN1_Refusal *)> c;
    // The same read with the same bounds through the C++ layer. The value is discarded, because
    // the table compares reason() and the position.
    std::function<void(asn1::oer::Reader &)> cpp;
    // Expected for both layers. ASN1_ACCEPTED also means that the error flag must stay clear.
    ASN1_Refusal reason;
};

// Builds the shared table, with the expected reason leading each label. The lambdas capture
// nothing and write into the two static buffers, which therefore outlive this function; with
// automatic arrays the returned rows would write into dead storage.
std::vector<ReadRow> read_rows() {
    // Matches the destination size of 8 in the octet string row. Rows overwrite one another here,
    // which is harmless because the contents are not compared.
    static uint8_t out[8];
    // One character shorter than the five-character string read into it. SIZE(0..10) allows that
    // string, so the destination is what refuses it, and that counts as a constraint, while
    // running out of message counts as room.
    static char chars[4];
    using R = asn1::oer::Reader;
    return {
        {"accepted: a constrained number",
         {0x12},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_int(s, 0, 255, w); },
         [](R &r) { (void)r.get_int(0, 255); },
         ASN1_ACCEPTED},
        {"room: a fixed-size number cut short",
         {0x12},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_uint(s, 0, 65535, w); },
         [](R &r) { (void)r.get_uint(0, 65535); },
         ASN1_OUT_OF_ROOM},
        {"room: an octet string past the message",
         {0x05, 0x00},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_octet_string(s, out, 8, 0, 8, 0, w); },
         [](R &r) { (void)r.get_octet_string(out, asn1::size(0, 8)); },
         ASN1_OUT_OF_ROOM},
        {"constraint: a number above ub",
         {0x0b},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_int(s, 1, 10, w); },
         [](R &r) { (void)r.get_int(1, 10); },
         ASN1_CONSTRAINT},
        {"constraint: a string longer than the destination",
         {0x05, 'a', 'b', 'c', 'd', 'e'},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_ia5_string(s, chars, 4, 0, 10, 0, w); },
         [](R &r) { (void)r.get_ia5_string(chars, asn1::size(0, 10)); },
         ASN1_CONSTRAINT},
        {"malformed: the indefinite length",
         {0x80, 0x00},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_length_determinant(s, nullptr, w); },
         [](R &r) {
             // The C form accepts null for the length, but this one takes a reference, so a
             // throwaway variable is needed.
             uint32_t n;
             (void)r.get_length_determinant(n);
         },
         ASN1_MALFORMED},
        {"malformed: a count in more octets than the fewest",
         {0x02, 0x00, 0x05},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_count(s, w); },
         [](R &r) { (void)r.get_count(); },
         ASN1_MALFORMED},
        {"malformed: nonzero padding after the presence bits",
         {0x81},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_preamble(s, 0, out, 3, w); },
         [](R &r) { (void)r.get_preamble(false, out, 3); },
         ASN1_MALFORMED},
        {"malformed: a long-form tag for a number below 63",
         {0xbf, 0x05},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_choice_tag(s, nullptr, w); },
         [](R &r) {
             // In bf the six low bits are all ones, which announces that the number follows in
             // further octets. The next octet gives 5, which would have fitted the first octet, so
             // the long form is refused.
             uint32_t cls;
             (void)r.get_choice_tag(cls);
         },
         ASN1_MALFORMED},
        {"argument: lb above ub",
         {0x05},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_int(s, 5, 4, w); },
         [](R &r) { (void)r.get_int(5, 4); },
         ASN1_ARGUMENT},
        {"argument: a fixed size the destination cannot hold",
         {0x01, 0x02, 0x03},
         [](ASN1_Stream *s, ASN1_Refusal *w) { oer_get_octet_string(s, out, 2, 3, 3, 0, w); },
         [](R &r) { (void)r.get_octet_string(std::span(out, 2), asn1::size_fixed(3)); },
         ASN1_ARGUMENT},
    };
}

// Runs each row as a C read with a reason, a C read without one and a C++ read. The second and
// third are compared with the first, so the layers cannot drift apart unnoticed.
TEST(OerReasons, ReadersTellWhyInBothLayers) {
    for (const ReadRow &row : read_rows()) {
        SCOPED_TRACE(row.what);
        // Must stay alive for the whole iteration, since both streams and the reader point into
        // it.
        auto in = exact(row.input);
        ASN1_Stream s;
        // The bound is one more than the number of readable bits: one octet gives 9. With a plain
        // 8 times the size the last octet would be out of reach.
        oer_init_stream(&s, in.get(), static_cast<uint32_t>(8 * row.input.size() + 1));
        // 99 is not among the expected reasons, so a call that leaves the reason unwritten fails
        // the comparison, on the accepted row too.
        ASN1_Refusal why = static_cast<ASN1_Refusal>(99);
        row.c(&s, &why);
        EXPECT_EQ(why, row.reason);
        // On a bound stream the flag and the reason have to agree, including for argument
        // refusals.
        EXPECT_EQ(s.error != 0, row.reason != ASN1_ACCEPTED);
        if (row.reason != ASN1_ACCEPTED) {
            // A read that fails late must also leave the cursor at the start: 02 00 05 is refused
            // over its second octet, after the length octet has been looked at.
            EXPECT_EQ(s.consumed, 0);
            EXPECT_EQ(s.ptr, in.get());
        }
        // The reason is optional: the same call without one.
        ASN1_Stream t;
        // A fresh stream is needed, because the first call has either moved `s` or set its flag.
        oer_init_stream(&t, in.get(), static_cast<uint32_t>(8 * row.input.size() + 1));
        row.c(&t, nullptr);
        EXPECT_EQ(t.error, s.error);
        EXPECT_EQ(t.consumed, s.consumed);

        asn1::oer::Reader r(std::span<const uint8_t>(in.get(), row.input.size()));
        row.cpp(r);
        // The two enumerations are separate types, so the comparison goes through int and relies
        // on both using the same numbers.
        EXPECT_EQ(static_cast<int>(r.reason()), static_cast<int>(row.reason));
        EXPECT_EQ(r.bits(), s.consumed);
    }
}

// Writers return the reason; a refusal writes and moves nothing.
TEST(OerReasons, WritersReturnWhy) {
    struct Row {
        const char *what;
        // Octets offered to the writer. 300 in 0..1000 takes two, so a room of 1 is one short,
        // while rows with a room of 4 leave enough space that room cannot be the cause.
        uint32_t room;
        std::function<ASN1_Refusal(ASN1_Stream *)> c;
        std::function<void(asn1::oer::Writer &)> cpp;
        ASN1_Refusal reason;
    };
    // Static so that the lambdas can name it without a capture. Its two octets miss the fixed size
    // of 3 on purpose.
    static const uint8_t two[2] = {1, 2};
    const Row rows[] = {
        {"accepted", 2, [](ASN1_Stream *s) { return oer_put_int(s, -300, -1000, 1000); },
         [](asn1::oer::Writer &w) { w.put_int(-300, -1000, 1000); }, ASN1_ACCEPTED},
        {"room", 1, [](ASN1_Stream *s) { return oer_put_int(s, 300, 0, 1000); },
         [](asn1::oer::Writer &w) { w.put_int(300, 0, 1000); }, ASN1_OUT_OF_ROOM},
        {"constraint", 4, [](ASN1_Stream *s) { return oer_put_semi_int(s, -5, 0); },
         [](asn1::oer::Writer &w) { w.put_semi_int(-5, 0); }, ASN1_CONSTRAINT},
        {"constraint: a string outside its size", 4,
         [](ASN1_Stream *s) { return oer_put_octet_string(s, two, 2, 3, 3, 0); },
         [](asn1::oer::Writer &w) { w.put_octet_string(two, asn1::size_fixed(3)); }, ASN1_CONSTRAINT},
        {"argument: a tag class above 3", 4, [](ASN1_Stream *s) { return oer_put_choice_tag(s, 4, 1); },
         [](asn1::oer::Writer &w) { w.put_choice_tag(4, 1); }, ASN1_ARGUMENT},
        {"argument: an empty extension bitmap", 4, [](ASN1_Stream *s) { return oer_put_extension_bitmap(s, two, 0); },
         [](asn1::oer::Writer &w) { w.put_extension_bitmap(two, 0); }, ASN1_ARGUMENT},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Both buffers are larger than the biggest room of 4, so a write past the room would land
        // in octets that are compared below.
        uint8_t buf[8], cbuf[8];
        std::memset(buf, 0xee, sizeof buf);
        std::memset(cbuf, 0xee, sizeof cbuf);
        ASN1_Stream s;
        oer_init_stream(&s, buf, 8 * row.room + 1);
        EXPECT_EQ(row.c(&s), row.reason);
        EXPECT_EQ(s.error != 0, row.reason != ASN1_ACCEPTED);
        asn1::oer::Writer w(std::span<uint8_t>(cbuf, row.room));
        row.cpp(w);
        EXPECT_EQ(static_cast<int>(w.reason()), static_cast<int>(row.reason));
        // Compares all eight octets, so the layers must agree on what they wrote and on leaving
        // the tail alone.
        EXPECT_EQ(hex(cbuf, sizeof cbuf), hex(buf, sizeof buf));
        if (row.reason != ASN1_ACCEPTED) {
            EXPECT_EQ(s.consumed, 0);
            EXPECT_EQ(hex(buf, sizeof buf), "ee ee ee ee ee ee ee ee");
        }
    }
}

// A null stream or an unbound one is an argument refusal with no flag set, and a reader
// still names it.
TEST(OerReasons, NullOrUnboundStreamIsAnArgumentWithoutAFlag) {
    // Value-initialised and not passed to oer_init_stream, so it has no buffer.
    ASN1_Stream unbound{};
    // The cast gives both list elements the same type, which the braced list needs.
    for (ASN1_Stream *s : {static_cast<ASN1_Stream *>(nullptr), &unbound}) {
        EXPECT_EQ(oer_put_boolean(s, 1), ASN1_ARGUMENT);
        EXPECT_EQ(oer_put_count(s, 3), ASN1_ARGUMENT);
        ASN1_Refusal why = ASN1_ACCEPTED;
        EXPECT_EQ(oer_get_boolean(s, &why), 0u);
        EXPECT_EQ(why, ASN1_ARGUMENT);
        // Reset so that the reason left by the boolean read cannot satisfy the next check.
        why = ASN1_ACCEPTED;
        // This writer returns a number, not the reason, so it reports the reason through a pointer
        // as the readers do.
        EXPECT_EQ(oer_put_length_determinant(s, 5, &why), 0u);
        EXPECT_EQ(why, ASN1_ARGUMENT);
        EXPECT_EQ(oer_get_end(s), ASN1_ARGUMENT);
    }
    EXPECT_EQ(unbound.error, 0);
}

// ---- end of a complete encoding -------------------------------------------------------------

// After reading `read` octets of a message of `size` octets (or a bit skip), the end is
// there or it is not: refused as malformed, error set, nothing moved.
TEST(OerEnd, AtTheEndOfTheBoundBufferOnly) {
    struct Row {
        const char *what;
        // A row uses at most one of `read` (octets) and `skip_bits`.
        uint32_t size, read, skip_bits;
        bool at_end;
    };
    const Row rows[] = {
        {"an empty message", 0, 0, 0, true},
        {"read to its last octet", 3, 3, 0, true},
        {"one octet left", 3, 2, 0, false},
        {"nothing read", 3, 0, 0, false},
        {"a cursor inside the last octet", 1, 0, 4, false},
    };
    const uint8_t msg[3] = {0x01, 0x02, 0x03};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        uint8_t copy[3];
        std::memcpy(copy, msg, sizeof copy);
        ASN1_Stream s;
        // For the empty message this gives a bound of 1, a stream with nothing to read that is
        // already at its end.
        oer_init_stream(&s, copy, 8 * row.size + 1);
        uint8_t sink[3];
        if (row.read != 0) oer_get_data(&s, sink, row.read);
        if (row.skip_bits != 0) {
            ASN1_Extension e{};
            // The bit skip is used because an octet read cannot stop inside an octet: 4 bits leave
            // the cursor in the middle of the single octet.
            e.length = static_cast<uint16_t>(row.skip_bits);
            oer_get_ext_skip(&s, &e);
        }
        // Taken after the positioning calls, so the comparisons below measure oer_get_end alone.
        const ASN1_Stream before = s;
        EXPECT_EQ(oer_get_end(&s), row.at_end ? ASN1_ACCEPTED : ASN1_MALFORMED);
        EXPECT_EQ(s.error, row.at_end ? 0 : 1);
        EXPECT_EQ(s.ptr, before.ptr);
        EXPECT_EQ(s.consumed, before.consumed);

        asn1::oer::Reader r(std::span<const uint8_t>(copy, row.size));
        if (row.read != 0) (void)r.get_data(std::span(sink, row.read));
        if (row.skip_bits != 0) (void)r.skip(row.skip_bits);
        const uint32_t bits = r.bits();
        EXPECT_EQ(r.get_end(), row.at_end);
        EXPECT_EQ(r.ok(), row.at_end);
        EXPECT_EQ(r.bits(), bits);
        if (!row.at_end) {
            EXPECT_EQ(r.reason(), Refusal::malformed);
        }
    }
}

// ---- the open type's length ----------------------------------------------------------------

TEST(OerOpenType, ReaderGivesTheLength) {
    // Two open types: length 3 with its content, then 7f, which announces 127 octets where none
    // are left.
    const uint8_t msg[5] = {0x03, 0xaa, 0xbb, 0xcc, 0x7f};
    ASN1_Stream s;
    oer_init_stream(&s, const_cast<uint8_t *>(msg), 8 * sizeof msg + 1);
    ASN1_Stream inner{};
    // Both variables start at values the accepted call must replace, 99 and ASN1_MALFORMED.
    uint32_t length = 99;
    ASN1_Refusal why = ASN1_MALFORMED;
    EXPECT_EQ(oer_get_open_type(&s, &inner, &length, &why), 3u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(why, ASN1_ACCEPTED);
    // The view points into the message and copies nothing, so the message has to outlive it.
    EXPECT_EQ(inner.buf, msg + 1);
    // Refused (the length runs past the message): length and view untouched.
    length = 99;
    EXPECT_EQ(oer_get_open_type(&s, &inner, &length, &why), 0u);
    EXPECT_EQ(why, ASN1_OUT_OF_ROOM);
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(inner.buf, msg + 1);

    asn1::oer::Reader r(msg);
    uint32_t n = 99;
    asn1::oer::Reader view = r.get_open_type(n);
    EXPECT_EQ(n, 3u);
    // Reads the 24 content bits as one number, first octet highest, which leaves the view exactly
    // at its end.
    EXPECT_EQ(view.get_value(24), 0xaabbccu);
    EXPECT_TRUE(view.get_end());
    n = 99;
    (void)r.get_open_type(n);
    EXPECT_EQ(n, 99u);
    EXPECT_EQ(r.reason(), Refusal::out_of_room);
}

}  // namespace
