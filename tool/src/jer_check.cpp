// jer_check.cpp - the interpreter's JER text (through the library's JSON pieces, the same
// text the generated printers give) and its constraint check.
#include <libasn1/asn1_jer.h>
#include <libasn1/asn1_generated.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "interp.hpp"

namespace asn1interp {

using asn1gen::CharKind;
using asn1gen::Component;
using asn1gen::Kind;
using asn1gen::Type;

namespace {

using asn1gen::kI64Min;
using asn1gen::kU64Max;

void print(const Interp &in, ASN1_JerSink *s, TypeId id, const Value &v, bool omit) {
    const Type &t = in.model().type(id);
    switch (t.kind) {
        case Kind::boolean:
            asn1_jer_bool(s, v.boolean);
            break;
        case Kind::null:
            asn1_jer_text(s, "null");
            break;
        case Kind::integer:
            if (v.integer >= 0 && v.integer <= kU64Max)
                asn1_jer_uint(s, static_cast<std::uint64_t>(v.integer));
            else if (v.integer >= kI64Min)
                asn1_jer_int(s, static_cast<std::int64_t>(v.integer));
            else
                asn1_jer_text(s, asn1gen::decimal(v.integer).c_str());
            break;
        case Kind::enumerated: {
            const std::size_t nroot = t.root_items.size();
            // Value::index counts the root items first and then the additions: with 3 root items,
            // index 4 is addition_items[1]. An item without a name in the model is written as
            // null, and this test also keeps the two lookups below in range.
            if (v.unknown || v.index >= nroot + t.addition_items.size()) {
                asn1_jer_text(s, "null");
                break;
            }
            const std::string &name =
                v.index < nroot ? t.root_items[v.index].name : t.addition_items[v.index - nroot].name;
            asn1_jer_char(s, '"');
            asn1_jer_text(s, name.c_str());
            asn1_jer_char(s, '"');
            break;
        }
        case Kind::bit_string: {
            // The bit count is cut to what the octets can hold, so the printers do not read past
            // them: nbits 20 with 2 octets gives 16.
            std::uint64_t n = std::min<std::uint64_t>(v.nbits, 8 * v.octets.size());
            // named bits of a size that is not fixed: printed without trailing zero bits
            if (!t.named_numbers.empty() && !t.size.fixed() && n <= 0xffffffffu)
                n = asn1::gen::named_bits_length(v.octets.data(), static_cast<std::uint32_t>(n), 0);
            // The last argument tells whether the size is fixed, since X.697 writes a fixed-size
            // bit string as a bare hex string and any other as an object that also carries the
            // length.
            asn1_jer_bits(s, v.octets.data(), n, t.size.fixed());
            break;
        }
        case Kind::octet_string:
            asn1_jer_hex(s, v.octets.data(), v.octets.size());
            break;
        case Kind::open_type:
            // a value given by its type is printed as that value; octets as their hex
            if (v.open_type != asn1gen::kNoType && !v.items.empty())
                print(in, s, v.open_type, v.items[0], omit);
            else
                asn1_jer_hex(s, v.octets.data(), v.octets.size());
            break;
        case Kind::char_string:
            // A UTF8String keeps its text in `octets`, the other kinds keep character codes in
            // `chars`; reading the wrong field would print an empty string.
            if (t.chars == CharKind::utf8) {
                asn1_jer_utf8(s, reinterpret_cast<const char *>(v.octets.data()), v.octets.size());
            } else if (t.chars == CharKind::universal) {
                asn1_jer_ucs4(s, v.chars.data(), v.chars.size());
            } else if (t.chars == CharKind::bmp) {
                // The sink takes 16-bit units, so a code above 0xffff would lose its upper bits.
                // The constraint check refuses such codes (own_char), the printer does not.
                std::vector<std::uint16_t> u(v.chars.size());
                for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<std::uint16_t>(v.chars[i]);
                asn1_jer_bmp(s, u.data(), u.size());
            } else {
                // One byte per character code, handed over as Latin-1 and not as UTF-8: code 0xe9
                // is the single byte 0xe9 here.
                std::string u(v.chars.size(), '\0');
                for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<char>(v.chars[i]);
                asn1_jer_latin1(s, u.data(), u.size());
            }
            break;
        case Kind::sequence_of:
        case Kind::set_of:
            asn1_jer_char(s, '[');
            for (std::size_t i = 0; i < v.items.size(); ++i) {
                if (i != 0) asn1_jer_char(s, ',');
                print(in, s, t.element, v.items[i], omit);
            }
            asn1_jer_char(s, ']');
            break;
        case Kind::choice: {
            const auto &slots = in.slots(id);
            // The index has to be in range and the alternative's value held before slots[v.index]
            // and items[0] may be used; otherwise an empty object is written.
            if (v.unknown || v.index >= slots.size() || v.items.empty()) {
                asn1_jer_text(s, "{}");
                break;
            }
            bool first = true;
            asn1_jer_char(s, '{');
            // `first` tells the member call whether a comma is due; with one alternative it is
            // merely required by the call.
            asn1_jer_member(s, &first, slots[v.index].c->name.c_str());
            print(in, s, slots[v.index].c->type, v.items[0], omit);
            asn1_jer_char(s, '}');
            break;
        }
        // SEQUENCE and SET share this branch, as the remaining kinds have cases of their own. A
        // kind added to the model without a case here would be printed as an object too.
        default: {
            const auto &slots = in.slots(id);
            bool first = true;
            asn1_jer_char(s, '{');
            for (std::size_t i = 0; i < slots.size(); ++i) {
                // Absent components leave no trace in the text, and the entries of `unknowns` are
                // not printed, as they have no name to print.
                if (!has(v, i)) continue;
                const Component &c = *slots[i].c;
                // The default is built afresh from the model for each comparison, so the cheap
                // tests stand first. The comparison goes by the component's type, and a default in
                // an extension addition is left out in the same way as one in the root.
                if (omit && c.default_value && in.equal(c.type, v.items[i], in.from_model(*c.default_value))) continue;
                asn1_jer_member(s, &first, c.name.c_str());
                print(in, s, c.type, v.items[i], omit);
            }
            asn1_jer_char(s, '}');
            break;
        }
    }
}

// The character codes of a known-multiplier type without FROM.
bool own_char(CharKind k, std::uint32_t c) {
    switch (k) {
        case CharKind::ia5:
            return c <= 127;
        case CharKind::visible:
            return c >= 32 && c <= 126;
        case CharKind::numeric:
            return c == ' ' || (c >= '0' && c <= '9');
        case CharKind::printable:
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                   std::string(" '()+,-./:=?").find(static_cast<char>(c)) != std::string::npos;
        case CharKind::bmp:
            return c <= 0xffff;
        // Kinds not listed have no limit of their own here; for them the alphabet test in check()
        // decides alone.
        default:
            return true;
    }
}

// A walk of the constraint check: the first problem only (in `err`), or every problem
// (`all`, each with the path the walk is at).
struct Walk {
    // Exactly one of `err` and `all` is set by the callers below, and that choice selects the
    // mode: with `all` null the walk stops at the first problem.
    ASN1_Error *err = nullptr;
    std::vector<ASN1_Error> *all = nullptr;
    // Kept up to date by component() and read only when every problem is collected. The names are
    // pointers into the model's strings, not copies.
    std::vector<std::pair<const char *, std::uint32_t>> path;  // a name, or (null) an index

