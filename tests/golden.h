// golden.h - runs one of the round-trip programs and reads the transcript it must print.
#ifndef LIBASN1_TESTS_GOLDEN_H
#define LIBASN1_TESTS_GOLDEN_H

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// The whole content of the file at `path`; empty when it cannot be read.
inline std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What a program printed on standard output and how it ended.
struct ProgramRun {
    bool started = false;  // false when the program could not be started at all
    std::string output;
    int status = 0;  // as pclose() returns it: test with WIFEXITED and WEXITSTATUS
};

// Runs the program at `path` through the shell, without arguments, to its end.
inline ProgramRun run_program(const std::string &path) {
    ProgramRun run;
    std::FILE *pipe = popen(("'" + path + "'").c_str(), "r");
    if (pipe == nullptr) return run;
    run.started = true;
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, n);
    run.status = pclose(pipe);
    return run;
}

#endif  // LIBASN1_TESTS_GOLDEN_H
