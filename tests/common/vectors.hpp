// vectors.hpp - what the tests and fuzz targets over the peer vectors share: the value tables
// of tests/data (values.tab: NAME TYPE then columns), hex text, storage for a value of a
// generated type, the value tables and JSON printers of generated code, and JSON compared as
// structure (members of an object in any order).
#ifndef LIBASN1_TESTS_COMMON_VECTORS_HPP
#define LIBASN1_TESTS_COMMON_VECTORS_HPP

#include <libasn1/asn1_codec.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vectors {

// ---- value tables ----

struct Row {
    std::string name, type;
    std::vector<std::string> cols;  // the columns after TYPE; the last one holds the rest of the line
};

// The rows of a table: `ncols` columns after TYPE, the last taking the rest of the line.
// Blank lines and lines starting with '#' are left out.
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

// ---- hex text ----

inline std::vector<std::uint8_t> unhex(const std::string &h) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i + 1 < h.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(h.substr(i, 2), nullptr, 16)));
    return out;
}

// Upper-case hex, as the tables write it.
inline std::string hex(const std::uint8_t *p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string hex(const std::vector<std::uint8_t> &v) { return hex(v.data(), v.size()); }

// ---- generated code ----

// Storage of n octets, aligned for any value of a generated type.
struct Slot {
    explicit Slot(std::size_t n) : words(n / sizeof(std::max_align_t) + 1), size(n) {}
    void *get() { return words.data(); }
    std::vector<std::max_align_t> words;
    std::size_t size;
};

// The entry of a generated value table named `name`, or null.
inline const ASN1_ValueEntry *find(const ASN1_ValueEntry *values, std::size_t count, const std::string &name) {
    for (std::size_t i = 0; i < count; ++i)
        if (name == values[i].name) return &values[i];
    return nullptr;
}

// The JSON text the generated printer writes for value v of type t.
inline std::string jer(const ASN1_TypeEntry &t, const void *v) {
    std::string text(t.print_jer(v, nullptr, 0) + 1, '\0');
    t.print_jer(v, text.data(), text.size());
    text.pop_back();
    return text;
}

// ---- JSON as structure ----

// A JSON value as a tree: objects and arrays; any other value kept as its text (a string with
// its quotes and escapes as written).
struct Json {
    enum class Kind { scalar, object, array } kind = Kind::scalar;
    std::string text;                // a scalar's
    std::vector<std::string> names;  // an object's members (without quotes): names[i] is values[i]'s
    std::vector<Json> values;
    std::vector<Json> items;  // an array's
    const Json *member(const std::string &name) const {
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == name) return &values[i];
        return nullptr;
    }
};

namespace detail {

class JsonParser {
public:
    explicit JsonParser(const std::string &t) : t_(t) {}
    bool value(Json &out) {
        space();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{' || c == '[') return container(out, c == '{');
        const std::size_t start = i_;
        if (c == '"') {
            if (!string()) return false;
        } else {
            while (i_ < t_.size() && (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' ||
                                      t_[i_] == '+' || t_[i_] == '.'))
                ++i_;
            if (i_ == start) return false;
        }
        out.text = t_.substr(start, i_ - start);
        return true;
    }
    bool at_end() {
        space();
        return i_ == t_.size();
    }

private:
    void space() {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
    }
    // A string from its opening quote to past its closing one.
    bool string() {
        ++i_;
        while (i_ < t_.size() && t_[i_] != '"') i_ += t_[i_] == '\\' ? 2 : 1;
        if (i_ >= t_.size()) return false;
        ++i_;
        return true;
    }
    bool container(Json &out, bool object) {
        out.kind = object ? Json::Kind::object : Json::Kind::array;
        const char close = object ? '}' : ']';
        ++i_;
        space();
        if (i_ < t_.size() && t_[i_] == close) {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            if (object) {
                const std::size_t start = i_;
                if (i_ >= t_.size() || t_[i_] != '"' || !string()) return false;
                out.names.push_back(t_.substr(start + 1, i_ - start - 2));
                space();
                if (i_ >= t_.size() || t_[i_++] != ':') return false;
                out.values.emplace_back();
                if (!value(out.values.back())) return false;
            } else {
                out.items.emplace_back();
                if (!value(out.items.back())) return false;
            }
            space();
            if (i_ >= t_.size()) return false;
            if (t_[i_++] == close) return true;
            if (t_[i_ - 1] != ',') return false;
        }
    }
    const std::string &t_;
    std::size_t i_ = 0;
};

inline std::string canon(const Json &j) {
    switch (j.kind) {
        case Json::Kind::scalar:
            return j.text;
        case Json::Kind::array: {
            std::string out = "[";
            for (std::size_t k = 0; k < j.items.size(); ++k) out += (k ? "," : "") + canon(j.items[k]);
            return out + "]";
        }
        case Json::Kind::object:
            break;
    }
    std::vector<std::string> members;
    for (std::size_t k = 0; k < j.names.size(); ++k) members.push_back("\"" + j.names[k] + "\":" + canon(j.values[k]));
    std::sort(members.begin(), members.end());
    std::string out = "{";
    for (std::size_t k = 0; k < members.size(); ++k) out += (k ? "," : "") + members[k];
    return out + "}";
}

}  // namespace detail

// The tree of a whole JSON text; false when the text is malformed.
inline bool parse_json(const std::string &text, Json &out) {
    detail::JsonParser p(text);
    out = Json();
    return p.value(out) && p.at_end();
}

// JSON text with the members of every object sorted and no whitespace, so that texts that list
// members in different orders compare equal (strings and numbers kept as written). Empty when
// the text is malformed.
inline std::string canon(const std::string &text) {
    Json j;
    if (!parse_json(text, j)) return {};
    return detail::canon(j);
}

}  // namespace vectors

#endif
