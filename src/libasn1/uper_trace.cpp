// uper_trace.cpp - the tracer of the UPER cursors (asn1_kernel.hpp): the trace lines of the
// bit fields, octet runs and compact lengths, at the trace level of asn1common.h. The stream
// transfers of uper.h print through it too, so every layer prints the same lines.
#include <cinttypes>
#include <cstdio>

#include "asn1_internal.h"
#include "asn1_kernel.hpp"

namespace {

using asn1_detail::trace_basic;
using asn1_detail::trace_detail;

// With sbit 3 and nbits 7, end is 10, so ebit is 2 and the octet count is 10 / 8 + 1 = 2.
void show_put_bits(std::uint64_t value, std::uint32_t sbit, std::uint32_t nbits) noexcept {
    if (!trace_basic()) return;
    const std::uint32_t end = sbit + nbits;
    const int ebit = static_cast<int>(end & 7u);
    // No newline here: the detail text and the PUT_BITS text below form one output line.
    if (trace_detail())
        std::printf("\tPUT_BITS_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d) ", static_cast<int>(sbit), ebit,
                    static_cast<int>(nbits), static_cast<int>(end / 8 + 1));
    // The shift is 8 - ebit, 6 in the example above; a field ending on an octet boundary has ebit
    // 0 and shows 8.
    std::printf("\tPUT_BITS = %08" PRIx64 " (%" PRId64 ") = %" PRIx64 " << %d\n", value, static_cast<int64_t>(value),
                value, 8 - ebit);
}

void show_get_bits(std::uint64_t result, std::uint32_t sbit, std::uint32_t nbits) noexcept {
    if (!trace_basic()) return;
    const std::uint32_t end = sbit + nbits;
    if (trace_detail())
        std::printf("\tGET_BITS_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d) ", static_cast<int>(sbit),
                    static_cast<int>(end & 7u), static_cast<int>(nbits), static_cast<int>(end / 8 + 1));
    std::printf("\tGET_BITS = %08" PRIx64 " (%" PRId64 ")\n", result, static_cast<int64_t>(result));
}

// A whole octet leaves the bit offset unchanged, so sbit also serves as ebit. The fixed 2 agrees
// with end / 8 + 1 for any sbit from 0 to 7.
void show_put_bytes(std::uint32_t sbit) noexcept {
    if (!trace_detail()) return;
    std::printf("\tPUT_BYTES_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d)\n", static_cast<int>(sbit),
                static_cast<int>(sbit), 8, 2);
}

void show_get_bytes(std::uint32_t sbit) noexcept {
    if (!trace_detail()) return;
    std::printf("\tGET_BYTES_DETAIL = sbit=%d, ebit=%d, nbits=%d (%d)\n", static_cast<int>(sbit),
                static_cast<int>(sbit), 8, 2);
}

// Tests no trace level, unlike the functions above: each call prints.
void show_ext_length(std::uint32_t length) noexcept { std::printf("\tEXT_LEN = %d\n", static_cast<int>(length)); }

void show_octet_stream(std::uint32_t width, std::uint32_t len, std::uint32_t max) noexcept {
    std::printf("\tGET_OCTET = bits=%d, len/max=%d/%d\n", static_cast<int>(width), static_cast<int>(len),
                static_cast<int>(max));
}

}  // namespace

namespace asn1::kernel {

// Initialised by position, so the order must follow the members of UperTracer. The put and get
// functions share signatures, so the compiler would not notice a swapped pair.
const UperTracer uper_tracer = {show_put_bits,  show_get_bits,   show_put_bytes,
                                show_get_bytes, show_ext_length, show_octet_stream};

}  // namespace asn1::kernel
