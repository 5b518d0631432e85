// harness_writers.h - drives the writers of both codecs with values, sizes and bounds
// taken from a fuzz input, on a zeroed heap buffer of exactly the bound buffer's octets.
//
// What is checked is what the writers promise: no octet outside the bound buffer is
// touched (AddressSanitizer sees the end of the block), a refusal moves nothing and
// writes nothing, and the cursor fields agree after every step.
#ifndef LIBASN1_TESTS_HARNESS_WRITERS_H
#define LIBASN1_TESTS_HARNESS_WRITERS_H

#include <libasn1/oer.h>
#include <libasn1/uper.h>

#include "harness.h"

namespace asn1_fuzz {

// The octets a stream of bound `max` may touch: the bound buffer, the octets that can hold
// an accepted bit (bits 0 .. max - 2), ceil((max - 1) / 8) of them.
inline size_t bound_buffer_octets(uint32_t max) { return (static_cast<size_t>(max) + 6) / 8; }

inline uint64_t value_from(const std::vector<uint8_t> &bytes, size_t step) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8 && !bytes.empty(); ++i) v = v << 8 | bytes[(8 * step + i) % bytes.size()];
    return v;
}

// One writer step on either codec: `write` runs it on `s`; `refused_by_arguments` says
// whether the header promises a refusal for these arguments whatever the bound.
template <typename Write>
bool writer_step(Failure &f, size_t step, const char *name, ASN1_Stream &s, ExactArray &out, size_t octets,
                 bool whole_or_nothing, Write write) {
    const ASN1_Stream before = s;
    const std::vector<uint8_t> prior(out.data(), out.data() + (octets == 0 ? 1 : octets));
    write();
    if (whole_or_nothing && before.error == 0 && s.error != 0) {
        if (!check_refusal_moved_nothing(f, step, name, before, s)) return false;
        ASN1_FUZZ_CHECK(f, std::memcmp(prior.data(), out.data(), prior.size()) == 0,
                        "step %zu %s: refused, yet octets were written", step, name);
    }
    ASN1_FUZZ_CHECK(f, s.buf == out.data() && s.max == before.max && s.bit <= 7, "step %zu %s: buf, max or bit", step,
                    name);
    return true;
}

// UPER: bit fields, octet runs, preambles, octet strings and bit strings. Every step
// keeps 8 x (ptr - buf) + bit == consumed.
inline bool run_uper_writers(const Script &sc, Failure &f) {
    if (sc.max == 0) return true;
    const size_t octets = bound_buffer_octets(sc.max);
    ExactArray out(octets);
    std::memset(out.data(), 0, octets == 0 ? 1 : octets);
    const ExactCopy data(sc.bytes.data(), sc.bytes.size());
    ASN1_Stream s;
    uper_init_stream(&s, out.data(), sc.max);
    for (size_t step = 0; step < sc.ops.size(); ++step) {
        const Op op = sc.ops[step];
        const uint64_t v = value_from(sc.bytes, step);
        const char *name = "?";
        bool ok = true;
        switch (op.code % 5) {
            case 0:
                name = "uper_put_bits_stream";
                ok = writer_step(f, step, name, s, out, octets, true, [&] { uper_put_bits_stream(&s, v, op.a % 65); });
                break;
            case 1: {
                name = "uper_put_bytes_stream";
                const uint32_t n = static_cast<uint32_t>(op.a % (data.size() + 1));
                ok = writer_step(f, step, name, s, out, octets, true,
                                 [&] { uper_put_bytes_stream(&s, data.data(), n); });
                break;
            }
            case 2: {
                name = "uper_put_extension";
                ASN1_Extension e{v, static_cast<uint8_t>(op.b & 1u), static_cast<uint8_t>(op.a % 72),
                                 static_cast<uint16_t>((op.b >> 1) & 0x7fffu)};
                ok = writer_step(f, step, name, s, out, octets, false, [&] { uper_put_extension(&s, &e); });
                break;
            }
            case 3: {
                name = "uper_put_octet_stream";
                const uint32_t mx = 1 + op.b % 300, mn = (op.b >> 9) % 310;
                const uint32_t len = static_cast<uint32_t>(op.a % (data.size() + 1));
                const bool bad = len == 0 || len > mx || (mn >= mx && len != mx);
                ok = writer_step(f, step, name, s, out, octets, bad,
                                 [&] { uper_put_octet_stream(&s, data.data(), len, mn, mx); });
                if (ok && bad && s.error == 0) ok = f.fail("step %zu %s: arguments not refused", step, name);
                break;
            }
            default: {
                name = "uper_put_bitstream";
                const ASN1_BitStream bs{v, static_cast<uint16_t>(op.a % 80)};
                ok = writer_step(f, step, name, s, out, octets, true, [&] { uper_put_bitstream(&s, &bs); });
                if (ok && bs.max > 64 && s.error == 0)
                    ok = f.fail("step %zu %s: %u bits not refused", step, name, bs.max);
                break;
            }
        }
        if (!ok) return false;
        ASN1_FUZZ_CHECK(f, cursor_octets(s) * 8 + s.bit == s.consumed, "step %zu %s: cursor %llu bit %u consumed %u",
                        step, name, static_cast<unsigned long long>(cursor_octets(s)), s.bit, s.consumed);
        ASN1_FUZZ_CHECK(f, s.consumed == 0 || s.consumed < s.max, "step %zu %s: consumed %u reached max %u", step, name,
                        s.consumed, s.max);
        if ((op.code & 0x80) == 0) s.error = 0;
    }
    return true;
}

