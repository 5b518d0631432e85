// harness.h - pieces shared by the fuzz targets (fuzz/) and the property tests: a failure
// record, the split of a fuzz input into a read script and the bytes to read,
// exact-size heap arrays whose untouched parts can be checked, the checks both script
// runners make after every step, and the entry of the script targets.
//
// Header-only and free of test-framework code, so both the libFuzzer targets and the
// GoogleTest programs include it.
#ifndef LIBASN1_TESTS_HARNESS_H
#define LIBASN1_TESTS_HARNESS_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <libasn1/asn1common.h>

#include "bit_model.h"

namespace asn1_fuzz {

// The checkers' own loops (model reads, guard scans) need no coverage feedback; without
// it the fuzzer spends its time on the target instead of on comparison hooks.
#if defined(__clang__)
#  define ASN1_FUZZ_PLAIN __attribute__((no_sanitize("coverage")))
#else
#  define ASN1_FUZZ_PLAIN
#endif

// First failed check of a run. Checks return false on failure so a harness can stop at
// the first disagreement; the caller decides whether to abort (fuzzer) or report (test).
class Failure {
public:
    bool failed() const { return !msg_.empty(); }
    const std::string &message() const { return msg_; }

#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    bool
    fail(const char *fmt, ...) {
        if (!msg_.empty()) return false;
        char text[512];
        va_list ap;
        va_start(ap, fmt);
        std::vsnprintf(text, sizeof text, fmt, ap);
        va_end(ap);
        msg_ = text;
        if (msg_.empty()) msg_ = "failure";
        return false;
    }

private:
    std::string msg_;
};

#define ASN1_FUZZ_CHECK(f, cond, ...)          \
  do {                                         \
    if (!(cond)) return (f).fail(__VA_ARGS__); \
  } while (0)

// One step of a read script: an operation code and two 16-bit arguments.
struct Op {
    uint8_t code;
    uint16_t a;
    uint16_t b;
};

// A decode case: the bytes to read, the bound of the stream over them and the script.
struct Script {
    std::vector<Op> ops;
    std::vector<uint8_t> bytes;
    uint32_t max = 0;  // bound in bits; its bound buffer, ceil((max - 1) / 8), is bytes.size()
};

// Largest input a stream can bind whole: ceil(65535 / 8) octets.
constexpr size_t kMaxStreamOctets = 8192;

// A bound whose bound buffer (the octets that can hold an accepted bit, ceil((max - 1) / 8))
// is exactly `size` octets: 8 x size + 1 (every bit of them readable) less `trim` (0..7).
inline uint32_t bound_for(size_t size, unsigned trim) {
    uint64_t m = 8 * static_cast<uint64_t>(size) + 1 - (trim & 7u);
    if (m > 0xffff) m = 0xffff;
    return static_cast<uint32_t>(m);
}

// Input layout: one header octet (bits 7..3: number of operations, 0..31; bits 2..0:
// bits trimmed off the bound), five octets per operation (code, a big-endian, b
// big-endian), then the bytes to read (at most 8192 are used).
inline Script parse_script(const uint8_t *data, size_t size) {
    Script s;
    if (size == 0) return s;
    const unsigned nops = data[0] >> 3;
    const unsigned trim = data[0] & 7u;
    size_t pos = 1;
    for (unsigned i = 0; i < nops && pos + 5 <= size; ++i, pos += 5) {
        Op op;
        op.code = data[pos];
        op.a = static_cast<uint16_t>(data[pos + 1] << 8 | data[pos + 2]);
        op.b = static_cast<uint16_t>(data[pos + 3] << 8 | data[pos + 4]);
        s.ops.push_back(op);
    }
    size_t n = size - pos;
    if (n > kMaxStreamOctets) n = kMaxStreamOctets;
    s.bytes.assign(data + pos, data + pos + n);
    if (n != 0) s.max = bound_for(n, trim);
    return s;
}

// The inverse of parse_script, for corpus entries and fixtures.
inline std::vector<uint8_t> serialize_script(const std::vector<Op> &ops, const std::vector<uint8_t> &bytes,
                                             unsigned trim = 0) {
    std::vector<uint8_t> out;
    out.push_back(static_cast<uint8_t>((ops.size() & 31u) << 3 | (trim & 7u)));
    for (size_t i = 0; i < ops.size() && i < 31; ++i) {
        out.push_back(ops[i].code);
        out.push_back(static_cast<uint8_t>(ops[i].a >> 8));
        out.push_back(static_cast<uint8_t>(ops[i].a));
        out.push_back(static_cast<uint8_t>(ops[i].b >> 8));
        out.push_back(static_cast<uint8_t>(ops[i].b));
    }
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// Where a script left its stream.
struct ScriptEnd {
    uint64_t offset = 0;  // cursor, octets from buf
    uint16_t bit = 0;
    uint16_t consumed = 0;
    uint8_t error = 0;
    unsigned last_code = 0;  // operation code (without flags) of the last step
};

// A heap array of exactly `n` octets (one octet for n = 0, so a pointer exists), filled
// with a pattern; AddressSanitizer reports any access past its end.
class ExactArray {
public:
    static constexpr uint8_t kFill = 0xa5;
    explicit ExactArray(size_t n) : n_(n), p_(new uint8_t[n == 0 ? 1 : n]) {
        std::memset(p_.get(), kFill, n == 0 ? 1 : n);
    }
    uint8_t *data() { return p_.get(); }
    const uint8_t *data() const { return p_.get(); }
    size_t size() const { return n_; }
    // True when octets [from, size) (and the spare octet of an empty array) still hold
    // the fill pattern.
    ASN1_FUZZ_PLAIN bool untouched_from(size_t from) const {
        static const std::vector<uint8_t> fill(4096, kFill);
        const size_t cap = n_ == 0 ? 1 : n_;
        for (size_t i = from; i < cap; i += fill.size()) {
            const size_t k = cap - i < fill.size() ? cap - i : fill.size();
            if (std::memcmp(p_.get() + i, fill.data(), k) != 0) return false;
        }
        return true;
    }

private:
    size_t n_;
    std::unique_ptr<uint8_t[]> p_;
};

// An exact-size heap copy of some bytes, for binding a stream.
class ExactCopy {
public:
    ExactCopy(const uint8_t *src, size_t n) : n_(n), p_(new uint8_t[n == 0 ? 1 : n]) {
        if (n != 0) std::memcpy(p_.get(), src, n);
    }
    uint8_t *data() { return p_.get(); }
    const uint8_t *data() const { return p_.get(); }
    size_t size() const { return n_; }

private:
    size_t n_;
    std::unique_ptr<uint8_t[]> p_;
};

inline uint64_t mask_bits(unsigned n) { return n >= 64 ? ~UINT64_C(0) : (UINT64_C(1) << n) - 1; }

inline unsigned bit_length32(uint32_t v) {
    unsigned n = 0;
    while (v != 0) {
        v >>= 1;
        ++n;
    }
    return n;
}

// True when the `n` bits at `apos` of `a` equal the `n` bits at `bpos` of `b`.
BITMODEL_PLAIN inline bool same_bits(const uint8_t *a, uint64_t apos, const uint8_t *b, uint64_t bpos, uint64_t n) {
    for (uint64_t i = 0; i < n; i += 64) {
        const uint32_t k = n - i < 64 ? static_cast<uint32_t>(n - i) : 64u;
        if (bitmodel::read(a, apos + i, k) != bitmodel::read(b, bpos + i, k)) return false;
    }
    return true;
}

// Cursor offset of a stream in octets, on addresses (a skip may carry it past the end).
inline uint64_t cursor_octets(const ASN1_Stream &s) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(s.ptr) - reinterpret_cast<uintptr_t>(s.buf));
}

