/*
 * oer.h - octet encoding: length determinants, big-endian values and octet runs.
 * Plain C99 header.
 *
 * Conventions as in uper.h. The bound buffer of an OER stream is its first
 * ceil(`max` / 8) octets; no reader goes beyond it, whatever the bytes say.
 */
#ifndef LIBASN1_OER_H
#define LIBASN1_OER_H

#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- stream set-up (as the UPER ones; `align` is 2) ---- */
ASN1_API void oer_init_stream(ASN1_Stream *strm, uint8_t *ptr, uint32_t max);
ASN1_API ASN1_Stream *oer_alloc_stream(uint8_t *ptr, uint32_t max);
ASN1_API void oer_free_stream(ASN1_Stream *oer);

/* ---- primitives ---- */

/* Writes a length determinant: one octet below 128, else 0x82 and two octets.
 * Returns the octets written. */
ASN1_API uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value);
/* Reads a length determinant of any form into `*value` (may be null); returns the
 * octets read, 0 when nothing was read. */
ASN1_API uint32_t oer_get_length(ASN1_Stream *oer, uint32_t *value);
/* Writes the low 8*ceil(`size`/8) bits of `value` big-endian; `consumed` grows by `size`. */
ASN1_API void oer_put_value(ASN1_Stream *oer, uint64_t value, uint32_t size);
/* Reads ceil(`size`/8) octets big-endian; 0 when refused. */
ASN1_API uint64_t oer_get_value(ASN1_Stream *oer, uint32_t size);
/* Copies `length` octets into the stream. */
ASN1_API void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length);
/* Copies `length` octets out of the stream; returns `length`, 0 when nothing was read. */
ASN1_API uint32_t oer_get_data(ASN1_Stream *oer, uint8_t *data, uint32_t length);

/* ---- preamble ---- */
ASN1_API void oer_put_extension(ASN1_Stream *oer, ASN1_Extension *ext);
ASN1_API uint32_t oer_get_extension(ASN1_Stream *oer, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses);
ASN1_API uint32_t oer_get_ext_length(ASN1_Stream *oer, ASN1_Extension *ext);
ASN1_API void oer_set_ext_length(ASN1_Extension *ext, uint32_t len);
ASN1_API void oer_set_ext_ellipses(ASN1_Extension *ext);
ASN1_API void oer_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits);
ASN1_API uint32_t oer_get_ext_ellipses(const ASN1_Extension *ext);
ASN1_API uint32_t oer_get_ext_optional(const ASN1_Extension *ext, uint32_t bit);
ASN1_API uint32_t oer_get_ext_skip(ASN1_Stream *oer, const ASN1_Extension *ext);

/* ---- octet strings and bit strings ---- */
ASN1_API void oer_put_octet_stream(ASN1_Stream *oer, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max);
ASN1_API uint32_t oer_get_octet_stream(ASN1_Stream *oer, uint8_t *buf, uint32_t min, uint32_t max);
ASN1_API void oer_put_bitstream(ASN1_Stream *oer, const ASN1_BitStream *bs);
ASN1_API uint64_t oer_get_bitstream(ASN1_Stream *oer, ASN1_BitStream *bs, uint32_t max);
ASN1_API void oer_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max);
ASN1_API void oer_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max);
ASN1_API uint64_t oer_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit);

#ifdef __cplusplus
}
#endif

#endif /* LIBASN1_OER_H */
