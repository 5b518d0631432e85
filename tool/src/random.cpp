// random.cpp - random valid values (random.hpp). Sizes, numbers and characters favour the
// edges of their ranges (the bounds and their neighbours, short and long forms), where the
// encodings change shape, and otherwise spread over the range.
#include "random.hpp"

#include <algorithm>

namespace asn1interp {

using asn1gen::CharKind;
using asn1gen::Component;
using asn1gen::Kind;
using asn1gen::Type;

namespace {

using asn1gen::kI64Max;
using asn1gen::kI64Min;
using asn1gen::kU64Max;
// Stands in height_ for a type with no finite value found so far, and compares greater than every
// real height.
constexpr std::uint32_t kDeep = 0xffffffffu;

// Advances x through the reference, so successive calls walk one sequence. Distinct states mix to
// distinct results, so the four words drawn for s_ can't all be zero, a state the main generator
// would never leave.
std::uint64_t splitmix(std::uint64_t &x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// k must be 1 to 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

}  // namespace

// Keeps a reference to the interpreter, which must outlive this object. The seed is a by-value
// copy that splitmix advances once for each state word.
Random::Random(const Interp &in, std::uint64_t seed, RandomOptions options) : in_(in), opt_(options) {
    for (std::uint64_t &w : s_) w = splitmix(seed);
    // The least nesting of a value of each type: a fixed point from "no finite value" down.
    const auto &types = in.model().types;
    // Heights start at the top and only ever go down, so the loop below ends. A type that can only
    // contain itself stays at kDeep.
    height_.assign(types.size(), kDeep);
    // Saturates: kDeep + 1 would wrap to 0 and make a type of no finite value look like the
    // shallowest one.
    auto plus = [](std::uint32_t h) { return h == kDeep ? kDeep : h + 1; };
    for (bool changed = true; changed;) {
        changed = false;
        for (const Type &t : types) {
            std::uint32_t h = 0;
            switch (t.kind) {
                case Kind::sequence:
                case Kind::set:
                    // The deepest mandatory root component decides. Optional and default ones may
                    // be left out, which lets a recursive type end: a sequence of an INTEGER and
                    // an OPTIONAL reference to itself gets height 1.
                    for (const Component &c : t.root)
                        if (!c.optional && !c.default_value) h = std::max(h, plus(height_[c.type]));
                    // Without a mandatory component the sequence still counts as one level.
                    h = h == 0 ? 1 : h;
                    break;
                case Kind::choice:
                    // The shallowest root alternative decides, so the minimum starts from kDeep;
                    // one finite alternative is enough to make the whole choice finite.
                    h = kDeep;
                    for (const Component &c : t.root) h = std::min(h, plus(height_[c.type]));
                    break;
                case Kind::sequence_of:
                case Kind::set_of:
                    // A list that may be empty needs no element, so even a recursive element type
                    // leaves it at height 1.
                    h = t.size.lb == 0 ? 1 : plus(height_[t.element]);
                    break;
                default:
                    break;
            }
            // A lower height may lower the types that refer to this one, including some already
            // passed, hence another round.
            if (h < height_[t.id]) {
                height_[t.id] = h;
                changed = true;
            }
        }
    }
}

// The result and t are both taken from s_[1] before it changes. The order of the updates is part
// of the algorithm: swapping any of them changes the values every seed gives.
std::uint64_t Random::next() {
    const std::uint64_t r = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return r;
}

// Scales a 64-bit draw to 0..n-1 by keeping the high half of the product: with n = 6, a draw of
// 2^63 gives 3. Each call uses exactly one draw.
std::uint64_t Random::below(std::uint64_t n) {
    __extension__ typedef unsigned __int128 U128;
    return static_cast<std::uint64_t>((static_cast<U128>(next()) * n) >> 64);
}

// 0 is never true and 100 or more always is; a draw is used up either way.
bool Random::chance(unsigned percent) { return below(100) < percent; }

// The state of one top-level value. units adds up over the whole tree, while random draws come
// from the shared Random, so adding, removing or reordering a draw changes everything generated
// after it.
struct Random::Gen {
    Random &r;
    std::uint64_t units = 0;

    const RandomOptions &opt() const { return r.opt_; }
    const Interp &in() const { return r.in_; }