inline bool same_ext(const ASN1_Extension &a, const ASN1_Extension &b) {
    return a.value == b.value && a.ellipses == b.ellipses && a.options == b.options && a.length == b.length;
}

inline bool same_stream(const ASN1_Stream &a, const ASN1_Stream &b) {
    return a.buf == b.buf && a.ptr == b.ptr && a.alloc == b.alloc && a.align == b.align && a.error == b.error &&
           a.bit == b.bit && a.max == b.max && a.consumed == b.consumed;
}

// Binds `s` with `init` over the exact-size copy `in` of a script's bytes. The record
// starts as garbage, so binding must set every field a reader uses; `name` and `align`
// are the binder's.
inline bool bind_checked(Failure &f, ASN1_Stream &s, ExactCopy &in, uint32_t max,
                         void (*init)(ASN1_Stream *, uint8_t *, uint32_t), uint8_t align, const char *name) {
    ASN1_FUZZ_CHECK(f, (max + 6) / 8 == in.size(), "harness: bound %u does not cover exactly %zu octets", max,
                    in.size());
    std::memset(&s, 0x5c, sizeof s);
    s.alloc = 0;
    init(&s, in.data(), max);
    ASN1_FUZZ_CHECK(f,
                    s.buf == in.data() && s.ptr == in.data() && s.bit == 0 && s.consumed == 0 && s.error == 0 &&
                        s.max == static_cast<uint16_t>(max) && s.align == align,
                    "%s: fields not reset", name);
    return true;
}

