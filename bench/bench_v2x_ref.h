// bench_v2x_ref.h - the inline reference of V2xMessage in UPER: the bits of the v2x module
// (tests/data/v2x/V2xMessages.asn) written and read with the register kernels of
// bench_kernels.h, every width a constant, straight from and into the generated C structs.
//
// What makes it the limit of the machine rather than a codec: no constraint is checked on
// encoding, no refusal is explained, and the reader checks only what keeps it inside its
// buffers: a list count or a string length against the capacity of the struct it fills,
// and the bit position against the end of the input before each part whose size the input
// decides (a list element, a string, an open type) and at the end. Between two such checks
// it reads at most a few hundred bits, so its input carries kRefSlack octets of slack.
//
// The functions are templates over the structs, so they need the member names of the
// generated layout (docs/generated-code.md) and nothing else of the generated header.
#ifndef LIBASN1_BENCH_V2X_REF_H
#define LIBASN1_BENCH_V2X_REF_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bench_kernels.h"

namespace bench::v2x {

#define V2X_INLINE [[gnu::always_inline]] inline

// Octets a reader may touch past the bits it was given (and a writer past the bits it writes).
constexpr uint32_t kRefSlack = 64;

// ---- writing ------------------------------------------------------------------------------

// A length determinant of up to 16383 (all the module's capacities are below that).
V2X_INLINE void put_length(BitWriter &w, uint32_t n) {
    if (n < 128)
        w.put(n, 8);
    else
        w.put(0x8000u | n, 16);
}

// IA5 characters, 7 bits each, eight to a 56-bit field and the rest in one field.
V2X_INLINE void put_ia5(BitWriter &w, const char *s, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t v = 0;
        for (uint32_t k = 0; k < 8; ++k) v = (v << 7) | (static_cast<uint8_t>(s[i + k]) & 0x7fu);
        w.put(v, 56);
    }
    if (i == n) return;
    uint64_t v = 0;
    for (uint32_t k = i; k < n; ++k) v = (v << 7) | (static_cast<uint8_t>(s[k]) & 0x7fu);
    w.put(v, 7 * (n - i));
}

// `n` octets of an array of at least 8: seven to a 56-bit field, the rest in one field
// (taken from the last 8 octets of the run, or the first 8 of the array).
V2X_INLINE void put_octets(BitWriter &w, const void *from, uint32_t n) {
    const uint8_t *p = static_cast<const uint8_t *>(from);
    uint32_t i = 0;
    for (; i + 7 <= n; i += 7) w.put(load64(p + i) >> 8, 56);
    const uint32_t r = n - i;
    if (r == 0) return;
    const uint64_t v = n >= 8 ? load64(p + n - 8) : load64(p) >> (64 - 8 * n);
    w.put(v & ((UINT64_C(1) << (8 * r)) - 1), 8 * r);
}

// ENUMERATED: the root items' indices (ext bit 0 and the index in one field), or an
// extension item (ext bit 1 and its index as a normally small number, 0x80 | index).
V2X_INLINE void put_message_id(BitWriter &w, uint32_t v) {
    if (v >= 1 && v <= 4)
        w.put(v - 1, 3);
    else
        w.put(0x80u, 8);  // roadWorks(5)
}
V2X_INLINE void put_role(BitWriter &w, uint32_t v) {
    if (v <= 7)
        w.put(v, 4);
    else
        w.put(0x80u | (v - 8), 8);  // agriculture(8), commercial(9)
}
V2X_INLINE void put_phase(BitWriter &w, uint32_t v) {
    if (v <= 5)
        w.put(v, 4);
    else
        w.put(0x80u, 8);  // flashingStop(6)
}
V2X_INLINE void put_cause(BitWriter &w, uint32_t v) {
    switch (v) {
        case 0:
        case 1:
        case 2:
        case 3:
            w.put(v, 4);
            return;
        case 6:
            w.put(4, 4);
            return;
        case 14:
            w.put(5, 4);
            return;
        case 94:
            w.put(6, 4);
            return;
        default:
            w.put(0x80u, 8);
            return;  // animalOnRoad(11)
    }
}