    // With `all`, the path is added to a copy of the error from the innermost step outwards,
    // because each enter call puts its step in front: for list, 2, id the order is id, 2, list. In
    // the other mode the error is stored without a path, which component() adds while the walk
    // returns. Either way the answer is ASN1_CONSTRAINT.
    ASN1_Refusal report(const ASN1_Error &e) {
        if (all != nullptr) {
            ASN1_Error x = e;
            for (auto it = path.rbegin(); it != path.rend(); ++it) {
                if (it->first != nullptr)
                    asn1_error_enter(&x, it->first);
                else
                    asn1_error_enter_index(&x, it->second);
            }
            // The stored error is replaced only while it still says accepted, so the first problem
            // stays.
            all->push_back(x);
        } else if (err != nullptr && err->reason == ASN1_ACCEPTED) {
            *err = e;
        }
        return ASN1_CONSTRAINT;
    }
    // The parameters are unsigned long long so that narrower arguments, such as a 32-bit index,
    // are widened to what %llu and %llx expect. A format with one conversion simply ignores `b`.
    ASN1_Refusal refuse(const char *fmt, unsigned long long a, unsigned long long b = 0) {
        ASN1_Error e;
        asn1_error_clear(&e);
        asn1_error_set(&e, ASN1_CONSTRAINT, fmt, a, b);
        return report(e);
    }
    // Checks a component (name, or index when `name` is null). The first-only walk stops at
    // a problem (the name put in front of its path); the other goes on. Gives false to stop.
    template <class F>
    bool component(const char *name, std::uint32_t index, ASN1_Refusal &r, F &&f) {
        // The step has to be on the path while f runs, since report() reads the path at the moment
        // a problem is found, and it has to be gone before the next sibling is checked.
        path.emplace_back(name, index);
        const ASN1_Refusal x = f();
        path.pop_back();
        if (x == ASN1_ACCEPTED) return true;
        // `r` is written only on a refusal, so a later component that passes does not wipe out an
        // earlier problem.
        r = x;
        if (all != nullptr) return true;
        // Each enclosing level does this in turn as the recursion unwinds, so the full path grows
        // from the innermost name outwards.
        if (name != nullptr)
            asn1_error_enter(err, name);
        else
            asn1_error_enter_index(err, index);
        return false;
    }
};

// An extensible size accepts every length, and a missing upper bound stands for MAX. For SIZE
// (2..5), n = 6 gives "size 6 above 5", while 2 and 5 themselves pass.
ASN1_Refusal size_check(Walk &w, const asn1gen::SizeRange &r, std::uint64_t n) {
    if (r.extensible) return ASN1_ACCEPTED;
    if (n < r.lb) return w.refuse("size %llu below %llu", n, r.lb);
    if (r.ub && n > *r.ub) return w.refuse("size %llu above %llu", n, *r.ub);
    return ASN1_ACCEPTED;
}

// Checks one value and, through Walk::component, everything inside it. The result is the first
// refusal in first-only mode; when all problems are collected it only says that there was at least
// one. Kinds without a constraint end in the default branch and pass.
ASN1_Refusal check(const Interp &in, Walk &w, TypeId id, const Value &v) {
    const Type &t = in.model().type(id);
    switch (t.kind) {
        case Kind::integer: {
            const auto &r = t.range;
            if (r.extensible) return ASN1_ACCEPTED;
            // A bound that is not set does not limit its side and appears as MIN or MAX in the
            // text: 12 against 0..10 reads "12 outside 0..10".
            if ((r.lb && v.integer < *r.lb) || (r.ub && v.integer > *r.ub)) {
                ASN1_Error e;
                asn1_error_clear(&e);
                // Int can exceed 64 bits, so the numbers go in as decimal text instead of through
                // refuse(). The temporary strings live until the end of this call.
                asn1_error_set(&e, ASN1_CONSTRAINT, "%s outside %s..%s", asn1gen::decimal(v.integer).c_str(),
                               r.lb ? asn1gen::decimal(*r.lb).c_str() : "MIN",
                               r.ub ? asn1gen::decimal(*r.ub).c_str() : "MAX");
                return w.report(e);
            }
            return ASN1_ACCEPTED;
        }
        case Kind::enumerated:
            if (v.unknown || v.index >= t.root_items.size() + t.addition_items.size())
                return w.refuse("item %llu unknown", v.index);
            return ASN1_ACCEPTED;
        case Kind::bit_string:
            // The length may be computed only when the octets really hold nbits bits and the count
            // fits 32 bits; otherwise the plain nbits is measured. The lower bound is passed as
            // the least length, so zero bits needed to reach it still count.
            if (!t.named_numbers.empty() && v.nbits <= 0xffffffffu && v.octets.size() >= (v.nbits + 7) / 8)
                // named bits: the size they are written with
                return size_check(w, t.size,
                                  asn1::gen::named_bits_length(
                                      v.octets.data(), static_cast<std::uint32_t>(v.nbits),
                                      static_cast<std::uint32_t>(std::min<std::uint64_t>(t.size.lb, 0xffffffffu))));
            return size_check(w, t.size, v.nbits);
        case Kind::octet_string:
            return size_check(w, t.size, v.octets.size());
        case Kind::char_string: {
            if (t.chars == CharKind::utf8) {
                std::uint64_t n = 0;
                // The size of a UTF8String counts characters, so continuation octets (10xxxxxx)
                // are skipped: C3 A9 is two octets but counts as 1.
                for (const std::uint8_t o : v.octets) n += (o & 0xc0u) != 0x80u ? 1 : 0;
                return size_check(w, t.size, n);
            }
            ASN1_Refusal r = size_check(w, t.size, v.chars.size());
            // When all problems are wanted, a wrong size does not end the check, so one string can
            // give both a size and a character problem.
            if (r != ASN1_ACCEPTED && w.all == nullptr) return r;
            const ASN1_Alphabet &a = in.alphabet(id);
            // Both tests are needed: own_char holds the limits of the string type itself, the
            // alphabet those the model gives for this type.
            for (const std::uint32_t c : v.chars)
                if (!own_char(t.chars, c) || asn1_alphabet_contains(&a, c) == 0) {
                    // (one problem for the string, at its first character not permitted)
                    return w.refuse("character 0x%llx not permitted", c);
                }
            return r;
        }
        case Kind::sequence_of:
        case Kind::set_of: {
            ASN1_Refusal r = size_check(w, t.size, v.items.size());
            if (r != ASN1_ACCEPTED && w.all == nullptr) return r;
            for (std::size_t i = 0; i < v.items.size(); ++i)
                if (!w.component(nullptr, static_cast<std::uint32_t>(i), r,
                                 [&] { return check(in, w, t.element, v.items[i]); }))
                    return r;
            return r;
        }
        case Kind::choice: {
            const auto &slots = in.slots(id);
            if (v.unknown || v.index >= slots.size() || v.items.empty())
                return w.refuse("alternative %llu unknown", v.index);
            ASN1_Refusal r = ASN1_ACCEPTED;
            // The returned flag is not needed because there is no further component to go on to;
            // `r` carries the result.
            w.component(slots[v.index].c->name.c_str(), 0, r,
                        [&] { return check(in, w, slots[v.index].c->type, v.items[0]); });
            return r;
        }
        case Kind::sequence:
        case Kind::set: {
            const auto &slots = in.slots(id);
            ASN1_Refusal r = ASN1_ACCEPTED;
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const Component &c = *slots[i].c;
                const bool here = has(v, i);
                if (!here) {
                    // Only a root component is required outright. An absent extension addition is
                    // accepted, as a sender of an earlier schema version does not know it.
                    bool needed = slots[i].addition < 0 && !c.optional && !c.default_value;
                    // a mandatory component of a group that is present
                    if (slots[i].group && !c.optional && !c.default_value)
                        for (std::size_t j = 0; j < slots.size(); ++j)
                            if (slots[j].addition == slots[i].addition && has(v, j)) needed = true;
                    // The absence is reported from inside component(), so the error carries the
                    // missing component's name like any other problem.
                    if (needed && !w.component(c.name.c_str(), 0, r, [&] {
                            ASN1_Error e;
                            asn1_error_clear(&e);
                            asn1_error_set(&e, ASN1_CONSTRAINT, "%s", "mandatory component absent");
                            return w.report(e);
                        }))
                        return r;
                    continue;
                }
                if (!w.component(c.name.c_str(), 0, r, [&] { return check(in, w, c.type, v.items[i]); })) return r;
            }
            return r;
        }
        case Kind::open_type:
            // Only a value given by its type can be checked; mere octets are accepted as they are.
            if (v.open_type != asn1gen::kNoType && !v.items.empty()) return check(in, w, v.open_type, v.items[0]);
            return ASN1_ACCEPTED;
        default:
            return ASN1_ACCEPTED;
    }
}

}  // namespace

