// cmd_random.cpp - `asn1tool random`: random valid values of a type of any schema, one line
// each, as UPER or OER hex or as JER text. A seed gives the same values on every platform.
#include <iostream>
#include <string>
#include <vector>

#include "cli.hpp"
#include "random.hpp"

namespace asn1tool {

namespace {

const char kRandomUsage[] =
    "usage: asn1tool random --schema FILE.asn... --type TYPE [--seed N] [--count N] [--to uper|oer|jer]\n"
    "\n"
    "Writes COUNT random values of TYPE (default 1), one line each: UPER or OER octets as hex,\n"
    "or the value's JER text (the default). Every value satisfies the type's constraints; the\n"
    "same seed (default 1) gives the same values.\n"
    "\n"
    "  --schema FILE...  the ASN.1 module files (the option may be repeated)\n"
    "  --type TYPE       the type of the values (Module.TYPE when names repeat)\n"
    "  --seed N          the seed of the generator\n"
    "  --count N         how many values\n"
    "  --to CODEC        uper, oer or jer\n"
    "  --max-length N    units or elements of a string or list above its lower bound, where\n"
    "                    its size has no upper bound or a far one (default 24)\n"
    "\n"
    "Exit status: 0 the values written, 1 a value that does not encode, 2 a usage error or a\n"
    "schema error.\n";

}  // namespace

// The arguments after "random".
int run_random(const std::vector<std::string> &args) {
    Options o;
    if (const int r = o.parse(args, kType | kTo | kRandom, kRandomUsage); r >= 0) return r;
    const bool to_jer = o.to.empty() || o.to == "jer";
    asn1interp::Codec codec{};
    if (!to_jer && !codec_named(o.to, codec)) return usage_error("--to takes uper, oer or jer", kRandomUsage);
    Schema s;
    if (const int r = load_schema(o, true, s); r != kOk) return r;
    const asn1interp::Interp &interp = *s.interp;
    const asn1gen::TypeId t = s.type;
    const std::uint64_t count = o.count;
    asn1interp::RandomOptions options;
    options.max_length = static_cast<std::uint32_t>(o.max_length);
    asn1interp::Random rnd(interp, o.seed, options);
    for (std::uint64_t k = 0; k < count; ++k) {
        const asn1interp::Value v = rnd.value(t);
        if (to_jer) {
            std::cout << interp.jer(t, v) << "\n";
            continue;
        }
        std::vector<std::uint8_t> out;
        ASN1_Error err;
        char msg[320];
        if (interp.encode(codec, t, v, out, &err) != ASN1_ACCEPTED) {
            // (a type whose values cannot all be written, as a list past the codec's limits)
            std::cerr << "value " << k + 1 << ": " << asn1_error_format(&err, msg, sizeof msg) << "\n";
            return kProblem;
        }
        std::cout << hex(out) << "\n";
    }
    return 0;
}

}  // namespace asn1tool
