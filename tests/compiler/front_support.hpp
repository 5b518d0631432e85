// front_support.hpp - helpers of the front-end tests: load module text, find types, and a
// short text of the numbers a type's encoders use.
#ifndef ASN1GEN_TESTS_FRONT_SUPPORT_HPP
#define ASN1GEN_TESTS_FRONT_SUPPORT_HPP

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend.hpp"

namespace front_test {

inline std::string num(asn1gen::Int v) {
    if (v == 0) return "0";
    const bool neg = v < 0;
    __extension__ typedef unsigned __int128 UInt;
    UInt m = neg ? static_cast<UInt>(0) - static_cast<UInt>(v) : static_cast<UInt>(v);
    std::string d;
    while (m != 0) {
        d += static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    if (neg) d += '-';
    std::reverse(d.begin(), d.end());
    return d;
}

// Loads the sources; on an error, the first message (formatted) in `error`.
inline bool load(const std::vector<asn1gen::Source> &sources, asn1gen::Model &m, std::string *error = nullptr) {
    std::vector<asn1gen::Diagnostic> d;
    const bool ok = asn1gen::load(sources, m, d);
    if (error && !d.empty()) *error = asn1gen::format(d.front());
    if (!error)
        for (const auto &x : d) ADD_FAILURE() << asn1gen::format(x);
    return ok;
}

// A module M (AUTOMATIC TAGS) with `body` as its assignments.
inline asn1gen::Model module(const std::string &body, const std::string &header = "AUTOMATIC TAGS") {
    asn1gen::Model m;
    EXPECT_TRUE(load({{"m.asn", "M DEFINITIONS " + header + " ::= BEGIN\n" + body + "\nEND\n"}}, m)) << body;
    return m;
}

inline const asn1gen::Type &named(const asn1gen::Model &m, const std::string &name) {
    for (const asn1gen::Type &t : m.types)
        if (t.name == name) return t;
    ADD_FAILURE() << "no type " << name;
    static const asn1gen::Type none;
    return none;
}

// "range 0..5,... size 1..4 from 48..57": the effective constraints of a type.
inline std::string effective(const asn1gen::Type &t) {
    std::string s;
    if (t.range.lb || t.range.ub || t.range.extensible)
        s += "range " + (t.range.lb ? num(*t.range.lb) : "MIN") + ".." + (t.range.ub ? num(*t.range.ub) : "MAX") +
             (t.range.extensible ? ",..." : "");
    if (t.size.lb != 0 || t.size.ub || t.size.extensible)
        s += std::string(s.empty() ? "" : " ") + "size " + std::to_string(t.size.lb) + ".." +
             (t.size.ub ? std::to_string(*t.size.ub) : "MAX") + (t.size.extensible ? ",..." : "");
    if (t.alphabet.present) {
        s += std::string(s.empty() ? "" : " ") + "from";
        for (const auto &r : t.alphabet.ranges)
            s += " " + std::to_string(r.first) + (r.first == r.second ? "" : ".." + std::to_string(r.second));
    }
    return s.empty() ? "none" : s;
}

// "a[C0] b[U1]": components (root, then additions) with their tags in encoding order.
inline std::string components(const asn1gen::Type &t) {
    auto tag = [](const asn1gen::Tag &g) {
        static const char kClass[] = "UACP";
        return g.present ? std::string(1, kClass[static_cast<int>(g.cls)]) + std::to_string(g.number) : "-";
    };
    std::string s;
    for (const auto &c : t.root) s += (s.empty() ? "" : " ") + c.name + "[" + tag(c.tag) + "]";
    for (const auto &a : t.additions) {
        s += a.group ? " [[" : " +";
        for (std::size_t i = 0; i < a.components.size(); ++i)
            s += (i ? " " : "") + a.components[i].name + "[" + tag(a.components[i].tag) + "]";
        if (a.group) s += "]]";
    }
    return s;
}

}  // namespace front_test

#endif