// OER: values, bit strings, lengths, data runs, preambles and octet strings. The cursor
// never leaves the bound buffer.
inline bool run_oer_writers(const Script &sc, Failure &f) {
    if (sc.max == 0) return true;
    const size_t octets = bound_buffer_octets(sc.max);
    ExactArray out(octets);
    const ExactCopy data(sc.bytes.data(), sc.bytes.size());
    ASN1_Stream s;
    oer_init_stream(&s, out.data(), sc.max);
    for (size_t step = 0; step < sc.ops.size(); ++step) {
        const Op op = sc.ops[step];
        const uint64_t v = value_from(sc.bytes, step);
        const char *name = "?";
        bool ok = true;
        switch (op.code % 6) {
            case 0:
                name = "oer_put_value";
                ok = writer_step(f, step, name, s, out, octets, true, [&] { oer_put_value(&s, v, op.a % 66); });
                break;
            case 1: {
                name = "oer_put_bitstream";
                const ASN1_BitStream bs{v, static_cast<uint16_t>(op.a % 80)};
                ok = writer_step(f, step, name, s, out, octets, true, [&] { oer_put_bitstream(&s, &bs); });
                if (ok && bs.max > 64 && s.error == 0)
                    ok = f.fail("step %zu %s: %u bits not refused", step, name, bs.max);
                break;
            }
            case 2:
                name = "oer_put_length";
                ok = writer_step(f, step, name, s, out, octets, true, [&] { oer_put_length(&s, op.a); });
                break;
            case 3: {
                name = "oer_put_data";
                const uint32_t n = static_cast<uint32_t>(op.a % (data.size() + 1));
                ok = writer_step(f, step, name, s, out, octets, true, [&] { oer_put_data(&s, data.data(), n); });
                break;
            }
            case 4: {
                name = "oer_put_extension";
                ASN1_Extension e{v, static_cast<uint8_t>(op.b & 1u), static_cast<uint8_t>(op.a % 72),
                                 static_cast<uint16_t>((op.b >> 1) & 0x7fffu)};
                ok = writer_step(f, step, name, s, out, octets, false, [&] { oer_put_extension(&s, &e); });
                break;
            }
            default: {
                name = "oer_put_octet_stream";
                const uint32_t mx = 1 + op.b % 300, mn = (op.b >> 9) % 310;
                const uint32_t len = static_cast<uint32_t>(op.a % (data.size() + 1));
                const bool bad = len > mx || (mn >= mx && len != mx);
                ok = writer_step(f, step, name, s, out, octets, true,
                                 [&] { oer_put_octet_stream(&s, data.data(), len, mn, mx); });
                if (ok && bad && s.error == 0) ok = f.fail("step %zu %s: arguments not refused", step, name);
                break;
            }
        }
        if (!ok) return false;
        ASN1_FUZZ_CHECK(f, cursor_octets(s) <= octets, "step %zu %s: cursor %llu past the %zu bound octets", step, name,
                        static_cast<unsigned long long>(cursor_octets(s)), octets);
        if ((op.code & 0x80) == 0) s.error = 0;
    }
    return true;
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_TESTS_HARNESS_WRITERS_H
