// x691_vectors.h - the standard UPER vectors of tests/data/x691/ for the tests: the value
// tree (Val) and its notation, the vector files, and one codec per schema type, run through
// the C calls (uper_c_layer.h) and the C++ layer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include "uper_c_layer.h"

namespace x691v {
namespace {

// ---------------------------------------------------------------- values

// One abstract value of the vector notation (README.md). Records keep their components
// in schema order, so decoded and expected values compare with ==.
struct Val {
    // A fresh Val is Null, which is why null() can return Val{} and why list or record decoders
    // must set the kind themselves.
    enum Kind { Int, Bool, Null, Id, Str, Oct, Bits, Rec, List, Choice } kind = Null;
    // Sign and magnitude are kept apart so that one type holds both INT64_MIN and UINT64_MAX. Zero
    // must carry neg = false, or two zeros would compare unequal.
    bool neg = false;  // Int: sign
    uint64_t mag = 0;  // Int: magnitude; Bool: 0 or 1
    // Id: the name; Str: characters (code points 0..255); Oct: octets; Bits: '0' and '1';
    // Choice: the alternative.
    std::string text;
    std::u32string wide;                              // Str with a character above 255: all its characters (text empty)
    // A vector, not a map: == compares position as well as name, so a decoder has to add
    // components in the order in which the vector file lists them.
    std::vector<std::pair<std::string, Val>> fields;  // Rec
    std::vector<Val> items;                           // List; Choice: the one value

    // Compares all members, also those the kind does not use, so a builder must leave unused ones
    // at their defaults. A stray mag in a Str, for example, would make equal strings differ.
    bool operator==(const Val &) const = default;

    static Val i64(int64_t v) {
        Val r;
        r.kind = Int;
        r.neg = v < 0;
        // The negation is done in unsigned arithmetic because -INT64_MIN overflows int64_t. For -5
        // the cast gives 2^64 - 5, and 0 minus that is 5; for INT64_MIN the result is 2^63.
        r.mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        return r;
    }
    // A non-negative number gets the same form here as from i64(), so a parsed 5 equals a decoded
    // 5 whichever of the two built it.
    static Val u64(uint64_t v) {
        Val r;
        r.kind = Int;
        r.mag = v;
        return r;
    }
    static Val boolean(bool v) {
        Val r;
        r.kind = Bool;
        r.mag = v ? 1 : 0;
        return r;
    }
    static Val null() { return Val{}; }
    static Val of(Kind k, std::string t) {
        Val r;
        r.kind = k;
        r.text = std::move(t);
        return r;
    }
    // A character string from its code points: text when each is below 256, else wide.
    static Val str(const std::u32string &w) {
        // One string has one form: characters below 256 go to text even if they were decoded from
        // a 16-bit or 32-bit type. An empty string passes the test and leaves both text and wide
        // empty.
        Val r = of(Str, "");
        if (std::all_of(w.begin(), w.end(), [](char32_t c) { return c < 256; }))
            for (char32_t c : w) r.text += static_cast<char>(c);
        else
            r.wide = w;
        return r;
    }
    // Its code points.
    std::u32string codes() const {
        if (!wide.empty()) return wide;
        std::u32string w;
        // Reading through unsigned char keeps octets from 0x80 up positive: 0xE9 becomes code
        // point 233, where a signed char would be extended to a huge value.
        for (unsigned char c : text) w += c;
        return w;
    }
    static Val octets(const uint8_t *p, uint32_t n) {
        return of(Oct, std::string(reinterpret_cast<const char *>(p), n));
    }
    // n counts bits, not octets. With p[0] = 0xA0 and n = 3 the text becomes "101"; unused low
    // bits of the last octet are not looked at, so padding does not affect comparison.
    static Val bits(const uint8_t *p, uint32_t n) {
        std::string t(n, '0');
        for (uint32_t i = 0; i < n; ++i)
            if ((p[i / 8] >> (7 - i % 8)) & 1) t[i] = '1';
        return of(Bits, t);
    }
    static Val record() {
        Val r;
        r.kind = Rec;
        return r;
    }
    static Val list() {
        Val r;
        r.kind = List;
        return r;
    }
    // The alternative's name sits in text and its value in items[0]. An alternative of type NULL
    // still gets a Null value here, so items.at(0) works for any choice built this way.
    static Val choice(std::string alt, Val v) {
        Val r = of(Choice, std::move(alt));
        r.items.push_back(std::move(v));
        return r;
    }

