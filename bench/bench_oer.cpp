// OER primitives against the reference kernels: big-endian values of 8/16/32/64 bits,
// length determinants of 0..1000 and 1 KiB octet runs, on deterministic pseudo-random data.
#include <cstdio>
#include <cstring>
#include <memory>

#include <libasn1/oer.h>
#include "bench_support.h"

using namespace bench;

namespace {

constexpr uint32_t kItems = 100000;

// One workload of items, each a value (or length) with its size in bits.
struct ItemSet {
    std::vector<uint64_t> values;
    std::vector<Segment> segs;
    uint32_t size = 0;  // value size in bits; 0 for length determinants
    size_t octets = 0;
    std::vector<uint8_t> encoded;  // the library's encoding
    bool ok = true;
};

void lib_put_all(const ItemSet &is, uint8_t *buf) {
    ASN1_Stream s;
    for (size_t k = 0; k < is.segs.size(); ++k) {
        oer_init_stream(&s, buf + k * kSegmentStride, kStreamMax);
        const uint32_t end = is.segs[k].first + is.segs[k].count;
        if (is.size != 0)
            for (uint32_t i = is.segs[k].first; i < end; ++i) oer_put_value(&s, is.values[i], is.size);
        else
            for (uint32_t i = is.segs[k].first; i < end; ++i) oer_put_length(&s, static_cast<uint32_t>(is.values[i]));
    }
}

uint64_t lib_get_all(const ItemSet &is, uint8_t *buf, bool check) {
    ASN1_Stream s;
    uint64_t sum = 0;
    for (size_t k = 0; k < is.segs.size(); ++k) {
        oer_init_stream(&s, buf + k * kSegmentStride, kStreamMax);
        const uint32_t end = is.segs[k].first + is.segs[k].count;
        for (uint32_t i = is.segs[k].first; i < end; ++i) {
            uint64_t v;
            if (is.size != 0) {
                v = oer_get_value(&s, is.size);
            } else {
                uint32_t len = 0;
                oer_get_length(&s, &len);
                v = len;
            }
            if (check && v != is.values[i]) return ~UINT64_C(0);
            sum += v;
        }
    }
    return sum;
}

void ref_put_all(const ItemSet &is, uint8_t *buf) {
    for (size_t k = 0; k < is.segs.size(); ++k) {
        RefCursor c{buf + k * kSegmentStride, 0};
        const uint32_t end = is.segs[k].first + is.segs[k].count;
        if (is.size != 0)
            for (uint32_t i = is.segs[k].first; i < end; ++i) ref_put_value(&c, is.values[i], is.size);
        else
            for (uint32_t i = is.segs[k].first; i < end; ++i) ref_put_length(&c, static_cast<uint32_t>(is.values[i]));
    }
}

uint64_t ref_get_all(const ItemSet &is, uint8_t *buf, bool check) {
    uint64_t sum = 0;
    for (size_t k = 0; k < is.segs.size(); ++k) {
        RefCursor c{buf + k * kSegmentStride, 0};
        const uint32_t end = is.segs[k].first + is.segs[k].count;
        for (uint32_t i = is.segs[k].first; i < end; ++i) {
            const uint64_t v = is.size != 0 ? ref_get_value(&c, is.size) : ref_get_length(&c);
            if (check && v != is.values[i]) return ~UINT64_C(0);
            sum += v;
        }
    }
    return sum;
}

// size 8/16/32/64: values; size 0: length determinants of 0..1000.
const ItemSet &items(uint32_t size) {
    static std::unique_ptr<ItemSet> sets[65];
    if (sets[size]) return *sets[size];
    auto is = std::make_unique<ItemSet>();
    is->size = size;
    Rng rng(0x0e500000u + size);
    std::vector<uint32_t> bits(kItems);
    is->values.resize(kItems);
    for (uint32_t i = 0; i < kItems; ++i) {
        if (size != 0) {
            is->values[i] = low_bits(rng.next(), size);
            bits[i] = size;
        } else {
            is->values[i] = rng.range(0, 1000);
            bits[i] = is->values[i] < 128 ? 8 : 24;
        }
    }
    is->segs = make_segments(bits);
    is->octets = is->segs.size() * kSegmentStride + kSlack;
    is->encoded.assign(is->octets, 0);
    std::vector<uint8_t> ref(is->octets, 0);
    lib_put_all(*is, is->encoded.data());
    ref_put_all(*is, ref.data());
    // The reference value writer stores 8 octets and leaves scratch after the value, so
    // the encodings are compared through reading, across the two kernels.
    is->ok = lib_get_all(*is, is->encoded.data(), true) != ~UINT64_C(0) &&
             ref_get_all(*is, ref.data(), true) != ~UINT64_C(0) &&
             ref_get_all(*is, is->encoded.data(), true) != ~UINT64_C(0) &&
             lib_get_all(*is, ref.data(), true) != ~UINT64_C(0);
    if (!is->ok) std::fprintf(stderr, "OER items of size %u: library and reference disagree\n", size);
    sets[size] = std::move(is);
    return *sets[size];
}

void register_items(uint32_t size) {
    const std::string tag = size != 0 ? "oer.value_" + std::to_string(size) : std::string("oer.length_0_1000");
    const char *unit = size != 0 ? "value" : "length";
    for (int get = 0; get < 2; ++get) {
        Row row{tag + (get ? ".get" : ".put"), unit, 1.3};
        auto run = [size, get](benchmark::State &st, bool lib) {
            const ItemSet &is = items(size);
            if (!is.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf = is.encoded;
            for (auto _ : st) {
                if (get)
                    benchmark::DoNotOptimize(lib ? lib_get_all(is, buf.data(), false)
                                                 : ref_get_all(is, buf.data(), false));
                else if (lib)
                    lib_put_all(is, buf.data());
                else
                    ref_put_all(is, buf.data());
                benchmark::ClobberMemory();
            }
            set_ns_per_unit(st, kItems);
        };
        register_pair(
            row, [run](benchmark::State &st) { run(st, true); }, [run](benchmark::State &st) { run(st, false); });
    }
}

// ---- octet runs --------------------------------------------------------------------

constexpr uint32_t kRun = 1024;
constexpr uint32_t kRunsPerStream = 7;

void register_data() {
    static uint8_t src[kRun];
    Rng rng(0xda7a);
    for (uint8_t &b : src) b = static_cast<uint8_t>(rng.next());
    for (int get = 0; get < 2; ++get) {
        Row row{std::string("oer.data_1k") + (get ? ".get" : ".put"), "1 KiB run", 0, kRun};
        auto run = [get](benchmark::State &st, bool lib) {
            std::vector<uint8_t> buf(kSegmentStride + kSlack, 0), dst(kRun);
            ASN1_Stream s;
            oer_init_stream(&s, buf.data(), kStreamMax);
            for (uint32_t r = 0; r < kRunsPerStream; ++r) oer_put_data(&s, src, kRun);
            for (uint32_t r = 0; r < kRunsPerStream; ++r) {
                if (std::memcmp(buf.data() + r * kRun, src, kRun) != 0) return st.SkipWithError("encoding mismatch");
            }
            for (auto _ : st) {
                if (lib) {
                    oer_init_stream(&s, buf.data(), kStreamMax);
                    for (uint32_t r = 0; r < kRunsPerStream; ++r) {
                        if (get)
                            oer_get_data(&s, dst.data(), kRun);
                        else
                            oer_put_data(&s, src, kRun);
                    }
                } else {
                    RefCursor c{buf.data(), 0};
                    for (uint32_t r = 0; r < kRunsPerStream; ++r) {
                        if (get)
                            ref_get_data(&c, dst.data(), kRun);
                        else
                            ref_put_data(&c, src, kRun);
                    }
                }
                benchmark::ClobberMemory();
            }
            set_run_counters(st, kRunsPerStream, kRun);
        };
        register_pair(
            row, [run](benchmark::State &st) { run(st, true); }, [run](benchmark::State &st) { run(st, false); });
    }
}

}  // namespace

void register_benchmarks() {
    for (uint32_t size : {8u, 16u, 32u, 64u}) register_items(size);
    register_items(0);
    register_data();
}
