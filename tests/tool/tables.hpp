// tables.hpp - the peer value tables of tests/data (values.tab: NAME TYPE then columns) and
// hex text, for the interpreter's tests.
#ifndef ASN1INTERP_TESTS_TABLES_HPP
#define ASN1INTERP_TESTS_TABLES_HPP

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tables {

struct Row {
    std::string name, type;
    std::vector<std::string> cols;  // the columns after TYPE; the last one holds the rest of the line
};

// Rows of a table; `ncols` columns after TYPE, the last taking the rest of the line.
inline std::vector<Row> load(const std::string &path, std::size_t ncols) {
    std::vector<Row> rows;
    std::ifstream f(path);
    std::string line;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        Row r;
        in >> r.name >> r.type;
        for (std::size_t i = 0; i + 1 < ncols; ++i) {
            std::string c;
            in >> c;
            r.cols.push_back(c);
        }
        std::string rest;
        std::getline(in >> std::ws, rest);
        r.cols.push_back(rest);
        rows.push_back(r);
    }
    return rows;
}

inline std::vector<std::uint8_t> unhex(const std::string &h) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string hex(const std::vector<std::uint8_t> &v) {
    static const char *d = "0123456789ABCDEF";
    std::string s;
    for (const std::uint8_t o : v) {
        s += d[o >> 4];
        s += d[o & 15];
    }
    return s;
}

}  // namespace tables

#endif
