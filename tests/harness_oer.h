// harness_oer.h - runs a read script on an OER stream bound to exactly the given bytes
// and checks every step: the primitives against an octet-by-octet model, the composites
// by what the library promises of them.
//
// After every operation: bit in 0..7, buf and max unchanged, the cursor within the
// ceil(max / 8) octets of the bound buffer after an accepted read, the result, the
// stream fields and the records equal the model's, and destination arrays (exact-size
// heap arrays) hold the model's octets and nothing past them.
#ifndef LIBASN1_TESTS_HARNESS_OER_H
#define LIBASN1_TESTS_HARNESS_OER_H

#include <libasn1/oer.h>
#include "harness_script.h"

namespace asn1_fuzz {

// Operation codes of an OER read script: its three primitives, then the codes all
// scripts share (harness_script.h). The OER preamble reader does not clear the record.
enum OerOp : uint8_t {
    kOGetLength,         // target null when b & 1
    kOGetValue,          // size a % 72
    kOGetData,           // a % 9000 octets into an exact-size array
    kOGetExt = kGetExt,  // the shared codes, as OER names them
    kOGetExtLength = kGetExtLength,
    kOSkip = kSkip,
    kOOctetString = kOctetString,
    kOBitString = kBitString,
    kOTrace = kTrace,
    kONullArgs = kNullArgs,
    kOerOps = kScriptOps
};

namespace oer_model {

// What the readers do on the same bytes. `off` is the cursor in octets; `bit` only
// moves through a skip.
struct Stream {
    const uint8_t *bytes;
    uint16_t max;
    uint64_t off = 0;
    uint16_t bit = 0;
    uint16_t consumed = 0;
    uint8_t error = 0;

    uint64_t bound() const { return (static_cast<uint64_t>(max) + 6) / 8; }
    uint64_t room() const { return off < bound() ? bound() - off : 0; }
    uint32_t refuse() {
        error = 1;
        return 0;
    }

