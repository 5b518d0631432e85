// asn1_jer_read.cpp - the JER reading rules (asn1_jer_read.hpp): the JSON library's SAX parser
// builds the tree (refusing duplicate member names and deep nesting as it goes), and each
// rule turns one node into the value of a type.
#include "asn1_jer_read.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace asn1::jer {

namespace {

using json = nlohmann::json;

// Builds the tree from the parser's events. `stack` holds the open arrays and objects; a new
// value goes into the innermost one (whose item vector only grows while it is innermost, so
// the pointers below it stay valid).
class Builder final : public nlohmann::json_sax<json> {
public:
    // `root` receives the outermost value and must outlive the builder, which keeps a reference to
    // it. A handler that returns false makes the parser stop.
    explicit Builder(Node &root) : root_(root) {}

    bool null() override { return put(Node::Kind::null) != nullptr; }
    bool boolean(bool val) override {
        Node *n = put(Node::Kind::boolean);
        if (n != nullptr) n->boolean = val;
        return n != nullptr;
    }
    bool number_integer(number_integer_t val) override {
        Node *n = put(Node::Kind::integer);
        if (n == nullptr) return false;
        // `negative` tells the readers which field holds the value: `i` when set, `u` otherwise.
        // The parser also reports "-0" here, and that 0 belongs in `u`.
        n->negative = val < 0;
        if (val < 0)
            n->i = val;
        else
            n->u = static_cast<std::uint64_t>(val);
        return true;
    }
    bool number_unsigned(number_unsigned_t val) override {
        Node *n = put(Node::Kind::integer);
        if (n != nullptr) n->u = val;
        return n != nullptr;
    }
    // Fractions, exponents and integers too large for 64 bits arrive here. The source text is kept
    // instead of the rounded double, so that not_whole can tell these cases apart.
    bool number_float(number_float_t, const string_t &s) override {
        Node *n = put(Node::Kind::number);
        if (n != nullptr) n->text = s;
        return n != nullptr;
    }
    bool string(string_t &val) override {
        Node *n = put(Node::Kind::string);
        if (n != nullptr) n->text = std::move(val);
        return n != nullptr;
    }
    bool binary(binary_t &) override { return fail("binary value"); }
    bool start_object(std::size_t) override { return open(Node::Kind::object); }
    // The name is stored just before its value arrives, so names[k] and items[k] of an object
    // belong together. read_object and read_choice rely on that pairing.
    bool key(string_t &val) override {
        stack_.back()->names.push_back(std::move(val));
        return true;
    }
    bool end_object() override {
        // The reference stays good after the pop: the stack holds pointers, while the node itself
        // lives in its parent's items or is the root.
        Node &o = *stack_.back();
        stack_.pop_back();
        if (o.names.size() < 2) return true;
        // With 16 names this takes at most 120 comparisons.
        if (o.names.size() <= 16) {  // the usual object: compared pairwise, nothing allocated
            for (std::size_t a = 1; a < o.names.size(); ++a)
                for (std::size_t b = 0; b < a; ++b)
                    if (o.names[a] == o.names[b]) {
                        duplicate_ = o.names[a];
                        return fail("duplicate");
                    }
            return true;
        }
        // Pointers are sorted, not the names themselves, because the order of `names` must go on
        // matching that of `items`. Equal names end up side by side, so comparing neighbours finds
        // them without the quadratic cost of the pairwise loop.
        std::vector<const std::string *> sorted;
        sorted.reserve(o.names.size());
        for (const std::string &s : o.names) sorted.push_back(&s);
        std::sort(sorted.begin(), sorted.end(), [](const std::string *a, const std::string *b) { return *a < *b; });
        for (std::size_t k = 1; k < sorted.size(); ++k)
            if (*sorted[k] == *sorted[k - 1]) {
                duplicate_ = *sorted[k];
                return fail("duplicate");
            }
        return true;
    }
    bool start_array(std::size_t) override { return open(Node::Kind::array); }
    bool end_array() override {
        stack_.pop_back();
        return true;
    }
    bool parse_error(std::size_t position, const std::string &, const nlohmann::detail::exception &) override {
        // A reason recorded earlier is kept, so a syntax error does not replace it.
        if (why_ == nullptr) {
            why_ = "syntax";
            position_ = position;
        }
        return false;
    }

