// harness_uper.h - runs a read script on a UPER stream bound to exactly the given bytes
// and checks every step: the primitives against the bit model, the composites by what
// the library promises of them.
//
// After every operation: the stream's invariants (bit in 0..7, 8 x (ptr - buf) + bit ==
// consumed, buf and max unchanged, consumed below max after an accepted read), the
// result, the stream fields and the records equal the model's, and destination arrays
// (exact-size heap arrays) hold the model's octets and nothing past them.
#ifndef LIBASN1_TESTS_HARNESS_UPER_H
#define LIBASN1_TESTS_HARNESS_UPER_H

#include <libasn1/uper.h>
#include "harness_script.h"

namespace asn1_fuzz {

// Operation codes of a UPER read script: its three primitives, then the codes all
// scripts share (harness_script.h).
enum UperOp : uint8_t {
    kUGetBits,           // a % 72 bits
    kUGetBitsRev,        // a % 72 bits, reversed
    kUGetBytes,          // a % 1100 octets into an exact-size array
    kUGetExt = kGetExt,  // the shared codes, as UPER names them
    kUGetExtLength = kGetExtLength,
    kUSkip = kSkip,
    kUOctetString = kOctetString,
    kUBitString = kBitString,
    kUTrace = kTrace,
    kUNullArgs = kNullArgs,
    kUperOps = kScriptOps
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
        for (uint32_t i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(bitmodel::read(bytes, consumed + 8u * i, 8));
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

inline uint32_t get_ext_skip(Stream &m, const ASN1_Extension &e) {
    if (e.length == 0) return 0;
    if (static_cast<uint32_t>(m.consumed) + e.length > 0xffffu) {
        m.error = 1;
        return 0;
    }
    m.consumed = static_cast<uint16_t>(m.consumed + e.length);
    return e.length;
}

}  // namespace uper_model

// The composite readers (preamble, octet string, bit string) are checked by what the
// library promises, not against a copy of their code: the result the header states, a
// refusal that moves nothing (the octet string after its length field may still be
// refused by the bound), and an accepted value that the writer puts back as the same bits
// (or, for a non-minimal length form, as bits that read back to the same record).

// Writes what `write` writes into a zeroed exact-size buffer and compares it with the
// `nbits` input bits at `pos`; where the writer uses another number of bits, `reread`
// (given the written stream) must find the same value in them.
template <typename Write, typename Reread>
bool check_rewrite(Failure &f, size_t step, const char *name, const uint8_t *in, uint64_t pos, uint64_t nbits,
                   Write write, Reread reread) {
    const size_t octets = static_cast<size_t>((nbits + 64) / 8 + 4);
    ExactArray out(octets);
    std::memset(out.data(), 0, octets);
    ASN1_Stream w;
    uper_init_stream(&w, out.data(), static_cast<uint32_t>(8 * octets));
    write(&w);
    ASN1_FUZZ_CHECK(f, w.error == 0, "step %zu %s: the writer refused what the reader accepted", step, name);
    if (w.consumed == nbits) {
        ASN1_FUZZ_CHECK(f, same_bits(out.data(), 0, in, pos, nbits), "step %zu %s: written back as other bits", step,
                        name);
        return true;
    }
    ASN1_Stream r;
    uper_init_stream(&r, out.data(), static_cast<uint32_t>(8 * octets));
    ASN1_FUZZ_CHECK(f, reread(&r) && r.consumed == w.consumed && r.error == 0,
                    "step %zu %s: written back in %u bits that do not read back the same", step, name, w.consumed);
    return true;
}

inline bool check_uper_extension(Failure &f, size_t step, const uint8_t *in, const StepStart &before,
                                 const ASN1_Stream &s, const ASN1_Extension &ext, uint32_t got, uint32_t nopt,
                                 uint32_t ell) {
    const char *name = "uper_get_extension";
    const uint32_t fields = nopt + (ell & 1u);
    ASN1_FUZZ_CHECK(f, got == fields, "step %zu %s: returned %u for %u fields", step, name, got, fields);
    if (s.error != 0) return true;  // a refused field: the preamble goes on, as documented
    const auto write = [&](ASN1_Stream *w) {
        if ((ell & 1u) != 0 && ext.ellipses == 0) uper_put_bits_stream(w, 0, 1);  // the marker bit 0
        ASN1_Extension copy = ext;
        uper_put_extension(w, &copy);
    };
    const auto reread = [&](ASN1_Stream *r) {
        ASN1_Extension back{};
        uper_get_extension(r, &back, nopt, ell);
        return same_ext(back, ext);
    };
    return check_rewrite(f, step, name, in, before.consumed, s.consumed - before.consumed, write, reread);
}

inline bool check_uper_octet_string(Failure &f, size_t step, const uint8_t *in, const ASN1_Stream &before,
                                    const ASN1_Stream &s, const ExactArray &out, uint32_t got, uint32_t mn,
                                    uint32_t mx) {
    const char *name = "uper_get_octet_stream";
    if (mx == 0) {
        ASN1_FUZZ_CHECK(f, got == 0 && same_stream(before, s), "step %zu %s: max 0 moved the stream", step, name);
        return true;
    }
    if (before.error == 0 && s.error != 0 && got == 1) {
        // The length field was refused by the bound and read as 0: one octet follows.
        ASN1_FUZZ_CHECK(f, mn < mx && s.consumed == before.consumed + 8 && out.untouched_from(1),
                        "step %zu %s: one octet after a refused length field, consumed %u -> %u", step, name,
                        before.consumed, s.consumed);
        return true;
    }
    if (before.error == 0 && s.error != 0) {
        ASN1_FUZZ_CHECK(f, got == 0 && out.untouched_from(0), "step %zu %s: refused, yet %u octets were copied", step,
                        name, got);
        // Refused whole (a length above max, or the length field itself), or, with the
        // length field read, by the bound on the octets.
        const uint32_t width = mn < mx ? bit_length32(mx) : 0;
        ASN1_FUZZ_CHECK(f, s.consumed == before.consumed || s.consumed == before.consumed + width,
                        "step %zu %s: refused, yet consumed moved %u -> %u", step, name, before.consumed, s.consumed);
        return true;
    }
    if (s.error != 0) return true;
    ASN1_FUZZ_CHECK(f, got >= 1 && got <= mx && out.untouched_from(got), "step %zu %s: %u octets of max %u", step, name,
                    got, mx);
    const auto write = [&](ASN1_Stream *w) { uper_put_octet_stream(w, out.data(), got, mn, mx); };
    const auto reread = [](ASN1_Stream *) { return false; };  // one form only: the bits must match
    return check_rewrite(f, step, name, in, before.consumed, s.consumed - before.consumed, write, reread);
}

inline bool check_uper_bitstream(Failure &f, size_t step, const uint8_t *in, const ASN1_Stream &before,
                                 const ASN1_Stream &s, const ASN1_BitStream &bs, uint64_t got, uint32_t mx) {
    const char *name = "uper_get_bitstream";
    ASN1_FUZZ_CHECK(f, got == mx, "step %zu %s: returned %llu for max %u", step, name,
                    static_cast<unsigned long long>(got), mx);
    if (mx == 0) return true;
    ASN1_FUZZ_CHECK(f, bs.max == static_cast<uint16_t>(mx), "step %zu %s: record max %u", step, name, bs.max);
    if (before.error == 0 && s.error != 0) {
        ASN1_FUZZ_CHECK(f, bs.value == 0, "step %zu %s: refused, yet value %llx", step, name,
                        static_cast<unsigned long long>(bs.value));
        return check_refusal_moved_nothing(f, step, name, before, s);
    }
    if (s.error != 0) return true;
    const auto write = [&](ASN1_Stream *w) { uper_put_bitstream(w, &bs); };
    const auto reread = [](ASN1_Stream *) { return false; };
    return check_rewrite(f, step, name, in, before.consumed, mx, write, reread);
}

// UPER for run_script: the bit-field and octet-run readers against the bit model.
struct UperScript {
    using Model = uper_model::Stream;
    static constexpr auto init = uper_init_stream;
    static constexpr const char *init_name = "uper_init_stream";
    static constexpr uint8_t align = 0;

