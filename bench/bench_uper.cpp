// UPER primitives against the reference kernels: bit fields (stream and direct) and
// octet runs, on deterministic pseudo-random data.
#include <libasn1/uper.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include <libasn1/uper.h>
#include "bench_support.h"

using namespace bench;

namespace {

// ---- bit fields --------------------------------------------------------------------

constexpr uint32_t kFields = 1000000;

// Built once by fields() and then only read through const references, so the put and get
// benchmarks of one width range all work on the same data.
struct FieldSet {
    std::vector<uint64_t> values;  // already within their widths
    std::vector<uint8_t> widths;
    // These cuts apply to the stream layout only; the direct-access functions ignore them and walk
    // all kFields fields as one packet.
    std::vector<Segment> segs;
    size_t octets = 0;             // work buffer size: one stride per segment, plus slack
    std::vector<uint8_t> encoded;  // the library's encoding, read by the get benchmarks
    // Gives the size of the flat packet for direct access, which has no strides and so cannot use
    // octets.
    uint64_t total_bits = 0;
    bool ok = true;  // library and reference agree on every bit
};

// Writes every field with the library, one stream per segment.
void lib_put_all(const FieldSet &fs, uint8_t *buf) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    ASN1_Stream s;
    for (size_t k = 0; k < fs.segs.size(); ++k) {
        // Binding again restarts the stream at bit 0 of the next stride. Segment 2, for example,
        // starts at octet 16384 wherever segment 1 ended, so its octets can be compared with the
        // reference's.
        uper_init_stream(&s, buf + k * kSegmentStride, kStreamMax);
        const uint32_t end = fs.segs[k].first + fs.segs[k].count;
        for (uint32_t i = fs.segs[k].first; i < end; ++i) uper_put_bits_stream(&s, values[i], widths[i]);
    }
}

// Reads back what lib_put_all laid out. With check set, the first value that differs ends the read
// and the result is all ones; otherwise the result is the sum of the values, modulo 2^64, which
// gives the timed loops something to consume so that the reads are not optimised away.
uint64_t lib_get_all(const FieldSet &fs, uint8_t *buf, bool check) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    ASN1_Stream s;
    uint64_t sum = 0;
    for (size_t k = 0; k < fs.segs.size(); ++k) {
        uper_init_stream(&s, buf + k * kSegmentStride, kStreamMax);
        const uint32_t end = fs.segs[k].first + fs.segs[k].count;
        for (uint32_t i = fs.segs[k].first; i < end; ++i) {
            const uint64_t v = uper_get_bits_stream(&s, widths[i]);
            // Timed runs pass check as false, so the stored values are then not loaded and the
            // branch always goes the same way.
            if (check && v != values[i]) return ~UINT64_C(0);
            sum += v;
        }
    }
    return sum;
}

// The reference kernels: behind a call with the state in memory (Call = true), or inline
// with the state in registers.
template <bool Call>
void ref_put_all(const FieldSet &fs, uint8_t *buf) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    for (size_t k = 0; k < fs.segs.size(); ++k) {
        // A new writer for each segment matches the stream binding in lib_put_all; both sides must
        // restart at the same octets or the buffers would differ.
        BitWriter w(buf + k * kSegmentStride);
        const uint32_t end = fs.segs[k].first + fs.segs[k].count;
        for (uint32_t i = fs.segs[k].first; i < end; ++i) {
            // Resolved at compile time, so the choice between the call and the inline form costs
            // nothing inside the timed loop.
            if constexpr (Call)
                ref_put_bits(&w, values[i], widths[i]);
            else
                w.put(values[i], widths[i]);
        }
    }
}

// Has the same signature and the same all-ones result on a mismatch as lib_get_all, so fields()
// and the benchmark factories can use either through a GetFields pointer.
template <bool Call>
uint64_t ref_get_all(const FieldSet &fs, uint8_t *buf, bool check) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    uint64_t sum = 0;
    for (size_t k = 0; k < fs.segs.size(); ++k) {
        BitReader r(buf + k * kSegmentStride);
        const uint32_t end = fs.segs[k].first + fs.segs[k].count;
        for (uint32_t i = fs.segs[k].first; i < end; ++i) {
            uint64_t v;
            if constexpr (Call)
                v = ref_get_bits(&r, widths[i]);
            else
                v = r.get(widths[i]);
            if (check && v != values[i]) return ~UINT64_C(0);
            sum += v;
        }
    }
    return sum;
}

