// x696_vectors.h - the hand-derived OER vectors of tests/data/x696/ for the tests: the
// vector files, and the interpreter that runs their ops through oer_x696.h or asn1::oer.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>

namespace x696v {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSentinel = 0xC7;          // fills every buffer before a call
// put_open sizes its inner stream from this: 8 * 8191 + 1 = 65529, which still fits 16 bits, while
// 8192 octets would give 65537. load_file reports a vector whose hex is longer.
constexpr std::uint32_t kMaxStreamOctets = 8191;  // the most whole octets a stream holds
// One more than a stream can hold, so a string of one-octet characters read without `room=` cannot
// run out of destination before the message ends.
constexpr std::uint32_t kDefaultRoom = 8192;      // destination octets when a vector names none

// Octets the C++ spans reach past the message. The asn1::oer Writer and Reader bind a span
// of N octets with max = 8N, so a transfer cannot reach the span's last octet; until they
// bind 8N + 1, the spans here are one octet longer than the message (that octet holds the
// sentinel and must stay untouched). 0 checks the exact span.
constexpr std::size_t kCppSpanSlack = 0;

// ---- the vector files ----------------------------------------------------------------

enum class Flag { Canonical, ReaderOnly, Lenient, Refused, Unwritable };

// One `op` line as parse_op splits it. `3*int 0 255 = 7` becomes repeat 3, name `int`, params {0,
// 255} and value `7`. The texts stay unconverted here; put_leaf and get_leaf turn them into
// numbers or octets when the op runs, so a bad number shows up as a test failure and not as a load
// error.
struct Op {
    std::string name;
    std::vector<std::string> params;  // positional parameters before `=`
    // Destination size for a read; the writers ignore it. The unit depends on the op: bits for
    // bit_string and ext_bitmap, octets for octet_string and utf8_string, characters for the
    // character strings.
    std::optional<std::uint32_t> room;
    std::optional<std::string> from;  // `from=RANGES` of a character string: its FROM constraint
    // Tells an op with no `=` from one with a value. A read without a value still runs and must
    // succeed, but its result is not compared.
    bool has_value = false;
    std::string value;  // the text after `=`
    // Each repetition is a separate call and takes its own leaf number in Walk; 0 makes the op do
    // nothing.
    unsigned repeat = 1;
    // Op may contain a vector of itself because std::vector accepts an incomplete element type as
    // a member (C++17).
    std::vector<Op> body;  // the nested ops of `open`
    int line = 0;
};

// One test case: the ops to run and, in `hex`, the octets of the whole message. `file` and `line`
// say where it was read. A vector without a `flag` line counts as Canonical.
struct Vector {
    std::string id, type, value, clause, derive, file;
    Flag flag = Flag::Canonical;
    Bytes hex;
    std::vector<Op> ops;
    int line = 0;
};

// Strips blanks at both ends, and also a carriage return, so files with CRLF line ends parse like
// those with LF. Text of blanks alone gives an empty string.
std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// Cuts at runs of whitespace and knows nothing of quotes, so a quoted string holding a space must
// not pass through here; parse_op takes the value off the line before it splits the rest.
std::vector<std::string> split(std::string_view s) {
    std::vector<std::string> out;
    std::istringstream in{std::string(s)};
    for (std::string t; in >> t;) out.push_back(t);
    return out;
}

// Octets written as hex runs ("81 80", "C3A5"), a run repeated with "*N", or "-" for none.
bool parse_octets(std::string_view text, Bytes &out, std::string &err) {
    out.clear();
    for (const std::string &tok : split(text)) {
        // `-` adds nothing, so it is the way to write a value of no octets.
        if (tok == "-") continue;
        std::string run = tok;
        unsigned times = 1;
        // The repeat applies to its own run and not to the whole text: `0A1B*2 FF` gives 0A 1B 0A
        // 1B FF. Without a star the run is taken once.
        if (const auto star = tok.find('*'); star != std::string::npos) {
            run = tok.substr(0, star);
            const std::string n = tok.substr(star + 1);
            if (std::from_chars(n.data(), n.data() + n.size(), times).ec != std::errc{}) {
                err = "bad repeat in '" + tok + "'";
                return false;
            }
        }
        // Digits are taken in pairs, so a run must have an even count. A run left empty in front
        // of the star, as in `*3`, is turned down here too.
        if (run.empty() || run.size() % 2 != 0) {
            err = "odd hex run '" + tok + "'";
            return false;
        }
        Bytes one;
        for (std::size_t i = 0; i < run.size(); i += 2) {
            unsigned v = 0;
            if (std::from_chars(run.data() + i, run.data() + i + 2, v, 16).ec != std::errc{}) {
                err = "bad hex '" + tok + "'";
                return false;
            }
            one.push_back(static_cast<std::uint8_t>(v));
        }
        for (unsigned t = 0; t < times; ++t) out.insert(out.end(), one.begin(), one.end());
    }
    return true;
}

// Fills `op` from the text after the `op` key. On false, `err` holds the reason and `op` may be
// half filled, so the caller must drop it; load_file does.
bool parse_op(const std::string &text, int line, Op &op, std::string &err) {
    std::string head = text;
    // The first ` = ` with blanks on both sides ends the head, so a value may itself contain ` =
    // `. The blank after the sign is required, and load_file has already trimmed the line, so an
    // empty value has to be written as `-` or `""`.
    if (const auto eq = text.find(" = "); eq != std::string::npos) {
        head = text.substr(0, eq);
        op.has_value = true;
        op.value = trim(std::string_view(text).substr(eq + 3));
    }
    std::vector<std::string> toks = split(head);
    if (toks.empty()) {
        err = "empty op";
        return false;
    }
    std::string name = toks[0];
    // The repeat stands before the name, unlike in hex runs and quoted strings, where it follows:
    // `4*boolean` is repeat 4 of `boolean`.
    if (const auto star = name.find('*'); star != std::string::npos) {
        if (std::from_chars(name.data(), name.data() + star, op.repeat).ec != std::errc{}) {
            err = "bad repeat in '" + name + "'";
            return false;
        }
        name = name.substr(star + 1);
    }
    op.name = name;
    op.line = line;
    // `room=` and `from=` may stand anywhere after the name. They are kept out of `params`, so
    // they do not shift the positions param() counts.
    for (std::size_t i = 1; i < toks.size(); ++i) {
        if (toks[i].rfind("room=", 0) == 0) {
            std::uint32_t r = 0;
            const std::string n = toks[i].substr(5);
            if (std::from_chars(n.data(), n.data() + n.size(), r).ec != std::errc{}) {
                err = "bad room '" + toks[i] + "'";
                return false;
            }
            op.room = r;
        } else if (toks[i].rfind("from=", 0) == 0) {
            // Kept as text: the ranges can be resolved only against the alphabet of the op's type,
            // which alphabet_of does at first use. As split() cuts at blanks, the list must be
            // written without them.
            op.from = toks[i].substr(5);
        } else {
            op.params.push_back(toks[i]);
        }
    }
    return true;
}

// What library() loads. Problems in the files are collected here as text and loading goes on, so
// one bad line does not hide those after it; whoever uses the vectors has to look at `errors` as
// well.
struct Library {
    std::vector<Vector> vectors;
    std::vector<std::string> errors;  // "file:line: what"
};

// Reads one file line by line into a single working Vector, which is copied into `lib` at `end`. A
// bad line is reported and skipped, and the vector around it is still kept, so an entry in
// `lib.vectors` may lack what its bad lines should have set.
void load_file(const std::filesystem::path &path, Library &lib) {
    std::ifstream in(path);
    const std::string fname = path.filename().string();
    auto fail = [&](int line, const std::string &what) {
        lib.errors.push_back(fname + ":" + std::to_string(line) + ": " + what);
    };
    Vector v;
    bool open_vector = false;
    // The bottom entry is the vector's own `ops`; each `open` puts the body of the op just added
    // on top. The pointers hold because ops are added to the top list alone: a list further down
    // cannot grow, and so cannot move its elements, until the bodies above it are popped.
    std::vector<std::vector<Op> *> stack;  // where the next op goes (nested `open` bodies)
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string text = trim(raw);
        // A `#` starts a comment as the first character of a line; further along it is ordinary
        // text, so it may occur in a string value.
        if (text.empty() || text[0] == '#') continue;
        const auto sp = text.find_first_of(" \t");
        const std::string key = text.substr(0, sp);
        const std::string rest = sp == std::string::npos ? std::string() : trim(std::string_view(text).substr(sp));
        if (key == "vector") {
            // The unfinished vector is reported and dropped, and the new one starts from a fresh
            // state, so one missing `end` costs one vector.
            if (open_vector) fail(line, "vector inside vector " + v.id);
            v = Vector{};
            v.id = rest;
            v.file = fname;
            v.line = line;
            open_vector = true;
            // Resets the stack to one level. Assigning a new Vector has just destroyed the old
            // ops, so pointers left by an `open` without its `close` must go before the next op is
            // added.
            stack.assign(1, &v.ops);
            continue;
        }
        if (!open_vector) {
            fail(line, "'" + key + "' outside a vector");
            continue;
        }
        std::string err;
        if (key == "type") {
            v.type = rest;
        } else if (key == "value") {
            v.value = rest;
        } else if (key == "clause") {
            v.clause = rest;
        } else if (key == "derive") {
            v.derive = rest;
        } else if (key == "hex") {
            // parse_octets clears its output first, so a second `hex` line replaces the earlier
            // one; long messages have to be written on one line, with `*N` for repeated runs.
            if (!parse_octets(rest, v.hex, err)) fail(line, err);
        } else if (key == "flag") {
            if (rest == "canonical")
                v.flag = Flag::Canonical;
            else if (rest == "reader-only")
                v.flag = Flag::ReaderOnly;
            else if (rest == "lenient")
                v.flag = Flag::Lenient;
            else if (rest == "refused")
                v.flag = Flag::Refused;
            else if (rest == "unwritable")
                v.flag = Flag::Unwritable;
            else
                fail(line, "unknown flag '" + rest + "'");
        } else if (key == "op") {
            Op op;
            if (!parse_op(rest, line, op, err)) {
                fail(line, err);
            } else if (op.name == "close") {
                // The bottom entry belongs to the vector itself and must stay, because the next
                // `op` line uses stack.back(). Popping therefore needs at least two levels.
                if (stack.size() < 2)
                    fail(line, "close without open");
                else
                    stack.pop_back();
            } else {
                // The op is stored before its body is entered, since the pointer pushed for `open`
                // must refer to the stored copy and not to the local `op`, which ends with this
                // line. `close` itself is never stored: it just moves the stack.
                stack.back()->push_back(op);
                if (op.name == "open") stack.push_back(&stack.back()->back().body);
            }
        } else if (key == "end") {
            // `hex` is not among the required keys, as a message of no octets is valid. `type` and
            // `value` may be missing too.
            if (v.id.empty() || v.clause.empty() || v.derive.empty() || v.ops.empty())
                fail(line, "vector " + v.id + " lacks an id, clause, derivation or op");
            if (v.hex.size() > kMaxStreamOctets) fail(line, "vector " + v.id + " does not fit a stream");
            // Stores a deep copy, nested bodies included, so nothing in the library depends on the
            // working vector or on the pointers in the stack.
            lib.vectors.push_back(v);
            open_vector = false;
        } else {
            fail(line, "unknown key '" + key + "'");
        }
    }
    if (open_vector) fail(0, "vector " + v.id + " has no end");
}

