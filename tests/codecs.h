// codecs.h - the two codecs side by side, for the tests of what they share.
//
// Each struct names one codec's operations under the same names, so that one typed test
// (TYPED_TEST_SUITE(..., Codecs, CodecNames)) runs the same table of cases on both: the
// codec is the table's column.
#ifndef LIBASN1_TESTS_CODECS_H
#define LIBASN1_TESTS_CODECS_H

#include <gtest/gtest.h>
#include <libasn1/oer.h>
#include <libasn1/uper.h>

#include <bit>
#include <cstdint>
#include <string>

struct Uper {
    static constexpr const char *name = "Uper";
    static constexpr int column = 0;  // of the tables that give both codecs' octets
    static constexpr uint8_t align = 0;
    static constexpr uint8_t fill = 0x00;               // of a buffer to write into: the writers OR bits in
    static constexpr bool reader_clears_record = true;  // the preamble reader's, first

    static constexpr auto init = uper_init_stream;
    static constexpr auto alloc = uper_alloc_stream;
    static constexpr auto release = uper_free_stream;

    static constexpr auto set_ext_optional = uper_set_ext_optional;
    static constexpr auto set_ext_ellipses = uper_set_ext_ellipses;
    static constexpr auto set_ext_length = uper_set_ext_length;
    static constexpr auto get_ext_ellipses = uper_get_ext_ellipses;
    static constexpr auto get_ext_optional = uper_get_ext_optional;
    static constexpr auto get_ext_skip = uper_get_ext_skip;
    static constexpr auto put_extension = uper_put_extension;
    static constexpr auto get_extension = uper_get_extension;

    static constexpr auto set_bits_bitstream = uper_set_bits_bitstream;
    static constexpr auto set_bit_bitstream = uper_set_bit_bitstream;
    static constexpr auto get_bit_bstream = uper_get_bit_bstream;
    static constexpr auto put_bitstream = uper_put_bitstream;
    static constexpr auto get_bitstream = uper_get_bitstream;

    static constexpr auto put_octet_stream = uper_put_octet_stream;
    static constexpr auto get_octet_stream = uper_get_octet_stream;

    // A field of `nbits` (1..64) under the bound rule: a bit field here.
    static void put_field(ASN1_Stream *s, uint64_t v, uint32_t nbits) { uper_put_bits_stream(s, v, nbits); }
    static uint64_t get_field(ASN1_Stream *s, uint32_t nbits) { return uper_get_bits_stream(s, nbits); }
    static void put_octets(ASN1_Stream *s, const uint8_t *p, uint32_t n) { uper_put_bytes_stream(s, p, n); }
    static uint32_t get_octets(ASN1_Stream *s, uint8_t *p, uint32_t n) { return uper_get_bytes_stream(s, p, n); }

    // The length part of a variable-size octet string of `len` octets (1..2^32) and bound
    // `max`: len - 1 in bitlen(max) bits. Returns false where the form cannot carry `len`.
    static bool put_string_length(ASN1_Stream *s, uint64_t len, uint32_t max) {
        if (len == 0) return false;
        uper_put_bits_stream(s, len - 1, width(max));
        return true;
    }
    static uint64_t get_string_length(ASN1_Stream *s, uint32_t max) { return uper_get_bits_stream(s, width(max)) + 1; }
    static uint32_t width(uint32_t max) { return static_cast<uint32_t>(std::bit_width(max)); }
};

struct Oer {
    static constexpr const char *name = "Oer";
    static constexpr int column = 1;
    static constexpr uint8_t align = 2;
    static constexpr uint8_t fill = 0xee;  // the writers store whole octets: any content will do
    static constexpr bool reader_clears_record = false;

    static constexpr auto init = oer_init_stream;
    static constexpr auto alloc = oer_alloc_stream;
    static constexpr auto release = oer_free_stream;

    static constexpr auto set_ext_optional = oer_set_ext_optional;
    static constexpr auto set_ext_ellipses = oer_set_ext_ellipses;
    static constexpr auto set_ext_length = oer_set_ext_length;
    static constexpr auto get_ext_ellipses = oer_get_ext_ellipses;
    static constexpr auto get_ext_optional = oer_get_ext_optional;
    static constexpr auto get_ext_skip = oer_get_ext_skip;
    static constexpr auto put_extension = oer_put_extension;
    static constexpr auto get_extension = oer_get_extension;

    static constexpr auto set_bits_bitstream = oer_set_bits_bitstream;
    static constexpr auto set_bit_bitstream = oer_set_bit_bitstream;
    static constexpr auto get_bit_bstream = oer_get_bit_bstream;
    static constexpr auto put_bitstream = oer_put_bitstream;
    static constexpr auto get_bitstream = oer_get_bitstream;

    static constexpr auto put_octet_stream = oer_put_octet_stream;
    static constexpr auto get_octet_stream = oer_get_octet_stream;

    // A field of `nbits` (1..64) under the bound rule: a value of ceil(nbits / 8) octets.
    static void put_field(ASN1_Stream *s, uint64_t v, uint32_t nbits) { oer_put_value(s, v, nbits); }
    static uint64_t get_field(ASN1_Stream *s, uint32_t nbits) { return oer_get_value(s, nbits); }
    static void put_octets(ASN1_Stream *s, const uint8_t *p, uint32_t n) { oer_put_data(s, p, n); }
    static uint32_t get_octets(ASN1_Stream *s, uint8_t *p, uint32_t n) { return oer_get_data(s, p, n); }

    // The length determinant of a variable-size octet string; the writer keeps 16 bits.
    static bool put_string_length(ASN1_Stream *s, uint64_t len, uint32_t) {
        if (len > 0xffff) return false;
        oer_put_length(s, static_cast<uint32_t>(len));
        return true;
    }
    static uint64_t get_string_length(ASN1_Stream *s, uint32_t) {
        uint32_t len = 0;
        oer_get_length(s, &len);
        return len;
    }
};

using Codecs = ::testing::Types<Uper, Oer>;

// Typed tests show as Suite/Uper.Case and Suite/Oer.Case.
struct CodecNames {
    template <typename C>
    static std::string GetName(int) {
        return C::name;
    }
};

#endif  // LIBASN1_TESTS_CODECS_H
