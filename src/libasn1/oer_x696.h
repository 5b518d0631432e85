/*
 * oer_x696.h - standard octet encoding rules (ITU-T X.696, basic OER) on an ASN1_Stream.
 * Plain C99 header; included by oer.h.
 *
 * These operations write and read the encodings of any X.696 peer. They sit beside this
 * library's own OER forms (oer_put_length, oer_put_extension, oer_put_octet_stream,
 * oer_put_bitstream), which stay as they are.
 *
 * Writers produce the canonical form (CANONICAL-OER is a subset of BASIC-OER, so every
 * peer accepts it); readers accept a long-form length with leading zero octets and any
 * nonzero octet as TRUE. With lenient reading on (asn1_set_lenient, asn1common.h) they
 * also accept a long-form length below 128 (81 05, 82 00 05, ...) and length-prefixed
 * integers (semi-constrained, unconstrained, counts, long-form ENUMERATED) with a leading
 * 00 octet or a redundant sign octet; off (the default) these are refused as malformed.
 *
 * Where CANONICAL-OER (X.696 31) differs from BASIC-OER, and what these operations do:
 *   - length determinants: BASIC-OER lets a long form carry leading zero octets;
 *     CANONICAL-OER wants the short form up to 127 and the fewest length octets. Writers:
 *     canonical. Readers: a long form with leading zero octets; a long form for a length
 *     below 128 only when lenient.
 *   - BOOLEAN TRUE: BASIC-OER any nonzero octet, CANONICAL-OER only FF. Writers: FF.
 *     Readers: any nonzero octet.
 *   - DEFAULT components equal to their default: CANONICAL-OER omits them. That is the
 *     caller's choice of presence bit; the preamble operations carry whatever they get.
 *   - SET OF: CANONICAL-OER sorts the components by their encodings. The caller orders
 *     them; oer_put_count writes the quantity only.
 *   - extension-addition bitmap: written with exactly the n bits the caller gives (for
 *     one encoding per value, n is the number of additions the type defines).
 *   Integers, enumerated values, counts and tags are written in the fewest octets, as
 *   both require; readers refuse any other form, as they refuse nonzero padding bits.
 * So whatever the writers produce is CANONICAL-OER, and it re-reads to the same value;
 * input that is BASIC-OER only re-encodes shorter (or with FF for TRUE).
 *
 * Rules common to every operation here:
 *   - Reasons. Every writer returns an ASN1_Refusal (ASN1_ACCEPTED when it wrote); every
 *     reader, and the writers that return a count, store one through their last argument
 *     `why` (may be NULL) on every return. A null stream or an unbound one is
 *     ASN1_ARGUMENT, with no flag set.
 *   - All or nothing. A writer given a value, length or count outside its constraint, or
 *     one whose octets do not fit in the bound buffer, sets `error` and writes and moves
 *     nothing. A reader that meets an encoding it cannot accept (a value the constraint
 *     forbids, a malformed length, tag or padding, a run past the bound buffer) sets
 *     `error`, consumes nothing, writes nothing into the caller's destination and
 *     returns 0. `error` stays set until the stream is bound again.
 *   - A transfer of n octets needs `consumed` + 8n < `max`, so nothing touches an octet
 *     outside the bound buffer, the first ceil((`max` - 1) / 8) octets of `buf` (a
 *     message of exactly L octets is read to its end with `max` = 8L + 1). A stream whose
 *     cursor stands inside an octet (after a bit skip) takes no transfer.
 *   - Every operation moves whole octets and adds 8 to `consumed` per octet.
 *   - A null stream, an unbound one, or a null buffer with a nonzero count returns at
 *     once (0 where a result is returned, ASN1_ARGUMENT as the reason) and sets no flag.
 *     A null buffer with a count of 0 is an empty value.
 *
 * Size constraints are passed as (lb, ub, ext) as in uper_x691.h (ub = ASN1_UNBOUNDED for
 * none); OER looks only at whether they fix the size, but the readers also refuse a size
 * outside lb..ub of a constraint that is not extensible.
 */
#ifndef LIBASN1_OER_X696_H
#define LIBASN1_OER_X696_H

#include "asn1_alphabet.h"
#include "asn1common.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- length determinant ---- */

/* Short form up to 127, else 0x80 | N and the length in the fewest N octets. Returns the
 * octets written, 0 when refused. */