    // A number of lo..hi: an edge, a short distance from one, or anywhere.
    Int number(Int lo, Int hi) {
        __extension__ typedef unsigned __int128 U128;
        // One less than the count of values. For 0..kU64Max the count itself would not fit in 64
        // bits, so any() then takes a raw draw instead of calling below().
        const U128 span = static_cast<U128>(hi - lo);
        auto any = [&]() -> Int {
            if (span >= static_cast<U128>(kU64Max)) return lo + static_cast<Int>(r.next());
            return lo + static_cast<Int>(r.below(static_cast<std::uint64_t>(span) + 1));
        };
        switch (r.below(6)) {
            case 0: {
                // Some candidates may lie outside the range: for 5..5, the values 6, 4, 0 and -1
                // all fall back to lo.
                const Int edges[] = {lo, hi, lo + 1, hi - 1, 0, -1};
                const Int x = edges[r.below(6)];
                return x >= lo && x <= hi ? x : lo;
            }
            case 1:
            case 2: {
                // a distance of a random number of bits from an edge or from zero
                const Int d = static_cast<Int>(r.next() >> r.below(64));
                Int x = 0;
                switch (r.below(3)) {
                    case 0:
                        x = lo + d;
                        break;
                    case 1:
                        x = hi - d;
                        break;
                    default:
                        x = r.chance(50) ? d : -d;
                        break;
                }
                // A distance that overshoots the range is replaced by an even pick, not clamped,
                // so the edges don't collect the misses.
                return x >= lo && x <= hi ? x : any();
            }
            default:
                return any();
        }
    }

    // Picks a size in units or elements; small asks for the lower bound and also rules out sizes
    // outside the root.
    std::uint64_t length(const asn1gen::SizeRange &s, bool small) {
        const std::uint64_t lo = s.lb;
        const std::uint64_t top = s.ub ? *s.ub : UINT64_MAX;
        if (s.extensible && !small && r.chance(opt().extension_percent)) {
            // For SIZE(2..5, ...) and a max_length of 24, this gives 6..29 above the root or 0..1
            // below it. With no upper bound and a lower bound of 0 nothing lies outside, and the
            // normal choice follows.
            const bool above = s.ub && *s.ub < 0xfffffff0u && (lo == 0 || r.chance(50));
            if (above) return *s.ub + 1 + r.below(opt().max_length);
            if (lo > 0) return r.below(lo);
        }
        if (small) return lo;
        // With the default options 1..10 is used whole, 0..65535 is cut to 0..24, and 3 with no
        // upper bound becomes 3..27.
        const std::uint64_t hi = top - lo <= opt().max_span ? top : lo + opt().max_length;
        switch (r.below(8)) {
            case 0:
                return lo;
            case 1:
                return hi;
            default:
                return lo + r.below(hi - lo + 1);
        }
    }

    // units never goes down, so once the budget is spent, the rest of the value stays tight at
    // every depth.
    bool tight(std::uint32_t depth) const { return depth >= opt().max_depth || units >= opt().max_units; }

    Value value(TypeId id, std::uint32_t depth) {
        Value v;
        if (depth > Interp::kMaxDepth) return v;  // a type with no value of finite nesting
        const Type &t = in().model().type(id);
        switch (t.kind) {
            case Kind::boolean:
                v.boolean = r.chance(50);
                break;
            case Kind::null:
                break;
            case Kind::integer:
                v.integer = integer(t, depth);
                break;
            case Kind::enumerated: {
                const auto nroot = static_cast<std::uint32_t>(t.root_items.size());
                const auto nadd = static_cast<std::uint32_t>(t.addition_items.size());
                // index counts root items first, then additions: with three root items, index 4 is
                // addition_items[1].
                if (nroot == 0 || (t.extensible && nadd != 0 && r.chance(opt().extension_percent)))
                    v.index = nroot + static_cast<std::uint32_t>(r.below(nadd));
                else
                    v.index = static_cast<std::uint32_t>(r.below(nroot));
                v.integer = v.index < nroot ? t.root_items[v.index].value : t.addition_items[v.index - nroot].value;
                break;
            }
            case Kind::bit_string:
                bits(t, v, depth);
                break;
            case Kind::octet_string: {
                const std::uint64_t n = length(t.size, tight(depth));
                units += n;
                v.octets.resize(n);
                for (std::uint8_t &o : v.octets) o = static_cast<std::uint8_t>(r.next());
                break;
            }
            case Kind::open_type: {
                // the encoding of a value the schema does not give: any octets, at least one
                const std::uint64_t n = 1 + r.below(std::min<std::uint64_t>(opt().max_length, 16) + 1);
                units += n;
                v.octets.resize(n);
                for (std::uint8_t &o : v.octets) o = static_cast<std::uint8_t>(r.next());
                break;
            }
            case Kind::char_string:
                chars(t, v, depth);
                break;
            case Kind::sequence_of:
            case Kind::set_of: {
                const std::uint64_t n = length(t.size, tight(depth));
                // Counted before the elements are built, so that nested lists and strings already
                // see this list's share of the budget.
                units += n;
                v.items.reserve(n);
                for (std::uint64_t i = 0; i < n; ++i) v.items.push_back(value(t.element, depth + 1));
                break;
            }
            case Kind::choice:
                choice(t, v, depth);
                break;
            default:
                sequence(t, v, depth);
                break;
        }
        return v;
    }

