// ast.hpp - the parsed form of a module, before any reference is resolved.
#ifndef ASN1GEN_FRONT_AST_HPP
#define ASN1GEN_FRONT_AST_HPP

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "front/lexer.hpp"
#include "model.hpp"

namespace asn1gen::front {

struct TypeNode;
struct ValueNode;
struct ConstraintNode;
using TypePtr = std::shared_ptr<TypeNode>;
using ValuePtr = std::shared_ptr<ValueNode>;
using ConstraintPtr = std::shared_ptr<ConstraintNode>;

struct Pos {
    std::uint32_t line = 0, column = 0;
};

struct ValueNode {
    enum class K : std::uint8_t {
        boolean,
        null,
        number,   // num (negative numbers too)
        ref,      // a lower-case identifier: value reference, enumeration item, named number (module: Mod.x)
        bstring,  // text: binary digits
        hstring,  // text: hex digits
        cstring,  // text: UTF-8
        braces,   // groups: comma-separated, each a run of values ({ a 1, b 2 }, { 1 2 3 })
        choice,   // name : inner
        named,    // name(inner) inside an object identifier
        typed,    // type : inner (a value of an open type)
    };
    K k = K::null;
    Pos pos;
    bool boolean = false;
    Int num = 0;
    std::string module, name, text;
    std::vector<std::vector<ValuePtr>> groups;
    ValuePtr inner;
    TypePtr type;  // typed
};

// A set of values combined with | ^ EXCEPT; leaves are the elements of a constraint.
struct Element;
struct SetExpr {
    enum class Op : std::uint8_t { leaf, unite, intersect, except };
    Op op = Op::leaf;
    std::vector<SetExpr> kids;
    std::shared_ptr<Element> leaf;
};

struct Element {
    enum class K : std::uint8_t {
        value,      // v
        range,      // lo..hi (lo_min: MIN, hi_max: MAX; open ends with <)
        size,       // SIZE inner
        from,       // FROM inner
        subtype,    // a type used as a constraint (with or without INCLUDES)
        nested,     // ( inner )
        invisible,  // CONSTRAINED BY, WITH COMPONENT(S), PATTERN, CONTAINING, tables: no effect on encodings
    };
    K k = K::invisible;
    Pos pos;
    ValuePtr v, lo, hi;
    bool lo_min = false, hi_max = false, lo_open = false, hi_open = false;
    ConstraintPtr inner;
    TypePtr type;
};

// One parenthesised constraint: its root, and whether it has an extension marker.
struct ConstraintNode {
    Pos pos;
    SetExpr root;
    bool extensible = false;
};

struct TagNode {
    TagClass cls = TagClass::context;
    ValuePtr number;
    Pos pos;
};

struct ComponentNode {
    enum class K : std::uint8_t { named, components_of };
    K k = K::named;
    std::string name;
    TypePtr type;  // the type; for COMPONENTS OF, the type whose components are copied
    bool optional = false;
    ValuePtr default_value;
    Pos pos;
};

// An actual parameter of a parameterized reference: a type or a value (or an object set, kept as a value).
struct ActualParam {
    TypePtr type;
    ValuePtr value;
    std::size_t first = 0, last = 0;  // its tokens (for the instance's name)
};

struct NamedNumberNode {
    std::string name;
    ValuePtr value;  // absent for an enumeration item without a number
    Pos pos;
};

struct TypeNode {
    enum class K : std::uint8_t {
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
        reference,    // module (maybe empty) . name, with actual parameters when `parameterized`
        class_field,  // name (the class) . fields (&a.&b)
    };
    K k = K::null;
    Pos pos;
    std::size_t first = 0, last = 0;  // its tokens
    CharKind chars = CharKind::ia5;
    std::string module, name;
    std::vector<std::string> fields;
    bool parameterized = false;
    std::vector<ActualParam> args;
    std::optional<TagNode> tag;
    std::vector<ConstraintPtr> constraints;  // applied in order
    // integer, bit_string: named numbers; enumerated: root items, then additions
    std::vector<NamedNumberNode> named, additions_named;
    // sequence, set, choice: root components, extension additions (groups), the second root part
    std::vector<ComponentNode> root, root2;
    std::vector<std::vector<ComponentNode>> additions;
    std::vector<bool> addition_group;
    bool extensible = false;
    // sequence_of, set_of
    TypePtr element;
    std::string element_name;
};

struct ClassField {
    std::string name;  // with the &
    bool type_field = false;
    TypePtr type;  // a fixed-type value field's type
};

struct Assignment {
    enum class K : std::uint8_t { type, value, value_set, klass, object };
    K k = K::type;
    std::string name;
    Pos pos;
    std::vector<std::pair<TypePtr, std::string>> params;  // (governor or null, dummy name)
    TypePtr type;                    // type assignment: the type; value (set) assignment: the governor
    ValuePtr value;                  // value assignment written without braces
    std::size_t body = 0;            // value, value set or object (set) in braces: index of its `{` token
    std::vector<ClassField> fields;  // klass
};

struct Import {
    std::vector<std::string> symbols;
    std::vector<Pos> symbol_pos;
    std::string module;
    Pos pos;
};

enum class Tagging : std::uint8_t { explicit_, implicit, automatic };

struct ModuleNode {
    std::string name, oid, file;
    Pos pos;
    Tagging tagging = Tagging::explicit_;
    bool extensibility_implied = false;
    std::vector<Import> imports;
    std::vector<Assignment> assignments;
    std::shared_ptr<const std::vector<Token>> tokens;
};

}  // namespace asn1gen::front

#endif
