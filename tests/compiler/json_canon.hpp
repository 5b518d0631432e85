// json_canon.hpp - JSON text with the members of every object sorted by name (and no
// whitespace), so that texts whose objects list members in different orders compare equal.
// Strings and numbers are kept as written. Empty on malformed text.
#ifndef ASN1GEN_TESTS_JSON_CANON_HPP
#define ASN1GEN_TESTS_JSON_CANON_HPP

#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

namespace json_canon {

class Canon {
public:
    explicit Canon(const std::string &t) : t_(t) {}
    bool value(std::string &out) {
        space();
        if (i_ >= t_.size()) return false;
        const char c = t_[i_];
        if (c == '{') return object(out);
        if (c == '[') return array(out);
        if (c == '"') return string(out);
        const std::size_t start = i_;
        while (i_ < t_.size() &&
               (std::isalnum(static_cast<unsigned char>(t_[i_])) || t_[i_] == '-' || t_[i_] == '+' || t_[i_] == '.'))
            ++i_;
        if (i_ == start) return false;
        out += t_.substr(start, i_ - start);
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
    bool string(std::string &out) {
        const std::size_t start = i_++;
        while (i_ < t_.size() && t_[i_] != '"') i_ += t_[i_] == '\\' ? 2 : 1;
        if (i_ >= t_.size()) return false;
        ++i_;
        out += t_.substr(start, i_ - start);
        return true;
    }
    bool array(std::string &out) {
        ++i_;
        out += '[';
        space();
        if (i_ < t_.size() && t_[i_] == ']') {
            ++i_;
            out += ']';
            return true;
        }
        for (bool first = true;; first = false) {
            if (!first) out += ',';
            if (!value(out)) return false;
            space();
            if (i_ >= t_.size()) return false;
            if (t_[i_++] == ']') break;
            if (t_[i_ - 1] != ',') return false;
        }
        out += ']';
        return true;
    }
    bool object(std::string &out) {
        ++i_;
        std::vector<std::pair<std::string, std::string>> members;
        space();
        if (i_ < t_.size() && t_[i_] == '}') {
            ++i_;
        } else {
            for (;;) {
                std::string key, val;
                space();
                if (i_ >= t_.size() || t_[i_] != '"' || !string(key)) return false;
                space();
                if (i_ >= t_.size() || t_[i_++] != ':') return false;
                if (!value(val)) return false;
                members.emplace_back(key, val);
                space();
                if (i_ >= t_.size()) return false;
                if (t_[i_++] == '}') break;
                if (t_[i_ - 1] != ',') return false;
            }
        }
        std::sort(members.begin(), members.end());
        out += '{';
        for (std::size_t k = 0; k < members.size(); ++k)
            out += (k ? "," : "") + members[k].first + ":" + members[k].second;
        out += '}';
        return true;
    }
    const std::string &t_;
    std::size_t i_ = 0;
};

inline std::string canon(const std::string &text) {
    Canon c(text);
    std::string out;
    if (!c.value(out) || !c.at_end()) return {};
    return out;
}

}  // namespace json_canon

#endif
