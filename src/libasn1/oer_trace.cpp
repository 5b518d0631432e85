// oer_trace.cpp - the OER trace lines: the observer a cursor carries while tracing is on
// (asn1common.h: level 2 prints the bitmap words too, any other nonzero level the rest).
#include <bit>
#include <cinttypes>
#include <cstdio>

#include "oer_rules.hpp"

namespace asn1::oer_rules {

namespace {

void ext_value(std::uint64_t v, const char *dir, std::uint32_t shift) noexcept {
    std::printf("\tEXT_VALUE = %" PRIx64 " (%" PRId64 ") %s %d\n", v, static_cast<std::int64_t>(v), dir,
                static_cast<int>(shift));
}
void no_ext_value(std::uint64_t, const char *, std::uint32_t) noexcept {}
void ext_len(std::uint32_t len) noexcept { std::printf("\tEXT_LEN = %d\n", static_cast<int>(len)); }
void octet(std::uint32_t max, std::uint32_t len) noexcept {
    std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(std::bit_width(max)), static_cast<int>(len),
                static_cast<int>(max));
}

constexpr kernel::OerTracer basic{no_ext_value, ext_len, octet};
constexpr kernel::OerTracer detailed{ext_value, ext_len, octet};

}  // namespace

const kernel::OerTracer *tracer_of(std::uint8_t level) noexcept {
    return level == 0 ? nullptr : level == 2 ? &detailed : &basic;
}

}  // namespace asn1::oer_rules