    // Null until something is refused, then a short tag that parse() compares by its text to
    // choose the message. A new tag needs its own branch there, or it is reported as a syntax
    // error.
    const char *why_ = nullptr;
    std::size_t position_ = 0;
    // The repeated member name, copied for the message of parse(); set only together with the tag
    // "duplicate".
    std::string duplicate_;

private:
    bool fail(const char *why) {
        why_ = why;
        return false;
    }
    Node *put(Node::Kind k) {
        // Arrays and objects count as values too, not just the scalars inside them. Exactly
        // kMaxValues are accepted, and the next one is refused before a node is made for it.
        if (++nodes_ > kMaxValues) {
            fail("values");
            return nullptr;
        }
        Node *n = nullptr;
        // An empty stack means the outermost value, which goes into the root itself rather than
        // into an item list.
        if (stack_.empty()) {
            n = &root_;
        } else {
            stack_.back()->items.emplace_back();
            n = &stack_.back()->items.back();
        }
        n->kind = k;
        return n;
    }
    bool open(Node::Kind k) {
        // The stack size is the number of arrays and objects now open, so kMaxDepth levels are
        // accepted and the next one is refused. The limit also bounds any recursion over the
        // finished tree.
        if (stack_.size() >= kMaxDepth) return fail("depth");
        stack_.push_back(put(k));
        return true;
    }