// A refused step moved nothing: the stream is as the step found it but for `error`,
// which is set.
inline bool check_refusal_moved_nothing(Failure &f, size_t step, const char *name, const ASN1_Stream &before,
                                        const ASN1_Stream &s) {
    ASN1_Stream expect = before;
    expect.error = 1;
    ASN1_FUZZ_CHECK(f, same_stream(expect, s), "step %zu %s: refused, yet the stream moved (consumed %u -> %u)", step,
                    name, before.consumed, s.consumed);
    return true;
}

// The stream as a step found it.
struct StepStart {
    explicit StepStart(const ASN1_Stream &s)
        : ptr(s.ptr), offset(cursor_octets(s)), bit(s.bit), consumed(s.consumed), error(s.error) {}
    const uint8_t *ptr;
    uint64_t offset;
    uint16_t bit;
    uint16_t consumed;
    uint8_t error;
};

// One step seen from outside: what it read and where, against the model's.
struct StepResult {
    size_t step;
    const char *name;
    Op op;
    uint64_t got;
    uint64_t want;
};

// The checks after every step of either codec: a refused primitive changes nothing but
// `error` and reads as 0; the result and the extension record equal the model's.
inline bool check_result(Failure &f, const StepResult &r, bool primitive, const StepStart &before, const ASN1_Stream &s,
                         const ASN1_Extension &ext, const ASN1_Extension &mext) {
    if (primitive && before.error == 0 && s.error != 0)
        ASN1_FUZZ_CHECK(f, s.ptr == before.ptr && s.bit == before.bit && s.consumed == before.consumed && r.got == 0,
                        "step %zu %s (a=%u): refused, yet the cursor moved or the result is %llx", r.step, r.name,
                        r.op.a, static_cast<unsigned long long>(r.got));
    ASN1_FUZZ_CHECK(f, r.got == r.want, "step %zu %s (a=%u b=%u): result %llx, model %llx", r.step, r.name, r.op.a,
                    r.op.b, static_cast<unsigned long long>(r.got), static_cast<unsigned long long>(r.want));
    ASN1_FUZZ_CHECK(f, same_ext(ext, mext),
                    "step %zu %s: record value %llx ellipses %u options %u length %u, model %llx %u %u %u", r.step,
                    r.name, static_cast<unsigned long long>(ext.value), ext.ellipses, ext.options, ext.length,
                    static_cast<unsigned long long>(mext.value), mext.ellipses, mext.options, mext.length);
    return true;
}

// A read of `n` octets into exact-size arrays: the reader's octets equal the model's.
inline bool check_octets(Failure &f, size_t step, const char *name, const ExactArray &out, const ExactArray &mout,
                         uint32_t n) {
    ASN1_FUZZ_CHECK(f, std::memcmp(out.data(), mout.data(), n == 0 ? 1 : n) == 0,
                    "step %zu %s(%u): octets differ from the model", step, name, n);
    return true;
}

