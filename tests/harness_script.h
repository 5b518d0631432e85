// harness_script.h - the step loop of a read script, the same for both codecs: what
// each operation code means, the checks after every step, and where the model follows
// the library. A codec struct (UperScript in harness_uper.h, OerScript in harness_oer.h)
// gives its readers, its three primitive steps, the checks of its composites and of its
// cursor, and its model.
#ifndef LIBASN1_TESTS_HARNESS_SCRIPT_H
#define LIBASN1_TESTS_HARNESS_SCRIPT_H

#include "harness.h"

namespace asn1_fuzz {

// Operation codes of a read script (code % kScriptOps; code & 0x80 keeps `error` from the
// previous step instead of clearing it first). Codes 0..2 are the codec's primitives.
enum ScriptCode : uint8_t {
    kGetExt = 3,    // noptions a % 72, ellipses b & 3
    kGetExtLength,  // record's ellipses forced to b & 0xff first
    kSkip,          // record's length forced to a first (kept as decoded when b & 1)
    kOctetString,   // max a & 0xfff (a when b & 0x8000), min b & 0x7fff
    kBitString,     // max a % 80
    kTrace,         // trace level a % 4
    kNullArgs,      // a % 3: null destination / null record variants
    kScriptOps
};

// Runs `ops` on a stream over an exact-size heap copy of `bytes` bound with `max`
// (its bound buffer is bytes.size() octets). Returns false, with the reason in `f`, at the first
// disagreement.
template <typename C>
bool run_script(const std::vector<Op> &ops, const std::vector<uint8_t> &bytes, uint32_t max, Failure &f,
                ScriptEnd *end) {
    if (bytes.empty() || max == 0) return true;
    ExactCopy in(bytes.data(), bytes.size());
    ASN1_Stream s;
    if (!bind_checked(f, s, in, max, C::init, C::align, C::init_name)) return false;
    typename C::Model m{in.data(), static_cast<uint16_t>(max)};

    ASN1_Extension ext{}, mext{};
    ASN1_BitStream bs{};

    for (size_t step = 0; step < ops.size(); ++step) {
        const Op op = ops[step];
        if ((op.code & 0x80) == 0) s.error = m.error = 0;
        const StepStart before(s);
        const ASN1_Stream snap = s;
        const unsigned code = (op.code & 0x7f) % kScriptOps;
        uint64_t got = 0, want = 0;
        bool composite = false;  // checked by its promises; the model then follows the library
        const char *name = "?";

        switch (code) {
            case 0:
            case 1:
            case 2:
                if (!C::primitive(f, step, code, op, s, m, name, got, want)) return false;
                break;
            case kGetExt: {
                const uint32_t nopt = op.a % 72, ell = op.b & 3u;
                name = C::get_extension_name;
                got = C::get_extension(&s, &ext, nopt, ell);
                if (!C::check_extension(f, step, in.data(), before, s, ext, static_cast<uint32_t>(got), nopt, ell))
                    return false;
                composite = true;
                break;
            }
            case kGetExtLength:
                name = C::get_ext_length_name;
                ext.ellipses = mext.ellipses = static_cast<uint8_t>(op.b);
                got = C::get_ext_length(&s, &ext);
                want = C::model_ext_length(m, mext);
                break;
            case kSkip:
                name = C::get_ext_skip_name;
                if ((op.b & 1) == 0) ext.length = mext.length = op.a;
                got = C::get_ext_skip(&s, &ext);
                want = C::model_skip(m, mext);
                break;
            case kOctetString: {
                const uint32_t mx = (op.b & 0x8000) ? op.a : (op.a & 0xfffu), mn = op.b & 0x7fffu;
                name = C::get_octet_stream_name;
                ExactArray out(mx);
                got = C::get_octet_stream(&s, out.data(), mn, mx);
                if (!C::check_octet_string(f, step, in.data(), snap, s, out, static_cast<uint32_t>(got), mn, mx))
                    return false;
                composite = true;
                break;
            }
            case kBitString: {
                const uint32_t mx = op.a % 80;
                name = C::get_bitstream_name;
                got = C::get_bitstream(&s, &bs, mx);
                if (!C::check_bitstream(f, step, in.data(), snap, s, bs, got, mx)) return false;
                composite = true;
                break;
            }
            case kTrace:
                name = "asn1_set_debug";
                asn1_set_debug(static_cast<uint8_t>(op.a % 4));
                break;
            case kNullArgs:
            default:
                name = "null argument";
                if (!null_arguments_step(
                        f, step, s, op, got, [&] { return C::null_run(s, op.b % 64); },
                        [&] { return C::get_octet_stream(&s, nullptr, 0, op.b); },
                        [&] { return C::null_records(s, op.b % 65); }))
                    return false;
                break;
        }

        if (composite) {
            want = got;
            mext = ext;
            C::follow(m, s);
        }
        const bool primitive = code <= 2;
        if (!check_result(f, {step, name, op, got, want}, primitive, before, s, ext, mext)) return false;
        if (!check_binding(f, step, name, s, in, max, C::align)) return false;
        if (!C::check_cursor(f, step, name, op, s, before, m, code == kSkip, bytes.size())) return false;
    }
    return finish_script(f, s, in, bytes, ops, kScriptOps, end);
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_TESTS_HARNESS_SCRIPT_H
