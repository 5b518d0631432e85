// Runs the UPER round-trip program and compares its whole standard output with the
// expected transcript.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#ifndef LIBASN1_BITWISE_CHECK
#  error "LIBASN1_BITWISE_CHECK must name the built bitwise_check program"
#endif

namespace {

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

TEST(BitwiseCheck, PrintsTheExpectedTranscriptAndExitsZero) {
    const std::string expected = read_file(LIBASN1_TEST_DATA_DIR "/bitwise_check.out");
    ASSERT_FALSE(expected.empty()) << "missing " LIBASN1_TEST_DATA_DIR "/bitwise_check.out";

    std::FILE *pipe = popen("'" LIBASN1_BITWISE_CHECK "'", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
    const int status = pclose(pipe);

    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(output, expected);
}