ASN1_API uint32_t oer_put_length_determinant(ASN1_Stream *s, uint32_t length, ASN1_Refusal *why);
/* Reads a definite form into *length (may be null); returns the octets read. The
 * indefinite 80, a long form whose value does not fit 32 bits, and (unless lenient) a
 * long form below 128 are refused. Only the determinant's own octets are looked at: the
 * operations that read what follows it check that the length stays within the bound
 * buffer. */
ASN1_API uint32_t oer_get_length_determinant(ASN1_Stream *s, uint32_t *length, ASN1_Refusal *why);

/* ---- INTEGER ---- */

/* Constrained lb..ub: the value itself (not an offset) in 1, 2, 4 or 8 octets, the fewest
 * that hold the range; unsigned when lb >= 0, two's complement otherwise (X.696 10.2,
 * 10.3). Every range of 64-bit bounds fits one of these sizes. Refused when lb > ub or
 * value is outside lb..ub; the reader refuses a decoded value outside them. */
ASN1_API ASN1_Refusal oer_put_int(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub);
ASN1_API int64_t oer_get_int(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_uint(ASN1_Stream *s, uint64_t value, uint64_t lb, uint64_t ub);
ASN1_API uint64_t oer_get_uint(ASN1_Stream *s, uint64_t lb, uint64_t ub, ASN1_Refusal *why);

/* Semi-constrained lb..MAX: a length determinant, then the value in the fewest octets,
 * unsigned when lb >= 0, two's complement otherwise (X.696 10.4). Refused when
 * value < lb. The readers refuse a length of 0, a value in more octets than the fewest,
 * a value that does not fit the result type, and a value below lb. */
ASN1_API ASN1_Refusal oer_put_semi_int(ASN1_Stream *s, int64_t value, int64_t lb);
ASN1_API int64_t oer_get_semi_int(ASN1_Stream *s, int64_t lb, ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_semi_uint(ASN1_Stream *s, uint64_t value, uint64_t lb);
ASN1_API uint64_t oer_get_semi_uint(ASN1_Stream *s, uint64_t lb, ASN1_Refusal *why);

/* Unconstrained: a length determinant, then two's complement in the fewest octets. The
 * reader refuses a length of 0, more octets than the fewest, and a value that does not
 * fit 64 bits. */
ASN1_API ASN1_Refusal oer_put_unconstrained_int(ASN1_Stream *s, int64_t value);
ASN1_API int64_t oer_get_unconstrained_int(ASN1_Stream *s, ASN1_Refusal *why);

/* Extensible constraint (lb..ub, ...): not OER-visible (X.696 8.2.2), so this is the
 * unconstrained form; the writer accepts any value and the reader returns any value
 * (one outside lb..ub is an extension value). lb and ub are not used. */
ASN1_API ASN1_Refusal oer_put_int_ext(ASN1_Stream *s, int64_t value, int64_t lb, int64_t ub);
ASN1_API int64_t oer_get_int_ext(ASN1_Stream *s, int64_t lb, int64_t ub, ASN1_Refusal *why);

/* ---- BOOLEAN, ENUMERATED, NULL ---- */

/* One octet: FF for TRUE (any nonzero `value`), 00 for FALSE. The reader takes any
 * nonzero octet as TRUE and returns 1. */
ASN1_API ASN1_Refusal oer_put_boolean(ASN1_Stream *s, uint32_t value);
ASN1_API uint32_t oer_get_boolean(ASN1_Stream *s, ASN1_Refusal *why);

/* ENUMERATED by its numeric value (extensible or not): one octet for 0..127, else
 * 0x80 | N and the value in two's complement in the fewest N octets (X.696 11). The
 * reader refuses 80, a long form of more octets than the fewest or above 8, and a long
 * form for 0..127. Whether the value is one of the type's is the caller's check. */
ASN1_API ASN1_Refusal oer_put_enumerated(ASN1_Stream *s, int64_t value);
ASN1_API int64_t oer_get_enumerated(ASN1_Stream *s, ASN1_Refusal *why);

/* NULL takes no octets: there is nothing to call. */

/* ---- BIT STRING, OCTET STRING ---- */

/* Bit string of `nbits` bits from `bits` (first bit in the most significant bit of
 * bits[0]). Fixed size (lb == ub, not extensible): the bits from the top of the first
 * octet, 0 bits to a whole octet. Otherwise: a length determinant (the octets after it),
 * an octet holding the count of unused bits (0..7), then the bits padded with 0. */
ASN1_API ASN1_Refusal oer_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                                         uint32_t ext);
/* Reads a bit string into `bits` (room for `room` bits); returns its size in bits. The
 * bits after the last one in the last octet are cleared. Refused: a size above `room`
 * or outside a constraint that is not extensible, an unused-bits count above 7 (or above
 * 0 for an empty string), nonzero padding bits. */
ASN1_API uint32_t oer_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room, uint32_t lb, uint32_t ub,
                                     uint32_t ext, ASN1_Refusal *why);

