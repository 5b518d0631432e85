// constraints.cpp - see constraints.hpp.
#include "front/constraints.hpp"

#include <algorithm>

namespace asn1gen::front {

// Combines what constraints leave of a type, as ranges, character sets and the Effect that holds
// both. An "all" operand swallows a union but drops out of an intersection, so each function tests
// for it before it looks at bounds or sets. The Chars versions pass their result through
// normalize, which keeps the set sorted, disjoint and not adjacent. The Effect versions work part
// by part through the others.
Range unite(const Range &a, const Range &b) {
    if (a.all || b.all) return Range{};
    Range r;
    r.all = false;
    // A bound survives only if both sides have one: 2..5 with 10..MAX gives 2..MAX.
    if (a.lb && b.lb) r.lb = std::min(*a.lb, *b.lb);
    if (a.ub && b.ub) r.ub = std::max(*a.ub, *b.ub);
    r.ext = a.ext || b.ext;
    return r;
}

Range intersect(const Range &a, const Range &b) {
    if (a.all) return b;
    if (b.all) return a;
    Range r;
    r.all = false;
    // A missing bound yields to the other side's. Ranges that do not meet come out crossed, 1..3
    // with 5..9 as 5..3, which Range::empty() reports.
    r.lb = !a.lb ? b.lb : !b.lb ? a.lb : std::max(*a.lb, *b.lb);
    r.ub = !a.ub ? b.ub : !b.ub ? a.ub : std::min(*a.ub, *b.ub);
    r.ext = a.ext && b.ext;
    return r;
}

CharRanges normalize(CharRanges r) {
    std::sort(r.begin(), r.end());
    CharRanges out;
    for (const auto &p : r) {
        // The sum is done in 64 bits because 0xFFFFFFFF + 1 would wrap to 0 in 32. The + 1 also
        // joins neighbours: 48..52 and 53..57 become 48..57.
        if (!out.empty() && static_cast<std::uint64_t>(p.first) <= static_cast<std::uint64_t>(out.back().second) + 1)
            out.back().second = std::max(out.back().second, p.second);
        else
            out.push_back(p);
    }
    return out;
}

Chars unite(const Chars &a, const Chars &b) {
    if (a.all || b.all) return Chars{};
    Chars r;
    r.all = false;
    r.set = a.set;
    r.set.insert(r.set.end(), b.set.begin(), b.set.end());
    r.set = normalize(r.set);
    r.ext = a.ext || b.ext;
    return r;
}

Chars intersect(const Chars &a, const Chars &b) {
    if (a.all) return b;
    if (b.all) return a;
    Chars r;
    r.all = false;
    // With no overlap the set stays empty while all is false, meaning no character at all rather
    // than no constraint.
    for (const auto &x : a.set)
        for (const auto &y : b.set) {
            const std::uint32_t lo = std::max(x.first, y.first), hi = std::min(x.second, y.second);
            if (lo <= hi) r.set.emplace_back(lo, hi);
        }
    r.set = normalize(r.set);
    r.ext = a.ext && b.ext;
    return r;
}

Effect unite(const Effect &a, const Effect &b) {
    return {unite(a.value, b.value), unite(a.size, b.size), unite(a.alpha, b.alpha)};
}

Effect intersect(const Effect &a, const Effect &b) {
    return {intersect(a.value, b.value), intersect(a.size, b.size), intersect(a.alpha, b.alpha)};
}

CharRanges charset(CharKind k) {
    switch (k) {
        case CharKind::ia5:
            return {{0, 127}};
        case CharKind::visible:
            return {{32, 126}};
        case CharKind::numeric:
            return {{32, 32}, {48, 57}};
        case CharKind::printable:
            // space ' ( ) + , - . / 0-9 : = ? A-Z a-z
            return {{32, 32}, {39, 41}, {43, 58}, {61, 61}, {63, 63}, {65, 90}, {97, 122}};
        case CharKind::bmp:
            return {{0, 0xFFFF}};
        case CharKind::utf8:
        case CharKind::universal:
            return {{0, 0xFFFFFFFFu}};
    }
    return {};
}

}  // namespace asn1gen::front
