// asn1tool - conversions of messages of any schema, read at run time:
//   asn1tool convert --schema F.asn... --type T --from uper|oer --to uper|oer|jer [HEX...]
// Messages are hex text: the arguments after the options, or the lines of --in FILE, or of
// the standard input. Exit status 0: every message converted; 1: a message refused (the
// others are still converted); 2: a usage error or a schema that does not load.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "interp.hpp"

namespace {

const char kUsage[] =
    "usage: asn1tool convert --schema FILE.asn... --type TYPE --from uper|oer --to uper|oer|jer [HEX...]\n"
    "       asn1tool random --schema FILE.asn... --type TYPE [--seed N] [--count N] [--to uper|oer|jer]\n"
    "       asn1tool --help\n"
    "\n"
    "Reads the modules of the schema files, then converts each message of type TYPE (Module.TYPE\n"
    "when names repeat) from one encoding to another, one output line a message.\n"
    "\n"
    "  --schema FILE...  the ASN.1 module files (the option may be repeated)\n"
    "  --type TYPE       the type of the messages\n"
    "  --from CODEC      uper or oer\n"
    "  --to CODEC        uper, oer or jer (X.697 JSON)\n"
    "  --in FILE         read the messages from FILE, one hex line each ('-': standard input)\n"
    "  HEX...            the messages as hex arguments; with neither HEX nor --in, the standard\n"
    "                    input is read\n"
    "\n"
    "Exit status: 0 every message converted, 1 a message refused (reason and component path on\n"
    "standard error), 2 a usage error or a schema error.\n";

int usage(const std::string &why) {
    std::cerr << "asn1tool: " << why << "\n" << kUsage;
    return 2;
}

bool parse_codec(const std::string &s, bool jer_ok, int &out) {
    if (s == "uper")
        out = 0;
    else if (s == "oer")
        out = 1;
    else if (s == "jer" && jer_ok)
        out = 2;
    else
        return false;
    return true;
}

bool unhex(const std::string &text, std::vector<std::uint8_t> &out) {
    out.clear();
    int half = -1;
    for (const char ch : text) {
        int d = -1;
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else if (ch == ' ' || ch == '\t' || ch == '\r')
            continue;
        else
            return false;
        if (half < 0) {
            half = d;
        } else {
            out.push_back(static_cast<std::uint8_t>(half << 4 | d));
            half = -1;
        }
    }
    return half < 0;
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

namespace asn1tool {
int cmd_random(const std::vector<std::string> &args);  // cmd_random.cpp
}

int main(int argc, char **argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return usage("no command");
    if (args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage;
        return 0;
    }
    if (args[0] == "random") return asn1tool::cmd_random(args);
    if (args[0] != "convert") return usage("unknown command '" + args[0] + "'");
    std::vector<std::string> schemas, messages;
    std::string type, in_file;
    int from = -1, to = -1;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string &a = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--schema") {
            if (!value(v)) return usage("--schema needs a file");
            schemas.push_back(v);
            // more files up to the next option
            while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0 &&
                   (args[i + 1].size() > 4 && (args[i + 1].ends_with(".asn") || args[i + 1].ends_with(".asn1"))))
                schemas.push_back(args[++i]);
        } else if (a == "--type") {
            if (!value(type)) return usage("--type needs a type name");
        } else if (a == "--from") {
            if (!value(v) || !parse_codec(v, false, from)) return usage("--from takes uper or oer");
        } else if (a == "--to") {
            if (!value(v) || !parse_codec(v, true, to)) return usage("--to takes uper, oer or jer");
        } else if (a == "--in") {
            if (!value(in_file)) return usage("--in needs a file");
        } else if (a.rfind("--", 0) == 0) {
            return usage("unknown option '" + a + "'");
        } else {
            messages.push_back(a);
        }
    }
    if (schemas.empty()) return usage("no --schema");
    if (type.empty()) return usage("no --type");
    if (from < 0 || to < 0) return usage("--from and --to are needed");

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

    std::ifstream file;
    std::istream *input = nullptr;
    if (!in_file.empty() && in_file != "-") {
        file.open(in_file);
        if (!file) {
            std::cerr << "asn1tool: cannot read " << in_file << "\n";
            return 2;
        }
        input = &file;
    } else if (!in_file.empty() || messages.empty()) {
        input = &std::cin;
    }

    int status = 0;
    std::size_t number = 0;
    auto convert = [&](const std::string &text) {
        ++number;
        std::vector<std::uint8_t> octets;
        if (!unhex(text, octets)) {
            std::cerr << "message " << number << ": not hex text\n";
            status = 1;
            return;
        }
        asn1interp::Value v;
        ASN1_Error err;
        char msg[320];
        std::size_t used = 0;
        const auto codec = from == 0 ? asn1interp::Codec::uper : asn1interp::Codec::oer;
        if (interp.decode(codec, t, octets.data(), octets.size(), v, &used, &err) != ASN1_ACCEPTED) {
            std::cerr << "message " << number << ": " << asn1_error_format(&err, msg, sizeof msg) << "\n";
            status = 1;
            return;
        }
        if (used != octets.size())
            std::cerr << "message " << number << ": " << octets.size() - used << " octets after the value left alone\n";
        if (to == 2) {
            std::cout << interp.jer(t, v) << "\n";
            return;
        }
        std::vector<std::uint8_t> out;
        if (interp.encode(to == 0 ? asn1interp::Codec::uper : asn1interp::Codec::oer, t, v, out, &err) !=
            ASN1_ACCEPTED) {
            std::cerr << "message " << number << ": " << asn1_error_format(&err, msg, sizeof msg) << "\n";
            status = 1;
            return;
        }
        std::cout << hex(out) << "\n";
    };
    for (const std::string &m : messages) convert(m);
    if (input != nullptr) {
        std::string line;
        while (std::getline(*input, line)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            convert(line);
        }
    }
    return status;
}
