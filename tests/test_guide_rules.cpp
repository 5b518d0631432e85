// Rules the guide states that no other test shows: one test per rule, named after it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/uper.h>
#include "capture.h"
#include "guard_page.h"
#include "support.h"

namespace {

// ---- zero sizes and null pointers ------------------------------------------------

struct Call {
    const char *name;
    std::function<void(ASN1_Stream *)> run;
    bool sets_error;  // on a fresh stream with room to spare
};

// "Zero sizes are not errors, with three exceptions": every zero-size call moves nothing,
// and only the three exceptions set `error` (the octet runs only without room for one
// octet).
TEST(GuideRules, ZeroSizesAreNotErrorsWithThreeExceptions) {
    static uint8_t src[4] = {1, 2, 3, 4};
    const std::vector<Call> uper = {
        {"uper_put_bits_stream 0 bits", [](ASN1_Stream *s) { uper_put_bits_stream(s, 1, 0); }, false},
        {"uper_get_bits_stream 0 bits", [](ASN1_Stream *s) { (void)uper_get_bits_stream(s, 0); }, false},
        {"uper_get_bits_stream_reverse 0 bits", [](ASN1_Stream *s) { (void)uper_get_bits_stream_reverse(s, 0); },
         false},
        {"uper_put_bytes_stream 0 octets", [](ASN1_Stream *s) { uper_put_bytes_stream(s, src, 0); }, false},
        {"uper_get_bytes_stream 0 octets", [](ASN1_Stream *s) { (void)uper_get_bytes_stream(s, src, 0); }, false},
        {"uper_put_octet_stream max 0", [](ASN1_Stream *s) { uper_put_octet_stream(s, src, 0, 0, 0); }, false},
        {"uper_get_octet_stream max 0", [](ASN1_Stream *s) { (void)uper_get_octet_stream(s, src, 0, 0); }, false},
        {"uper_get_bitstream max 0",
         [](ASN1_Stream *s) {
             ASN1_BitStream bs{};
             (void)uper_get_bitstream(s, &bs, 0);
         },
         false},
        {"uper_put_octet_stream len 0 (exception)", [](ASN1_Stream *s) { uper_put_octet_stream(s, src, 0, 0, 4); },
         true},
        {"uper_get_extension no field, no marker (exception)",
         [](ASN1_Stream *s) {
             ASN1_Extension e{};
             (void)uper_get_extension(s, &e, 0, 0);
         },
         true},
    };
    const std::vector<Call> oer = {
        {"oer_put_value size 0", [](ASN1_Stream *s) { oer_put_value(s, 1, 0); }, false},
        {"oer_get_value size 0", [](ASN1_Stream *s) { (void)oer_get_value(s, 0); }, false},
        {"oer_put_data 0 octets", [](ASN1_Stream *s) { oer_put_data(s, src, 0); }, false},
        {"oer_get_data 0 octets", [](ASN1_Stream *s) { (void)oer_get_data(s, src, 0); }, false},
        {"oer_put_octet_stream max 0", [](ASN1_Stream *s) { oer_put_octet_stream(s, src, 0, 0, 0); }, false},
        {"oer_get_octet_stream max 0", [](ASN1_Stream *s) { (void)oer_get_octet_stream(s, src, 0, 0); }, false},
        {"oer_get_bitstream max 0",
         [](ASN1_Stream *s) {
             ASN1_BitStream bs{};
             (void)oer_get_bitstream(s, &bs, 0);
         },
         false},
        {"oer_get_extension no field, no marker (exception)",
         [](ASN1_Stream *s) {
             ASN1_Extension e{};
             (void)oer_get_extension(s, &e, 0, 0);
         },
         true},
    };
    for (const auto *table : {&uper, &oer}) {
        for (const Call &c : *table) {
            uint8_t buf[8] = {};
            ASN1_Stream s;
            if (table == &uper)
                uper_init_stream(&s, buf, 64);
            else
                oer_init_stream(&s, buf, 64);
            const Snapshot before(s);
            c.run(&s);
            EXPECT_EQ(s.error, c.sets_error ? 1 : 0) << c.name;
            EXPECT_TRUE(Snapshot(s) == before) << c.name << " moved";
            EXPECT_EQ(hex(buf, 8), "00 00 00 00 00 00 00 00") << c.name << " wrote";
        }
    }
    // The third exception: an empty octet run needs room for one octet.
    uint8_t buf[2] = {};
    ASN1_Stream s;
    uper_init_stream(&s, buf, 16);
    uper_put_bits_stream(&s, 0, 9);  // 9 + 8 does not stay below 16
    uper_put_bytes_stream(&s, src, 0);
    EXPECT_EQ(s.error, 1);
    uper_init_stream(&s, buf, 16);
    uper_put_bits_stream(&s, 0, 9);
    (void)uper_get_bytes_stream(&s, src, 0);
    EXPECT_EQ(s.error, 1);
    // A zero-bit field on a stream that a skip carried to its bound is refused.
    uper_init_stream(&s, buf, 16);
    ASN1_Extension ext{};
    ext.ellipses = 1;
    ext.length = 16;
    EXPECT_EQ(uper_get_ext_skip(&s, &ext), 16u);
    EXPECT_EQ(s.error, 0);
    uper_put_bits_stream(&s, 0, 0);
    EXPECT_EQ(s.error, 1);
}

// "Null pointers are not errors": a null record, buffer or octet pointer makes the call
// return at once and set no flag.
TEST(GuideRules, NullPointersAreNotErrors) {
    uint8_t buf[8] = {};
    const std::vector<Call> calls = {
        {"uper_put_bytes_stream", [](ASN1_Stream *s) { uper_put_bytes_stream(s, nullptr, 2); }, false},
        {"uper_get_bytes_stream", [](ASN1_Stream *s) { (void)uper_get_bytes_stream(s, nullptr, 2); }, false},
        {"uper_put_octet_stream", [](ASN1_Stream *s) { uper_put_octet_stream(s, nullptr, 2, 0, 4); }, false},
        {"uper_get_octet_stream", [](ASN1_Stream *s) { (void)uper_get_octet_stream(s, nullptr, 0, 4); }, false},
        {"uper_put_extension", [](ASN1_Stream *s) { uper_put_extension(s, nullptr); }, false},
        {"uper_get_extension", [](ASN1_Stream *s) { (void)uper_get_extension(s, nullptr, 3, 1); }, false},
        {"uper_put_bitstream", [](ASN1_Stream *s) { uper_put_bitstream(s, nullptr); }, false},
        {"uper_get_bitstream", [](ASN1_Stream *s) { (void)uper_get_bitstream(s, nullptr, 3); }, false},
        {"oer_put_data", [](ASN1_Stream *s) { oer_put_data(s, nullptr, 2); }, false},
        {"oer_get_data", [](ASN1_Stream *s) { (void)oer_get_data(s, nullptr, 2); }, false},
        {"oer_put_octet_stream", [](ASN1_Stream *s) { oer_put_octet_stream(s, nullptr, 2, 0, 4); }, false},
        {"oer_get_octet_stream", [](ASN1_Stream *s) { (void)oer_get_octet_stream(s, nullptr, 0, 4); }, false},
        {"oer_put_extension", [](ASN1_Stream *s) { oer_put_extension(s, nullptr); }, false},
        {"oer_get_extension", [](ASN1_Stream *s) { (void)oer_get_extension(s, nullptr, 3, 1); }, false},
        {"oer_put_bitstream", [](ASN1_Stream *s) { oer_put_bitstream(s, nullptr); }, false},
        {"oer_get_bitstream", [](ASN1_Stream *s) { (void)oer_get_bitstream(s, nullptr, 3); }, false},
    };
    for (const Call &c : calls) {
        ASN1_Stream s;
        uper_init_stream(&s, buf, 64);
        const Snapshot before(s);
        c.run(&s);
        EXPECT_EQ(s.error, 0) << c.name;
        EXPECT_TRUE(Snapshot(s) == before) << c.name;
        c.run(nullptr);  // a null record: nothing happens at all
    }
    // A record with no buffer bound (ptr null): the OER primitives return at once too.
    ASN1_Stream none{};
    EXPECT_EQ(oer_put_length(&none, 5), 0u);
    oer_put_value(&none, 5, 8);
    oer_put_data(&none, buf, 2);
    uint32_t len = 7;
    EXPECT_EQ(oer_get_length(&none, &len), 0u);
    EXPECT_EQ(len, 7u);
    EXPECT_EQ(none.error, 0);
}

// "The OER octet-string operations on a record with no buffer print their GET_OCTET line
// and then move nothing (the reader shows `max` as the length)."
TEST(GuideRules, OerOctetStringsWithNoBufferPrintTheirLine) {
    static const uint8_t text[3] = {'a', 'b', 'c'};
    uint8_t out[32];
    ASN1_Stream none{};
    EXPECT_EQ(traced(1, [&] { oer_put_octet_stream(&none, text, 3, 0, 32); }), "\tGET_OCTET = bits=6, len/max=3/32\n");
    EXPECT_EQ(traced(1, [&] { oer_put_octet_stream(&none, text, 3, 3, 3); }), "\tGET_OCTET = bits=2, len/max=3/3\n");
    EXPECT_EQ(traced(1, [&] { EXPECT_EQ(oer_get_octet_stream(&none, out, 0, 32), 0u); }),
              "\tGET_OCTET = bits=6, len/max=32/32\n");
    EXPECT_EQ(traced(1, [&] { EXPECT_EQ(oer_get_octet_stream(&none, out, 16, 16), 0u); }),
              "\tGET_OCTET = bits=5, len/max=16/16\n");
    EXPECT_EQ(none.error, 0);
    EXPECT_EQ(none.consumed, 0);
}

// ---- the bound buffer ------------------------------------------------------------

// "No writer touches an octet outside the bound buffer": the writes that used to pass the
// end of the buffer with `error` 0 are refused, nothing written, nothing moved.
TEST(GuideRules, OerWritersKeepToTheBoundBuffer) {
    static uint8_t text[32];
    for (size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<uint8_t>(i + 1);
    {
        // A 32-octet string into a stream bound over 8 octets.
        guard::Guarded g(8);
        g.fill(0xee);
        ASN1_Stream s;
        oer_init_stream(&s, g.data(), 64);
        oer_put_octet_stream(&s, text, 32, 0, 64);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.consumed, 0);
        EXPECT_EQ(g.data()[0], 0xee) << "not even the determinant is written";
    }
    {
        // A 26-octet message into a correctly bound 25-octet buffer: 25 fit, the 26th not.
        guard::Guarded g(25);
        ASN1_Stream s;
        oer_init_stream(&s, g.data(), 8 * 25);
        oer_put_data(&s, text, 25);
        EXPECT_EQ(s.error, 0);
        oer_put_value(&s, 0xab, 8);
        EXPECT_EQ(s.error, 1);
        oer_put_data(&s, text, 1);
        EXPECT_EQ(s.consumed, 8 * 25);
    }
    {
        // Three 5-bit values on 2 octets bound with 16: 5, 10 and 15 pass the bit test, but
        // the third value's octet would be octet 2.
        guard::Guarded g(2);
        ASN1_Stream s;
        oer_init_stream(&s, g.data(), 16);
        oer_put_value(&s, 0x11, 5);
        oer_put_value(&s, 0x12, 5);
        EXPECT_EQ(s.error, 0);
        oer_put_value(&s, 0x13, 5);
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.consumed, 10);
        EXPECT_EQ(hex(g.data(), 2), "11 12");
    }
}

