// model.hpp - the resolved schema: what the front end (parser and resolver) hands the code
// generators and, later, the run-time interpreter. Every reference is resolved, every
// constraint reduced to the numbers the encoders need (effective value range, size range,
// permitted alphabet, each with its extensible flag), every tag computed after automatic
// tagging, components and alternatives in encoding order. Nothing here depends on a codec:
// a generator decides from these numbers what its codec writes.
#ifndef ASN1GEN_MODEL_HPP
#define ASN1GEN_MODEL_HPP

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace asn1gen {

// Whole numbers of a schema: bounds run from -2^63 to 2^64 - 1, and constraint arithmetic
// (unions, intersections) needs one more bit on each side.
__extension__ typedef __int128 Int;

// The bounds of the 64-bit C types whole numbers are held in.
inline constexpr Int kI64Min = -(static_cast<Int>(1) << 63);
inline constexpr Int kI64Max = (static_cast<Int>(1) << 63) - 1;
inline constexpr Int kU64Max = (static_cast<Int>(1) << 64) - 1;

// v in decimal, with a sign when negative.
inline std::string decimal(Int v) {
    __extension__ typedef unsigned __int128 UInt;
    const bool neg = v < 0;
    UInt m = neg ? static_cast<UInt>(0) - static_cast<UInt>(v) : static_cast<UInt>(v);
    char buf[48];
    char *p = buf + sizeof buf;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(m % 10));
        m /= 10;
    } while (m != 0);
    if (neg) *--p = '-';
    return std::string(p, buf + sizeof buf);
}

