// bitwise_check.cpp - the UPER round-trip program (links the UPER codec and the core only).
// Its transcript is tests/data/bitwise_check.out; the OER twin is octetwise_check.cpp.
//
// Five cases, each on a freshly zeroed buffer: encode a value, print what was written,
// decode it through a second stream over the same buffer, print what was read, and end
// with "\tPASSED" or "\tFAILED". No arguments, no input; the exit status is always 0.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "uper.h"

// The only octet buffer of the program; both streams of a case are bound to it.
static uint8_t buffer[1500];

namespace {

constexpr uint32_t kStreamMax = 1500;  // bits

// "\tBUFFER[n] = (...)": the octets up to the one holding the stream's last bit.
void buffer_print(const ASN1_Stream *strm, const uint8_t *buf) {
    const int n = (static_cast<int>(strm->consumed) - 1) / 8 + 1;
    std::printf("\tBUFFER[%d] = (", n);
    for (int i = 0; i < n; ++i) std::printf("%02x", buf[i]);
    std::puts(")");
}

void stream_print(const ASN1_Stream *strm) {
    std::printf("Stream status: bit=%u, consumed=%u / max=%u\n", static_cast<unsigned>(strm->bit),
                static_cast<unsigned>(strm->consumed), static_cast<unsigned>(strm->max));
}

void opt_ext_print(const ASN1_Extension *ext) {
    std::printf("Extension status: value=%" PRIu64 " (%" PRId64 ") (0x%" PRIx64 "), options=%u, %s\n", ext->value,
                static_cast<int64_t>(ext->value), ext->value, static_cast<unsigned>(ext->options),
                ext->ellipses != 0 ? "..." : "");
}

void verdict(bool passed) { std::puts(passed ? "\tPASSED" : "\tFAILED"); }

// Zeroes the buffer and binds both streams to it.
void bind_streams(ASN1_Stream *enc, ASN1_Stream *dec) {
    std::memset(buffer, 0, sizeof buffer);
    uper_init_stream(enc, buffer, kStreamMax);
    uper_init_stream(dec, buffer, kStreamMax);
}

void print_encoded(const ASN1_Stream *strm, const ASN1_Extension *ext) {
    std::printf("\tENCODED ");
    opt_ext_print(ext);
    std::printf("\tENCODED ");
    stream_print(strm);
    std::printf("\tENCODED");
    buffer_print(strm, buffer);
}

void print_decoded(const ASN1_Stream *strm, const ASN1_Extension *ext) {
    std::printf("\tDECODED ");
    opt_ext_print(ext);
    std::printf("\tDECODED ");
    stream_print(strm);
}

// The writer may update its record while encoding, so both records are compared as
// they stand afterwards.
bool same_preamble(const ASN1_Extension *a, const ASN1_Extension *b) {
    return a->options == b->options && a->ellipses == b->ellipses && a->length == b->length && a->value == b->value;
}

void opt_test() {
    ASN1_Stream strm_enc, strm_dec;
    bind_streams(&strm_enc, &strm_dec);
    ASN1_Extension ext_enc{}, ext_dec{};
    std::puts("Options test:");

    uper_set_ext_optional(&ext_enc, 2, 1, 5);
    uper_put_extension(&strm_enc, &ext_enc);
    print_encoded(&strm_enc, &ext_enc);

    uper_get_extension(&strm_dec, &ext_dec, 5, 0);
    print_decoded(&strm_dec, &ext_dec);
    verdict(same_preamble(&ext_enc, &ext_dec));
}

void ext_test() {
    ASN1_Stream strm_enc, strm_dec;
    bind_streams(&strm_enc, &strm_dec);
    ASN1_Extension ext_enc{}, ext_dec{};
    std::puts("Extensions test:");

    uper_set_ext_ellipses(&ext_enc);
    uper_set_ext_length(&ext_enc, 257);
    uper_put_extension(&strm_enc, &ext_enc);
    print_encoded(&strm_enc, &ext_enc);

    uper_get_extension(&strm_dec, &ext_dec, 0, 1);
    print_decoded(&strm_dec, &ext_dec);
    verdict(same_preamble(&ext_enc, &ext_dec));
}

void opt_ext_test() {
    ASN1_Stream strm_enc, strm_dec;
    bind_streams(&strm_enc, &strm_dec);
    ASN1_Extension ext_enc{}, ext_dec{};
    std::puts("Extensions and Options test:");

    uper_set_ext_ellipses(&ext_enc);
    uper_set_ext_length(&ext_enc, 257);
    uper_set_ext_optional(&ext_enc, 2, 1, 5);
    uper_put_extension(&strm_enc, &ext_enc);
    print_encoded(&strm_enc, &ext_enc);

    uper_get_extension(&strm_dec, &ext_dec, 5, 1);
    print_decoded(&strm_dec, &ext_dec);
    verdict(same_preamble(&ext_enc, &ext_dec));
}

void octet_test() {
    ASN1_Stream strm_enc, strm_dec;
    bind_streams(&strm_enc, &strm_dec);
    // Zero-initialised only so that a failed decode never compares indeterminate octets.
    uint8_t din[32] = {};
    uint8_t dout[32] = {};
    std::puts("Octet String test:");

    std::memset(din, 'Z', 16);
    uper_put_octet_stream(&strm_enc, din, 16, 16, 32);
    std::printf("\tENCODED");
    buffer_print(&strm_enc, buffer);

    const unsigned int n = uper_get_octet_stream(&strm_dec, dout, 16, 32);
    std::printf("\tDATA[%d] = (", static_cast<int>(n));
    for (unsigned int i = 0; i < n && i < sizeof dout; ++i) std::printf("%02x", dout[i]);
    std::puts(")");
    verdict(std::memcmp(din, dout, 16) == 0);
}

void bitstream_test() {
    ASN1_Stream strm_enc, strm_dec;
    bind_streams(&strm_enc, &strm_dec);
    ASN1_BitStream bs_enc{}, bs_dec{};
    std::puts("Bit Stream test:");

    uper_set_bits_bitstream(&bs_enc, UINT64_C(0xa5a500005a5a), 24);  // only the low 24 bits go out
    uper_put_bitstream(&strm_enc, &bs_enc);
    std::printf("\tENCODED ");
    stream_print(&strm_enc);
    std::printf("\tENCODED");
    buffer_print(&strm_enc, buffer);

    const int32_t n = static_cast<int32_t>(uper_get_bitstream(&strm_dec, &bs_dec, 24));
    std::printf("\tDECODED");
    buffer_print(&strm_dec, buffer);
    std::printf("\tDECODED BITSTREAM (%d bits) = %" PRIx64 "\n", static_cast<int>(n), bs_dec.value);
    std::printf("\tDECODED ");
    stream_print(&strm_dec);
    verdict((bs_enc.value & UINT64_C(0xffffff)) == bs_dec.value);
}

}  // namespace

int main(int argc, char *argv[]) {
    (void)argc;
    (void)argv;
    asn1_set_debug(0);
    opt_test();
    ext_test();
    opt_ext_test();
    octet_test();
    bitstream_test();
    return 0;
}