    Node &root_;
    std::vector<Node *> stack_;
    // Values met so far at every level of the text; closing an array or object does not lower it.
    std::size_t nodes_ = 0;
};

// The texts of kind_name and `want` carry their own article, giving for example "a number where a
// string is expected".
ASN1_Refusal wrong_kind(const Node &n, const char *want, ASN1_Error *err) {
    return asn1_error_set(err, ASN1_MALFORMED, "%s where %s is expected", kind_name(n.kind), want);
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The octets of a hex string into data (room for `cap` octets); `count` gets their number.
ASN1_Refusal unhex(const std::string &text, std::uint8_t *data, std::uint32_t cap, std::uint32_t &count,
                   ASN1_Error *err) {
    // The length, the room and the digits are checked before the first octet is stored, so a
    // refused string leaves `data` and `count` untouched.
    if (text.size() % 2 != 0) return asn1_error_set(err, ASN1_MALFORMED, "odd number of hex digits");
    const std::size_t n = text.size() / 2;
    if (n > cap) return asn1_error_set(err, ASN1_CONSTRAINT, "%zu octets, room for %u", n, static_cast<unsigned>(cap));
    for (std::size_t k = 0; k < text.size(); ++k)
        if (hex_digit(text[k]) < 0) return asn1_error_set(err, ASN1_MALFORMED, "not a hex digit at %zu", k);
    for (std::size_t k = 0; k < n; ++k)
        data[k] = static_cast<std::uint8_t>(hex_digit(text[2 * k]) << 4 | hex_digit(text[2 * k + 1]));
    count = static_cast<std::uint32_t>(n);
    return ASN1_ACCEPTED;
}

// Decodes the UTF-8 text (well-formed: the parser checked it) into code points, calling
// `each(code)` for each; stops at the first false.
template <class F>
bool each_code_point(const std::string &s, F each) {
    const auto *p = reinterpret_cast<const unsigned char *>(s.data());
    const auto *end = p + s.size();
    while (p < end) {
        std::uint32_t c = *p;
        int more = 0;
        // The lead octet tells how many octets follow, and the mask removes its length bits. E2 82
        // AC starts with c = 2 and more = 2, then becomes 0x82 and finally 0x20AC.
        if (c >= 0xF0) {
            c &= 0x07;
            more = 3;
        } else if (c >= 0xE0) {
            c &= 0x0F;
            more = 2;
        } else if (c >= 0xC0) {
            c &= 0x1F;
            more = 1;
        }
        ++p;
        // The test against `end` keeps the loop inside the string even if a sequence were cut
        // short.
        for (; more > 0 && p < end; --more, ++p) c = c << 6 | (*p & 0x3Fu);
        if (!each(c)) return false;
    }
    return true;
}

template <class Unit>
ASN1_Refusal read_units(const Node &n, Unit *data, std::uint32_t cap, std::uint32_t max_code, std::uint32_t &count,
                        ASN1_Error *err) {
    if (n.kind != Node::Kind::string) return wrong_kind(n, "a string", err);
    std::uint32_t k = 0;
    ASN1_Refusal r = ASN1_ACCEPTED;
    // The first pass only checks and counts, the second stores, so a refused string leaves `data`
    // and `count` as they were. The outcome travels in `r`; the result of each_code_point is not
    // needed.
    each_code_point(n.text, [&](std::uint32_t c) {
        if (c > max_code) {
            r = asn1_error_set(err, ASN1_CONSTRAINT, "character U+%04X outside the type's set",
                               static_cast<unsigned>(c));
            return false;
        }
        // Tested before the character is counted, so exactly `cap` characters are accepted. The
        // limit counts code points, not the octets of the UTF-8 text.
        if (k >= cap) {
            r = asn1_error_set(err, ASN1_CONSTRAINT, "more than %u characters", static_cast<unsigned>(cap));
            return false;
        }
        ++k;
        return true;
    });
    if (r != ASN1_ACCEPTED) return r;
    k = 0;
    each_code_point(n.text, [&](std::uint32_t c) {
        // The cast loses nothing as long as the caller's `max_code` fits `Unit`: the callers pair
        // 0xFF with char, 0xFFFF with 16 bits and 0x10FFFF with 32.
        data[k++] = static_cast<Unit>(c);
        return true;
    });
    count = k;
    return ASN1_ACCEPTED;
}

}  // namespace

const char *kind_name(Node::Kind k) {
    switch (k) {
        case Node::Kind::null:
            return "null";
        case Node::Kind::boolean:
            return "a boolean";
        // Both number kinds share one text, since the difference lies in how the parser stored the
        // value and not in the JSON type.
        case Node::Kind::integer:
        case Node::Kind::number:
            return "a number";
        case Node::Kind::string:
            return "a string";
        case Node::Kind::array:
            return "an array";
        case Node::Kind::object:
            return "an object";
    }
    return "a value";
}

ASN1_Refusal parse(const char *text, std::size_t len, Node &root, ASN1_Error *err) {
    // The tree is built in a local node and moved into `root` at the end, so a refused text leaves
    // the caller's node unchanged.
    Node tree;
    Builder b(tree);
    // A null `text` is read as an empty one whatever `len` says, and is refused as not being JSON.
    const char *first = text == nullptr ? "" : text;
    const bool ok = json::sax_parse(first, first + (text == nullptr ? 0 : len), &b);
    // A recorded reason refuses the text even when the parser itself reports success.
    if (!ok || b.why_ != nullptr) {
        const std::string_view why = b.why_ == nullptr ? "syntax" : b.why_;
        if (why == "depth") return asn1_error_set(err, ASN1_MALFORMED, "nested deeper than %zu", kMaxDepth);
        if (why == "values") return asn1_error_set(err, ASN1_MALFORMED, "more than %zu JSON values", kMaxValues);
        if (why == "duplicate")
            return asn1_error_set(err, ASN1_MALFORMED, "member \"%.40s\" given twice", b.duplicate_.c_str());
        // The parser counts octets from 1; the message gives an offset from 0.
        return asn1_error_set(err, ASN1_MALFORMED, "not JSON (at octet %zu)", b.position_ > 0 ? b.position_ - 1 : 0);
    }
    root = std::move(tree);
    return ASN1_ACCEPTED;
}

ASN1_Refusal read_null(const Node &n, ASN1_Error *err) {
    return n.kind == Node::Kind::null ? ASN1_ACCEPTED : wrong_kind(n, "null", err);
}

ASN1_Refusal read_bool(const Node &n, bool &out, ASN1_Error *err) {
    if (n.kind != Node::Kind::boolean) return wrong_kind(n, "true or false", err);
    out = n.boolean;
    return ASN1_ACCEPTED;
}

namespace {

// Explains why a node is not an integer. A `number` node made of digits alone is an integer beyond
// 64 bits, hence a constraint refusal: 99999999999999999999 is out of range. Forms such as 1.0 or
// 1e3 are malformed, even though their value is whole.
ASN1_Refusal not_whole(const Node &n, ASN1_Error *err) {
    if (n.kind != Node::Kind::number) return wrong_kind(n, "a whole number", err);
    const std::string &t = n.text;
    // The empty test comes first because t[0] is read to step over a minus sign.
    const bool digits = !t.empty() && std::all_of(t.begin() + (t[0] == '-' ? 1 : 0), t.end(),
                                                  [](char c) { return c >= '0' && c <= '9'; });
    if (digits) return asn1_error_set(err, ASN1_CONSTRAINT, "%.40s out of range", t.c_str());
    return asn1_error_set(err, ASN1_MALFORMED, "%.40s is not written as a whole number", t.c_str());
}

}  // namespace

ASN1_Refusal read_int(const Node &n, std::int64_t lo, std::int64_t hi, std::int64_t &out, ASN1_Error *err) {
    if (n.kind != Node::Kind::integer) return not_whole(n, err);
    if (n.negative) {
        if (n.i < lo)
            return asn1_error_set(err, ASN1_CONSTRAINT, "%lld below %lld", static_cast<long long>(n.i),
                                  static_cast<long long>(lo));
        out = n.i;
        return ASN1_ACCEPTED;
    }
    // A negative `hi` would turn into a huge bound in the cast, so it is tested first; every value
    // that reaches this line is 0 or more and thus above it.
    if (hi < 0 || n.u > static_cast<std::uint64_t>(hi))
        return asn1_error_set(err, ASN1_CONSTRAINT, "%llu above %lld", static_cast<unsigned long long>(n.u),
                              static_cast<long long>(hi));
    // The value is at most `hi` here, so it fits the signed type.
    out = static_cast<std::int64_t>(n.u);
    return ASN1_ACCEPTED;
}

ASN1_Refusal read_uint(const Node &n, std::uint64_t hi, std::uint64_t &out, ASN1_Error *err) {
    if (n.kind != Node::Kind::integer) return not_whole(n, err);
    // A negative value is held in `i`, so it has to be refused before `u` is looked at.
    if (n.negative) return asn1_error_set(err, ASN1_CONSTRAINT, "%lld below 0", static_cast<long long>(n.i));
    if (n.u > hi)
        return asn1_error_set(err, ASN1_CONSTRAINT, "%llu above %llu", static_cast<unsigned long long>(n.u),
                              static_cast<unsigned long long>(hi));
    out = n.u;
    return ASN1_ACCEPTED;
}

ASN1_Refusal read_identifier(const Node &n, const char *const *names, std::size_t count, std::size_t &index,
                             ASN1_Error *err) {
    if (n.kind != Node::Kind::string) return wrong_kind(n, "an identifier", err);
    // The result is the position in `names`, so the caller's table must be in the order its
    // indexes stand for. The comparison is exact, including case, and `index` is unchanged when
    // nothing matches.
    for (std::size_t k = 0; k < count; ++k)
        if (n.text == names[k]) {
            index = k;
            return ASN1_ACCEPTED;
        }
    return asn1_error_set(err, ASN1_CONSTRAINT, "\"%.40s\" is not an item of the type", n.text.c_str());
}

// `cap` counts octets, so the text may have up to 2 * cap digits.
ASN1_Refusal read_hex(const Node &n, std::uint8_t *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err) {
    if (n.kind != Node::Kind::string) return wrong_kind(n, "a hex string", err);
    return unhex(n.text, data, cap, count, err);
}

// With `fixed` the node is the hex string itself and the length is `fixed_bits`; otherwise it is
// an object whose members give both. `cap` counts bits, and `data` needs room for them rounded up
// to whole octets. `data` and `nbits` are written only after the last check.
ASN1_Refusal read_bits(const Node &n, bool fixed, std::uint64_t fixed_bits, std::uint8_t *data, std::uint32_t cap,
                       std::uint32_t &nbits, ASN1_Error *err) {
    const Node *hex = &n;
    std::uint64_t length = fixed_bits;
    if (!fixed) {
        // The order matters: found[0] is the value and found[1] the length.
        static const char *const names[] = {"value", "length"};
        const Node *found[2] = {nullptr, nullptr};
        // Using the refusal as a condition relies on ASN1_ACCEPTED being 0. Unknown members are
        // refused here, not skipped.
        if (const ASN1_Refusal r = read_object(n, names, 2, false, found, err)) return r;
        if (found[0] == nullptr) return missing("value", err);
        if (found[1] == nullptr) return missing("length", err);
        if (const ASN1_Refusal r = read_uint(*found[1], std::numeric_limits<std::uint64_t>::max(), length, err)) {
            asn1_error_enter(err, "length");
            return r;
        }
        hex = found[0];
    } else if (n.kind != Node::Kind::string) {
        return wrong_kind(n, "a hex string", err);
    }
    // The fixed form had this check above, so what is refused here is the "value" member of the
    // object form.
    if (hex->kind != Node::Kind::string) {
        const ASN1_Refusal r = wrong_kind(*hex, "a hex string", err);
        if (!fixed) asn1_error_enter(err, "value");
        return r;
    }
    // Rounds up without adding 7 first, which would wrap for a length close to 2^64. 12 bits give
    // 1 + 1 = 2 octets, so four hex digits are expected.
    const std::uint64_t octets = length / 8 + (length % 8 != 0 ? 1 : 0);
    if (hex->text.size() / 2 != octets || hex->text.size() % 2 != 0)
        return asn1_error_set(err, ASN1_MALFORMED, "%zu hex digits for %llu bits", hex->text.size(),
                              static_cast<unsigned long long>(length));
    // From here on the length is at most `cap` and fits 32 bits, which makes the later casts
    // exact. The comparison with the digits above also ties the size of the buffer below to the
    // text actually received.
    if (length > cap)
        return asn1_error_set(err, ASN1_CONSTRAINT, "%llu bits, room for %u", static_cast<unsigned long long>(length),
                              static_cast<unsigned>(cap));
    // The octets are decoded into a temporary buffer because the padding can be judged only
    // afterwards, and `data` must stay untouched if it is refused.
    std::vector<std::uint8_t> tmp(static_cast<std::size_t>(octets));
    std::uint32_t got = 0;
    if (const ASN1_Refusal r = unhex(hex->text, tmp.data(), static_cast<std::uint32_t>(octets), got, err)) return r;
    // For 12 bits the mask is 0xFF >> 4 = 0x0F, so the low four bits of the second octet must be
    // 0. A length that is not a multiple of 8 means at least one octet, so back() is valid.
    if (length % 8 != 0 && (tmp.back() & (0xFFu >> (length % 8))) != 0)
        return asn1_error_set(err, ASN1_MALFORMED, "bits past the last one are not 0");
    // An empty vector may hand out a null pointer, which memcpy must not be given even for 0
    // octets.
    if (!tmp.empty()) std::memcpy(data, tmp.data(), tmp.size());
    nbits = static_cast<std::uint32_t>(length);
    return ASN1_ACCEPTED;
}

ASN1_Refusal read_latin1(const Node &n, char *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err) {
    return read_units(n, data, cap, 0xFF, count, err);
}

ASN1_Refusal read_utf8(const Node &n, char *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err) {
    if (n.kind != Node::Kind::string) return wrong_kind(n, "a string", err);
    // `cap` counts octets here, not characters as in the other string readers: a character outside
    // ASCII uses up two to four of them.
    if (n.text.size() > cap)
        return asn1_error_set(err, ASN1_CONSTRAINT, "%zu octets of UTF-8, room for %u", n.text.size(),
                              static_cast<unsigned>(cap));
    std::copy(n.text.begin(), n.text.end(), data);  // the octets, no terminator
    count = static_cast<std::uint32_t>(n.text.size());
    return ASN1_ACCEPTED;
}

ASN1_Refusal read_bmp(const Node &n, std::uint16_t *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err) {
    // A character above U+FFFF is refused, not split into a surrogate pair, so one unit is one
    // character.
    return read_units(n, data, cap, 0xFFFF, count, err);
}

ASN1_Refusal read_ucs4(const Node &n, std::uint32_t *data, std::uint32_t cap, std::uint32_t &count, ASN1_Error *err) {
    return read_units(n, data, cap, 0x10FFFF, count, err);
}

// Has no limit of its own, so a caller with a size constraint must check the number of codes
// itself. `out` is replaced only when the node is a string.
ASN1_Refusal read_code_points(const Node &n, std::vector<std::uint32_t> &out, ASN1_Error *err) {
    if (n.kind != Node::Kind::string) return wrong_kind(n, "a string", err);
    std::vector<std::uint32_t> codes;
    each_code_point(n.text, [&](std::uint32_t c) {
        codes.push_back(c);
        return true;
    });
    out = std::move(codes);
    return ASN1_ACCEPTED;
}

// `found` needs room for `count` entries; found[k] ends up pointing at the value of names[k], or
// null when the member is absent. Absence is no refusal here: the caller decides, as read_bits
// does with missing(). The pointers lead into `n`, so they hold only while that tree is neither
// changed nor destroyed.
ASN1_Refusal read_object(const Node &n, const char *const *names, std::size_t count, bool skip_unknown,
                         const Node **found, ASN1_Error *err) {
    if (n.kind != Node::Kind::object) return wrong_kind(n, "an object", err);
    for (std::size_t k = 0; k < count; ++k) found[k] = nullptr;
    for (std::size_t m = 0; m < n.names.size(); ++m) {
        std::size_t k = 0;
        while (k < count && n.names[m] != names[k]) ++k;
        if (k < count) {
            // In a parsed tree a name occurs once per object, because the builder refuses
            // duplicates; otherwise the last one would win here.
            found[k] = &n.items[m];
        } else if (!skip_unknown) {
            // Entries already filled in are cleared, so a refused object leaves no partial result
            // behind.
            for (std::size_t j = 0; j < count; ++j) found[j] = nullptr;
            return asn1_error_set(err, ASN1_MALFORMED, "unknown member \"%.40s\"", n.names[m].c_str());
        }
    }
    return ASN1_ACCEPTED;
}

ASN1_Refusal missing(const char *name, ASN1_Error *err) {
    // The refusal is set first and the member name is added to it afterwards, the same order as in
    // read_bits.
    asn1_error_set(err, ASN1_MALFORMED, "mandatory member missing");
    asn1_error_enter(err, name);
    return ASN1_MALFORMED;
}

ASN1_Refusal read_choice(const Node &n, const char *const *names, std::size_t count, std::size_t &index,
                         const Node *&value, ASN1_Error *err) {
    if (n.kind != Node::Kind::object) return wrong_kind(n, "an object", err);
    // An empty object is refused here too, which makes names[0] and items[0] valid below.
    if (n.names.size() != 1)
        return asn1_error_set(err, ASN1_MALFORMED, "%zu members where one alternative is expected", n.names.size());
    for (std::size_t k = 0; k < count; ++k)
        if (n.names[0] == names[k]) {
            index = k;
            // Points into `n` rather than copying, so the tree must outlive the use of `value`.
            // Both results are set only on a match.
            value = &n.items[0];
            return ASN1_ACCEPTED;
        }
    return asn1_error_set(err, ASN1_MALFORMED, "unknown alternative \"%.40s\"", n.names[0].c_str());
}

// Checks just the kind and the number of elements; the caller then reads n.items one by one. An
// empty array is accepted, so a lower bound is left to the caller.
ASN1_Refusal read_array(const Node &n, std::uint32_t cap, ASN1_Error *err) {
    if (n.kind != Node::Kind::array) return wrong_kind(n, "an array", err);
    if (n.items.size() > cap)
        return asn1_error_set(err, ASN1_CONSTRAINT, "%zu elements, room for %u", n.items.size(),
                              static_cast<unsigned>(cap));
    return ASN1_ACCEPTED;
}

}  // namespace asn1::jer
