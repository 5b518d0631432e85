// OER primitives against the reference kernels: big-endian values of 8/16/32/64 bits (one
// size per workload, and the four mixed), length determinants of 0..1000 and 1 KiB octet
// runs, on deterministic pseudo-random data.
#include <libasn1/oer.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include <libasn1/oer.h>
#include "bench_support.h"

using namespace bench;

namespace {

// Items handled in one timed pass, and so the divisor that turns a pass into a time per item.
constexpr uint32_t kItems = 100000;
// Shares one key space with the sizes 8, 16, 32 and 64 and with 0 for lengths, so it must differ
// from all of them.
constexpr uint32_t kMixed = 1;  // workload key of the mixed value sizes

// One workload of items: values with their sizes in bits, or lengths (size 0).
struct ItemSet {
    // values and sizes run in parallel, and each segment names a range of indexes into both.
    std::vector<uint64_t> values;
    std::vector<uint8_t> sizes;
    std::vector<Segment> segs;
    size_t octets = 0;
    std::vector<uint8_t> encoded;  // the library's encoding
    // Cleared when library and reference differ; the benchmarks of this set are then skipped.
    bool ok = true;
};

// Writes each segment as a stream of its own at a fixed stride, so the k-th starts at k *
// kSegmentStride whatever the earlier ones took. The readers rely on the same placement.
void lib_put_all(const ItemSet &is, uint8_t *buf) {
    const uint64_t *const values = is.values.data();
    const uint8_t *const sizes = is.sizes.data();
    ASN1_Stream s;
    for (size_t k = 0; k < is.segs.size(); ++k) {
        oer_init_stream(&s, buf + k * kSegmentStride, kStreamMax);
        const uint32_t end = is.segs[k].first + is.segs[k].count;
        // A set holds only lengths or only values, so the first size settles the kind once per
        // segment and keeps that test out of the item loops.
        if (is.sizes[0] != 0)
            for (uint32_t i = is.segs[k].first; i < end; ++i) oer_put_value(&s, values[i], sizes[i]);
        else
            for (uint32_t i = is.segs[k].first; i < end; ++i) oer_put_length(&s, static_cast<uint32_t>(values[i]));
    }
}

// With check set, the first wrong item ends the run and gives all ones. Otherwise the result is
// the sum of the items modulo 2^64, which keeps the reads from being optimised away.
uint64_t lib_get_all(const ItemSet &is, uint8_t *buf, bool check) {
    const uint64_t *const values = is.values.data();
    const uint8_t *const sizes = is.sizes.data();
    ASN1_Stream s;
    uint64_t sum = 0;
    for (size_t k = 0; k < is.segs.size(); ++k) {
        oer_init_stream(&s, buf + k * kSegmentStride, kStreamMax);
        const uint32_t end = is.segs[k].first + is.segs[k].count;
        for (uint32_t i = is.segs[k].first; i < end; ++i) {
            uint64_t v;
            if (sizes[i] != 0) {
                v = oer_get_value(&s, sizes[i]);
            } else {
                uint32_t len = 0;
                oer_get_length(&s, &len);
                v = len;
            }
            if (check && v != values[i]) return ~UINT64_C(0);
            sum += v;
        }
    }
    return sum;
}

// The reference kernels: behind a call with the state in memory (Call = true), or inline
// with the state in registers (its address never escapes). Lengths always go through the
// call.
template <bool Call>
void ref_put_all(const ItemSet &is, uint8_t *buf) {
    const uint64_t *const values = is.values.data();
    const uint8_t *const sizes = is.sizes.data();
    for (size_t k = 0; k < is.segs.size(); ++k) {
        const uint32_t first = is.segs[k].first, end = first + is.segs[k].count;
        // Lengths take this branch even when Call is false, which is why no inline variant is
        // registered for them.
        if (sizes[0] == 0 || Call) {
            OctetWriter w(buf + k * kSegmentStride);
            for (uint32_t i = first; i < end; ++i) {
                if (sizes[i] == 0)
                    ref_put_length(&w, static_cast<uint32_t>(values[i]));
                else
                    ref_put_value(&w, values[i], sizes[i]);
            }
        } else {
            OctetWriter w(buf + k * kSegmentStride);
            // Sizes are kept in bits while the kernel takes octets: 32 bits become 4.
            for (uint32_t i = first; i < end; ++i) w.put(values[i], sizes[i] / 8u);
        }
    }
}

// Mirrors ref_put_all and keeps the contract of lib_get_all, all ones for a mismatch and the sum
// otherwise, so that the three readers can stand in for one another.
template <bool Call>
uint64_t ref_get_all(const ItemSet &is, uint8_t *buf, bool check) {
    const uint64_t *const values = is.values.data();
    const uint8_t *const sizes = is.sizes.data();
    uint64_t sum = 0;
    for (size_t k = 0; k < is.segs.size(); ++k) {
        const uint32_t first = is.segs[k].first, end = first + is.segs[k].count;
        if (sizes[0] == 0 || Call) {
            OctetReader r(buf + k * kSegmentStride);
            for (uint32_t i = first; i < end; ++i) {
                const uint64_t v = sizes[i] == 0 ? ref_get_length(&r) : ref_get_value(&r, sizes[i]);
                if (check && v != values[i]) return ~UINT64_C(0);
                sum += v;
            }
        } else {
            OctetReader r(buf + k * kSegmentStride);
            for (uint32_t i = first; i < end; ++i) {
                const uint64_t v = r.get(sizes[i] / 8u);
                if (check && v != values[i]) return ~UINT64_C(0);
                sum += v;
            }
        }
    }
    return sum;
}

// key 8/16/32/64: values of that size; kMixed: values of the four sizes, uniformly;
// 0: length determinants of 0..1000.
const ItemSet &items(uint32_t key) {
    // Indexed directly by key, so 64 is the largest allowed. A set is built on its first use and
    // then shared by all benchmarks of that key.
    static std::unique_ptr<ItemSet> sets[65];
    if (sets[key]) return *sets[key];
    auto is = std::make_unique<ItemSet>();
    // The seed depends only on the key, so every run of the program measures the same data.
    Rng rng(0x0e500000u + key);
    std::vector<uint32_t> bits(kItems);
    is->values.resize(kItems);
    is->sizes.resize(kItems);
    for (uint32_t i = 0; i < kItems; ++i) {
        if (key == 0) {
            is->values[i] = rng.range(0, 1000);
            // The encoded size, needed for the split into segments. A length below 128 takes one
            // octet; from 128 up three are reserved, a leading octet and up to two of length, as
            // in 0x82 0x01 0x2c for 300.
            bits[i] = is->values[i] < 128 ? 8 : 24;
            is->sizes[i] = 0;
        } else {
            // Shifts of 0 to 3 turn 8 into 8, 16, 32 or 64.
            const uint32_t size = key == kMixed ? 8u << rng.range(0, 3) : key;
            // Cut to its size, because a reader returns only that many bits and the check compares
            // them with the stored value.
            is->values[i] = low_bits(rng.next(), size);
            bits[i] = size;
            is->sizes[i] = static_cast<uint8_t>(size);
        }
    }
    is->segs = make_segments(bits);
    // The slack after the last segment takes the scratch of 8-octet stores that reach past the
    // final value.
    is->octets = is->segs.size() * kSegmentStride + kSlack;
    is->encoded.assign(is->octets, 0);
    std::vector<uint8_t> ref(is->octets, 0), inl(is->octets, 0);
    lib_put_all(*is, is->encoded.data());
    ref_put_all<true>(*is, ref.data());
    ref_put_all<false>(*is, inl.data());
    // The reference value writer stores 8 octets and leaves scratch after the value, so
    // the encodings are compared through reading, across the kernels.
    const auto reads = [&is](const std::vector<uint8_t> &buf) {
        // Works on a copy because the readers take a pointer to mutable octets.
        std::vector<uint8_t> b = buf;
        return lib_get_all(*is, b.data(), true) != ~UINT64_C(0) &&
               ref_get_all<true>(*is, b.data(), true) != ~UINT64_C(0) &&
               ref_get_all<false>(*is, b.data(), true) != ~UINT64_C(0);
    };
    // Three encodings, each read by three readers, so an error in any one writer or reader clears
    // ok.
    is->ok = reads(is->encoded) && reads(ref) && reads(inl);
    if (!is->ok) std::fprintf(stderr, "OER items (key %u): library and reference disagree\n", key);
    // Moving the pointer leaves the set itself in place, and the returned reference stays valid
    // for later callers.
    sets[key] = std::move(is);
    return *sets[key];
}

// Rows lib/ref (the reference behind a call, the target) and, for values, lib/inl (the
// inline reference).
void register_items(uint32_t key) {
    // Registers a put and a get workload for one key. The data is not built here but in items,
    // when the first benchmark that needs it runs.
    const std::string tag = key == 0        ? std::string("oer.length_0_1000")
                            : key == kMixed ? std::string("oer.value_mixed")
                                            : "oer.value_" + std::to_string(key);
    const char *unit = key != 0 ? "value" : "length";
    for (int get = 0; get < 2; ++get) {
        Row row{tag + (get ? ".get" : ".put"), unit, 1.3};
        auto run = [key, get](benchmark::State &st, int which) {  // 0 lib, 1 ref, 2 inl
            // Fetched before the timed loop, so building and checking the set costs nothing in the
            // figures.
            const ItemSet &is = items(key);
            if (!is.ok) return st.SkipWithError("encoding mismatch");
            // Each benchmark gets its own copy, so the put variants cannot alter the shared
            // encoding. All get variants, the references included, read what the library wrote.
            std::vector<uint8_t> buf = is.encoded;
            for (auto _ : st) {
                // The variant is chosen once per pass of 100000 items, so the choice adds next to
                // nothing to the time of one item.
                if (get)
                    benchmark::DoNotOptimize(which == 0   ? lib_get_all(is, buf.data(), false)
                                             : which == 1 ? ref_get_all<true>(is, buf.data(), false)
                                                          : ref_get_all<false>(is, buf.data(), false));
                else if (which == 0)
                    lib_put_all(is, buf.data());
                else if (which == 1)
                    ref_put_all<true>(is, buf.data());
                else
                    ref_put_all<false>(is, buf.data());
                benchmark::ClobberMemory();
            }
            set_ns_per_unit(st, kItems);
        };
        register_pair(
            row, [run](benchmark::State &st) { run(st, 0); }, [run](benchmark::State &st) { run(st, 1); });
        if (key != 0) {
            Row inl{row.name, unit};
            // The table finds times by workload name and variant, so this has to equal the variant
            // name registered just below.
            inl.ref = "inl";
            add_row(inl);
            register_variant(row.name, "inl", [run](benchmark::State &st) { run(st, 2); });
        }
    }
}

// ---- octet runs --------------------------------------------------------------------

constexpr uint32_t kRun = 1024;
// Seven runs take 7 * 1024 = 7168 octets, which must fit in one stream and one segment.
constexpr uint32_t kRunsPerStream = 7;

void register_data() {
    // Static because the benchmarks read it long after this function has returned; the closure can
    // use it without a capture.
    static uint8_t src[kRun];
    Rng rng(0xda7a);
    for (uint8_t &b : src) b = static_cast<uint8_t>(rng.next());
    for (int get = 0; get < 2; ++get) {
        Row row{std::string("oer.data_1k") + (get ? ".get" : ".put"), "1 KiB run", 0, kRun};
        auto run = [get](benchmark::State &st, bool lib) {
            std::vector<uint8_t> buf(kSegmentStride + kSlack, 0), dst(kRun);
            ASN1_Stream s;
            oer_init_stream(&s, buf.data(), kStreamMax);
            // Serves two ends: it gives the get variants their data, and the loop after it checks
            // that the runs lie back to back, unchanged and with no length between them.
            for (uint32_t r = 0; r < kRunsPerStream; ++r) oer_put_data(&s, src, kRun);
            for (uint32_t r = 0; r < kRunsPerStream; ++r) {
                if (std::memcmp(buf.data() + r * kRun, src, kRun) != 0) return st.SkipWithError("encoding mismatch");
            }
            for (auto _ : st) {
                if (lib) {
                    // Each pass starts again at the front of the buffer. Without this the stream
                    // would run on from the last pass and reach its limit.
                    oer_init_stream(&s, buf.data(), kStreamMax);
                    for (uint32_t r = 0; r < kRunsPerStream; ++r) {
                        if (get)
                            oer_get_data(&s, dst.data(), kRun);
                        else
                            oer_put_data(&s, src, kRun);
                    }
                } else {
                    // Both cursors are set up afresh in each pass, as the library stream is,
                    // though a pass uses only one of them.
                    OctetWriter w(buf.data());
                    OctetReader rd(buf.data());
                    for (uint32_t r = 0; r < kRunsPerStream; ++r) {
                        if (get)
                            ref_get_data(&rd, dst.data(), kRun);
                        else
                            ref_put_data(&w, src, kRun);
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
    register_items(kMixed);
    register_items(0);
    register_data();
}
