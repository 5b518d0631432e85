/*
 * oer.h - octet encoding: length determinants, big-endian values and octet runs.
 * Plain C99 header.
 *
 * Conventions as in uper.h: a null record or buffer makes an operation return at once
 * (0 where it returns a value); refusals show only in the stream's `error`. Fields start
 * on octet boundaries and the writers store whole octets, so an OER buffer need not be
 * zeroed. The bound buffer of a stream is its first ceil((`max` - 1) / 8) octets, those
 * that can hold an accepted bit: no reader and no writer goes beyond it, whatever the bytes
 * say; an operation that would is refused (`error`, nothing moved or written).
 *
 * Two families of calls, one per wire form; a call of one never reads what the other wrote:
 *
 *   family     header       calls
 *   compact    oer.h        oer_put_length / oer_get_length, oer_put_value / oer_get_value,
 *                           oer_put_data / oer_get_data, oer_put_extension /
 *                           oer_get_extension / oer_get_ext_length / oer_get_ext_skip,
 *                           oer_put_octet_stream / oer_get_octet_stream,
 *                           oer_put_bitstream / oer_get_bitstream (this library's own forms;
 *                           refusals show only in `error`)
 *   standard   oer_x696.h   oer_put_length_determinant, oer_put_int, oer_put_uint,
 *                           oer_put_semi_int, oer_put_semi_uint, oer_put_unconstrained_int,
 *                           oer_put_int_ext, oer_put_boolean, oer_put_enumerated,
 *                           oer_put_bit_string, oer_put_octet_string, the character
 *                           strings, oer_put_preamble, oer_put_extension_bitmap,
 *                           oer_put_count, oer_put_choice_tag, oer_put_open_type /
 *                           oer_put_open_octets, their oer_get_* readers, and oer_get_end
 *                           (the encodings of any OER peer; each says why it refused)
 *
 * The C++ layer (asn1.hpp) names its members as these calls, one name per form.
 */
#ifndef LIBASN1_OER_H
#define LIBASN1_OER_H

#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- stream set-up (as the UPER ones; `align` is 2) ---- */

/* Binds `ptr` with a bound of `max` bits (low 16 bits kept) and `align` 2. Ignored when
 * `strm` or `ptr` is null or `max` is 0. Clears `error`; leaves `alloc` as it was. */
ASN1_API void oer_init_stream(ASN1_Stream *strm, uint8_t *ptr, uint32_t max);
/* Allocates a zeroed record, and a zeroed buffer of max/8 + 1 octets when `ptr` is
 * null (then `alloc` = 1). Returns null when the record cannot be allocated. */
ASN1_API ASN1_Stream *oer_alloc_stream(uint8_t *ptr, uint32_t max);
/* Releases a record from oer_alloc_stream, and its buffer when `alloc` is set. */
ASN1_API void oer_free_stream(ASN1_Stream *oer);

/* ---- primitives ---- */

/* Writes a length determinant: one octet below 128, else 0x82 and the low 16 bits in
 * two octets. Returns the octets written (1 or 3); 0 and `error` when they would pass the
 * bound buffer. */
ASN1_API uint32_t oer_put_length(ASN1_Stream *oer, uint32_t value);
/* Reads a length determinant of any form (long forms keep their last four octets) into
 * `*value` (may be null); returns the octets read. A determinant running past the bound
 * buffer is refused: `error` set, nothing consumed, `*value` untouched, result 0. */
ASN1_API uint32_t oer_get_length(ASN1_Stream *oer, uint32_t *value);
/* Writes the low 8*ceil(`size`/8) bits of `value` big-endian, not masked to `size`;
 * `consumed` grows by `size`. Refused (`error`) unless `size` <= 64,
 * `consumed` + `size` < `max` and the octets lie in the bound buffer. */
ASN1_API void oer_put_value(ASN1_Stream *oer, uint64_t value, uint32_t size);
/* Reads ceil(`size`/8) octets big-endian, not masked to `size`; `consumed` grows by
 * `size`. 0 (and `error`) when refused by the bound rule or the end of the bound buffer. */
ASN1_API uint64_t oer_get_value(ASN1_Stream *oer, uint32_t size);
/* Copies `length` octets into the stream; `consumed` grows by 8 per octet. A run past the
 * end of the bound buffer is refused (`error`, nothing written or moved). */
