// asn1tool types: the types of the loaded modules as a table: name, module, kind, the
// PER-visible constraint (with its extensibility and permitted alphabet) and the fixed UPER
// width of a type whose encodings all have the same number of bits. --type T: one type and
// its components (or its element).
#include <cstdio>
#include <iostream>
#include <optional>

#include "cli.hpp"

namespace asn1tool {

namespace {

using asn1gen::Kind;
using asn1gen::Type;

const char kHelp[] =
    "usage: asn1tool types --schema FILE.asn... [--type TYPE]\n"
    "\n"
    "Lists the types assigned in the modules: name, module, kind, the PER-visible constraint\n"
    "(range, SIZE, permitted alphabet FROM, '...' when extensible; the number of items,\n"
    "components or alternatives) and the UPER width in bits where every value of the type has\n"
    "the same one. With --type, the type and each of its components or its element.\n"
    "\n"
    "  --schema FILE...  the ASN.1 module files (the option may be repeated)\n"
    "  --type TYPE       one type (Module.TYPE when names repeat)\n"
    "\n"
    "Exit status: 0, or 2 a usage or schema error.\n";

std::string code(std::uint32_t c) {
    // Printable ASCII is shown in quotes, except the quote itself, which would be confusing
    // between quotes: 0x41 gives "A" and 0x22 gives 0x22. The buffer below needs at most 11
    // characters: 0x, eight digits and the ending zero.
    if (c >= 0x20 && c < 0x7f && c != '"') return std::string("\"") + static_cast<char>(c) + "\"";
    char b[16];
    std::snprintf(b, sizeof b, "0x%X", c);
    return b;
}

// One gives "1 item"; 0 and 2 give "0 items" and "2 items". The plural is a bare s, so what has to
// be a word that takes one.
std::string counted(std::size_t n, const char *what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

std::string size_text(const asn1gen::SizeRange &s) {
    // A size that says nothing gives an empty text, which the callers take as no constraint to
    // show. With the extension marker it is still printed, as SIZE (0..MAX, ...).
    if (s.lb == 0 && !s.ub && !s.extensible) return "";
    std::string r = "SIZE (";
    // Equal bounds are shown as one number: 4 to 4 gives SIZE (4), 1 to 8 gives SIZE (1..8), and 1
    // without an upper bound gives SIZE (1..MAX).
    r += s.fixed() || (s.ub && *s.ub == s.lb) ? std::to_string(s.lb)
                                              : std::to_string(s.lb) + ".." + (s.ub ? std::to_string(*s.ub) : "MAX");
    return r + (s.extensible ? ", ...)" : ")");
}

std::string constraint(const Type &t) {
    switch (t.kind) {
        case Kind::integer: {
            const auto &r = t.range;
            // Without any bound there is no range to print, so the marker alone decides between a
            // short note and an empty text.
            if (!r.lb && !r.ub) return r.extensible ? "(..., extensible)" : "";
            std::string s = "(";
            s += (r.lb ? asn1gen::decimal(*r.lb) : "MIN");
            // The second bound is left out for a single value: 5..5 gives (5), 0..255 gives
            // (0..255), and a lower bound of 0 alone gives (0..MAX).
            if (!(r.lb && r.ub && *r.lb == *r.ub)) s += ".." + (r.ub ? asn1gen::decimal(*r.ub) : std::string("MAX"));
            return s + (r.extensible ? ", ...)" : ")");
        }
        case Kind::enumerated:
            // Additions are counted apart from the root: three root items and two added ones give
            // "3 items, ... +2", and a marker with nothing after it gives "3 items, ...".
            return counted(t.root_items.size(), "item") +
                   (t.extensible ? ", ..." + (t.addition_items.empty() ? std::string()
                                                                       : " +" + std::to_string(t.addition_items.size()))
                                 : "");
        case Kind::bit_string:
        case Kind::octet_string:
        case Kind::sequence_of:
        case Kind::set_of:
            return size_text(t.size);
        case Kind::char_string: {
            // a UTF8String's SIZE is not PER-visible
            std::string s = t.chars == asn1gen::CharKind::utf8 ? "" : size_text(t.size);
            if (t.alphabet.present) {
                std::string from;
                // The ranges are joined by bars, and a range of one character is written once: A
                // to Z and the single character 5 give FROM ("A".."Z" | "5").
                for (const auto &[lo, hi] : t.alphabet.ranges)
                    from += (from.empty() ? "" : " | ") + (lo == hi ? code(lo) : code(lo) + ".." + code(hi));
                s += (s.empty() ? "" : " ") + ("FROM (" + from + ")");
            }
            return s;
        }
        case Kind::sequence:
        case Kind::set: {
            std::size_t opt = 0;
            // A component with a DEFAULT counts as optional, because it may be left out of an
            // encoding and takes a presence bit just as an OPTIONAL one does.
            for (const auto &c : t.root) opt += c.optional || c.default_value ? 1 : 0;
            std::string s = counted(t.root.size(), "component");
            if (opt != 0) s += ", " + std::to_string(opt) + " optional";
            // An extension group counts as one addition here, however many components it has.
            if (t.extensible)
                s += ", ..." + (t.additions.empty() ? std::string() : " +" + std::to_string(t.additions.size()));
            return s;
        }
        case Kind::choice:
            return counted(t.root.size(), "alternative") +
                   (t.extensible
                        ? ", ..." + (t.additions.empty() ? std::string() : " +" + std::to_string(t.additions.size()))
                        : "");
        default:
            return "";
    }
}

std::uint64_t bits_for(asn1gen::Int values) {  // bits of an index of `values` values
    // The smallest b for which 2 to the power b reaches the number of values: 1 value needs 0
    // bits, 5 need 3 and 256 need 8. The shift is done in asn1gen::Int, which has to be wider than
    // 64 bits, as b can reach 64.
    std::uint64_t b = 0;
    while (values > 1 && (static_cast<asn1gen::Int>(1) << b) < values) ++b;
    return b;
}

// The UPER width of every value of the type, when it is one.
std::optional<std::uint64_t> fixed_width(const asn1interp::Interp &in, asn1gen::TypeId id, unsigned depth = 0) {
    // A type may contain itself, and then the walk would not end. Past 64 levels the width is
    // given up as not fixed.
    if (depth > 64) return std::nullopt;
    const Type &t = in.model().type(id);
    auto fixed_size = [&]() -> std::optional<std::uint64_t> {
        // UPER leaves out the length of a string or list when its size is fixed and below 64K.
        // From 65536 on a length is written in fragments, so the width is no longer just the
        // contents.
        if (!t.size.fixed() || t.size.lb >= 65536) return std::nullopt;
        return t.size.lb;
    };
    switch (t.kind) {
        case Kind::boolean:
            return 1;
        case Kind::null:
            return 0;
        case Kind::integer:
            // An extensible range puts a bit in front and has another form for values outside the
            // root, and a range open at one end has a length in front; neither has one width.
            if (t.range.extensible || !t.range.lb || !t.range.ub) return std::nullopt;
            if (*t.range.ub - *t.range.lb >= (static_cast<asn1gen::Int>(1) << 64)) return 64;
            // The count of values is what matters, not the bounds: 0..255 is 256 values and 8
            // bits, 10..13 is 4 values and 2 bits, and 5..5 is one value and 0 bits.
            return bits_for(*t.range.ub - *t.range.lb + 1);
        case Kind::enumerated:
            if (t.extensible) return std::nullopt;
            return bits_for(static_cast<asn1gen::Int>(t.root_items.size()));
        case Kind::bit_string:
            return fixed_size();
        case Kind::octet_string:
            if (const auto n = fixed_size()) return 8 * *n;
            return std::nullopt;
        case Kind::char_string:
            if (t.chars == asn1gen::CharKind::utf8) return std::nullopt;
            // The width of a character is the one the interpreter itself uses for this type, with
            // its permitted alphabet taken in. At 7 bits each, a string of 4 characters gives 28.
            if (const auto n = fixed_size()) return *n * in.alphabet(id).bits;
            return std::nullopt;
        case Kind::sequence_of:
        case Kind::set_of: {
            // Both the number of elements and the width of an element have to be fixed. A SEQUENCE
            // SIZE (3) OF BOOLEAN gives 3 * 1 = 3 bits.
            const auto n = fixed_size();
            if (!n) return std::nullopt;
            const auto w = fixed_width(in, t.element, depth + 1);
            if (!w) return std::nullopt;
            return *n * *w;
        }
        case Kind::sequence:
        case Kind::set: {
            if (t.extensible) return std::nullopt;
            std::uint64_t sum = 0;
            for (const auto &c : t.root) {
                // One component that may be absent is enough to make the width vary, so the sum is
                // given up at once.
                if (c.optional || c.default_value) return std::nullopt;
                const auto w = fixed_width(in, c.type, depth + 1);
                if (!w) return std::nullopt;
                sum += *w;
            }
            return sum;
        }
        case Kind::choice: {
            if (t.extensible || t.root.empty()) return std::nullopt;
            // The width that the alternatives seen so far agree on; empty before the first one. A
            // single alternative that differs, or has no fixed width, ends the search.
            std::optional<std::uint64_t> all;
            for (const auto &c : t.root) {
                const auto w = fixed_width(in, c.type, depth + 1);
                if (!w || (all && *all != *w)) return std::nullopt;
                all = w;
            }
            // The index comes on top of the common width: two BOOLEAN alternatives give 1 + 1 = 2
            // bits. The test for an empty root above makes sure that all holds a value here.
            return bits_for(static_cast<asn1gen::Int>(t.root.size())) + *all;
        }
        default:
            return std::nullopt;
    }
}

// The name a type is shown by: its assignment's ("-" for a type written inline).
std::string shown_name(const Type &t) { return t.assigned ? t.name : "-"; }

void table(const std::vector<std::vector<std::string>> &rows) {
    std::vector<std::size_t> w;
    for (const auto &r : rows)
        for (std::size_t c = 0; c < r.size(); ++c) {
            // The columns are found while the rows are read, so rows may have different numbers of
            // cells. The loop goes from left to right, so adding one entry at a time is enough.
            if (w.size() <= c) w.push_back(0);
            w[c] = std::max(w[c], r[c].size());
        }
    for (const auto &r : rows) {
        std::string s;
        for (std::size_t c = 0; c < r.size(); ++c) {
            s += r[c];
            // Cells are filled up to the widest of their column plus two blanks. The last cell of
            // a row gets none, and blanks left by empty cells at the end are removed below.
            if (c + 1 < r.size()) s += std::string(w[c] - r[c].size() + 2, ' ');
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        std::cout << s << "\n";
    }
}

// It is the presence of a width that is tested, not its value: NULL has a width of 0 and is shown
// as 0, while the dash means that the width varies.
std::string width_text(const std::optional<std::uint64_t> &w) { return w ? std::to_string(*w) : "-"; }

}  // namespace

int run_types(const std::vector<std::string> &args) {
    Options o;
    if (const int r = o.parse(args, kTypeOptional, kHelp); r >= 0) return r;
    Schema s;
    if (const int r = load_schema(o, false, s); r != kOk) return r;
    const asn1interp::Interp &in = *s.interp;
    std::vector<std::vector<std::string>> rows;
    // Without --type every assigned type of every module is listed, and the command ends there.
    if (s.type == asn1gen::kNoType) {
        rows.push_back({"name", "module", "kind", "constraint", "uper bits"});
        for (const asn1gen::Module &m : s.model.modules)
            for (const asn1gen::TypeId id : m.types) {
                const Type &t = s.model.type(id);
                rows.push_back(
                    {t.name, m.name, asn1gen::type_keyword(t), constraint(t), width_text(fixed_width(in, id))});
            }
        table(rows);
        return kOk;
    }
    const Type &t = s.model.type(s.type);
    rows.push_back({"name", "module", "kind", "constraint", "uper bits"});
    rows.push_back({t.name, t.module, asn1gen::type_keyword(t), constraint(t), width_text(fixed_width(in, s.type))});
    table(rows);
    // The rows are used again for a second table, so that its columns are measured on their own
    // and do not follow the widths of the first.
    rows.clear();
    auto component = [&](const asn1gen::Component &c, const std::string &note) {
        const Type &ct = s.model.type(c.type);
        // The flags share one cell, joined by commas: an OPTIONAL component of the second
        // addition, when that is a group, shows "extension [[2]], OPTIONAL".
        std::string flags = note;
        if (c.optional) flags += (flags.empty() ? "" : ", ") + std::string("OPTIONAL");
        if (c.default_value) flags += (flags.empty() ? "" : ", ") + std::string("DEFAULT");
        rows.push_back({c.name, shown_name(ct), asn1gen::type_keyword(ct), constraint(ct),
                        width_text(fixed_width(in, c.type)), flags});
    };
    if (t.kind == Kind::sequence || t.kind == Kind::set || t.kind == Kind::choice) {
        rows.push_back({"component", "type", "kind", "constraint", "uper bits", ""});
        for (const auto &c : t.root) component(c, "");
        // The number in the brackets is the place among all additions, counted from 1, and not
        // among the groups. After one single addition the first group is [[2]], and each of its
        // components carries that number.
        for (std::size_t i = 0; i < t.additions.size(); ++i)
            for (const auto &c : t.additions[i].components)
                component(c, t.additions[i].group ? "extension [[" + std::to_string(i + 1) + "]]" : "extension");
    } else if (t.kind == Kind::sequence_of || t.kind == Kind::set_of) {
        const Type &e = s.model.type(t.element);
        rows.push_back({"element", "type", "kind", "constraint", "uper bits"});
        rows.push_back({t.element_name.empty() ? "-" : t.element_name, shown_name(e), asn1gen::type_keyword(e),
                        constraint(e), width_text(fixed_width(in, t.element))});
    }
    // A simple type has no components and no element. Its rows are still empty here, and neither
    // the blank line nor a second table is printed.
    if (!rows.empty()) {
        std::cout << "\n";
        table(rows);
    }
    return kOk;
}

}  // namespace asn1tool
