/*
 * uper.h - unaligned packed encoding: fields bit by bit, most significant bit first,
 * no alignment. Plain C99 header.
 *
 * Conventions: a null record or buffer makes an operation return at once (0 where it
 * returns a value). Exhaustion and refused requests show only in the stream's `error`;
 * a reader's result of 0 is told from a zero field by `error`. Writers OR bits into the
 * buffer, so zero a buffer before binding it for writing.
 *
 * Two families of calls share a stream; each call belongs to one of them:
 *
 *   family    calls (C)                                   C++ members (asn1::uper)
 *   --------  ------------------------------------------  ------------------------------
 *   stream    uper_put/get_bits_stream, _bytes_stream,    put_bits, get_bits, put_bytes,
 *             uper_get_bits_stream_reverse                get_bytes, get_bits_reverse
 *   compact   uper_put/get_extension, uper_get_ext_*,     put_extension, get_extension,
 *             uper_put/get_octet_stream,                  get_ext_length, get_ext_skip,
 *             uper_put/get_bitstream                      put/get_octet_stream,
 *                                                         put/get_bitstream
 *   standard  everything in uper_x691.h (uper_put_int,    the members of the same names
 *             uper_put_octet_string, uper_get_end, ...)   (put_octet_string(span, Size), ...)
 *
 * Compact forms are this library's own: they keep what they transferred when a field is
 * refused and set only `error`. Standard forms are all or nothing and say why they refused
 * (uper_x691.h). The direct calls (uper_put_bit_direct, ...) work on a packet, not a stream.
 */
#ifndef LIBASN1_UPER_H
#define LIBASN1_UPER_H

#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- stream set-up ---- */

/* Binds `ptr` with a bound of `max` bits (low 16 bits kept). Ignored when `strm` or
 * `ptr` is null or `max` is 0. Clears `error`; leaves `alloc` as it was. */
ASN1_API void uper_init_stream(ASN1_Stream *strm, uint8_t *ptr, uint32_t max);
/* Allocates a zeroed record, and a zeroed buffer of max/8 + 1 octets when `ptr` is
 * null (then `alloc` = 1). Returns null when the record cannot be allocated. */
ASN1_API ASN1_Stream *uper_alloc_stream(uint8_t *ptr, uint32_t max);
/* Releases a record from uper_alloc_stream, and its buffer when `alloc` is set. */
ASN1_API void uper_free_stream(ASN1_Stream *uper);

/* ---- sequential bit and octet I/O ---- */

/* Writes the low `nbits` (0..64) bits of `value` at the cursor. */
ASN1_API void uper_put_bits_stream(ASN1_Stream *uper, uint64_t value, uint32_t nbits);
/* Writes `nbytes` octets at the cursor; octets after the cursor octet are overwritten
 * and the octet holding the bit after the run is cleared from that bit on (when it lies
 * in the bound buffer, the first ceil((`max` - 1) / 8) octets). */
ASN1_API void uper_put_bytes_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t nbytes);
/* Reads `nbits` (0..64) bits at the cursor; 0 when refused. */
ASN1_API uint64_t uper_get_bits_stream(ASN1_Stream *uper, uint32_t nbits);
/* As uper_get_bits_stream, with the field's bits reversed (first bit on the wire
 * becomes bit 0 of the result). */
ASN1_API uint64_t uper_get_bits_stream_reverse(ASN1_Stream *ptr, uint32_t nbits);
/* Reads `nbytes` octets at the cursor into `buf`; returns `nbytes`, or 0 when refused. */
ASN1_API uint32_t uper_get_bytes_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t nbytes);

/* ---- direct bit access on a packet (no stream, no bound: the caller sizes `pkt`) ----
 * A field touches only its own octets, bit/8 to (bit + bits - 1)/8. */

/* Sets (`val` nonzero) or clears the bit at offset `bit`. */
ASN1_API void uper_put_bit_direct(uint8_t *pkt, uint32_t val, uint32_t bit);
/* ORs the `bits`-wide field `value` in at offset `bit`. */
ASN1_API void uper_put_bits_direct(uint8_t *pkt, uint64_t value, uint32_t bit, uint32_t bits);
/* Returns the bit's weight in its octet (128..1) when it is 1, else 0. */
ASN1_API uint32_t uper_get_bit_direct(const uint8_t *pkt, uint32_t bit);
/* Reads the `bits`-wide field at offset `bit` (the last 64 bits of wider fields). */
ASN1_API uint64_t uper_get_bits_direct(const uint8_t *pkt, uint32_t bit, uint32_t bits);