// Loads the vector files at the first call and keeps them for the rest of the run, so references
// to its vectors stay valid. The unnamed namespace gives each source file that includes this
// header its own copy.
const Library &library() {
    static const Library lib = [] {
        Library l;
        std::vector<std::filesystem::path> files;
        const std::filesystem::path dir = std::filesystem::path(LIBASN1_TEST_DATA_DIR) / "x696";
        std::error_code ec;
        // With an error code the iterator does not throw: a missing directory gives an empty loop
        // and sets `ec`, which is then recorded as an error instead of passing for an empty set of
        // vectors.
        for (const auto &e : std::filesystem::directory_iterator(dir, ec))
            if (e.path().extension() == ".vec") files.push_back(e.path());
        if (ec) l.errors.push_back(dir.string() + ": " + ec.message());
        // The order of a directory listing is unspecified; sorting gives the vectors the same
        // order in each run and on each platform.
        std::sort(files.begin(), files.end());
        for (const auto &f : files) load_file(f, l);
        return l;
    }();
    return lib;
}

// ---- values of the ops --------------------------------------------------------------

// Reports a malformed vector at its line; the caller's value is then 0 or empty.
void bad(const Op &op, const std::string &what) { ADD_FAILURE() << "line " << op.line << ": " << what; }

// A missing parameter is reported and read as an empty string. If it then goes through number(),
// that reports it again and gives 0, so one short op line can show two failures. The static string
// makes it possible to return a reference in this case too.
const std::string &param(const Op &op, std::size_t i) {
    static const std::string none;
    if (i < op.params.size()) return op.params[i];
    bad(op, op.name + ": parameter " + std::to_string(i + 1) + " missing");
    return none;
}

// from_chars leaves `v` alone when it fails, so malformed or out-of-range text gives 0 after the
// report. The range is that of T: -1 is read for a signed type and reported for an unsigned one. A
// leading `+` or blank is not accepted.
template <class T>
T number(const Op &op, const std::string &s) {
    T v{};
    if (s.empty() || std::from_chars(s.data(), s.data() + s.size(), v).ec != std::errc{})
        bad(op, "bad number '" + s + "'");
    return v;
}

std::uint32_t bound(const Op &op, const std::string &s) {
    return s == "MAX" ? ASN1_UNBOUNDED : number<std::uint32_t>(op, s);
}

// Size constraint from the parameters LB UB EXT.
asn1::Size size_of(const Op &op) {
    // `1 MAX 0` gives lb 1, no upper bound and no extension marker; a last parameter other than 0
    // sets the marker.
    return asn1::Size{bound(op, param(op, 0)), bound(op, param(op, 1)), number<unsigned>(op, param(op, 2)) != 0};
}

Bytes octets_of(const Op &op, std::string_view text) {
    Bytes b;
    std::string err;
    if (!parse_octets(text, b, err)) bad(op, err);
    return b;
}

