// interp.hpp - the run-time interpreter of a resolved schema (asn1gen's model): a dynamic
// value tree, its UPER and OER decoders and encoders (through the library's wire rules
// only, with the bounds read from the model), its JER text and its constraint check.
#ifndef ASN1INTERP_INTERP_HPP
#define ASN1INTERP_INTERP_HPP

#include <libasn1/asn1_alphabet.h>
#include <libasn1/asn1_codec.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "model.hpp"

namespace asn1interp {

using asn1gen::Int;
using asn1gen::TypeId;

enum class Codec : std::uint8_t { uper, oer };

// An extension the schema does not know, kept as its open type's contents: `key` is the bit
// of the extension bitmap (SEQUENCE, SET) or, for a CHOICE, UPER's index / OER's tag
// (class << 30 | number).
struct Unknown {
    std::uint32_t key = 0;
    std::vector<std::uint8_t> octets;
};

// A value of a type of the model. Which fields are used depends on the type's kind:
//   boolean                `boolean`
//   integer                `integer`
//   enumerated             `index` (root items by index, then additions), `integer` the
//                          item's value; `unknown` for an item the schema does not know
//   bit_string             `octets` (bit 0 the top bit of octets[0]) and `nbits`
//   octet_string           `octets`
//   open_type              `octets` (the encoding of its value, as a decoder gives it); or,
//                          for a value given by its type (a value assignment's), that type
//                          in `open_type` and the value in `items[0]`, encoded in place
//   char_string            `chars` (character codes); UTF8String: `octets` (its UTF-8 text)
//   sequence, set          `items` and `present`, one each per component (root components,
//                          then the components of every addition in order); `unknowns`
//                          (of codec `unknown_codec`) and `ext_bits` (the bitmap length read)
//   sequence_of, set_of    `items`
//   choice                 `index` (root alternatives, then additions) and `items[0]`; or
//                          `unknown` with `unknowns[0]`
struct Value {
    bool boolean = false;
    Int integer = 0;
    std::uint32_t index = 0;
    bool unknown = false;
    std::vector<std::uint8_t> octets;
    std::uint64_t nbits = 0;
    std::vector<std::uint32_t> chars;
    std::vector<Value> items;
    std::vector<bool> present;
    std::vector<Unknown> unknowns;
    Codec unknown_codec = Codec::uper;
    std::uint32_t ext_bits = 0;
    TypeId open_type = asn1gen::kNoType;
};

// Whether component `i` of a SEQUENCE or SET value is present (and held).
inline bool has(const Value &v, std::size_t i) { return i < v.present.size() && v.present[i] && i < v.items.size(); }

// A component of a SEQUENCE, SET or CHOICE in the order of Value::items.
struct Slot {
    const asn1gen::Component *c = nullptr;
    int addition = -1;  // index in Type::additions, -1 for a root component
    bool group = false;
};

// One piece of a message as the decoder read it: a value, or the preamble, length, index
// or padding around values (explain lays a message out with them).
struct Field {
    enum class Role : std::uint8_t {
        value,     // a value of a simple type (`text` its JER text)
        preamble,  // a SEQUENCE's or SET's extension bit and presence bitmap
        choice,    // a CHOICE's index or tag (`text` the alternative's name)
        count,     // the number of elements of a list
        length,    // the length (and extension bit) in front of a string's contents
        bitmap,    // the bitmap of the extensions present
        open,      // the length in front of an open type (an extension, an open type value)
        padding,   // bits to an octet boundary (in an open type, at the end of the message)
        unknown,   // an extension the schema does not know (its length and octets)
        trailing,  // octets after the value
        refused,   // where the decoder refused the message: the bits from there on (`text` why)
    };
    std::string path;                 // the component path (a refusal's path form); empty for the top value
    std::uint64_t bit = 0, bits = 0;  // offset from the message's first bit, and width
    Role role = Role::value;
    std::string text;
};
// The pieces of one message in order of their offsets: with a Layout, a decoder records
// every bit of the message in exactly one piece (zero-width pieces left out), up to a refusal.
struct Layout {
    std::vector<Field> fields;
};
const char *role_name(Field::Role r);

class Interp {
public:
    explicit Interp(const asn1gen::Model &model);

    // The type assigned the name `name` (optionally `Module.name`); kNoType when none is.
    TypeId find(const std::string &name) const;
    const asn1gen::Model &model() const { return model_; }

    // Reads one value of type `t` from `len` octets; `used` gets the octets it took. A
    // refusal fills `err` (reason, path, text) and leaves `v` empty. With `layout`, the
    // pieces read are recorded there (after a refusal, up to it and a `refused` piece).
    // Whatever `v` held is replaced, its storage kept for the new value: a caller that
    // decodes many messages into one Value allocates little after the first ones.
    ASN1_Refusal decode(Codec codec, TypeId t, const std::uint8_t *buf, std::size_t len, Value &v, std::size_t *used,
                        ASN1_Error *err, Layout *layout = nullptr) const;
    // The complete encoding of `v`.
    ASN1_Refusal encode(Codec codec, TypeId t, const Value &v, std::vector<std::uint8_t> &out, ASN1_Error *err) const;
    // Every constraint of the value; `err` untouched on acceptance.
    ASN1_Refusal check(TypeId t, const Value &v, ASN1_Error *err) const;
    // Every constraint of the value, each problem found appended to `problems` (not only the
    // first: the walk goes on past each); ASN1_ACCEPTED when none is.
    ASN1_Refusal check_all(TypeId t, const Value &v, std::vector<ASN1_Error> &problems) const;
    // The X.697 JSON text of the value: the generated printers' text (a DEFAULT component
    // with the value it holds), or with `omit_defaults` without the DEFAULT components that
    // hold their default (as X.697 also allows).
    std::string jer(TypeId t, const Value &v, bool omit_defaults = false) const;
    // Reads X.697 JSON text as a value of type `t` (jer_read.cpp, on the library's JER reading
    // rules) and checks its constraints; a refusal fills `err` and leaves `v` empty.
    ASN1_Refusal from_jer(TypeId t, const std::string &text, Value &v, ASN1_Error *err) const;
    // The ASN.1 value notation of the value (value_notation.cpp), as a value assignment takes it.
    std::string value_notation(TypeId t, const Value &v) const;

    // The value of Model::values[index] (a value assignment's or a DEFAULT); root DEFAULT
    // components left out of it hold their default, as after decoding.
    Value from_model(std::uint32_t index) const;
    bool equal(TypeId t, const Value &a, const Value &b) const;

    const std::vector<Slot> &slots(TypeId t) const;
    const ASN1_Alphabet &alphabet(TypeId t) const;

    // Limits on what a message may make the decoder build.
    static constexpr std::uint32_t kMaxItems = 1u << 20;  // elements of a list
    static constexpr std::uint32_t kMaxDepth = 64;        // nested values
    static constexpr std::uint32_t kMaxRoom = 1u << 24;   // units of one string

    template <class E>
    struct Enc;
    template <class D>
    struct Dec;

private:
    const asn1gen::Model &model_;
    std::vector<std::vector<Slot>> slots_;
    struct Alpha {
        ASN1_Alphabet a{};
        std::vector<std::uint32_t> codes;
    };
    std::vector<std::unique_ptr<Alpha>> alphabets_;
    std::map<std::string, TypeId> names_;
    // What the codecs need of each type, resolved once (interp.cpp), and the values of the
    // model's DEFAULTs as from_model gives them.
    struct Plans;
    std::shared_ptr<const Plans> plans_;
    const Value *default_value(std::uint32_t index) const;  // null when not made
};

}  // namespace asn1interp

#endif
