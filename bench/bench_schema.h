// bench_schema.h - the three message shapes of asn1_bench_schema as plain structs (the
// module is messages.asn1), and the peer entry points of bench_asn1c.cpp.
#ifndef LIBASN1_BENCH_SCHEMA_H
#define LIBASN1_BENCH_SCHEMA_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bench {

// Sample ::= SEQUENCE { a (0..255), b (-1000..1000), c (0..65535), d (0..4095),
//                       e (-2^31..2^31-1), f (1..7), g BOOLEAN }
// 83 bits in UPER (11 octets), 13 octets in OER.
struct Sample {
    int64_t a, b, c, d, e, f;
    bool g;
    bool operator==(const Sample &) const = default;
};

// Record ::= SEQUENCE { id (0..65535), kind ENUMERATED (5 items), flags BIT STRING
//                       (SIZE (16)), payload OCTET STRING (SIZE (0..64)),
//                       seqno (0..65535) OPTIONAL, level (-100..100) OPTIONAL,
//                       label OCTET STRING (SIZE (4)) OPTIONAL, ... }
struct Record {
    uint32_t id;
    uint32_t kind;  // 0..4
    uint8_t flags[2];
    uint32_t payload_len;
    uint8_t payload[64];
    bool has_seqno, has_level, has_label;
    uint32_t seqno;
    int32_t level;
    uint8_t label[4];

    // Equal in every field that is on the wire.
    bool operator==(const Record &o) const {
        return id == o.id && kind == o.kind && std::memcmp(flags, o.flags, 2) == 0 && payload_len == o.payload_len &&
               std::memcmp(payload, o.payload, payload_len) == 0 && has_seqno == o.has_seqno &&
               has_level == o.has_level && has_label == o.has_label && (!has_seqno || seqno == o.seqno) &&
               (!has_level || level == o.level) && (!has_label || std::memcmp(label, o.label, 4) == 0);
    }
};

// Batch ::= SEQUENCE (SIZE (32)) OF Sample
constexpr uint32_t kBatch = 32;
struct Batch {
    Sample items[kBatch];
    bool operator==(const Batch &) const = default;
};

// The peer's generated code for the same module (UPER), in bench_asn1c.cpp when asn1c is
// installed. The encoders return the octets of the complete encoding (0 when refused);
// the decoders read `len` octets and return false when refused.
size_t peer_encode(const Sample &m, uint8_t *buf, size_t room);
size_t peer_encode(const Record &m, uint8_t *buf, size_t room);
size_t peer_encode(const Batch &m, uint8_t *buf, size_t room);
bool peer_decode(const uint8_t *buf, size_t len, Sample &m);
bool peer_decode(const uint8_t *buf, size_t len, Record &m);
bool peer_decode(const uint8_t *buf, size_t len, Batch &m);

}  // namespace bench

#endif  // LIBASN1_BENCH_SCHEMA_H