// The character codes of a quoted string: escapes \\ \" \xHH \uHHHH \UHHHHHHHH, and a
// suffix *N repeating the whole string N times ("c"*N).
std::vector<std::uint32_t> codes_of(const Op &op) {
    // Works in two steps: the text between the quotes is turned into codes, then an optional `*N`
    // behind the closing quote repeats the list, so `"ab"*3` gives six codes and `"c"*0` none.
    // Octets that are not escapes become one code each; text in UTF-8 is not decoded.
    const std::string &t = op.value;
    std::vector<std::uint32_t> out;
    if (t.empty() || t[0] != '"') {
        bad(op, "not a quoted string");
        return out;
    }
    std::size_t i = 1;
    for (; i < t.size() && t[i] != '"'; ++i) {
        if (t[i] == '\\' && i + 1 < t.size()) {
            const char e = t[i + 1];
            // Number of hex digits the escape takes. 0 stands for any other character after the
            // backslash, which is then taken as it is; this covers the backslash and the quote.
            const std::size_t digits = e == 'x' ? 2 : e == 'u' ? 4 : e == 'U' ? 8 : 0;
            if (digits != 0) {
                std::uint32_t v = 0;
                // The length test comes first so that from_chars is not given a range past the end
                // of the text. A bad escape still adds the code 0, which keeps the loop simple;
                // the failure has been reported by then.
                if (i + 2 + digits > t.size() ||
                    std::from_chars(t.data() + i + 2, t.data() + i + 2 + digits, v, 16).ec != std::errc{})
                    bad(op, "bad escape in " + t);
                out.push_back(v);
                // Together with the loop's own step this passes the whole escape: for `\x41` it
                // adds 3, the loop adds 1, and the four characters are done.
                i += 1 + digits;
            } else {
                // The cast through unsigned char keeps an octet such as E5 as 0xE5; where char is
                // signed it would otherwise become 0xFFFFFFE5.
                out.push_back(static_cast<unsigned char>(t[++i]));
            }
        } else {
            out.push_back(static_cast<unsigned char>(t[i]));
        }
    }
    if (i >= t.size()) {
        bad(op, "unterminated string");
        return out;
    }
    const std::string rest = trim(std::string_view(t).substr(i + 1));
    if (rest.empty()) return out;
    unsigned times = 0;
    if (rest[0] != '*' || std::from_chars(rest.data() + 1, rest.data() + rest.size(), times).ec != std::errc{}) {
        bad(op, "bad suffix '" + rest + "'");
        return out;
    }
    std::vector<std::uint32_t> all;
    for (unsigned k = 0; k < times; ++k) all.insert(all.end(), out.begin(), out.end());
    return all;
}

// A quoted string of one-octet characters, or octets.
Bytes chars_of(const Op &op) {
    // A value that does not start with a quote is read as hex, so a string can also be given as
    // raw octets, or as `-` for none.
    if (op.value.empty() || op.value[0] != '"') return octets_of(op, op.value);
    Bytes out;
    for (const std::uint32_t c : codes_of(op)) {
        // Only the low octet would be stored, so the larger code is reported first. The string
        // keeps its length and the run goes on.
        if (c > 0xFF) bad(op, "a code above FF in a string of one-octet characters");
        out.push_back(static_cast<std::uint8_t>(c));
    }
    return out;
}

// The known-multiplier string ops: the type's alphabet and the octets of a character.
bool is_chars_op(const std::string &n) {
    return n == "ia5_string" || n == "visible_string" || n == "numeric_string" || n == "printable_string" ||
           n == "bmp_string" || n == "universal_string";
}
// Any name not listed gets the universal alphabet, so the caller must have checked the name with
// is_chars_op.
const ASN1_Alphabet &type_alphabet(const std::string &n) {
    if (n == "ia5_string") return asn1_alphabet_ia5;
    if (n == "visible_string") return asn1_alphabet_visible;
    if (n == "numeric_string") return asn1_alphabet_numeric;
    if (n == "printable_string") return asn1_alphabet_printable;
    if (n == "bmp_string") return asn1_alphabet_bmp;
    return asn1_alphabet_universal;
}

// The effective alphabet of the op: the type's, or with `from=RANGES` the type's
// characters within those ranges (asn1_alphabet_from). Kept for the whole run (a record
// may refer to its list of codes).
const ASN1_Alphabet &alphabet_of(const Op &op) {
    const ASN1_Alphabet &base = type_alphabet(op.name);
    if (!op.from) return base;
    // Entries are never erased, and a std::map does not move its elements when others are added,
    // so the returned references stay valid however many alphabets follow.
    static std::map<std::string, std::pair<std::vector<std::uint32_t>, ASN1_Alphabet>> made;
    // The type is part of the key because the same ranges select different characters from
    // different types.
    const std::string key = op.name + " " + *op.from;
    if (const auto it = made.find(key); it != made.end()) return it->second.second;
    std::vector<std::uint32_t> codes;
    std::stringstream ranges(*op.from);
    for (std::string r; std::getline(ranges, r, ',');) {
        const auto dash = r.find('-');
        std::uint32_t lo = 0, hi = 0;
        // A range without a dash is a single code: `30-32,41` gives 30, 31, 32 and 41, all in hex.
        const std::string a = r.substr(0, dash), b = dash == std::string::npos ? a : r.substr(dash + 1);
        // The limit on the width of a range bounds the loop below: at most 0x100000 codes are
        // tried for one range. A bad range is reported and left out, and the others still count.
        if (std::from_chars(a.data(), a.data() + a.size(), lo, 16).ec != std::errc{} ||
            std::from_chars(b.data(), b.data() + b.size(), hi, 16).ec != std::errc{} || hi < lo || hi - lo > 0xFFFFF) {
            bad(op, "bad range '" + r + "'");
            continue;
        }
        // The counter has 64 bits because with hi = 0xFFFFFFFF a 32-bit one would wrap to 0 and
        // the loop would not end.
        for (std::uint64_t c = lo; c <= hi; ++c)
            if (asn1_alphabet_contains(&base, static_cast<std::uint32_t>(c)))
                codes.push_back(static_cast<std::uint32_t>(c));
    }
    // Ranges may overlap or come in any order; sorting and removing repeats leaves an ascending
    // list with each code once.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    auto &slot = made[key];
    // The codes are moved to their final place before the record is built, since the record may
    // keep a pointer to the list. Building it from the local vector could leave that pointer
    // dangling.
    slot.first = std::move(codes);
    slot.second = base;
    // The slot stays in the map even if the call refuses, so later ops with the same key find it
    // and the failure is reported once per key and not at each use.
    if (asn1_alphabet_from(&slot.second, &base, slot.first.data(), static_cast<std::uint32_t>(slot.first.size())) !=
        ASN1_ACCEPTED)
        bad(op, "asn1_alphabet_from refused from=" + *op.from);
    return slot.second;
}

// `codes` in memory as characters of `width` octets (native order).
Bytes in_memory(const std::vector<std::uint32_t> &codes, unsigned width) {
    // Gives the layout that the C calls and the character spans work on, so it can be compared
    // octet by octet with what a reader stored. The order of octets within a character is the
    // machine's and not that of the encoding.
    Bytes out(codes.size() * width);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        if (width == 1) {
            out[i] = static_cast<std::uint8_t>(codes[i]);
        } else if (width == 2) {
            const auto c = static_cast<std::uint16_t>(codes[i]);
            // memcpy copies the character without asking for alignment of the octet buffer and
            // without access through a pointer of another type.
            std::memcpy(out.data() + 2 * i, &c, 2);
        } else {
            std::memcpy(out.data() + 4 * i, &codes[i], 4);
        }
    }
    return out;
}

// "N OCTETS": a count (bits) and the octets holding them.
std::pair<std::uint32_t, Bytes> counted_bits(const Op &op, std::string_view text) {
    const std::string t(text);
    const auto sp = t.find(' ');
    // `10 AB C0` gives 10 and the octets AB C0. A count alone gives no octets. The two are not
    // checked against each other here; preamble also uses this form, with the extension bit in
    // place of the count.
    const std::uint32_t n = number<std::uint32_t>(op, t.substr(0, sp));
    return {n, octets_of(op, sp == std::string::npos ? std::string_view() : std::string_view(t).substr(sp + 1))};
}

// The first `nbits` bits of `b`, the rest of the last octet cleared.
Bytes masked(Bytes b, std::uint32_t nbits) {
    // Bits count from the most significant end. For 10 bits the result has 2 octets and the mask
    // is 0xFF00 >> 2, whose low octet is C0, so AB FF becomes AB C0. With 0 bits the result is
    // empty and back() is not called, as 0 % 8 is 0.
    b.resize((nbits + 7) / 8);
    if (nbits % 8 != 0) b.back() = static_cast<std::uint8_t>(b.back() & (0xFF00u >> (nbits % 8)));
    return b;
}

