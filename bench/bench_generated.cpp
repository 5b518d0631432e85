// Whole messages of the v2x module (tests/data/v2x/V2xMessages.asn, type V2xMessage) through
// the code asn1gen generates for it, beside the inline reference of the same UPER bits
// (bench_v2x_ref.h, written against the same C structs) and, when asn1c is installed,
// asn1c's generated code for the same module. The messages are values of
// tests/data/v2x/values.tab: the shortest, the median and the longest in UPER, and all of
// them in turn. Heap calls are counted: malloc, calloc, realloc and free are wrapped at link
// time (-Wl,--wrap) and operator new and delete replaced, in this program only.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bench_v2x.h"
#include "common/vectors.hpp"

// ---- counting heap calls ------------------------------------------------------------------

namespace {
// Running totals that are not reset. A caller reads them before and after a call and uses the
// difference, as build_set does.
uint64_t g_allocs = 0;  // malloc, calloc, realloc, operator new
uint64_t g_frees = 0;   // free, operator delete (of a non-null pointer)
}  // namespace

extern "C" {
// With --wrap the linker sends calls to malloc to __wrap_malloc and resolves __real_malloc to the
// library's own function. Calling malloc inside the wrapper would therefore recurse.
void *__real_malloc(size_t size);
void *__real_calloc(size_t n, size_t size);
void *__real_realloc(void *p, size_t size);
void __real_free(void *p);

void *__wrap_malloc(size_t size) {
    ++g_allocs;
    return __real_malloc(size);
}
void *__wrap_calloc(size_t n, size_t size) {
    ++g_allocs;
    return __real_calloc(n, size);
}
void *__wrap_realloc(void *p, size_t size) {
    // A realloc counts as one allocation and no free. A block that is allocated, grown twice and
    // released gives 3 allocations and 1 free, so unequal totals do not by themselves mean a leak.
    ++g_allocs;
    return __real_realloc(p, size);
}
void __wrap_free(void *p) {
    if (p != nullptr) ++g_frees;
    __real_free(p);
}
}

