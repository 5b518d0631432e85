// Standard unaligned PER operations (uper_x691.h): the checked forms beside the plain bit
// kernels they build on, and the C++ layer beside the C calls it forwards to.
#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_support.h"

using namespace bench;

namespace {

// ---- constrained whole numbers: uper_put_int / uper_get_int against bare bit fields ----

constexpr uint32_t kInts = 4000;  // 4000 fields of 1..32 bits stay below one stream's bound

// Random integer fields and their bounds, encoded once through the library. The constructor checks
// that the plain kernels write the same octets and that both sides read every value back, so the
// four integer benchmarks compare equal work; each of them tests ok before its timed loop.
struct Ints {
    // Parallel arrays with the fourth one below: index i names the same field in each, and lb[i]
    // <= v[i] <= ub[i].
    std::vector<int64_t> lb, ub, v;
    std::vector<uint32_t> width;
    // Zero-filled. The stride holds a stream of 65535 bits, and the slack leaves room for kernels
    // that touch octets past their data.
    std::vector<uint8_t> encoded = std::vector<uint8_t>(kSegmentStride + kSlack);
    Ints() {
        // The fixed seed gives the same fields in each run, so timings stay comparable between
        // runs.
        Rng rng(691);
        uint64_t bits = 0;
        for (uint32_t i = 0; i < kInts; ++i) {
            // With at most 16 bits per field, 4000 fields take at most 64,000 bits and stay within
            // one stream.
            const uint32_t w = rng.range(1, 16);
            // The cast comes before the subtraction: in unsigned arithmetic a draw below 1000
            // would wrap instead of giving a negative bound. The result lies in -1000..1000.
            const int64_t l = static_cast<int64_t>(rng.range(0, 2000)) - 1000;
            // Either a full power-of-two range or one value less. For w = 3 the span is 7 or 6,
            // and both need 3 bits; for w = 1 it can be 0, which leaves a single legal value and a
            // field without bits.
            const int64_t span = static_cast<int64_t>((UINT64_C(1) << w) - 1 - rng.range(0, 1));
            lb.push_back(l);
            ub.push_back(l + span);
            // The modulus is span + 1, so both bounds can be drawn and it is at least 1. With l =
            // -1000 and span = 6 the value falls in -1000..-994.
            v.push_back(l + static_cast<int64_t>(rng.next() % static_cast<uint64_t>(span + 1)));
            // The field takes the bits of the span (none for a single value).
            const uint32_t bw =
                span == 0 ? 0u : 64u - static_cast<uint32_t>(__builtin_clzll(static_cast<uint64_t>(span)));
            // For span 6 there are 61 leading zeros, so the width is 64 - 61 = 3. Zero is handled
            // apart because __builtin_clzll has no defined result for it.
            width.push_back(bw);
            bits += bw;
        }
        if (bits >= kStreamMax) std::fprintf(stderr, "bench_uper_x691: the integers do not fit one stream\n");
        ASN1_Stream s;
        uper_init_stream(&s, encoded.data(), kStreamMax);
        for (uint32_t i = 0; i < kInts; ++i) uper_put_int(&s, v[i], lb[i], ub[i]);
        // The reference writes the same octets, and both read back the values.
        std::vector<uint8_t> ref(encoded.size(), 0);
        BitWriter w(ref.data());
        // The field holds the offset from the lower bound, not the value itself. Fields of width 0
        // are skipped because the bit kernels take 1 to 64 bits.
        for (uint32_t i = 0; i < kInts; ++i)
            if (width[i] != 0) w.put(static_cast<uint64_t>(v[i] - lb[i]), width[i]);
        // The comparison covers the whole buffer, slack included, so a nonzero octet left behind
        // the last field also counts as a mismatch.
        ok = s.error == 0 && ref == encoded;
        uper_init_stream(&s, encoded.data(), kStreamMax);
        BitReader r(encoded.data());
        // Having ok in the condition skips the read-back after an encoding mismatch and stops it
        // at the first wrong value.
        for (uint32_t i = 0; i < kInts && ok; ++i) {
            const int64_t back = lb[i] + static_cast<int64_t>(width[i] != 0 ? r.get(width[i]) : 0);
            ok = uper_get_int(&s, lb[i], ub[i], nullptr) == v[i] && back == v[i] && s.error == 0;
        }
        if (!ok) std::fprintf(stderr, "x691.int: library and reference disagree\n");
    }
    // This initializer runs before the constructor body, which then stores the real outcome.
    bool ok = true;
};

// Built on the first call and shared afterwards. The benchmarks call this before their timed loop,
// so the set-up is not measured.
const Ints &ints() {
    static const Ints x;
    return x;
}

// Times the library's encoder, which is handed both bounds with each value.
void int_put_lib(benchmark::State &state) {
    const Ints &x = ints();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    std::vector<uint8_t> buf(kSegmentStride + kSlack);
    for (auto _ : state) {
        // Clearing is part of the timed work here and in int_put_ref, so it weighs on both
        // variants alike.
        std::memset(buf.data(), 0, kSegmentStride);
        ASN1_Stream s;
        uper_init_stream(&s, buf.data(), kStreamMax);
        for (uint32_t i = 0; i < kInts; ++i) uper_put_int(&s, x.v[i], x.lb[i], x.ub[i]);
        benchmark::DoNotOptimize(buf.data());
    }
    // One iteration encodes kInts fields, so the counter shows the time for one field.
    set_ns_per_unit(state, kInts);
}

// Times the bare kernel on the same fields. The widths were worked out in advance, so only the
// offset is computed in the loop.
void int_put_ref(benchmark::State &state) {
    const Ints &x = ints();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    std::vector<uint8_t> buf(kSegmentStride + kSlack);
    for (auto _ : state) {
        std::memset(buf.data(), 0, kSegmentStride);
        BitWriter w(buf.data());
        for (uint32_t i = 0; i < kInts; ++i)
            if (x.width[i] != 0) ref_put_bits(&w, static_cast<uint64_t>(x.v[i] - x.lb[i]), x.width[i]);
        benchmark::DoNotOptimize(buf.data());
    }
    set_ns_per_unit(state, kInts);
}

// Times the library's decoder on the shared encoding. The const_cast is needed because the stream
// is bound through a writable pointer; the loop makes only get calls on it.
void int_get_lib(benchmark::State &state) {
    const Ints &x = ints();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    for (auto _ : state) {
        ASN1_Stream s;
        uper_init_stream(&s, const_cast<uint8_t *>(x.encoded.data()), kStreamMax);
        // Summing gives each decoded value a use, so the compiler cannot drop the reads.
        int64_t sum = 0;
        for (uint32_t i = 0; i < kInts; ++i) sum += uper_get_int(&s, x.lb[i], x.ub[i], nullptr);
        benchmark::DoNotOptimize(sum);
    }
    set_ns_per_unit(state, kInts);
}

// Reads the raw offsets and adds the lower bound back; a field of width 0 yields its lower bound
// without a read.
void int_get_ref(benchmark::State &state) {
    const Ints &x = ints();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    for (auto _ : state) {
        BitReader r(x.encoded.data());
        int64_t sum = 0;
        for (uint32_t i = 0; i < kInts; ++i)
            sum += x.lb[i] + static_cast<int64_t>(x.width[i] != 0 ? ref_get_bits(&r, x.width[i]) : 0);
        benchmark::DoNotOptimize(sum);
    }
    set_ns_per_unit(state, kInts);
}

// ---- a fragmented bit string of 16385 bits against the bare octet run ----

constexpr uint32_t kLongBits = 16385;

// One bit more than 16K forces the fragmented form: a fragment of 16384 bits, then a final part
// with the remaining bit. The constructor encodes it with the library and takes it apart with the
// plain kernels.
struct LongBits {
    std::vector<uint8_t> src = std::vector<uint8_t>(kLongBits / 8 + 1);
    std::vector<uint8_t> encoded = std::vector<uint8_t>(kSegmentStride + kSlack);
    LongBits() {
        Rng rng(16385);
        for (auto &o : src) o = static_cast<uint8_t>(rng.next());
        // Only the top bit of the last octet belongs to the string. The other seven are cleared
        // because the read-back leaves them zero and the octets are compared whole.
        src.back() &= 0x80;
        ASN1_Stream s;
        uper_init_stream(&s, encoded.data(), kStreamMax);
        uper_put_bits_stream(&s, 1, 3);  // start off an octet boundary
        uper_put_bit_string(&s, src.data(), kLongBits, 0, ASN1_UNBOUNDED, 0);
        // The reference reads the same bits back: a 16K fragment, then a final part of one bit.
        std::vector<uint8_t> out(src.size(), 0);
        BitReader r(encoded.data());
        r.pos = 3;
        const uint64_t header = r.get(8);
        // The two kernels keep separate cursors, so the bit position is handed over and back. The
        // run starts at bit 3 + 8 = 11, off an octet boundary, which selects the shift loop rather
        // than memcpy.
        RefCursor c{encoded.data(), r.pos};
        ref_get_run(&c, out.data(), 2048);
        r.pos = c.pos;
        const uint64_t final_len = r.get(8);
        out[2048] = static_cast<uint8_t>(r.get(1) << 7);
        // 0xc1 announces one fragment of 16K units, that is 16384 bits or 2048 octets; the length
        // 1 after it counts the last bit.
        ok = s.error == 0 && header == 0xc1 && final_len == 1 && out == src;
        if (!ok) std::fprintf(stderr, "x691.bitstring16385: library and reference disagree\n");
    }
    bool ok = true;
};

const LongBits &long_bits() {
    static const LongBits x;
    return x;
}

// Each iteration binds the stream again and steps over the 3 leading bits before it reads the
// string.
void bits_get_lib(benchmark::State &state) {
    const LongBits &x = long_bits();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    std::vector<uint8_t> out(x.src.size());
    for (auto _ : state) {
        ASN1_Stream s;
        uper_init_stream(&s, const_cast<uint8_t *>(x.encoded.data()), kStreamMax);
        uper_get_bits_stream(&s, 3);
        benchmark::DoNotOptimize(uper_get_bit_string(&s, out.data(), kLongBits, 0, ASN1_UNBOUNDED, 0, nullptr));
    }
    // Counts 2048 octets per run; the integer division leaves out the single last bit.
    set_run_counters(state, 1, kLongBits / 8);
}

// The same walk with bare kernels. The headers are read for their cost but not acted on, since the
// constructor has already confirmed the layout; the last bit is read and not stored.
void bits_get_ref(benchmark::State &state) {
    const LongBits &x = long_bits();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    std::vector<uint8_t> out(x.src.size() + kSlack);
    for (auto _ : state) {
        BitReader r(x.encoded.data());
        r.pos = 3;
        benchmark::DoNotOptimize(ref_get_bits(&r, 8));
        RefCursor c{const_cast<uint8_t *>(x.encoded.data()), r.pos};
        ref_get_run(&c, out.data(), 2048);
        r.pos = c.pos;
        benchmark::DoNotOptimize(ref_get_bits(&r, 8));
        benchmark::DoNotOptimize(ref_get_bits(&r, 1));
    }
    set_run_counters(state, 1, kLongBits / 8);
}

// ---- IA5String of 200 characters against one bare 7-bit field per character ----

constexpr uint32_t kChars = 200;

// Characters from 32 to 126 all fit in 7 bits. The string takes 16 + 200 * 7 = 1416 bits, or 177
// octets, within the 256 bound to the stream.
struct Text {
    std::vector<char> chars;
    std::vector<uint8_t> encoded = std::vector<uint8_t>(256 + kSlack);
    Text() {
        Rng rng(5);
        for (uint32_t i = 0; i < kChars; ++i) chars.push_back(static_cast<char>(rng.range(32, 126)));
        ASN1_Stream s;
        uper_init_stream(&s, encoded.data(), 8 * 256);
        uper_put_ia5_string(&s, chars.data(), kChars, 0, ASN1_UNBOUNDED, 0);
        BitReader r(encoded.data());
        uint64_t n = r.get(8);  // a general length: 16 bits from 128 on
        // For 200 characters the length octets are 0x80 and 0xc8: the top bit marks the long form,
        // and (0 << 8) | 0xc8 gives 200.
        if ((n & 0x80u) != 0) n = ((n & 0x3fu) << 8) | r.get(8);
        ok = s.error == 0 && n == kChars;
        for (uint32_t i = 0; i < kChars && ok; ++i) ok = static_cast<char>(r.get(7)) == chars[i];
        if (!ok) std::fprintf(stderr, "x691.ia5string: library and reference disagree\n");
    }
    bool ok = true;
};

const Text &text() {
    static const Text x;
    return x;
}

// Times the whole string call, with the length included, and spreads it over the characters.
void ia5_get_lib(benchmark::State &state) {
    const Text &x = text();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    std::vector<char> out(kChars);
    for (auto _ : state) {
        ASN1_Stream s;
        uper_init_stream(&s, const_cast<uint8_t *>(x.encoded.data()), 8 * 256);
        benchmark::DoNotOptimize(uper_get_ia5_string(&s, out.data(), kChars, 0, ASN1_UNBOUNDED, 0, nullptr));
        benchmark::DoNotOptimize(out.data());
    }
    set_ns_per_unit(state, kChars);
}

// Decodes the length in each iteration, as the library must. The test against kChars keeps the
// writes inside out whatever length was read.
void ia5_get_ref(benchmark::State &state) {
    const Text &x = text();
    if (!x.ok) return state.SkipWithError("encoding mismatch");
    std::vector<char> out(kChars);
    for (auto _ : state) {
        BitReader r(x.encoded.data());
        auto n = static_cast<uint32_t>(ref_get_bits(&r, 8));
        if ((n & 0x80u) != 0) n = ((n & 0x3fu) << 8) | static_cast<uint32_t>(ref_get_bits(&r, 8));
        for (uint32_t i = 0; i < n && i < kChars; ++i) out[i] = static_cast<char>(ref_get_bits(&r, 7));
        benchmark::DoNotOptimize(out.data());
    }
    set_ns_per_unit(state, kChars);
}

// ---- a telemetry report: the C++ layer against the same C calls ----
//
// Telemetry ::= SEQUENCE { id INTEGER (0..65535), temp INTEGER (-40..125),
//   alt INTEGER (0..10000) OPTIONAL, flags BIT STRING (SIZE (8)),
//   note OCTET STRING (SIZE (1..32)) OPTIONAL, ..., seq INTEGER (0..255) }

const uint8_t kPresence[1] = {0xc0};
const uint8_t kFlags[1] = {0xa5};
const uint8_t kNote[4] = {0xca, 0xfe, 0xba, 0xbe};
// One bit is used: the only extension addition, seq, is present.
const uint8_t kBitmap[1] = {0x80};

// Encodes the report with C calls in field order, which the format requires because fields carry
// no tags. Returns 0 if the stream recorded an error.
uint32_t telemetry_c(uint8_t *out, uint32_t octets) {
    std::memset(out, 0, octets);
    ASN1_Stream s;
    uper_init_stream(&s, out, 8 * octets);
    uper_put_preamble(&s, 1, 1, kPresence, 2);
    uper_put_int(&s, 513, 0, 65535);
    // Sent as the offset -7 - (-40) = 33 in 8 bits, since the range has 166 values.
    uper_put_int(&s, -7, -40, 125);
    uper_put_int(&s, 8848, 0, 10000);
    uper_put_bit_string(&s, kFlags, 8, 8, 8, 0);
    uper_put_octet_string(&s, kNote, 4, 1, 32, 0);
    uper_put_extension_bitmap(&s, kBitmap, 1);
    // The addition gets a stream of its own and is finished first, because an open type puts the
    // octet length of its content ahead of that content.
    uint8_t inner_buf[4] = {};
    ASN1_Stream inner;
    uper_init_stream(&inner, inner_buf, 32);
    uper_put_int(&inner, 42, 0, 255);
    uper_put_open_type(&s, &inner);
    return s.error == 0 ? uper_complete_encoding(&s, nullptr) : 0;
}

// The same fields, values and bounds as telemetry_c, in the same order. Keep the two in step, or
// their ratio no longer shows the cost of the C++ layer alone.
uint32_t telemetry_cpp(uint8_t *out, uint32_t octets) {
    asn1::uper::Writer w{std::span<uint8_t>(out, octets)};
    w.put_preamble(true, true, kPresence, 2);
    w.put_int(513, 0, 65535);
    w.put_int(-7, -40, 125);
    w.put_int(8848, 0, 10000);
    w.put_bit_string(kFlags, 8, asn1::size_fixed(8));
    w.put_octet_string(kNote, asn1::size(1, 32));
    w.put_extension_bitmap(kBitmap, 1);
    uint8_t inner_buf[4];
    asn1::uper::Writer inner{std::span<uint8_t>(inner_buf)};
    inner.put_int(42, 0, 255);
    w.put_open_type(inner);
    return w.ok() ? w.complete() : 0;
}

// Adds up what the calls return, which gives the reads a use and yields one number to compare with
// the C++ reader; -1 reports an error.
int64_t read_telemetry_c(const uint8_t *in, uint32_t octets) {
    ASN1_Stream s;
    uper_init_stream(&s, const_cast<uint8_t *>(in), 8 * octets);
    uint8_t p[1], flags[1], note[32], x[1];
    int64_t sum = uper_get_preamble(&s, 1, p, 2, nullptr);
    sum += uper_get_int(&s, 0, 65535, nullptr);
    sum += uper_get_int(&s, -40, 125, nullptr);
    // Presence bits run from the top: 0x80 stands for alt and 0x40 for note. Reading an absent
    // field would shift each field after it.
    if (p[0] & 0x80) sum += uper_get_int(&s, 0, 10000, nullptr);
    sum += uper_get_bit_string(&s, flags, 8, 8, 8, 0, nullptr);
    if (p[0] & 0x40) sum += uper_get_octet_string(&s, note, 32, 1, 32, 0, nullptr);
    sum += uper_get_extension_bitmap(&s, x, 8, nullptr);
    ASN1_Stream inner;
    // The content is read through a second stream with its own error state, so the result depends
    // on both.
    uper_get_open_type(&s, &inner, nullptr, nullptr);
    sum += uper_get_int(&inner, 0, 255, nullptr);
    return s.error == 0 && inner.error == 0 ? sum : -1;
}

// Mirrors read_telemetry_c call for call, so that both sums agree on the same message.
int64_t read_telemetry_cpp(const uint8_t *in, uint32_t octets) {
    asn1::uper::Reader r{std::span<const uint8_t>(in, octets)};
    uint8_t p[1], flags[1], note[32], x[1];
    int64_t sum = r.get_preamble(true, p, 2);
    sum += r.get_int(0, 65535);
    sum += r.get_int(-40, 125);
    if (p[0] & 0x80) sum += r.get_int(0, 10000);
    sum += r.get_bit_string(flags, asn1::size_fixed(8));
    if (p[0] & 0x40) sum += r.get_octet_string(note, asn1::size(1, 32));
    sum += r.get_extension_bitmap(x);
    asn1::uper::Reader inner = r.get_open_type();
    sum += inner.get_int(0, 255);
    return r.ok() && inner.ok() ? sum : -1;
}

// The encoder is a template argument, so each instance calls a function known at compile time and
// can inline it.
template <uint32_t (*Enc)(uint8_t *, uint32_t)>
void telemetry_enc(benchmark::State &state) {
    uint8_t out[32];
    for (auto _ : state) {
        benchmark::DoNotOptimize(Enc(out, sizeof out));
        // Makes the compiler treat memory as observed, so the stores behind the returned size are
        // not discarded.
        benchmark::ClobberMemory();
    }
    set_ns_per_unit(state, 1);
}

template <int64_t (*Dec)(const uint8_t *, uint32_t)>
void telemetry_dec(benchmark::State &state) {
    // Both variants decode the message written by the C encoder, so their input is identical.
    uint8_t in[32];
    const uint32_t n = telemetry_c(in, sizeof in);
    if (n == 0 || read_telemetry_c(in, sizeof in) != read_telemetry_cpp(in, sizeof in))
        state.SkipWithError("the C and C++ readers disagree");
    // After SkipWithError this loop does not run its body, so no return is needed above.
    for (auto _ : state) benchmark::DoNotOptimize(Dec(in, sizeof in));
    set_ns_per_unit(state, 1);
}

}  // namespace

