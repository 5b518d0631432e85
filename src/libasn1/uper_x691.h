/*
 * uper_x691.h - standard unaligned PER (ITU-T X.691, unaligned variant) on an ASN1_Stream.
 * Plain C99 header; included by uper.h.
 *
 * These operations write and read the encodings that any X.691 peer produces and accepts.
 * They sit beside this library's compact forms (uper_put_extension, uper_put_octet_stream,
 * uper_put_bitstream), which stay as they are. Every bit moves through the stream's bit
 * primitives, under the same bound.
 *
 * Rules common to every operation here:
 *   - All or nothing. A writer given a value, length or count outside its constraint, or
 *     one whose encoding does not fit below the bound, sets `error` and writes and moves
 *     nothing. A reader that meets an encoding it cannot accept (a value outside its
 *     constraint where the encoding can carry one, a malformed length or fragment, a run
 *     past the bound) sets `error`, consumes nothing, writes nothing into the caller's
 *     destination and returns 0.
 *   - Readers take only the encoding X.691 prescribes for a value: the fewest octets of a
 *     number, the shortest length form, the root form of a value inside an extensible
 *     root, fragments of 64K units before a shorter last one. Anything else is refused, so
 *     what a reader accepts, the matching writer writes again bit for bit.
 *   - Nothing touches an octet outside the bound buffer.
 *   - Every writer returns why it refused (ASN1_Refusal, asn1common.h), ASN1_ACCEPTED when it
 *     wrote; every function that returns a result takes a last `ASN1_Refusal *why` (may be
 *     NULL), set on every return. A null stream, or a record with no buffer bound, is
 *     refused with ASN1_ARGUMENT and no flag set.
 *   - Lenient reading (asn1_set_lenient, off by default, taken when the call starts) also
 *     accepts the leading 00 octet of a semi-constrained number, the redundant sign octet
 *     of an unconstrained one, and the two-octet form of a general length below 128.
 *
 * Size constraints are passed as (lb, ub, ext): the lower and upper bound in units (bits,
 * octets, characters or components), ub = ASN1_UNBOUNDED for no upper bound (SIZE(lb..MAX)
 * or no constraint: lb 0), and ext nonzero when the constraint is extensible (`...`).
 *
 * A complete encoding is padded with 0 bits to a whole octet (the zeroed buffer holds them)
 * and is never empty: call uper_complete_encoding() at the end of a top-level value.
 */
#ifndef LIBASN1_UPER_X691_H
#define LIBASN1_UPER_X691_H

#include "asn1_alphabet.h"
#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- whole numbers ---- */

/* Constrained whole number lb..ub: value - lb in the fewest bits that hold ub - lb (0 bits
 * for a single value). Refused when lb > ub or value is outside lb..ub. */
ASN1_API ASN1_Refusal uper_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub);
/* Reads it back; a decoded offset above ub - lb is refused. */
ASN1_API int64_t uper_get_int(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why);
/* As uper_put_int / uper_get_int with unsigned bounds (for ranges above INT64_MAX). */
ASN1_API ASN1_Refusal uper_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub);
ASN1_API uint64_t uper_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub, ASN1_Refusal *why);

/* Semi-constrained whole number lb..MAX: a general length in octets, then value - lb in the
 * fewest octets (at least one). Refused when value < lb. The reader refuses a length of 0
 * or above 8, a leading 00 octet, and an offset that does not fit the result type. */
ASN1_API ASN1_Refusal uper_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb);
ASN1_API int64_t uper_get_semi_int(ASN1_Stream *s, int64_t lb, ASN1_Refusal *why);
ASN1_API ASN1_Refusal uper_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb);
ASN1_API uint64_t uper_get_semi_uint(ASN1_Stream *s, uint64_t lb, ASN1_Refusal *why);

/* Unconstrained whole number (INTEGER, or MIN..ub): a general length in octets, then the
 * value in two's complement in the fewest octets. The reader refuses a length of 0, a
 * value that does not fit 64 bits, and a first octet that only repeats the sign. */
ASN1_API ASN1_Refusal uper_put_unconstrained_int(ASN1_Stream *s, int64_t value);
ASN1_API int64_t uper_get_unconstrained_int(ASN1_Stream *s, ASN1_Refusal *why);

/* Extensible constraint (lb..ub, ...): bit 0 and the constrained form for a value inside
 * lb..ub; bit 1 and the unconstrained form for any other value. The reader refuses a value
 * inside lb..ub that comes with bit 1. */
ASN1_API ASN1_Refusal uper_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub);
ASN1_API int64_t uper_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why);