V2X_INLINE void put_position(BitWriter &w, const auto &p) {
    // ext bit 0, presence of elevation, latitude (31 bits) in one field
    w.put((static_cast<uint64_t>(p.has_elevation) << 31) | (static_cast<uint32_t>(p.latitude) + 900000000u), 33);
    w.put(static_cast<uint32_t>(p.longitude) + 1799999999u, 32);
    if (p.has_elevation) w.put(static_cast<uint32_t>(p.elevation + 4096), 16);
}

V2X_INLINE void put_regional(BitWriter &w, const auto &list) {
    w.put(list.count - 1, 2);
    for (uint32_t i = 0; i < list.count; ++i) {
        const auto &e = list.items[i];
        w.put(e.regionId, 8);
        put_length(w, e.regExtValue.count);
        put_octets(w, e.regExtValue.data, e.regExtValue.count);
    }
}

V2X_INLINE void put_points(BitWriter &w, const auto &pts) {
    w.put(pts.count - 1, 6);
    for (uint32_t i = 0; i < pts.count; ++i) {
        const auto &p = pts.items[i];
        // ext bit 0, two presence bits, deltaLat and deltaLon (18 bits each)
        w.put((static_cast<uint64_t>(p.has_deltaTime) << 37) | (static_cast<uint64_t>(p.has_regional) << 36) |
                  (static_cast<uint64_t>(static_cast<uint32_t>(p.deltaLat + 131072)) << 18) |
                  static_cast<uint32_t>(p.deltaLon + 131072),
              39);
        if (p.has_deltaTime) w.put(static_cast<uint32_t>(p.deltaTime + 32768), 16);
        if (p.has_regional) put_regional(w, p.regional);
    }
}

V2X_INLINE uint32_t top9(const uint8_t *b) { return (static_cast<uint32_t>(b[0]) << 1) | (b[1] >> 7); }

// An open type (the roadWorks alternative) written in place: an 8-bit length is left
// blank, the contents follow and are padded to whole octets, then the length is ORed into
// the blank; 128 octets or more need a 16-bit length, and the contents move one octet on.
template <class Body>
V2X_INLINE void put_open(BitWriter &w, Body body) {
    uint8_t *const base = w.p;
    const uint32_t at = w.n;  // the length starts at bit `at` of base[0]
    w.put(0, 8);
    body(w);
    const uint64_t bits = 8 * static_cast<uint64_t>(w.p - (base + 1)) + w.n - at;
    const uint32_t octets = static_cast<uint32_t>((bits + 7) / 8);
    if (const uint32_t pad = 8 * octets - static_cast<uint32_t>(bits); pad != 0) w.put(0, pad);
    if (octets < 128) {
        base[0] = static_cast<uint8_t>(base[0] | (octets >> at));
        if (at != 0) base[1] = static_cast<uint8_t>(base[1] | (octets << (8 - at)));
        return;
    }
    std::memmove(base + 2, base + 1, static_cast<size_t>(w.p - base));
    w.p += 1;
    const uint32_t head = (0x8000u | octets) << (8 - at);  // 24 bits from the top of base[0]
    base[0] = static_cast<uint8_t>(base[0] | (head >> 16));
    base[1] = static_cast<uint8_t>(head >> 8);
    base[2] = static_cast<uint8_t>(base[2] | head);
}

V2X_INLINE bool awareness_group(const auto &a) { return a.has_odometer || a.has_trailerCount; }

