// Runs the OER round-trip program and compares its whole standard output, the codec's
// trace lines included, with the expected transcript.
#include <gtest/gtest.h>

#include <string>

#include "golden.h"

#ifndef LIBASN1_OCTETWISE_CHECK
#  error "LIBASN1_OCTETWISE_CHECK must name the built octetwise_check program"
#endif

TEST(OctetwiseCheck, PrintsTheExpectedTranscriptAndExitsZero) {
    const std::string expected = read_file(LIBASN1_TEST_DATA_DIR "/octetwise_check.out");
    ASSERT_FALSE(expected.empty()) << "missing " LIBASN1_TEST_DATA_DIR "/octetwise_check.out";

    const ProgramRun run = run_program(LIBASN1_OCTETWISE_CHECK);
    ASSERT_TRUE(run.started);

    ASSERT_TRUE(WIFEXITED(run.status)) << "status " << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0);
    EXPECT_EQ(run.output, expected);
}