// A class may also be given as a number, so a vector can hand the writer one that has no name
// here.
std::uint32_t tag_class_of(const Op &op, const std::string &s) {
    if (s == "universal") return ASN1_TAG_UNIVERSAL;
    if (s == "application") return ASN1_TAG_APPLICATION;
    if (s == "context") return ASN1_TAG_CONTEXT;
    if (s == "private") return ASN1_TAG_PRIVATE;
    return number<std::uint32_t>(op, s);
}

std::string hex(const std::uint8_t *p, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0) s += ' ';
        if (i == 48 && n > 64) return s + "... (" + std::to_string(n) + " octets)";
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
std::string hex(const Bytes &b) { return hex(b.data(), b.size()); }

// An empty range passes, which is the case of a string that fills its destination exactly.
bool all_sentinel(Bytes::const_iterator b, Bytes::const_iterator e) {
    return std::all_of(b, e, [](std::uint8_t x) { return x == kSentinel; });
}

// ---- the two layers -------------------------------------------------------------------

template <class S>
constexpr bool kC = std::is_same_v<S, ASN1_Stream>;

// Gives the checks one view of both layers: the C stream itself, or the stream inside a C++ Writer
// or Reader. The result is a live reference, so a caller that needs the state from before a call
// must copy it.
const ASN1_Stream &rec(const ASN1_Stream &s) { return s; }
[[maybe_unused]] const ASN1_Stream &rec(const asn1::oer::Writer &w) { return *w.native(); }
const ASN1_Stream &rec(const asn1::oer::Reader &r) { return *r.native(); }

// Whole octets a stream can still transfer: n with consumed + 8n < max.
std::uint32_t octets_left(const ASN1_Stream &s) {
    // A stream over N octets has max = 8N + 1, hence the 1 taken off: max 25 with 8 bits consumed
    // leaves (25 - 8 - 1) / 8 = 2 octets. The comparison in front keeps the unsigned subtraction
    // from wrapping on an empty or unbound stream.
    return s.max > s.consumed ? (static_cast<std::uint32_t>(s.max) - s.consumed - 1u) / 8u : 0u;
}

// Where a run through a vector's ops stands, and which leaf must be refused.
struct Walk {
    // Every repetition counts, and an `open` takes a number before its body does. For a boolean,
    // an `open` holding two ints, and a count, the numbers are 0, 1, 2 and 3, and 4. The count
    // runs on over a whole pass, so each pass needs a new Walk.
    std::size_t leaf = 0;                                  // leaves done so far
    // The default is an index that the count does not reach, so a Walk left as it is expects each
    // op to succeed.
    std::size_t refuse_at = static_cast<std::size_t>(-1);  // the leaf that must be refused
    bool stop = false;                                     // set after the refused leaf
    // When set, every value a read returns is appended as text ("int -5", "bool 1",
    // "enum 7", "bits 0110", "octets " and "chars " then the octets, "count 3", "tag 2 5"), for a
    // caller that compares it with another decoding. Structure (lengths, presence bits,
    // bitmaps, open types) is left out: it carries no abstract value.
    std::vector<std::string> *values = nullptr;
};

std::string where(const Op &op) { return "op '" + op.name + "' at line " + std::to_string(op.line); }

// ---- writing --------------------------------------------------------------------------

template <class W>
void write_ops(W &w, const std::vector<Op> &ops, Walk &run);