V2X_INLINE void put_awareness(BitWriter &w, const auto &a) {
    const bool group = awareness_group(a), ext = group || a.has_driverName;
    const bool heading = a.heading != 28800, role = a.role != 0;
    w.put((uint32_t{ext} << 4) | (uint32_t{a.has_speed} << 3) | (uint32_t{heading} << 2) | (uint32_t{role} << 1) |
              uint32_t{a.has_lights},
          5);
    w.put(a.generationTime, 16);
    put_position(w, a.position);
    if (a.has_speed) {
        const bool conf = a.speed.confidence != 100;
        w.put((uint32_t{conf} << 13) | a.speed.value_, 14);
        if (conf) w.put(a.speed.confidence, 7);
    }
    if (heading) w.put(a.heading, 15);
    if (role) put_role(w, static_cast<uint32_t>(a.role));
    if (a.has_lights) w.put(top9(a.lights.bits), 9);
    if (!ext) return;
    // two additions (a count of 2 - 1 as a normally small number), then their presence bits
    w.put((1u << 2) | (uint32_t{group} << 1) | uint32_t{a.has_driverName}, 9);
    if (group) {
        // one octet (presence, trailerCount, padding) or five (with the 32-bit odometer)
        if (a.has_odometer) {
            w.put(5, 8);
            w.put((UINT64_C(1) << 39) | (static_cast<uint64_t>(a.odometer) << 7) | (uint64_t{a.trailerCount} << 4), 40);
        } else {
            w.put((1u << 8) | (uint32_t{a.trailerCount} << 4), 16);
        }
    }
    if (a.has_driverName) {
        const uint32_t n = a.driverName.count;
        put_length(w, n + (n < 128 ? 1 : 2));
        put_length(w, n);
        put_octets(w, a.driverName.data, n);
    }
}

V2X_INLINE void put_hazard(BitWriter &w, const auto &h) {
    const bool sub = h.subCause != 0, validity = h.validity != 600;
    w.put((uint32_t{sub} << 3) | (uint32_t{validity} << 2) | (uint32_t{h.has_trace} << 1) | uint32_t{h.has_description},
          5);
    w.put(h.eventId, 32);
    put_cause(w, static_cast<uint32_t>(h.cause));
    if (sub) w.put(h.subCause, 8);
    put_position(w, h.eventPosition);
    w.put(h.detectionTime, 16);
    if (validity) w.put(h.validity, 17);
    if (h.has_trace) put_points(w, h.trace);
    if (h.has_description) {
        w.put(h.description.count, 7);
        put_ia5(w, h.description.data, h.description.count);
    }
}

V2X_INLINE void put_path(BitWriter &w, const auto &p) {
    w.put(uint32_t{p.has_distance}, 2);
    put_position(w, p.origin);
    put_points(w, p.points);
    if (p.has_distance) w.put(p.distance, 32);
}

V2X_INLINE void put_signal(BitWriter &w, const auto &s) {
    w.put(uint32_t{s.has_name}, 2);
    w.put((static_cast<uint64_t>(s.intersectionId) << 23) | (static_cast<uint64_t>(s.revision) << 16) |
              (uint32_t{s.status.bits[0]} << 8) | s.status.bits[1],
          39);
    w.put(s.groups.count - 1, 4);
    for (uint32_t i = 0; i < s.groups.count; ++i) {
        const auto &g = s.groups.items[i];
        w.put((uint32_t{g.has_minEnd} << 10) | (uint32_t{g.has_maxEnd} << 9) | (uint32_t{g.has_regional} << 8) |
                  g.groupId,
              12);
        put_phase(w, static_cast<uint32_t>(g.phase));
        if (g.has_minEnd) w.put(g.minEnd, 16);
        if (g.has_maxEnd) w.put(g.maxEnd, 16);
        if (g.has_regional) put_regional(w, g.regional);
    }
    if (s.has_name) {
        w.put(s.name.count - 1, 6);
        put_ia5(w, s.name.data, s.name.count);
    }
}

V2X_INLINE void put_road_works(BitWriter &w, const auto &r) {
    const uint32_t lanes = r.closedLanes.bits[0] >> 4;
    w.put((uint32_t{r.has_speedLimit} << 2) | (uint32_t{lanes != 0} << 1) | uint32_t{r.has_note}, 4);
    put_points(w, r.zone);
    if (r.has_speedLimit) w.put(r.speedLimit, 8);
    if (lanes != 0) w.put(lanes, 4);
    if (r.has_note) {
        put_length(w, r.note.count);
        put_octets(w, r.note.data, r.note.count);
    }
}

