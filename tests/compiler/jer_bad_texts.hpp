// jer_bad_texts.hpp - JSON texts of the v2x module's types (tests/data/v2x) that a JER reader
// refuses, with the reason and the path of the refusal: one table for the generated decoders
// and the interpreter.
#ifndef ASN1GEN_TESTS_JER_BAD_TEXTS_HPP
#define ASN1GEN_TESTS_JER_BAD_TEXTS_HPP

#include <libasn1/asn1common.h>

namespace jer_bad {

// A text of the v2x module's types and the refusal it gets.
struct Bad {
    const char *type;
    const char *text;
    ASN1_Refusal reason;
    const char *path;
};

inline const Bad kBad[] = {
    // not JSON, or JSON the reading rules refuse anywhere
    {"PathPoint", "", ASN1_MALFORMED, ""},
    {"PathPoint", "{\"deltaLat\":1,\"deltaLon\":2", ASN1_MALFORMED, ""},
    {"PathPoint", "{\"deltaLat\":1,\"deltaLon\":2} x", ASN1_MALFORMED, ""},
    {"PathPoint", "{\"deltaLat\":1,\"deltaLat\":1,\"deltaLon\":2}", ASN1_MALFORMED, ""},
    {"PathPoint", "{\"deltaLat\":1,\"deltaLon\":\"\xff\"}", ASN1_MALFORMED, ""},
    {"PathPoints", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[", ASN1_MALFORMED,
     ""},
    // members: missing, of the wrong kind, in a list
    {"PathPoint", "{\"deltaLat\":1}", ASN1_MALFORMED, "deltaLon"},
    {"PathPoint", "[1,2]", ASN1_MALFORMED, ""},
    {"PathPoints", "[{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":true}]", ASN1_MALFORMED,
     "[1].deltaLon"},
    {"PathPoints", "[{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2.5}]", ASN1_MALFORMED,
     "[1].deltaLon"},
    {"PathPoints", "[{\"deltaLat\":1e2,\"deltaLon\":2}]", ASN1_MALFORMED, "[0].deltaLat"},
    // numbers out of the C type's range or the constraint (the check after reading)
    {"PathPoints", "[{\"deltaLat\":1,\"deltaLon\":123456789012345678901234567890}]", ASN1_CONSTRAINT, "[0].deltaLon"},
    {"PathPoints", "[{\"deltaLat\":1,\"deltaLon\":99999999999}]", ASN1_CONSTRAINT, "[0].deltaLon"},
    {"Position", "{\"latitude\":900000002,\"longitude\":0}", ASN1_CONSTRAINT, "latitude"},
    {"Position", "{\"latitude\":-1,\"longitude\":0,\"elevation\":70000}", ASN1_CONSTRAINT, "elevation"},
    // a member a type without extension marker does not have; a group's mandatory member
    {"Header", "{\"protocolVersion\":1,\"messageId\":\"hazard\",\"stationId\":1,\"zz\":1}", ASN1_MALFORMED, ""},
    {"AwarenessContainer", "{\"generationTime\":1,\"position\":{\"latitude\":0,\"longitude\":0},\"odometer\":5}",
     ASN1_MALFORMED, "trailerCount"},
    {"HarborPointInfo", "{\"berth\":1,\"craneZone\":null}", ASN1_MALFORMED, "craneZone"},
    // strings: a lone surrogate, characters outside the type's set, hex and bit strings
    {"AwarenessContainer",
     "{\"generationTime\":1,\"position\":{\"latitude\":0,\"longitude\":0},\"driverName\":\"\\ud800\"}", ASN1_MALFORMED,
     ""},
    {"HazardContainer",
     "{\"eventId\":1,\"cause\":\"accident\",\"eventPosition\":{\"latitude\":0,\"longitude\":0},"
     "\"detectionTime\":1,\"description\":\"\\u00e9\"}",
     ASN1_CONSTRAINT, "description"},
    {"HazardContainer",
     "{\"eventId\":1,\"cause\":\"accident\",\"eventPosition\":{\"latitude\":0,\"longitude\":0},"
     "\"detectionTime\":1,\"description\":\"\\u20ac\"}",
     ASN1_CONSTRAINT, "description"},
    {"PathPoint", "{\"deltaLat\":1,\"deltaLon\":2,\"regional\":[{\"regionId\":1,\"regExtValue\":\"0G\"}]}",
     ASN1_MALFORMED, "regional[0].regExtValue"},
    {"SignalStatusContainer",
     "{\"intersectionId\":1,\"revision\":1,\"status\":\"004\",\"groups\":[{\"groupId\":1,\"phase\":\"dark\"}]}",
     ASN1_MALFORMED, "status"},
    // CHOICE: no member, two, an unknown one
    {"MessageBody", "{}", ASN1_MALFORMED, ""},
    {"MessageBody", "{\"hazard\":{},\"awareness\":{}}", ASN1_MALFORMED, ""},
    {"MessageBody", "{\"weather\":{}}", ASN1_MALFORMED, ""},
    // ENUMERATED: an identifier the type does not have, a number
    {"RoadSurface", "\"mud\"", ASN1_CONSTRAINT, ""},
    {"RoadSurface", "1", ASN1_MALFORMED, ""},
    // too many elements for the list's capacity
    {"PathPoints",
     "[{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2},"
     "{\"deltaLat\":1,\"deltaLon\":2},{\"deltaLat\":1,\"deltaLon\":2}]",
     ASN1_CONSTRAINT, ""},
};

}  // namespace jer_bad

#endif