// One call of the writer `op` names.
template <class W>
void put_leaf(W &w, const Op &op) {
    // Set in the C instantiation alone. In the C++ one it stays null and is not used, because `if
    // constexpr` drops the C calls there.
    ASN1_Stream *s = nullptr;
    if constexpr (kC<W>) s = &w;
    const std::string &n = op.name;
    if (n == "length") {
        const auto v = number<std::uint32_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_length_determinant(s, v, nullptr);
        else
            w.put_length_determinant(v);
    } else if (n == "int" || n == "int_ext") {
        const auto lb = number<std::int64_t>(op, param(op, 0)), ub = number<std::int64_t>(op, param(op, 1));
        const auto v = number<std::int64_t>(op, op.value);
        if (n == "int") {
            if constexpr (kC<W>)
                oer_put_int(s, v, lb, ub);
            else
                w.put_int(v, lb, ub);
        } else {
            if constexpr (kC<W>)
                oer_put_int_ext(s, v, lb, ub);
            else
                w.put_int_ext(v, lb, ub);
        }
    } else if (n == "uint") {
        // Read as unsigned 64-bit numbers, so bounds and values above the largest int64_t can be
        // written in a vector.
        const auto lb = number<std::uint64_t>(op, param(op, 0)), ub = number<std::uint64_t>(op, param(op, 1));
        const auto v = number<std::uint64_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_uint(s, v, lb, ub);
        else
            w.put_uint(v, lb, ub);
    } else if (n == "semi_int") {
        const auto lb = number<std::int64_t>(op, param(op, 0));
        const auto v = number<std::int64_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_semi_int(s, v, lb);
        else
            w.put_semi_int(v, lb);
    } else if (n == "semi_uint") {
        const auto lb = number<std::uint64_t>(op, param(op, 0));
        const auto v = number<std::uint64_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_semi_uint(s, v, lb);
        else
            w.put_semi_uint(v, lb);
    } else if (n == "unconstrained_int") {
        const auto v = number<std::int64_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_unconstrained_int(s, v);
        else
            w.put_unconstrained_int(v);
    } else if (n == "boolean") {
        // The C call gets the number as written, so `boolean = 2` passes 2; the C++ call takes a
        // bool and gets true.
        const auto v = number<std::uint32_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_boolean(s, v);
        else
            w.put_boolean(v != 0);
    } else if (n == "enumerated") {
        const auto v = number<std::int64_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_enumerated(s, v);
        else
            w.put_enumerated(v);
    } else if (n == "bit_string") {
        const asn1::Size z = size_of(op);
        // The count goes to the writer unchanged and is not derived from the octets, since the
        // last octet may be used in part: `10 AB C0` is a string of 10 bits in 2 octets.
        const auto [nbits, bits] = counted_bits(op, op.value);
        if constexpr (kC<W>)
            oer_put_bit_string(s, bits.data(), nbits, z.lb, z.ub, z.ext);
        else
            w.put_bit_string(bits, nbits, z);
    } else if (n == "octet_string") {
        const asn1::Size z = size_of(op);
        const Bytes v = octets_of(op, op.value);
        if constexpr (kC<W>)
            oer_put_octet_string(s, v.data(), static_cast<std::uint32_t>(v.size()), z.lb, z.ub, z.ext);
        else
            w.put_octet_string(v, z);
    } else if (is_chars_op(n)) {
        // The type's own call without FROM, the call on an alphabet record with it.
        const asn1::Size z = size_of(op);
        const ASN1_Alphabet &a = alphabet_of(op);
        const unsigned width = a.width;
        // One-octet types accept a quoted string or hex; for the wider types codes_of insists on a
        // quoted string, whose codes are then laid out as characters of 2 or 4 octets.
        const Bytes v = width == 1 ? chars_of(op) : in_memory(codes_of(op), width);
        // The calls count characters, not octets: three BMP characters are 6 octets in `v` and len
        // 3.
        const auto len = static_cast<std::uint32_t>(v.size() / width);
        const char *c = reinterpret_cast<const char *>(v.data());
        // The wide calls need real char16_t and char32_t objects, which the octets in `v` are not,
        // so the characters are copied into strings of those types. The one that does not match
        // the width stays filled with zeros and is not passed on.
        std::u16string u16(len, u'\0');
        std::u32string u32(len, U'\0');
        // For an empty vector data() may be null, which memcpy must not be given even for a length
        // of 0.
        if (width == 2 && !v.empty()) std::memcpy(u16.data(), v.data(), v.size());
        if (width == 4 && !v.empty()) std::memcpy(u32.data(), v.data(), v.size());
        const std::string_view sv(c, v.size());
        if (op.from) {
            if constexpr (kC<W>) {
                oer_put_chars(s, &a, v.data(), len, z.lb, z.ub, z.ext);
            } else {
                // The width of the alphabet picks one of the three calls; the type of the view
                // selects the overload.
                if (width == 1) w.put_chars(a, sv, z);
                if (width == 2) w.put_chars(a, std::u16string_view(u16), z);
                if (width == 4) w.put_chars(a, std::u32string_view(u32), z);
            }
        } else if (n == "ia5_string") {
            if constexpr (kC<W>)
                oer_put_ia5_string(s, c, len, z.lb, z.ub, z.ext);
            else
                w.put_ia5_string(sv, z);
        } else if (n == "visible_string") {
            if constexpr (kC<W>)
                oer_put_visible_string(s, c, len, z.lb, z.ub, z.ext);
            else
                w.put_visible_string(sv, z);
        } else if (n == "numeric_string") {
            if constexpr (kC<W>)
                oer_put_numeric_string(s, c, len, z.lb, z.ub, z.ext);
            else
                w.put_numeric_string(sv, z);
        } else if (n == "printable_string") {
            if constexpr (kC<W>)
                oer_put_printable_string(s, c, len, z.lb, z.ub, z.ext);
            else
                w.put_printable_string(sv, z);
        } else if (n == "bmp_string") {
            // char16_t is a type of its own even where it has the size of uint16_t, so the C call
            // needs the cast. The same goes for char32_t in the universal string below.
            if constexpr (kC<W>)
                oer_put_bmp_string(s, reinterpret_cast<const std::uint16_t *>(u16.data()), len, z.lb, z.ub, z.ext);
            else
                w.put_bmp_string(u16, z);
        } else {
            if constexpr (kC<W>)
                oer_put_universal_string(s, reinterpret_cast<const std::uint32_t *>(u32.data()), len, z.lb, z.ub,
                                         z.ext);
            else
                w.put_universal_string(u32, z);
        }
    } else if (n == "utf8_string") {
        const Bytes v = chars_of(op);
        if constexpr (kC<W>)
            oer_put_utf8_string(s, v.data(), static_cast<std::uint32_t>(v.size()));
        else
            w.put_utf8_string(std::string_view(reinterpret_cast<const char *>(v.data()), v.size()));
    } else if (n == "preamble") {
        const bool ext = number<unsigned>(op, param(op, 0)) != 0;
        const auto nopt = number<std::uint32_t>(op, param(op, 1));
        // The value is the extension bit followed by the presence bits: `preamble 1 3 = 1 A0` has
        // an extension marker, three optional components, the extension bit set and the presence
        // bits 1, 0, 1 from the top of A0.
        const auto [extended, presence] = counted_bits(op, op.value);
        if constexpr (kC<W>)
            oer_put_preamble(s, ext, extended, presence.data(), nopt);
        else
            w.put_preamble(ext, extended != 0, presence, nopt);
    } else if (n == "ext_bitmap") {
        const auto [nbits, bits] = counted_bits(op, op.value);
        if constexpr (kC<W>)
            oer_put_extension_bitmap(s, bits.data(), nbits);
        else
            w.put_extension_bitmap(bits, nbits);
    } else if (n == "count") {
        const auto v = number<std::uint32_t>(op, op.value);
        if constexpr (kC<W>)
            oer_put_count(s, v);
        else
            w.put_count(v);
    } else if (n == "choice_tag") {
        // The value is a class and a number, as in `context 5`. If either is missing, an empty
        // text goes to number(), which reports it and gives 0.
        const std::vector<std::string> t = split(op.value);
        const std::uint32_t cls = tag_class_of(op, t.empty() ? std::string() : t[0]);
        const auto num = number<std::uint32_t>(op, t.size() > 1 ? t[1] : std::string());
        if constexpr (kC<W>)
            oer_put_choice_tag(s, cls, num);
        else
            w.put_choice_tag(cls, num);
    } else if (n == "open_octets" || n == "skip_open") {
        // Both ops write the same thing; they differ in how the content is read back, through a
        // view or by skipping it.
        const Bytes v = octets_of(op, op.value);
        if constexpr (kC<W>)
            oer_put_open_octets(s, v.data(), static_cast<std::uint32_t>(v.size()));
        else
            w.put_open_octets(v);
    } else {
        bad(op, "unknown op '" + n + "'");
    }
}

// An open type: the body written on a second stream, then put as one open type.
template <class W>
void put_open(W &w, const Op &op, Walk &run) {
    // The length of an open type stands in front of its content, so the body has to be complete
    // before anything goes to the outer stream; it is therefore built in a buffer that can hold as
    // much as the largest stream.
    std::vector<std::uint8_t> scratch(kMaxStreamOctets + 1, kSentinel);
    if constexpr (kC<W>) {
        ASN1_Stream inner{};
        oer_init_stream(&inner, scratch.data(), 8 * kMaxStreamOctets + 1);
        // The same Walk goes into the body, so its ops continue the numbering of the ops around
        // the open type.
        write_ops(inner, op.body, run);
        // Checked before the content is handed over, so that trouble in the body is reported as
        // such and not just as a refusal of the open type.
        EXPECT_EQ(inner.error, 0) << where(op) << ": the open type's content was refused";
        oer_put_open_type(&w, &inner);
    } else {
        asn1::oer::Writer inner(std::span<std::uint8_t>(scratch.data(), kMaxStreamOctets));
        write_ops(inner, op.body, run);
        EXPECT_TRUE(inner.ok()) << where(op) << ": the open type's content was refused";
        w.put_open_type(inner);
    }
}

// Runs the ops in order and checks the stream's state around each call. At the refused leaf the
// call must set an error and leave the position alone, and the run ends there; at any other leaf a
// new error is a failure.
template <class W>
void write_ops(W &w, const std::vector<Op> &ops, Walk &run) {
    for (const Op &op : ops) {
        for (unsigned r = 0; r < op.repeat && !run.stop; ++r) {
            // The count advances for every call, refused or not, and before put_open runs the
            // body, so that an `open` has a lower number than its contents.
            const bool refuse = run.leaf++ == run.refuse_at;
            // A copy, not a reference: rec() gives the live record, which the call below changes.
            const ASN1_Stream before = rec(w);
            if (op.name == "open")
                put_open(w, op, run);
            else
                put_leaf(w, op);
            const ASN1_Stream &after = rec(w);
            if (refuse) {
                EXPECT_NE(after.error, 0) << where(op) << ": the writer accepted it";
                EXPECT_EQ(after.consumed, before.consumed) << where(op) << ": a refused write moved";
                EXPECT_EQ(after.ptr, before.ptr) << where(op) << ": a refused write moved the cursor";
                run.stop = true;
                return;
            }
            // Reported when the error first appears. If the stream already carried one, this op
            // did not cause it, and the failure is not repeated for each op that follows.
            if (after.error != 0 && before.error == 0) ADD_FAILURE() << where(op) << ": refused";
        }
    }
}

// ---- reading --------------------------------------------------------------------------

template <class R>
void read_ops(R &r, const std::vector<Op> &ops, Walk &run);

// Lets get_leaf name the stream in its C calls; for the C++ reader the result is null and goes
// unused.
template <class R>
ASN1_Stream *c_stream(R &r) {
    if constexpr (kC<R>)
        return &r;
    else
        return nullptr;
}