// "The octet-run writer clears the octet after the run from the next bit on when that
// octet lies in the bound buffer."
TEST(GuideRules, RunClearsTheOctetAfterItOnlyInsideTheBoundBuffer) {
    static const uint8_t run[2] = {0xab, 0xcd};
    for (uint32_t max : {25u, 26u}) {  // bound buffer of 3, then 4 octets
        uint8_t buf[4] = {0, 0, 0, 0xff};
        ASN1_Stream s;
        uper_init_stream(&s, buf, max);
        uper_put_bits_stream(&s, 0, 8);
        uper_put_bytes_stream(&s, run, 2);
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(buf[3], max == 25 ? 0xff : 0x00) << "max " << max;
    }
}

// ---- threads ---------------------------------------------------------------------

// "Two threads may write two fields of one packet that share no octet at the same time."
// Each thread clears its field, writes it and reads it back, many times over; an update
// of the neighbour's octets by the other thread would show as a wrong read.
TEST(GuideRules, FieldsSharingNoOctetCanBeWrittenFromTwoThreads) {
    alignas(16) uint8_t pkt[16] = {};
    std::atomic<int> wrong{0};
    const auto worker = [&](uint32_t bit, uint32_t bits, uint64_t value) {
        for (int i = 0; i < 200000; ++i) {
            for (uint32_t o = bit / 8; o <= (bit + bits - 1) / 8; ++o) pkt[o] = 0;
            uper_put_bits_direct(pkt, value, bit, bits);
            if (uper_get_bits_direct(pkt, bit, bits) != value) wrong.fetch_add(1, std::memory_order_relaxed);
        }
    };
    std::thread a(worker, 0, 20, UINT64_C(0xabcde));       // octets 0..2
    std::thread b(worker, 24, 36, UINT64_C(0x987654321));  // octets 3..7
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}

