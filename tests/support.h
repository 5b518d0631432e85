// support.h - small helpers shared by the codec tests: octet vectors, exact-size heap
// blocks, hexadecimal printing and checks of a stream's cursor.
#ifndef LIBASN1_TESTS_SUPPORT_H
#define LIBASN1_TESTS_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <libasn1/asn1common.h>
#include <libasn1/uper.h>

using Bytes = std::vector<uint8_t>;

// A heap block holding exactly `content`, so that the address sanitizer flags any
// access past its end.
inline std::unique_ptr<uint8_t[]> exact(const Bytes &content) {
    auto p = std::make_unique<uint8_t[]>(content.size());
    std::memcpy(p.get(), content.data(), content.size());
    return p;
}

inline Bytes octets(const uint8_t *p, size_t n) { return Bytes(p, p + n); }

// A zeroed heap block of exactly `n` octets, so that the address sanitizer flags any
// access past its end.
struct Block {
    explicit Block(size_t n) : size(n), data(new uint8_t[n > 0 ? n : 1]()) {}
    size_t size;
    std::unique_ptr<uint8_t[]> data;
    uint8_t *get() { return data.get(); }
    void fill(std::mt19937_64 &rng) {
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(rng());
    }
};

// "01 02 ff": the octets in hexadecimal, one space between them.
inline std::string hex(const uint8_t *b, size_t n) {
    std::string s;
    char t[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(t, sizeof t, i == 0 ? "%02x" : " %02x", b[i]);
        s += t;
    }
    return s;
}

// Where a stream stands, to compare before and after a call that must not move it.
struct Snapshot {
    explicit Snapshot(const ASN1_Stream &s) : ptr(s.ptr), bit(s.bit), consumed(s.consumed) {}
    bool operator==(const Snapshot &) const = default;
    uint8_t *ptr;
    uint16_t bit, consumed;
};

// The stream has taken `consumed` bits from the start of its buffer.
inline void expect_cursor(const ASN1_Stream &s, uint32_t consumed) {
    EXPECT_EQ(s.consumed, consumed);
    EXPECT_EQ(s.bit, consumed % 8);
    EXPECT_EQ(s.ptr, s.buf + consumed / 8);
}

// A UPER writer and reader bound to the same zeroed buffer, which covers the whole bound.
class UperBufferTest : public ::testing::Test {
protected:
    static constexpr uint32_t kMax = 1500;  // bits

    void SetUp() override {
        uper_init_stream(&enc, buf, kMax);
        uper_init_stream(&dec, buf, kMax);
    }

    // The octets holding the first `bits` bits of the buffer.
    Bytes wire(uint32_t bits) const { return Bytes(buf, buf + (bits + 7) / 8); }

    uint8_t buf[200] = {};
    ASN1_Stream enc{}, dec{};
};

#endif  // LIBASN1_TESTS_SUPPORT_H
