// names.cpp - the C names and storage types of the generated code.
#include "gen/names.hpp"

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "gen/support.hpp"

namespace asn1gen {

namespace {

// These are matched exactly, case included, and only member() consults the set, because a member
// name stands alone in its struct while the type, item and function names carry a prefix or a
// suffix. A word that the generated headers or struct layouts begin to use must be added here, or
// a component of that name would collide with it.
const std::set<std::string> &reserved() {
    static const std::set<std::string> words = {
        // C99 and C++20 keywords, and names of the standard headers the generated code includes
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "restrict", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast",
        "struct", "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
        "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq", "_Bool",
        "_Complex", "_Imaginary", "errno", "assert", "offsetof", "NULL", "EOF",
        // the layout's own members
        "unknown", "choice", "value", "count", "data", "bits", "items"};
    return words;
}

}  // namespace

Names::Names(const Model &model, const Options &opts) : model_(model), opts_(opts) {}

std::string Names::ident(const std::string &asn1) {
    std::string s = asn1;
    std::replace(s.begin(), s.end(), '-', '_');
    return s;
}

// A prefix given in the options is used exactly as written, with no underscore added. Otherwise
// the module name supplies it, with every character that is not alphanumeric replaced: My-Mod
// gives My_Mod_.
std::string Names::prefix(const std::string &module) const {
    const auto it = opts_.prefix.find(module);
    if (it != opts_.prefix.end()) return it->second;
    std::string p;
    for (char c : module) p += (std::isalnum(static_cast<unsigned char>(c)) != 0) ? c : '_';
    return p + "_";
}

std::string Names::type(TypeId id) const {
    const Type &t = model_.type(id);
    return prefix(t.module) + ident(t.name);
}

// The trailing underscore cannot produce the name of another component, since an ASN.1 identifier
// does not end in a hyphen: value becomes value_, and nothing else maps to that.
std::string Names::member(const std::string &asn1) {
    std::string s = ident(asn1);
    if (reserved().count(s) != 0) s += '_';
    return s;
}

// Built from ident(), not member(), since the has_ in front already keeps it off the reserved
// words: the component value is stored as value_ but flagged by has_value.
std::string Names::presence(const std::string &asn1) { return "has_" + ident(asn1); }

std::string Names::item(TypeId id, const std::string &name) const { return type(id) + "_" + ident(name); }
std::string Names::item_unknown(TypeId id) const { return type(id) + "_UNKNOWN"; }
std::string Names::choice_type(TypeId id) const { return type(id) + "_Choice"; }
std::string Names::choice_item(TypeId id, const std::string &alt) const { return type(id) + "_CHOICE_" + ident(alt); }
std::string Names::choice_none(TypeId id) const { return type(id) + "_CHOICE_NONE"; }
std::string Names::choice_unknown(TypeId id) const { return type(id) + "_CHOICE_UNKNOWN"; }
std::string Names::function(TypeId id, const char *what) const { return type(id) + "_" + what; }
std::string Names::unknown_type(const std::string &module) const { return prefix(module) + "Unknown"; }
std::string Names::default_value(TypeId owner, const std::string &component) const {
    return type(owner) + "_default_" + ident(component);
}
std::string Names::value(const ValueAssignment &va) const { return prefix(va.module) + ident(va.name); }

// Must agree with int_ctype(): true exactly where that function picks an unsigned type. An
// extensible range counts as signed even if its root starts at 0, because later values may lie
// outside the root.
bool Names::int_unsigned(const Type &t) {
    if (t.range.extensible || !t.range.lb) return false;
    return *t.range.lb >= 0;
}

// Picks the narrowest type holding both bounds, with the sign decided by the lower bound alone:
// 0..255 gives uint8_t, 1..256 gives uint16_t, and -1..255 gives int16_t because 255 exceeds
// int8_t. An extensible range or a missing lower bound limits nothing below, hence int64_t. Ranges
// too wide for 64 bits still get a 64-bit type here; check() is what refuses them.
std::string Names::int_ctype(const Type &t) const {
    const ValueRange &r = t.range;
    if (r.extensible || !r.lb) return "int64_t";
    if (*r.lb >= 0) {
        if (!r.ub) return "uint64_t";
        const Int ub = *r.ub;
        if (ub <= 0xff) return "uint8_t";
        if (ub <= 0xffff) return "uint16_t";
        if (ub <= 0xffffffffLL) return "uint32_t";
        return "uint64_t";
    }
    if (!r.ub) return "int64_t";
    const Int lb = *r.lb, ub = *r.ub;
    if (lb >= -0x80 && ub <= 0x7f) return "int8_t";
    if (lb >= -0x8000 && ub <= 0x7fff) return "int16_t";
    if (lb >= -0x80000000LL && ub <= 0x7fffffffLL) return "int32_t";
    return "int64_t";
}

// An option for Module.Type wins over one for the bare type name, and either is returned as it
// stands, before the size constraint is looked at. Without an option the upper size bound decides,
// and the default serves types that have none.
std::uint32_t Names::capacity(const Type &t) const {
    auto it = opts_.capacity.find(t.module + "." + t.name);
    if (it == opts_.capacity.end()) it = opts_.capacity.find(t.name);
    if (it != opts_.capacity.end()) return it->second;
    std::uint64_t cap = opts_.default_capacity;
    if (t.size.ub) {
        std::uint64_t ub = *t.size.ub;
        // a UTF8String's size counts characters of up to 4 octets; its data counts octets
        if (t.kind == Kind::char_string && t.chars == CharKind::utf8) ub *= 4;
        // The root bound of an extensible size may be exceeded by later versions, so it can only
        // raise the default: with a default of 64, a root bound of 10 gives 64 and one of 100
        // gives 100. A bound that is not extensible is taken exactly, even when it is below the
        // default.
        cap = t.size.extensible ? std::max<std::uint64_t>(ub, cap) : ub;
    }
    // Matters when there is a lower bound but no upper one: a minimum of 200 with a default of 64
    // must give 200, or no valid value would fit.
    cap = std::max<std::uint64_t>(cap, t.size.lb);
    // Clamped rather than just cast, since a cast would wrap: 0x100000000 would become a capacity
    // of 0.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(cap, 0xffffffffu));
}

std::string Names::char_ctype(const Type &t) {
    switch (t.chars) {
        case CharKind::bmp:
            return "uint16_t";
        case CharKind::universal:
            return "uint32_t";
        default:
            return "char";
    }
}

// Reports every problem it finds instead of stopping at the first; the result is false once any
// error was added. Diagnostics already in the list are kept and do not affect the result.
bool Names::check(std::vector<Diagnostic> &diags) const {
    bool ok = true;
    auto error = [&](const Location &where, const std::string &text) {
        diags.push_back({Diagnostic::Severity::error, where, text});
        ok = false;
    };
    // Every name of the ordinary C namespace, with where it comes from.
    std::map<std::string, Location> taken;
    auto take = [&](const std::string &name, const Location &where) {
        // emplace leaves an existing entry alone, so `it` then points to the first owner of the
        // name, and every later clash is reported against that one.
        const auto [it, fresh] = taken.emplace(name, where);
        if (!fresh)
            error(where, "the C name " + name + " is also made at " + it->second.file + ":" +
                             std::to_string(it->second.line) + " (use --prefix or rename one)");
    };
    for (const Type &t : model_.types) {
        take(type(t.id), t.where);
        // Function names share one namespace with the type names, so a type T-init clashes with
        // the init function of a type T.
        if (t.assigned)
            for (const char *f :
                 {"init", "equal", "check", "encode_uper", "decode_uper", "encode_oer", "decode_oer", "print_jer"})
                take(function(t.id, f), t.where);
        switch (t.kind) {
            case Kind::integer:
                // Each bound may fit 64 bits while the pair does not: a negative lower bound
                // forces a signed type, which caps the upper bound at kI64Max. So 0..kU64Max
                // passes and -1..kU64Max is refused.
                if ((t.range.lb && *t.range.lb < kI64Min) || (t.range.ub && *t.range.ub > kU64Max) ||
                    (t.range.lb && *t.range.lb < 0 && t.range.ub && *t.range.ub > kI64Max))
                    error(t.where, "the range of " + t.name + " is held by no 64-bit C integer type");
                for (const NamedNumber &n : t.named_numbers) take(item(t.id, n.name), t.where);
                break;
            case Kind::bit_string:
                for (const NamedNumber &n : t.named_numbers) take(item(t.id, n.name), t.where);
                break;
            case Kind::enumerated:
                for (const auto *items : {&t.root_items, &t.addition_items})
                    for (const Enumerator &e : *items) {
                        take(item(t.id, e.name), t.where);
                        if (e.value < -0x7fffffffLL || e.value > 0x7fffffffLL)
                            error(t.where, "the value of " + t.name + "." + e.name + " is outside a C int");
                    }
                if (t.extensible) take(item_unknown(t.id), t.where);
                break;
            case Kind::choice:
                take(choice_type(t.id), t.where);
                take(choice_none(t.id), t.where);
                for (const Component &c : t.root) take(choice_item(t.id, c.name), c.where);
                for (const Addition &a : t.additions)
                    for (const Component &c : a.components) take(choice_item(t.id, c.name), c.where);
                if (t.extensible) take(choice_unknown(t.id), t.where);
                break;
            default:
                break;
        }
    }
    for (const ValueAssignment &va : model_.value_assignments) take(value(va), va.where);

    // A value (of an assignment or a DEFAULT) must fit the capacity of its type's C storage.
    for (const Value &v : model_.values) {
        // Without a type there is no storage to measure the value against.
        if (v.type == kNoType) continue;
        const Type &t = model_.type(v.type);
        const std::optional<std::uint64_t> size = value_size(v);
        if (!size) continue;
        // (a UTF8String's capacity is in octets)
        const std::uint64_t n =
            v.form == Value::Form::chars && t.chars == CharKind::utf8 ? support::utf8_octets(v.chars).size() : *size;
        if (t.kind != Kind::bit_string && t.kind != Kind::octet_string && t.kind != Kind::char_string &&
            t.kind != Kind::sequence_of && t.kind != Kind::set_of)
            continue;
        const std::uint32_t cap = capacity(t);
        if (n > cap)
            error(v.where, "this value of " + t.name + " holds " + std::to_string(n) + ", above the capacity " +
                               std::to_string(cap) + " of its C type (use --capacity " + t.name + "=N)");
    }

    // A value of fixed capacity cannot hold itself: look for a type reached from itself.
    std::vector<int> state(model_.types.size(), 0);  // 0 unseen, 1 on the path, 2 done
    // Depth-first walk over components and elements; a std::function because the lambda has to
    // call itself. Optional components are followed too, as their storage is part of the struct
    // whether or not they are present.
    std::function<bool(TypeId)> cyclic = [&](TypeId id) {
        if (state[id] == 1) return true;
        if (state[id] == 2) return false;
        state[id] = 1;
        const Type &t = model_.type(id);
        bool found = false;
        // Stops descending once a cycle is found, and skips kNoType, which must not be used as an
        // index into `state`.
        auto visit = [&](TypeId c) { found = found || (c != kNoType && cyclic(c)); };
        for (const Component &c : t.root) visit(c.type);
        for (const Addition &a : t.additions)
            for (const Component &c : a.components) visit(c.type);
        visit(t.element);
        // Set even when a cycle was found, so a later start that reaches this type does not report
        // the same cycle again.
        state[id] = 2;
        return found;
    };
    // Every type still unseen is a starting point, since one walk covers only what its first type
    // reaches.
    for (const Type &t : model_.types)
        if (state[t.id] == 0 && cyclic(t.id))
            error(t.where, "the type " + t.name +
                               " contains itself: the generated code holds values of fixed capacity and cannot "
                               "represent it");
    return ok;
}

}  // namespace asn1gen