// Direct access: the same fields laid out back to back in one packet, no segments.
void lib_put_direct(const FieldSet &fs, uint8_t *pkt) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    // The caller keeps the bit position here, as the direct functions take it as an argument.
    // Widths of 5, 12 and 3 start at bits 0, 5 and 17. Even a million fields of 64 bits end at bit
    // 64,000,000, well within 32 bits.
    uint32_t bit = 0;
    for (uint32_t i = 0; i < kFields; ++i) {
        uper_put_bits_direct(pkt, values[i], bit, widths[i]);
        bit += widths[i];
    }
}

// Must advance by the same widths in the same order as lib_put_direct, since nothing in the packet
// marks where a field starts.
uint64_t lib_get_direct(const FieldSet &fs, uint8_t *pkt, bool check) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    uint32_t bit = 0;
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kFields; ++i) {
        const uint64_t v = uper_get_bits_direct(pkt, bit, widths[i]);
        if (check && v != values[i]) return ~UINT64_C(0);
        sum += v;
        // Advanced only after the read, because v starts at the old position.
        bit += widths[i];
    }
    return sum;
}

// One writer runs through the whole packet without restarting, which gives the same back-to-back
// layout as lib_put_direct. It goes through the noinline kernels, so a call per field is part of
// the measured cost.
void ref_put_flat(const FieldSet &fs, uint8_t *pkt) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    BitWriter w(pkt);
    for (uint32_t i = 0; i < kFields; ++i) ref_put_bits(&w, values[i], widths[i]);
}

// Counterpart of ref_put_flat; a single reader keeps its position across all fields, where
// lib_get_direct passes the position in each time.
uint64_t ref_get_flat(const FieldSet &fs, uint8_t *pkt, bool check) {
    const uint64_t *const values = fs.values.data();
    const uint8_t *const widths = fs.widths.data();
    BitReader r(pkt);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < kFields; ++i) {
        const uint64_t v = ref_get_bits(&r, widths[i]);
        if (check && v != values[i]) return ~UINT64_C(0);
        sum += v;
    }
    return sum;
}

// Fields of widths uniform in lo..hi (lo == hi: every field that wide).
const FieldSet &fields(uint32_t lo, uint32_t hi) {
    // Holds each set for the rest of the program, so the references handed out stay valid while
    // more sets are added. Nothing locks the map, so calls must not overlap.
    static std::map<uint32_t, std::unique_ptr<FieldSet>> sets;
    // The key is unique as long as hi stays below 100: 1..32 gives 132, 1..64 gives 164 and 13..13
    // gives 1313. A first lookup inserts a null pointer, which the next line tells apart from a
    // finished set.
    std::unique_ptr<FieldSet> &slot = sets[lo * 100 + hi];
    if (slot) return *slot;
    auto fs = std::make_unique<FieldSet>();
    // The seed of the mixed sets is the one they always had.
    Rng rng(lo == 1 ? 0x5eed0000u + hi : 0x5eed1000u + lo * 100 + hi);
    // Holds the widths again as 32-bit numbers because make_segments takes that type; the copy in
    // the set is one octet per field.
    std::vector<uint32_t> bits(kFields);
    fs->values.resize(kFields);
    fs->widths.resize(kFields);
    for (uint32_t i = 0; i < kFields; ++i) {
        // The width is drawn before the value, and a draw is used up even when lo equals hi.
        // Swapping or skipping draws would change all the data that follows.
        bits[i] = rng.range(lo, hi);
        fs->widths[i] = static_cast<uint8_t>(bits[i]);
        // Cut to the field's width: 13 bits leave 0..8191. The reference kernels do not check
        // their arguments, and a wider value could not compare equal when read back.
        fs->values[i] = low_bits(rng.next(), bits[i]);
        fs->total_bits += bits[i];
    }
    fs->segs = make_segments(bits);
    // A segment's 64,000 bits fill at most 8000 of its 8192 octets, leaving at least 192 before
    // the next one; the slack gives the last segment room as well.
    fs->octets = fs->segs.size() * kSegmentStride + kSlack;
    // Library and both forms of the reference must produce the same octets and read back
    // the same fields.
    fs->encoded.assign(fs->octets, 0);
    // All buffers start as zeros because the comparison below covers them whole, including the
    // gaps between segments and the slack. Octets left over there by either side would count as a
    // disagreement.
    std::vector<uint8_t> ref(fs->octets, 0), inl(fs->octets, 0);
    lib_put_all(*fs, fs->encoded.data());
    ref_put_all<true>(*fs, ref.data());
    ref_put_all<false>(*fs, inl.data());
    // The encodings are compared first, and the read-backs run only if they match. Each reader is
    // called with check set, so all ones means that a field came back wrong.
    fs->ok = fs->encoded == ref && fs->encoded == inl && lib_get_all(*fs, fs->encoded.data(), true) != ~UINT64_C(0) &&
             ref_get_all<true>(*fs, ref.data(), true) != ~UINT64_C(0) &&
             ref_get_all<false>(*fs, ref.data(), true) != ~UINT64_C(0);
    // The division drops a partial last octet, which the slack makes up for: 83 bits would give 10
    // + 24 = 34 octets where 11 hold data.
    const size_t flat = fs->total_bits / 8 + kSlack;
    std::vector<uint8_t> a(flat, 0), b(flat, 0);
    lib_put_direct(*fs, a.data());
    ref_put_flat(*fs, b.data());
    // Keeps the earlier result in the condition, so a matching flat packet cannot hide a mismatch
    // in the segments.
    fs->ok = fs->ok && a == b && lib_get_direct(*fs, a.data(), true) != ~UINT64_C(0) &&
             ref_get_flat(*fs, b.data(), true) != ~UINT64_C(0);
    // The failed set is still stored and returned; the benchmarks look at ok and skip themselves,
    // so the other workloads can go on.
    if (!fs->ok) std::fprintf(stderr, "bit fields %u..%u: library and reference disagree\n", lo, hi);
    slot = std::move(fs);
    return *slot;
}