ASN1_API void oer_put_data(ASN1_Stream *oer, const uint8_t *data, uint32_t length);
/* Copies `length` octets out of the stream; returns `length`. A run past the end of the
 * bound buffer is refused (`error` set, nothing copied or consumed, result 0). */
ASN1_API uint32_t oer_get_data(ASN1_Stream *oer, uint8_t *data, uint32_t length);

/* ---- preamble: bitmap (extension marker, then the option bits), extension length ---- */

/* Writes the bitmap of `options` + marker bits, zero-filled to whole octets, and for a
 * record with the marker the extension length as a length determinant (0 included).
 * Updates the record: the marker is kept as bit `options` of `value`; a record without
 * the marker gets `length` 0. */
ASN1_API void oer_put_extension(ASN1_Stream *oer, ASN1_Extension *ext);
/* Reads a bitmap of `noptions` + (`ellipses` & 1) bits and, for an extensible type, an
 * extension length whatever the marker bit says. Returns the bitmap width; 0 (and
 * `error`) for an empty preamble. Does not clear the record first: zero it. */
ASN1_API uint32_t oer_get_extension(ASN1_Stream *oer, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses);
/* Reads an extension length determinant when the record's marker is set; returns it. */
ASN1_API uint32_t oer_get_ext_length(ASN1_Stream *oer, ASN1_Extension *ext);
/* Sets the marker and the extension length (1..32767; other values are ignored). */
ASN1_API void oer_set_ext_length(ASN1_Extension *ext, uint32_t len);
/* Sets the extension marker and resets `length` to 0. */
ASN1_API void oer_set_ext_ellipses(ASN1_Extension *ext);
/* Marks optional field `option` present (`val` nonzero) or absent; the first call on a
 * zeroed record fixes the field count to `nbits`. */
ASN1_API void oer_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits);
/* The record's extension marker. */
ASN1_API uint32_t oer_get_ext_ellipses(const ASN1_Extension *ext);
/* Nonzero when optional field `bit` is present: its weight in the bitmap, or
 * 0xffffffff where that weight does not fit 32 bits. */
ASN1_API uint32_t oer_get_ext_optional(const ASN1_Extension *ext, uint32_t bit);
/* Skips `length` bits (bits here too) of extension additions; returns the bits skipped.
 * No bound test; a skip that would carry `consumed` past 65535 is refused (`error`). */
ASN1_API uint32_t oer_get_ext_skip(ASN1_Stream *oer, const ASN1_Extension *ext);

/* ---- octet strings and bit strings ---- */

/* Writes an octet string: when `min` < `max` a length determinant of `len`, then the
 * octets. Refused (`error`, nothing written) when `len` > `max`, for a fixed size
 * (`min` >= `max`) when `len` != `max`, or when the string would pass the bound buffer. */
ASN1_API void oer_put_octet_stream(ASN1_Stream *oer, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max);
/* Reads an octet string into `buf` (room for `max` octets); returns the octets read. A
 * length above `max` or a run past the bound buffer is refused: `error` set, nothing
 * copied, the cursor back before the string, result 0. */
ASN1_API uint32_t oer_get_octet_stream(ASN1_Stream *oer, uint8_t *buf, uint32_t min, uint32_t max);
/* Writes the record as a value of `max` bits: ceil(`max`/8) octets, right-aligned. */
ASN1_API void oer_put_bitstream(ASN1_Stream *oer, const ASN1_BitStream *bs);
/* Reads a `max`-bit string into the record (value not masked); returns `max`. */
ASN1_API uint64_t oer_get_bitstream(ASN1_Stream *oer, ASN1_BitStream *bs, uint32_t max);
/* Sets position `bit` (0 = first on the wire) of a `max`-bit string. */
ASN1_API void oer_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max);
/* Stores `value` and `max` in the record as they are. */
ASN1_API void oer_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max);
/* The weight of position `bit` when it is 1, else 0. */
ASN1_API uint64_t oer_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit);

#ifdef __cplusplus
}
#endif

/* The standard forms beside these. */
#include "oer_x696.h"

#endif /* LIBASN1_OER_H */