/* Octet string: fixed size (lb == ub, not extensible) without a length, otherwise a
 * length determinant and the octets. The writer refuses a length outside a constraint
 * that is not extensible; the reader takes room for `room` octets and refuses a length
 * above it, outside such a constraint, or past the bound buffer. Returns the length. */
ASN1_API ASN1_Refusal oer_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb,
                                           uint32_t ub, uint32_t ext);
ASN1_API uint32_t oer_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, uint32_t lb, uint32_t ub,
                                       uint32_t ext, ASN1_Refusal *why);

/* ---- character strings ---- */

/* The known-multiplier types: IA5String (codes 0..127), VisibleString (32..126),
 * NumericString (space and digits), PrintableString (A-Z a-z 0-9 space '()+,-./:=?), one
 * octet a character (char); BMPString (0..65535), two octets a character (uint16_t);
 * UniversalString (0..2^32-1), four octets a character (uint32_t). On the wire each
 * character is its code in that many octets, big-endian; a fixed size (lb == ub, not
 * extensible) without a length, otherwise a length determinant of the octets (not the
 * characters). Sizes, `len` and `room` count characters; readers return the number read
 * (no terminating 0 added). The alphabet is only checked: a character outside it is
 * refused by the writer (ASN1_CONSTRAINT) and by the reader (ASN1_MALFORMED: no writer of
 * the type sends it), as are octets that are not a whole number of characters. */
ASN1_API ASN1_Refusal oer_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                         uint32_t ext);
ASN1_API uint32_t oer_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                                     ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                             uint32_t ext);
ASN1_API uint32_t oer_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                         uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                             uint32_t ext);
ASN1_API uint32_t oer_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                         uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_printable_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb,
                                               uint32_t ub, uint32_t ext);
ASN1_API uint32_t oer_get_printable_string(ASN1_Stream *s, char *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                           uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_bmp_string(ASN1_Stream *s, const uint16_t *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                         uint32_t ext);
ASN1_API uint32_t oer_get_bmp_string(ASN1_Stream *s, uint16_t *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                     uint32_t ext, ASN1_Refusal *why);
ASN1_API ASN1_Refusal oer_put_universal_string(ASN1_Stream *s, const uint32_t *chars, uint32_t len, uint32_t lb,
                                               uint32_t ub, uint32_t ext);
ASN1_API uint32_t oer_get_universal_string(ASN1_Stream *s, uint32_t *chars, uint32_t room, uint32_t lb, uint32_t ub,
                                           uint32_t ext, ASN1_Refusal *why);
/* Any of them on an alphabet record (asn1_alphabet.h): one of the asn1_alphabet_* constants,
 * or a FROM constraint on one made by asn1_alphabet_from. `chars` holds a->width octets a
 * character (unsigned char, uint16_t or uint32_t); the rules are those above. A null `a`,
 * or a width other than 1, 2 or 4, is ASN1_ARGUMENT. */
ASN1_API ASN1_Refusal oer_put_chars(ASN1_Stream *s, const ASN1_Alphabet *a, const void *chars, uint32_t len,
                                    uint32_t lb, uint32_t ub, uint32_t ext);
ASN1_API uint32_t oer_get_chars(ASN1_Stream *s, const ASN1_Alphabet *a, void *chars, uint32_t room, uint32_t lb,
                                uint32_t ub, uint32_t ext, ASN1_Refusal *why);
/* UTF8String: always a length determinant in octets, then the octets (not checked). */
ASN1_API ASN1_Refusal oer_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len);
ASN1_API uint32_t oer_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room, ASN1_Refusal *why);

