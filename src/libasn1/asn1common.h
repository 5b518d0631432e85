/*
 * asn1common.h - records shared by the UPER and OER codecs, and the trace switch.
 *
 * Plain C99 header: usable from C and C++. All records are plain values owned by the
 * caller; the codec operations fill and read their fields.
 */
#ifndef LIBASN1_ASN1COMMON_H
#define LIBASN1_ASN1COMMON_H

#include <stdint.h>

/* Symbols of the public API; everything else in the library stays hidden. */
#if defined(_WIN32) && defined(LIBASN1_SHARED)
#  if defined(LIBASN1_BUILDING)
#    define ASN1_API __declspec(dllexport)
#  else
#    define ASN1_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__) || defined(__clang__)
#  define ASN1_API __attribute__((visibility("default")))
#else
#  define ASN1_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * A bound octet buffer with a cursor and bit counters.
 * `max` and `consumed` count bits; a transfer is accepted only while
 * `consumed` + its size stays strictly below `max`. The bound buffer, the octets that can
 * hold an accepted bit, is the first ceil((`max` - 1) / 8) octets of `buf`: no operation
 * touches an octet past it. So bind an N-octet buffer with `max` = 8N + 1, to write or read
 * every bit of its N octets and nothing past them (N up to 8191; the C++ layer does this).
 */
typedef struct _asn1_stream {
    uint8_t *buf;      /* first octet of the bound buffer */
    uint8_t *ptr;      /* cursor octet: holds the next bit to write or read */
    uint8_t alloc;     /* 1 when the library allocated `buf` */
    uint8_t align;     /* 0 for UPER streams, 2 for OER streams; informational */
    uint8_t error;     /* 1 once any operation refused a transfer; sticky until rebinding */
    uint16_t bit;      /* offset 0..7 of the next bit in the cursor octet (0 = MSB) */
    uint16_t max;      /* bound, in bits */
    uint16_t consumed; /* bits written, read or skipped since binding */
} ASN1_Stream;

/*
 * A bit string of at most 64 bits, right-aligned: the first bit on the wire is
 * bit (`max` - 1) of `value`, the last one bit 0.
 */
typedef struct _asn1_bitstream {
    uint64_t value; /* the bits */
    uint16_t max;   /* number of bits */
} ASN1_BitStream;

/*
 * Preamble of a constructed value: optional-field bitmap, extension marker and
 * extension length. Optional field i is bit (`options` - 1 - i) of `value`.
 */
typedef struct _asn1_extension {
    uint64_t value;   /* presence bitmap (OER also keeps the marker as bit `options`) */
    uint8_t ellipses; /* nonzero: extension marker set / read as 1 */
    uint8_t options;  /* number of optional fields (bitmap width) */
    uint16_t length;  /* extension length, 0..32767; 0 when there is none */
} ASN1_Extension;

/*
 * Upper bound of a size constraint that has none (SIZE(lb..MAX), or no constraint), for
 * the standard-form operations of uper_x691.h and oer_x696.h.
 */
#define ASN1_UNBOUNDED 0xffffffffu

/*
 * Trace level, read by the codec operations at every trace point:
 * 0 silent, 2 basic and detailed lines, any other nonzero value basic lines only.
 * Lines go to standard output. Process-wide and unsynchronised: set it before other
 * threads run codec operations.
 */
extern ASN1_API uint8_t _asn1_debug_on_;

/* Sets the trace level; every value is accepted as it is. */
ASN1_API void asn1_set_debug(uint8_t flag);

/*
 * Why a standard-form operation (uper_x691.h, oer_x696.h) refused: its writers return it,
 * its readers store it through their last argument (which may be NULL). The record's
 * `error` is set on every refusal as before; these say why.
 */
typedef enum ASN1_Refusal {
    ASN1_ACCEPTED = 0,    /* nothing refused */
    ASN1_OUT_OF_ROOM = 1, /* the transfer would pass the bound (a truncated message) */
    ASN1_CONSTRAINT = 2,  /* a value, length or index outside its constraint */
    ASN1_MALFORMED = 3,   /* an encoding no writer of the form produces */
    ASN1_ARGUMENT = 4     /* a request that cannot be met whatever the octets */
} ASN1_Refusal;

/* A short English text for `r` ("out of room", ...); never NULL. */
ASN1_API const char *asn1_refusal_text(ASN1_Refusal r);

/*
 * Lenient reading: when nonzero, the standard-form readers also accept the non-minimal
 * forms that some deployed encoders write (a leading 00 octet, or a repeated sign octet, of
 * a semi-constrained or unconstrained whole number; the two-octet UPER length form, or an
 * OER long-form length, of a length below 128). 0 (the default) accepts the canonical
 * forms only. Read when an operation starts; process-wide and unsynchronised, as the trace
 * level.
 */
extern ASN1_API uint8_t _asn1_lenient_;

/* Sets lenient reading on (nonzero) or off (0). */
ASN1_API void asn1_set_lenient(uint8_t on);

#ifdef __cplusplus
}
#endif

#endif /* LIBASN1_ASN1COMMON_H */
