// harness_uper.h - runs a read script on a UPER stream bound to exactly the given bytes
// and checks every step against a bit-by-bit model of the readers.
//
// After every operation: the stream's invariants (bit in 0..7, 8 x (ptr - buf) + bit ==
// consumed, buf and max unchanged, consumed below max after an accepted read), the
// result, the stream fields and the records equal the model's, and destination arrays
// (exact-size heap arrays) hold the model's octets and nothing past them.
#ifndef LIBASN1_TESTS_HARNESS_UPER_H
#define LIBASN1_TESTS_HARNESS_UPER_H

#include "harness.h"
#include <libasn1/uper.h>

namespace asn1_fuzz {

// Operation codes of a UPER read script (code % kUperOps; code & 0x80 keeps `error`
// from the previous step instead of clearing it first).
enum UperOp : uint8_t {
    kUGetBits,       // a % 72 bits
    kUGetBitsRev,    // a % 72 bits, reversed
    kUGetBytes,      // a % 1100 octets into an exact-size array
    kUGetExt,        // noptions a % 72, ellipses b & 3
    kUGetExtLength,  // record's ellipses forced to b & 0xff first
    kUSkip,          // record's length forced to a first (kept as decoded when b & 1)
    kUOctetString,   // max a & 0xfff (a when b & 0x8000), min b & 0x7fff
    kUBitString,     // max a % 80
    kUTrace,         // trace level a % 4
    kUNullArgs,      // a % 3: null destination / null record variants
    kUperOps
};

namespace uper_model {

// What the readers do, bit by bit, on the same bytes.
struct Stream {
    const uint8_t *bytes;
    uint16_t max;
    uint16_t consumed = 0;
    uint8_t error = 0;

