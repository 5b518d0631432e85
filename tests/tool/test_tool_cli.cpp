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

// What one run leaves behind: the exit code (-1 if the program did not exit by itself) and the
// full text of both output streams.
struct Outcome {
    int status;
    std::string out, err;
};

// Binary mode keeps carriage returns and other control characters as written, which the progress
// test looks for. A file that cannot be opened gives an empty string.
std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The initializer of the static runs once, at the first call, so the input files are written
// before any test can name their path and are then shared by all the tests of the process.
const fs::path &dir() {
    static const fs::path d = [] {
        const fs::path p = fs::temp_directory_path() / ("asn1tool_cli_" + std::to_string(::getpid()));
        // An earlier process with the same id may have left a directory of this name; its files go
        // before the new ones are written.
        fs::remove_all(p);
        fs::create_directories(p);
        // P in UPER starts with two presence bits, for name and list, then 8 bits of x. So 0140 is
        // 00, 00000101 and six padding bits: x is 5 and both options are absent. Each ofstream
        // here is a temporary that closes at the end of its statement, so the file is complete
        // before the program reads it.
        std::ofstream(p / "m.asn") << "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
                                      "  P ::= SEQUENCE { x INTEGER (0..255), name IA5String (SIZE (1..8)) OPTIONAL,\n"
                                      "                   list SEQUENCE (SIZE (0..4)) OF INTEGER (-8..7) OPTIONAL }\n"
                                      "END\n";
        // The undefined name Missing stands on the second line of the file, which is why the table
        // expects bad.asn:2 in the message.
        std::ofstream(p / "bad.asn") << "M DEFINITIONS ::= BEGIN\n  T ::= SEQUENCE { a Missing }\nEND\n";
        // R: an extension addition and an extensible CHOICE; W: sizes the decoder does not see; D:
        // a DEFAULT a message may hold written out
        std::ofstream(p / "e.asn")
            << "E DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
               "  R ::= SEQUENCE { a BOOLEAN, c CHOICE { n INTEGER (0..3), s OCTET STRING (SIZE (2)), ... }, ...,\n"
               "                   e INTEGER (0..255) OPTIONAL }\n"
               "  W ::= SEQUENCE { u UTF8String (SIZE (1..2)), w UTF8String (SIZE (1..2)) }\n"
               "  D ::= SEQUENCE { k INTEGER (0..7) DEFAULT 3 }\n"
               "END\n";
        // types of a fixed UPER width, a permitted alphabet, an extensible range
        std::ofstream(p / "f.asn")
            << "F DEFINITIONS AUTOMATIC TAGS ::= BEGIN\n"
               "  Fix ::= SEQUENCE { a BOOLEAN, b INTEGER (-8..7), c BIT STRING (SIZE (12)), d IA5String (SIZE (3)),\n"
               "                     e ENUMERATED { x, y, z }, f SEQUENCE (SIZE (2)) OF INTEGER (0..3),\n"
               "                     g IA5String (FROM (\"A\"..\"F\") ^ SIZE (2)),\n"
               "                     h CHOICE { p INTEGER (0..15), q BIT STRING (SIZE (4)) } }\n"
               "  Hex ::= IA5String (FROM (\"0\"..\"9\" | \"A\"..\"F\"))\n"
               "  Ext ::= INTEGER (0..10, ...)\n"
               "END\n";
        // two messages and a blank line: { x 5 } and { x 1, name "ab", list { -1, 2 } }
        std::ofstream(p / "in.txt") << "0140\n\nC04E1C49E8\n";
        // a line that is not hex and a refused one between good ones
        std::ofstream(p / "mixed.txt") << "0140\nzz\nC04E1C49\n\nC04E1C49E8\n";
        // The octets 01 and 40 themselves, not their hex text: the same message as 0140, for
        // --binary.
        std::ofstream(p / "one.bin", std::ios::binary) << std::string("\x01\x40", 2);
        return p;
    }();
    return d;
}

