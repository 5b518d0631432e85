// jer_check.cpp - the interpreter's JER text (through the library's JSON pieces, the same
// text the generated printers give) and its constraint check.
#include <libasn1/asn1_jer.h>

#include <algorithm>
#include <string>

#include "interp.hpp"

namespace asn1interp {

using asn1gen::CharKind;
using asn1gen::Component;
using asn1gen::Kind;
using asn1gen::Type;

namespace {

constexpr Int kI64Min = -(static_cast<Int>(1) << 63);
constexpr Int kU64Max = (static_cast<Int>(1) << 64) - 1;

std::string digits(Int v) {
    if (v == 0) return "0";
    __extension__ typedef unsigned __int128 UInt;
    const bool neg = v < 0;
    UInt m = neg ? static_cast<UInt>(0) - static_cast<UInt>(v) : static_cast<UInt>(v);
    std::string s;
    while (m != 0) {
        s += static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    if (neg) s += '-';
    std::reverse(s.begin(), s.end());
    return s;
}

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
                asn1_jer_text(s, digits(v.integer).c_str());
            break;
        case Kind::enumerated: {
            const std::size_t nroot = t.root_items.size();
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
        case Kind::bit_string:
            asn1_jer_bits(s, v.octets.data(), std::min<std::uint64_t>(v.nbits, 8 * v.octets.size()), t.size.fixed());
            break;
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
            if (t.chars == CharKind::utf8) {
                asn1_jer_utf8(s, reinterpret_cast<const char *>(v.octets.data()), v.octets.size());
            } else if (t.chars == CharKind::universal) {
                asn1_jer_ucs4(s, v.chars.data(), v.chars.size());
            } else if (t.chars == CharKind::bmp) {
                std::vector<std::uint16_t> u(v.chars.size());
                for (std::size_t i = 0; i < u.size(); ++i) u[i] = static_cast<std::uint16_t>(v.chars[i]);
                asn1_jer_bmp(s, u.data(), u.size());
            } else {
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
            if (v.unknown || v.index >= slots.size() || v.items.empty()) {
                asn1_jer_text(s, "{}");
                break;
            }
            bool first = true;
            asn1_jer_char(s, '{');
            asn1_jer_member(s, &first, slots[v.index].c->name.c_str());
            print(in, s, slots[v.index].c->type, v.items[0], omit);
            asn1_jer_char(s, '}');
            break;
        }
        default: {
            const auto &slots = in.slots(id);
            bool first = true;
            asn1_jer_char(s, '{');
            for (std::size_t i = 0; i < slots.size(); ++i) {
                if (!has(v, i)) continue;
                const Component &c = *slots[i].c;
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
        default:
            return true;
    }
}

ASN1_Refusal refuse(ASN1_Error *err, const char *fmt, unsigned long long a, unsigned long long b = 0) {
    if (err != nullptr && err->reason == ASN1_ACCEPTED) asn1_error_set(err, ASN1_CONSTRAINT, fmt, a, b);
    return ASN1_CONSTRAINT;
}

ASN1_Refusal size_check(const asn1gen::SizeRange &r, std::uint64_t n, ASN1_Error *err) {
    if (r.extensible) return ASN1_ACCEPTED;
    if (n < r.lb) return refuse(err, "size %llu below %llu", n, r.lb);
    if (r.ub && n > *r.ub) return refuse(err, "size %llu above %llu", n, *r.ub);
    return ASN1_ACCEPTED;
}

ASN1_Refusal check(const Interp &in, TypeId id, const Value &v, ASN1_Error *err) {
    const Type &t = in.model().type(id);
    switch (t.kind) {
        case Kind::integer: {
            const auto &r = t.range;
            if (r.extensible) return ASN1_ACCEPTED;
            if ((r.lb && v.integer < *r.lb) || (r.ub && v.integer > *r.ub)) {
                if (err != nullptr && err->reason == ASN1_ACCEPTED)
                    asn1_error_set(err, ASN1_CONSTRAINT, "%s outside %s..%s", digits(v.integer).c_str(),
                                   r.lb ? digits(*r.lb).c_str() : "MIN", r.ub ? digits(*r.ub).c_str() : "MAX");
                return ASN1_CONSTRAINT;
            }
            return ASN1_ACCEPTED;
        }
        case Kind::enumerated:
            if (v.unknown || v.index >= t.root_items.size() + t.addition_items.size())
                return refuse(err, "item %llu unknown", v.index);
            return ASN1_ACCEPTED;
        case Kind::bit_string:
            return size_check(t.size, v.nbits, err);
        case Kind::octet_string:
            return size_check(t.size, v.octets.size(), err);
        case Kind::char_string: {
            if (t.chars == CharKind::utf8) {
                std::uint64_t n = 0;
                for (const std::uint8_t o : v.octets) n += (o & 0xc0u) != 0x80u ? 1 : 0;
                return size_check(t.size, n, err);
            }
            if (const ASN1_Refusal r = size_check(t.size, v.chars.size(), err); r != ASN1_ACCEPTED) return r;
            const ASN1_Alphabet &a = in.alphabet(id);
            for (const std::uint32_t c : v.chars)
                if (!own_char(t.chars, c) || asn1_alphabet_contains(&a, c) == 0)
                    return refuse(err, "character 0x%llx not permitted", c);
            return ASN1_ACCEPTED;
        }
        case Kind::sequence_of:
        case Kind::set_of:
            if (const ASN1_Refusal r = size_check(t.size, v.items.size(), err); r != ASN1_ACCEPTED) return r;
            for (std::size_t i = 0; i < v.items.size(); ++i)
                if (const ASN1_Refusal r = check(in, t.element, v.items[i], err); r != ASN1_ACCEPTED) {
                    asn1_error_enter_index(err, static_cast<std::uint32_t>(i));
                    return r;
                }
            return ASN1_ACCEPTED;
        case Kind::choice: {
            const auto &slots = in.slots(id);
            if (v.unknown || v.index >= slots.size() || v.items.empty())
                return refuse(err, "alternative %llu unknown", v.index);
            if (const ASN1_Refusal r = check(in, slots[v.index].c->type, v.items[0], err); r != ASN1_ACCEPTED) {
                asn1_error_enter(err, slots[v.index].c->name.c_str());
                return r;
            }
            return ASN1_ACCEPTED;
        }
        case Kind::sequence:
        case Kind::set: {
            const auto &slots = in.slots(id);
            for (std::size_t i = 0; i < slots.size(); ++i) {
                const Component &c = *slots[i].c;
                const bool here = has(v, i);
                if (!here) {
                    bool needed = slots[i].addition < 0 && !c.optional && !c.default_value;
                    // a mandatory component of a group that is present
                    if (slots[i].group && !c.optional && !c.default_value)
                        for (std::size_t j = 0; j < slots.size(); ++j)
                            if (slots[j].addition == slots[i].addition && has(v, j)) needed = true;
                    if (needed) {
                        if (err != nullptr && err->reason == ASN1_ACCEPTED)
                            asn1_error_set(err, ASN1_CONSTRAINT, "%s", "mandatory component absent");
                        asn1_error_enter(err, c.name.c_str());
                        return ASN1_CONSTRAINT;
                    }
                    continue;
                }
                if (const ASN1_Refusal r = check(in, c.type, v.items[i], err); r != ASN1_ACCEPTED) {
                    asn1_error_enter(err, c.name.c_str());
                    return r;
                }
            }
            return ASN1_ACCEPTED;
        }
        case Kind::open_type:
            if (v.open_type != asn1gen::kNoType && !v.items.empty()) return check(in, v.open_type, v.items[0], err);
            return ASN1_ACCEPTED;
        default:
            return ASN1_ACCEPTED;
    }
}

}  // namespace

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
    ASN1_Error mine;
    asn1_error_clear(&mine);
    const ASN1_Refusal r = asn1interp::check(*this, t, v, &mine);
    if (r != ASN1_ACCEPTED && err != nullptr) *err = mine;
    return r;
}

}  // namespace asn1interp