// Writes `m` at `out` (kRefSlack octets of slack after the message) and returns its octets.
template <class Msg, class Body>
uint32_t encode_v2x(const Msg &m, uint8_t *out, Body tags) {
    BitWriter w(out);
    const auto &h = m.header;
    w.put(h.protocolVersion, 8);
    put_message_id(w, static_cast<uint32_t>(h.messageId));
    w.put(h.stationId, 32);
    const auto &b = m.body;
    if (b.choice == tags.awareness) {
        w.put(0, 3);
        put_awareness(w, b.value.awareness);
    } else if (b.choice == tags.hazard) {
        w.put(1, 3);
        put_hazard(w, b.value.hazard);
    } else if (b.choice == tags.path) {
        w.put(2, 3);
        put_path(w, b.value.path);
    } else if (b.choice == tags.signal) {
        w.put(3, 3);
        put_signal(w, b.value.signal);
    } else {
        w.put(0x80u, 8);  // roadWorks, the first extension alternative, in an open type
        put_open(w, [&](BitWriter &s) { put_road_works(s, b.value.roadWorks); });
    }
    return static_cast<uint32_t>((w.bits(out) + 7) / 8);
}

// ---- reading ------------------------------------------------------------------------------

struct Reader {
    BitReader r;
    uint64_t end;  // bits of the input

    V2X_INLINE uint64_t get(uint32_t w) { return r.get(w); }
    // Whether `bits` more bits are inside the input.
    V2X_INLINE bool room(uint64_t bits) const { return r.pos + bits <= end; }
};

// A length determinant below 16384; false for the fragmented form.
V2X_INLINE bool get_length(Reader &r, uint32_t &n) {
    const uint32_t first = static_cast<uint32_t>(r.get(8));
    if (first < 128) {
        n = first;
        return true;
    }
    if (first >= 192) return false;
    n = ((first & 0x3fu) << 8) | static_cast<uint32_t>(r.get(8));
    return true;
}

V2X_INLINE void get_ia5(Reader &r, char *s, uint32_t n) {
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t v = r.get(56);
        for (uint32_t k = 0; k < 8; ++k) s[i + k] = static_cast<char>((v >> (49 - 7 * k)) & 0x7fu);
    }
    if (i == n) return;
    const uint32_t rest = n - i;
    const uint64_t v = r.get(7 * rest);
    for (uint32_t k = 0; k < rest; ++k) s[i + k] = static_cast<char>((v >> (7 * (rest - 1 - k))) & 0x7fu);
}

// `n` octets: seven from each 56-bit field, the rest from one field.
V2X_INLINE void get_octets(Reader &r, void *to, uint32_t n) {
    uint8_t *d = static_cast<uint8_t *>(to);
    uint32_t i = 0;
    for (; i + 7 <= n; i += 7) {
        const uint64_t v = __builtin_bswap64(r.get(56) << 8);
        std::memcpy(d + i, &v, 7);
    }
    const uint32_t rest = n - i;
    if (rest == 0) return;
    const uint64_t v = r.get(8 * rest);
    for (uint32_t k = 0; k < rest; ++k) d[i + k] = static_cast<uint8_t>(v >> (8 * (rest - 1 - k)));
}

// ENUMERATED: root index or extension index to the item's value.
V2X_INLINE uint32_t get_enum(Reader &r, uint32_t root_bits, uint32_t ext_first) {
    if (r.get(1) == 0) return static_cast<uint32_t>(r.get(root_bits));
    return ext_first + static_cast<uint32_t>(r.get(7));
}

V2X_INLINE uint32_t get_cause(Reader &r) {
    static constexpr uint8_t kRoot[8] = {0, 1, 2, 3, 6, 14, 94, 94};
    if (r.get(1) == 0) return kRoot[r.get(3)];
    r.get(7);
    return 11;  // animalOnRoad
}

