// bench_v2x.h - what the programs of the v2x benchmark share: the generated C structs of
// tests/data/v2x/V2xMessages.asn, the inline reference of their UPER bits, and (when asn1c
// is installed) the peer's encoder and decoder of the same messages.
#ifndef LIBASN1_BENCH_V2X_H
#define LIBASN1_BENCH_V2X_H

#include <cstddef>
#include <cstdint>

#include "V2xMessages.h"
#include "bench_v2x_ref.h"

namespace bench::v2x {

// asn1c's generated code (bench_asn1c_v2x.cpp): the octets written into `buf` (0 when
// refused), and whether the `len` octets at `buf` read back into `m`.
size_t peer_encode(const V2xMessages_V2xMessage &m, uint8_t *buf, size_t room);
bool peer_decode(const uint8_t *buf, size_t len, V2xMessages_V2xMessage &m);

}  // namespace bench::v2x

#endif  // LIBASN1_BENCH_V2X_H
