// The asn1tool program: exit codes, output and messages of a table of command lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const fs::path &dir() {
    static const fs::path d = [] {
        const fs::path p = fs::temp_directory_path() / ("asn1tool_cli_" + std::to_string(::getpid()));
        fs::remove_all(p);
        fs::create_directories(p);
        std::ofstream(p / "m.asn") << "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
                                      "  P ::= SEQUENCE { x INTEGER (0..255), name IA5String (SIZE (1..8)) OPTIONAL,\n"
                                      "                   list SEQUENCE (SIZE (0..4)) OF INTEGER (-8..7) OPTIONAL }\n"
                                      "END\n";
        std::ofstream(p / "bad.asn") << "M DEFINITIONS ::= BEGIN\n  T ::= SEQUENCE { a Missing }\nEND\n";
        // two messages and a blank line: { x 5 } and { x 1, name "ab", list { -1, 2 } }
        std::ofstream(p / "in.txt") << "0140\n\nC04E1C49E8\n";
        return p;
    }();
    return d;
}

Outcome run(const std::string &args, const std::string &stdin_text = "") {
    const fs::path in = dir() / "stdin", out = dir() / "out", err = dir() / "err";
    std::ofstream(in) << stdin_text;
    const std::string cmd =
        std::string(ASN1TOOL_PROGRAM) + " " + args + " <" + in.string() + " >" + out.string() + " 2>" + err.string();
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

TEST(AsnToolCli, CommandLines) {
    const std::string m = "--schema " + (dir() / "m.asn").string() + " --type P ";
    struct Case {
        std::string args, stdin_text;
        int status;
        std::string out, err;  // out exactly; err a part of it
    };
    const Case cases[] = {
        {"--help", "", 0, "", ""},
        {"convert --help", "", 0, "", ""},
        {"convert " + m + "--from uper --to jer 0140", "", 0, "{\"x\":5}\n", ""},
        {"convert " + m + "--from uper --to oer C04E1C49E8", "", 0, "C0010261620102FF02\n", ""},
        {"convert " + m + "--from oer --to uper C0010261620102FF02", "", 0, "C04E1C49E8\n", ""},
        {"convert " + m + "--from uper --to jer", "0140\nC04E1C49E8\n", 0,
         "{\"x\":5}\n{\"x\":1,\"name\":\"ab\",\"list\":[-1,2]}\n", ""},
        {"convert " + m + "--from uper --to uper --in " + (dir() / "in.txt").string(), "", 0, "0140\nC04E1C49E8\n", ""},
        // a refused message: the others still converted, the reason and path on stderr
        {"convert " + m + "--from uper --to uper C04E1C49 0140", "", 1, "0140\n",
         "message 1: truncated input or no room left (out of room) at list[0]"},
        {"convert " + m + "--from oer --to jer C0", "", 1, "",
         "message 1: truncated input or no room left (out of room) at x"},
        {"convert " + m + "--from uper --to jer 0G", "", 1, "", "not hex"},
        {"convert " + m + "--from uper --to xer 00", "", 2, "", "--to takes"},
        {"convert " + m + "--to jer 00", "", 2, "", "--from and --to"},
        {"convert --type P --from uper --to jer 00", "", 2, "", "no --schema"},
        {"convert --schema " + (dir() / "m.asn").string() + " --type Q --from uper --to jer 00", "", 2, "",
         "no type 'Q'"},
        {"convert --schema " + (dir() / "bad.asn").string() + " --type T --from uper --to jer 00", "", 2, "",
         "bad.asn:2"},
        {"convert --schema " + (dir() / "none.asn").string() + " --type T --from uper --to jer 00", "", 2, "",
         "none.asn"},
        {"frobnicate", "", 2, "", "unknown command"},
        {"", "", 2, "", "no command"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = run(c.args, c.stdin_text);
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.args.ends_with("--help"))
            EXPECT_NE(o.out.find("usage: asn1tool " + c.args.substr(0, c.args.find("--help"))), std::string::npos);
        else
            EXPECT_EQ(o.out, c.out);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

}  // namespace
