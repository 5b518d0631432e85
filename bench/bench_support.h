// bench_support.h - shared pieces of the benchmark programs: deterministic data, the
// reference kernels behind real calls, and the rows of the closing table.
#ifndef LIBASN1_BENCH_SUPPORT_H
#define LIBASN1_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bench_kernels.h"

namespace bench {

// ---- deterministic pseudo-random data ------------------------------------------------

// splitmix64: small, fast and the same sequence on every machine.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += UINT64_C(0x9e3779b97f4a7c15));
        z = (z ^ (z >> 30)) * UINT64_C(0xbf58476d1ce4e5b9);
        z = (z ^ (z >> 27)) * UINT64_C(0x94d049bb133111eb);
        return z ^ (z >> 31);
    }
    // Uniform in lo..hi (inclusive); the modulo bias is irrelevant here.
    uint32_t range(uint32_t lo, uint32_t hi) { return lo + static_cast<uint32_t>(next() % (hi - lo + 1u)); }

private:
    uint64_t s_;
};

inline uint64_t low_bits(uint64_t v, uint32_t n) { return n >= 64 ? v : v & ((UINT64_C(1) << n) - 1); }

// A stream holds at most 65535 bits, so long workloads are cut into segments of at most
// 64,000 bits; segment i lives at octet i * kSegmentStride of the work buffer, and the
// library stream is bound again at the start of every segment (the reference kernels
// restart their cursor there too).
constexpr uint32_t kSegmentBits = 64000;
constexpr uint32_t kSegmentStride = 8192;  // ceil(65535 / 8): room for a stream bound with max 65535
constexpr uint32_t kStreamMax = 65535;
constexpr uint32_t kSlack = 24;  // the reference kernels may touch a few octets past their data

struct Segment {
    uint32_t first;  // index of the first item
    uint32_t count;  // items in this segment
};

// Cuts a list of item sizes (in bits) into segments of at most kSegmentBits.
std::vector<Segment> make_segments(const std::vector<uint32_t> &bits);

// ---- reference kernels ---------------------------------------------------------------
//
// The kernels of bench_kernels.h behind real calls: defined in their own source file and
// marked noinline, with their state in memory, as a call into the library is. They have no
// bound, no trace and no argument checks.

// Bit fields of 1..64 bits (register writer, one-load reader).
[[gnu::noinline]] void ref_put_bits(BitWriter *w, uint64_t value, uint32_t nbits);
[[gnu::noinline]] uint64_t ref_get_bits(BitReader *r, uint32_t nbits);
// Octets at the bit cursor, 7 per register.
[[gnu::noinline]] void ref_put_bit_octets(BitWriter *w, const uint8_t *src, uint32_t n);
[[gnu::noinline]] void ref_get_bit_octets(BitReader *r, uint8_t *dst, uint32_t n);

// Octet runs at a bit cursor (pos counts bits): memcpy on an octet boundary, a 64-bit
// shift loop elsewhere.
struct RefCursor {
    uint8_t *base;
    uint64_t pos;
};
[[gnu::noinline]] void ref_put_run(RefCursor *c, const uint8_t *src, uint32_t n);
[[gnu::noinline]] void ref_get_run(RefCursor *c, uint8_t *dst, uint32_t n);

// Octet kernels: big-endian values of 1..64 bits (one 8-octet store or load), length
// determinants (short form below 128, else 0x82 and two octets), raw copies.
[[gnu::noinline]] void ref_put_value(OctetWriter *w, uint64_t value, uint32_t size);
[[gnu::noinline]] uint64_t ref_get_value(OctetReader *r, uint32_t size);
[[gnu::noinline]] void ref_put_length(OctetWriter *w, uint32_t len);
[[gnu::noinline]] uint32_t ref_get_length(OctetReader *r);
[[gnu::noinline]] void ref_put_data(OctetWriter *w, const uint8_t *src, uint32_t n);
[[gnu::noinline]] void ref_get_data(OctetReader *r, uint8_t *dst, uint32_t n);

// ---- reporting -------------------------------------------------------------------------

// Sets the "ns" counter: time per unit of work (field, value, run, message). The console
// shows it in seconds with an SI prefix ("8.1ns"); the closing table in nanoseconds.
inline void set_ns_per_unit(benchmark::State &state, double units_per_iteration) {
    state.counters["ns"] = benchmark::Counter(
        units_per_iteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// For workloads of octet runs: bytes processed, and the "ns" counter per run.
inline void set_run_counters(benchmark::State &state, uint32_t runs, uint32_t run_octets) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * runs * run_octets);
    set_ns_per_unit(state, runs);
}

// One row of the closing table: variant `lib` of a workload over variant `ref`, both
// registered as benchmarks "<name>/<variant>". The usual pair is "lib" (the library) over
// "ref" (the reference kernels behind calls); other rows compare e.g. "c" (C API) or
// "cpp" (C++ layer) with "inl" (inline reference) or "asn1c" (the peer's generated code).
struct Row {
    std::string name;
    std::string unit;           // what one "ns" counts, e.g. "field", "1 KiB run"
    double max_ratio = 0;       // target: lib / ref at most this (0: no target)
    double min_ratio = 0;       // target: lib / ref at least this (0: none), e.g. a peer 10x slower
    double bytes_per_unit = 0;  // nonzero: the table also shows GB/s
    double quoted_ns = 0;       // nonzero: compare with a quoted reference runtime figure
    double quoted_min_speedup = 0;
    std::string lib = "lib";
    std::string ref = "ref";
};

// Declares a table row; its two variants are registered separately.
void add_row(const Row &row);

// A line printed after the table (what a row cannot show: message sizes, heap calls).
void add_note(const std::string &line);

// Registers the benchmark "<name>/<variant>".
template <class Fn>
void register_variant(const std::string &name, const char *variant, Fn fn) {
    benchmark::RegisterBenchmark((name + "/" + variant).c_str(), fn);
}

// Declares the row and registers "<name>/<row.lib>" and "<name>/<row.ref>".
template <class Lib, class Ref>
void register_pair(const Row &row, Lib lib, Ref ref) {
    add_row(row);
    register_variant(row.name, row.lib.c_str(), lib);
    register_variant(row.name, row.ref.c_str(), ref);
}

}  // namespace bench

#endif  // LIBASN1_BENCH_SUPPORT_H
