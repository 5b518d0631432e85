// The asn1gen program as a build script sees it: exit codes, messages on standard error,
// and output that depends on nothing but its input.
#include <gtest/gtest.h>

#include <cstdio>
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

// A file that cannot be opened reads as an empty string, so a missing file shows up only through
// the comparison the caller makes.
std::string slurp(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The process id keeps concurrent test processes apart. Asking for the same name again wipes what
// the earlier call left there.
fs::path scratch(const std::string &name) {
    const fs::path dir = fs::temp_directory_path() / ("asn1gen_cli_" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The arguments go through the shell unquoted, so spaces separate them and a path must not contain
// any. Each call empties the same directory, which is why both streams are read into the result
// before returning.
Outcome run(const std::string &args) {
    const fs::path dir = scratch("run");
    const std::string cmd =
        std::string(ASN1GEN_PROGRAM) + " " + args + " >" + (dir / "out").string() + " 2>" + (dir / "err").string();
    const int rc = std::system(cmd.c_str());
    // std::system gives a wait status, not the exit code. A command that did not exit normally
    // becomes -1, which matches no expected status.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(dir / "out"), slurp(dir / "err")};
}

// The temporary stream closes at the end of the statement, so the text is on disk before the path
// is handed out.
fs::path write(const fs::path &dir, const std::string &name, const std::string &text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
}

TEST(Cli, ExitCodesAndMessages) {
    const fs::path dir = scratch("modules");
    const fs::path good = write(dir, "good.asn", "M DEFINITIONS AUTOMATIC TAGS ::= BEGIN T ::= INTEGER (0..7) END\n");
    // The range without an upper bound stands on the second line, hence the ":2:" expected in the
    // message.
    const fs::path bad = write(dir, "bad.asn", "M DEFINITIONS ::= BEGIN\n  T ::= SEQUENCE { a INTEGER (0..) }\nEND\n");
    const fs::path out = scratch("out");

    const Outcome help = run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("usage: asn1gen"), std::string::npos);

    struct Case {
        std::string args;
        int status;
        std::string err;  // a piece of standard error
    };
    // Status 2 goes with a bad command line or an output that cannot be written, 1 with a module
    // that cannot be read or compiled.
    const Case cases[] = {
        {"", 2, "no module file given"},
        {"--frobnicate " + good.string(), 2, "unknown option --frobnicate"},
        {"--capacity 0 " + good.string(), 2, "--capacity 0"},
        {"--capacity T= " + good.string(), 2, "expected TYPE=N"},
        {"--prefix M " + good.string(), 2, "--prefix needs MODULE=PREFIX"},
        {(dir / "missing.asn").string(), 1, "missing.asn:0:0: error: cannot read the file"},
        {"-o " + out.string() + " " + bad.string(), 1, bad.string() + ":2:"},
        {"-o " + (dir / "no" / "such").string() + " " + good.string(), 2, "cannot write"},
        {"-o " + out.string() + " " + good.string(), 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // An empty expectation means silence: searching for an empty string would succeed on any
        // output.
        if (c.err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
    // The last row wrote these, named after module M and not after good.asn.
    EXPECT_TRUE(fs::exists(out / "M.h"));
    EXPECT_TRUE(fs::exists(out / "M.cpp"));
}

TEST(Cli, SameInputSameBytes) {
    const std::string schemas =
        std::string(LIBASN1_TEST_DATA_DIR) + "/x691/types.asn " + LIBASN1_TEST_DATA_DIR + "/interop/types.asn";
    const fs::path a = scratch("a"), b = scratch("b");
    // The two runs differ only in their output paths, so a path leaking into the generated text
    // would make the files differ.
    ASSERT_EQ(run("-o " + a.string() + " --unity " + (a / "all.cpp").string() + " " + schemas).status, 0);
    ASSERT_EQ(run("-o " + b.string() + " --unity " + (b / "all.cpp").string() + " " + schemas).status, 0);
    int files = 0;
    for (const auto &e : fs::directory_iterator(a)) {
        SCOPED_TRACE(e.path().filename().string());
        EXPECT_EQ(slurp(e.path()), slurp(b / e.path().filename()));
        ++files;
    }
    // 2 modules x 2 files + 1 = 5, which also keeps the loop from passing on an empty directory.
    EXPECT_EQ(files, 5);  // two modules' header and source, and the unity file
    EXPECT_NE(slurp(a / "all.cpp").find("#include \"X691Vectors.cpp\""), std::string::npos);
}

}  // namespace
