// The peer rows of asn1_bench_generated: V2xMessage through asn1c's generated code (built
// from asn1c's copy of tests/data/v2x/V2xMessages.asn into the build directory), the usual
// way of that code: an encoder from a record the caller builds, a decoder into a zeroed
// record whose contents it allocates and the caller releases afterwards. The values are
// copied from the generated C structs into asn1c's records and back, which is part of the
// time. Encoding builds asn1c's record in caller storage (no allocation of ours); what asn1c
// allocates itself is counted by the benchmark.
#include <cstring>
#include <type_traits>

#include "V2xMessage.h"
#include "V2xMessages.h"
#include "bench_v2x.h"

namespace bench::v2x {

namespace {

// ---- generated struct to asn1c's record, in caller storage ---------------------------------

constexpr uint32_t kPoints = 40, kRegional = 4, kGroups = 16;

// asn1c's records of the inline lists (nested structs in C++).
using PointRegional = std::remove_pointer_t<decltype(PathPoint_t::regional)>;
using GroupRegional = std::remove_pointer_t<decltype(SignalGroupState_t::regional)>;

// The list field of an asn1c record is an array of pointers to elements, so the elements and the
// pointers to them are kept side by side. After filling, ptrs[i] holds the address of items[i], so
// a filled store must stay where it is: a copy would still point into the old one.
struct RegionalStore {
    RegionalExtension_t items[kRegional];
    RegionalExtension_t *ptrs[kRegional];
};

// One path list for a whole message. Optional members of an asn1c record are pointers, so point i
// gets its own delta_time, list and regional slot for them to point at; sharing one slot would
// give every point the last value written.
struct PointsStore {
    PathPoint_t items[kPoints];
    PathPoint_t *ptrs[kPoints];
    long delta_time[kPoints];
    PointRegional lists[kPoints];
    RegionalStore regional[kPoints];
};

// Everything a V2xMessage record points at.
struct Store {
    // The body is a CHOICE, so a slot can serve several alternatives: elevation backs the position
    // of an awareness, hazard or path body, since none of them has more than one.
    long elevation;
    SpeedWithConfidence_t speed;
    long confidence, heading, validity, speed_limit;
    unsigned long distance, odometer;
    long trailer_count;
    // Holds either the lights of an awareness body or the closed lanes of a road works body, never
    // both in one message.
    BIT_STRING_t bits;
    // Shared by driverName, description, name and note, each of which belongs to a different
    // alternative.
    OCTET_STRING_t text;
    PathPoints_t trace;
    PointsStore points;
    SignalGroupState_t groups[kGroups];
    SignalGroupState_t *group_ptrs[kGroups];
    long min_end[kGroups], max_end[kGroups];
    GroupRegional group_lists[kGroups];
    RegionalStore group_regional[kGroups];
    // The octets behind the bit strings. The two in lights also carry the status of a signal body.
    uint8_t lights[2], lanes[1];
};

// Leaves t.elevation untouched when there is no elevation, so t must arrive zeroed for the null
// pointer to mean absent. The slot behind elevation has to live until the record is encoded.
void fill_position(const auto &p, Position_t &t, long *elevation) {
    t.latitude = p.latitude;
    t.longitude = p.longitude;
    if (p.has_elevation) {
        *elevation = p.elevation;
        t.elevation = elevation;
    }
}

// Builds an asn1c list whose elements live in s and whose octets still belong to g. Both must
// outlive the encoding, and g.count must not exceed kRegional, because the slots are indexed
// directly.
template <class List>
void fill_regional(const auto &g, List &list, RegionalStore &s) {
    for (uint32_t i = 0; i < g.count; ++i) {
        RegionalExtension_t &e = s.items[i];
        e = RegionalExtension_t{};
        e.regionId = g.items[i].regionId;
        // asn1c declares buf as a pointer to non-const octets, hence the cast. The extension's
        // octets are borrowed from the source message, not copied.
        e.regExtValue.buf = const_cast<uint8_t *>(g.items[i].regExtValue.data);
        e.regExtValue.size = static_cast<int>(g.items[i].regExtValue.count);
        s.ptrs[i] = &e;
    }
    // Clearing the whole list record first also resets the members not set below, which would
    // otherwise hold whatever the uninitialised Store contained.
    list = List{};
    list.list.array = s.ptrs;
    // In asn1c's lists size is the capacity of the pointer array and count the number in use. They
    // are equal here, as nothing is appended later.
    list.list.count = list.list.size = static_cast<int>(g.count);
}

// Serves the trace of a hazard, the points of a path and the zone of road works. g.count must not
// exceed kPoints. With three points of which only the second has a deltaTime, ptrs[0..2] are set
// and just items[1].deltaTime is non-null, pointing at delta_time[1].
void fill_points(const auto &g, PathPoints_t &t, PointsStore &s) {
    for (uint32_t i = 0; i < g.count; ++i) {
        const auto &p = g.items[i];
        PathPoint_t &q = s.items[i];
        // The store is not initialised as a whole, so each point is cleared before its members are
        // set. Without this an absent deltaTime or regional would be a stray pointer instead of
        // null.
        q = PathPoint_t{};
        q.deltaLat = p.deltaLat;
        q.deltaLon = p.deltaLon;
        if (p.has_deltaTime) {
            s.delta_time[i] = p.deltaTime;
            q.deltaTime = &s.delta_time[i];
        }
        if (p.has_regional) {
            fill_regional(p.regional, s.lists[i], s.regional[i]);
            q.regional = &s.lists[i];
        }
        s.ptrs[i] = &q;
    }
    t = PathPoints_t{};
    t.list.array = s.ptrs;
    t.list.count = t.list.size = static_cast<int>(g.count);
}

// Borrows the characters of str, with the length taken from count, so no terminating zero is
// needed. The result must not be handed to asn1c's freeing code.
void fill_text(const auto &str, OCTET_STRING_t &t) {
    t = OCTET_STRING_t{};
    t.buf = reinterpret_cast<uint8_t *>(const_cast<char *>(str.data));
    t.size = static_cast<int>(str.count);
}

// Expects t zeroed, because a component that is absent or equal to its default is expressed by
// leaving its pointer null. Each case sets present together with the matching union member; the
// two must agree, since asn1c reads the union by present. Afterwards t points into both s and m.
void fill(const V2xMessages_V2xMessage &m, V2xMessage_t &t, Store &s) {
    t.header.protocolVersion = m.header.protocolVersion;
    t.header.messageId = m.header.messageId;
    t.header.stationId = m.header.stationId;
    const auto &b = m.body;
    switch (b.choice) {
        case V2xMessages_MessageBody_CHOICE_awareness: {
            const auto &a = b.value.awareness;
            AwarenessContainer_t &q = t.body.choice.awareness;
            t.body.present = MessageBody_PR_awareness;
            q.generationTime = a.generationTime;
            fill_position(a.position, q.position, &s.elevation);
            if (a.has_speed) {
                s.speed = SpeedWithConfidence_t{};
                s.speed.value = a.speed.value_;
                // A confidence of 100 is the value that take supplies for a null pointer, so it is
                // left out. 95 would be stored in s.confidence and pointed at. Heading (28800) and
                // validity (600) follow the same rule, and the constants must stay the same in
                // both directions.
                if (a.speed.confidence != 100) {
                    s.confidence = a.speed.confidence;
                    s.speed.confidence = &s.confidence;
                }
                q.speed = &s.speed;
            }
            if (a.heading != 28800) {
                s.heading = a.heading;
                q.heading = &s.heading;
            }
            q.role = a.role;
            if (a.has_lights) {
                std::memcpy(s.lights, a.lights.bits, 2);
                // The third member is the number of unused bits at the end of the last octet: 2
                // octets less 7 bits leave the 9 bits of lights.
                s.bits = BIT_STRING_t{s.lights, 2, 7, {}};
                q.lights = &s.bits;
            }
            if (a.has_odometer) {
                s.odometer = a.odometer;
                q.odometer = &s.odometer;
            }
            // Presence is decided by awareness_group rather than by a flag tested here, while the
            // value comes from trailerCount. In the other direction take derives has_trailerCount
            // from the pointer.
            if (awareness_group(a)) {
                s.trailer_count = a.trailerCount;
                q.trailerCount = &s.trailer_count;
            }
            if (a.has_driverName) {
                fill_text(a.driverName, s.text);
                q.driverName = &s.text;
            }
            break;
        }
        case V2xMessages_MessageBody_CHOICE_hazard: {
            const auto &h = b.value.hazard;
            HazardContainer_t &q = t.body.choice.hazard;
            t.body.present = MessageBody_PR_hazard;
            q.eventId = h.eventId;
            q.cause = h.cause;
            q.subCause = h.subCause;
            fill_position(h.eventPosition, q.eventPosition, &s.elevation);
            q.detectionTime = h.detectionTime;
            if (h.validity != 600) {
                s.validity = h.validity;
                q.validity = &s.validity;
            }
            if (h.has_trace) {
                // The trace is optional, so its list record lives in s and q only points at it.
                // The points of a path and the zone of road works are embedded in their containers
                // and are filled in place.
                fill_points(h.trace, s.trace, s.points);
                q.trace = &s.trace;
            }
            if (h.has_description) {
                fill_text(h.description, s.text);
                q.description = &s.text;
            }
            break;
        }
        case V2xMessages_MessageBody_CHOICE_path: {
            const auto &p = b.value.path;
            PathContainer_t &q = t.body.choice.path;
            t.body.present = MessageBody_PR_path;
            fill_position(p.origin, q.origin, &s.elevation);
            fill_points(p.points, q.points, s.points);
            if (p.has_distance) {
                s.distance = p.distance;
                q.distance = &s.distance;
            }
            break;
        }
        case V2xMessages_MessageBody_CHOICE_signal: {
            const auto &g = b.value.signal;
            SignalStatusContainer_t &q = t.body.choice.signal;
            t.body.present = MessageBody_PR_signal;
            q.intersectionId = g.intersectionId;
            q.revision = g.revision;
            std::memcpy(s.lights, g.status.bits, 2);
            // All 16 bits of the two octets count, so none are unused. Unlike lights, this bit
            // string is a mandatory member held by value.
            q.status = BIT_STRING_t{s.lights, 2, 0, {}};
            for (uint32_t i = 0; i < g.groups.count; ++i) {
                const auto &x = g.groups.items[i];
                SignalGroupState_t &y = s.groups[i];
                // Clears the slot for the same reason as in fill_points: minEnd, maxEnd and
                // regional must be null unless set below.
                y = SignalGroupState_t{};
                y.groupId = x.groupId;
                y.phase = x.phase;
                if (x.has_minEnd) {
                    s.min_end[i] = x.minEnd;
                    y.minEnd = &s.min_end[i];
                }
                if (x.has_maxEnd) {
                    s.max_end[i] = x.maxEnd;
                    y.maxEnd = &s.max_end[i];
                }
                if (x.has_regional) {
                    fill_regional(x.regional, s.group_lists[i], s.group_regional[i]);
                    y.regional = &s.group_lists[i];
                }
                s.group_ptrs[i] = &y;
            }
            q.groups.list.array = s.group_ptrs;
            q.groups.list.count = q.groups.list.size = static_cast<int>(g.groups.count);
            if (g.has_name) {
                fill_text(g.name, s.text);
                q.name = &s.text;
            }
            break;
        }
        // Takes every selector the cases above do not name, so a new alternative in MessageBody
        // needs its own case before it, or it would be read as road works.
        default: {
            const auto &r = b.value.roadWorks;
            RoadWorksContainer_t &q = t.body.choice.roadWorks;
            t.body.present = MessageBody_PR_roadWorks;
            fill_points(r.zone, q.zone, s.points);
            if (r.has_speedLimit) {
                s.speed_limit = r.speedLimit;
                q.speedLimit = &s.speed_limit;
            }
            // Only the top four bits belong to the string. If they are all zero the component is
            // omitted, and take turns the missing pointer back into zero: 0x50 is sent, while 0x00
            // is not.
            if ((r.closedLanes.bits[0] & 0xf0u) != 0) {
                s.lanes[0] = r.closedLanes.bits[0];
                // One octet with 4 unused bits gives a string of 4 bits.
                s.bits = BIT_STRING_t{s.lanes, 1, 4, {}};
                q.closedLanes = &s.bits;
            }
            if (r.has_note) {
                fill_text(r.note, s.text);
                q.note = &s.text;
            }
            break;
        }
    }
}

// ---- asn1c's record to the generated struct ------------------------------------------------

bool take_position(const Position_t &t, auto &p) {
    // asn1c holds these integers as long, so they are narrowed to the widths of the generated
    // struct.
    p.latitude = static_cast<int32_t>(t.latitude);
    p.longitude = static_cast<int32_t>(t.longitude);
    // The destination may still hold an earlier message, as the timed decoders reuse theirs, so
    // each presence flag is written both ways and unknown.size is reset. A flag set only when a
    // member is present would keep its old value.
    p.has_elevation = t.elevation != nullptr;
    if (p.has_elevation) p.elevation = static_cast<decltype(p.elevation)>(*t.elevation);
    p.unknown.size = 0;
    // Nothing in a position is refused, which is why the callers in take ignore this result.
    return true;
}

// Copies the list into the fixed array of g and refuses a length outside 1 to kRegional. The
// checks come before the writes they guard, but a refusal at a later element leaves the earlier
// ones already copied.
template <class List>
bool take_regional(const List *t, auto &g) {
    // A negative count becomes a very large unsigned number and is refused by the upper limit.
    const uint32_t n = static_cast<uint32_t>(t->list.count);
    if (n < 1 || n > kRegional) return false;
    g.count = n;
    for (uint32_t i = 0; i < n; ++i) {
        const RegionalExtension_t &e = *t->list.array[i];
        auto &x = g.items[i];
        x.regionId = static_cast<uint8_t>(e.regionId);
        // The size is a signed int, so it is tested for a negative value before the cast to
        // size_t. The limit is the capacity of the destination array, in octets.
        if (e.regExtValue.size < 0 || static_cast<size_t>(e.regExtValue.size) > sizeof x.regExtValue.data) return false;
        x.regExtValue.count = static_cast<uint32_t>(e.regExtValue.size);
        std::memcpy(x.regExtValue.data, e.regExtValue.buf, x.regExtValue.count);
    }
    return true;
}

// Accepts 1 to kPoints points, so 0 and 41 are both refused before anything is written. A refusal
// from take_regional is passed on and fails the whole message.
bool take_points(const PathPoints_t &t, auto &g) {
    const uint32_t n = static_cast<uint32_t>(t.list.count);
    if (n < 1 || n > kPoints) return false;
    g.count = n;
    for (uint32_t i = 0; i < n; ++i) {
        const PathPoint_t &q = *t.list.array[i];
        auto &p = g.items[i];
        p.deltaLat = static_cast<int32_t>(q.deltaLat);
        p.deltaLon = static_cast<int32_t>(q.deltaLon);
        p.has_deltaTime = q.deltaTime != nullptr;
        if (p.has_deltaTime) p.deltaTime = static_cast<int16_t>(*q.deltaTime);
        p.has_regional = q.regional != nullptr;
        if (p.has_regional && !take_regional(q.regional, p.regional)) return false;
        p.unknown.size = 0;
    }
    return true;
}

// Copies the characters and their count. No terminating zero is added, so readers of s must go by
// count; a text that exactly fills data is accepted.
template <class Str>
bool take_text(const OCTET_STRING_t *t, Str &s) {
    if (t->size < 0 || static_cast<size_t>(t->size) > sizeof s.data) return false;
    s.count = static_cast<uint32_t>(t->size);
    std::memcpy(s.data, t->buf, s.count);
    return true;
}

// Copies values and octets, so m keeps no pointer into t and t can be released afterwards. When it
// returns false, m may be partly overwritten and should not be used.
bool take(const V2xMessage_t &t, V2xMessages_V2xMessage &m) {
    m.header.protocolVersion = static_cast<uint8_t>(t.header.protocolVersion);
    m.header.messageId = static_cast<decltype(m.header.messageId)>(t.header.messageId);
    m.header.stationId = static_cast<uint32_t>(t.header.stationId);
    auto &b = m.body;
    switch (t.body.present) {
        case MessageBody_PR_awareness: {
            const AwarenessContainer_t &q = t.body.choice.awareness;
            auto &a = b.value.awareness;
            b.choice = V2xMessages_MessageBody_CHOICE_awareness;
            a.generationTime = static_cast<uint16_t>(q.generationTime);
            take_position(q.position, a.position);
            a.has_speed = q.speed != nullptr;
            if (a.has_speed) {
                a.speed.value_ = static_cast<uint16_t>(q.speed->value);
                // A null pointer stands for the default, the counterpart of the test against 100
                // in fill.
                a.speed.confidence = static_cast<uint8_t>(q.speed->confidence ? *q.speed->confidence : 100);
            }
            a.heading = static_cast<uint16_t>(q.heading ? *q.heading : 28800);
            a.role = static_cast<decltype(a.role)>(q.role);
            a.has_lights = q.lights != nullptr;
            if (a.has_lights) {
                // Nine bits need two octets. Any other size is refused before the memcpy, which
                // reads exactly two.
                if (q.lights->size != 2) return false;
                a.lights.count = 9;
                std::memcpy(a.lights.bits, q.lights->buf, 2);
            }
            a.has_odometer = q.odometer != nullptr;
            if (a.has_odometer) a.odometer = static_cast<uint32_t>(*q.odometer);
            a.has_trailerCount = q.trailerCount != nullptr;
            if (a.has_trailerCount) a.trailerCount = static_cast<uint8_t>(*q.trailerCount);
            a.has_driverName = q.driverName != nullptr;
            if (a.has_driverName && !take_text(q.driverName, a.driverName)) return false;
            a.unknown.size = 0;
            return true;
        }
        case MessageBody_PR_hazard: {
            const HazardContainer_t &q = t.body.choice.hazard;
            auto &h = b.value.hazard;
            b.choice = V2xMessages_MessageBody_CHOICE_hazard;
            h.eventId = static_cast<uint32_t>(q.eventId);
            h.cause = static_cast<decltype(h.cause)>(q.cause);
            h.subCause = static_cast<uint8_t>(q.subCause);
            take_position(q.eventPosition, h.eventPosition);
            h.detectionTime = static_cast<uint16_t>(q.detectionTime);
            h.validity = static_cast<uint32_t>(q.validity ? *q.validity : 600);
            h.has_trace = q.trace != nullptr;
            if (h.has_trace && !take_points(*q.trace, h.trace)) return false;
            h.has_description = q.description != nullptr;
            if (h.has_description && !take_text(q.description, h.description)) return false;
            h.unknown.size = 0;
            return true;
        }
        case MessageBody_PR_path: {
            const PathContainer_t &q = t.body.choice.path;
            auto &p = b.value.path;
            b.choice = V2xMessages_MessageBody_CHOICE_path;
            take_position(q.origin, p.origin);
            if (!take_points(q.points, p.points)) return false;
            p.has_distance = q.distance != nullptr;
            if (p.has_distance) p.distance = static_cast<uint32_t>(*q.distance);
            p.unknown.size = 0;
            return true;
        }
        case MessageBody_PR_signal: {
            const SignalStatusContainer_t &q = t.body.choice.signal;
            auto &g = b.value.signal;
            b.choice = V2xMessages_MessageBody_CHOICE_signal;
            g.intersectionId = static_cast<uint16_t>(q.intersectionId);
            g.revision = static_cast<uint8_t>(q.revision);
            // 16 bits take exactly two octets, and the copy below relies on that size.
            if (q.status.size != 2) return false;
            g.status.count = 16;
            std::memcpy(g.status.bits, q.status.buf, 2);
            const uint32_t n = static_cast<uint32_t>(q.groups.list.count);
            // The number of groups must be 1 to kGroups, the room that fill has for them as well;
            // 17 is refused.
            if (n < 1 || n > kGroups) return false;
            g.groups.count = n;
            for (uint32_t i = 0; i < n; ++i) {
                const SignalGroupState_t &y = *q.groups.list.array[i];
                auto &x = g.groups.items[i];
                x.groupId = static_cast<uint8_t>(y.groupId);
                x.phase = static_cast<decltype(x.phase)>(y.phase);
                x.has_minEnd = y.minEnd != nullptr;
                if (x.has_minEnd) x.minEnd = static_cast<uint16_t>(*y.minEnd);
                x.has_maxEnd = y.maxEnd != nullptr;
                if (x.has_maxEnd) x.maxEnd = static_cast<uint16_t>(*y.maxEnd);
                x.has_regional = y.regional != nullptr;
                if (x.has_regional && !take_regional(y.regional, x.regional)) return false;
                x.unknown.size = 0;
            }
            g.has_name = q.name != nullptr;
            if (g.has_name && !take_text(q.name, g.name)) return false;
            g.unknown.size = 0;
            return true;
        }
        case MessageBody_PR_roadWorks: {
            const RoadWorksContainer_t &q = t.body.choice.roadWorks;
            auto &r = b.value.roadWorks;
            b.choice = V2xMessages_MessageBody_CHOICE_roadWorks;
            if (!take_points(q.zone, r.zone)) return false;
            r.has_speedLimit = q.speedLimit != nullptr;
            if (r.has_speedLimit) r.speedLimit = static_cast<uint8_t>(*q.speedLimit);
            r.closedLanes.count = 4;
            // A missing string, or one that is not a single octet, reads as no bits set rather
            // than as a refusal. The mask drops the four unused bits, so 0x5f becomes 0x50.
            r.closedLanes.bits[0] = q.closedLanes && q.closedLanes->size == 1 ? q.closedLanes->buf[0] & 0xf0u : 0;
            r.has_note = q.note != nullptr;
            if (r.has_note && !take_text(q.note, r.note)) return false;
            r.unknown.size = 0;
            return true;
        }
        // Reached when present names none of the five alternatives, including when no alternative
        // was selected.
        default:
            return false;
    }
}

}  // namespace

// Returns the octets written, or 0 when asn1c reports a failure with a negative count.
size_t peer_encode(const V2xMessages_V2xMessage &m, uint8_t *buf, size_t room) {
    V2xMessage_t t{};
    Store s;  // each record is cleared as it is filled
    // t now borrows from s and m, so it is not passed to asn1c's freeing macros: they would try to
    // free stack storage and the caller's message.
    fill(m, t, s);
    const asn_enc_rval_t r = uper_encode_to_buffer(&asn_DEF_V2xMessage, &t, buf, room);
    // encoded counts bits, so it is rounded up to whole octets: 65 bits give (65 + 7) / 8 = 9.
    return r.encoded < 0 ? 0 : static_cast<size_t>((r.encoded + 7) / 8);
}

bool peer_decode(const uint8_t *buf, size_t len, V2xMessages_V2xMessage &m) {
    V2xMessage_t t{};
    // Passing the address of an existing record makes asn1c decode into t instead of allocating
    // the outer structure.
    void *p = &t;
    const asn_dec_rval_t r = uper_decode_complete(nullptr, &asn_DEF_V2xMessage, &p, buf, len);
    // take runs only after a complete decode, so it does not follow pointers of a half-built
    // record.
    const bool ok = r.code == RC_OK && take(t, m);
    // Runs on failure too, because a decode that stops midway may already have allocated members.
    // It must come after take, which still reads them, and frees contents only, since t itself is
    // on the stack.
    ASN_STRUCT_FREE_CONTENTS_ONLY(asn_DEF_V2xMessage, &t);
    return ok;
}

}  // namespace bench::v2x
