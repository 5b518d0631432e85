// harness_oer.h - runs a read script on an OER stream bound to exactly the given bytes
// and checks every step against an octet-by-octet model of the readers.
//
// After every operation: bit in 0..7, buf and max unchanged, the cursor within the
// ceil(max / 8) octets of the bound buffer after an accepted read, the result, the
// stream fields and the records equal the model's, and destination arrays (exact-size
// heap arrays) hold the model's octets and nothing past them.
#ifndef LIBASN1_FUZZ_HARNESS_OER_H
#define LIBASN1_FUZZ_HARNESS_OER_H

#include "harness.h"
#include "oer.h"

namespace asn1_fuzz {

// Operation codes of an OER read script (code % kOerOps; code & 0x80 keeps `error`).
enum OerOp : uint8_t {
    kOGetLength,     // target null when b & 1
    kOGetValue,      // size a % 72
    kOGetData,       // a % 9000 octets into an exact-size array
    kOGetExt,        // noptions a % 72, ellipses b & 3 (the record is not cleared)
    kOGetExtLength,  // record's ellipses forced to b & 0xff first
    kOSkip,          // record's length forced to a first (kept as decoded when b & 1)
    kOOctetString,   // max a & 0xfff (a when b & 0x8000), min b & 0x7fff
    kOBitString,     // max a % 80
    kOTrace,         // trace level a % 4
    kONullArgs,      // a % 3: null destination / null record variants
    kOerOps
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

inline uint32_t get_extension(Stream &m, ASN1_Extension &e, uint32_t noptions, uint32_t ellipses) {
    const uint32_t E = ellipses & 1u;
    const uint32_t nbits = noptions + E;
    if (nbits == 0) return m.refuse();
    const uint64_t raw = nbits > 64 ? m.refuse() : m.get_value(nbits);
    const unsigned shift = (0u - nbits) & 7u;
    e.value = nbits > 64 ? 0 : (raw >> shift) & mask_bits(nbits);
    if (E) {
        e.ellipses = static_cast<uint8_t>(noptions < 64 ? (e.value >> noptions) & 1u : 0u);
        uint32_t len = 0;  // a refused determinant stores 0
        m.get_length(&len);
        e.length = static_cast<uint16_t>(len);
    } else {
        e.length = 0;
    }
    if (noptions != 0) e.options = static_cast<uint8_t>(noptions);
    return nbits;
}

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

// `out` holds `max` octets. The string is taken whole or not at all.
inline uint32_t get_octet_stream(Stream &m, uint8_t *out, uint32_t min, uint32_t max) {
    if (max == 0) return 0;
    const Stream before = m;
    uint32_t len = max;
    if (min < max && m.get_length(&len) == 0) return 0;
    if (len > max || len > m.room()) {
        m = before;
        return m.refuse();
    }
    return m.get_data(out, len);
}

inline uint64_t get_bitstream(Stream &m, ASN1_BitStream &bs, uint32_t max) {
    if (max == 0) return 0;
    bs.value = m.get_value(max);
    bs.max = static_cast<uint16_t>(max);
    return max;
}

}  // namespace oer_model

// Runs `ops` on an OER stream over an exact-size heap copy of `bytes` bound with `max`
// (ceil(max / 8) == bytes.size()). Returns false, with the reason in `f`, at the first
// disagreement.
inline bool run_oer_script(const std::vector<Op> &ops, const std::vector<uint8_t> &bytes, uint32_t max, Failure &f,
                           ScriptEnd *end = nullptr) {
    if (bytes.empty() || max == 0) return true;
    ExactCopy in(bytes.data(), bytes.size());
    ASN1_Stream s;
    if (!bind_checked(f, s, in, max, oer_init_stream, 2, "oer_init_stream")) return false;
    oer_model::Stream m{in.data(), static_cast<uint16_t>(max)};

    ASN1_Extension ext{}, mext{};
    ASN1_BitStream bs{}, mbs{};

    for (size_t step = 0; step < ops.size(); ++step) {
        const Op op = ops[step];
        if ((op.code & 0x80) == 0) s.error = m.error = 0;
        const StepStart before(s);
        const unsigned code = (op.code & 0x7f) % kOerOps;
        uint64_t got = 0, want = 0;
        bool is_skip = false;
        const char *name = "?";

        switch (code) {
            case kOGetLength: {
                name = "oer_get_length";
                uint32_t v = 0x5a5a5a5a, mv = 0x5a5a5a5a;
                const bool null_target = op.b & 1u;
                got = oer_get_length(&s, null_target ? nullptr : &v);
                want = m.get_length(null_target ? nullptr : &mv);
                ASN1_FUZZ_CHECK(f, v == mv, "step %zu %s: length %u, model %u", step, name, v, mv);
                break;
            }
            case kOGetValue: {
                const uint32_t n = op.a % 72;
                name = "oer_get_value";
                got = oer_get_value(&s, n);
                want = m.get_value(n);
                break;
            }
            case kOGetData: {
                const uint32_t n = op.a % 9000;
                name = "oer_get_data";
                ExactArray out(n), mout(n);
                got = oer_get_data(&s, out.data(), n);
                want = m.get_data(mout.data(), n);
                if (!check_octets(f, step, name, out, mout, n)) return false;
                break;
            }
            case kOGetExt: {
                const uint32_t nopt = op.a % 72, ell = op.b & 3u;
                name = "oer_get_extension";
                got = oer_get_extension(&s, &ext, nopt, ell);
                want = oer_model::get_extension(m, mext, nopt, ell);
                break;
            }
            case kOGetExtLength:
                name = "oer_get_ext_length";
                ext.ellipses = mext.ellipses = static_cast<uint8_t>(op.b);
                got = oer_get_ext_length(&s, &ext);
                want = oer_model::get_ext_length(m, mext);
                break;
            case kOSkip:
                name = "oer_get_ext_skip";
                is_skip = true;
                if ((op.b & 1) == 0) ext.length = mext.length = op.a;
                got = oer_get_ext_skip(&s, &ext);
                want = oer_model::get_ext_skip(m, mext);
                break;
            case kOOctetString: {
                const uint32_t mx = (op.b & 0x8000) ? op.a : (op.a & 0xfffu), mn = op.b & 0x7fffu;
                name = "oer_get_octet_stream";
                ExactArray out(mx), mout(mx);
                got = oer_get_octet_stream(&s, out.data(), mn, mx);
                want = oer_model::get_octet_stream(m, mout.data(), mn, mx);
                if (!check_octet_string(f, step, name, out, mout, mn, mx, want)) return false;
                break;
            }
            case kOBitString: {
                const uint32_t mx = op.a % 80;
                name = "oer_get_bitstream";
                got = oer_get_bitstream(&s, &bs, mx);
                want = oer_model::get_bitstream(m, mbs, mx);
                if (!check_bitstream(f, step, name, mx, bs, mbs)) return false;
                break;
            }
            case kOTrace:
                name = "asn1_set_debug";
                asn1_set_debug(static_cast<uint8_t>(op.a % 4));
                break;
            case kONullArgs:
            default: {
                name = "null argument";
                const ASN1_Stream snap = s;
                switch (op.a % 3) {
                    case 0:
                        got = oer_get_data(&s, nullptr, op.b % 64);
                        break;
                    case 1:
                        got = oer_get_octet_stream(&s, nullptr, 0, op.b);
                        break;
                    default:
                        got = oer_get_extension(&s, nullptr, op.b % 65, 1) + oer_get_bitstream(&s, nullptr, op.b % 65) +
                              oer_get_ext_skip(&s, nullptr) + oer_get_ext_length(&s, nullptr) +
                              oer_get_length(nullptr, nullptr) + oer_get_value(nullptr, 8);
                        break;
                }
                ASN1_FUZZ_CHECK(f, same_stream(snap, s), "step %zu %s (%u): the stream changed", step, name, op.a % 3u);
                break;
            }
        }

        const bool primitive = code == kOGetLength || code == kOGetValue || code == kOGetData;
        if (!check_result(f, {step, name, op, got, want}, primitive, before, s, ext, mext)) return false;
        ASN1_FUZZ_CHECK(f, s.buf == in.data() && s.max == static_cast<uint16_t>(max) && s.align == 2 && s.alloc == 0,
                        "step %zu %s: buf, max, align or alloc changed", step, name);
        ASN1_FUZZ_CHECK(f, s.bit <= 7, "step %zu %s: bit %u", step, name, s.bit);
        ASN1_FUZZ_CHECK(f, is_skip || cursor_octets(s) == before.offset || cursor_octets(s) <= bytes.size(),
                        "step %zu %s: an accepted read left the cursor %llu octets on, past the %zu bound octets", step,
                        name, static_cast<unsigned long long>(cursor_octets(s)), bytes.size());
        ASN1_FUZZ_CHECK(f, is_skip || before.consumed == s.consumed || cursor_octets(s) != before.offset,
                        "step %zu %s: consumed moved without the cursor", step, name);
        ASN1_FUZZ_CHECK(f,
                        cursor_octets(s) == m.off && s.bit == m.bit && s.consumed == m.consumed && s.error == m.error,
                        "step %zu %s (a=%u b=%u): offset %llu bit %u consumed %u error %u, model %llu %u %u %u", step,
                        name, op.a, op.b, static_cast<unsigned long long>(cursor_octets(s)), s.bit, s.consumed, s.error,
                        static_cast<unsigned long long>(m.off), m.bit, m.consumed, m.error);
    }
    return finish_script(f, s, in, bytes, ops, kOerOps, end);
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_FUZZ_HARNESS_OER_H
