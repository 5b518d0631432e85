// Runs the UPER round-trip program and compares its whole standard output with the
// expected transcript.
#include <gtest/gtest.h>

#include <string>

#include "golden.h"

#ifndef LIBASN1_BITWISE_CHECK
#  error "LIBASN1_BITWISE_CHECK must name the built bitwise_check program"
#endif

TEST(BitwiseCheck, PrintsTheExpectedTranscriptAndExitsZero) {
    const std::string expected = read_file(LIBASN1_TEST_DATA_DIR "/bitwise_check.out");
    ASSERT_FALSE(expected.empty()) << "missing " LIBASN1_TEST_DATA_DIR "/bitwise_check.out";

    const ProgramRun run = run_program(LIBASN1_BITWISE_CHECK);
    ASSERT_TRUE(run.started);

    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output, expected);
}