// Goes straight to __real_malloc, so that one new is counted once; through malloc it would be
// counted again by the wrapper. A size of 0 is raised to 1 because operator new must return a
// non-null pointer.
void *operator new(size_t size) {
    ++g_allocs;
    if (void *p = __real_malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// The array and sized forms forward to the plain ones and do no counting of their own, which keeps
// each new and delete at one call.
void *operator new[](size_t size) { return operator new(size); }
void operator delete(void *p) noexcept {
    if (p != nullptr) ++g_frees;
    __real_free(p);
}
void operator delete[](void *p) noexcept { operator delete(p); }
void operator delete(void *p, size_t) noexcept { operator delete(p); }
void operator delete[](void *p, size_t) noexcept { operator delete(p); }

using namespace bench;
using namespace bench::v2x;

namespace {

using Msg = V2xMessages_V2xMessage;

// The CHOICE selectors of MessageBody, for the reference.
struct BodyTags {
    V2xMessages_MessageBody_Choice awareness, hazard, path, signal, road_works;
};
// Initialised by position, and the members share one type, so swapped entries would still compile:
// the order here must follow that of BodyTags.
constexpr BodyTags kTags{V2xMessages_MessageBody_CHOICE_awareness, V2xMessages_MessageBody_CHOICE_hazard,
                         V2xMessages_MessageBody_CHOICE_path, V2xMessages_MessageBody_CHOICE_signal,
                         V2xMessages_MessageBody_CHOICE_roadWorks};

// ---- the variants ---------------------------------------------------------------------------
//
// Encoders write `m` into `buf` of `room` octets (kRefSlack more octets follow for the
// reference) and return the octets written, 0 when refused; decoders read the `len` octets
// at `buf` (slack after them) into `m` and return whether they accepted them.
using Encoder = uint32_t (*)(const Msg &, uint8_t *, uint32_t);
using Decoder = bool (*)(const uint8_t *, uint32_t, Msg &);

uint32_t enc_gen(const Msg &m, uint8_t *buf, uint32_t room) {
    size_t len = 0;
    return V2xMessages_V2xMessage_encode_uper(&m, buf, room, &len, nullptr) == ASN1_ACCEPTED
               ? static_cast<uint32_t>(len)
               : 0;
}
bool dec_gen(const uint8_t *buf, uint32_t len, Msg &m) {
    size_t used = 0;
    return V2xMessages_V2xMessage_decode_uper(&m, buf, len, &used, nullptr) == ASN1_ACCEPTED;
}
uint32_t enc_oer(const Msg &m, uint8_t *buf, uint32_t room) {
    size_t len = 0;
    return V2xMessages_V2xMessage_encode_oer(&m, buf, room, &len, nullptr) == ASN1_ACCEPTED ? static_cast<uint32_t>(len)
                                                                                            : 0;
}
bool dec_oer(const uint8_t *buf, uint32_t len, Msg &m) {
    size_t used = 0;
    return V2xMessages_V2xMessage_decode_oer(&m, buf, len, &used, nullptr) == ASN1_ACCEPTED;
}
// The reference is not told the room, so the caller must provide a buffer that is large enough for
// the message.
uint32_t enc_inl(const Msg &m, uint8_t *buf, uint32_t) { return encode_v2x(m, buf, kTags); }
bool dec_inl(const uint8_t *buf, uint32_t len, Msg &m) { return decode_v2x(m, buf, len, kTags); }
#ifdef LIBASN1_BENCH_PEER
uint32_t enc_peer(const Msg &m, uint8_t *buf, uint32_t room) {
    return static_cast<uint32_t>(peer_encode(m, buf, room));
}
bool dec_peer(const uint8_t *buf, uint32_t len, Msg &m) { return peer_decode(buf, len, m); }
#endif

// One codec under test. The names are also the keys by which the rows in register_set refer to a
// variant, so a rename must be made in both places.
struct Variant {
    const char *name;
    Encoder enc;
    Decoder dec;
    bool oer;  // reads and writes the OER octets
};

// The position of a variant in this vector is also its index in the heap call vectors of a Set, so
// the same vector must be used to build and to report a set.
std::vector<Variant> variants() {
    std::vector<Variant> v = {
        {"gen", enc_gen, dec_gen, false}, {"inl", enc_inl, dec_inl, false}, {"oer", enc_oer, dec_oer, true}};
#ifdef LIBASN1_BENCH_PEER
    v.push_back({"asn1c", enc_peer, dec_peer, false});
#endif
    return v;
}

// ---- the messages -----------------------------------------------------------------------------

struct Value {
    std::string name;
    std::vector<uint8_t> uper;
};

// The V2xMessage values of values.tab (NAME TYPE UPER-HEX ...), in the file's order.
std::vector<Value> load_values() {
    std::vector<Value> values;
    for (const vectors::Row &r : vectors::load(LIBASN1_BENCH_V2X_VALUES, 2))
        if (r.type == "V2xMessage") values.push_back({r.name, vectors::unhex(r.cols[0])});
    return values;
}

// Uses the generated comparison, as a memcmp of the structs would also compare their padding.
bool same(const Msg &a, const Msg &b) { return V2xMessages_V2xMessage_equal(&a, &b); }

// A workload: messages with their encodings in both codecs, checked on every variant.
struct Set {
    // names, msgs, uper and oer are parallel: entry i of each belongs to the same message. They
    // are extended together at the end of a pass in build_set, so a value that is skipped appears
    // in none.
    std::vector<std::string> names;
    std::vector<std::unique_ptr<Msg>> msgs;
    std::vector<std::vector<uint8_t>> uper, oer;  // each with kRefSlack octets of slack
    // The longest encoding in either codec, without the slack.
    uint32_t max_len = 0;
    bool ok = true;
    // heap calls per message, per variant (encode, decode)
    std::vector<double> enc_allocs, dec_allocs, enc_frees, dec_frees;
};

constexpr uint32_t kRoomMax = 16384;

// Decodes each value with the generated code, then has every variant encode that message and
// decode the expected octets. A disagreement is printed and clears ok, but checking goes on, so
// one run reports them all.
Set build_set(const char *tag, const std::vector<const Value *> &values, const std::vector<Variant> &vars) {
    Set set;
    set.enc_allocs.assign(vars.size(), 0);
    set.dec_allocs.assign(vars.size(), 0);
    set.enc_frees.assign(vars.size(), 0);
    set.dec_frees.assign(vars.size(), 0);
    auto fail = [&](const Value &v, const char *what, const char *variant) {
        std::fprintf(stderr, "%s (%s): %s %s: the variants disagree\n", tag, v.name.c_str(), variant, what);
        set.ok = false;
    };
    for (const Value *v : values) {
        auto m = std::make_unique<Msg>();
        const uint32_t ulen = static_cast<uint32_t>(v->uper.size());
        std::vector<uint8_t> in(v->uper);
        // Only the vector grows; ulen keeps the length of the message itself, which is what the
        // decoders are given.
        in.resize(ulen + kRefSlack, 0);
        if (!dec_gen(in.data(), ulen, *m)) {
            fail(*v, "does not decode the peers' octets", "gen");
            // Without a decoded message there is nothing to compare the variants with, so the
            // value is left out of the set.
            continue;
        }
        // The values hold UPER only, so the OER octets are produced here from the decoded message
        // and serve as the expected octets of the oer variant.
        std::vector<uint8_t> oer(kRoomMax + kRefSlack, 0);
        const uint32_t olen = enc_oer(*m, oer.data(), kRoomMax);
        if (olen == 0) fail(*v, "refuses to encode", "oer");
        oer.resize(olen + kRefSlack);
        for (size_t k = 0; k < vars.size(); ++k) {
            const Variant &var = vars[k];
            const std::vector<uint8_t> &want = var.oer ? oer : in;
            const uint32_t len = var.oer ? olen : ulen;
            std::vector<uint8_t> out(kRoomMax + kRefSlack, 0);
            // Read after out has been allocated, so the harness's own buffer is not charged to the
            // variant. The counters are read again below once back exists, for the same reason.
            uint64_t a0 = g_allocs, f0 = g_frees;
            const uint32_t n = var.enc(*m, out.data(), len + 1);
            // Each message adds its share of the mean: 6, 0 and 3 allocations over three values
            // give 2 + 0 + 1 = 3.0.
            set.enc_allocs[k] += static_cast<double>(g_allocs - a0) / static_cast<double>(values.size());
            set.enc_frees[k] += static_cast<double>(g_frees - f0) / static_cast<double>(values.size());
            // The length is tested first, so the octets are compared only when exactly len were
            // written.
            if (n != len || std::memcmp(out.data(), want.data(), len) != 0) fail(*v, "writes other octets", var.name);
            auto back = std::make_unique<Msg>();
            a0 = g_allocs;
            f0 = g_frees;
            const bool read = var.dec(want.data(), len, *back);
            set.dec_allocs[k] += static_cast<double>(g_allocs - a0) / static_cast<double>(values.size());
            set.dec_frees[k] += static_cast<double>(g_frees - f0) / static_cast<double>(values.size());
            if (!read || !same(*back, *m)) fail(*v, "reads another message", var.name);
        }
        set.max_len = std::max(set.max_len, std::max(ulen, olen));
        set.names.push_back(v->name);
        set.msgs.push_back(std::move(m));
        set.uper.push_back(std::move(in));
        set.oer.push_back(std::move(oer));
    }
    // An empty set is marked as failed, so that no benchmark runs over zero messages.
    set.ok = set.ok && !set.msgs.empty();
    return set;
}

void register_set(const std::string &tag, const std::vector<const Value *> &values, const std::vector<Variant> &vars) {
    // The benchmark bodies run after this function has returned, so each one shares ownership of
    // the set and holds its own copy of the variant.
    const auto set = std::make_shared<Set>(build_set(tag.c_str(), values, vars));
    const uint32_t count = static_cast<uint32_t>(set->msgs.size());
    for (int dir = 0; dir < 2; ++dir) {
        const std::string name = tag + (dir ? ".dec" : ".enc");
        for (const Variant &var : vars) {
            register_variant(name, var.name, [set, dir, var, count](benchmark::State &st) {
                if (!set->ok) return st.SkipWithError("variants disagree");
                // Buffers and output messages are made before the timed loop, so their allocation
                // is not measured. The extra octet matches the room of len + 1 passed to the
                // encoders.
                std::vector<std::vector<uint8_t>> bufs(count, std::vector<uint8_t>(set->max_len + 1 + kRefSlack, 0));
                std::vector<std::unique_ptr<Msg>> out;
                for (uint32_t i = 0; i < count; ++i) out.push_back(std::make_unique<Msg>());
                const auto &enc = var.oer ? set->oer : set->uper;
                for (auto _ : st) {
                    uint32_t sum = 0;
                    for (uint32_t i = 0; i < count; ++i) {
                        // The stored vectors include the slack, which is not part of the message.
                        const uint32_t len = static_cast<uint32_t>(enc[i].size() - kRefSlack);
                        if (dir == 0)
                            sum += var.enc(*set->msgs[i], bufs[i].data(), len + 1);
                        else
                            sum += var.dec(enc[i].data(), len, *out[i]) ? 1u : 0u;
                    }
                    // Together these keep the compiler from discarding the results and the writes
                    // to the buffers, which nothing else reads.
                    benchmark::DoNotOptimize(sum);
                    benchmark::ClobberMemory();
                }
                // One iteration handles the whole set, so the time is divided by its number of
                // messages.
                set_ns_per_unit(st, count);
            });
        }
        // lib and ref name two variants registered above: the generated code is set against the
        // inline reference, and the other rows are set against the generated code.
        Row ref{name, "message", 2.0};
        ref.lib = "gen";
        ref.ref = "inl";
        add_row(ref);
#ifdef LIBASN1_BENCH_PEER
        Row peer{name, "message"};
        peer.min_ratio = 10.0;
        peer.lib = "asn1c";
        peer.ref = "gen";
        add_row(peer);
#endif
        Row oer{name, "message"};
        oer.lib = "oer";
        oer.ref = "gen";
        add_row(oer);
    }
    // What the table cannot show: the messages, their sizes and the heap calls.
    uint64_t ubytes = 0, obytes = 0;
    for (uint32_t i = 0; i < count; ++i) {
        ubytes += set->uper[i].size() - kRefSlack;
        obytes += set->oer[i].size() - kRefSlack;
    }
    char line[512];
    // The message's name is shown only when the set holds exactly one. The averages test count
    // first, as it is 0 when no value could be decoded.
    std::snprintf(line, sizeof line, "%-14s %3u message(s)%s%s, UPER %.1f octets, OER %.1f octets on average",
                  tag.c_str(), count, count == 1 ? ": " : "", count == 1 ? set->names[0].c_str() : "",
                  count ? static_cast<double>(ubytes) / count : 0.0, count ? static_cast<double>(obytes) / count : 0.0);
    add_note(line);
    std::string heap = "               heap calls per message (allocations/frees), encode | decode:";
    for (size_t k = 0; k < vars.size(); ++k) {
        std::snprintf(line, sizeof line, "  %s %.1f/%.1f | %.1f/%.1f", vars[k].name, set->enc_allocs[k],
                      set->enc_frees[k], set->dec_allocs[k], set->dec_frees[k]);
        heap += line;
    }
    add_note(heap);
}

}  // namespace

void register_benchmarks() {
    static const std::vector<Value> values = load_values();
    if (values.empty()) {
        std::fprintf(stderr, "no V2xMessage values in %s\n", LIBASN1_BENCH_V2X_VALUES);
        return;
    }
    std::vector<const Value *> by_size;
    for (const Value &v : values) by_size.push_back(&v);
    // Stable, so values of equal length keep the file's order and the same messages are picked on
    // every run.
    std::stable_sort(by_size.begin(), by_size.end(),
                     [](const Value *a, const Value *b) { return a->uper.size() < b->uper.size(); });
    const std::vector<Variant> vars = variants();
    register_set("v2x.small", {by_size.front()}, vars);
    // With an even number of values this is the upper of the two middle ones: of 10 it takes index
    // 5, the sixth shortest. With a single value the small, typical and large sets all hold that
    // message.
    register_set("v2x.typical", {by_size[by_size.size() / 2]}, vars);
    register_set("v2x.large", {by_size.back()}, vars);
    std::vector<const Value *> all;
    for (const Value &v : values) all.push_back(&v);
    register_set("v2x.all", all, vars);
}
