// uper_bits.h - private helpers of the UPER bit primitives (encoder and decoder).
#ifndef LIBASN1_UPER_BITS_H
#define LIBASN1_UPER_BITS_H

#include "asn1_internal.h"

namespace asn1_detail {

// A transfer of `nbits` is accepted only while consumed + nbits stays below max.
inline bool uper_fits(const ASN1_Stream *s, uint64_t nbits) { return s->consumed + nbits < s->max; }

// Octets from the cursor octet to the end of the bound buffer (at least 1 on a stream
// that accepted a transfer, since consumed < max).
inline uint32_t uper_room(const ASN1_Stream *s) { return bound_octets(s) - (static_cast<uint32_t>(s->consumed) >> 3); }

inline void uper_advance(ASN1_Stream *s, uint32_t end_bit, uint32_t nbits) {
    s->ptr += end_bit >> 3;
    s->bit = static_cast<uint16_t>(end_bit & 7u);
    s->consumed = static_cast<uint16_t>(s->consumed + nbits);
}

}  // namespace asn1_detail

#endif  // LIBASN1_UPER_BITS_H