    Int integer(const Type &t, std::uint32_t depth) {
        const asn1gen::ValueRange &g = t.range;
        // What the generated code's C type holds: unsigned 64 bits for a range of no negative
        // number, signed 64 bits otherwise (and for every extensible range).
        const bool wide = !g.extensible && g.lb && *g.lb >= 0;
        // An unconstrained INTEGER spans the signed 64-bit range, 0..MAX the unsigned one, and
        // -5..MAX ends at kI64Max.
        const Int dlo = wide ? 0 : kI64Min, dhi = wide ? kU64Max : kI64Max;
        const Int lo = g.lb ? std::max(*g.lb, dlo) : dlo, hi = g.ub ? std::min(*g.ub, dhi) : dhi;
        if (g.extensible && !tight(depth) && r.chance(opt().extension_percent)) {
            // Guards lo - 1 and hi + 1 against leaving the representable range; when only one side
            // has room, that side is taken.
            const bool below_ok = lo > dlo, above_ok = hi < dhi;
            if (below_ok && (!above_ok || r.chance(50))) return number(dlo, lo - 1);
            if (above_ok) return number(hi + 1, dhi);
        }
        if (!t.named_numbers.empty() && r.chance(25)) {
            // A named number need not satisfy the constraint, so one outside the root is dropped
            // in favour of an ordinary pick.
            const Int x = t.named_numbers[r.below(t.named_numbers.size())].value;
            if (x >= lo && x <= hi) return x;
        }
        return number(lo, hi);
    }

    void bits(const Type &t, Value &v, std::uint32_t depth) {
        const std::uint64_t n = length(t.size, tight(depth));
        units += n;
        v.nbits = n;
        // Starting from zeros keeps the padding bits zero: 10 bits take 2 octets, the last 6 bits
        // of which are never set.
        v.octets.assign((n + 7) / 8, 0);
        // Bit 0 is the top bit of the first octet; bit 10 is mask 0x20 in the second.
        auto set = [&](std::uint64_t i) {
            v.octets[i / 8] = static_cast<std::uint8_t>(v.octets[i / 8] | 0x80u >> (i % 8));
        };
        if (t.named_numbers.empty()) {
            for (std::uint64_t i = 0; i < n; ++i)
                if (r.chance(50)) set(i);
            return;
        }
        // named bits only, and (unless the size is fixed) no trailing zero bit above the
        // lower bound: the form in which such a value is sent
        for (const auto &nb : t.named_numbers)
            if (nb.value >= 0 && static_cast<std::uint64_t>(nb.value) < n && r.chance(50))
                set(static_cast<std::uint64_t>(nb.value));
        if (t.size.fixed()) return;
        // With a lower bound of 0, n = 8 and only bits 1 and 3 set, keep stops at 4. Just zero
        // bits are cut, so the padding stays zero.
        std::uint64_t keep = n;
        while (keep > t.size.lb && (v.octets[(keep - 1) / 8] & (0x80u >> ((keep - 1) % 8))) == 0) --keep;
        v.nbits = keep;
        v.octets.resize((keep + 7) / 8);
    }

    std::uint32_t code(const ASN1_Alphabet &a) {
        // half of the characters among the first 128 of the alphabet
        const std::uint64_t pick = a.count > 128 && r.chance(50) ? r.below(128) : r.below(a.count);
        // Without a code table the alphabet is a contiguous run, and pick is the offset from its
        // first character.
        return a.codes != nullptr ? a.codes[pick] : a.lo + static_cast<std::uint32_t>(pick);
    }