    static constexpr auto get_extension = uper_get_extension;
    static constexpr auto get_ext_length = uper_get_ext_length;
    static constexpr auto get_ext_skip = uper_get_ext_skip;
    static constexpr auto get_octet_stream = uper_get_octet_stream;
    static constexpr auto get_bitstream = uper_get_bitstream;
    static constexpr const char *get_extension_name = "uper_get_extension";
    static constexpr const char *get_ext_length_name = "uper_get_ext_length";
    static constexpr const char *get_ext_skip_name = "uper_get_ext_skip";
    static constexpr const char *get_octet_stream_name = "uper_get_octet_stream";
    static constexpr const char *get_bitstream_name = "uper_get_bitstream";
    static constexpr auto check_extension = check_uper_extension;
    static constexpr auto check_octet_string = check_uper_octet_string;
    static constexpr auto check_bitstream = check_uper_bitstream;
    static constexpr auto model_ext_length = uper_model::get_ext_length;
    static constexpr auto model_skip = uper_model::get_ext_skip;

    static bool primitive(Failure &f, size_t step, unsigned code, const Op &op, ASN1_Stream &s, Model &m,
                          const char *&name, uint64_t &got, uint64_t &want) {
        if (code == kUGetBytes) {
            const uint32_t n = op.a % 1100;
            name = "uper_get_bytes_stream";
            ExactArray out(n), mout(n);
            got = uper_get_bytes_stream(&s, out.data(), n);
            want = m.get_bytes(mout.data(), n) ? n : 0;
            return check_octets(f, step, name, out, mout, n);
        }
        const uint32_t n = op.a % 72;
        const bool reversed = code == kUGetBitsRev;
        name = reversed ? "uper_get_bits_stream_reverse" : "uper_get_bits_stream";
        got = reversed ? uper_get_bits_stream_reverse(&s, n) : uper_get_bits_stream(&s, n);
        want = m.get_bits(n);
        if (reversed) want = n <= 64 ? bitmodel::reversed(want, n) : 0;
        return true;
    }