/* Normally small non-negative whole number: bit 0 and 6 bits up to 63; bit 1 and the
 * semi-constrained form (lb 0) from 64 on. The reader refuses the long form of a value
 * below 64. */
ASN1_API ASN1_Refusal uper_put_small_number(ASN1_Stream *s, uint64_t value);
ASN1_API uint64_t uper_get_small_number(ASN1_Stream *s, ASN1_Refusal *why);

/* ---- BOOLEAN, ENUMERATED, NULL ---- */

/* One bit, 1 = TRUE (any nonzero `value`). */
ASN1_API ASN1_Refusal uper_put_boolean(ASN1_Stream *s, uint32_t value);
ASN1_API uint32_t uper_get_boolean(ASN1_Stream *s, ASN1_Refusal *why);

/* ENUMERATED by index. Root items are numbered 0..nroot-1 in the order of their values
 * (the caller maps values to indexes); for an extensible type (`ext` nonzero) index
 * nroot + k stands for the k-th extension item. Not extensible: the index as a constrained
 * number over 0..nroot-1. Extensible: bit 0 and that number, or bit 1 and k as a normally
 * small number. `nknown` is the number of extension items the caller knows: the writer
 * refuses (ASN1_CONSTRAINT) an index of nroot + nknown or more, and any index >= nroot on a
 * type that is not extensible; nroot 0 is ASN1_ARGUMENT. The reader returns the same
 * combined index and accepts any extension index (items added later), setting *unknown
 * (may be NULL) to 1 when it lies at nroot + nknown or beyond, else 0; it refuses a root
 * index of nroot or more and an extension index past 32 bits. */
ASN1_API ASN1_Refusal uper_put_enumerated(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext,
                                          uint32_t nknown);
ASN1_API uint32_t uper_get_enumerated(ASN1_Stream *s, uint32_t nroot, uint32_t ext, uint32_t nknown, uint32_t *unknown,
                                      ASN1_Refusal *why);

/* NULL takes no bits: there is nothing to call. At the top level use
 * uper_complete_encoding(). */

/* ---- lengths ---- */

/* The next part of a length in the general form (no upper bound, or ub >= 64K), for
 * `remaining` units still to go: below 16K it writes the final length (8 bits up to 127,
 * 16 bits up to 16383) and returns `remaining`; from 16K on it writes a fragment header
 * (C1..C4) and returns the units of that fragment (16K, 32K, 48K or 64K). The caller
 * writes the returned number of units, and calls again while the result was 16K or more:
 * a length that is a multiple of 16K ends with a final length of 0. Returns 0 when refused. */
ASN1_API uint32_t uper_put_length_part(ASN1_Stream *s, uint32_t remaining, ASN1_Refusal *why);
/* Reads the next part: returns its units and sets *more (may be null) to 1 after a
 * fragment header (more parts follow), 0 after the final length. A header of 11000000 or
 * 11mmmmmm with m above 4 is refused, and so is the two-octet form of a length below 128.
 * A caller that reads the parts itself also refuses a fragment of less than 64K followed
 * by another fragment (a writer ends the fragments with the shorter one). */
ASN1_API uint32_t uper_get_length_part(ASN1_Stream *s, uint32_t *more, ASN1_Refusal *why);

/* ---- BIT STRING, OCTET STRING ---- */

/* Bit string of `nbits` bits taken from `bits`, first bit in the most significant bit of
 * bits[0], under the size constraint (lb, ub, ext): fixed size (lb == ub < 64K) without a
 * length, a constrained length for ub < 64K, the general form (fragments included) above;
 * an extensible constraint adds its bit first, and a size outside lb..ub takes the general
 * form. Refused when lb > ub, when nbits is outside the constraint of a type that is not
 * extensible, and when `bits` is null with nbits above 0. Bit strings of 16K bits and more
 * fragment and fit a stream up to its 65535 bits. */
ASN1_API ASN1_Refusal uper_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                                          uint32_t ext);
/* Reads a bit string into `bits` (room for `room` bits: ceil(room / 8) octets); returns
 * its size in bits. The bits after the last one in the last octet are cleared; no octet
 * after it is written. Refused (nothing copied) when the size exceeds `room`, lies outside
 * a constraint that is not extensible, or comes in the general form with the extension
 * bit while inside lb..ub (or without it while outside); the whole string, every fragment
 * included, is checked before the first octet is copied. */
ASN1_API uint32_t uper_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub,
                                      uint32_t ext, ASN1_Refusal *why);