// Room of a string read in octets (bits for the bit strings, rounded up to octets).
std::uint32_t room_octets(const Op &op, bool bits) {
    if (!op.room) return kDefaultRoom;
    // A room of 9 bits needs 2 octets. Without `room=` the default counts octets for bit strings
    // too.
    return bits ? (*op.room + 7) / 8 : *op.room;
}

// One call of the reader `op` names; checks the value against the op's, or, for the
// refused leaf, that the destination is untouched and the result 0.
template <class R>
void get_leaf(R &r, const Op &op, bool refuse, Walk &run) {
    ASN1_Stream *s = c_stream(r);
    const std::string &n = op.name;
    // A refused read has to give 0 and not the op's value, so the value is compared in the other
    // case alone.
    const bool check = !refuse && op.has_value;
    // Records a value if the caller asked for a list. Refused reads are left out, since their 0 is
    // not a decoded value.
    auto note = [&](const std::string &kind, const std::string &v) {
        if (run.values != nullptr && !refuse) run.values->push_back(kind + " " + v);
    };
    // Takes the result in its own type, so the comparison with 0 does not mix signed and unsigned
    // numbers. It does nothing unless this leaf is the one to be refused.
    auto expect_zero = [&](auto got) {
        if (refuse) {
            EXPECT_EQ(got, decltype(got){}) << where(op) << ": a refused read returned a value";
        }
    };
    if (n == "length") {
        // A marker and not 0, so that a store by a refused read shows up even if it stores 0.
        std::uint32_t len = 0xDEADBEEF;
        std::uint32_t octs = 0;
        if constexpr (kC<R>)
            octs = oer_get_length_determinant(s, &len, nullptr);
        else
            octs = r.get_length_determinant(len);
        expect_zero(octs);
        if (refuse) {
            EXPECT_EQ(len, 0xDEADBEEFu) << where(op) << ": a refused read stored a length";
        }
        if (check) {
            EXPECT_EQ(len, number<std::uint32_t>(op, op.value)) << where(op);
        }
    } else if (n == "int" || n == "int_ext") {
        const auto lb = number<std::int64_t>(op, param(op, 0)), ub = number<std::int64_t>(op, param(op, 1));
        std::int64_t got = 0;
        if (n == "int") {
            if constexpr (kC<R>)
                got = oer_get_int(s, lb, ub, nullptr);
            else
                got = r.get_int(lb, ub);
        } else {
            if constexpr (kC<R>)
                got = oer_get_int_ext(s, lb, ub, nullptr);
            else
                got = r.get_int_ext(lb, ub);
        }
        expect_zero(got);
        note("int", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::int64_t>(op, op.value)) << where(op);
        }
    } else if (n == "uint") {
        const auto lb = number<std::uint64_t>(op, param(op, 0)), ub = number<std::uint64_t>(op, param(op, 1));
        std::uint64_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_uint(s, lb, ub, nullptr);
        else
            got = r.get_uint(lb, ub);
        expect_zero(got);
        // Uses the same kind, `int`, as the signed readers, so that the lists of two decodings
        // agree on a number whichever integer call read it.
        note("int", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::uint64_t>(op, op.value)) << where(op);
        }
    } else if (n == "semi_int") {
        const auto lb = number<std::int64_t>(op, param(op, 0));
        std::int64_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_semi_int(s, lb, nullptr);
        else
            got = r.get_semi_int(lb);
        expect_zero(got);
        note("int", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::int64_t>(op, op.value)) << where(op);
        }
    } else if (n == "semi_uint") {
        const auto lb = number<std::uint64_t>(op, param(op, 0));
        std::uint64_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_semi_uint(s, lb, nullptr);
        else
            got = r.get_semi_uint(lb);
        expect_zero(got);
        note("int", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::uint64_t>(op, op.value)) << where(op);
        }
    } else if (n == "unconstrained_int") {
        std::int64_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_unconstrained_int(s, nullptr);
        else
            got = r.get_unconstrained_int();
        expect_zero(got);
        note("int", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::int64_t>(op, op.value)) << where(op);
        }
    } else if (n == "boolean") {
        std::uint32_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_boolean(s, nullptr);
        else
            got = r.get_boolean() ? 1u : 0u;
        expect_zero(got);
        note("bool", std::to_string(got));
        if (check) {
            // The expected number is brought down to 0 or 1 before the comparison, so any value
            // other than 0 stands for true.
            EXPECT_EQ(got, number<std::uint32_t>(op, op.value) != 0 ? 1u : 0u) << where(op);
        }
    } else if (n == "enumerated") {
        std::int64_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_enumerated(s, nullptr);
        else
            got = r.get_enumerated();
        expect_zero(got);
        note("enum", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::int64_t>(op, op.value)) << where(op);
        }
    } else if (n == "bit_string" || n == "ext_bitmap") {
        const bool bitmap = n == "ext_bitmap";
        const std::uint32_t room = room_octets(op, true);
        // The sentinel fill serves two checks below: a refused read must leave all of it, and a
        // successful one must leave what lies behind the string.
        Bytes out(room, kSentinel);
        std::uint32_t got = 0;
        if (bitmap) {
            // The C calls take the room in bits, so `room=9` passes exactly 9. The C++ calls take
            // the destination itself, whose size is in whole octets: 2 octets for the same op.
            if constexpr (kC<R>)
                got = oer_get_extension_bitmap(s, out.data(), op.room ? *op.room : 8 * room, nullptr);
            else
                got = r.get_extension_bitmap(out);
        } else {
            const asn1::Size z = size_of(op);
            if constexpr (kC<R>)
                got = oer_get_bit_string(s, out.data(), op.room ? *op.room : 8 * room, z.lb, z.ub, z.ext, nullptr);
            else
                got = r.get_bit_string(out, z);
        }
        expect_zero(got);
        if (!bitmap) {
            std::string bits;
            // Lists the bits from the most significant down, so A0 with 4 bits gives 1010. The
            // second condition keeps the loop inside the buffer if the reader returns a count
            // larger than the room.
            for (std::uint32_t i = 0; i < got && i / 8 < out.size(); ++i)
                bits += (out[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
            note("bits", bits);
        }
        if (refuse) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == kSentinel; }))
                << where(op) << ": a refused read wrote into the destination";
        }
        if (check) {
            const auto [nbits, bits] = counted_bits(op, op.value);
            EXPECT_EQ(got, nbits) << where(op);
            // Masking the expected octets makes the spare bits of the last one 0 whatever the
            // vector says, so the comparison requires the reader to have cleared them: for `10 AB
            // FF` it must deliver AB C0.
            const Bytes want = masked(bits, nbits);
            // The smaller size keeps the dump inside the buffer when the vector expects more
            // octets than the room holds; the dumps then differ and the check fails.
            const std::size_t used = std::min<std::size_t>(want.size(), out.size());
            EXPECT_EQ(hex(out.data(), used), hex(want)) << where(op) << ": bits (those after the last must be cleared)";
            EXPECT_TRUE(all_sentinel(out.begin() + static_cast<std::ptrdiff_t>(used), out.end()))
                << where(op) << ": written past the string's last octet";
        }
    } else if (n == "octet_string" || n == "utf8_string") {
        const std::uint32_t room = room_octets(op, false);
        Bytes out(room, kSentinel);
        std::uint32_t got = 0;
        if (n == "utf8_string") {
            if constexpr (kC<R>)
                got = oer_get_utf8_string(s, out.data(), room, nullptr);
            else
                got = r.get_utf8_string(out);
        } else {
            const asn1::Size z = size_of(op);
            if constexpr (kC<R>)
                got = oer_get_octet_string(s, out.data(), room, z.lb, z.ub, z.ext, nullptr);
            else
                got = r.get_octet_string(out, z);
        }
        expect_zero(got);
        // The text after the kind holds the raw octets, built with an explicit length so that zero
        // octets in it are kept. UTF-8 strings are listed under a kind of their own, `utf8`.
        note(n == "octet_string" ? "octets" : "utf8",
             std::string(reinterpret_cast<const char *>(out.data()), std::min<std::size_t>(got, out.size())));
        if (refuse) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == kSentinel; }))
                << where(op) << ": a refused read wrote into the destination";
        }
        if (check) {
            const Bytes want = n == "octet_string" ? octets_of(op, op.value) : chars_of(op);
            EXPECT_EQ(got, want.size()) << where(op);
            const std::size_t used = std::min<std::size_t>(got, out.size());
            EXPECT_EQ(hex(out.data(), used), hex(want)) << where(op);
            EXPECT_TRUE(all_sentinel(out.begin() + static_cast<std::ptrdiff_t>(used), out.end()))
                << where(op) << ": written past the string's last octet";
        }
    } else if (is_chars_op(n)) {
        // The type's own call without FROM, the call on an alphabet record with it; `room`
        // counts characters.
        const asn1::Size z = size_of(op);
        const ASN1_Alphabet &a = alphabet_of(op);
        const unsigned width = a.width;
        const std::uint32_t room = op.room ? *op.room : kDefaultRoom;
        // The product is formed in size_t, so a large `room=` times a width of 4 does not wrap at
        // 32 bits.
        Bytes out(std::size_t{room} * width, kSentinel);
        char *c = reinterpret_cast<char *>(out.data());
        // Views of one buffer as wider characters. Only the pointer that matches the width of the
        // type is used, and storage from the default allocator is aligned well enough for both.
        auto *c16 = reinterpret_cast<char16_t *>(out.data());
        auto *c32 = reinterpret_cast<char32_t *>(out.data());
        std::uint32_t got = 0;
        if (op.from) {
            if constexpr (kC<R>) {
                // The C call takes the destination without a character type and gets the width
                // from the alphabet record, whereas the C++ reader has one overload for each
                // width.
                got = oer_get_chars(s, &a, out.data(), room, z.lb, z.ub, z.ext, nullptr);
            } else {
                if (width == 1) got = r.get_chars(a, std::span<char>(c, room), z);
                if (width == 2) got = r.get_chars(a, std::span<char16_t>(c16, room), z);
                if (width == 4) got = r.get_chars(a, std::span<char32_t>(c32, room), z);
            }
        } else if (n == "ia5_string") {
            if constexpr (kC<R>)
                got = oer_get_ia5_string(s, c, room, z.lb, z.ub, z.ext, nullptr);
            else
                got = r.get_ia5_string(std::span<char>(c, room), z);
        } else if (n == "visible_string") {
            if constexpr (kC<R>)
                got = oer_get_visible_string(s, c, room, z.lb, z.ub, z.ext, nullptr);
            else
                got = r.get_visible_string(std::span<char>(c, room), z);
        } else if (n == "numeric_string") {
            if constexpr (kC<R>)
                got = oer_get_numeric_string(s, c, room, z.lb, z.ub, z.ext, nullptr);
            else
                got = r.get_numeric_string(std::span<char>(c, room), z);
        } else if (n == "printable_string") {
            if constexpr (kC<R>)
                got = oer_get_printable_string(s, c, room, z.lb, z.ub, z.ext, nullptr);
            else
                got = r.get_printable_string(std::span<char>(c, room), z);
        } else if (n == "bmp_string") {
            if constexpr (kC<R>)
                got = oer_get_bmp_string(s, reinterpret_cast<std::uint16_t *>(out.data()), room, z.lb, z.ub, z.ext,
                                         nullptr);
            else
                got = r.get_bmp_string(std::span<char16_t>(c16, room), z);
        } else {
            if constexpr (kC<R>)
                got = oer_get_universal_string(s, reinterpret_cast<std::uint32_t *>(out.data()), room, z.lb, z.ub,
                                               z.ext, nullptr);
            else
                got = r.get_universal_string(std::span<char32_t>(c32, room), z);
        }
        expect_zero(got);
        // `got` counts characters, so it is multiplied by the width to get octets, and limited to
        // the buffer in case the reader claims more than the room.
        const std::size_t used = std::min<std::size_t>(std::size_t{got} * width, out.size());
        note("chars", std::string(reinterpret_cast<const char *>(out.data()), used));
        if (refuse) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == kSentinel; }))
                << where(op) << ": a refused read wrote into the destination";
        }
        if (check) {
            // The expected characters are laid out in native order like those in the buffer, so
            // octets can be compared directly; dividing by the width gives the number of
            // characters to expect.
            const Bytes want = width == 1 ? chars_of(op) : in_memory(codes_of(op), width);
            EXPECT_EQ(got, want.size() / width) << where(op);
            EXPECT_EQ(hex(out.data(), used), hex(want)) << where(op);
            EXPECT_TRUE(all_sentinel(out.begin() + static_cast<std::ptrdiff_t>(used), out.end()))
                << where(op) << ": written past the string's last character";
        }
    } else if (n == "preamble") {
        const bool ext = number<unsigned>(op, param(op, 0)) != 0;
        const auto nopt = number<std::uint32_t>(op, param(op, 1));
        Bytes out((nopt + 7) / 8 + 1, kSentinel);  // one octet more than it needs: never written
        std::uint32_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_preamble(s, ext, out.data(), nopt, nullptr);
        else
            got = r.get_preamble(ext, std::span<std::uint8_t>(out.data(), out.size() - 1), nopt) ? 1u : 0u;
        expect_zero(got);
        // Runs for successful and refused reads alike. With nine optional components the buffer
        // has 3 octets, of which the reader may touch 2; the C++ reader is given a span without
        // the last one.
        EXPECT_EQ(out.back(), kSentinel) << where(op) << ": the presence bits ran past their octets";
        if (refuse) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](auto b) { return b == kSentinel; }))
                << where(op) << ": a refused read wrote into the destination";
        }
        if (check) {
            const auto [extended, presence] = counted_bits(op, op.value);
            // Without an extension marker there is no extension bit in the encoding, so the result
            // must be 0 whatever the vector's value says.
            EXPECT_EQ(got, ext ? extended : 0u) << where(op) << ": extension bit";
            // Nine presence bits take 2 octets, and the 7 bits left over in the second must come
            // back as 0.
            const Bytes want = masked(presence, nopt);
            EXPECT_EQ(hex(out.data(), want.size()), hex(want)) << where(op) << ": presence bits";
        }
    } else if (n == "count") {
        std::uint32_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_count(s, nullptr);
        else
            got = r.get_count();
        expect_zero(got);
        note("count", std::to_string(got));
        if (check) {
            EXPECT_EQ(got, number<std::uint32_t>(op, op.value)) << where(op);
        }
    } else if (n == "choice_tag") {
        // Starts as a marker so that a class stored by a refused read is noticed; 0 would not do,
        // since the call might store that.
        std::uint32_t cls = 0xDEADBEEF;
        std::uint32_t got = 0;
        if constexpr (kC<R>)
            got = oer_get_choice_tag(s, &cls, nullptr);
        else
            got = r.get_choice_tag(cls);
        expect_zero(got);
        // Class first, then number, both decimal, so the list shows the class as the reader
        // returned it and not by its name in the vector.
        note("tag", std::to_string(cls) + " " + std::to_string(got));
        if (refuse) {
            EXPECT_EQ(cls, 0xDEADBEEFu) << where(op) << ": a refused read stored a class";
        }
        if (check) {
            const std::vector<std::string> t = split(op.value);
            EXPECT_EQ(cls, tag_class_of(op, t.empty() ? std::string() : t[0])) << where(op) << ": class";
            EXPECT_EQ(got, number<std::uint32_t>(op, t.size() > 1 ? t[1] : std::string())) << where(op) << ": number";
        }
    } else if (n == "skip_open") {
        // Skipped without a view of the content.
        std::uint32_t got = 0;
        if constexpr (kC<R>) {
            // The null in place of a view asks for the length alone; the stream still moves past
            // the content.
            got = oer_get_open_type(s, nullptr, nullptr, nullptr);
        } else {
            const std::uint32_t before = r.bits();
            const asn1::oer::Reader inner = r.get_open_type();
            // The C++ call returns a view and not a length. Nothing has been read from the view
            // yet, so the octets left in it are the length of the content.
            got = inner.ok() ? octets_left(rec(inner)) : 0u;
            if (!inner.ok()) {
                // A view that is not usable means that the read failed, and then the reader must
                // stand where it stood before.
                EXPECT_EQ(r.bits(), before);
            }
        }
        expect_zero(got);
        if (check) {
            // Just the number of octets is compared, as a skipped open type gives no access to its
            // content.
            EXPECT_EQ(got, octets_of(op, op.value).size()) << where(op);
        }
    } else {
        bad(op, "unknown op '" + n + "'");
    }
}

