// its_jer.hpp - JER texts of the ITS modules (tests/data/its) made comparable: canonical JSON
// (json_canon.hpp) without the members that may hold their DEFAULT, and BIT STRINGs written as
// {"length":N,"value":HEX} cut after their last 1 bit. Erlang writes the DEFAULT members its decoder
// filled in and a named-bit string as its shortest form; the printers here leave DEFAULTs out
// (generated code, the interpreter when asked) and write the bits the encoding carried (the SIZE
// of the type). Both name the same value: trailing 0 bits of a named-bit string carry nothing.
#ifndef ASN1GEN_TESTS_ITS_JER_HPP
#define ASN1GEN_TESTS_ITS_JER_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "json_canon.hpp"

namespace its_jer {

// ManagementContainer's validityDuration (600), LanePositionAndType's laneType and direction (0).
inline std::string without_defaults(std::string text) {
    for (const std::string d : {"\"validityDuration\":600", "\"laneType\":0", "\"direction\":0"})
        for (std::size_t at; (at = text.find(d)) != std::string::npos;) {
            std::size_t from = at, to = at + d.size();
            if (to < text.size() && text[to] == ',')
                ++to;
            else if (from > 0 && text[from - 1] == ',')
                --from;
            text.erase(from, to - from);
        }
    return text;
}

// {"length":N,"value":"HEX"} (canonical: members sorted) with N the position after the last 1 bit.
inline std::string bits_trimmed(std::string text) {
    const std::string head = "{\"length\":", mid = ",\"value\":\"";
    for (std::size_t at = 0; (at = text.find(head, at)) != std::string::npos; ++at) {
        const std::size_t num = at + head.size(), sep = text.find(mid, num);
        if (sep == std::string::npos || text.find_first_not_of("0123456789", num) != sep) continue;
        const std::size_t hex = sep + mid.size(), end = text.find("\"}", hex);
        if (end == std::string::npos) continue;
        std::size_t bits = 0;
        for (std::size_t i = hex; i < end; ++i) {
            const int d = std::stoi(text.substr(i, 1), nullptr, 16);
            for (int b = 0; b < 4; ++b)
                if (d & (8 >> b)) bits = (i - hex) * 4 + static_cast<std::size_t>(b) + 1;
        }
        std::string value;
        for (std::size_t i = 0; i < (bits + 7) / 8 * 2; ++i) value += text[hex + i];
        text.replace(at, end + 2 - at, head + std::to_string(bits) + mid + value + "\"}");
    }
    return text;
}

inline std::string comparable(const std::string &text) {
    return bits_trimmed(without_defaults(json_canon::canon(text)));
}

// Release-2 encodings where the peers part (DISAGREEMENTS.md), written bit by bit from X.691 and
// the effective constraints of X.680: the field widths that decide are marked in the comments.
struct Reading {
    const char *what, *type, *bits, *jer;
};
inline const Reading kReadings[] = {
    {"Path (SIZE (0..23)) counts in 5 bits", "BasicVehicleContainerLowFrequency",
     "0000"
     "00000000"
     "00001" /* count 1 in 5 bits */ "0"
     "111111111111111111"
     "111111111111111111"
     "110001110011100",
     R"({"vehicleRole":"default","exteriorLights":"00","pathHistory":[{"pathPosition":)"
     R"({"deltaLatitude":131072,"deltaLongitude":131072,"deltaAltitude":12800}}]})"},
    {"DeltaTimeMilliSecondSigned (0..2047) in 11 bits", "PerceivedObject",
     "0"
     "00000000010000"
     "100000000000"
     "0"
     "100000000000000000"
     "000000000000"
     "100000000000000000"
     "000000000000"
     "11111111111" /* objectAge 2047 in 11 bits */,
     R"({"measurementDeltaTime":0,"position":{"xCoordinate":{"value":0,"confidence":1},)"
     R"("yCoordinate":{"value":0,"confidence":1}},"objectAge":2047})"},
    {"TrafficParticipantType (unknown|passengerCar..tram|agricultural) in 4 bits", "ObjectClass",
     "0"
     "00"
     "1110" /* agricultural 14 in 4 bits */,
     R"({"vehicleSubClass":14})"},
    {"SequenceOfCartesianPosition3d (SIZE(3..16,...)) counts from 3", "PolygonalShape",
     "00"
     "0"
     "0000" /* count 3 as 0 in 4 bits */ "0"
     "1000000000000000"
     "1000000000000000"
     "0"
     "1000000000000000"
     "1000000000000000"
     "0"
     "1000000000000000"
     "1000000000000000",
     R"({"polygon":[{"xCoordinate":0,"yCoordinate":0},{"xCoordinate":0,"yCoordinate":0},)"
     R"({"xCoordinate":0,"yCoordinate":0}]})"},
    {"SEQUENCE SIZE(1..128, ...) OF has the extension bit", "SequenceOfIdentifier1B",
     "0" /* extension bit */ "0000010"
     "00000001"
     "00000010"
     "00000011",
     "[1,2,3]"},
};

// The octets of a bit string, the last octet padded with 0 bits.
inline std::vector<std::uint8_t> octets_of(const std::string &bits) {
    std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i)
        if (bits[i] == '1') out[i / 8] = static_cast<std::uint8_t>(out[i / 8] | (0x80u >> (i % 8)));
    return out;
}

}  // namespace its_jer

#endif