    static uint64_t null_run(ASN1_Stream &s, uint32_t n) { return uper_get_bytes_stream(&s, nullptr, n); }
    static uint64_t null_records(ASN1_Stream &s, uint32_t n) {
        return uper_get_extension(&s, nullptr, n, 1) + uper_get_bitstream(&s, nullptr, n) +
               uper_get_ext_skip(&s, nullptr) + uper_get_ext_length(&s, nullptr);
    }

    static void follow(Model &m, const ASN1_Stream &s) {
        m.consumed = s.consumed;
        m.error = s.error;
    }

    // 8 x (ptr - buf) + bit == consumed, an accepted read stays below the bound, and the
    // stream agrees with the model.
    static bool check_cursor(Failure &f, size_t step, const char *name, const Op &op, const ASN1_Stream &s,
                             const StepStart &before, const Model &m, bool is_skip, size_t) {
        ASN1_FUZZ_CHECK(f, cursor_octets(s) * 8 + s.bit == s.consumed,
                        "step %zu %s: 8 x (ptr - buf) + bit = %llu, consumed %u", step, name,
                        static_cast<unsigned long long>(cursor_octets(s) * 8 + s.bit), s.consumed);
        ASN1_FUZZ_CHECK(f, is_skip || s.consumed == before.consumed || s.consumed < s.max,
                        "step %zu %s: an accepted read left consumed %u at or past max %u", step, name, s.consumed,
                        s.max);
        ASN1_FUZZ_CHECK(f, s.consumed == m.consumed && s.error == m.error,
                        "step %zu %s (a=%u b=%u): consumed %u error %u, model consumed %u error %u", step, name, op.a,
                        op.b, s.consumed, s.error, m.consumed, m.error);
        return true;
    }
};

inline bool run_uper_script(const std::vector<Op> &ops, const std::vector<uint8_t> &bytes, uint32_t max, Failure &f,
                            ScriptEnd *end = nullptr) {
    return run_script<UperScript>(ops, bytes, max, f, end);
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_TESTS_HARNESS_UPER_H
