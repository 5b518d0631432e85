// its_jer.hpp - JER texts of the ITS modules (tests/data/its) made comparable: canonical JSON
// (json_canon.hpp) without the members that may hold their DEFAULT, and BIT STRINGs written as
// {"length":N,"value":HEX} cut after their last 1 bit. Erlang writes the DEFAULT members its decoder
// filled in and a named-bit string as its shortest form; the printers here leave DEFAULTs out
// (generated code, the interpreter when asked) and write the bits the encoding carried (the SIZE
// of the type). Both name the same value: trailing 0 bits of a named-bit string carry nothing.
#ifndef ASN1GEN_TESTS_ITS_JER_HPP
#define ASN1GEN_TESTS_ITS_JER_HPP

#include <string>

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

inline std::string comparable(const std::string &text) { return bits_trimmed(without_defaults(json_canon::canon(text))); }

}  // namespace its_jer

#endif
