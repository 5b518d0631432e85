// harness.h - pieces shared by the fuzz targets and the property tests: a failure
// record, the split of a fuzz input into a read script and the bytes to read, and
// exact-size heap arrays whose untouched parts can be checked.
//
// Header-only and free of test-framework code, so both the libFuzzer targets and the
// GoogleTest programs include it.
#ifndef LIBASN1_FUZZ_HARNESS_H
#define LIBASN1_FUZZ_HARNESS_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "asn1common.h"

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
    uint32_t max = 0;  // bound in bits; ceil(max / 8) == bytes.size()
};

// Largest input a stream can bind whole: ceil(65535 / 8) octets.
constexpr size_t kMaxStreamOctets = 8192;

// The bound whose bound buffer is exactly `size` octets, less `trim` (0..7) bits.
inline uint32_t bound_for(size_t size, unsigned trim) {
    uint64_t m = 8 * static_cast<uint64_t>(size) - (trim & 7u);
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
    size_t size() const { return n_; }

private:
    size_t n_;
    std::unique_ptr<uint8_t[]> p_;
};

// Bit `pos` (0 = most significant bit of the first octet) of `p`.
ASN1_FUZZ_PLAIN inline unsigned bit_at(const uint8_t *p, uint64_t pos) { return (p[pos >> 3] >> (7 - (pos & 7))) & 1u; }

// The `n`-bit field (n <= 64) at bit position `pos`, read one bit at a time.
ASN1_FUZZ_PLAIN inline uint64_t field_at(const uint8_t *p, uint64_t pos, unsigned n) {
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = v << 1 | bit_at(p, pos + i);
    return v;
}

inline uint64_t mask_bits(unsigned n) { return n >= 64 ? ~UINT64_C(0) : (UINT64_C(1) << n) - 1; }

ASN1_FUZZ_PLAIN inline uint64_t reverse_bits(uint64_t v, unsigned n) {
    uint64_t r = 0;
    for (unsigned i = 0; i < n; ++i) r |= ((v >> i) & 1u) << (n - 1 - i);
    return r;
}

inline unsigned bit_length32(uint32_t v) {
    unsigned n = 0;
    while (v != 0) {
        v >>= 1;
        ++n;
    }
    return n;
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

}  // namespace asn1_fuzz

#endif  // LIBASN1_FUZZ_HARNESS_H