V2X_INLINE bool get_regional(Reader &r, auto &list) {
    list.count = static_cast<uint32_t>(r.get(2)) + 1;
    for (uint32_t i = 0; i < list.count; ++i) {
        auto &e = list.items[i];
        if (!r.room(24)) return false;
        e.regionId = static_cast<uint8_t>(r.get(8));
        uint32_t n;
        if (!get_length(r, n) || n > sizeof e.regExtValue.data || !r.room(8 * n)) return false;
        e.regExtValue.count = n;
        get_octets(r, e.regExtValue.data, n);
    }
    return true;
}

// The extension additions of a type with `known` of them: their presence bits; `each`
// reads addition i (an open type of `octets` at the reader) and returns false to refuse.
template <class Each>
V2X_INLINE bool get_additions(Reader &r, uint32_t known, Each each) {
    const uint32_t head = static_cast<uint32_t>(r.get(7));
    if (head >= 64) return false;
    const uint32_t n = head + 1;
    const uint64_t present = r.get(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (((present >> (n - 1 - i)) & 1) == 0) continue;
        uint32_t octets;
        if (!r.room(16) || !get_length(r, octets) || !r.room(8 * uint64_t{octets})) return false;
        const uint64_t next = r.r.pos + 8 * uint64_t{octets};
        if (i < known && !each(i, octets)) return false;
        r.r.pos = next;
    }
    return true;
}

// The additions of a type that defines none (none to keep).
V2X_INLINE bool skip_additions(Reader &r) {
    return get_additions(r, 0, [](uint32_t, uint32_t) { return true; });
}

V2X_INLINE bool get_position(Reader &r, auto &p) {
    const uint64_t head = r.get(33);
    p.has_elevation = ((head >> 31) & 1) != 0;
    p.latitude = static_cast<int32_t>(static_cast<uint32_t>(head & 0x7fffffffu) - 900000000u);
    p.longitude = static_cast<int32_t>(static_cast<uint32_t>(r.get(32)) - 1799999999u);
    if (p.has_elevation) p.elevation = static_cast<decltype(p.elevation)>(static_cast<int32_t>(r.get(16)) - 4096);
    p.unknown.size = 0;
    return (head >> 32) == 0 || skip_additions(r);
}

V2X_INLINE bool get_points(Reader &r, auto &pts) {
    constexpr uint32_t cap = sizeof pts.items / sizeof pts.items[0];
    const uint32_t n = static_cast<uint32_t>(r.get(6)) + 1;
    if (n > cap) return false;
    pts.count = n;
    for (uint32_t i = 0; i < n; ++i) {
        auto &p = pts.items[i];
        if (!r.room(0)) return false;
        const uint64_t head = r.get(39);  // ext bit, two presence bits, deltaLat, deltaLon
        p.has_deltaTime = ((head >> 37) & 1) != 0;
        p.has_regional = ((head >> 36) & 1) != 0;
        p.deltaLat = static_cast<int32_t>((head >> 18) & 0x3ffffu) - 131072;
        p.deltaLon = static_cast<int32_t>(head & 0x3ffffu) - 131072;
        if (p.has_deltaTime) p.deltaTime = static_cast<int16_t>(static_cast<int32_t>(r.get(16)) - 32768);
        if (p.has_regional && !get_regional(r, p.regional)) return false;
        p.unknown.size = 0;
        if ((head >> 38) != 0 && !skip_additions(r)) return false;
    }
    return true;
}

