// Fuzz target: the stream bit operations against the direct bit operations on the same
// octets. Reads on the input bytes and writes on zeroed buffers must agree bit for bit;
// the direct operations are also run with tracing on, which takes their octet-by-octet
// path, against their fast path.
//
// Input: two octets (big-endian) give the length of the script, the script follows,
// and the remaining octets (at most 8192) are the bytes to read.
#include <cstdio>
#include <cstdlib>

#include <libasn1/uper.h>
#include "harness.h"
#include "message.h"

namespace {

using namespace asn1_fuzz;

[[noreturn]] void fail(const char *fmt, unsigned long long a, unsigned long long b, unsigned long long c) {
    std::fprintf(stderr, "fuzz_diff_direct: ");
    std::fprintf(stderr, fmt, a, b, c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// One direct operation in sixteen runs traced, at level 1 or 2, so that the traced path
// is compared with the fast one.
unsigned pick_level(ByteSource &script) {
    return script.below(16) == 0 ? 1 + static_cast<unsigned>(script.below(2)) : 0;
}

// Runs `fn` at trace level `level` (output goes to /dev/null).
template <typename Fn>
auto at_level(unsigned level, Fn fn) {
    asn1_set_debug(static_cast<uint8_t>(level));
    auto r = fn();
    asn1_set_debug(0);
    return r;
}

void reads(ByteSource &script, const std::vector<uint8_t> &bytes) {
    if (bytes.empty()) return;
    ExactCopy pkt(bytes.data(), bytes.size());
    const uint32_t max = bound_for(bytes.size(), 0);
    ASN1_Stream s, r;
    uper_init_stream(&s, pkt.data(), max);
    uper_init_stream(&r, pkt.data(), max);
    const size_t nops = 1 + script.below(48);
    for (size_t i = 0; i < nops; ++i) {
        const uint32_t pos = s.consumed;
        const unsigned level = pick_level(script);
        switch (script.below(4)) {
            case 0:
            case 1: {  // a field: stream, reversed stream, direct, single bits
                const uint32_t w = static_cast<uint32_t>(script.below(65));
                if (pos + w >= max) return;
                const uint64_t sv = uper_get_bits_stream(&s, w);
                const uint64_t rv = uper_get_bits_stream_reverse(&r, w);
                const uint64_t dv = at_level(level, [&] { return uper_get_bits_direct(pkt.data(), pos, w); });
                if (sv != dv) fail("read at %llu: stream %llx, direct %llx", pos, sv, dv);
                if (rv != bitmodel::reversed(dv, w)) fail("reversed read at %llu: %llx, direct %llx", pos, rv, dv);
                for (uint32_t k = 0; k < w; ++k) {
                    const uint32_t b = uper_get_bit_direct(pkt.data(), pos + k);
                    const uint32_t want = ((sv >> (w - 1 - k)) & 1u) ? 0x80u >> ((pos + k) & 7u) : 0u;
                    if (b != want) fail("bit %llu: direct %llx, stream says %llx", pos + k, b, want);
                }
                break;
            }
            case 2: {  // an octet run against 8-bit direct reads
                const uint32_t n = static_cast<uint32_t>(script.below(24));
                if (pos + 8ull * (n == 0 ? 1 : n) >= max) return;
                ExactArray out(n);
                if (uper_get_bytes_stream(&s, out.data(), n) != n) fail("run of %llu at %llu refused%llu", n, pos, 0);
                uper_get_bits_stream(&r, 8 * n <= 64 ? 8 * n : 0);
                if (8 * n > 64)
                    for (uint32_t k = 0; k < n; ++k) uper_get_bits_stream(&r, 8);
                for (uint32_t k = 0; k < n; ++k) {
                    const uint64_t d = uper_get_bits_direct(pkt.data(), pos + 8 * k, 8);
                    if (out.data()[k] != d) fail("run octet %llu: stream %llx, direct %llx", k, out.data()[k], d);
                }
                break;
            }
            default: {  // a direct read wider than 64 bits keeps its last 64 bits
                const uint32_t w = 65 + static_cast<uint32_t>(script.below(64));
                const uint32_t at = static_cast<uint32_t>(script.below(8ull * bytes.size()));
                if (at + w > 8 * bytes.size()) break;
                const uint64_t wide = at_level(level, [&] { return uper_get_bits_direct(pkt.data(), at, w); });
                const uint64_t tail = uper_get_bits_direct(pkt.data(), at + w - 64, 64);
                if (wide != tail) fail("%llu-bit read: %llx, last 64 bits %llx", w, wide, tail);
                break;
            }
        }
    }
}

void writes(ByteSource &script) {
    const size_t n = 1 + script.below(600);
    ExactArray a(n), b(n);
    std::memset(a.data(), 0, n);
    std::memset(b.data(), 0, n);
    const uint32_t max = bound_for(n, 0);
    ASN1_Stream s;
    uper_init_stream(&s, a.data(), max);
    const size_t nops = 1 + script.below(48);
    for (size_t i = 0; i < nops; ++i) {
        const uint32_t pos = s.consumed;
        const unsigned level = pick_level(script);
        switch (script.below(4)) {
            case 0: {  // a field of up to 64 bits
                const uint32_t w = static_cast<uint32_t>(script.below(65));
                const uint64_t v = script.bits64();
                if (pos + w >= max) return;
                uper_put_bits_stream(&s, v, w);
                at_level(level, [&] {
                    uper_put_bits_direct(b.data(), v, pos, w);
                    return 0;
                });
                break;
            }
            case 1: {  // a field wider than 64 bits: its first w - 64 offsets receive nothing
                const uint32_t w = 65 + static_cast<uint32_t>(script.below(64));
                const uint64_t v = script.bits64();
                if (pos + w >= max) return;
                uper_put_bits_stream(&s, 0, w - 64);
                uper_put_bits_stream(&s, v, 64);
                at_level(level, [&] {
                    uper_put_bits_direct(b.data(), v, pos, w);
                    return 0;
                });
                break;
            }
            case 2: {  // an octet run against 8-bit direct writes
                const uint32_t k = static_cast<uint32_t>(script.below(24));
                std::vector<uint8_t> run(k == 0 ? 1 : k);
                for (auto &o : run) o = static_cast<uint8_t>(script.bits64());
                if (pos + 8ull * (k == 0 ? 1 : k) >= max) return;
                uper_put_bytes_stream(&s, run.data(), k);
                for (uint32_t j = 0; j < k; ++j) uper_put_bits_direct(b.data(), run[j], pos + 8 * j, 8);
                break;
            }
            default: {  // single bits
                const uint32_t val = static_cast<uint32_t>(script.below(2));
                if (pos + 1 >= max) return;
                uper_put_bits_stream(&s, val, 1);
                uper_put_bit_direct(b.data(), val, pos);
                break;
            }
        }
        if (s.error != 0) fail("stream refused a write that fits at %llu%llu%llu", pos, 0, 0);
    }
    for (size_t i = 0; i < n; ++i)
        if (a.data()[i] != b.data()[i]) fail("octet %llu: stream wrote %llx, direct %llx", i, a.data()[i], b.data()[i]);

    // A direct field ending on the last bit of an exact-size packet touches no octet after it.
    const uint32_t w = 1 + static_cast<uint32_t>(script.below(64));
    if (w > 8 * n) return;
    ExactArray c(n);
    std::memset(c.data(), 0, n);
    const uint64_t v = script.bits64();
    const uint32_t at = static_cast<uint32_t>(8 * n - w);
    const unsigned level = script.below(8) == 0 ? 1 + static_cast<unsigned>(script.below(2)) : 0;
    at_level(level, [&] {
        uper_put_bits_direct(c.data(), v, at, w);
        return 0;
    });
    const uint64_t back = at_level(level, [&] { return uper_get_bits_direct(c.data(), at, w); });
    if (back != (v & mask_bits(w)) || bitmodel::read(c.data(), at, w) != back ||
        (at != 0 && bitmodel::read(c.data(), 0, at < 64 ? at : 64) != 0))
        fail("field of %llu bits at the end: wrote %llx, read %llx", w, v, back);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    quiet_stdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    size_t slen = static_cast<size_t>(data[0] << 8 | data[1]);
    if (slen > size - 2) slen = size - 2;
    const uint8_t *rest = data + 2 + slen;
    size_t nrest = size - 2 - slen;
    if (nrest > kMaxStreamOctets) nrest = kMaxStreamOctets;
    const std::vector<uint8_t> bytes(rest, rest + nrest);
    ByteSource script(data + 2, slen);
    reads(script, bytes);
    writes(script);
    return 0;
}