// An open type read in place: the content through a view of exactly its octets (the
// body's ops, or the octets of `open_octets`), which must end at the content's end.
template <class R>
void get_open(R &r, const Op &op, bool refuse, Walk &run) {
    const ASN1_Stream before = rec(r);
    std::uint32_t len = 0;
    // Shared by both layers: checks where the view lies and how long it is, then reads the content
    // through it. It relies on `len` having been set by the call that made the view.
    auto check_view = [&](auto &inner) {
        const ASN1_Stream &v = rec(inner);
        // The outer stream has moved over the length octets and the content. With 3 octets of
        // content behind one length octet it moved 32 bits, so 32 / 8 - 3 = 1, and the view must
        // start 1 octet after the old cursor.
        const std::uint32_t header = (rec(r).consumed - before.consumed) / 8u - len;
        EXPECT_EQ(v.buf, before.ptr + header) << where(op) << ": the view is not in place";
        EXPECT_EQ(octets_left(v), len) << where(op) << ": the view does not hold exactly the content";
        if (op.name == "open_octets") {
            if (op.has_value) {
                EXPECT_EQ(hex(v.buf, len), hex(octets_of(op, op.value))) << where(op);
            }
            return;
        }
        // The content is read with the same Walk, so leaf numbers, the refused leaf and the list
        // of values carry on inside the open type.
        read_ops(inner, op.body, run);
        // After a refused leaf in the body the view holds an error and unread octets by design, so
        // the two checks on its end apply only to a body that ran to completion.
        if (!run.stop) {
            EXPECT_EQ(rec(inner).error, 0) << where(op) << ": the content did not read";
            EXPECT_EQ(octets_left(rec(inner)), 0u) << where(op) << ": the content was not read to its end";
        }
    };
    if constexpr (kC<R>) {
        ASN1_Stream inner;
        // Gives the record a known pattern, so that comparing it with the copy shows whether a
        // refused call wrote to it.
        std::memset(&inner, 0x5A, sizeof inner);
        const ASN1_Stream untouched = inner;
        len = oer_get_open_type(&r, &inner, nullptr, nullptr);
        if (refuse) {
            EXPECT_EQ(len, 0u) << where(op);
            EXPECT_EQ(std::memcmp(&inner, &untouched, sizeof inner), 0)
                << where(op) << ": a refused read bound the view";
            return;
        }
        // If the read failed although it should not have, there is no view to examine; read_ops
        // reports the failure when this returns.
        if (r.error == 0) check_view(inner);
    } else {
        asn1::oer::Reader inner = r.get_open_type();
        if (refuse) {
            EXPECT_FALSE(inner.ok()) << where(op) << ": the view of a refused open type is usable";
            return;
        }
        len = inner.ok() ? octets_left(rec(inner)) : 0u;
        if (r.ok()) check_view(inner);
    }
}

