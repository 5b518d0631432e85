// cmd_random.cpp - `asn1tool random`: random valid values of a type of any schema, one line
// each, as UPER or OER hex or as JER text. A seed gives the same values on every platform.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "interp.hpp"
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

int usage(const std::string &why) {
    std::cerr << "asn1tool random: " << why << "\n" << kRandomUsage;
    return 2;
}

bool number(const std::string &s, std::uint64_t &out) {
    if (s.empty() || s.size() > 20) return false;
    std::uint64_t v = 0;
    for (const char ch : s) {
        if (ch < '0' || ch > '9') return false;
        const auto d = static_cast<std::uint64_t>(ch - '0');
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

std::string hex(const std::vector<std::uint8_t> &v) {
    static const char *d = "0123456789ABCDEF";
    std::string s;
    for (const std::uint8_t o : v) {
        s += d[o >> 4];
        s += d[o & 15];
    }
    return s;
}

}  // namespace

// The arguments after "random".
int run_random(const std::vector<std::string> &args) {
    std::vector<std::string> schemas;
    std::string type, to = "jer";
    std::uint64_t seed = 1, count = 1, max_length = 24;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            std::cout << kRandomUsage;
            return 0;
        } else if (a == "--schema") {
            if (!value(v)) return usage("--schema needs a file");
            schemas.push_back(v);
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) schemas.push_back(args[++i]);
        } else if (a == "--type") {
            if (!value(type)) return usage("--type needs a type name");
        } else if (a == "--seed") {
            if (!value(v) || !number(v, seed)) return usage("--seed takes a number");
        } else if (a == "--count") {
            if (!value(v) || !number(v, count)) return usage("--count takes a number");
        } else if (a == "--max-length") {
            if (!value(v) || !number(v, max_length) || max_length > 1000000)
                return usage("--max-length takes a number");
        } else if (a == "--to") {
            if (!value(to) || (to != "uper" && to != "oer" && to != "jer")) return usage("--to takes uper, oer or jer");
        } else {
            return usage("unknown argument '" + a + "'");
        }
    }
    if (schemas.empty()) return usage("no --schema");
    if (type.empty()) return usage("no --type");

    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const bool loaded = asn1gen::load_files(schemas, model, diags);
    for (const auto &d : diags) std::cerr << asn1gen::format(d) << "\n";
    if (!loaded) return 2;
    const asn1interp::Interp interp(model);
    const asn1gen::TypeId t = interp.find(type);
    if (t == asn1gen::kNoType) {
        std::cerr << "asn1tool: no type '" << type << "' in the schema\n";
        return 2;
    }
    asn1interp::RandomOptions options;
    options.max_length = static_cast<std::uint32_t>(max_length);
    asn1interp::Random rnd(interp, seed, options);
    for (std::uint64_t k = 0; k < count; ++k) {
        const asn1interp::Value v = rnd.value(t);
        if (to == "jer") {
            std::cout << interp.jer(t, v) << "\n";
            continue;
        }
        std::vector<std::uint8_t> out;
        ASN1_Error err;
        char msg[320];
        if (interp.encode(to == "uper" ? asn1interp::Codec::uper : asn1interp::Codec::oer, t, v, out, &err) !=
            ASN1_ACCEPTED) {
            // (a type whose values cannot all be written, as a list past the codec's limits)
            std::cerr << "value " << k + 1 << ": " << asn1_error_format(&err, msg, sizeof msg) << "\n";
            return 1;
        }
        std::cout << hex(out) << "\n";
    }
    return 0;
}

}  // namespace asn1tool
