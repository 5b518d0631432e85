// dump.cpp - the model as text, one line per type (see frontend.hpp).
#include <algorithm>

#include "frontend.hpp"

namespace asn1gen {

namespace {

// Turns a Model into text: the modules first, then the types, the values and the value
// assignments, each entry on a line of its own. Lines refer to one another by label, # and a
// number for a type, v and a number for a value, so nested types and values are not expanded in
// place. The small helpers format numbers, kinds, tags, characters and components, and dump joins
// their results in the order the model holds the entries.
std::string num(Int v) {
    // The digit loop below yields nothing for zero, so it is answered here.
    if (v == 0) return "0";
    __extension__ typedef unsigned __int128 UInt;
    const bool neg = v < 0;
    // The negation is done in the unsigned type, since the most negative value has no positive
    // counterpart in the signed one.
    UInt m = neg ? static_cast<UInt>(0) - static_cast<UInt>(v) : static_cast<UInt>(v);
    std::string d;
    while (m != 0) {
        // Digits come out lowest first and the sign goes last, so -120 is gathered as 021- and
        // then reversed.
        d += static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    }
    if (neg) d += '-';
    std::reverse(d.begin(), d.end());
    return d;
}

const char *kind(Kind k) {
    switch (k) {
        case Kind::boolean:
            return "boolean";
        case Kind::null:
            return "null";
        case Kind::integer:
            return "integer";
        case Kind::enumerated:
            return "enumerated";
        case Kind::bit_string:
            return "bit_string";
        case Kind::octet_string:
            return "octet_string";
        case Kind::char_string:
            return "char_string";
        case Kind::sequence:
            return "sequence";
        case Kind::set:
            return "set";
        case Kind::sequence_of:
            return "sequence_of";
        case Kind::set_of:
            return "set_of";
        case Kind::choice:
            return "choice";
        case Kind::open_type:
            return "open_type";
    }
    return "?";
}

const char *chars(CharKind k) {
    switch (k) {
        case CharKind::ia5:
            return "IA5String";
        case CharKind::visible:
            return "VisibleString";
        case CharKind::numeric:
            return "NumericString";
        case CharKind::printable:
            return "PrintableString";
        case CharKind::utf8:
            return "UTF8String";
        case CharKind::bmp:
            return "BMPString";
        case CharKind::universal:
            return "UniversalString";
    }
    return "?";
}

// An absent tag still gives a word, so the place after a type's name and kind is never blank.
std::string tag(const Tag &t) {
    if (!t.present) return "untagged";
    // Indexed by the numeric value of the tag class, so the order here must follow that enum. The
    // third entry is empty: such a tag with number 3 prints as [3].
    static const char *const kClass[] = {"UNIVERSAL ", "APPLICATION ", "", "PRIVATE "};
    return "[" + std::string(kClass[static_cast<int>(t.cls)]) + std::to_string(t.number) + "]";
}

std::string ch(std::uint32_t c) {
    // Space, the double quote, control characters and everything from 0x7f up print as decimal
    // codes, so a space gives 32. The quotes keep the digit "5" apart from the code 5.
    if (c >= 0x21 && c < 0x7f && c != '"') return "\"" + std::string(1, static_cast<char>(c)) + "\"";
    return std::to_string(c);
}

std::string component(const Component &c) {
    std::string s = c.name + " #" + std::to_string(c.type) + " " + tag(c.tag);
    // The smallest tag is printed only for a component without a tag of its own.
    if (!c.tag.present) s += " smallest " + tag(c.smallest);
    if (c.optional) s += " OPTIONAL";
    // The default is an index into model.values, the same number that labels its line further
    // down.
    if (c.default_value) s += " DEFAULT v" + std::to_string(*c.default_value);
    return s;
}

}  // namespace

std::string dump(const Model &model) {
    std::string out;
    for (const Module &m : model.modules) {
        out += "module " + m.name + (m.oid.empty() ? "" : " " + m.oid) + " (" + m.file + ") types";
        for (const TypeId id : m.types) out += " #" + std::to_string(id);
        out += " values";
        // The module holds indexes into the model's list of assignments; at() throws if one is out
        // of range.
        for (const std::uint32_t v : m.value_assignments) out += " " + model.value_assignments.at(v).name;
        out += "\n";
    }
    for (const Type &t : model.types) {
        std::string s = "#" + std::to_string(t.id) + " " + t.module + "." + t.name + " " + kind(t.kind);
        if (t.kind == Kind::char_string) s += " " + std::string(chars(t.chars));
        if (t.assigned) s += " assigned";
        if (t.alias_of != kNoType) s += " alias #" + std::to_string(t.alias_of);
        s += " " + tag(t.tag);
        // An integer with neither bound nor extension marker gets no range at all; with one bound
        // the other side prints as MIN or MAX, as in 0..MAX.
        if (t.kind == Kind::integer && (t.range.lb || t.range.ub || t.range.extensible))
            s += " range " + (t.range.lb ? num(*t.range.lb) : "MIN") + ".." + (t.range.ub ? num(*t.range.ub) : "MAX") +
                 (t.range.extensible ? ",..." : "");
        const bool sized = t.kind == Kind::bit_string || t.kind == Kind::octet_string || t.kind == Kind::char_string ||
                           t.kind == Kind::sequence_of || t.kind == Kind::set_of;
        // The lower size bound is a plain number, so 0 with no upper bound and no marker counts as
        // unconstrained and is left out.
        if (sized && (t.size.lb != 0 || t.size.ub || t.size.extensible))
            s += " size " + std::to_string(t.size.lb) + ".." + (t.size.ub ? std::to_string(*t.size.ub) : "MAX") +
                 (t.size.extensible ? ",..." : "");
        if (t.alphabet.present) {
            s += " from";
            // A range of one character prints once, as "A" rather than "A".."A".
            for (const auto &r : t.alphabet.ranges)
                s += " " + (r.first == r.second ? ch(r.first) : ch(r.first) + ".." + ch(r.second));
        }
        if (!t.named_numbers.empty()) {
            s += " named {";
            for (std::size_t i = 0; i < t.named_numbers.size(); ++i)
                s += (i ? ", " : "") + t.named_numbers[i].name + "(" + num(t.named_numbers[i].value) + ")";
            s += "}";
        }
        if (t.kind == Kind::enumerated) {
            s += " items {";
            // Each item shows its value and then its index: value 5 at index 0 ends in (5)#0.
            for (std::size_t i = 0; i < t.root_items.size(); ++i)
                s += (i ? ", " : "") + t.root_items[i].name + "(" + std::to_string(t.root_items[i].value) + ")#" +
                     std::to_string(t.root_items[i].index);
            // The marker takes a comma only when root items precede it. The additions after it
            // always start with one.
            if (t.extensible) s += t.root_items.empty() ? "..." : ", ...";
            for (const Enumerator &e : t.addition_items)
                s += ", " + e.name + "(" + std::to_string(e.value) + ")#" + std::to_string(e.index);
            s += "}";
        }
        if (t.kind == Kind::sequence || t.kind == Kind::set || t.kind == Kind::choice) {
            s += " {";
            for (std::size_t i = 0; i < t.root.size(); ++i) s += (i ? ", " : "") + component(t.root[i]);
            if (t.extensible) s += t.root.empty() ? "..." : ", ...";
            for (const Addition &a : t.additions) {
                // Double brackets mark an addition group, so a group of one component still
                // differs from a single addition.
                s += a.group ? ", [[" : ", ";
                for (std::size_t i = 0; i < a.components.size(); ++i) s += (i ? ", " : "") + component(a.components[i]);
                if (a.group) s += "]]";
            }
            s += "}";
        }
        // Decided by the element id and not by the kind, so whichever type has an element shows
        // it.
        if (t.element != kNoType)
            s += " of " + (t.element_name.empty() ? "" : t.element_name + " ") + "#" + std::to_string(t.element);
        out += s + "\n";
    }
    for (std::size_t i = 0; i < model.values.size(); ++i) {
        const Value &v = model.values[i];
        // The label is the position in model.values; members, items and defaults refer to values
        // by it, so reordering that list changes the references too.
        std::string s = "v" + std::to_string(i) + " #" + std::to_string(v.type) + " ";
        switch (v.form) {
            case Value::Form::boolean:
                s += v.boolean ? "TRUE" : "FALSE";
                break;
            case Value::Form::null:
                s += "NULL";
                break;
            case Value::Form::integer:
                // The identifier follows in parentheses when the value carries one, so the number
                // is always visible.
                s += num(v.integer) + (v.identifier.empty() ? "" : " (" + v.identifier + ")");
                break;
            case Value::Form::enumerated:
                s += v.identifier + "(" + num(v.integer) + ")";
                break;
            case Value::Form::bits:
            case Value::Form::octets: {
                static const char kHex[] = "0123456789ABCDEF";
                s += "'";
                // The high half of the octet comes first: 0x3A gives 3A.
                for (const std::uint8_t o : v.octets) s += std::string(1, kHex[o >> 4]) + kHex[o & 15];
                s += "'H";
                // Hex digits show whole octets only, so the exact length is added: 5 bits held in
                // one octet print two digits and then 5 bits.
                if (v.form == Value::Form::bits) s += " " + std::to_string(v.nbits) + " bits";
                break;
            }
            case Value::Form::chars:
                s += "chars";
                // Characters are written one by one through ch, so those without a printable form
                // appear as codes.
                for (const std::uint32_t c : v.chars) s += " " + ch(c);
                break;
            case Value::Form::sequence:
                s += "{";
                for (std::size_t k = 0; k < v.members.size(); ++k)
                    s += (k ? ", " : "") + v.members[k].first + " v" + std::to_string(v.members[k].second);
                s += "}";
                break;
            case Value::Form::list:
                s += "{";
                for (std::size_t k = 0; k < v.items.size(); ++k) s += (k ? ", v" : "v") + std::to_string(v.items[k]);
                s += "}";
                break;
            case Value::Form::choice:
            case Value::Form::open_type:
                // The inner value is the first member; at() throws if there is none.
                s += v.identifier + " : v" + std::to_string(v.members.at(0).second);
                break;
        }
        out += s + "\n";
    }
    // These lines tie a name to its type and value labels, so they add no value text of their own.
    for (const ValueAssignment &va : model.value_assignments)
        out += "value " + va.module + "." + va.name + " #" + std::to_string(va.type) + " = v" +
               std::to_string(va.value) + "\n";
    return out;
}

}  // namespace asn1gen