/* ---- preamble: extension marker, optional-field bitmap, extension length ---- */

/* Marks optional field `option` present (`val` nonzero) or absent; the first call on a
 * zeroed record fixes the field count to `nbits`. */
ASN1_API void uper_set_ext_optional(ASN1_Extension *ext, uint32_t option, uint32_t val, uint32_t nbits);
/* Sets the extension marker and resets `length` to 0. */
ASN1_API void uper_set_ext_ellipses(ASN1_Extension *ext);
/* Sets the marker and the extension length (1..32767; other values are ignored). */
ASN1_API void uper_set_ext_length(ASN1_Extension *ext, uint32_t len);
/* Writes the marker bit, the bitmap and, after a marker, the extension length (8 bits
 * below 128, else 16; a length of 0 is written too). A record without the marker gets
 * `length` 0. A bitmap above 64 fields is not written (`error`). */
ASN1_API void uper_put_extension(ASN1_Stream *uper, ASN1_Extension *ext);
/* Clears the record and reads a preamble of `noptions` fields, with a marker bit when
 * `ellipses` & 1, and the extension length after a marker bit of 1.
 * Returns `noptions` + (`ellipses` & 1); 0 (and `error`) for an empty preamble. */
ASN1_API uint32_t uper_get_extension(ASN1_Stream *uper, ASN1_Extension *ext, uint32_t noptions, uint32_t ellipses);
/* Reads the extension length field when the record's marker is set. */
ASN1_API uint32_t uper_get_ext_length(ASN1_Stream *uper, ASN1_Extension *ext);
/* The record's extension marker. */
ASN1_API uint32_t uper_get_ext_ellipses(const ASN1_Extension *ext);
/* Nonzero when optional field `bit` is present: its weight in the bitmap, or
 * 0xffffffff where that weight does not fit 32 bits. */
ASN1_API uint32_t uper_get_ext_optional(const ASN1_Extension *ext, uint32_t bit);
/* Skips `length` bits of extension additions; returns the bits skipped. No bound test;
 * a skip that would carry `consumed` past 65535 is refused (`error`). */
ASN1_API uint32_t uper_get_ext_skip(ASN1_Stream *uper, const ASN1_Extension *ext);

/* ---- octet strings and bit strings ---- */

/* Writes a size-constrained octet string: when `min` < `max`, the length minus 1 in
 * bitlen(`max`) bits, then the octets. Refused (`error`, nothing written) when `len` is 0
 * or above `max`, or for a fixed size (`min` >= `max`) when `len` != `max`. */
ASN1_API void uper_put_octet_stream(ASN1_Stream *uper, const uint8_t *buf, uint32_t len, uint32_t min, uint32_t max);
/* Reads an octet string into `buf` (room for `max` octets); returns the octets read. A
 * length above `max` is refused: `error` set, nothing copied, the cursor back before
 * the string, result 0. */
ASN1_API uint32_t uper_get_octet_stream(ASN1_Stream *uper, uint8_t *buf, uint32_t min, uint32_t max);
/* Writes the low `max` bits of the record's `value` (more than 64: nothing, `error`). */
ASN1_API void uper_put_bitstream(ASN1_Stream *uper, const ASN1_BitStream *bs);
/* Stores `value` and `max` in the record as they are. */
ASN1_API void uper_set_bits_bitstream(ASN1_BitStream *bs, uint64_t value, uint32_t max);
/* Sets position `bit` (0 = first on the wire) of a `max`-bit string. */
ASN1_API void uper_set_bit_bitstream(ASN1_BitStream *bs, uint32_t bit, uint32_t max);
/* Reads a `max`-bit string into the record; returns `max` (more than 64: `value` 0,
 * `error`). */
ASN1_API uint64_t uper_get_bitstream(ASN1_Stream *uper, ASN1_BitStream *bs, uint32_t max);
/* The weight of position `bit` when it is 1, else 0. */
ASN1_API uint64_t uper_get_bit_bstream(const ASN1_BitStream *bs, uint32_t bit);

#ifdef __cplusplus
}
#endif

/* The standard forms beside these. */
#include "uper_x691.h"

#endif /* LIBASN1_UPER_H */