    void chars(const Type &t, Value &v, std::uint32_t depth) {
        const std::uint64_t n = length(t.size, tight(depth));
        units += n;
        // UTF-8 strings are kept as octets, all others as code points in v.chars. n counts
        // characters in both cases, so a UTF-8 string may hold up to 4n octets.
        if (t.chars != CharKind::utf8) {
            const ASN1_Alphabet &a = in().alphabet(t.id);
            v.chars.resize(n);
            for (std::uint32_t &c : v.chars) c = code(a);
            return;
        }
        for (std::uint64_t i = 0; i < n; ++i) {
            std::uint32_t c = 0;
            // Half the characters take one UTF-8 octet, a fifth two, a fifth three and a tenth
            // four.
            switch (r.below(10)) {
                case 0:
                case 1:
                    c = 0x80 + static_cast<std::uint32_t>(r.below(0x800 - 0x80));
                    break;
                case 2:
                case 3:
                    // Draws from a range shortened by the 0x800 surrogates, then shifts its upper
                    // part past them: 0xd800 becomes 0xe000 and 0xf7ff becomes 0xffff.
                    c = 0x800 + static_cast<std::uint32_t>(r.below(0x10000 - 0x800 - 0x800));
                    if (c >= 0xd800) c += 0x800;  // no surrogate
                    break;
                case 4:
                    c = 0x10000 + static_cast<std::uint32_t>(r.below(0x110000 - 0x10000));
                    break;
                default:
                    c = static_cast<std::uint32_t>(r.below(0x80));
                    break;
            }
            asn1gen::append_utf8(v.octets, c);
        }
    }

    void choice(const Type &t, Value &v, std::uint32_t depth) {
        const auto &s = in().slots(t.id);
        const auto nroot = static_cast<std::uint32_t>(t.root.size());
        const auto nadd = static_cast<std::uint32_t>(s.size()) - nroot;
        if (s.empty()) return;
        // Slots list root alternatives first. An extension is avoided when tight, unless the root
        // is empty and there is nothing else to take.
        if (nroot == 0 || (t.extensible && nadd != 0 && !tight(depth) && r.chance(opt().extension_percent))) {
            v.index = nroot + static_cast<std::uint32_t>(r.below(nadd));
        } else if (tight(depth)) {
            // the shallowest alternative
            std::uint32_t best = 0;
            // Following the least height is what ends a recursive choice: between itself (height
            // 1) and an INTEGER (height 0), the INTEGER wins. Ties go to the earlier alternative.
            for (std::uint32_t i = 1; i < nroot; ++i)
                if (r.height_[s[i].c->type] < r.height_[s[best].c->type]) best = i;
            v.index = best;
        } else {
            v.index = static_cast<std::uint32_t>(r.below(nroot));
        }
        v.items.push_back(value(s[v.index].c->type, depth + 1));
    }

    // One component: mandatory ones always; OPTIONAL ones by chance; a DEFAULT one by chance
    // a value of its own, otherwise its default (as a decoder gives it).
    void component(const Slot &s, Value &v, std::size_t i, bool optional_ok, bool always, std::uint32_t depth) {
        const Component &c = *s.c;
        // A default component is marked present either way, since it always holds a value. When
        // optional_ok is false, the chance isn't even drawn.
        if (c.default_value) {
            v.items[i] = optional_ok && r.chance(opt().optional_percent) ? value(c.type, depth + 1)
                                                                         : in().from_model(*c.default_value);
            v.present[i] = true;
        } else if (!c.optional || always || (optional_ok && r.chance(opt().optional_percent))) {
            // Mandatory components are built even when tight, so max_depth and max_units steer the
            // choices but do not cap the value.
            v.items[i] = value(c.type, depth + 1);
            v.present[i] = true;
        }
    }

    void sequence(const Type &t, Value &v, std::uint32_t depth) {
        const auto &s = in().slots(t.id);
        // items and present run parallel to the slots; an absent component keeps an empty Value in
        // its place, so indexes still match.
        v.items.resize(s.size());
        v.present.assign(s.size(), false);
        // Fixed once for all root components: a budget spent halfway through doesn't drop the
        // later optional ones here. The test before the additions is made afresh.
        const bool optional_ok = !tight(depth);
        for (std::size_t i = 0; i < t.root.size(); ++i) component(s[i], v, i, optional_ok, false, depth);
        if (!t.extensible || tight(depth)) return;
        int addition = -1;
        bool here = false;
        for (std::size_t i = t.root.size(); i < s.size(); ++i) {
            // One draw decides a whole addition. Slots of the same group share it, so a group's
            // mandatory components appear together or not at all.
            if (s[i].addition != addition) {
                addition = s[i].addition;
                here = r.chance(opt().extension_percent);
            }
            // a single addition is there or not; a group's OPTIONAL components by chance
            if (here) component(s[i], v, i, true, !s[i].group, depth);
        }
    }
};

// Each call starts with a fresh unit budget but continues the same random stream, so the result
// depends on the seed and on every draw made before.
Value Random::value(TypeId t) {
    Gen g{*this};
    return g.value(t, 0);
}

}  // namespace asn1interp