    // Appends without looking for an equal name; operator[] would then find the first of the two.
    Val &add(const char *name, Val v) {
        fields.emplace_back(name, std::move(v));
        return *this;
    }
    bool has(const char *name) const {
        return std::any_of(fields.begin(), fields.end(), [&](const auto &f) { return f.first == name; });
    }
    // A missing component marks the running test as failed but does not stop it: the caller gets a
    // placeholder with static lifetime, so the returned reference stays valid. Optional components
    // are to be tested with has() first.
    const Val &operator[](const char *name) const {
        for (const auto &f : fields)
            if (f.first == name) return f.second;
        static const Val missing = of(Id, "<missing>");
        ADD_FAILURE() << "no component " << name;
        return missing;
    }
    // The reverse of i64(): for neg and mag = 2^63 the unsigned subtraction gives 2^63, which the
    // cast turns into INT64_MIN. Values above INT64_MAX are to be read with u(), which ignores the
    // sign.
    int64_t i() const { return neg ? static_cast<int64_t>(0 - mag) : static_cast<int64_t>(mag); }
    uint64_t u() const { return mag; }
    bool b() const { return mag != 0; }
    const uint8_t *data() const { return reinterpret_cast<const uint8_t *>(text.data()); }
    // The length of text, which is octets for Oct, characters for a Str without wide, and bits for
    // Bits, as a bit takes one character there.
    uint32_t size() const { return static_cast<uint32_t>(text.size()); }
};

// The packed form of a Bits value: first bit in the top bit of the first octet.
std::vector<uint8_t> packed(const Val &v) {
    // Rounds the bits up to whole octets and adds one more, so the buffer is not empty even for
    // zero bits: 9 bits give 2 + 1 = 3 octets. The true bit count therefore has to be passed on
    // separately, from v.size().
    std::vector<uint8_t> out((v.text.size() + 7) / 8 + 1, 0);
    // Bit i lands in octet i / 8 under the mask 0x80 >> (i % 8): "101" sets 0x80 and 0x20, giving
    // 0xA0. Val::bits() undoes this.
    for (size_t i = 0; i < v.text.size(); ++i)
        if (v.text[i] == '1') out[i / 8] = static_cast<uint8_t>(out[i / 8] | (0x80u >> (i % 8)));
    return out;
}

// UTF8String components hold code points below 256 in the notation.
std::string utf8(const std::string &latin1) {
    std::string out;
    for (unsigned char c : latin1) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // Code points 0x80 to 0xFF take two octets, the top two bits in the first and the low
            // six in the second: 0xE9 becomes C3 A9.
            out += static_cast<char>(0xc0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    return out;
}
std::string latin1(const uint8_t *p, uint32_t n) {
    std::string out;
    for (uint32_t i = 0; i < n; ++i) {
        // Lead octets C0 to C3 are those whose two-octet form stays below 256: C3 A9 gives (3 <<
        // 6) | 0x29 = 0xE9. Other octets, and a lead octet at the very end, are copied as they
        // are.
        if (p[i] >= 0xc0 && p[i] < 0xc4 && i + 1 < n) {
            out += static_cast<char>(((p[i] & 0x03) << 6) | (p[i + 1] & 0x3f));
            ++i;
        } else {
            out += static_cast<char>(p[i]);
        }
    }
    return out;
}

// The notation of README.md: integers, true/false/null, identifiers, "chars", 'hex'H,
// 'bits'B, {name=value, ...}, [value, ...], alt:value, and value*N for repetition.
class Parser {
public:
    // Keeps a view and not a copy, so the text must outlive the parser. load() meets this by
    // parsing within the same expression, while its line is still alive.
    explicit Parser(std::string_view s) : s_(s) {}

    // Parses one value and insists that it is the whole text: blanks may follow, but "5 6" throws.
    Val parse() {
        Val v = value();
        ws();
        if (i_ != s_.size()) fail("trailing text");
        return v;
    }

private:
    // A value; *N joins N copies of a string, octets, bits or list.
    Val value() {
        Val v = atom();
        uint64_t n = 1;
        if (!repeat(n)) return v;
        if (v.kind == Val::List) {
            std::vector<Val> t;
            // The copies are gathered in a second vector because inserting a vector's own elements
            // into itself could invalidate the iterators being read. [1, 2]*2 gives the four items
            // 1, 2, 1, 2, and *0 gives an empty list.
            for (uint64_t k = 0; k < n; ++k) t.insert(t.end(), v.items.begin(), v.items.end());
            v.items = t;
        } else if (v.kind == Val::Str || v.kind == Val::Oct || v.kind == Val::Bits) {
            v.text = joined(v.text, n);
        } else {
            // Outside a list there is no place to put several numbers, booleans or records, so 5*3
            // is an error here while [5*3] is handled by item().
            fail("repetition outside a list");
        }
        return v;
    }
    // A list item; item*N stands for N items (strings, octets and bits join as above).
    void item(std::vector<Val> &out) {
        // Takes atom() and not value(), because value() would consume the *N itself and reject it
        // for numbers. So [true*3] has three items, while ['0F'H*3] has one item of three octets.
        Val v = atom();
        uint64_t n = 1;
        if (repeat(n) && (v.kind == Val::Str || v.kind == Val::Oct || v.kind == Val::Bits)) {
            v.text = joined(v.text, n);
            // The copies have gone into the one joined string, so it must be inserted once and not
            // n times.
            n = 1;
        }
        out.insert(out.end(), n, v);
    }
    // Leaves n alone when there is no '*', so callers set it to 1 beforehand. A '*' without digits
    // after it makes number() throw.
    bool repeat(uint64_t &n) {
        ws();
        if (i_ >= s_.size() || s_[i_] != '*') return false;
        ++i_;
        ws();
        n = number();
        return true;
    }
    static std::string joined(const std::string &piece, uint64_t n) {
        std::string t;
        t.reserve(piece.size() * n);
        for (uint64_t k = 0; k < n; ++k) t += piece;
        return t;
    }

    Val atom() {
        ws();
        if (i_ >= s_.size()) fail("value expected");
        const char c = s_[i_];
        if (c == '{') {
            ++i_;
            Val r = Val::record();
            // The blanks are skipped before each look at the next character, through the comma
            // operator. peek() throws at the end of the text, so an unclosed brace ends in an
            // error and not in an endless loop.
            while (ws(), peek() != '}') {
                const std::string name = word();
                ws();
                expect('=');
                // The components stay in written order and duplicates are not looked for. value()
                // is called, not atom(), so a component may itself carry *N.
                r.fields.emplace_back(name, value());
                ws();
                // The comma is taken if it is there; a trailing one before the closing brace is
                // accepted too.
                if (peek() == ',') ++i_;
            }
            ++i_;
            return r;
        }
        if (c == '[') {
            ++i_;
            Val r = Val::list();
            while (ws(), peek() != ']') {
                item(r.items);
                ws();
                if (peek() == ',') ++i_;
            }
            ++i_;
            return r;
        }
        if (c == '"') {
            ++i_;
            std::u32string w;
            while (peek() != '"') {
                if (s_[i_] == '\\') {
                    const char e = s_[i_ + 1];
                    if (e == 'x' || e == 'u' || e == 'U') {
                        const size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : 8;
                        w += static_cast<char32_t>(std::stoul(std::string(s_.substr(i_ + 2, digits)), nullptr, 16));
                        i_ += 2 + digits;
                    } else {
                        // After a backslash other characters stand for themselves, which is how a
                        // quote or a backslash gets into a string.
                        w += static_cast<unsigned char>(s_[i_ + 1]);
                        i_ += 2;
                    }
                } else {
                    // Each byte of the file becomes one code point; UTF-8 in the text is not
                    // decoded. The cast keeps bytes from 0x80 up from being sign-extended.
                    w += static_cast<unsigned char>(s_[i_++]);
                }
            }
            ++i_;
            return Val::str(w);
        }
        if (c == '\'') {
            const size_t end = s_.find('\'', i_ + 1);
            // The closing quote must have a character after it, as the letter there decides
            // between bits and octets; this check makes reading the suffix below valid.
            if (end == std::string_view::npos || end + 1 >= s_.size()) fail("unterminated quote");
            const std::string_view body = s_.substr(i_ + 1, end - i_ - 1);
            const char suffix = s_[end + 1];
            i_ = end + 2;
            // Bits stay as their '0' and '1' characters, the same form as Val::bits() makes, so
            // parsed and decoded values compare directly.
            if (suffix == 'B') return Val::of(Val::Bits, std::string(body));
            std::string t;
            // Two hex digits make one octet: '0AFF'H becomes the octets 0A and FF.
            for (size_t k = 0; k + 1 < body.size(); k += 2)
                t += static_cast<char>(std::stoi(std::string(body.substr(k, 2)), nullptr, 16));
            return Val::of(Val::Oct, t);
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            const bool neg = c == '-';
            if (neg) ++i_;
            const uint64_t m = number();
            Val v = Val::u64(m);
            // -0 is stored as plain 0, because no decoder yields a negative zero and == looks at
            // the sign.
            v.neg = neg && m != 0;
            return v;
        }
        // The colon is looked for before the keywords, so an alternative may even be called true
        // or null. A word that is neither an alternative nor a keyword becomes an enumeration
        // item.
        const std::string w = word();
        ws();
        if (i_ < s_.size() && s_[i_] == ':') {
            ++i_;
            // value() also takes a following *N, so a repetition behind alt: belongs to the value
            // inside and not to the choice as a whole.
            return Val::choice(w, value());
        }
        if (w == "true" || w == "false") return Val::boolean(w == "true");
        if (w == "null") return Val::null();
        return Val::of(Val::Id, w);
    }

    // Reads digits without a sign; atom() has already taken the minus. The full unsigned range
    // fits, up to 18446744073709551615, which std::stoll could not hold.
    uint64_t number() {
        uint64_t m = 0;
        const size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') m = m * 10 + static_cast<uint64_t>(s_[i_++] - '0');
        if (i_ == start) fail("number expected");
        return m;
    }
    std::string word() {
        const size_t start = i_;
        // The hyphen is allowed because ASN.1 identifiers may contain it. The cast to unsigned
        // char is needed as std::isalnum is undefined for negative arguments.
        while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_' || s_[i_] == '-'))
            ++i_;
        if (i_ == start) fail("name expected");
        return std::string(s_.substr(start, i_ - start));
    }
    // The bounds check for the loops of atom(): a value that breaks off inside a string, list or
    // record throws here.
    char peek() const {
        if (i_ >= s_.size()) throw std::runtime_error("value: unexpected end");
        return s_[i_];
    }
    void expect(char c) {
        if (peek() != c) fail(std::string("expected ") + c);
        ++i_;
    }
    void ws() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    // The position is the offset within the value text, not within the file; load() puts the file
    // name and the vector's id in front.
    [[noreturn]] void fail(const std::string &what) const {
        throw std::runtime_error("value: " + what + " at " + std::to_string(i_));
    }

    std::string_view s_;
    size_t i_ = 0;
};

// A value as text, shortened, for failure messages.
std::string show(const Val &v) {
    // Works down through records, lists and choices by recursion, but cuts long strings to 40
    // characters or bits and octets to 16, with the full length in parentheses behind. Of a list
    // it prints the count and the first item.
    std::ostringstream o;
    switch (v.kind) {
        case Val::Int:
            o << (v.neg ? "-" : "") << v.mag;
            break;
        case Val::Bool:
            o << (v.b() ? "true" : "false");
            break;
        case Val::Null:
            o << "null";
            break;
        case Val::Id:
            o << v.text;
            break;
        case Val::Str:
            for (char32_t c : v.wide) o << "\\U" << std::hex << static_cast<uint32_t>(c) << std::dec;
            o << '"' << v.text.substr(0, 40) << (v.text.size() > 40 ? "...\"" : "\"") << "(" << v.size() << ")";
            break;
        case Val::Oct:
            o << "'";
            for (size_t i = 0; i < std::min<size_t>(v.text.size(), 16); ++i) {
                static const char digits[] = "0123456789ABCDEF";
                // The casts to uint8_t matter where char is signed: an octet such as 0xE9 would
                // otherwise be negative and index before the digit table.
                o << digits[static_cast<uint8_t>(v.text[i]) >> 4] << digits[static_cast<uint8_t>(v.text[i]) & 15];
            }
            o << (v.text.size() > 16 ? "..." : "") << "'H(" << v.size() << ")";
            break;
        case Val::Bits:
            o << "'" << v.text.substr(0, 40) << (v.text.size() > 40 ? "..." : "") << "'B(" << v.size() << ")";
            break;
        case Val::Rec:
            o << "{";
            for (const auto &f : v.fields)
                o << f.first << "=" << show(f.second) << (&f == &v.fields.back() ? "" : ", ");
            o << "}";
            break;
        case Val::List:
            o << "[" << v.items.size() << " items";
            if (!v.items.empty()) o << ": " << show(v.items.front()) << ", ...";
            o << "]";
            break;
        case Val::Choice:
            o << v.text << ":" << show(v.items.at(0));
            break;
    }
    return o.str();
}

// ---------------------------------------------------------------- vector files

struct Vector {
    // type is the key that codec_for() looks up in the table of codecs, so it has to match a name
    // there exactly.
    std::string id, type, src;
    bool decode_only = false;
    bool lenient = false;  // decode-only octets only a lenient reader takes
    Val value;
    std::vector<uint8_t> octets;
};

// Reads a line-based format: "vector" starts an entry with its id, type, source and flags, "value"
// and "hex" fill it, and "end" stores it. Lines with other keys are passed over. Throws if the
// file cannot be opened or a value cannot be parsed.
std::vector<Vector> load(const std::string &name) {
    std::ifstream in(std::string(LIBASN1_TEST_DATA_DIR) + "/x691/" + name);
    if (!in) throw std::runtime_error("cannot open " + name);
    std::vector<Vector> out;
    std::string line;
    Vector cur;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        // What follows the key and one separating character, taken from the line and not from the
        // stream so that blanks within quoted strings survive.
        const std::string rest = line.size() > key.size() + 1 ? line.substr(key.size() + 1) : "";
        if (key == "vector") {
            // Starts from an empty entry, so that value, octets and flags of the previous vector
            // cannot leak into this one. The octets in particular are only ever appended to.
            cur = Vector{};
            std::string flag;
            ls >> cur.id >> cur.type >> cur.src;
            // The flags may come in any order and number; each one can switch its field on and
            // none can switch it off again.
            while (ls >> flag) {
                cur.decode_only = cur.decode_only || flag == "decode-only";
                cur.lenient = cur.lenient || flag == "lenient";
            }
        } else if (key == "value") {
            try {
                cur.value = Parser(rest).parse();
            } catch (const std::exception &e) {
                // The parser knows just the offset in its text, so the file and the vector are
                // added here to make the message usable.
                throw std::runtime_error(name + ": " + cur.id + ": " + e.what());
            }
        } else if (key == "hex") {
            // Appends, so a long encoding may be spread over several hex lines. Digits are paired
            // within a line, hence a line should hold an even number of them.
            for (size_t k = 0; k + 1 < rest.size(); k += 2)
                cur.octets.push_back(static_cast<uint8_t>(std::stoi(rest.substr(k, 2), nullptr, 16)));
        } else if (key == "end") {
            // An entry is stored when its end line is reached, so one without that line does not
            // show up in the result.
            out.push_back(cur);
        }
    }
    return out;
}

const std::vector<Vector> &vectors() {
    // A static local runs the lambda once, on the first call, and later calls share the result, so
    // references into it stay valid for the rest of the run. If load() throws, nothing is kept and
    // the next call tries again.
    static const std::vector<Vector> all = [] {
        std::vector<Vector> v = load("vectors.vec");
        for (const char *file : {"single.vec", "alphabet.vec", "alphabet_single.vec"}) {
            std::vector<Vector> more = load(file);
            v.insert(v.end(), more.begin(), more.end());
        }
        return v;
    }();
    return all;
}

// The non-minimal octets of lenient.vec.
[[maybe_unused]] const std::vector<Vector> &lenient_vectors() {
    // Kept apart from vectors(), so a test that walks those does not meet these octets. The
    // attribute avoids a warning in a source file that includes this header but does not call the
    // function, as the unnamed namespace gives each its own copy.
    static const std::vector<Vector> all = load("lenient.vec");
    return all;
}

// ---------------------------------------------------------------- shared helpers

// Presence bits and extension bitmaps: bit i in the top bit first.
struct Flags {
    // Room for 128 bits, all clear at first. The largest uses here are the 70 OPTIONAL components
    // of Many and the 66 additions of the largest ExtMany.
    std::array<uint8_t, 16> b{};
    // Can set a bit but not clear one: with on = false nothing changes. This relies on starting
    // from a cleared object. Bit 9, for example, is 0x40 of octet 1.
    void set(unsigned i, bool on) {
        if (on) b[i / 8] = static_cast<uint8_t>(b[i / 8] | (0x80u >> (i % 8)));
    }
    bool operator[](unsigned i) const { return (b[i / 8] >> (7 - i % 8)) & 1; }
    bool any() const {
        return std::any_of(b.begin(), b.end(), [](uint8_t o) { return o != 0; });
    }
};

// ENUMERATED items in index order (root sorted by value, then the extension items).
using Names = std::vector<std::string>;
// The result is the index the codecs write, so the order of the table is what counts, not the
// ASN.1 value of the item. An unknown name fails the test and gives 0, and the encoding goes on
// with the first item.
uint32_t index_of(const Names &names, const Val &v) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == v.text) return static_cast<uint32_t>(i);
    ADD_FAILURE() << "no enumeration item " << v.text;
    return 0;
}
// An index past the table becomes text such as "<index 7>". Parsed identifiers cannot contain '<'
// or a blank, so this never equals an expected value and simply shows up in the failure message.
Val item(const Names &names, uint32_t index) {
    return Val::of(Val::Id, index < names.size() ? names[index] : "<index " + std::to_string(index) + ">");
}

