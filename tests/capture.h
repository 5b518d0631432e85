// capture.h - captures what the code under test prints on standard output.
//
// The codec prints through C stdio, so the capture swaps file descriptor 1 for a
// temporary file and flushes stdio on both edges.
#ifndef LIBASN1_TESTS_CAPTURE_H
#define LIBASN1_TESTS_CAPTURE_H

#include <unistd.h>

#include <cstdio>
#include <string>

#include <libasn1/asn1common.h>

class StdoutCapture {
public:
    StdoutCapture() {
        std::fflush(stdout);
        file_ = std::tmpfile();
        saved_ = dup(fileno(stdout));
        dup2(fileno(file_), fileno(stdout));
    }
    StdoutCapture(const StdoutCapture &) = delete;
    StdoutCapture &operator=(const StdoutCapture &) = delete;
    ~StdoutCapture() { restore(); }

    // Stops capturing and returns everything printed since construction.
    std::string finish() {
        restore();
        std::string out;
        std::rewind(file_);
        char chunk[4096];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file_)) > 0) out.append(chunk, n);
        std::fclose(file_);
        file_ = nullptr;
        return out;
    }

private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, fileno(stdout));
        close(saved_);
        saved_ = -1;
    }
    std::FILE *file_ = nullptr;
    int saved_ = -1;
};

// Runs `fn` at trace level `level` and returns what it printed; restores level 0.
template <typename Fn>
std::string traced(uint8_t level, Fn fn) {
    asn1_set_debug(level);
    StdoutCapture cap;
    fn();
    std::string out = cap.finish();
    asn1_set_debug(0);
    return out;
}

#endif  // LIBASN1_TESTS_CAPTURE_H
