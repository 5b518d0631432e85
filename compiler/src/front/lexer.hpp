// lexer.hpp - ASN.1 module text to tokens: identifiers (with inner hyphens), numbers,
// strings, bit and hex strings, field names (&x) and punctuation; both kinds of comment
// are skipped.
#ifndef ASN1GEN_FRONT_LEXER_HPP
#define ASN1GEN_FRONT_LEXER_HPP

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "model.hpp"

namespace asn1gen::front {

// An error in the input, at a place of it; the front end stops at the first one.
struct Error : std::runtime_error {
    Location where;
    Error(Location w, const std::string &text) : std::runtime_error(text), where(std::move(w)) {}
};

enum class Tok : std::uint8_t {
    eof,
    upper,    // starts with an upper-case letter: type, module and class references, keywords
    lower,    // starts with a lower-case letter: identifiers and value references
    number,   // digits; `num` holds the value
    cstring,  // "text" (quotes removed, "" folded); `text` is UTF-8
    bstring,  // '0101'B: `text` the binary digits
    hstring,  // 'CAFE'H: `text` the hex digits (upper case)
    field,    // &name (the text keeps the &)
    punct,    // ::= ... .. [[ ]] { } ( ) [ ] , . ; : | ^ @ ! < > -
};

struct Token {
    Tok kind = Tok::eof;
    std::string text;
    Int num = 0;
    std::uint32_t line = 0, column = 0;
};

// Tokens of `text` (ending with one eof token); throws Error on a character that starts no
// token, an unterminated string or comment, or a number that does not fit.
std::vector<Token> tokenize(const std::string &file, const std::string &text);

}  // namespace asn1gen::front

#endif