using PutFields = void (*)(const FieldSet &, uint8_t *);
using GetFields = uint64_t (*)(const FieldSet &, uint8_t *, bool);

// The put benchmarks write over the previous iteration's octets: the timing of an OR does
// not depend on what it finds, and the encoding itself was checked when the set was built.
// Each workload has the rows lib/ref (the reference behind a call, the target) and lib/inl
// (the inline reference: the limit of the machine).
void register_fields(const std::string &tag, uint32_t lo, uint32_t hi, double quoted_ns) {
    // Takes a kernel and returns the benchmark body for it. Everything is captured by value
    // because the body runs long after register_fields has returned.
    const auto put_bench = [lo, hi](PutFields put_all) {
        return [lo, hi, put_all](benchmark::State &st) {
            // Fetched inside the body but ahead of the timed loop: the set is built when the first
            // benchmark needs it, and its cost stays out of the measurement.
            const FieldSet &fs = fields(lo, hi);
            if (!fs.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf(fs.octets, 0);
            for (auto _ : st) {
                put_all(fs, buf.data());
                // Makes the compiler treat the written octets as observed; nothing else reads buf,
                // so the stores might otherwise be dropped.
                benchmark::ClobberMemory();
            }
            set_ns_per_unit(st, kFields);
        };
    };
    const auto get_bench = [lo, hi](GetFields get_all) {
        return [lo, hi, get_all](benchmark::State &st) {
            const FieldSet &fs = fields(lo, hi);
            if (!fs.ok) return st.SkipWithError("encoding mismatch");
            // A private copy, since the getters take a non-const pointer while the set is shared
            // and const.
            std::vector<uint8_t> buf = fs.encoded;
            for (auto _ : st) benchmark::DoNotOptimize(get_all(fs, buf.data(), false));
            set_ns_per_unit(st, kFields);
        };
    };
    // First pass registers the put rows, second pass the get rows.
    for (int get = 0; get < 2; ++get) {
        const std::string name = tag + (get ? ".get" : ".put");
        // The target is a time ratio: a get may take at most 1.3 times as long as the reference
        // behind a call, a put at most 1.5 times.
        Row row{name, "field", get ? 1.3 : 1.5};
        // A zero means that no figure is quoted for these widths. For 20 ns per field, a speedup
        // of 5 corresponds to 4 ns.
        if (quoted_ns > 0) {
            row.quoted_ns = quoted_ns;
            row.quoted_min_speedup = 5;
        }
        if (get)
            register_pair(row, get_bench(lib_get_all), get_bench(ref_get_all<true>));
        else
            register_pair(row, put_bench(lib_put_all), put_bench(ref_put_all<true>));
        // Second row under the same name, without a target as max_ratio stays 0. Only the "inl"
        // variant is registered for it, because register_pair has already registered "lib"; using
        // it again would register that benchmark twice.
        Row inl{name, "field"};
        inl.ref = "inl";
        add_row(inl);
        if (get)
            register_variant(name, "inl", get_bench(ref_get_all<false>));
        else
            register_variant(name, "inl", put_bench(ref_put_all<false>));
    }
}

// Both readers read the reference's packet.
void register_direct(uint32_t w) {
    // The name states the width range 1..w, which must agree with the fields(1, w) calls in the
    // bodies.
    const std::string tag = "uper.direct_1_" + std::to_string(w);
    const auto put_bench = [w](PutFields put_flat) {
        return [w, put_flat](benchmark::State &st) {
            const FieldSet &fs = fields(1, w);
            if (!fs.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> pkt(fs.total_bits / 8 + kSlack, 0);
            for (auto _ : st) {
                put_flat(fs, pkt.data());
                benchmark::ClobberMemory();
            }
            set_ns_per_unit(st, kFields);
        };
    };
    const auto get_bench = [w](GetFields get_flat) {
        return [w, get_flat](benchmark::State &st) {
            const FieldSet &fs = fields(1, w);
            if (!fs.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> pkt(fs.total_bits / 8 + kSlack, 0);
            // The set keeps only the segmented encoding, so the flat packet has to be written
            // here, before timing starts.
            ref_put_flat(fs, pkt.data());
            for (auto _ : st) benchmark::DoNotOptimize(get_flat(fs, pkt.data(), false));
            set_ns_per_unit(st, kFields);
        };
    };
    // No ratio is given, so the direct rows are reported without a target.
    register_pair(Row{tag + ".put", "field"}, put_bench(lib_put_direct), put_bench(ref_put_flat));
    register_pair(Row{tag + ".get", "field"}, get_bench(lib_get_direct), get_bench(ref_get_flat));
}

// ---- the fields of small messages --------------------------------------------------
//
// 4096 messages of 7 fields (8, 11, 16, 12, 32, 3 and 1 bits: 83 bits, 11 octets), each
// in a stream of its own bound as the guide says: a writer over 12 octets (max 96), a
// reader over exactly the 11 octets (max 89). Every field lies within the last 8 octets of
// the bound or close to them.

constexpr uint32_t kSmall = 4096;
constexpr uint32_t kSmallFields = 7;
// The fields start at bits 0, 8, 19, 35, 47, 79 and 82, so only the first two begin on an octet
// boundary.
constexpr uint8_t kSmallWidths[kSmallFields] = {8, 11, 16, 12, 32, 3, 1};
// 83 bits rounded up to whole octets; the last 5 bits of octet 11 are unused. Must be kept in step
// with kSmallWidths.
constexpr uint32_t kSmallOctets = 11;
constexpr uint32_t kSmallStride = 24;  // room for the reference's stores past the message

// Values are stored message after message: field f of message m is at m * 7 + f.
struct SmallSet {
    std::vector<uint64_t> values;  // kSmallFields per message
    std::vector<uint8_t> encoded;  // the library's encodings, kSmallStride apart
    bool ok = true;
};

void lib_put_small(const SmallSet &ss, uint8_t *buf) {
    const uint64_t *const values = ss.values.data();
    ASN1_Stream s;
    for (uint32_t m = 0; m < kSmall; ++m) {
        // The binding is repeated for every 7 fields, so its cost weighs much more in the time per
        // field than in lib_put_all, where one binding serves thousands of fields.
        uper_init_stream(&s, buf + m * kSmallStride, 8 * (kSmallOctets + 1));
        for (uint32_t f = 0; f < kSmallFields; ++f)
            uper_put_bits_stream(&s, values[m * kSmallFields + f], kSmallWidths[f]);
    }
}

uint64_t lib_get_small(const SmallSet &ss, uint8_t *buf, bool check) {
    const uint64_t *const values = ss.values.data();
    ASN1_Stream s;
    uint64_t sum = 0;
    for (uint32_t m = 0; m < kSmall; ++m) {
        // 8 * 11 + 1 = 89, one more than the 88 bits of the message's octets and tighter than the
        // writer's 96.
        uper_init_stream(&s, buf + m * kSmallStride, 8 * kSmallOctets + 1);
        for (uint32_t f = 0; f < kSmallFields; ++f) {
            const uint64_t v = uper_get_bits_stream(&s, kSmallWidths[f]);
            if (check && v != values[m * kSmallFields + f]) return ~UINT64_C(0);
            sum += v;
        }
        // Matching values are not enough: the check also fails if the stream recorded an error
        // while reading under this tight bound.
        if (check && s.error != 0) return ~UINT64_C(0);
    }
    return sum;
}

template <bool Call>
void ref_put_small(const SmallSet &ss, uint8_t *buf) {
    const uint64_t *const values = ss.values.data();
    for (uint32_t m = 0; m < kSmall; ++m) {
        // Messages are written in ascending order, and each has 13 spare octets after its 11, so
        // stores running past a message have room before the next one starts.
        BitWriter w(buf + m * kSmallStride);
        for (uint32_t f = 0; f < kSmallFields; ++f) {
            if constexpr (Call)
                ref_put_bits(&w, values[m * kSmallFields + f], kSmallWidths[f]);
            else
                w.put(values[m * kSmallFields + f], kSmallWidths[f]);
        }
    }
}

// Has no error state to look at, unlike lib_get_small; a mismatch shows only in the values.
template <bool Call>
uint64_t ref_get_small(const SmallSet &ss, uint8_t *buf, bool check) {
    const uint64_t *const values = ss.values.data();
    uint64_t sum = 0;
    for (uint32_t m = 0; m < kSmall; ++m) {
        BitReader r(buf + m * kSmallStride);
        for (uint32_t f = 0; f < kSmallFields; ++f) {
            uint64_t v;
            if constexpr (Call)
                v = ref_get_bits(&r, kSmallWidths[f]);
            else
                v = r.get(kSmallWidths[f]);
            if (check && v != values[m * kSmallFields + f]) return ~UINT64_C(0);
            sum += v;
        }
    }
    return sum;
}

// Follows the same pattern as fields(), but one static set is enough because the widths are fixed.
// The first call builds and checks it, and later calls return it as it is.
const SmallSet &small_set() {
    static std::unique_ptr<SmallSet> set;
    if (set) return *set;
    auto ss = std::make_unique<SmallSet>();
    Rng rng(0x5e11);
    ss->values.resize(kSmall * kSmallFields);
    // The remainder selects the width: i = 9 is field 2 of message 1 and gets 16 bits.
    for (uint32_t i = 0; i < kSmall * kSmallFields; ++i)
        ss->values[i] = low_bits(rng.next(), kSmallWidths[i % kSmallFields]);
    // 4096 * 24 + 24 = 98,328 octets.
    const size_t octets = kSmall * kSmallStride + kSlack;
    ss->encoded.assign(octets, 0);
    std::vector<uint8_t> ref(octets, 0), inl(octets, 0);
    lib_put_small(*ss, ss->encoded.data());
    ref_put_small<true>(*ss, ref.data());
    ref_put_small<false>(*ss, inl.data());
    // The comparison covers the spare octets after each message too, so they must be zero in all
    // three buffers.
    ss->ok = ss->encoded == ref && ss->encoded == inl && lib_get_small(*ss, ss->encoded.data(), true) != ~UINT64_C(0) &&
             ref_get_small<true>(*ss, ref.data(), true) != ~UINT64_C(0) &&
             ref_get_small<false>(*ss, ref.data(), true) != ~UINT64_C(0);
    if (!ss->ok) std::fprintf(stderr, "fields of small messages: library and reference disagree\n");
    set = std::move(ss);
    return *set;
}

// Rows lib/ref (the targets of the bit fields) and lib/inl, per field.
void register_small() {
    using Put = void (*)(const SmallSet &, uint8_t *);
    using Get = uint64_t (*)(const SmallSet &, uint8_t *, bool);
    const auto put_bench = [](Put put_all) {
        return [put_all](benchmark::State &st) {
            const SmallSet &ss = small_set();
            if (!ss.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf(ss.encoded.size(), 0);
            for (auto _ : st) {
                put_all(ss, buf.data());
                benchmark::ClobberMemory();
            }
            // One iteration handles 4096 * 7 = 28,672 fields, binding or restarting included.
            set_ns_per_unit(st, kSmall * kSmallFields);
        };
    };
    const auto get_bench = [](Get get_all) {
        return [get_all](benchmark::State &st) {
            const SmallSet &ss = small_set();
            if (!ss.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf = ss.encoded;
            for (auto _ : st) benchmark::DoNotOptimize(get_all(ss, buf.data(), false));
            set_ns_per_unit(st, kSmall * kSmallFields);
        };
    };
    for (int get = 0; get < 2; ++get) {
        const std::string name = std::string("uper.small_83") + (get ? ".get" : ".put");
        Row row{name, "field", get ? 1.3 : 1.5};
        if (get)
            register_pair(row, get_bench(lib_get_small), get_bench(ref_get_small<true>));
        else
            register_pair(row, put_bench(lib_put_small), put_bench(ref_put_small<true>));
        // As in register_fields, only the row is added here, since the "lib" variant it refers to
        // exists already.
        Row inl{name, "field"};
        inl.ref = "inl";
        add_row(inl);
        if (get)
            register_variant(name, "inl", get_bench(ref_get_small<false>));
        else
            register_variant(name, "inl", put_bench(ref_put_small<false>));
    }
}

// ---- octet runs --------------------------------------------------------------------

constexpr uint32_t kRun = 1024;
// Seven is the most that fits: an eighth run would bring the total to 65,536 bits, one over the
// bound.
constexpr uint32_t kRunsPerStream = 7;  // 7 * 8192 bits + 3 stays below the bound 65535

// One source run, written seven times in a row, serves both as the input of the put benchmarks and
// as the expected result when reading back.
struct RunSet {
    uint8_t src[kRun];
    uint8_t encoded[kSegmentStride + kSlack];  // kRunsPerStream runs written at the offset
    bool ok = true;
};

// The offset indexes an array of 8 and must be 0..7, the possible bit positions within an octet.
const RunSet &runs(uint32_t offset) {
    static std::unique_ptr<RunSet> sets[8];
    if (sets[offset]) return *sets[offset];
    auto rs = std::make_unique<RunSet>();
    Rng rng(0x0c7e7000u + offset);
    for (uint8_t &b : rs->src) b = static_cast<uint8_t>(rng.next());
    std::memset(rs->encoded, 0, sizeof rs->encoded);
    // The reference starts its cursor at the offset without writing the bits before it. They stay
    // at the zeros set here, which is what the library writes as its leading field.
    uint8_t ref[sizeof rs->encoded] = {};
    ASN1_Stream s;
    uper_init_stream(&s, rs->encoded, kStreamMax);
    uper_put_bits_stream(&s, 0, offset);
    RefCursor c{ref, offset};
    for (uint32_t r = 0; r < kRunsPerStream; ++r) {
        uper_put_bytes_stream(&s, rs->src, kRun);
        ref_put_run(&c, rs->src, kRun);
    }
    // From offset 3, the 57,344 bits end 3 bits into octet 7169, so one more octet counts. Octets
    // after that are not compared.
    const size_t used = kRunsPerStream * kRun + (offset != 0 ? 1 : 0);
    rs->ok = s.error == 0 && std::memcmp(rs->encoded, ref, used) == 0;
    uper_init_stream(&s, rs->encoded, kStreamMax);
    // Reads the leading bits only to move the stream to the first run.
    uper_get_bits_stream(&s, offset);
    c = RefCursor{ref, offset};
    uint8_t a[kRun], b[kRun];
    for (uint32_t r = 0; r < kRunsPerStream; ++r) {
        // A count other than kRun is a failure, and the octets are compared only when it is right.
        // Once ok is false, the library is no longer called.
        rs->ok = rs->ok && uper_get_bytes_stream(&s, a, kRun) == kRun && std::memcmp(a, rs->src, kRun) == 0;
        ref_get_run(&c, b, kRun);
        rs->ok = rs->ok && std::memcmp(b, rs->src, kRun) == 0;
    }
    if (!rs->ok) std::fprintf(stderr, "octet runs at offset %u: library and reference disagree\n", offset);
    sets[offset] = std::move(rs);
    return *sets[offset];
}

void register_runs(uint32_t off, double max_ratio, double quoted_ns) {
    const std::string tag = "uper.run_1k_off" + std::to_string(off);
    // The last value, 1024 octets per unit, makes the closing table show GB/s as well.
    Row put{tag + ".put", "1 KiB run", max_ratio, kRun};
    Row get{tag + ".get", "1 KiB run", max_ratio, kRun};
    // With 2560 ns quoted, a speedup of 10 corresponds to 256 ns per run, or 4 GB/s.
    if (quoted_ns > 0) {
        put.quoted_ns = get.quoted_ns = quoted_ns;
        put.quoted_min_speedup = get.quoted_min_speedup = 10;
    }
    register_pair(
        put,
        [off](benchmark::State &st) {
            const RunSet &rs = runs(off);
            if (!rs.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf(kSegmentStride + kSlack, 0);
            ASN1_Stream s;
            for (auto _ : st) {
                // Needed in every iteration: the seven runs take 57,344 of the 65,535 bits, so a
                // second round in the same binding would not fit.
                uper_init_stream(&s, buf.data(), kStreamMax);
                if (off != 0) uper_put_bits_stream(&s, 0, off);
                for (uint32_t r = 0; r < kRunsPerStream; ++r) uper_put_bytes_stream(&s, rs.src, kRun);
                benchmark::ClobberMemory();
            }
            set_run_counters(st, kRunsPerStream, kRun);
        },
        [off](benchmark::State &st) {
            const RunSet &rs = runs(off);
            if (!rs.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf(kSegmentStride + kSlack, 0);
            for (auto _ : st) {
                // A fresh cursor takes the place of the binding. It starts at the offset directly,
                // whereas the library's side also spends time on a small field to get there.
                RefCursor c{buf.data(), off};
                for (uint32_t r = 0; r < kRunsPerStream; ++r) ref_put_run(&c, rs.src, kRun);
                benchmark::ClobberMemory();
            }
            set_run_counters(st, kRunsPerStream, kRun);
        });
    register_pair(
        get,
        [off](benchmark::State &st) {
            const RunSet &rs = runs(off);
            if (!rs.ok) return st.SkipWithError("encoding mismatch");
            // Both readers work on the library's octets, which runs() found equal to the
            // reference's. The single destination is overwritten by each run, so it needs only
            // 1024 octets.
            std::vector<uint8_t> buf(rs.encoded, rs.encoded + sizeof rs.encoded), dst(kRun);
            ASN1_Stream s;
            for (auto _ : st) {
                uper_init_stream(&s, buf.data(), kStreamMax);
                if (off != 0) uper_get_bits_stream(&s, off);
                for (uint32_t r = 0; r < kRunsPerStream; ++r) uper_get_bytes_stream(&s, dst.data(), kRun);
                benchmark::ClobberMemory();
            }
            set_run_counters(st, kRunsPerStream, kRun);
        },
        [off](benchmark::State &st) {
            const RunSet &rs = runs(off);
            if (!rs.ok) return st.SkipWithError("encoding mismatch");
            std::vector<uint8_t> buf(rs.encoded, rs.encoded + sizeof rs.encoded), dst(kRun);
            for (auto _ : st) {
                RefCursor c{buf.data(), off};
                for (uint32_t r = 0; r < kRunsPerStream; ++r) ref_get_run(&c, dst.data(), kRun);
                benchmark::ClobberMemory();
            }
            set_run_counters(st, kRunsPerStream, kRun);
        });
}

}  // namespace

// Reference runtime figures, quoted, not measured here: about 20 ns per bit field of
// 1..32 bits, and octet runs at about 0.4 GB/s (2560 ns per 1 KiB run).
constexpr double kQuotedFieldNs = 20.0;
// 1 GB/s is one octet per nanosecond, so octets divided by GB/s gives nanoseconds.
constexpr double kQuotedRunNs = kRun / 0.4;

// Only declares rows and registers benchmarks; no data set is built until a benchmark body runs.
void register_benchmarks() {
    register_fields("uper.bits_1_32", 1, 32, kQuotedFieldNs);
    register_fields("uper.bits_1_64", 1, 64, 0);
    // One width for every field: the cost of a field without mispredicted branches.
    register_fields("uper.bits_13", 13, 13, 0);
    register_small();
    // Uses the same fields(1, 64) set as uper.bits_1_64, so the stream and direct figures come
    // from identical values and widths.
    register_direct(64);
    // At offset 0 the target is 60% of memcpy's speed: a time ratio of at most 1/0.6.
    register_runs(0, 1.0 / 0.6, 0);
    // At other offsets the aim is at least the shift loop's speed.
    register_runs(3, 1.0, kQuotedRunNs);
}