    bool fits(uint64_t n) const { return consumed + n < max; }
    uint64_t get_bits(uint32_t n) {
        if (n > 64) return 0;
        if (!fits(n)) {
            error = 1;
            return 0;
        }
        const uint64_t v = bitmodel::read(bytes, consumed, n);
        consumed = static_cast<uint16_t>(consumed + n);
        return v;
    }
    // Returns true when accepted; `out` receives the octets then.
    ASN1_FUZZ_PLAIN bool get_bytes(uint8_t *out, uint32_t n) {
        if (!fits(8 * static_cast<uint64_t>(n != 0 ? n : 1))) {
            error = 1;
            return false;
        }
        // Octet i is bits consumed + 8i .. + 7: the top of a 16-bit window over the two
        // octets they fall in (the second only when the run is not aligned).
        const unsigned sh = consumed % 8;
        const uint8_t *p = bytes + consumed / 8;
        for (uint32_t i = 0; i < n; ++i) {
            const unsigned window = static_cast<unsigned>(p[i]) << 8 | (sh != 0 ? p[i + 1] : 0u);
            out[i] = static_cast<uint8_t>(window >> (8 - sh));
        }
        consumed = static_cast<uint16_t>(consumed + 8u * n);
        return true;
    }
};

inline uint32_t get_ext_length(Stream &m, ASN1_Extension &e) {
    if (e.ellipses == 0) return 0;
    const uint32_t f = static_cast<uint32_t>(m.get_bits(8));
    uint32_t len = f & 0x7f;
    if (f & 0x80) len = len << 8 | static_cast<uint32_t>(m.get_bits(8));
    e.length = static_cast<uint16_t>(len);
    return len;
}

inline uint32_t get_extension(Stream &m, ASN1_Extension &e, uint32_t noptions, uint32_t ellipses) {
    e = ASN1_Extension{};
    const uint32_t E = ellipses & 1u;
    if (noptions + E == 0) {
        m.error = 1;
        return 0;
    }
    if (E) e.ellipses = static_cast<uint8_t>(m.get_bits(1));
    if (noptions != 0) {
        if (noptions > 64)
            m.error = 1;  // a bitmap wider than 64 bits moves nothing
        else
            e.value = m.get_bits(noptions);
        e.options = static_cast<uint8_t>(noptions);
    }
    if (e.ellipses != 0) get_ext_length(m, e);
    return noptions + E;
}

inline uint32_t get_ext_skip(Stream &m, const ASN1_Extension &e) {
    if (e.length == 0) return 0;
    if (static_cast<uint32_t>(m.consumed) + e.length > 0xffffu) {
        m.error = 1;
        return 0;
    }
    m.consumed = static_cast<uint16_t>(m.consumed + e.length);
    return e.length;
}

// `out` holds `max` octets; returns the octets read.
inline uint32_t get_octet_stream(Stream &m, uint8_t *out, uint32_t min, uint32_t max) {
    if (max == 0) return 0;
    const Stream before = m;
    const unsigned w = bit_length32(max);
    uint32_t n = max;
    if (min < max) n = static_cast<uint32_t>(m.get_bits(w)) + 1;
    if (n > max) {  // refused: nothing consumed, nothing copied
        m.consumed = before.consumed;
        m.error = 1;
        return 0;
    }
    return m.get_bytes(out, n) ? n : 0;
}

inline uint64_t get_bitstream(Stream &m, ASN1_BitStream &bs, uint32_t max) {
    if (max == 0) return 0;
    if (max > 64) {
        m.error = 1;
        bs.value = 0;
    } else {
        bs.value = m.get_bits(max);
    }
    bs.max = static_cast<uint16_t>(max);
    return max;
}

}  // namespace uper_model

// Runs `ops` on a stream over an exact-size heap copy of `bytes` bound with `max`
// (ceil(max / 8) == bytes.size()). Returns false, with the reason in `f`, at the first
// disagreement.
inline bool run_uper_script(const std::vector<Op> &ops, const std::vector<uint8_t> &bytes, uint32_t max, Failure &f,
                            ScriptEnd *end = nullptr) {
    if (bytes.empty() || max == 0) return true;
    ExactCopy in(bytes.data(), bytes.size());
    ASN1_Stream s;
    if (!bind_checked(f, s, in, max, uper_init_stream, 0, "uper_init_stream")) return false;
    uper_model::Stream m{in.data(), static_cast<uint16_t>(max)};

    ASN1_Extension ext{}, mext{};
    ASN1_BitStream bs{}, mbs{};

    for (size_t step = 0; step < ops.size(); ++step) {
        const Op op = ops[step];
        if ((op.code & 0x80) == 0) s.error = m.error = 0;
        const StepStart before(s);
        const unsigned code = (op.code & 0x7f) % kUperOps;
        uint64_t got = 0, want = 0;
        bool is_skip = false;
        const char *name = "?";

        switch (code) {
            case kUGetBits:
            case kUGetBitsRev: {
                const uint32_t n = op.a % 72;
                name = code == kUGetBits ? "uper_get_bits_stream" : "uper_get_bits_stream_reverse";
                got = code == kUGetBits ? uper_get_bits_stream(&s, n) : uper_get_bits_stream_reverse(&s, n);
                want = m.get_bits(n);
                if (code == kUGetBitsRev) want = n <= 64 ? bitmodel::reversed(want, n) : 0;
                break;
            }
            case kUGetBytes: {
                const uint32_t n = op.a % 1100;
                name = "uper_get_bytes_stream";
                ExactArray out(n), mout(n);
                got = uper_get_bytes_stream(&s, out.data(), n);
                want = m.get_bytes(mout.data(), n) ? n : 0;
                if (!check_octets(f, step, name, out, mout, n)) return false;
                break;
            }
            case kUGetExt: {
                const uint32_t nopt = op.a % 72, ell = op.b & 3u;
                name = "uper_get_extension";
                got = uper_get_extension(&s, &ext, nopt, ell);
                want = uper_model::get_extension(m, mext, nopt, ell);
                break;
            }
            case kUGetExtLength:
                name = "uper_get_ext_length";
                ext.ellipses = mext.ellipses = static_cast<uint8_t>(op.b);
                got = uper_get_ext_length(&s, &ext);
                want = uper_model::get_ext_length(m, mext);
                break;
            case kUSkip:
                name = "uper_get_ext_skip";
                is_skip = true;
                if ((op.b & 1) == 0) ext.length = mext.length = op.a;
                got = uper_get_ext_skip(&s, &ext);
                want = uper_model::get_ext_skip(m, mext);
                break;
            case kUOctetString: {
                const uint32_t mx = (op.b & 0x8000) ? op.a : (op.a & 0xfffu), mn = op.b & 0x7fffu;
                name = "uper_get_octet_stream";
                ExactArray out(mx), mout(mx);
                got = uper_get_octet_stream(&s, out.data(), mn, mx);
                want = uper_model::get_octet_stream(m, mout.data(), mn, mx);
                if (!check_octet_string(f, step, name, out, mout, mn, mx, want)) return false;
                break;
            }
            case kUBitString: {
                const uint32_t mx = op.a % 80;
                name = "uper_get_bitstream";
                got = uper_get_bitstream(&s, &bs, mx);
                want = uper_model::get_bitstream(m, mbs, mx);
                if (!check_bitstream(f, step, name, mx, bs, mbs)) return false;
                break;
            }
            case kUTrace:
                name = "asn1_set_debug";
                asn1_set_debug(static_cast<uint8_t>(op.a % 4));
                break;
            case kUNullArgs:
            default: {
                // Null destinations and records: nothing may move or change.
                name = "null argument";
                const ASN1_Stream snap = s;
                switch (op.a % 3) {
                    case 0:
                        got = uper_get_bytes_stream(&s, nullptr, op.b % 64);
                        break;
                    case 1:
                        got = uper_get_octet_stream(&s, nullptr, 0, op.b);
                        break;
                    default:
                        got = uper_get_extension(&s, nullptr, op.b % 65, 1) +
                              uper_get_bitstream(&s, nullptr, op.b % 65) + uper_get_ext_skip(&s, nullptr) +
                              uper_get_ext_length(&s, nullptr);
                        break;
                }
                ASN1_FUZZ_CHECK(f, same_stream(snap, s), "step %zu %s (%u): the stream changed", step, name, op.a % 3u);
                break;
            }
        }

        const bool primitive = code == kUGetBits || code == kUGetBitsRev || code == kUGetBytes;
        if (!check_result(f, {step, name, op, got, want}, primitive, before, s, ext, mext)) return false;
        // Stream invariants.
        ASN1_FUZZ_CHECK(f, s.buf == in.data() && s.max == static_cast<uint16_t>(max) && s.align == 0 && s.alloc == 0,
                        "step %zu %s: buf, max, align or alloc changed", step, name);
        ASN1_FUZZ_CHECK(f, s.bit <= 7, "step %zu %s: bit %u", step, name, s.bit);
        ASN1_FUZZ_CHECK(f, cursor_octets(s) * 8 + s.bit == s.consumed,
                        "step %zu %s: 8 x (ptr - buf) + bit = %llu, consumed %u", step, name,
                        static_cast<unsigned long long>(cursor_octets(s) * 8 + s.bit), s.consumed);
        ASN1_FUZZ_CHECK(f, is_skip || s.consumed == before.consumed || s.consumed < s.max,
                        "step %zu %s: an accepted read left consumed %u at or past max %u", step, name, s.consumed,
                        s.max);
        ASN1_FUZZ_CHECK(f, s.consumed == m.consumed && s.error == m.error,
                        "step %zu %s (a=%u b=%u): consumed %u error %u, model consumed %u error %u", step, name, op.a,
                        op.b, s.consumed, s.error, m.consumed, m.error);
    }
    return finish_script(f, s, in, bytes, ops, kUperOps, end);
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_TESTS_HARNESS_UPER_H
