// octetwise_check.cpp - the OER round-trip program (links the OER codec and the core only).
// Its transcript is tests/data/octetwise_check.out; the UPER twin is bitwise_check.cpp.
//
// Six fixed cases: the preamble with options, with an extension, and with both; an
// octet string; a bit string; a length determinant. Each case encodes into `buffer`,
// decodes it again through a second stream, prints both sides and a verdict. Runs with
// the detailed trace on, so the codec's own lines appear between the program's.
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "oer.h"

namespace {

uint8_t buffer[1500];

constexpr uint32_t stream_bound = 1500;

// The octets the stream has accounted so far, at least one.
void buffer_print(const ASN1_Stream *strm, const uint8_t *buf) {
    const int n = ((static_cast<int>(strm->consumed) - 1) / 8) + 1;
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

bool same_extension(const ASN1_Extension &a, const ASN1_Extension &b) {
    return a.options == b.options && a.ellipses == b.ellipses && a.length == b.length && a.value == b.value;
}

void verdict(bool passed) { std::puts(passed ? "\tPASSED" : "\tFAILED"); }

// The three preamble cases differ only in how the record is set up and in what the
// reader is told about the type.
template <typename SetUp>
void preamble_case(const char *title, SetUp set_up, uint32_t noptions, uint32_t ellipses) {
    ASN1_Stream strm_enc, strm_dec;
    ASN1_Extension ext_enc, ext_dec;
    std::memset(buffer, 0, sizeof buffer);
    oer_init_stream(&strm_enc, buffer, stream_bound);
    oer_init_stream(&strm_dec, buffer, stream_bound);
    std::memset(&ext_enc, 0, sizeof ext_enc);
    std::memset(&ext_dec, 0, sizeof ext_dec);
    std::puts(title);

    set_up(&ext_enc);
    oer_put_extension(&strm_enc, &ext_enc);
    std::printf("\tENCODED ");
    opt_ext_print(&ext_enc);
    std::printf("\tENCODED ");
    stream_print(&strm_enc);
    std::printf("\tENCODED");
    buffer_print(&strm_enc, buffer);

    oer_get_extension(&strm_dec, &ext_dec, noptions, ellipses);
    std::printf("\tDECODED ");
    opt_ext_print(&ext_dec);
    std::printf("\tDECODED ");
    stream_print(&strm_dec);

    verdict(same_extension(ext_enc, ext_dec));
}

void opt_test() {
    preamble_case(
        "Options test:", [](ASN1_Extension *ext) { oer_set_ext_optional(ext, 2, 1, 5); }, 5, 0);
}

void ext_test() {
    preamble_case(
        "Extensions test:",
        [](ASN1_Extension *ext) {
            oer_set_ext_ellipses(ext);
            oer_set_ext_length(ext, 257);
        },
        0, 1);
}

void opt_ext_test() {
    preamble_case(
        "Extensions and Options test:",
        [](ASN1_Extension *ext) {
            oer_set_ext_ellipses(ext);
            oer_set_ext_length(ext, 257);
            oer_set_ext_optional(ext, 2, 1, 5);
        },
        5, 1);
}

void octet_test() {
    ASN1_Stream strm_enc, strm_dec;
    uint8_t din[32];
    uint8_t dout[32];
    std::memset(buffer, 0, sizeof buffer);
    oer_init_stream(&strm_enc, buffer, stream_bound);
    oer_init_stream(&strm_dec, buffer, stream_bound);
    std::puts("Octet String test:");

    std::memcpy(din, "0123456789ABCDEF", 17);  // sixteen characters and a zero octet
    oer_put_octet_stream(&strm_enc, din, 16, 16, 32);
    std::printf("\tENCODED");
    buffer_print(&strm_enc, buffer);

    const int n = static_cast<int>(oer_get_octet_stream(&strm_dec, dout, 16, 32));
    std::printf("\tDATA[%d] = (", n);
    for (int i = 0; i < n; ++i) std::printf("%02x", dout[i]);
    std::puts(")");

    verdict(std::memcmp(din, dout, 16) == 0);
}

void bitstream_test() {
    ASN1_Stream strm_enc, strm_dec;
    ASN1_BitStream bs_enc, bs_dec;
    std::memset(buffer, 0, sizeof buffer);
    oer_init_stream(&strm_enc, buffer, stream_bound);
    oer_init_stream(&strm_dec, buffer, stream_bound);
    std::memset(&bs_enc, 0, sizeof bs_enc);
    std::memset(&bs_dec, 0, sizeof bs_dec);
    std::puts("Bit Stream test:");

    oer_set_bits_bitstream(&bs_enc, UINT64_C(0xa5a500005a5a), 24);  // only the low 24 bits are compared
    oer_put_bitstream(&strm_enc, &bs_enc);
    std::printf("\tENCODED ");
    stream_print(&strm_enc);
    std::printf("\tENCODED");
    buffer_print(&strm_enc, buffer);

    const int32_t n = static_cast<int32_t>(oer_get_bitstream(&strm_dec, &bs_dec, 24));
    std::printf("\tDECODED");
    buffer_print(&strm_dec, buffer);
    std::printf("\tDECODED BITSTREAM (%d bits) = %0" PRIx64 "\n", static_cast<int>(n), bs_dec.value);
    std::printf("\tDECODED ");
    stream_print(&strm_dec);

    verdict((bs_enc.value & UINT64_C(0xffffff)) == bs_dec.value);
}

void length_test() {
    ASN1_Stream len_enc, len_dec;
    std::memset(buffer, 0, sizeof buffer);
    oer_init_stream(&len_enc, buffer, stream_bound);
    oer_init_stream(&len_dec, buffer, stream_bound);
    std::puts("Length test:");

    const int n = static_cast<int>(oer_put_length(&len_enc, 749));
    buffer_print(&len_enc, buffer);

    uint32_t value = 0;
    const int x = static_cast<int>(oer_get_length(&len_dec, &value));
    std::printf("\t%d -> %d\n", n, x);

    verdict(n == x && value == 749);
}

}  // namespace

int main(int argc, char **argv) {
    (void)argc;
    (void)argv;
    asn1_set_debug(2);
    opt_test();
    ext_test();
    opt_ext_test();
    octet_test();
    bitstream_test();
    length_test();
    return 0;
}