    // Octets read, 0 when refused; `*value` only written when accepted.
    uint32_t get_length(uint32_t *value) {
        if (room() == 0) return refuse();
        const uint8_t first = bytes[off];
        uint32_t len = first, n = 1;
        if (first & 0x80) {
            const uint32_t count = first & 0x7fu;
            if (1 + count > room()) return refuse();
            len = 0;
            for (uint32_t i = 0; i < count; ++i) len = len << 8 | bytes[off + 1 + i];
            n += count;
        }
        if (value != nullptr) *value = len;
        off += n;
        consumed = static_cast<uint16_t>(consumed + 8 * n);
        return n;
    }
    uint64_t get_value(uint32_t size) {
        if (size == 0) return 0;
        if (size > 64 || static_cast<uint32_t>(consumed) + size >= max) return refuse();
        const uint32_t n = (size + 7) / 8;
        if (n > room()) return refuse();
        uint64_t v = 0;
        for (uint32_t i = 0; i < n; ++i) v = v << 8 | bytes[off + i];
        off += n;
        consumed = static_cast<uint16_t>(consumed + size);
        return v;
    }
    uint32_t get_data(uint8_t *out, uint32_t len) {
        if (len == 0) return 0;
        if (len > room()) return refuse();
        std::memcpy(out, bytes + off, len);
        off += len;
        consumed = static_cast<uint16_t>(consumed + 8 * len);
        return len;
    }
};

inline uint32_t get_ext_length(Stream &m, ASN1_Extension &e) {
    if (e.ellipses == 0) return 0;
    uint32_t len = 0;
    if (m.get_length(&len) == 0) return 0;  // refused: the record keeps its length
    e.length = static_cast<uint16_t>(len);
    return e.length;
}

inline uint32_t get_ext_skip(Stream &m, const ASN1_Extension &e) {
    if (e.length == 0) return 0;
    if (static_cast<uint32_t>(m.consumed) + e.length > 0xffffu) return m.refuse();
    const uint32_t target = m.bit + e.length;
    m.off += target / 8;
    m.bit = static_cast<uint16_t>(target % 8);
    m.consumed = static_cast<uint16_t>(m.consumed + e.length);
    return e.length;
}

}  // namespace oer_model

// The composite readers (preamble, octet string, bit string) are checked by what the
// library promises, not against a copy of their code: the result the header states, a
// refusal that moves nothing, and an accepted value that the writer puts back as octets
// that read back to the same value (the same octets, for a bit string).

// Writes with `write` into an exact-size buffer and reads that back with `reread`, which
// must find the same value in as many bits as the writer wrote.
template <typename Write, typename Reread>
bool check_oer_rewrite(Failure &f, size_t step, const char *name, size_t octets, Write write, Reread reread) {
    ExactArray out(octets + 4);
    ASN1_Stream w, r;
    oer_init_stream(&w, out.data(), static_cast<uint32_t>(8 * (octets + 4)));
    write(&w);
    ASN1_FUZZ_CHECK(f, w.error == 0, "step %zu %s: the writer refused what the reader accepted", step, name);
    oer_init_stream(&r, out.data(), static_cast<uint32_t>(8 * (octets + 4)));
    ASN1_FUZZ_CHECK(f, reread(&r, out.data()) && r.consumed == w.consumed && r.error == 0,
                    "step %zu %s: written back as octets that do not read back the same", step, name);
    return true;
}

inline bool check_oer_extension(Failure &f, size_t step, const uint8_t *, const StepStart &before, const ASN1_Stream &s,
                                const ASN1_Extension &ext, uint32_t got, uint32_t nopt, uint32_t ell) {
    const char *name = "oer_get_extension";
    const uint32_t marker = ell & 1u;
    ASN1_FUZZ_CHECK(f, got == nopt + marker, "step %zu %s: returned %u for %u fields", step, name, got, nopt + marker);
    // The writer puts a marker bit and a length only for a record with the marker set.
    // The writer keeps 15 bits of the extension length, as the setter takes 1..32767.
    if (s.error != 0 || (marker != 0 && ext.ellipses == 0) || nopt + marker == 0 || ext.length > 0x7fff) return true;
    // The reader of a type without the marker leaves `ellipses` as it was.
    const uint8_t ellipses = marker != 0 ? ext.ellipses : 0;
    ASN1_Extension rec{ext.value & mask_bits(nopt), ellipses, static_cast<uint8_t>(nopt), ext.length};
    const auto write = [&](ASN1_Stream *w) { oer_put_extension(w, &rec); };
    const auto reread = [&](ASN1_Stream *r, const uint8_t *) {
        ASN1_Extension back{};
        oer_get_extension(r, &back, nopt, ell);
        return back.value == ext.value && back.ellipses == ellipses && back.length == ext.length &&
               (nopt == 0 || back.options == ext.options);
    };
    return check_oer_rewrite(f, step, name, static_cast<size_t>(cursor_octets(s) - before.offset), write, reread);
}

inline bool check_oer_octet_string(Failure &f, size_t step, const uint8_t *, const ASN1_Stream &before,
                                   const ASN1_Stream &s, const ExactArray &out, uint32_t got, uint32_t mn,
                                   uint32_t mx) {
    const char *name = "oer_get_octet_stream";
    if (mx == 0) {
        ASN1_FUZZ_CHECK(f, got == 0 && same_stream(before, s), "step %zu %s: max 0 moved the stream", step, name);
        return true;
    }
    if (before.error == 0 && s.error != 0) {
        ASN1_FUZZ_CHECK(f, got == 0 && out.untouched_from(0), "step %zu %s: refused, yet %u octets were copied", step,
                        name, got);
        return check_refusal_moved_nothing(f, step, name, before, s);
    }
    if (s.error != 0) return true;
    ASN1_FUZZ_CHECK(f, got <= mx && out.untouched_from(got), "step %zu %s: %u octets of max %u", step, name, got, mx);
    const auto write = [&](ASN1_Stream *w) { oer_put_octet_stream(w, out.data(), got, mn, mx); };
    const auto reread = [&](ASN1_Stream *r, const uint8_t *) {
        ExactArray back(mx);
        return oer_get_octet_stream(r, back.data(), mn, mx) == got &&
               (got == 0 || std::memcmp(back.data(), out.data(), got) == 0);
    };
    return check_oer_rewrite(f, step, name,
                             static_cast<size_t>(cursor_octets(s) - static_cast<uint64_t>(before.ptr - before.buf)),
                             write, reread);
}

inline bool check_oer_bitstream(Failure &f, size_t step, const uint8_t *in, const ASN1_Stream &before,
                                const ASN1_Stream &s, const ASN1_BitStream &bs, uint64_t got, uint32_t mx) {
    const char *name = "oer_get_bitstream";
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
    const size_t n = (mx + 7) / 8;
    const uint8_t *at = in + (before.ptr - before.buf);
    const auto write = [&](ASN1_Stream *w) { oer_put_bitstream(w, &bs); };
    const auto reread = [&](ASN1_Stream *r, const uint8_t *octets) {
        ASN1_BitStream back{};
        return oer_get_bitstream(r, &back, mx) == mx && back.value == bs.value && std::memcmp(octets, at, n) == 0;
    };
    return check_oer_rewrite(f, step, name, n, write, reread);
}

// OER for run_script: the length, value and data readers against the octet model.
struct OerScript {
    using Model = oer_model::Stream;
    static constexpr auto init = oer_init_stream;
    static constexpr const char *init_name = "oer_init_stream";
    static constexpr uint8_t align = 2;