/* Octet string of `len` octets under the size constraint (lb, ub, ext), with the same
 * cases as the bit string (fixed size up to 64K without a length). A stream holds at most
 * 8191 octets, so a string of 16K octets or more is always refused (never truncated). */
ASN1_API ASN1_Refusal uper_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb,
                                            uint32_t ub, uint32_t ext);
/* Reads an octet string into `octets` (room for `room` octets); returns its length. Refused
 * as the bit string reader refuses. */
ASN1_API uint32_t uper_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub,
                                        uint32_t ext, ASN1_Refusal *why);

/* ---- character strings ---- */

/* IA5String (7 bits a character, codes 0..127), VisibleString (7 bits, codes 32..126) and
 * NumericString (4 bits: space 0, '0'..'9' 1..10) of `len` characters, under the size
 * constraint (lb, ub, ext) in characters, with the length cases of the bit string. A
 * character outside the alphabet is refused by the writer and by the reader (the reader
 * checks every code before it stores one). The readers take room for `room` characters and
 * return the number read (no terminating 0 added). A stream cannot hold 16K characters. */
ASN1_API ASN1_Refusal uper_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                          uint32_t ext);
ASN1_API uint32_t uper_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                      uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal uper_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                              uint32_t ext);
ASN1_API uint32_t uper_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                          uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal uper_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                              uint32_t ext);
ASN1_API uint32_t uper_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                          uint32_t ext, ASN1_Refusal *why);
/* PrintableString (7 bits a character, its code: A-Z a-z 0-9 space '()+,-./:=?), BMPString
 * (16 bits, characters of 2 octets) and UniversalString (32 bits, characters of 4 octets,
 * in native order), as the three above. */
ASN1_API ASN1_Refusal uper_put_printable_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb,
                                                uint32_t ub, uint32_t ext);
ASN1_API uint32_t uper_get_printable_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                            uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal uper_put_bmp_string(ASN1_Stream *s, const uint16_t *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                          uint32_t ext);
ASN1_API uint32_t uper_get_bmp_string(ASN1_Stream *s, uint16_t *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                      uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal uper_put_universal_string(ASN1_Stream *s, const uint32_t *chars, uint32_t len, uint32_t lb,
                                                uint32_t ub, uint32_t ext);
ASN1_API uint32_t uper_get_universal_string(ASN1_Stream *s, uint32_t *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                            uint32_t ext, ASN1_Refusal *why);
/* Any known-multiplier string on the alphabet `a` (one of the asn1_alphabet_* constants, or
 * one asn1_alphabet_from made for a FROM constraint): characters of a->width octets
 * (unsigned char, uint16_t, uint32_t), each written in a->bits bits (its code, or its
 * index in the alphabet when a->indexed). A character outside the alphabet is refused as
 * above; a NULL or inconsistent alphabet record is ASN1_ARGUMENT. */
ASN1_API ASN1_Refusal uper_put_chars(ASN1_Stream *s, const ASN1_Alphabet *a, const void *chars, uint32_t len,
                                     uint32_t lb, uint32_t ub, uint32_t ext);
ASN1_API uint32_t uper_get_chars(ASN1_Stream *s, const ASN1_Alphabet *a, void *chars, uint32_t room, uint32_t lb,
                                 uint32_t ub, uint32_t ext, ASN1_Refusal *why);
/* UTF8String: a general length in octets, then the octets (size constraints on it are
 * not visible to PER). The octets are not checked for UTF-8. */
ASN1_API ASN1_Refusal uper_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len);
ASN1_API uint32_t uper_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, ASN1_Refusal *why);

/* ---- SEQUENCE and SET ---- */

/* The preamble of a SEQUENCE or SET: when `ext` (the type is extensible), the extension
 * bit (`extended`: nonzero when at least one extension addition is present); then one
 * presence bit per OPTIONAL or DEFAULT root component, `noptional` bits taken from
 * `presence` (first component in the most significant bit of presence[0]), any count.
 * Refused when `extended` is nonzero on a type that is not extensible. */
ASN1_API ASN1_Refusal uper_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                                        uint32_t noptional);
/* Reads it: stores the presence bits in `presence` (ceil(noptional / 8) octets, bits after
 * the last cleared) and returns the extension bit (0 for a type that is not extensible). */
ASN1_API uint32_t uper_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional,
                                    ASN1_Refusal *why);

/* The extension-addition bitmap, written after the root components when the extension bit
 * is 1: the count `n` (1..) as a normally small length, then one bit per addition from
 * `present` (first addition in the most significant bit of present[0]). Each present
 * addition then follows as an open type. */