// Runs the program through the shell with its three streams tied to files in dir(). The files have
// fixed names and each run overwrites them, so runs must not overlap and a result has to be read
// before the next one, as is done here.
Outcome run(const std::string &args, const std::string &stdin_text = "") {
    const fs::path in = dir() / "stdin", out = dir() / "out", err = dir() / "err";
    // Written even when there is no text: the program then meets the end of its input at once and
    // does not wait for a terminal.
    std::ofstream(in) << stdin_text;
    const std::string cmd =
        std::string(ASN1TOOL_PROGRAM) + " " + args + " <" + in.string() + " >" + out.string() + " 2>" + err.string();
    // system() gives a wait status and not the exit code, so the code has to be taken out with the
    // macros below.
    const int rc = std::system(cmd.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
}

// Exit codes in the table: 0 when all went well, 1 when a message was refused or had a problem, 2
// when the command line, the schema or the input file could not be used.
TEST(AsnToolCli, CommandLines) {
    // The space at the end lets each row append its options or messages directly.
    const std::string m = "--schema " + (dir() / "m.asn").string() + " --type P ";
    // One command line with what it must give. Rows without standard input text still get an empty
    // input.
    struct Case {
        std::string args, stdin_text;
        int status;
        std::string out, err;  // out exactly; err a part of it
    };
    // Some expected values worked out. C04E1C49E8 has both options: 11, x 00000001, length 001 (1
    // + 1 characters), "ab" in 7 bits each, count 010, then 0111 and 1010, which are 7 - 8 = -1
    // and 10 - 8 = 2. Without its last octet only two of the four bits of list[0] are left. B0 for
    // D is 1 011: k is present and holds 3, its default, so the canonical form is 00. The 55 bits
    // of Fix are 1 + 4 + 12 + 21 + 2 + 4 + 6 + 5.
    const Case cases[] = {
        {"--help", "", 0, "", ""},
        {"convert --help", "", 0, "", ""},
        {"check --help", "", 0, "", ""},
        {"types --help", "", 0, "", ""},
        {"explain --help", "", 0, "", ""},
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
        // message input: a bad line is reported with its number and the next ones go on
        {"convert " + m + "--from uper --to jer --in " + (dir() / "mixed.txt").string(), "", 1,
         "{\"x\":5}\n{\"x\":1,\"name\":\"ab\",\"list\":[-1,2]}\n",
         "line 2: not hex text\nline 3: truncated input or no room left (out of room) at list[0]\n"
         "4 messages, 2 failed, "},
        {"convert " + m + "--from uper --to jer --binary --in " + (dir() / "one.bin").string(), "", 0, "{\"x\":5}\n",
         ""},
        {"convert " + m + "--from uper --to jer --binary 0140", "", 2, "", "--binary reads the message of --in"},
        {"convert " + m + "--from uper --to jer --in " + (dir() / "missing.txt").string(), "", 2, "", "cannot read"},
        // check: every problem of a message, each with its path
        {"check " + m + "0140 C04E1C49E8", "", 0, "message 1: ok\nmessage 2: ok\n", "2 messages, 0 failed"},
        {"check --schema " + (dir() / "e.asn").string() + " --type W 0361626303787A7A00 0161", "", 1,
         "message 1: size 3 above 2 (value outside its constraint) at u\n"
         "message 1: size 3 above 2 (value outside its constraint) at w\n"
         "message 1: 1 octet after the value\n"
         "message 2: truncated input or no room left (out of room) at w\n",
         "2 messages, 2 failed"},
        // padding bits that are not zero; a DEFAULT written out with its default
        {"check " + m + "0141", "", 1, "message 1: padding bits 10+6 not zero\n", ""},
        {"check --schema " + (dir() / "e.asn").string() + " --type D B0 00", "", 1,
         "message 1: not the canonical encoding of the value read: 00\nmessage 2: ok\n", ""},
        {"check " + m + "--from oer C0010261620102FF02", "", 0, "message 1: ok\n", ""},
        {"check " + m + "--from jer 00", "", 2, "", "--from takes uper or oer"},
        // types: the table, and one type with its components
        {"types --schema " + (dir() / "e.asn").string(), "", 0,
         "name  module  kind      constraint               uper bits\n"
         "R     E       SEQUENCE  2 components, ... +1     -\n"
         "W     E       SEQUENCE  2 components             -\n"
         "D     E       SEQUENCE  1 component, 1 optional  -\n",
         ""},
        {"types " + m, "", 0,
         "name  module  kind      constraint                uper bits\n"
         "P     M       SEQUENCE  3 components, 2 optional  -\n"
         "\n"
         "component  type  kind         constraint   uper bits\n"
         "x          -     INTEGER      (0..255)     8\n"
         "name       -     IA5String    SIZE (1..8)  -          OPTIONAL\n"
         "list       -     SEQUENCE OF  SIZE (0..4)  -          OPTIONAL\n",
         ""},
        {"types --schema " + (dir() / "f.asn").string(), "", 0,
         "name  module  kind       constraint                  uper bits\n"
         "Fix   F       SEQUENCE   8 components                55\n"
         "Hex   F       IA5String  FROM (\"0\"..\"9\" | \"A\"..\"F\")  -\n"
         "Ext   F       INTEGER    (0..10, ...)                -\n",
         ""},
        {"types --schema " + (dir() / "f.asn").string() + " --type Fix", "", 0,
         "name  module  kind      constraint    uper bits\n"
         "Fix   F       SEQUENCE  8 components  55\n"
         "\n"
         "component  type  kind         constraint                uper bits\n"
         "a          -     BOOLEAN                                1\n"
         "b          -     INTEGER      (-8..7)                   4\n"
         "c          -     BIT STRING   SIZE (12)                 12\n"
         "d          -     IA5String    SIZE (3)                  21\n"
         "e          -     ENUMERATED   3 items                   2\n"
         "f          -     SEQUENCE OF  SIZE (2)                  4\n"
         "g          -     IA5String    SIZE (2) FROM (\"A\"..\"F\")  6\n"
         "h          -     CHOICE       2 alternatives            5\n",
         ""},
        {"types --schema " + (dir() / "e.asn").string() + " 00", "", 2, "", "unexpected argument '00'"},
        {"explain " + m + "--from xer 00", "", 2, "", "--from takes uper or oer"},
        {"frobnicate", "", 2, "", "unknown command"},
        {"", "", 2, "", "no command"},
    };
    for (const Case &c : cases) {
        // The rows share the checks below, so a failure names its command line.
        SCOPED_TRACE(c.args);
        const Outcome o = run(c.args, c.stdin_text);
        EXPECT_EQ(o.status, c.status) << o.err;
        // Of a help text only the usage line is checked, built from the row itself: "convert
        // --help" must print "usage: asn1tool convert ", and "--help" alone "usage: asn1tool ".
        // The out column of these rows is not used.
        if (c.args.ends_with("--help"))
            EXPECT_NE(o.out.find("usage: asn1tool " + c.args.substr(0, c.args.find("--help"))), std::string::npos);
        else
            EXPECT_EQ(o.out, c.out);
        // An empty string is found in any text, so a row with an empty err does not restrict what
        // standard error holds.
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

// explain: the pieces of a few messages as text columns (UPER with an extension addition and
// a CHOICE, OER, a refused message marked where the decoder stopped).
TEST(AsnToolCli, ExplainLayouts) {
    // P of m.asn for the plain layouts, R of e.asn for the ones that need an extension addition or
    // an extensible CHOICE.
    const std::string m = "--schema " + (dir() / "m.asn").string() + " --type P ";
    const std::string e = "--schema " + (dir() / "e.asn").string() + " --type R ";
    // Standard error has no column here: explain puts the reason of a refusal in the table itself.
    struct Case {
        std::string args;
        int status;
        // Compared whole, so the widths of the columns and the spaces between them count too.
        std::string out;
    };
    // In each table a row's bit plus its width is the bit of the next row. C804041C ends with 30 +
    // 2 = 32 bits, its 4 octets; its 2-bit choice is the extension bit and one index bit. C04E1C49
    // is refused at bit 30, where list[0] needs 4 bits and 2 are left, so the refused row shows
    // those two. In 00FF00 nothing is left after the choice, so that row has width 0.
    const Case cases[] = {
        {e + "C804041C", 0,
         "message 1: R, UPER, 4 octets\n"
         "  bit  width  piece        path  bits      value\n"
         "    0      1  preamble     R     1         extended\n"
         "    1      1  value        a     1         true\n"
         "    2      2  choice       c     00        n\n"
         "    4      2  value        c.n   10        2\n"
         "    6      8  ext bitmap   R     00000001  extensions 1; present: e\n"
         "   14      8  open length  e     00000001  1 octet\n"
         "   22      8  value        e     00000111  7\n"
         "   30      2  padding      R     00\n"},
        {m + "--from oer C0010261620102FF02", 0,
         "message 1: P, OER, 9 octets\n"
         "  bit  width  piece     path     bits              value\n"
         "    0      8  preamble  P        11000000          present: name list\n"
         "    8      8  value     x        00000001          1\n"
         "   16      8  length    name     00000010          2\n"
         "   24     16  value     name     0110000101100010  \"ab\"\n"
         "   40     16  count     list     0000000100000010  2\n"
         "   56      8  value     list[0]  11111111          -1\n"
         "   64      8  value     list[1]  00000010          2\n"},
        {m + "C04E1C49", 1,
         "message 1: P, UPER, 4 octets, refused\n"
         "  bit  width  piece     path     bits            value\n"
         "    0      2  preamble  P        11              present: name list\n"
         "    2      8  value     x        00000001        1\n"
         "   10      3  length    name     001             2\n"
         "   13     14  value     name     11000011100010  \"ab\"\n"
         "   27      3  count     list     010             2\n"
         "   30      2  refused   list[0]  01              list[0]: truncated input or no room left (out of room)\n"},
        {e + "--from oer 00FF00", 1,
         "message 1: R, OER, 3 octets, refused\n"
         "  bit  width  piece     path  bits      value\n"
         "    0      8  preamble  R     00000000  not extended\n"
         "    8      8  value     a     11111111  true\n"
         "   16      8  choice    c     00000000  unknown alternative 0\n"
         "   24      0  refused   c               c: truncated input or no room left (out of room)\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        // The rows leave out the command word, which is the same for all of them.
        const Outcome o = run("explain " + c.args);
        EXPECT_EQ(o.status, c.status) << o.err;
        EXPECT_EQ(o.out, c.out);
    }
}

// With standard error a terminal (a pseudo-terminal of script(1)) and the output elsewhere, a
// run of several messages shows a progress line, cleared before the summary; not with
// standard error a file.
TEST(AsnToolCli, ProgressOnATerminal) {
    // Not every system has script(1), and without it there is no terminal to test on, so the test
    // is skipped and does not fail.
    if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script";
    const fs::path out = dir() / "tty";
    // The single quotes hand the whole inner command to script. Its own >/dev/null drops the
    // results, so only standard error is left on the pseudo-terminal; script's copy of that goes
    // to the file tty, while its typescript goes to /dev/null.
    const std::string cmd = "script -qec '" + std::string(ASN1TOOL_PROGRAM) + " check --schema " +
                            (dir() / "m.asn").string() + " --type P 0140 0140 0141 >/dev/null' /dev/null >" +
                            out.string() + " 2>&1 </dev/null";
    // The exit status is not looked at here; the test judges by the captured text.
    std::system(cmd.c_str());
    const std::string text = slurp(out);
    // The carriage return goes back to the start of the line and ESC [ K clears it to its end, so
    // the summary takes the place of the progress text. One message fails: 0141 has its last
    // padding bit set.
    EXPECT_NE(text.find("\r3 messages, 1 failed ...\r\033[K3 messages, 1 failed, "), std::string::npos) << text;
    // The same three messages with standard error going to a file, as run() sets it up.
    const Outcome o = run("check --schema " + (dir() / "m.asn").string() + " --type P 0140 0140 0141");
    EXPECT_EQ(o.err.find('\r'), std::string::npos) << o.err;
    // rfind with position 0 can match only at the start, so this says that the text begins with
    // the summary and nothing comes before it.
    EXPECT_EQ(o.err.rfind("3 messages, 1 failed, ", 0), 0u) << o.err;
}

}  // namespace