// An octet string read into exact-size arrays of `max` octets: the octets equal the
// model's and nothing past the `taken` octets returned is written.
inline bool check_octet_string(Failure &f, size_t step, const char *name, const ExactArray &out, const ExactArray &mout,
                               uint32_t min, uint32_t max, uint64_t taken) {
    ASN1_FUZZ_CHECK(f, std::memcmp(out.data(), mout.data(), max == 0 ? 1 : max) == 0,
                    "step %zu %s(min %u, max %u): octets differ from the model", step, name, min, max);
    ASN1_FUZZ_CHECK(f, out.untouched_from(static_cast<size_t>(taken)), "step %zu %s: wrote past the octets it returned",
                    step, name);
    return true;
}

inline bool check_bitstream(Failure &f, size_t step, const char *name, uint32_t max, const ASN1_BitStream &bs,
                            const ASN1_BitStream &mbs) {
    ASN1_FUZZ_CHECK(f, bs.value == mbs.value && bs.max == mbs.max,
                    "step %zu %s(%u): record value %llx max %u, model %llx max %u", step, name, max,
                    static_cast<unsigned long long>(bs.value), bs.max, static_cast<unsigned long long>(mbs.value),
                    mbs.max);
    return true;
}

// A step of null destinations and records, variant `a` % 3 of the three the runner
// gives: nothing may move or change.
template <typename V0, typename V1, typename V2>
bool null_arguments_step(Failure &f, size_t step, ASN1_Stream &s, const Op &op, uint64_t &got, V0 v0, V1 v1, V2 v2) {
    const ASN1_Stream snap = s;
    const unsigned variant = op.a % 3u;
    got = variant == 0 ? v0() : variant == 1 ? v1() : v2();
    ASN1_FUZZ_CHECK(f, same_stream(snap, s), "step %zu null argument (%u): the stream changed", step, variant);
    return true;
}

// After every step: the binding is as it was (buffer, bound, codec, ownership) and `bit`
// is an offset in an octet.
inline bool check_binding(Failure &f, size_t step, const char *name, const ASN1_Stream &s, const ExactCopy &in,
                          uint32_t max, uint8_t align) {
    ASN1_FUZZ_CHECK(f, s.buf == in.data() && s.max == static_cast<uint16_t>(max) && s.align == align && s.alloc == 0,
                    "step %zu %s: buf, max, align or alloc changed", step, name);
    ASN1_FUZZ_CHECK(f, s.bit <= 7, "step %zu %s: bit %u", step, name, s.bit);
    return true;
}

// After the last step: trace off, where the stream was left in `end` (when given), and
// the input octets as they were.
inline bool finish_script(Failure &f, const ASN1_Stream &s, const ExactCopy &in, const std::vector<uint8_t> &bytes,
                          const std::vector<Op> &ops, unsigned ncodes, ScriptEnd *end) {
    asn1_set_debug(0);
    if (end != nullptr) {
        end->offset = cursor_octets(s);
        end->bit = s.bit;
        end->consumed = s.consumed;
        end->error = s.error;
        end->last_code = ops.empty() ? 0u : (ops.back().code & 0x7fu) % ncodes;
    }
    ASN1_FUZZ_CHECK(f, std::memcmp(in.data(), bytes.data(), bytes.size()) == 0, "a reader modified the input octets");
    return true;
}

// For a target's LLVMFuzzerInitialize: trace lines are exercised too; this keeps them
// out of the fuzzer's terminal.
inline void quiet_stdout() {
    // A failure leaves stdout as it was; the result is tested only because it must be.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return;
}

// A runner of read scripts on one codec: run_uper_script or run_oer_script.
using ScriptRunner = bool (*)(const std::vector<Op> &, const std::vector<uint8_t> &, uint32_t, Failure &, ScriptEnd *);

// The body of a script target's LLVMFuzzerTestOneInput: runs the script the input holds
// and aborts, naming `target`, at the first disagreement with the model.
inline int fuzz_script(const char *target, ScriptRunner run, const uint8_t *data, size_t size) {
    const Script sc = parse_script(data, size);
    Failure f;
    if (!run(sc.ops, sc.bytes, sc.max, f, nullptr)) {
        std::fprintf(stderr, "%s: %s\n", target, f.message().c_str());
        std::abort();
    }
    return 0;
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_TESTS_HARNESS_H