ASN1_API ASN1_Refusal uper_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n);
/* Reads the bitmap into `present` (room for `room` bits); returns the count n, which may
 * exceed the additions the caller knows: the open types of those it does not know are
 * skipped with uper_get_open_type. Refused when n exceeds `room`, and when the general
 * form carries 64 or fewer. */
ASN1_API uint32_t uper_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room, ASN1_Refusal *why);

/* ---- SEQUENCE OF and SET OF ---- */

/* The count of components under the size constraint (lb, ub, ext): nothing for a fixed
 * size below 64K, a constrained number for ub < 64K, the general form otherwise; an
 * extensible constraint adds its bit, and a count outside lb..ub takes the general form.
 * Returns the number of components to write now: `n`, except in the general form from 16K
 * on, where it is the first fragment. *more (may be null) is set to 1 after a fragment
 * header: then the caller writes those components and continues with
 * uper_put_length_part for the rest (n - result), as long as each part returned was a
 * fragment (16K or more). Returns 0 when refused. */
ASN1_API uint32_t uper_put_count(ASN1_Stream *s, uint32_t n, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more,
                                 ASN1_Refusal *why);
/* Reads the count; *more (may be null) as for uper_get_length_part. A final count is
 * checked against the constraint (inside lb..ub without the extension bit, outside it
 * with the bit); after a fragment header the caller reads the remaining parts with
 * uper_get_length_part and checks the total. */
ASN1_API uint32_t uper_get_count(ASN1_Stream *s, uint32_t lb, uint32_t ub, uint32_t ext, uint32_t *more,
                                 ASN1_Refusal *why);

/* ---- CHOICE ---- */

/* The index of the chosen alternative, numbered like the ENUMERATED indexes (root
 * alternatives 0..nroot-1 in canonical tag order, which is textual order with automatic
 * tags; index nroot + k for the k-th extension alternative), with `nknown`, *unknown and
 * the refusals of uper_put_enumerated / uper_get_enumerated. For an extension alternative
 * the value follows as an open type. */
ASN1_API ASN1_Refusal uper_put_choice_index(ASN1_Stream *s, uint32_t index, uint32_t nroot, uint32_t ext,
                                            uint32_t nknown);
ASN1_API uint32_t uper_get_choice_index(ASN1_Stream *s, uint32_t nroot, uint32_t ext, uint32_t nknown,
                                        uint32_t *unknown, ASN1_Refusal *why);

/* ---- open types and complete encodings ---- */

/* Ends a complete encoding: returns its length in octets, ceil(consumed / 8); an empty
 * encoding becomes the single octet 00 (8 zero bits are written and accounted; refused,
 * returning 0, when they do not fit). `consumed` is not rounded up: the padding bits are
 * the zeroed buffer's. */
ASN1_API uint32_t uper_complete_encoding(ASN1_Stream *s, ASN1_Refusal *why);

/* Writes the complete encoding held by `inner` (a second stream, written from its start)
 * as an open type: a general length in octets, then those octets. An empty inner encoding
 * is written as the one octet 00. */
ASN1_API ASN1_Refusal uper_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner);
/* The same from `len` octets that hold a complete encoding; `len` 0 stands for the empty
 * encoding and is written as the one octet 00. */
ASN1_API ASN1_Refusal uper_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len);
/* Reads an open type's length and moves the cursor past its octets. When `inner` is not
 * null it is bound as a reading view of exactly those octets, in place: buf and ptr at the
 * octet holding the first content bit, bit and consumed at that bit's offset, max at
 * bit + 8 len + 1 (every content bit readable, nothing past it), align, error and alloc 0.
 * Returns the length in octets, also stored in *length (may be NULL). A length of 0 (a
 * complete encoding is never empty), a fragment header, and octets past the bound are
 * refused. */
ASN1_API uint32_t uper_get_open_type(ASN1_Stream *s, ASN1_Stream *inner, uint32_t *length, ASN1_Refusal *why);

/* The end of a complete encoding: accepted when the bits from the cursor to the end of its
 * octet are 0 and no octet of the bound buffer follows; an encoding of no bits is the
 * octet 00 (at consumed 0 with exactly that octet left, the cursor moves past it). Refused
 * (ASN1_MALFORMED, `error` set, nothing moved) for nonzero padding or octets left over. */
ASN1_API ASN1_Refusal uper_get_end(ASN1_Stream *s);

#ifdef __cplusplus
}
#endif

#endif /* LIBASN1_UPER_X691_H */