V2X_INLINE bool get_awareness(Reader &r, auto &a) {
    const uint32_t pre = static_cast<uint32_t>(r.get(5));
    a.generationTime = static_cast<uint16_t>(r.get(16));
    if (!get_position(r, a.position)) return false;
    a.has_speed = (pre & 8) != 0;
    if (a.has_speed) {
        const uint32_t v = static_cast<uint32_t>(r.get(14));
        a.speed.value_ = static_cast<uint16_t>(v & 0x1fffu);
        a.speed.confidence = (v >> 13) != 0 ? static_cast<uint8_t>(r.get(7)) : uint8_t{100};
    }
    a.heading = (pre & 4) != 0 ? static_cast<uint16_t>(r.get(15)) : uint16_t{28800};
    a.role = static_cast<decltype(a.role)>((pre & 2) != 0 ? get_enum(r, 3, 8) : 0);
    a.has_lights = (pre & 1) != 0;
    if (a.has_lights) {
        const uint32_t v = static_cast<uint32_t>(r.get(9));
        a.lights.count = 9;
        a.lights.bits[0] = static_cast<uint8_t>(v >> 1);
        a.lights.bits[1] = static_cast<uint8_t>((v & 1) << 7);
    }
    a.has_odometer = a.has_trailerCount = a.has_driverName = false;
    a.unknown.size = 0;
    if ((pre & 16) == 0) return true;
    return get_additions(r, 2, [&](uint32_t i, uint32_t) {
        if (i == 0) {
            const uint32_t odo = static_cast<uint32_t>(r.get(1));
            a.has_trailerCount = true;
            a.has_odometer = odo != 0;
            if (a.has_odometer) a.odometer = static_cast<uint32_t>(r.get(32));
            a.trailerCount = static_cast<uint8_t>(r.get(3));
            return true;
        }
        uint32_t n;
        if (!get_length(r, n) || n > sizeof a.driverName.data || !r.room(8 * n)) return false;
        a.has_driverName = true;
        a.driverName.count = n;
        get_octets(r, a.driverName.data, n);
        return true;
    });
}

V2X_INLINE bool get_hazard(Reader &r, auto &h) {
    const uint32_t pre = static_cast<uint32_t>(r.get(5));
    h.eventId = static_cast<uint32_t>(r.get(32));
    h.cause = static_cast<decltype(h.cause)>(get_cause(r));
    h.subCause = (pre & 8) != 0 ? static_cast<uint8_t>(r.get(8)) : uint8_t{0};
    if (!get_position(r, h.eventPosition)) return false;
    h.detectionTime = static_cast<uint16_t>(r.get(16));
    h.validity = (pre & 4) != 0 ? static_cast<uint32_t>(r.get(17)) : 600u;
    h.has_trace = (pre & 2) != 0;
    if (h.has_trace && !get_points(r, h.trace)) return false;
    h.has_description = (pre & 1) != 0;
    if (h.has_description) {
        const uint32_t n = static_cast<uint32_t>(r.get(7));
        if (n > sizeof h.description.data || !r.room(7 * n)) return false;
        h.description.count = n;
        get_ia5(r, h.description.data, n);
    }
    h.unknown.size = 0;
    return (pre & 16) == 0 || skip_additions(r);
}

V2X_INLINE bool get_path(Reader &r, auto &p) {
    const uint32_t pre = static_cast<uint32_t>(r.get(2));
    if (!get_position(r, p.origin)) return false;
    if (!get_points(r, p.points)) return false;
    p.has_distance = (pre & 1) != 0;
    if (p.has_distance) p.distance = static_cast<uint32_t>(r.get(32));
    p.unknown.size = 0;
    return (pre & 2) == 0 || skip_additions(r);
}