// Adds the table rows and registers both variants of each; rows that name no variants use "lib"
// and "ref".
void register_benchmarks() {
    register_pair(Row{"x691.int.put", "field"}, int_put_lib, int_put_ref);
    register_pair(Row{"x691.int.get", "field"}, int_get_lib, int_get_ref);
    register_pair(Row{"x691.bitstring16385.get", "string", 0, kLongBits / 8.0}, bits_get_lib, bits_get_ref);
    register_pair(Row{"x691.ia5string.get", "character"}, ia5_get_lib, ia5_get_ref);
    // The C++ layer forwards inline to the C calls: it should cost nothing over them.
    Row enc{"x691.telemetry.enc", "message", 1.10};
    // Set before register_pair, which builds the benchmark names from these fields:
    // "x691.telemetry.enc/cpp" and "x691.telemetry.enc/c". The 1.10 above allows the first at most
    // 10% more time than the second.
    enc.lib = "cpp";
    enc.ref = "c";
    register_pair(enc, telemetry_enc<telemetry_cpp>, telemetry_enc<telemetry_c>);
    Row dec{"x691.telemetry.dec", "message", 1.10};
    dec.lib = "cpp";
    dec.ref = "c";
    // The argument order must match the names: the function for row.lib comes first, then the one
    // for row.ref.
    register_pair(dec, telemetry_dec<read_telemetry_cpp>, telemetry_dec<read_telemetry_c>);
}
