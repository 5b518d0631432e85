// asn1_jer_read.hpp - reading X.697 JSON (JER) text into values: the JSON text parsed into a
// small tree (parse), and the rules that turn a JSON value of that tree into the value of a
// type (whole numbers, booleans, null, hex strings, bit strings, character strings,
// identifiers, objects of named members, one-member objects, arrays). The generated JER
// decoders (asn1gen --jer-decode) and the interpreter call these rules; the tree holds no type
// of the JSON library, so that nothing but this component needs it. C++20.
//
// Every rule returns ASN1_ACCEPTED or the reason of a refusal, with `err` filled (its path is
// empty: the caller puts the names of the components in front with asn1_error_enter as the
// refusal is handed up). A rule that refuses leaves its output as it was.
#ifndef LIBASN1_ASN1_JER_READ_HPP
#define LIBASN1_ASN1_JER_READ_HPP

#include <libasn1/asn1_codec.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace asn1::jer {

// A parsed JSON value. Whole numbers that fit int64 or uint64 are kept as numbers; any other
// number (a fraction, an exponent, a whole number out of range) is kept as its text.
struct Node {
    enum class Kind : std::uint8_t { null, boolean, integer, number, string, array, object };
    Kind kind = Kind::null;
    bool boolean = false;
    bool negative = false;  // integer: below zero (value in `i`), else in `u`
    std::int64_t i = 0;
    std::uint64_t u = 0;
    std::string text;                // string: its UTF-8 text; number: as written
    std::vector<Node> items;         // array: the elements; object: the member values
    std::vector<std::string> names;  // object: the member names, one per item
};

// Nesting the parser accepts (arrays and objects inside each other).
inline constexpr std::size_t kMaxDepth = 64;

// JSON values (numbers, strings, arrays, ... each counted) one text may hold: the tree
// takes about 100 octets a value.
inline constexpr std::size_t kMaxValues = std::size_t{1} << 20;

// Parses `len` octets of JSON text (one value, surrounded by whitespace only). Refused as
// malformed: text that is not JSON, an object with a member name twice, nesting deeper than
// kMaxDepth, more than kMaxValues values.
ASN1_API ASN1_Refusal parse(const char *text, std::size_t len, Node &root, ASN1_Error *err);

// The JSON name of a node's kind ("a string", "an object", ...), for texts of refusals.
ASN1_API const char *kind_name(Node::Kind k);

ASN1_API ASN1_Refusal read_null(const Node &n, ASN1_Error *err);
ASN1_API ASN1_Refusal read_bool(const Node &n, bool &out, ASN1_Error *err);
// A whole number from `lo` to `hi` (written without fraction or exponent).
ASN1_API ASN1_Refusal read_int(const Node &n, std::int64_t lo, std::int64_t hi, std::int64_t &out, ASN1_Error *err);
ASN1_API ASN1_Refusal read_uint(const Node &n, std::uint64_t hi, std::uint64_t &out, ASN1_Error *err);

// A whole number into any integer type (its whole range).
template <class T>
ASN1_Refusal read_integer(const Node &n, T &out, ASN1_Error *err) {
    static_assert(std::is_integral_v<T>);
    if constexpr (std::is_signed_v<T>) {
        std::int64_t x = 0;
        const ASN1_Refusal r = read_int(n, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), x, err);
        if (r == ASN1_ACCEPTED) out = static_cast<T>(x);
        return r;
    } else {
        std::uint64_t x = 0;
        const ASN1_Refusal r = read_uint(n, std::numeric_limits<T>::max(), x, err);
        if (r == ASN1_ACCEPTED) out = static_cast<T>(x);
        return r;
    }
}

// A string that is one of the `count` identifiers: `index` gets its place.
ASN1_API ASN1_Refusal read_identifier(const Node &n, const char *const *names, std::size_t count, std::size_t &index,
                                      ASN1_Error *err);

// A hex string (two digits per octet, either case) of at most `cap` octets.
ASN1_API ASN1_Refusal read_hex(const Node &n, std::uint8_t *data, std::uint32_t cap, std::uint32_t &count,
                               ASN1_Error *err);
// Bits (bit 0 the top bit of data[0]), at most `cap` of them. `fixed`: the hex string of exactly
// `fixed_bits` bits; otherwise {"value": hex, "length": n}. The octets must be exactly those
// the bits need, and the bits past the last one 0.
ASN1_API ASN1_Refusal read_bits(const Node &n, bool fixed, std::uint64_t fixed_bits, std::uint8_t *data,
                                std::uint32_t cap, std::uint32_t &nbits, ASN1_Error *err);

// Character strings, at most `cap` units each (the caller checks the alphabet):
//   latin1: one octet per character, codes 0..255;  utf8: the UTF-8 text, `cap` octets;
//   bmp: codes 0..FFFF;  ucs4: every code point.
ASN1_API ASN1_Refusal read_latin1(const Node &n, char *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err);
ASN1_API ASN1_Refusal read_utf8(const Node &n, char *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err);
ASN1_API ASN1_Refusal read_bmp(const Node &n, std::uint16_t *data, std::uint32_t cap, std::uint32_t &count,
                               ASN1_Error *err);
ASN1_API ASN1_Refusal read_ucs4(const Node &n, std::uint32_t *data, std::uint32_t cap, std::uint32_t &count,
                                ASN1_Error *err);
// The code points of a string (any number of them).
ASN1_API ASN1_Refusal read_code_points(const Node &n, std::vector<std::uint32_t> &out, ASN1_Error *err);

// An object whose members are among the `count` names: found[i] gets the value of member
// names[i], or nullptr when it is absent. A member of another name is refused, unless
// `skip_unknown` (an extensible type: members of a later version are left out).
ASN1_API ASN1_Refusal read_object(const Node &n, const char *const *names, std::size_t count, bool skip_unknown,
                                  const Node **found, ASN1_Error *err);
// Refusal of an absent mandatory member `name` (err's path is that member).
ASN1_API ASN1_Refusal missing(const char *name, ASN1_Error *err);
// An object of exactly one member, whose name is one of the `count` names: `index` gets its
// place and `value` its value.
ASN1_API ASN1_Refusal read_choice(const Node &n, const char *const *names, std::size_t count, std::size_t &index,
                                  const Node *&value, ASN1_Error *err);
// An array of at most `cap` elements (they are n.items).
ASN1_API ASN1_Refusal read_array(const Node &n, std::uint32_t cap, ASN1_Error *err);

}  // namespace asn1::jer

#endif
