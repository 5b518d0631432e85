// Runs each round-trip program and compares its whole standard output with the expected
// transcript in tests/data/. Built only with the programs (LIBASN1_BUILD_PROGRAMS).
#include <gtest/gtest.h>

#include <string>

#include "golden.h"

#if !defined(LIBASN1_BITWISE_CHECK) || !defined(LIBASN1_OCTETWISE_CHECK)
#  error "LIBASN1_BITWISE_CHECK and LIBASN1_OCTETWISE_CHECK must name the built programs"
#endif

namespace {

struct Transcript {
    const char *name;     // of the test case
    const char *program;  // path of the built program
    const char *file;     // expected output, in tests/data/
};

void PrintTo(const Transcript &t, std::ostream *os) { *os << t.name; }

class Transcripts : public ::testing::TestWithParam<Transcript> {};

TEST_P(Transcripts, PrintsTheExpectedTranscriptAndExitsZero) {
    const Transcript &t = GetParam();
    const std::string path = std::string(LIBASN1_TEST_DATA_DIR "/") + t.file;
    const std::string expected = read_file(path);
    ASSERT_FALSE(expected.empty()) << "missing " << path;

    const ProgramRun run = run_program(t.program);
    ASSERT_TRUE(run.started);

    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Programs, Transcripts,
                         ::testing::Values(Transcript{"bitwise_check", LIBASN1_BITWISE_CHECK, "bitwise_check.out"},
                                           Transcript{"octetwise_check", LIBASN1_OCTETWISE_CHECK,
                                                      "octetwise_check.out"}),
                         [](const ::testing::TestParamInfo<Transcript> &i) { return std::string(i.param.name); });

}  // namespace