V2X_INLINE bool get_signal(Reader &r, auto &s) {
    const uint32_t pre = static_cast<uint32_t>(r.get(2));
    const uint64_t head = r.get(43);  // intersectionId, revision, status, the count of groups
    s.intersectionId = static_cast<uint16_t>(head >> 27);
    s.revision = static_cast<uint8_t>((head >> 20) & 0x7fu);
    s.status.count = 16;
    s.status.bits[0] = static_cast<uint8_t>(head >> 12);
    s.status.bits[1] = static_cast<uint8_t>(head >> 4);
    s.groups.count = static_cast<uint32_t>(head & 0xfu) + 1;
    for (uint32_t i = 0; i < s.groups.count; ++i) {
        auto &g = s.groups.items[i];
        if (!r.room(0)) return false;
        const uint32_t gh = static_cast<uint32_t>(r.get(12));
        g.has_minEnd = (gh & 0x400u) != 0;
        g.has_maxEnd = (gh & 0x200u) != 0;
        g.has_regional = (gh & 0x100u) != 0;
        g.groupId = static_cast<uint8_t>(gh);
        g.phase = static_cast<decltype(g.phase)>(get_enum(r, 3, 6));
        if (g.has_minEnd) g.minEnd = static_cast<uint16_t>(r.get(16));
        if (g.has_maxEnd) g.maxEnd = static_cast<uint16_t>(r.get(16));
        if (g.has_regional && !get_regional(r, g.regional)) return false;
        g.unknown.size = 0;
        if ((gh & 0x800u) != 0 && !skip_additions(r)) return false;
    }
    s.has_name = (pre & 1) != 0;
    if (s.has_name) {
        const uint32_t n = static_cast<uint32_t>(r.get(6)) + 1;
        if (n > sizeof s.name.data || !r.room(7 * n)) return false;
        s.name.count = n;
        get_ia5(r, s.name.data, n);
    }
    s.unknown.size = 0;
    return (pre & 2) == 0 || skip_additions(r);
}

V2X_INLINE bool get_road_works(Reader &r, auto &w) {
    const uint32_t pre = static_cast<uint32_t>(r.get(4));
    if (!get_points(r, w.zone)) return false;
    w.has_speedLimit = (pre & 4) != 0;
    if (w.has_speedLimit) w.speedLimit = static_cast<uint8_t>(r.get(8));
    w.closedLanes.count = 4;
    w.closedLanes.bits[0] = (pre & 2) != 0 ? static_cast<uint8_t>(r.get(4) << 4) : uint8_t{0};
    w.has_note = (pre & 1) != 0;
    if (w.has_note) {
        uint32_t n;
        if (!r.room(16) || !get_length(r, n) || n > sizeof w.note.data || !r.room(8 * n)) return false;
        w.note.count = n;
        get_octets(r, w.note.data, n);
    }
    w.unknown.size = 0;
    return (pre & 8) == 0 || skip_additions(r);
}

// Reads a message of `len` octets at `in` (kRefSlack octets readable after them) into `m`.
template <class Msg, class Body>
bool decode_v2x(Msg &m, const uint8_t *in, uint32_t len, Body tags) {
    Reader r{BitReader(in), 8 * uint64_t{len}};
    auto &h = m.header;
    const uint64_t head = r.get(8 + 3);
    h.protocolVersion = static_cast<uint8_t>(head >> 3);
    if ((head & 4) == 0)
        h.messageId = static_cast<decltype(h.messageId)>((head & 3) + 1);
    else {
        r.r.pos -= 2;
        h.messageId = static_cast<decltype(h.messageId)>(5 + r.get(7));
    }
    h.stationId = static_cast<uint32_t>(r.get(32));
    auto &b = m.body;
    const uint32_t alt = static_cast<uint32_t>(r.get(3));
    bool ok;
    switch (alt) {
        case 0:
            b.choice = tags.awareness;
            ok = get_awareness(r, b.value.awareness);
            break;
        case 1:
            b.choice = tags.hazard;
            ok = get_hazard(r, b.value.hazard);
            break;
        case 2:
            b.choice = tags.path;
            ok = get_path(r, b.value.path);
            break;
        case 3:
            b.choice = tags.signal;
            ok = get_signal(r, b.value.signal);
            break;
        default: {
            // an extension alternative: roadWorks (index 0) in an open type
            r.r.pos -= 2;
            uint32_t octets;
            ok = r.get(7) == 0 && get_length(r, octets) && r.room(8 * uint64_t{octets});
            if (!ok) break;
            const uint64_t next = r.r.pos + 8 * uint64_t{octets};
            b.choice = tags.road_works;
            ok = get_road_works(r, b.value.roadWorks) && r.r.pos <= next;
            r.r.pos = next;
            break;
        }
    }
    return ok && r.r.pos <= r.end;
}

}  // namespace bench::v2x

#endif  // LIBASN1_BENCH_V2X_REF_H