// Prints twice: with no buffer to learn the length, then into a string of that size. The buffer is
// one longer than the text, and the last resize drops the extra: for true, 4 is measured, 5 are
// allocated and 4 are kept.
std::string Interp::jer(TypeId t, const Value &v, bool omit_defaults) const {
    ASN1_JerSink s;
    asn1_jer_begin(&s, nullptr, 0);
    print(*this, &s, t, v, omit_defaults);
    std::string out(asn1_jer_end(&s) + 1, '\0');
    asn1_jer_begin(&s, out.data(), out.size());
    print(*this, &s, t, v, omit_defaults);
    out.resize(asn1_jer_end(&s));
    return out;
}

ASN1_Refusal Interp::check(TypeId t, const Value &v, ASN1_Error *err) const {
    // The walk writes to a local error, which gives component() a valid `err` even if the caller
    // passed null and leaves the caller's error untouched on acceptance.
    ASN1_Error mine;
    asn1_error_clear(&mine);
    Walk w;
    w.err = &mine;
    // The qualification is needed, as the member function check hides the free one here.
    const ASN1_Refusal r = asn1interp::check(*this, w, t, v);
    if (r != ASN1_ACCEPTED && err != nullptr) *err = mine;
    return r;
}

ASN1_Refusal Interp::check_all(TypeId t, const Value &v, std::vector<ASN1_Error> &problems) const {
    Walk w;
    w.all = &problems;
    // The caller's list may already hold problems, so the result depends on whether it grew and
    // not on whether it is empty.
    const std::size_t before = problems.size();
    asn1interp::check(*this, w, t, v);
    return problems.size() == before ? ASN1_ACCEPTED : ASN1_CONSTRAINT;
}

}  // namespace asn1interp