const Names kColour{"red", "green", "blue"};
const Names kSparse{"b", "c", "a"};  // a(5), b(1), c(3) by value
// Two root items, then two extension items: this goes with put_enumerated(index, 2, true, 2) in
// Basics, where "c" has index 2 and is the first extension item.
const Names kEnumExt{"a", "b", "c", "d"};
const Names kEnumNeg{"minus", "zero", "plus"};
const Names kEnumMixed{"a", "c", "b", "d"};  // root a(0), c(10); then b(5), d(20)
// EnumBig and ChBig: one root item, then 70 extension items prefix0..prefix69.
Names big_names(const char *root, const char *prefix) {
    // Index 0 is the root item, prefix0 is index 1 and prefix69 is index 70. Seventy extension
    // items are enough to pass 63, the largest number the short form of a normally small number
    // holds in UPER, so both forms can be reached.
    Names names{root};
    for (int i = 0; i < 70; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// Short name for use as a template argument in the codec table, where it stands for a missing
// upper size bound.
constexpr uint32_t U = ASN1_UNBOUNDED;
constexpr uint32_t kRoom = 8192;  // octets: more than any stream holds

// ---------------------------------------------------------------- the codecs

// One codec per schema type, the field-by-field composition a user writes, over the member
// names of asn1::uper::Writer and Reader: W and R are those classes, or uperc::Writer and
// Reader for the same composition through the C calls.
namespace codec {

using asn1::size;
using asn1::size_ext;
using asn1::size_fixed;
using asn1::unbounded;

template <class W>
struct Out {  // a second writer for an open type
    std::vector<uint8_t> buf = std::vector<uint8_t>(kRoom);
    // Declared after buf on purpose: members are initialised in this order, and the writer needs
    // the finished buffer to write into.
    W w{std::span<uint8_t>(buf)};
};

template <class W>
void bit_string(W &w, const Val &v, asn1::Size sz) {
    const std::vector<uint8_t> p = packed(v);
    // The count comes from v, not from p, since packed() returns an octet more than the bits need.
    // The count is in bits.
    w.put_bit_string(p, v.size(), sz);
}
template <class R>
Val bit_string(R &r, asn1::Size sz) {
    // The buffer is measured in octets but the count returned is in bits: 8192 octets have room
    // for 65536 bits.
    std::vector<uint8_t> p(kRoom);
    const uint32_t n = r.get_bit_string(p, sz);
    return Val::bits(p.data(), n);
}
// A view into the value's own text, without a copy, so the value must live until the put call has
// returned.
std::span<const uint8_t> octets(const Val &v) { return {v.data(), v.size()}; }
template <class R>
Val octet_string(R &r, asn1::Size sz) {
    std::vector<uint8_t> p(kRoom);
    const uint32_t n = r.get_octet_string(p, sz);
    return Val::octets(p.data(), n);
}
template <class Get>
Val chars(Get get) {
    // Counted in characters, so it has to exceed kRoom: NumericString packs a character into four
    // bits, and 8192 octets of it would be 16384 characters.
    std::vector<char> p(20000);
    const uint32_t n = get(std::span<char>(p));
    return Val::of(Val::Str, std::string(p.data(), n));
}
template <class R>
Val ia5(R &r, asn1::Size sz) {
    return chars([&](std::span<char> out) { return r.get_ia5_string(out, sz); });
}
template <class R>
Val visible(R &r, asn1::Size sz) {
    return chars([&](std::span<char> out) { return r.get_visible_string(out, sz); });
}
template <class R>
Val numeric(R &r, asn1::Size sz) {
    return chars([&](std::span<char> out) { return r.get_numeric_string(out, sz); });
}
template <class W>
void utf8_string(W &w, const Val &v) {
    // The value holds one byte per character, but the member takes encoded octets, so the text is
    // converted first; the reader converts back with latin1() so that both sides compare in the
    // same form.
    w.put_utf8_string(utf8(v.text));
}
template <class R>
Val utf8_string(R &r) {
    std::vector<uint8_t> p(kRoom);
    const uint32_t n = r.get_utf8_string(p);
    return Val::of(Val::Str, latin1(p.data(), n));
}
// SEQUENCE OF: the count, then the components, fragment by fragment.
template <class W, class Put>
void list(W &w, const Val &v, asn1::Size sz, Put put) {
    const uint32_t n = static_cast<uint32_t>(v.items.size());
    uint32_t done = 0;
    bool more = false;
    // In UPER a long count without a small upper bound is split, and each part's length stands
    // directly before its components. The loop therefore alternates between lengths and
    // components. For 20000 unbounded items the parts are 16384 and 3616.
    uint32_t part = w.put_count(n, sz, more);
    for (;;) {
        for (uint32_t k = 0; k < part; ++k) put(v.items[done + k]);
        done += part;
        // A part below 16384 is the last one. With exactly 16384 items the loop goes round once
        // more and writes a closing length of 0, which the encoding requires. Counts that do not
        // fragment, such as a fixed 20000, leave more false and stop after one pass.
        if (!more || part < 16384 || !w.ok()) break;
        part = w.put_length_part(n - done);
    }
}
template <class R, class Get>
Val list(R &r, asn1::Size sz, Get get) {
    Val out = Val::list();
    bool more = false;
    // The reverse of the writer above, except that the end is told by more, which
    // get_length_part() updates with every part. A final part of 0 adds no items.
    uint32_t part = r.get_count(sz, more);
    for (;;) {
        // Testing ok() for every item stops the loop soon after a failed read, so a large count in
        // front of too few octets does not fill the list with made-up items.
        for (uint32_t k = 0; k < part && r.ok(); ++k) out.items.push_back(get());
        if (!more || !r.ok()) break;
        part = r.get_length_part(more);
    }
    return out;
}
// One extension addition as an open type, written by `put` into a second writer.
template <class W, class Put>
void addition(W &w, Put put) {
    // The contents must be complete before they can be carried, because an open type starts with
    // its length. The inner buffer lives until put_open_type() has taken the contents over.
    Out<W> inner;
    put(inner.w);
    w.put_open_type(inner.w);
}

// The presence bits of the components `names` of `v`, in order.
Flags presence(const Val &v, std::initializer_list<const char *> names) {
    // The order of the names fixes the order of the bits, so it has to follow the schema. For the
    // names a and b with b alone present, the first octet is 0x40.
    Flags p;
    unsigned i = 0;
    for (const char *name : names) p.set(i++, v.has(name));
    return p;
}
// The extension bitmap of `n` additions, then each one present in its open type: `put(i,
// in)` writes addition i into a second writer.
template <class W, class Put>
void put_additions(W &w, const Flags &e, unsigned n, Put put) {
    // The bitmap covers all n additions, also the absent ones, and comes before the first of them.
    // Callers get here with at least one addition present, in step with the extension bit they
    // wrote in the preamble.
    w.put_extension_bitmap(e.b, n);
    for (unsigned i = 0; i < n; ++i)
        if (e[i]) addition(w, [&](W &in) { put(i, in); });
}
// The extension bitmap, then `get(i, in)` for each addition present, `in` a reader over
// its open type; an addition `get` does not read is skipped by its length. A malformed
// addition spoils the message.
template <class R, class Get>
void get_additions(R &r, Get get) {
    Flags e;
    // The count comes from the message and not from the type, as a sender with a later version may
    // have more additions. The callbacks must therefore cope with an index they do not know.
    const uint32_t n = r.get_extension_bitmap(e.b);
    for (uint32_t i = 0; i < n && r.ok(); ++i) {
        if (!e[i]) continue;
        // Taking the open type moves r past the whole addition before get sees it. What get reads,
        // or leaves unread, then has no effect on where the next addition starts.
        R in = r.get_open_type();
        get(i, in);
        // The inner reader has an error state of its own; without carrying it over, r.ok() would
        // still report success after a broken addition.
        if (!in.ok()) r.native()->error = 1;
    }
}

// Components of one kind, by name and constraint: the same table writes and reads them.
struct IntField {
    const char *name;
    // Both bounds are inclusive, and writer and reader must use the same pair: they decide how
    // many bits the number takes.
    int64_t lb, ub;
};
struct SizeField {
    const char *name;
    asn1::Size size;
};
enum class Chars { ia5, visible, numeric, utf8 };
struct CharsField {
    Chars kind;
    const char *name;
    asn1::Size size;  // not used for utf8
};

template <class W>
void put_chars(W &w, const CharsField &f, const Val &v) {
    switch (f.kind) {
        case Chars::ia5:
            return w.put_ia5_string(v.text, f.size);
        case Chars::visible:
            return w.put_visible_string(v.text, f.size);
        case Chars::numeric:
            return w.put_numeric_string(v.text, f.size);
        case Chars::utf8:
            return utf8_string(w, v);
    }
}
template <class R>
Val get_chars(R &r, const CharsField &f) {
    // The utf8 case leaves the switch and is served by the return behind it, so the function also
    // ends in a return for the compiler.
    switch (f.kind) {
        case Chars::ia5:
            return ia5(r, f.size);
        case Chars::visible:
            return visible(r, f.size);
        case Chars::numeric:
            return numeric(r, f.size);
        case Chars::utf8:
            break;
    }
    return utf8_string(r);
}

// The order is both the order on the wire and the order of the components in the record. The width
// follows from the range: one (5..5) takes no bits, r3 has three values and takes two, and u17
// needs 17 because of 65536 itself. off has 256 values and is sent as an offset in eight bits:
// 1003 goes out as 3.
const IntField kInts[] = {
    {"u1", 0, 1},
    {"u8", 0, 255},
    {"s8", -128, 127},
    {"r3", -1, 1},
    {"off", 1000, 1255},
    {"one", 5, 5},
    {"neg", -7, -7},
    {"u16", 0, 65535},
    {"u17", 0, 65536},
    {"u32", 0, 4294967295},
    {"s32", INT32_MIN, INT32_MAX},
    {"r40", 0, 1099511627775},
    {"s40", -549755813888, 549755813887},
    {"u62", 0, 4611686018427387903},
};
template <class W>
void Ints(W &w, const Val &v) {
    for (const IntField &f : kInts) w.put_int(v[f.name].i(), f.lb, f.ub);
}
template <class R>
Val Ints(R &r) {
    Val o = Val::record();
    for (const IntField &f : kInts) o.add(f.name, Val::i64(r.get_int(f.lb, f.ub)));
    return o;
}
// A whole number as the top-level type, in each of its forms.
template <int64_t LB, int64_t UB, class W>
void Int(W &w, const Val &v) {
    // The bounds are template parameters so that each instantiation has the plain signature
    // (writer, value) that the function pointers of Codec need.
    w.put_int(v.i(), LB, UB);
}
template <int64_t LB, int64_t UB, class R>
Val Int(R &r) {
    return Val::i64(r.get_int(LB, UB));
}
template <uint64_t LB, uint64_t UB, class W>
void UInt(W &w, const Val &v) {
    // The unsigned members are needed once a bound exceeds INT64_MAX, as in UInt64 and UIntHigh;
    // i() and int64_t bounds could not express those.
    w.put_uint(v.u(), LB, UB);
}
template <uint64_t LB, uint64_t UB, class R>
Val UInt(R &r) {
    return Val::u64(r.get_uint(LB, UB));
}
template <int64_t LB, class W>
void Semi(W &w, const Val &v) {
    // With a lower bound alone the number goes out as its distance from LB behind a length in
    // octets. For LB = 1000 the value 1001 is sent as 1.
    w.put_semi_int(v.i(), LB);
}
template <int64_t LB, class R>
Val Semi(R &r) {
    return Val::i64(r.get_semi_int(LB));
}
template <uint64_t LB, class W>
void SemiU(W &w, const Val &v) {
    w.put_semi_uint(v.u(), LB);
}
template <uint64_t LB, class R>
Val SemiU(R &r) {
    return Val::u64(r.get_semi_uint(LB));
}
template <class W>
void Unc(W &w, const Val &v) {
    // Without a lower bound there is nothing to subtract, so the number is sent in two's
    // complement behind its length.
    w.put_unconstrained_int(v.i());
}
template <class R>
Val Unc(R &r) {
    return Val::i64(r.get_unconstrained_int());
}
template <class W>
void IntExt(W &w, const Val &v) {
    // The bounds describe the root and not a limit: small = 9 is valid, and goes out as a set
    // extension bit followed by the unconstrained form.
    w.put_int_ext(v["small"].i(), 0, 7);
    w.put_int_ext(v["wide"].i(), -100, 100);
}
template <class R>
Val IntExt(R &r) {
    Val o = Val::record();
    o.add("small", Val::i64(r.get_int_ext(0, 7)));
    o.add("wide", Val::i64(r.get_int_ext(-100, 100)));
    return o;
}
template <class W>
void Basics(W &w, const Val &v) {
    w.put_boolean(v["flag"].b());
    // nothing: NULL takes no bits
    w.put_enumerated(index_of(kColour, v["colour"]), 3);
    w.put_enumerated(index_of(kSparse, v["sparse"]), 3);
    // An enumeration with a single item takes no bits. The index is fixed, so the value of the
    // component is not looked at, but the call has to stay in its place in the order.
    w.put_enumerated(0, 1);
    w.put_enumerated(index_of(kEnumExt, v["ext"]), 2, true, 2);
    w.put_boolean(v["last"].b());
}
template <class R>
Val Basics(R &r) {
    Val o = Val::record();
    o.add("flag", Val::boolean(r.get_boolean()));
    // Nothing is read for NULL, yet the component has to be in the record, or it would not equal
    // the parsed value that names it.
    o.add("nothing", Val::null());
    o.add("colour", item(kColour, r.get_enumerated(3)));
    o.add("sparse", item(kSparse, r.get_enumerated(3)));
    o.add("single", item({"only"}, r.get_enumerated(1)));
    o.add("ext", item(kEnumExt, r.get_enumerated(2, true, 2)));
    o.add("last", Val::boolean(r.get_boolean()));
    return o;
}
template <class W>
void EnumNeg(W &w, const Val &v) {
    w.put_enumerated(index_of(kEnumNeg, v), 3);
}
template <class R>
Val EnumNeg(R &r) {
    return item(kEnumNeg, r.get_enumerated(3));
}
template <class W>
void EnumMixed(W &w, const Val &v) {
    w.put_enumerated(index_of(kEnumMixed, v), 2, true, 2);
}
template <class R>
Val EnumMixed(R &r) {
    return item(kEnumMixed, r.get_enumerated(2, true, 2));
}
template <class W>
void EnumBig(W &w, const Val &v) {
    // The counts 1 and 70 have to agree with big_names(), which makes one root name and 70 others.
    w.put_enumerated(index_of(big_names("r0", "e"), v), 1, true, 70);
}
template <class R>
Val EnumBig(R &r) {
    return item(big_names("r0", "e"), r.get_enumerated(1, true, 70));
}
// NULL has one value and so takes no bits; the reader returns Null without touching its stream.
template <class W>
void Nothing(W &, const Val &) {}
template <class R>
Val Nothing(R &) {
    return Val::null();
}
template <class W>
void Empty(W &, const Val &) {}
template <class R>
Val Empty(R &) {
    // An empty record, not Null: the two differ in kind and would not compare equal, although
    // neither takes a bit.
    return Val::record();
}

// x4 has the extensible size 4..4: four bits go out in the root form without a length, and other
// sizes behind a set extension bit with one. z0 stands for a component that takes no bits at all.
const SizeField kBits[] = {
    {"z0", size_fixed(0)},   {"f1", size_fixed(1)},   {"f4", size_fixed(4)},     {"f16", size_fixed(16)},
    {"f17", size_fixed(17)}, {"f64", size_fixed(64)}, {"f100", size_fixed(100)}, {"r7", size(0, 7)},
    {"r200", size(3, 200)},  {"x4", size_ext(4, 4)},  {"x8", size_ext(0, 8)},    {"u", unbounded},
};
template <class W>
void Bits(W &w, const Val &v) {
    for (const SizeField &f : kBits) bit_string(w, v[f.name], f.size);
}
template <class R>
Val Bits(R &r) {
    Val o = Val::record();
    for (const SizeField &f : kBits) o.add(f.name, bit_string(r, f.size));
    return o;
}
template <uint32_t LB, uint32_t UB, bool EXT, class W>
void BitString(W &w, const Val &v) {
    bit_string(w, v, asn1::Size{LB, UB, EXT});
}
template <uint32_t LB, uint32_t UB, bool EXT, class R>
Val BitString(R &r) {
    return bit_string(r, asn1::Size{LB, UB, EXT});
}
// A bounded size is sent as its distance from the lower bound. r4 (1..4) takes two bits, and three
// octets are sent as 2; r256 (0..256) has 257 possible sizes and so needs nine bits.
const SizeField kOctets[] = {
    {"z0", size_fixed(0)},   {"f1", size_fixed(1)},  {"f2", size_fixed(2)}, {"f3", size_fixed(3)},
    {"f40", size_fixed(40)}, {"r7", size(0, 7)},     {"r4", size(1, 4)},    {"r256", size(0, 256)},
    {"x2", size_ext(2, 2)},  {"x3", size_ext(0, 3)}, {"u", unbounded},
};
template <class W>
void Octets(W &w, const Val &v) {
    for (const SizeField &f : kOctets) w.put_octet_string(octets(v[f.name]), f.size);
}
template <class R>
Val Octets(R &r) {
    Val o = Val::record();
    for (const SizeField &f : kOctets) o.add(f.name, octet_string(r, f.size));
    return o;
}
template <uint32_t LB, uint32_t UB, class W>
void OctetString(W &w, const Val &v) {
    w.put_octet_string(octets(v), asn1::Size{LB, UB, false});
}
template <uint32_t LB, uint32_t UB, class R>
Val OctetString(R &r) {
    return octet_string(r, asn1::Size{LB, UB, false});
}
// The size given for the utf8 rows is a filler; put_chars() and get_chars() do not look at it.
const CharsField kStrings[] = {
    {Chars::ia5, "ia5", unbounded},        {Chars::ia5, "ia5f", size_fixed(3)},
    {Chars::ia5, "ia5r", size(1, 8)},      {Chars::ia5, "ia5x", size_ext(1, 4)},
    {Chars::visible, "vis", unbounded},    {Chars::visible, "visf", size_fixed(2)},
    {Chars::visible, "visr", size(0, 20)}, {Chars::visible, "visx", size_ext(1, 4)},
    {Chars::numeric, "num", unbounded},    {Chars::numeric, "numf", size_fixed(4)},
    {Chars::numeric, "numr", size(1, 16)}, {Chars::numeric, "numx", size_ext(0, 2)},
    {Chars::utf8, "utf", unbounded},       {Chars::utf8, "utfs", unbounded},
};
template <class W>
void Strings(W &w, const Val &v) {
    for (const CharsField &f : kStrings) put_chars(w, f, v[f.name]);
}
template <class R>
Val Strings(R &r) {
    Val o = Val::record();
    for (const CharsField &f : kStrings) o.add(f.name, get_chars(r, f));
    return o;
}
// Four OPTIONAL strings, three of them of an extensible size.
const CharsField kStringsOutside[] = {
    {Chars::ia5, "ia5x", size_ext(1, 4)},
    {Chars::visible, "visx", size_ext(1, 4)},
    {Chars::numeric, "numx", size_ext(0, 2)},
    {Chars::utf8, "utfs", unbounded},
};
// Strings long enough to fragment, each OPTIONAL.
const CharsField kBigStrings[] = {
    {Chars::ia5, "ia5", unbounded},
    {Chars::visible, "vis", size_fixed(1000)},
    {Chars::numeric, "num", unbounded},
    {Chars::utf8, "utf", unbounded},
};
// A SEQUENCE of the OPTIONAL strings `fields` (no more than 8).
template <const auto &fields, class W>
void OptionalStrings(W &w, const Val &v) {
    // The table arrives as a reference to the array, so its length is known at compile time and
    // decides the number of presence bits. Bit i belongs to row i.
    Flags p;
    for (unsigned i = 0; i < std::size(fields); ++i) p.set(i, v.has(fields[i].name));
    // The arguments are whether the type is extensible, whether extensions follow, the presence
    // bits and their count. The preamble has to come before all components, so presence is worked
    // out for the whole table first.
    w.put_preamble(false, false, p.b, static_cast<uint32_t>(std::size(fields)));
    for (unsigned i = 0; i < std::size(fields); ++i)
        if (p[i]) put_chars(w, fields[i], v[fields[i].name]);
}
template <const auto &fields, class R>
Val OptionalStrings(R &r) {
    Flags p;
    (void)r.get_preamble(false, p.b, static_cast<uint32_t>(std::size(fields)));
    Val o = Val::record();
    for (unsigned i = 0; i < std::size(fields); ++i)
        if (p[i]) o.add(fields[i].name, get_chars(r, fields[i]));
    return o;
}

template <class W>
void Sub(W &w, const Val &v) {
    // {x=5} gives the presence bit 0 and then 0101. With y='AB'H the bits are 1, 0101, the two-bit
    // size 01 and 10101011. Other codecs call this for a nested component, so it must not assume
    // that it starts at an octet boundary.
    const Flags p = presence(v, {"y"});
    w.put_preamble(false, false, p.b, 1);
    w.put_int(v["x"].i(), 0, 15);
    if (p[0]) w.put_octet_string(octets(v["y"]), size(0, 3));
}
template <class R>
Val Sub(R &r) {
    Flags p;
    (void)r.get_preamble(false, p.b, 1);
    Val o = Val::record();
    o.add("x", Val::i64(r.get_int(0, 15)));
    if (p[0]) o.add("y", octet_string(r, size(0, 3)));
    return o;
}
template <class W>
void Opt(W &w, const Val &v) {
    Flags p;  // b, c, d, e, f; a DEFAULT component equal to its default is left out
    p.set(0, v.has("b"));
    // The default of c is TRUE, so it is sent exactly when it is false. c and d must be given in
    // the value even when they equal their defaults, because the reader puts them back.
    p.set(1, !v["c"].b());
    p.set(2, v["d"].text != "green");
    p.set(3, v.has("e"));
    p.set(4, v.has("f"));
    w.put_preamble(false, false, p.b, 5);
    w.put_boolean(v["a"].b());
    if (p[0]) w.put_int(v["b"].i(), 0, 3);
    if (p[1]) w.put_boolean(v["c"].b());
    if (p[2]) w.put_enumerated(index_of(kColour, v["d"]), 3);
    if (p[3]) w.put_ia5_string(v["e"].text, unbounded);
    if (p[4]) Sub(w, v["f"]);
}
template <class R>
Val Opt(R &r) {
    Flags p;
    (void)r.get_preamble(false, p.b, 5);
    Val o = Val::record();
    o.add("a", Val::boolean(r.get_boolean()));
    if (p[0]) o.add("b", Val::i64(r.get_int(0, 3)));
    // An absent c or d is filled in with its default, so a decoded record has both components
    // whichever way it was sent.
    o.add("c", Val::boolean(p[1] ? r.get_boolean() : true));
    o.add("d", p[2] ? item(kColour, r.get_enumerated(3)) : Val::of(Val::Id, "green"));
    if (p[3]) o.add("e", ia5(r, unbounded));
    if (p[4]) o.add("f", Sub(r));
    return o;
}
template <class W>
void Many(W &w, const Val &v) {
    Flags p;
    // Bit i stands for o(i+1), so o1 is bit 0 and o70 is bit 69. The temporary name lives until
    // the end of the statement, which is long enough for has().
    for (unsigned i = 0; i < 70; ++i) p.set(i, v.has(("o" + std::to_string(i + 1)).c_str()));
    w.put_preamble(false, false, p.b, 70);
    for (unsigned i = 0; i < 70; ++i)
        if (p[i]) w.put_boolean(v[("o" + std::to_string(i + 1)).c_str()].b());
    w.put_int(v["last"].i(), 0, 7);
}
template <class R>
Val Many(R &r) {
    Flags p;
    (void)r.get_preamble(false, p.b, 70);
    Val o = Val::record();
    for (unsigned i = 0; i < 70; ++i)
        if (p[i]) o.add(("o" + std::to_string(i + 1)).c_str(), Val::boolean(r.get_boolean()));
    o.add("last", Val::i64(r.get_int(0, 7)));
    return o;
}
template <class W>
void SetT(W &w, const Val &v) {
    // e marks extension additions and p the OPTIONAL root components; they go to different places.
    // e is sent as a bitmap after the root, and in the preamble it shows as a single bit.
    const Flags e = presence(v, {"w"});
    const Flags p = presence(v, {"z"});
    w.put_preamble(true, e[0], p.b, 1);
    w.put_boolean(v["x"].b());
    w.put_int(v["y"].i(), 0, 7);
    if (p[0]) w.put_ia5_string(v["z"].text, unbounded);
    if (e[0]) put_additions(w, e, 1, [&](unsigned, W &in) { in.put_boolean(v["w"].b()); });
}
template <class R>
Val SetT(R &r) {
    Flags p;
    const bool extended = r.get_preamble(true, p.b, 1);
    Val o = Val::record();
    o.add("x", Val::boolean(r.get_boolean()));
    o.add("y", Val::i64(r.get_int(0, 7)));
    if (p[0]) o.add("z", ia5(r, unbounded));
    // Without the extension bit there is no bitmap, and trying to read one would take the bits of
    // whatever follows.
    if (extended)
        get_additions(r, [&](uint32_t i, R &in) {
            if (i == 0) o.add("w", Val::boolean(in.get_boolean()));
        });
    return o;
}
// ExtV1 (Known 2) and ExtV2 (Known 5) share their root and first two additions; Known
// additions are read, the others skipped by their length.
template <unsigned Known, class W>
void ExtV(W &w, const Val &v) {
    // In the order of the additions, so the position is the bit in the bitmap. ExtV<2> looks at c
    // and d alone.
    static const char *const names[] = {"c", "d", "e", "f", "g"};
    Flags e;
    for (unsigned i = 0; i < Known; ++i) e.set(i, v.has(names[i]));
    // The extension bit must be set just when a bitmap follows. With no addition present the
    // message ends after the root and is the same for both versions.
    const bool extended = e.any();
    const Flags p = presence(v, {"b"});
    w.put_preamble(true, extended, p.b, 1);
    w.put_int(v["a"].i(), 0, 255);
    if (p[0]) w.put_boolean(v["b"].b());
    if (!extended) return;
    put_additions(w, e, Known, [&](unsigned i, W &in) {
        if (i == 0) in.put_int(v["c"].i(), 0, 7);
        if (i == 1) in.put_octet_string(octets(v["d"]), unbounded);
        if (i == 2) in.put_ia5_string(v["e"].text, unbounded);
        if (i == 3) Sub(in, v["f"]);
        // g, NULL: an empty encoding, carried as 00
    });
}
template <unsigned Known, class R>
Val ExtV(R &r) {
    Flags p;
    const bool extended = r.get_preamble(true, p.b, 1);
    Val o = Val::record();
    o.add("a", Val::i64(r.get_int(0, 255)));
    if (p[0]) o.add("b", Val::boolean(r.get_boolean()));
    if (!extended) return o;
    get_additions(r, [&](uint32_t i, R &in) {
        // When ExtV<2> reads a message with all five additions, indexes 2 to 4 stop here, and the
        // result has a, c and d, and b if it was sent. get_additions() has already moved past
        // their octets.
        if (i >= Known) return;  // an addition of a later version: skipped
        switch (i) {
            case 0:
                o.add("c", Val::i64(in.get_int(0, 7)));
                break;
            case 1:
                o.add("d", octet_string(in, unbounded));
                break;
            case 2:
                o.add("e", ia5(in, unbounded));
                break;
            case 3:
                o.add("f", Sub(in));
                break;
            // Reached for index 4 alone, as larger ones have returned above. NULL has no contents
            // to read, so its presence in the bitmap is all there is to report.
            default:
                o.add("g", Val::null());
                break;
        }
    });
    return o;
}
template <class W>
void ExtOnly(W &w, const Val &v) {
    const Flags e = presence(v, {"a"});
    // There are no OPTIONAL root components, so the preamble is the extension bit by itself, with
    // an empty span and a count of 0.
    w.put_preamble(true, e[0], {}, 0);
    if (e[0]) put_additions(w, e, 1, [&](unsigned, W &in) { in.put_boolean(v["a"].b()); });
}
template <class R>
Val ExtOnly(R &r) {
    Val o = Val::record();
    if (r.get_preamble(true, {}, 0))
        get_additions(r, [&](uint32_t i, R &in) {
            if (i == 0) o.add("a", Val::boolean(in.get_boolean()));
        });
    return o;
}
// Root components a and b (b follows the additions in the type), addition x.
template <class W>
void ExtAfter(W &w, const Val &v) {
    const Flags e = presence(v, {"x"});
    const Flags p = presence(v, {"a", "b"});
    w.put_preamble(true, e[0], p.b, 2);
    if (p[0]) w.put_boolean(v["a"].b());
    if (p[1]) w.put_boolean(v["b"].b());
    if (e[0]) put_additions(w, e, 1, [&](unsigned, W &in) { in.put_boolean(v["x"].b()); });
}
template <class R>
Val ExtAfter(R &r) {
    Flags p;
    const bool extended = r.get_preamble(true, p.b, 2);
    // On the wire b comes before the addition, but in the record it comes after x. Both root
    // components are therefore read into locals at once and added to the record later, in schema
    // order.
    const bool a = p[0] ? r.get_boolean() : false;
    const bool b = p[1] ? r.get_boolean() : false;
    Val o = Val::record();
    if (p[0]) o.add("a", Val::boolean(a));
    if (extended)
        get_additions(r, [&](uint32_t i, R &in) {
            if (i == 0) o.add("x", Val::boolean(in.get_boolean()));
        });
    if (p[1]) o.add("b", Val::boolean(b));
    return o;
}
// a, then N additions x1..xN: 64 (the last bitmap length of the short form), 65 and 66.
std::string x_name(unsigned i) { return "x" + std::to_string(i + 1); }
template <unsigned N, class W>
void ExtMany(W &w, const Val &v) {
    // The number of additions decides the form of the bitmap's length: 64 still fits the six-bit
    // short form, 65 does not. The three instantiations in the codec table lie on both sides of
    // that border.
    Flags e;
    for (unsigned i = 0; i < N; ++i) e.set(i, v.has(x_name(i).c_str()));
    w.put_preamble(true, e.any(), {}, 0);
    w.put_boolean(v["a"].b());
    if (e.any()) put_additions(w, e, N, [&](unsigned i, W &in) { in.put_boolean(v[x_name(i).c_str()].b()); });
}
template <unsigned N, class R>
Val ExtMany(R &r) {
    const bool extended = r.get_preamble(true, {}, 0);
    Val o = Val::record();
    o.add("a", Val::boolean(r.get_boolean()));
    if (extended)
        get_additions(r, [&](uint32_t i, R &in) {
            if (i < N) o.add(x_name(i).c_str(), Val::boolean(in.get_boolean()));
        });
    return o;
}
// The group [[ b, c OPTIONAL ]] is one addition: a SEQUENCE { b, c OPTIONAL } in its open type.
template <class W>
void ExtGroup(W &w, const Val &v) {
    // The presence of b stands for the whole group and takes the first bit of the bitmap; d is the
    // second addition. c has no bit here, so a value that has c must have b as well.
    const Flags e = presence(v, {"b", "d"});
    w.put_preamble(true, e.any(), {}, 0);
    w.put_boolean(v["a"].b());
    if (!e.any()) return;
    put_additions(w, e, 2, [&](unsigned i, W &in) {
        if (i == 1) return in.put_boolean(v["d"].b());
        // The group brings its own preamble inside the open type, with the presence bit of c. It
        // has no extension bit, as the group itself is not extensible.
        const Flags p = presence(v, {"c"});
        in.put_preamble(false, false, p.b, 1);
        in.put_boolean(v["b"].b());
        if (p[0]) in.put_int(v["c"].i(), 0, 7);
    });
}
template <class R>
Val ExtGroup(R &r) {
    const bool extended = r.get_preamble(true, {}, 0);
    Val o = Val::record();
    o.add("a", Val::boolean(r.get_boolean()));
    if (!extended) return o;
    get_additions(r, [&](uint32_t i, R &in) {
        if (i == 0) {
            Flags p;
            (void)in.get_preamble(false, p.b, 1);
            o.add("b", Val::boolean(in.get_boolean()));
            if (p[0]) o.add("c", Val::i64(in.get_int(0, 7)));
        } else if (i == 1) {
            o.add("d", Val::boolean(in.get_boolean()));
        }
    });
    return o;
}
template <class W>
void Lists(W &w, const Val &v) {
    // The callbacks write into the same w that took the count, so the items follow their count
    // directly. The five calls must stay in schema order.
    list(w, v["fixed"], size_fixed(2), [&](const Val &x) { w.put_boolean(x.b()); });
    list(w, v["ranged"], size(0, 3), [&](const Val &x) { w.put_int(x.i(), 0, 7); });
    list(w, v["ext"], size_ext(1, 2), [&](const Val &x) { w.put_boolean(x.b()); });
    list(w, v["unc"], unbounded, [&](const Val &x) { w.put_int(x.i(), 0, 255); });
    list(w, v["subs"], size(0, 4), [&](const Val &x) { Sub(w, x); });
}
template <class R>
Val Lists(R &r) {
    Val o = Val::record();
    o.add("fixed", list(r, size_fixed(2), [&] { return Val::boolean(r.get_boolean()); }));
    Val ranged = Val::list();  // a count that cannot fragment, read whole
    // get_count() runs once, in the loop's declaration. The overload without more is enough
    // because a size of 0..3 cannot be split into parts.
    for (uint32_t n = r.get_count(size(0, 3)), k = 0; k < n && r.ok(); ++k)
        ranged.items.push_back(Val::i64(r.get_int(0, 7)));
    o.add("ranged", ranged);
    o.add("ext", list(r, size_ext(1, 2), [&] { return Val::boolean(r.get_boolean()); }));
    o.add("unc", list(r, unbounded, [&] { return Val::i64(r.get_int(0, 255)); }));
    o.add("subs", list(r, size(0, 4), [&] { return Sub(r); }));
    return o;
}
template <class W>
void IntSet(W &w, const Val &v) {
    // The items are written in the order given and are not sorted, and the reader keeps that
    // order, so the expected value has to list them in the same one.
    list(w, v, size(1, 8), [&](const Val &x) { w.put_int(x.i(), 0, 65535); });
}
template <class R>
Val IntSet(R &r) {
    return list(r, size(1, 8), [&] { return Val::i64(r.get_int(0, 65535)); });
}
template <uint32_t LB, uint32_t UB, bool EXT, class W>
void BoolList(W &w, const Val &v) {
    list(w, v, asn1::Size{LB, UB, EXT}, [&](const Val &x) { w.put_boolean(x.b()); });
}
template <uint32_t LB, uint32_t UB, bool EXT, class R>
Val BoolList(R &r) {
    return list(r, asn1::Size{LB, UB, EXT}, [&] { return Val::boolean(r.get_boolean()); });
}
template <class W>
void Ch(W &w, const Val &v) {
    // Four alternatives take a two-bit index: b:2 is sent as 01 and then 10. c is NULL and has no
    // branch below, since nothing follows its index.
    const uint32_t k = index_of({"a", "b", "c", "d"}, Val::of(Val::Id, v.text));
    w.put_choice_index(k, 4);
    const Val &x = v.items.at(0);
    if (k == 0) w.put_boolean(x.b());
    if (k == 1) w.put_int(x.i(), 0, 3);
    if (k == 3) Sub(w, x);
}
template <class R>
Val Ch(R &r) {
    switch (r.get_choice_index(4)) {
        case 0:
            return Val::choice("a", Val::boolean(r.get_boolean()));
        case 1:
            return Val::choice("b", Val::i64(r.get_int(0, 3)));
        case 2:
            return Val::choice("c", Val::null());
        default:
            return Val::choice("d", Sub(r));
    }
}
template <class W>
void ChOne(W &w, const Val &v) {
    w.put_choice_index(0, 1);
    w.put_boolean(v.items.at(0).b());
}
template <class R>
Val ChOne(R &r) {
    // A single alternative takes no bits for its index, and the call must report 0 without moving
    // on in the stream.
    EXPECT_EQ(r.get_choice_index(1), 0u);
    return Val::choice("only", Val::boolean(r.get_boolean()));
}
// Root a, b; extension alternatives c, d, e, each in an open type.
template <class W>
void ChExt(W &w, const Val &v) {
    const uint32_t k = index_of({"a", "b", "c", "d", "e"}, Val::of(Val::Id, v.text));
    const Val &x = v.items.at(0);
    // Two root alternatives and three extension ones share one numbering, so k = 2 is the first
    // extension alternative.
    w.put_choice_index(k, 2, true, 3);
    if (k < 2) w.put_boolean(x.b());
    if (k == 2) {  // from octets encoded beforehand
        // A number in 0..255 fills one octet, so two are enough. complete() ends the inner
        // encoding and returns its length in octets, which sets the size of the span; it has to
        // run after the last put.
        std::array<uint8_t, 2> pre{};
        W in(pre);
        in.put_int(x.i(), 0, 255);
        w.put_open_octets(std::span<const uint8_t>(pre.data(), in.complete()));
    }
    if (k == 3) addition(w, [&](W &in) { Sub(in, x); });
    // e is NULL, but as an extension alternative it still needs an open type around its empty
    // encoding, or a reader could not skip it.
    if (k == 4) addition(w, [&](W &) {});
}
template <class R>
Val ChExt(R &r) {
    const uint32_t k = r.get_choice_index(2, true, 3);
    if (k < 2) return Val::choice(k == 0 ? "a" : "b", Val::boolean(r.get_boolean()));
    // Taken for all extension alternatives, also for e, whose contents are not read: otherwise its
    // octets would stay in the stream in front of the next component.
    R in = r.get_open_type();
    if (k == 2) return Val::choice("c", Val::i64(in.get_int(0, 255)));
    if (k == 3) return Val::choice("d", Sub(in));
    return Val::choice("e", Val::null());
}
template <class W>
void ChBig(W &w, const Val &v) {
    const uint32_t k = index_of(big_names("r", "x"), Val::of(Val::Id, v.text));
    // The root alternative follows its index directly, while the 70 extension alternatives each
    // travel in an open type; the branches below have to keep to that split.
    w.put_choice_index(k, 1, true, 70);
    if (k == 0)
        w.put_boolean(v.items.at(0).b());
    else
        addition(w, [&](W &in) { in.put_boolean(v.items.at(0).b()); });
}
template <class R>
Val ChBig(R &r) {
    const uint32_t k = r.get_choice_index(1, true, 70);
    if (k == 0) return Val::choice("r", Val::boolean(r.get_boolean()));
    R in = r.get_open_type();
    return Val::choice(item(big_names("r", "x"), k).text, Val::boolean(in.get_boolean()));
}
template <class W>
void Telemetry(W &w, const Val &v) {
    const Flags e = presence(v, {"battery"});
    const Flags p = presence(v, {"fuel", "odometer", "note"});
    // One extension bit and three presence bits. With the 40 bits of the four numbers and the 8
    // flags, a message without optional parts has 52 bits and takes 7 octets.
    w.put_preamble(true, e[0], p.b, 3);
    w.put_int(v["vehicle"].i(), 0, 65535);
    w.put_int(v["speed"].i(), 0, 250);
    w.put_int(v["heading"].i(), 0, 359);
    // The range has 126 values and takes seven bits; 20 degrees is sent as its distance from -40,
    // which is 60.
    w.put_int(v["temperature"].i(), -40, 85);
    if (p[0]) w.put_int(v["fuel"].i(), 0, 100);
    if (p[1]) w.put_int(v["odometer"].i(), 0, 16777215);
    bit_string(w, v["flags"], size_fixed(8));
    if (p[2]) w.put_octet_string(octets(v["note"]), size(1, 32));
    if (e[0]) put_additions(w, e, 1, [&](unsigned, W &in) { in.put_int(v["battery"].i(), 0, 1000); });
}
template <class R>
Val Telemetry(R &r) {
    Flags p;
    const bool extended = r.get_preamble(true, p.b, 3);
    Val o = Val::record();
    o.add("vehicle", Val::i64(r.get_int(0, 65535)));
    o.add("speed", Val::i64(r.get_int(0, 250)));
    o.add("heading", Val::i64(r.get_int(0, 359)));
    o.add("temperature", Val::i64(r.get_int(-40, 85)));
    if (p[0]) o.add("fuel", Val::i64(r.get_int(0, 100)));
    if (p[1]) o.add("odometer", Val::i64(r.get_int(0, 16777215)));
    o.add("flags", bit_string(r, size_fixed(8)));
    if (p[2]) o.add("note", octet_string(r, size(1, 32)));
    if (extended)
        get_additions(r, [&](uint32_t i, R &in) {
            if (i == 0) o.add("battery", Val::i64(in.get_int(0, 1000)));
        });
    return o;
}

// ---- the alphabet types: PrintableString, BMPString, UniversalString, FROM

// A string type of alphabet.vec: its alphabet (a FROM builds one on its base type's), size
// and which members it runs through (the type's own, or the ones taking an alphabet).
struct AlphaType {
    const ASN1_Alphabet *base;
    std::vector<std::pair<uint32_t, uint32_t>> from;  // FROM ranges; none: the base itself
    asn1::Size size;
    // The single characters that the FROM ranges select from the base, filled in by alpha_type();
    // empty when there is no FROM.
    std::vector<uint32_t> codes{};
    // The alphabet the codecs use: a copy of the base, or the one built from codes.
    ASN1_Alphabet a{};
};

// The values are positions in the table of alpha_type(), so a new type needs its entry at the same
// place in both lists. kAlphaTypes comes last and so equals their number, 32.
enum AlphaId {
    kPr,
    kPrF,
    kPrR,
    kPrX,
    kBmp,
    kBmpF,
    kBmpR,
    kBmpX,
    kUni,
    kUniF,
    kUniR,
    kUniX,
    kIa5Upper,
    kIa5Octal,
    kIa5Wide,
    kIa5One,
    kIa5Hex,
    kVisUpper,
    kVisUpperR,
    kVisUpperF,
    kVisUpperX,
    kNumQuad,
    kNumDigits,
    kPrHex,
    kPrWide,
    kPrUpperR,
    kBmpUpper,
    kBmpAscii,
    kBmpAsciiR,
    kUniDigits,
    kUniAscii,
    kUniAsciiF,
    kAlphaTypes
};

const AlphaType &alpha_type(int id) {
    // Built on the first call and shared from then on. The builder records a test failure if an
    // alphabet is refused, so that shows in whichever test comes here first.
    static const std::vector<AlphaType> all = [] {
        const auto *ia5 = &asn1_alphabet_ia5, *vis = &asn1_alphabet_visible, *num = &asn1_alphabet_numeric,
                   *pr = &asn1_alphabet_printable, *bmp = &asn1_alphabet_bmp, *uni = &asn1_alphabet_universal;
        using R = std::vector<std::pair<uint32_t, uint32_t>>;
        const R upper{{'A', 'Z'}}, ascii{{' ', '~'}}, digits{{'0', '9'}};
        std::vector<AlphaType> t{
            {pr, {}, unbounded},
            {pr, {}, size_fixed(3)},
            {pr, {}, size(1, 8)},
            {pr, {}, size_ext(1, 4)},
            {bmp, {}, unbounded},
            {bmp, {}, size_fixed(2)},
            {bmp, {}, size(0, 6)},
            {bmp, {}, size_ext(1, 4)},
            {uni, {}, unbounded},
            {uni, {}, size_fixed(2)},
            {uni, {}, size(0, 6)},
            {uni, {}, size_ext(1, 4)},
            {ia5, upper, unbounded},
            {ia5, {{'0', '7'}}, unbounded},
            {ia5, {{' ', 'z'}}, unbounded},
            {ia5, {{'x', 'x'}}, size(1, 4)},
            {ia5, {{'0', '9'}, {'A', 'F'}}, unbounded},
            {vis, upper, unbounded},
            {vis, upper, size(1, 4)},
            {vis, upper, size_fixed(3)},
            // (SIZE (1..4, ...)) (FROM ...): the last constraint, FROM, is not extensible,
            // so the size has no extension bit.
            {vis, upper, size(1, 4)},
            {num, {{'0', '3'}}, unbounded},
            {num, digits, size(0, 5)},
            {pr, {{'A', 'F'}}, unbounded},
            {pr, {{'(', 'z'}}, unbounded},
            {pr, {{' ', ' '}, {'A', 'Z'}}, size(2, 3)},
            {bmp, upper, unbounded},
            {bmp, ascii, unbounded},
            {bmp, ascii, size(1, 8)},
            {uni, digits, unbounded},
            {uni, ascii, unbounded},
            {uni, ascii, size_fixed(4)},
        };
        for (AlphaType &k : t) {
            k.a = *k.base;
            // Without FROM the copy of the base is already right. Otherwise characters in a range
            // that the base does not have are left out: '(' to 'z' on PrintableString drops '*'
            // and '@', among others.
            if (k.from.empty()) continue;
            // The base's characters in the ranges, ascending.
            for (const auto &[lo, hi] : k.from)
                for (uint32_t c = lo; c <= hi; ++c)
                    if (asn1_alphabet_contains(k.base, c)) k.codes.push_back(c);
            // The ranges may overlap the order of characters in any way they are written; sorting
            // gives the alphabet builder ascending codes regardless.
            std::sort(k.codes.begin(), k.codes.end());
            EXPECT_EQ(asn1_alphabet_from(&k.a, k.base, k.codes.data(), static_cast<uint32_t>(k.codes.size())),
                      ASN1_ACCEPTED);
        }
        return t;
    }();
    // at() throws for an id outside the table instead of reading past its end.
    return all.at(static_cast<size_t>(id));
}

template <class Ch>
std::basic_string<Ch> narrow(const Val &v) {
    // Converts the code points to the character type the member takes. They are cut down by a
    // plain cast, so each one must fit Ch.
    std::basic_string<Ch> out;
    for (char32_t c : v.codes()) out += static_cast<Ch>(c);
    return out;
}

template <class Ch, class Get>
Val wide_chars(Get get) {
    // Room for 64 characters, far less than chars() has; a vector with a longer string of one of
    // these types needs this raised.
    std::vector<Ch> p(64);
    const uint32_t n = get(std::span<Ch>(p));
    std::u32string w;
    // For char the detour through the unsigned type stops sign extension; for the wider types it
    // changes nothing. Val::str() then picks the narrow or the wide form.
    for (uint32_t i = 0; i < n; ++i) w += static_cast<char32_t>(static_cast<std::make_unsigned_t<Ch>>(p[i]));
    return Val::str(w);
}

// The types without FROM go through their own members, those with one through the members
// taking an alphabet.
template <int Id, class W>
void Alpha(W &w, const Val &v) {
    const AlphaType &k = alpha_type(Id);
    const bool own = k.from.empty();
    // The alphabet's width selects the character type: 1 for char, 2 for char16_t, and char32_t
    // for the rest. The reader has to choose by the same test.
    if (k.a.width == 1) {
        const std::string t = narrow<char>(v);
        if (own) return w.put_printable_string(t, k.size);
        return w.put_chars(k.a, std::string_view(t), k.size);
    }
    if (k.a.width == 2) {
        const std::u16string t = narrow<char16_t>(v);
        if (own) return w.put_bmp_string(t, k.size);
        return w.put_chars(k.a, std::u16string_view(t), k.size);
    }
    const std::u32string t = narrow<char32_t>(v);
    if (own) return w.put_universal_string(t, k.size);
    return w.put_chars(k.a, std::u32string_view(t), k.size);
}

template <int Id, class R>
Val Alpha(R &r) {
    const AlphaType &k = alpha_type(Id);
    const bool own = k.from.empty();
    if (k.a.width == 1)
        return wide_chars<char>([&](std::span<char> out) {
            return own ? r.get_printable_string(out, k.size) : r.get_chars(k.a, out, k.size);
        });
    if (k.a.width == 2)
        return wide_chars<char16_t>([&](std::span<char16_t> out) {
            return own ? r.get_bmp_string(out, k.size) : r.get_chars(k.a, out, k.size);
        });
    return wide_chars<char32_t>([&](std::span<char32_t> out) {
        return own ? r.get_universal_string(out, k.size) : r.get_chars(k.a, out, k.size);
    });
}

}  // namespace codec

// ---------------------------------------------------------------- the type table

// A type's codec instantiated for each layer: the C calls and the C++ members.
struct Codec {
    // Plain function pointers, so the tests can pick a codec by name at run time although the
    // codecs are templates.
    void (*c_put)(uperc::Writer &, const Val &);
    Val (*c_get)(uperc::Reader &);
    void (*cpp_put)(asn1::uper::Writer &, const Val &);
    Val (*cpp_get)(asn1::uper::Reader &);
};

// The same name is written four times, and the type of each member picks the matching overload and
// deduces W or R. The macro is variadic because a comma in Int<0, INT64_MAX> would otherwise split
// the argument. The prefix codec:: reaches the first name alone, so names inside the angle
// brackets need their own.
#define CODEC(...) \
  Codec { codec::__VA_ARGS__, codec::__VA_ARGS__, codec::__VA_ARGS__, codec::__VA_ARGS__ }

const std::map<std::string, Codec> &codecs() {
    constexpr uint64_t kU64Max = UINT64_MAX;
    constexpr uint64_t kHigh = uint64_t{1} << 63;
    // The keys are the type names of the vector files. A new type needs its writer and reader in
    // codec and a row here; until then codec_for() fails the test for its vectors.
    static const std::map<std::string, Codec> table{
        {"Ints", CODEC(Ints)},
        {"Int63m", CODEC(Int<1, INT64_MAX>)},
        {"Int63", CODEC(Int<0, INT64_MAX>)},
        {"Int64", CODEC(Int<INT64_MIN, INT64_MAX>)},
        {"UInt64", CODEC(UInt<0, kU64Max>)},
        {"UIntHigh", CODEC(UInt<kHigh, kU64Max>)},
        {"Semi", CODEC(Semi<0>)},
        {"SemiNeg", CODEC(Semi<-5>)},
        {"SemiHigh", CODEC(Semi<1000>)},
        {"SemiWide", CODEC(SemiU<0>)},
        {"SemiTop", CODEC(SemiU<kHigh>)},
        {"Unc", CODEC(Unc)},
        {"UncMax", CODEC(Unc)},  // MIN..5 is not a lower bound: unconstrained
        {"IntExt", CODEC(IntExt)},
        {"Basics", CODEC(Basics)},
        {"EnumNeg", CODEC(EnumNeg)},
        {"EnumMixed", CODEC(EnumMixed)},
        {"EnumBig", CODEC(EnumBig)},
        {"Nothing", CODEC(Nothing)},
        {"Empty", CODEC(Empty)},
        {"Bits", CODEC(Bits)},
        {"BitsBig", CODEC(BitString<0, U, false>)},
        {"BitsBounded", CODEC(BitString<0, 65535, false>)},
        {"BitsGeneral", CODEC(BitString<0, 65536, false>)},
        {"BitsFixedBig", CODEC(BitString<20000, 20000, false>)},
        {"BitsExtBig", CODEC(BitString<1, 8, true>)},
        {"Octets", CODEC(Octets)},
        {"OctetsBig", CODEC(OctetString<0, U>)},
        {"OctetsBounded", CODEC(OctetString<100, 8000>)},
        {"OctetsGeneral", CODEC(OctetString<0, 70000>)},
        {"OctetsFixedBig", CODEC(OctetString<5000, 5000>)},
        {"Strings", CODEC(Strings)},
        {"StringsOutside", CODEC(OptionalStrings<codec::kStringsOutside>)},
        {"BigStrings", CODEC(OptionalStrings<codec::kBigStrings>)},
        {"Opt", CODEC(Opt)},
        {"Many", CODEC(Many)},
        {"SetT", CODEC(SetT)},
        {"ExtV1", CODEC(ExtV<2>)},
        {"ExtV2", CODEC(ExtV<5>)},
        {"ExtOnly", CODEC(ExtOnly)},
        {"ExtAfter", CODEC(ExtAfter)},
        {"ExtMany", CODEC(ExtMany<66>)},
        {"Ext64", CODEC(ExtMany<64>)},
        {"Ext65", CODEC(ExtMany<65>)},
        {"ExtGroup", CODEC(ExtGroup)},
        {"Lists", CODEC(Lists)},
        {"IntSet", CODEC(IntSet)},
        {"BoolList", CODEC(BoolList<0, U, false>)},
        {"BoolListBounded", CODEC(BoolList<0, 65535, false>)},
        {"BoolListFixed", CODEC(BoolList<20000, 20000, false>)},
        {"BoolListExt", CODEC(BoolList<0, 4, true>)},
        {"Ch", CODEC(Ch)},
        {"ChOne", CODEC(ChOne)},
        {"ChExt", CODEC(ChExt)},
        {"ChBig", CODEC(ChBig)},
        {"Telemetry", CODEC(Telemetry)},
        {"Pr", CODEC(Alpha<codec::kPr>)},
        {"PrF", CODEC(Alpha<codec::kPrF>)},
        {"PrR", CODEC(Alpha<codec::kPrR>)},
        {"PrX", CODEC(Alpha<codec::kPrX>)},
        {"Bmp", CODEC(Alpha<codec::kBmp>)},
        {"BmpF", CODEC(Alpha<codec::kBmpF>)},
        {"BmpR", CODEC(Alpha<codec::kBmpR>)},
        {"BmpX", CODEC(Alpha<codec::kBmpX>)},
        {"Uni", CODEC(Alpha<codec::kUni>)},
        {"UniF", CODEC(Alpha<codec::kUniF>)},
        {"UniR", CODEC(Alpha<codec::kUniR>)},
        {"UniX", CODEC(Alpha<codec::kUniX>)},
        {"Ia5Upper", CODEC(Alpha<codec::kIa5Upper>)},
        {"Ia5Octal", CODEC(Alpha<codec::kIa5Octal>)},
        {"Ia5Wide", CODEC(Alpha<codec::kIa5Wide>)},
        {"Ia5One", CODEC(Alpha<codec::kIa5One>)},
        {"Ia5Hex", CODEC(Alpha<codec::kIa5Hex>)},
        {"VisUpper", CODEC(Alpha<codec::kVisUpper>)},
        {"VisUpperR", CODEC(Alpha<codec::kVisUpperR>)},
        {"VisUpperF", CODEC(Alpha<codec::kVisUpperF>)},
        {"VisUpperX", CODEC(Alpha<codec::kVisUpperX>)},
        {"NumQuad", CODEC(Alpha<codec::kNumQuad>)},
        {"NumDigits", CODEC(Alpha<codec::kNumDigits>)},
        {"PrHex", CODEC(Alpha<codec::kPrHex>)},
        {"PrWide", CODEC(Alpha<codec::kPrWide>)},
        {"PrUpperR", CODEC(Alpha<codec::kPrUpperR>)},
        {"BmpUpper", CODEC(Alpha<codec::kBmpUpper>)},
        {"BmpAscii", CODEC(Alpha<codec::kBmpAscii>)},
        {"BmpAsciiR", CODEC(Alpha<codec::kBmpAsciiR>)},
        {"UniDigits", CODEC(Alpha<codec::kUniDigits>)},
        {"UniAscii", CODEC(Alpha<codec::kUniAscii>)},
        {"UniAsciiF", CODEC(Alpha<codec::kUniAsciiF>)},
    };
    return table;
}

// Returns null for an unknown type, after marking the test as failed, so callers must check before
// use. A pointer that is returned stays valid, as it leads into the static table.
const Codec *codec_for(const Vector &v) {
    const auto it = codecs().find(v.type);
    if (it == codecs().end()) {
        ADD_FAILURE() << v.id << ": no codec for type " << v.type;
        return nullptr;
    }
    return &it->second;
}

}  // namespace
}  // namespace x691v