// "With tracing off they take no locks": a transfer finishes while another thread holds
// standard output's lock.
TEST(GuideRules, TransfersTakeNoLockWithTracingOff) {
    uint8_t buf[8] = {};
    ASN1_Stream s;
    uper_init_stream(&s, buf, 64);
    std::atomic<bool> done{false};
    flockfile(stdout);
    std::thread t([&] {
        uper_put_bits_stream(&s, 5, 3);
        (void)uper_get_bits_direct(buf, 0, 3);
        done = true;
    });
    t.join();  // would never return if the transfer waited for the lock
    funlockfile(stdout);
    EXPECT_TRUE(done);
}

// "With tracing on, each trace line takes standard output's lock, so a traced transfer
// waits while another thread holds it."
TEST(GuideRules, TracedTransferWaitsForStandardOutputsLock) {
    uint8_t buf[8] = {};
    ASN1_Stream s;
    uper_init_stream(&s, buf, 64);
    std::atomic<bool> done{false};
    StdoutCapture cap;
    asn1_set_debug(1);
    flockfile(stdout);
    std::thread t([&] {
        uper_put_bits_stream(&s, 5, 3);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool finished_while_locked = done;
    funlockfile(stdout);
    t.join();
    asn1_set_debug(0);
    const std::string out = cap.finish();
    EXPECT_FALSE(finished_while_locked);
    EXPECT_TRUE(done);
    EXPECT_EQ(out, "\tPUT_BITS = 00000005 (5) = 5 << 5\n");
}

}  // namespace
