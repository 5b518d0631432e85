// lexer.cpp - see lexer.hpp.
#include "front/lexer.hpp"

#include <cctype>

namespace asn1gen::front {

namespace {

// Cuts the text of one source into a flat token vector in a single forward pass. tokenize runs a
// Lexer whose loop skips blanks and comments, notes the position and picks a reader by the first
// character. The readers consume input through advance, which keeps index, line and column in
// step. The vector ends with an eof token, and an Error names the start of the token or comment
// being read.
bool alnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

class Lexer {
public:
    // Keeps references, not copies, so both strings must outlive the Lexer; in tokenize they do,
    // since run() ends within the same expression.
    Lexer(const std::string &file, const std::string &text) : file_(file), s_(text) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        // Sets the index directly instead of calling advance, so the first visible character still
        // has column 1.
        if (s_.compare(0, 3, "\xEF\xBB\xBF") == 0) i_ = 3;  // a UTF-8 byte order mark
        for (;;) {
            skip_space();
            Token t;
            t.line = line_;
            t.column = col_;
            if (i_ >= s_.size()) {
                out.push_back(t);
                return out;
            }
            const char c = s_[i_];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                // The case of the first letter alone decides; keywords such as BEGIN come out as
                // plain `upper` tokens and the parser tells them apart.
                t.kind = std::isupper(static_cast<unsigned char>(c)) ? Tok::upper : Tok::lower;
                t.text = word();
            } else if (c == '&') {
                advance();
                if (i_ >= s_.size() || !std::isalpha(static_cast<unsigned char>(s_[i_])))
                    throw Error(here(t), "a field name must follow '&'");
                t.kind = Tok::field;
                t.text = "&" + word();
            } else if (std::isdigit(static_cast<unsigned char>(c))) {
                t.kind = Tok::number;
                number(t);
            } else if (c == '"') {
                t.kind = Tok::cstring;
                t.text = cstring(t);
            } else if (c == '\'') {
                quoted(t);
            } else {
                punct(t);
            }
            out.push_back(std::move(t));
        }
    }

private:
    Location here(const Token &t) const { return {file_, t.line, t.column}; }

    // Needs i_ inside the text. A two-octet character such as C3 A9 moves the column once: A9 & C0
    // is 80, so the second octet is not counted.
    void advance() {
        if (s_[i_] == '\n') {
            ++line_;
            col_ = 1;
        } else if ((static_cast<unsigned char>(s_[i_]) & 0xC0) != 0x80) {
            ++col_;  // columns count characters, not UTF-8 continuation octets
        }
        ++i_;
    }
    // Comparing at the very end of the text is allowed and yields no match, so callers need no
    // bounds check while i_ <= size.
    bool at(const char *p) const { return s_.compare(i_, std::char_traits<char>::length(p), p) == 0; }

    void skip_space() {
        for (;;) {
            while (i_ < s_.size() && (std::isspace(static_cast<unsigned char>(s_[i_])) != 0)) advance();
            // In `a -- note -- b` the comment ends at the second "--" and `b` is still read as a
            // token.
            if (at("--")) {
                // to the end of the line or the next "--"
                advance();
                advance();
                while (i_ < s_.size() && s_[i_] != '\n' && s_[i_] != '\r' && !at("--")) advance();
                if (at("--")) {
                    advance();
                    advance();
                }
            } else if (at("/*")) {
                const Token start{Tok::eof, "", 0, line_, col_};
                int depth = 0;
                do {
                    if (i_ >= s_.size()) throw Error(here(start), "unterminated comment");
                    if (at("/*")) {
                        ++depth;
                        advance();
                        advance();
                    } else if (at("*/")) {
                        --depth;
                        advance();
                        advance();
                    } else {
                        advance();
                    }
                } while (depth > 0);
            } else {
                return;
            }
        }
    }