// Appends the UTF-8 form of character code c to `out` (a container of octets or wider units).
template <class Out>
void append_utf8(Out &out, std::uint32_t c) {
    using U = typename Out::value_type;
    if (c < 0x80) {
        out.push_back(static_cast<U>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<U>(0xc0 | (c >> 6)));
        out.push_back(static_cast<U>(0x80 | (c & 0x3f)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<U>(0xe0 | (c >> 12)));
        out.push_back(static_cast<U>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<U>(0x80 | (c & 0x3f)));
    } else {
        out.push_back(static_cast<U>(0xf0 | (c >> 18)));
        out.push_back(static_cast<U>(0x80 | ((c >> 12) & 0x3f)));
        out.push_back(static_cast<U>(0x80 | ((c >> 6) & 0x3f)));
        out.push_back(static_cast<U>(0x80 | (c & 0x3f)));
    }
}

struct Location {
    std::string file;
    std::uint32_t line = 0;    // 1-based
    std::uint32_t column = 0;  // 1-based
};

// Index of a Type in Model::types.
using TypeId = std::uint32_t;
inline constexpr TypeId kNoType = 0xffffffffu;

enum class TagClass : std::uint8_t { universal, application, context, private_ };

// The outermost tag of a type as it appears in its context (after IMPLICIT, EXPLICIT and
// AUTOMATIC tagging). An untagged CHOICE has none: `present` false, and its canonical
// position is that of the smallest tag of its alternatives (`smallest`).
struct Tag {
    bool present = false;
    TagClass cls = TagClass::universal;
    std::uint64_t number = 0;
};

// PER-visible value constraint of an INTEGER, as X.691 sees it after every serial
// constraint, union and intersection: `lb`/`ub` absent mean MIN/MAX. `extensible` is the
// X.691 extension bit (the root range is lb..ub).
struct ValueRange {
    std::optional<Int> lb, ub;
    bool extensible = false;
    bool constrained() const { return lb.has_value() && ub.has_value(); }
};

// PER-visible SIZE constraint (of BIT/OCTET STRING, character strings, SEQUENCE OF, SET OF):
// `ub` absent means no upper bound. With no SIZE constraint: lb 0, no ub, not extensible.
// A UTF8String's SIZE is not PER-visible; its `size` holds it as written (in characters) for
// value checks and capacities, and its encoders use the unconstrained length form.
struct SizeRange {
    std::uint64_t lb = 0;
    std::optional<std::uint64_t> ub;
    bool extensible = false;
    bool fixed() const { return ub.has_value() && *ub == lb && !extensible; }
};

enum class CharKind : std::uint8_t { ia5, visible, numeric, printable, utf8, bmp, universal };

// The effective permitted alphabet of a known-multiplier string (FROM constraints that are
// PER-visible, intersected with the type's own character set): sorted, disjoint, inclusive
// ranges of character codes. `present` false: the type's whole character set.
struct Alphabet {
    bool present = false;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
};

struct NamedNumber {
    std::string name;
    Int value = 0;
};

// An ENUMERATED item: `index` is its X.691 index (root items: rank by value; additions:
// rank in the order written, from 0).
struct Enumerator {
    std::string name;
    std::int64_t value = 0;
    std::uint32_t index = 0;
};

struct Value;

// A component of a SEQUENCE or SET, or an alternative of a CHOICE.
struct Component {
    std::string name;  // the ASN.1 identifier as written
    TypeId type = kNoType;
    Tag tag;  // its tag in this context (after automatic tagging); for an untagged CHOICE
              // component, `tag.present` is false and `smallest` gives the canonical tag
    Tag smallest;
    bool optional = false;
    std::optional<std::uint32_t> default_value;  // index in Model::values when DEFAULT
    Location where;
};

// One entry of the extension additions of a SEQUENCE or SET: a single component, or an
// addition group `[[ ... ]]` (encoded as one open type; `group` true even for a group of
// one component). Within a group, components keep their own OPTIONAL/DEFAULT.
struct Addition {
    bool group = false;
    std::vector<Component> components;
};

enum class Kind : std::uint8_t {
    boolean,
    null,
    integer,
    enumerated,
    bit_string,
    octet_string,
    char_string,
    sequence,
    set,
    sequence_of,
    set_of,
    choice,
    open_type,  // a class's open-type field (kept as its octets by the generated code)
};

struct Type {
    TypeId id = kNoType;
    Kind kind = Kind::null;
    // The name of the assignment that defines it (`Speed`), or for a type written inline
    // in another one, a name made from the path: `Outer_field`, `Outer_field_item` for the
    // element of an inline SEQUENCE OF, `Outer_alt` for an inline CHOICE alternative.
    std::string name;
    std::string module;     // the module it is defined in
    bool assigned = false;  // defined by a type assignment of its own (not inline)
    // A type defined as a reference to another (`Foo ::= Bar`, or a constrained reference
    // `x Speed (0..100)`) is a type of its own with every field filled (its own constraints):
    // `alias_of` names the type it refines, so that a generator may reuse that one's C type.
    // kNoType otherwise. (A component written as a plain reference `x Speed` takes Speed's
    // TypeId directly.)
    TypeId alias_of = kNoType;
    Tag tag;  // the type's own outermost tag (universal for untagged built-in types)
    Location where;

    // integer
    ValueRange range;
    std::vector<NamedNumber> named_numbers;
    // enumerated: root items sorted by index, then additions in order
    std::vector<Enumerator> root_items, addition_items;
    // bit_string (named bits in named_numbers), octet_string, char_string, sequence_of, set_of
    SizeRange size;
    // char_string
    CharKind chars = CharKind::ia5;
    Alphabet alphabet;
    // sequence, set, choice: the root components in encoding order (for a SET and for CHOICE
    // alternatives, canonical tag order; for a SEQUENCE, the order written, the components
    // after a second extension marker appended to the first root part)
    std::vector<Component> root;
    // sequence, set: extension additions in order; choice: the extension alternatives in
    // order (each an Addition of one component, `group` false)
    std::vector<Addition> additions;
    bool extensible = false;  // an extension marker (or EXTENSIBILITY IMPLIED)
    // sequence_of, set_of: the element type
    TypeId element = kNoType;
    std::string element_name;  // the identifier of a named element type (`SEQUENCE OF point Point`), or empty
};

// The ASN.1 keyword of a type's kind ("BIT STRING", "IA5String", ...; an open type: "open type").
inline const char *type_keyword(const Type &t) {
    static const char *const kinds[] = {"BOOLEAN",      "NULL",   "INTEGER",  "ENUMERATED", "BIT STRING",
                                        "OCTET STRING", "",       "SEQUENCE", "SET",        "SEQUENCE OF",
                                        "SET OF",       "CHOICE", "open type"};
    static const char *const chars[] = {"IA5String",  "VisibleString", "NumericString",  "PrintableString",
                                        "UTF8String", "BMPString",     "UniversalString"};
    static_assert(sizeof kinds / sizeof kinds[0] == static_cast<unsigned>(Kind::open_type) + 1);
    static_assert(sizeof chars / sizeof chars[0] == static_cast<unsigned>(CharKind::universal) + 1);
    if (t.kind == Kind::char_string) return chars[static_cast<unsigned>(t.chars)];
    return kinds[static_cast<unsigned>(t.kind)];
}

// A value of a DEFAULT or of a value assignment, resolved against its type.
struct Value {
    enum class Form : std::uint8_t {
        boolean,  // `boolean`
        null,
        integer,     // `integer`
        enumerated,  // `identifier` (the item name) and `integer` (its value)
        bits,        // `octets` (first bit in the top bit of octets[0]) and `nbits`
        octets,      // `octets`
        chars,       // `chars` (character codes; UTF-8 strings as their characters too)
        sequence,    // `members`: (component name, value index), components present only
        list,        // `items` (SEQUENCE OF / SET OF): value indexes
        choice,      // `identifier` (the alternative) and `members[0]`
        open_type,   // a value of an open type: `identifier` (the name of its type) and `members[0]`
                     // (empty name, the value, whose `type` is the type it is a value of)
    };
    Form form = Form::null;
    TypeId type = kNoType;
    bool boolean = false;
    Int integer = 0;
    std::string identifier;
    std::vector<std::uint8_t> octets;
    std::uint64_t nbits = 0;
    std::vector<std::uint32_t> chars;
    std::vector<std::pair<std::string, std::uint32_t>> members;
    std::vector<std::uint32_t> items;
    Location where;
};

// The size of a string or list value: its bits, octets, characters or elements; nullopt for
// a value of another form.
inline std::optional<std::uint64_t> value_size(const Value &v) {
    switch (v.form) {
        case Value::Form::bits:
            return v.nbits;
        case Value::Form::octets:
            return v.octets.size();
        case Value::Form::chars:
            return v.chars.size();
        case Value::Form::list:
            return v.items.size();
        default:
            return std::nullopt;
    }
}

struct ValueAssignment {
    std::string name;
    std::string module;
    TypeId type = kNoType;
    std::uint32_t value = 0;  // index in Model::values
    Location where;
};

struct Module {
    std::string name;
    std::string oid;  // the module's object identifier as written, or empty
    std::string file;
    // type assignments in the order written (parameterized types only by their
    // instances, which are types of their own)
    std::vector<TypeId> types;
    std::vector<std::uint32_t> value_assignments;  // indexes in Model::value_assignments
};

struct Model {
    std::vector<Module> modules;  // in the order given, each once
    std::vector<Type> types;      // every type (Type::id is its index); a generator orders
                                  // them by use itself
    std::vector<Value> values;
    std::vector<ValueAssignment> value_assignments;

    const Type &type(TypeId id) const { return types.at(id); }
};

}  // namespace asn1gen

#endif
