// main.cpp - the asn1gen program: reads ASN.1 modules, writes one C header and one C++
// implementation file per module.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "gen/gen.hpp"

namespace {

const char kUsage[] =
    "usage: asn1gen [options] MODULE.asn...\n"
    "\n"
    "Compiles ASN.1 modules into C codecs: for each module, MODULE.h (C99) and MODULE.cpp\n"
    "(C++20 behind the C header) with, per type, a struct, UPER and OER encode and decode,\n"
    "init, equality, a constraint check and a JER printer.\n"
    "\n"
    "options:\n"
    "  -o, --output DIR          write the files into DIR (default: the current directory)\n"
    "  --capacity N              capacity of strings and lists with no upper bound (default 64)\n"
    "  --capacity TYPE=N         capacity of one type (TYPE or MODULE.TYPE; inline types are\n"
    "                            named OUTER_COMPONENT)\n"
    "  --unknown-capacity N      octets kept per value for unknown extensions (default 64)\n"
    "  --prefix MODULE=PREFIX    prefix of the C names of MODULE (default: MODULE_)\n"
    "  --unity FILE              also write FILE, a C++ file that includes every generated\n"
    "                            implementation file (one source for a build system that\n"
    "                            cannot know the module names in advance)\n"
    "  --jer-decode              also write MODULE_jer.h and MODULE_jer.cpp: JER (JSON) decoders\n"
    "                            of the types (link them with libasn1::asn1_jer_read)\n"
    "  --dump                    print the resolved model instead of writing files\n"
    "  -h, --help                this text\n"
    "\n"
    "Exit status: 0 when every file was written, 1 on an error in the modules, 2 on a bad\n"
    "command line or a file that cannot be written.\n";

bool parse_count(const char *text, std::uint32_t &out) {
    if (*text == '\0') return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v == 0 || v > 0x10000000ull || text[0] == '-') return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

int usage_error(const std::string &text) {
    std::fprintf(stderr, "asn1gen: %s\n(asn1gen --help gives the options)\n", text.c_str());
    return 2;
}

bool write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char **argv) {
    asn1gen::Options opts;
    std::string outdir = ".";
    std::string unity;
    bool dump = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string &v) {
            if (i + 1 >= argc) return false;
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-o" || a == "--output") {
            if (!value(outdir)) return usage_error(a + " needs a directory");
        } else if (a == "--capacity") {
            if (!value(v)) return usage_error("--capacity needs N or TYPE=N");
            const std::size_t eq = v.find('=');
            std::uint32_t n = 0;
            if (eq == std::string::npos) {
                if (!parse_count(v.c_str(), n)) return usage_error("--capacity " + v + ": not a count from 1");
                opts.default_capacity = n;
            } else {
                if (eq == 0 || !parse_count(v.c_str() + eq + 1, n))
                    return usage_error("--capacity " + v + ": expected TYPE=N with N from 1");
                opts.capacity[v.substr(0, eq)] = n;
            }
        } else if (a == "--jer-decode") {
            opts.jer_decode = true;
        } else if (a == "--dump") {
            dump = true;
        } else if (a == "--unity") {
            if (!value(unity)) return usage_error("--unity needs a file name");
        } else if (a == "--unknown-capacity") {
            std::uint32_t n = 0;
            if (!value(v) || !parse_count(v.c_str(), n)) return usage_error("--unknown-capacity needs a count from 1");
            opts.unknown_capacity = n;
        } else if (a == "--prefix") {
            if (!value(v) || v.find('=') == std::string::npos || v.find('=') == 0)
                return usage_error("--prefix needs MODULE=PREFIX");
            opts.prefix[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
        } else if (!a.empty() && a[0] == '-') {
            return usage_error("unknown option " + a);
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) return usage_error("no module file given");

    asn1gen::Model model;
    std::vector<asn1gen::Diagnostic> diags;
    const bool loaded = asn1gen::load_files(files, model, diags);
    if (dump && loaded) {
        for (const asn1gen::Diagnostic &d : diags) std::fprintf(stderr, "%s\n", asn1gen::format(d).c_str());
        std::fputs(asn1gen::dump(model).c_str(), stdout);
        return 0;
    }
    std::vector<asn1gen::Output> out;
    const bool generated = loaded && asn1gen::generate(model, opts, out, diags);
    for (const asn1gen::Diagnostic &d : diags) std::fprintf(stderr, "%s\n", asn1gen::format(d).c_str());
    if (!generated) return 1;
    for (const asn1gen::Output &o : out) {
        for (const auto &[name, text] :
             {std::pair{o.header_name, &o.header}, std::pair{o.impl_name, &o.impl},
              std::pair{o.jer_header_name, &o.jer_header}, std::pair{o.jer_impl_name, &o.jer_impl}}) {
            if (name.empty()) continue;
            const std::string path = outdir + "/" + name;
            if (!write_file(path, *text)) {
                std::fprintf(stderr, "asn1gen: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
                return 2;
            }
        }
    }
    if (!unity.empty()) {
        std::string text = "// generated by asn1gen; do not edit.\n";
        for (const asn1gen::Output &o : out) {
            text += "#include \"" + o.impl_name + "\"\n";
            if (!o.jer_impl_name.empty()) text += "#include \"" + o.jer_impl_name + "\"\n";
        }
        if (!write_file(unity, text)) {
            std::fprintf(stderr, "asn1gen: cannot write %s: %s\n", unity.c_str(), std::strerror(errno));
            return 2;
        }
    }
    return 0;
}