    static constexpr auto get_extension = oer_get_extension;
    static constexpr auto get_ext_length = oer_get_ext_length;
    static constexpr auto get_ext_skip = oer_get_ext_skip;
    static constexpr auto get_octet_stream = oer_get_octet_stream;
    static constexpr auto get_bitstream = oer_get_bitstream;
    static constexpr const char *get_extension_name = "oer_get_extension";
    static constexpr const char *get_ext_length_name = "oer_get_ext_length";
    static constexpr const char *get_ext_skip_name = "oer_get_ext_skip";
    static constexpr const char *get_octet_stream_name = "oer_get_octet_stream";
    static constexpr const char *get_bitstream_name = "oer_get_bitstream";
    static constexpr auto check_extension = check_oer_extension;
    static constexpr auto check_octet_string = check_oer_octet_string;
    static constexpr auto check_bitstream = check_oer_bitstream;
    static constexpr auto model_ext_length = oer_model::get_ext_length;
    static constexpr auto model_skip = oer_model::get_ext_skip;

    static bool primitive(Failure &f, size_t step, unsigned code, const Op &op, ASN1_Stream &s, Model &m,
                          const char *&name, uint64_t &got, uint64_t &want) {
        switch (code) {
            case kOGetLength: {
                name = "oer_get_length";
                uint32_t v = 0x5a5a5a5a, mv = 0x5a5a5a5a;
                const bool null_target = op.b & 1u;
                got = oer_get_length(&s, null_target ? nullptr : &v);
                want = m.get_length(null_target ? nullptr : &mv);
                ASN1_FUZZ_CHECK(f, v == mv, "step %zu %s: length %u, model %u", step, name, v, mv);
                return true;
            }
            case kOGetValue: {
                const uint32_t n = op.a % 72;
                name = "oer_get_value";
                got = oer_get_value(&s, n);
                want = m.get_value(n);
                return true;
            }
            default: {
                const uint32_t n = op.a % 9000;
                name = "oer_get_data";
                ExactArray out(n), mout(n);
                got = oer_get_data(&s, out.data(), n);
                want = m.get_data(mout.data(), n);
                return check_octets(f, step, name, out, mout, n);
            }
        }
    }

    static uint64_t null_run(ASN1_Stream &s, uint32_t n) { return oer_get_data(&s, nullptr, n); }
    static uint64_t null_records(ASN1_Stream &s, uint32_t n) {
        return oer_get_extension(&s, nullptr, n, 1) + oer_get_bitstream(&s, nullptr, n) +
               oer_get_ext_skip(&s, nullptr) + oer_get_ext_length(&s, nullptr) + oer_get_length(nullptr, nullptr) +
               oer_get_value(nullptr, 8);
    }

    static void follow(Model &m, const ASN1_Stream &s) {
        m.off = cursor_octets(s);
        m.bit = s.bit;
        m.consumed = s.consumed;
        m.error = s.error;
    }

    // An accepted read leaves the cursor inside the bound buffer and moves `consumed` only
    // with it, and the stream agrees with the model.
    static bool check_cursor(Failure &f, size_t step, const char *name, const Op &op, const ASN1_Stream &s,
                             const StepStart &before, const Model &m, bool is_skip, size_t octets) {
        ASN1_FUZZ_CHECK(f, is_skip || cursor_octets(s) == before.offset || cursor_octets(s) <= octets,
                        "step %zu %s: an accepted read left the cursor %llu octets on, past the %zu bound octets", step,
                        name, static_cast<unsigned long long>(cursor_octets(s)), octets);
        ASN1_FUZZ_CHECK(f, is_skip || before.consumed == s.consumed || cursor_octets(s) != before.offset,
                        "step %zu %s: consumed moved without the cursor", step, name);
        ASN1_FUZZ_CHECK(f,
                        cursor_octets(s) == m.off && s.bit == m.bit && s.consumed == m.consumed && s.error == m.error,
                        "step %zu %s (a=%u b=%u): offset %llu bit %u consumed %u error %u, model %llu %u %u %u", step,
                        name, op.a, op.b, static_cast<unsigned long long>(cursor_octets(s)), s.bit, s.consumed, s.error,
                        static_cast<unsigned long long>(m.off), m.bit, m.consumed, m.error);
        return true;
    }
};

inline bool run_oer_script(const std::vector<Op> &ops, const std::vector<uint8_t> &bytes, uint32_t max, Failure &f,
                           ScriptEnd *end = nullptr) {
    return run_script<OerScript>(ops, bytes, max, f, end);
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_TESTS_HARNESS_OER_H