/* ---- SEQUENCE and SET ---- */

/* The preamble: when `ext`, the extension bit (`extended`), then `noptional` presence bits
 * from `presence` (first in the most significant bit of presence[0]), 0 bits to a whole
 * octet. No octet at all when there is no bit. */
ASN1_API ASN1_Refusal oer_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                                       uint32_t noptional);
/* Reads it into `presence` (ceil(noptional / 8) octets, bits after the last cleared);
 * returns the extension bit (0 when not `ext`). Nonzero padding is refused. */
ASN1_API uint32_t oer_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional,
                                   ASN1_Refusal *why);

/* The extension-addition bitmap, after the root components when the extension bit is 1:
 * a length determinant, the unused-bits octet, one bit per addition from `present`
 * (X.696 16.4). Each present addition then follows as an open type. Refused for n = 0. */
ASN1_API ASN1_Refusal oer_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n);
/* Reads it into `present` (room for `room` bits); returns the count n (unknown additions
 * are skipped with oer_get_open_type). Refused when n is 0 or exceeds `room`. */
ASN1_API uint32_t oer_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room, ASN1_Refusal *why);

/* ---- SEQUENCE OF and SET OF ---- */

/* The quantity field: a length determinant, then the count unsigned in that many octets
 * (the fewest, at least one). Present whatever the size constraint (X.696 17). */
ASN1_API ASN1_Refusal oer_put_count(ASN1_Stream *s, uint32_t n);
/* Reads it; a count of 0 octets, in more octets than the fewest, or that does not fit 32
 * bits is refused. The count is not checked against the bound buffer (components may
 * take no octet); the caller bounds its loop. */
ASN1_API uint32_t oer_get_count(ASN1_Stream *s, ASN1_Refusal *why);

/* ---- CHOICE ---- */

/* Tag classes of a CHOICE alternative's tag. */
#define ASN1_TAG_UNIVERSAL 0u
#define ASN1_TAG_APPLICATION 1u
#define ASN1_TAG_CONTEXT 2u
#define ASN1_TAG_PRIVATE 3u

/* The tag of the chosen alternative: the class in the top two bits of the first octet,
 * the number in its other six (0..62), or 111111 and the number in base 128 in the fewest
 * octets (X.696 8.7). With automatic tags alternative i has the context tag [i]. An
 * extension alternative's value follows as an open type. A class above 3 is refused. */
ASN1_API ASN1_Refusal oer_put_choice_tag(ASN1_Stream *s, uint32_t tag_class, uint32_t number);
/* Reads a tag; stores the class in *tag_class (may be null) and returns the number. A long
 * form with a number below 63, a leading 80 octet or a number above 32 bits is refused. */
ASN1_API uint32_t oer_get_choice_tag(ASN1_Stream *s, uint32_t *tag_class, ASN1_Refusal *why);

/* ---- open types ---- */

/* Writes the octets written so far into `inner` (a second stream, from its start) as an
 * open type: a length determinant, then the octets. Refused when `inner` has its error
 * set (a nested encoding that lost a write). */
ASN1_API ASN1_Refusal oer_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner);
/* The same from `len` octets. */
ASN1_API ASN1_Refusal oer_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len);
/* Reads an open type's length and moves the cursor past its octets (refused when they
 * run past the bound buffer). When `inner` is not null it is bound as a reading view of
 * exactly those octets, in place: buf = ptr = the first content octet, `max` = 8 * length
 * + 1, `align` 2, the rest 0, so every octet of the content can be read from it and
 * nothing past it. Returns the length in octets, also stored in *length (may be null);
 * 0 for an empty one too: `why` tells. On refusal `inner` and *length are untouched. */
ASN1_API uint32_t oer_get_open_type(ASN1_Stream *s, ASN1_Stream *inner, uint32_t *length, ASN1_Refusal *why);

/* ---- end of a complete encoding ---- */

/* Accepted when the cursor stands exactly at the end of the bound buffer (a message of L
 * octets bound with `max` = 8L + 1, read to its last octet); otherwise ASN1_MALFORMED
 * (octets left, or a cursor inside an octet), `error` set, nothing moved. */
ASN1_API ASN1_Refusal oer_get_end(ASN1_Stream *s);

#ifdef __cplusplus
}
#endif

#endif /* LIBASN1_OER_X696_H */