    // letters, digits and single hyphens between them
    std::string word() {
        std::string w;
        while (i_ < s_.size()) {
            const char c = s_[i_];
            // A hyphen stays in the word only when a letter or digit follows, so `a-1` is one word
            // while `a--b` stops after `a` and leaves the comment mark to skip_space.
            if (!alnum(c) && !(c == '-' && i_ + 1 < s_.size() && alnum(s_[i_ + 1]))) break;
            w += c;
            advance();
        }
        return w;
    }

    void number(Token &t) {
        const Int limit = (static_cast<Int>(1) << 100);
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) {
            t.text += s_[i_];
            // Tested before the next digit is added, so the value can reach at most 10 * 2^100 +
            // 9, which is below 2^104.
            if (t.num > limit) throw Error(here(t), "the number " + t.text + "... is too large");
            t.num = t.num * 10 + (s_[i_] - '0');
            advance();
        }
    }

    std::string cstring(const Token &t) {
        std::string out;
        advance();
        for (;;) {
            if (i_ >= s_.size()) throw Error(here(t), "unterminated string");
            if (s_[i_] == '"') {
                advance();
                // A doubled quote stands for one: `"a""b"` yields a"b. A single one ends the
                // string.
                if (i_ < s_.size() && s_[i_] == '"') {
                    out += '"';
                    advance();
                    continue;
                }
                return out;
            }
            if (s_[i_] == '\n' || s_[i_] == '\r') {
                // a string that goes on over a line break: the white space around it is dropped
                while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
                while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_])) != 0) advance();
                continue;
            }
            out += s_[i_];
            advance();
        }
    }

    void quoted(Token &t) {
        advance();
        std::string body;
        while (i_ < s_.size() && s_[i_] != '\'') {
            if (std::isspace(static_cast<unsigned char>(s_[i_])) == 0) body += s_[i_];
            advance();
        }
        if (i_ >= s_.size()) throw Error(here(t), "unterminated bit or hex string");
        advance();
        // The letter must follow the closing quote directly; at the end of the text the '\0' falls
        // through to the error below.
        const char form = i_ < s_.size() ? s_[i_] : '\0';
        if (form == 'B' || form == 'b') {
            for (const char c : body)
                if (c != '0' && c != '1') throw Error(here(t), "a bit string holds only 0 and 1");
            t.kind = Tok::bstring;
        } else if (form == 'H' || form == 'h') {
            for (char &c : body) {
                if (std::isxdigit(static_cast<unsigned char>(c)) == 0)
                    throw Error(here(t), "a hex string holds only 0-9 and A-F");
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
            t.kind = Tok::hstring;
        } else {
            throw Error(here(t), "a quoted string must end in 'B or 'H");
        }
        advance();
        t.text = body;
    }

    void punct(Token &t) {
        // The first match wins, so longer marks must stand before their own prefixes: "..." before
        // ".." before ".", and "[[" before "[".
        static const char *const kPunct[] = {"::=", "...", "..", "[[", "]]", "{", "}", "(", ")", "[", "]",
                                             ",",   ".",   ";",  ":",  "|",  "^", "@", "!", "<", ">", "-"};
        for (const char *p : kPunct) {
            if (at(p)) {
                t.kind = Tok::punct;
                t.text = p;
                for (std::size_t k = 0; p[k] != '\0'; ++k) advance();
                return;
            }
        }
        const unsigned char c = static_cast<unsigned char>(s_[i_]);
        std::string shown =
            c >= 0x20 && c < 0x7f ? std::string("'") + static_cast<char>(c) + "'" : "octet " + std::to_string(c);
        throw Error(here(t), "unexpected character " + shown);
    }

    const std::string &file_;
    const std::string &s_;
    std::size_t i_ = 0;
    std::uint32_t line_ = 1, col_ = 1;
};

}  // namespace

std::vector<Token> tokenize(const std::string &file, const std::string &text) { return Lexer(file, text).run(); }

}  // namespace asn1gen::front