// Counterpart of write_ops, with the same numbering as long as nothing fails, so one leaf index
// names the same op when writing and when reading.
template <class R>
void read_ops(R &r, const std::vector<Op> &ops, Walk &run) {
    for (const Op &op : ops) {
        for (unsigned k = 0; k < op.repeat && !run.stop; ++k) {
            const bool refuse = run.leaf++ == run.refuse_at;
            const ASN1_Stream before = rec(r);
            // open_octets comes here too, unlike on the writing side: its content is also read
            // through a view, and the view's position and length are checked.
            if (op.name == "open" || op.name == "open_octets")
                get_open(r, op, refuse, run);
            else
                get_leaf(r, op, refuse, run);
            // The outer open type was read without error and the outer stream has moved past it;
            // the refusal concerns the view. The checks below would judge the wrong stream, so the
            // run ends here.
            if (run.stop) return;  // refused inside the open type's body
            const ASN1_Stream &after = rec(r);
            if (refuse) {
                // A refused read must leave the stream as if the call had not been made, apart
                // from the error: neither the count of bits nor the cursor may move.
                EXPECT_NE(after.error, 0) << where(op) << ": the reader accepted it";
                EXPECT_EQ(after.consumed, before.consumed) << where(op) << ": a refused read consumed";
                EXPECT_EQ(after.ptr, before.ptr) << where(op) << ": a refused read moved the cursor";
                run.stop = true;
                return;
            }
            if (after.error != 0 && before.error == 0) ADD_FAILURE() << where(op) << ": refused";
        }
    }
}

// ---- the runs -------------------------------------------------------------------------

enum class Layer { C, Cpp };

// What is left of a run for its caller to judge. `consumed` is in bits for both layers, so the
// results of the two can be compared.
struct Outcome {
    bool error = false;
    std::uint32_t consumed = 0;
};

// Reads the first `len` octets of `msg` with the exact-length recipe (a message of no
// octet from an empty span, which is a complete encoding for the C++ reader too).
Outcome decode(const Vector &v, Layer layer, const Bytes &msg, std::uint32_t len, Walk &run) {
    // `len` may be less than the size of `msg`, which gives a truncated message, but never more,
    // since the copy takes `len` octets. Only the vector's ops are used: octets left over at the
    // end are not an error here, and the caller can see them by comparing `consumed` with 8 * len.
    if (layer == Layer::C) {
        // The bound buffer of max = 8L + 1 is the L octets: an exact heap copy, so that the
        // address sanitizer sees any access past it.
        auto buf = std::make_unique<std::uint8_t[]>(std::max<std::uint32_t>(len, 1));
        std::copy(msg.begin(), msg.begin() + len, buf.get());
        ASN1_Stream s{};
        // For 3 octets max is 25, from which octets_left gives 3; for none it is 1, which leaves
        // nothing to read.
        oer_init_stream(&s, buf.get(), 8 * len + 1);
        read_ops(s, v.ops, run);
        return {s.error != 0, s.consumed};
    }
    // An exact heap copy, so that the address sanitizer sees any read past the span.
    const std::size_t n = len + kCppSpanSlack;
    // At least one octet is allocated, so a message of no octet still has a valid address to bind;
    // that octet lies outside the span when n is 0.
    auto buf = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(n, 1));
    // Any octets beyond the message get the sentinel before the message is copied over the front.
    std::fill(buf.get(), buf.get() + std::max<std::size_t>(n, 1), kSentinel);
    std::copy(msg.begin(), msg.begin() + len, buf.get());
    asn1::oer::Reader r(std::span<const std::uint8_t>(buf.get(), n));
    read_ops(r, v.ops, run);
    return {!r.ok(), r.bits()};
}

}  // namespace
}  // namespace x696v
