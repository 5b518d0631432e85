// names.hpp - every C name and C storage type of the generated code (the layout that
// docs/generated-code.md describes), computed in one place so that the header, the codecs,
// the support functions and the JER printer agree.
#ifndef ASN1GEN_NAMES_HPP
#define ASN1GEN_NAMES_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "frontend.hpp"
#include "gen/gen.hpp"
#include "model.hpp"

namespace asn1gen {

class Names {
public:
    Names(const Model &model, const Options &opts);

    // False, with errors appended, when the model cannot be represented: two C names that
    // clash, an integer range no 64-bit C type holds, an enumeration value outside `int`,
    // a type that contains itself (fixed-capacity values cannot).
    bool check(std::vector<Diagnostic> &diags) const;

    // A C identifier for an ASN.1 name: `-` becomes `_`.
    static std::string ident(const std::string &asn1);
    // The prefix of module `module`'s C names ("X691Vectors_" by default).
    std::string prefix(const std::string &module) const;

    // Types -------------------------------------------------------------------------
    // The C type of a value of type `id`: prefix + ident(Type::name). Every type of the
    // model has one (a typedef of a scalar, or a struct).
    std::string type(TypeId id) const;
    // A member of a struct for a component named `asn1` (C and C++ keywords, and the
    // layout's own member names `unknown`, `choice`, `value`, `count`, get a trailing `_`).
    static std::string member(const std::string &asn1);
    // The presence flag of an OPTIONAL component or an extension addition: "has_" + member.
    static std::string presence(const std::string &asn1);
    // A constant of type `id`: an ENUMERATED item, a named number, a named bit
    // (prefix + T + "_" + ident(name)).
    std::string item(TypeId id, const std::string &name) const;
    // The ENUMERATED constant of an item the schema does not know (a decoded extension).
    std::string item_unknown(TypeId id) const;  // P_T_UNKNOWN
    // CHOICE: the selector's enum type and constants.
    std::string choice_type(TypeId id) const;                          // P_T_Choice
    std::string choice_item(TypeId id, const std::string &alt) const;  // P_T_CHOICE_alt
    std::string choice_none(TypeId id) const;                          // P_T_CHOICE_NONE (0)
    std::string choice_unknown(TypeId id) const;                       // P_T_CHOICE_UNKNOWN
    // The functions of type `id`: P_T_<what>, what one of init, equal, check, encode_uper,
    // decode_uper, encode_oer, decode_oer, print_jer.
    std::string function(TypeId id, const char *what) const;
    // The record of unknown extensions of module `module` (P_Unknown).
    std::string unknown_type(const std::string &module) const;
    // The constant of the DEFAULT value of component `component` of type `owner` (a static
    // const in the implementation file): P_T_default_<member>.
    std::string default_value(TypeId owner, const std::string &component) const;
    // A value assignment: prefix + ident(name).
    std::string value(const ValueAssignment &va) const;

    // Storage -----------------------------------------------------------------------
    // INTEGER: the smallest of uint8..64_t (root range from 0) or int8..64_t that holds
    // the root range; int64_t when unbounded or extensible, uint64_t for (0..MAX).
    std::string int_ctype(const Type &t) const;
    static bool int_unsigned(const Type &t);
    // Capacity of a string or list: units of its size (bits of a BIT STRING, octets of an
    // OCTET STRING or UTF8String, characters of the other strings, elements of a list).
    std::uint32_t capacity(const Type &t) const;
    // The element C type of a string's `data` (char, uint8_t, uint16_t, uint32_t).
    static std::string char_ctype(const Type &t);
    // Octets of an unknown-extension record's data.
    std::uint32_t unknown_capacity() const { return opts_.unknown_capacity; }

    const Model &model() const { return model_; }
    const Options &options() const { return opts_; }

private:
    const Model &model_;
    const Options &opts_;
};

}  // namespace asn1gen

#endif
