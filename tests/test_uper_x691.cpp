// Standard unaligned PER operations (uper_x691.h) and their C++ members: the worked
// examples of X.691 both ways through both layers, length and range boundaries, the
// refusals of writers and readers (all or nothing), truncation at every cut point, open
// types read in place, and unknown extension additions skipped.
#include <gtest/gtest.h>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include "uper_c_layer.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using asn1::Size;

// Size constraints for the rows. A root range puts the offset from its lower bound into a field
// just wide enough for the range: two octets under sz(1, 4) give offset 1 in 2 bits, so 1234
// becomes 01, then 0001 0010 0011 0100, which pads to 44 8d 00. An upper bound of 64K or more, as
// in sz(0, 70000), falls back to the general length octets.
constexpr Size sz(uint32_t lb, uint32_t ub) { return asn1::size(lb, ub); }
// With both bounds equal and small there is nothing to choose, so the encoding has no length
// field: 1234 under fixed(2) is just 1234, while the same octets under none are 02 1234.
constexpr Size fixed(uint32_t n) { return asn1::size_fixed(n); }
// The extensible form spends one leading bit: 0 when the size lies in the root range, 1 when it
// lies outside, after which the general length follows even if the root size was fixed. SIZE (4,
// ...) is written szx(4, 4); four bits 1011 give 0 1011, that is 58, and five bits 10110 give 1,
// 00000101, 10110, that is 82 d8.
constexpr Size szx(uint32_t lb, uint32_t ub) { return asn1::size_ext(lb, ub); }
// No upper bound: lengths take the general form, one octet up to 127, two octets up to 16383, and
// fragments from 16384 on.
constexpr Size none = asn1::unbounded;

// Turns expected hex text into octets, two digits at a time. An empty string gives no octets, and
// a last odd digit is dropped without notice, so literals need an even number of digits.
Bytes B(const std::string &hex) {
    Bytes b;
    // Comparing i + 1 with the size keeps the empty string out of the loop; size() - 1 would wrap
    // to a huge unsigned value there.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return b;
}

// Lower-case digits with no separator, the form the expected strings have to follow because
// results are compared as text. With n equal to 0 the pointer is not read.
std::string hex(const uint8_t *p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}
std::string hex(std::span<const uint8_t> b) { return hex(b.data(), b.size()); }

// Repeats a piece of hex text, not octets: rep("ff", 2048) is 4096 digits and stands for 2048
// octets, or 16384 one-bits.
std::string rep(const std::string &octet, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += octet;
    return s;
}

// Formats one value with a space after it, so the reads of a row can simply be appended. The
// trailing space is part of the expected text, which is why a row with the single value 5 expects
// "5 " and not "5".
template <class T>
std::string S(T v) {
    if constexpr (std::is_same_v<T, bool>)
        return v ? "1 " : "0 ";
    else
        return std::to_string(v) + " ";
}

// ---- the C calls behind the member names of the C++ layer, so one row runs on both ----

using CW = uperc::Writer;
using CR = uperc::Reader;

// ---- value readers shared by the rows ----

template <class R>
std::string octets_of(R &r, Size z) {
    // 8192 octets leave ample room beyond the longest string in the rows, so the size constraint
    // and the bound decide the result here, not the room. Rooms that are too small are tested
    // among the forged encodings.
    std::vector<uint8_t> d(8192);
    const uint32_t n = r.get_octet_string(d, z);
    return hex(d.data(), n) + " ";
}

// Gives the bit count and then the octets that hold those bits, rounded up: 20 bits print as
// 20:123450. Bits after the last one show up in the hex, so a row also checks that they come back
// as 0.
template <class R>
std::string bits_of(R &r, Size z) {
    std::vector<uint8_t> d(8192);
    const uint32_t n = r.get_bit_string(d, z);
    return std::to_string(n) + ":" + hex(d.data(), (n + 7) / 8) + " ";
}

// Takes the read as a callable, because the string type and the size constraint differ from row to
// row while the buffer and the formatting stay the same. The callable gets the reader itself, so
// one lambda works on both layers.
template <class R, class F>
std::string chars_of(R &r, F get) {
    std::vector<char> d(8192);
    const uint32_t n = get(r, std::span<char>(d));
    return std::string(d.data(), n) + " ";
}

// Octets an open-type view holds: its bound is one past its last content bit.
template <class R>
std::string open_len(const R &in) {
    // Call this before reading from the view, since bits() moves with the reads and the difference
    // would shrink. A one-octet open type that starts at bit 3 of its first octet has bound 3 + 8
    // + 1 = 12, and (12 - 3 - 1) / 8 gives 1. The ok() test comes first so that a refused view
    // does not enter the unsigned subtraction.
    return in.ok() ? std::to_string((in.bound() - in.bits() - 1) / 8) + " " : "refused ";
}

// An open type whose content `fill` writes on a second writer of the same layer.
template <class W, class F>
void open_type(W &w, F &&fill) {
    // The content is encoded on its own first, because its length in octets has to go before it in
    // the outer stream. A single BOOLEAN TRUE becomes 01 80, and a fill that writes nothing, as
    // for NULL, still becomes one zero octet: 01 00. Content in the rows must fit these 64 octets.
    uint8_t inner[64];
    W in{std::span<uint8_t>(inner)};
    fill(in);
    w.put_open_type(in);
}

// ---- worked examples: (construct and value, complete encoding), both ways, both layers ----

struct Row {
    std::string name;
    // Compared after complete(), so it includes the zero bits that pad the last octet and the
    // single 00 of an encoding without bits.
    std::string hex;    // complete encoding
    // Built by the same helpers as the reads, trailing spaces included; an extra read in a row
    // needs an extra item here.
    std::string value;  // what the reads give, space-separated
    // The truncation test relies on this. In a row with several reads the first ones would succeed
    // at a late cut and move the stream, so the whole-or-nothing check would fail for a correct
    // reader.
    bool single;        // one reader call: truncation refuses it as a whole
    // The four functions come from two generic lambdas, one for writing and one for reading.
    // Storing them as std::function with a concrete parameter instantiates the same statements
    // once per layer, so the layers cannot drift apart within a row.
    std::function<void(CW &)> put_c;
    std::function<void(asn1::uper::Writer &)> put_cpp;
    std::function<std::string(CR &)> get_c;
    std::function<std::string(asn1::uper::Reader &)> get_cpp;
};

// Drops the parentheses around the PUT argument. They let statements holding commas and semicolons
// travel as one macro argument: STRIP (w.put_int(5, 0, 7)) expands to w.put_int(5, 0, 7).
#define STRIP(...) __VA_ARGS__
// Builds a Row through a lambda called on the spot, so that the statements of put and get can live
// inside an expression of the initializer list. The read statements come last and unparenthesized,
// and __VA_ARGS__ puts their commas back. They append to o and read from r, the write statements
// use w; those names are fixed by this macro. The casts to void cover rows such as NULL that use
// neither.
#define ROW_(single, name, hexs, value, PUT, ...)            \
  [] {                                                       \
  auto put = [](auto &w) {                                   \
(void)w;                                                     \
STRIP PUT;                                                   \
  };                                                         \
  auto get = [](auto &r) {                                   \
std::string o;                                               \
(void)r;                                                     \
__VA_ARGS__;                                                 \
return o;                                                    \
  };                                                         \
  return Row{name, hexs, value, single, put, put, get, get}; \
  }()
// For rows whose get part makes exactly one reader call. Mark a row with two reads as ROWN, or the
// truncation test will meet a stream that has moved legitimately.
#define ROW1(...) ROW_(true, __VA_ARGS__)
#define ROWN(...) ROW_(false, __VA_ARGS__)

// One table feeds the round trip on both layers and the truncation test. To check an entry by
// hand, write the fields bit by bit and pad: INTEGER (0..7, ...) 5 is 0 then 101, which is 50. The
// value 8 is outside the root, so it is 1, length 00000001, content 00001000, which is 80 84 00.
const std::vector<Row> &worked_examples() {
    // A function-local static is built on the first call and shared afterwards, so the long
    // strings of the 16K rows are made once and the returned reference stays valid for both tests.
    static const std::vector<Row> rows = {
        // constrained whole numbers (X.691 11.5, 13.2.2)
        ROW1("INTEGER (0..7) 5", "a0", "5 ", (w.put_int(5, 0, 7)), o += S(r.get_int(0, 7))),
        ROW1("INTEGER (-128..127) -1", "7f", "-1 ", (w.put_int(-1, -128, 127)), o += S(r.get_int(-128, 127))),
        ROW1("INTEGER (1000..1255) 1001", "01", "1001 ", (w.put_int(1001, 1000, 1255)), o += S(r.get_int(1000, 1255))),
        ROW1("INTEGER (0..65535) 1", "0001", "1 ", (w.put_int(1, 0, 65535)), o += S(r.get_int(0, 65535))),
        ROW1("INTEGER (0..4294967295) 1", "00000001", "1 ", (w.put_uint(1, 0, 4294967295u)),
             o += S(r.get_uint(0, 4294967295u))),
        ROW1("INTEGER (0..1099511627775) 1", "0000000001", "1 ", (w.put_int(1, 0, 1099511627775)),
             o += S(r.get_int(0, 1099511627775))),
        ROWN("SEQUENCE { a INTEGER (5..5), b BOOLEAN } {5, TRUE}", "80", "5 1 ",
             (w.put_int(5, 5, 5); w.put_boolean(true)), o += S(r.get_int(5, 5));
             o += S(r.get_boolean())),
        // semi-constrained and unconstrained (11.7, 11.8)
        ROW1("INTEGER (0..MAX) 0", "0100", "0 ", (w.put_semi_int(0, 0)), o += S(r.get_semi_int(0))),
        ROW1("INTEGER (0..MAX) 256", "020100", "256 ", (w.put_semi_uint(256, 0)), o += S(r.get_semi_uint(0))),
        ROW1("INTEGER (-1..MAX) 0", "0101", "0 ", (w.put_semi_int(0, -1)), o += S(r.get_semi_int(-1))),
        ROW1("INTEGER 0", "0100", "0 ", (w.put_unconstrained_int(0)), o += S(r.get_unconstrained_int())),
        ROW1("INTEGER 128", "020080", "128 ", (w.put_unconstrained_int(128)), o += S(r.get_unconstrained_int())),
        ROW1("INTEGER -1", "01ff", "-1 ", (w.put_unconstrained_int(-1)), o += S(r.get_unconstrained_int())),
        ROW1("INTEGER -128", "0180", "-128 ", (w.put_unconstrained_int(-128)), o += S(r.get_unconstrained_int())),
        ROW1("INTEGER -129", "02ff7f", "-129 ", (w.put_unconstrained_int(-129)), o += S(r.get_unconstrained_int())),
        ROW1("INTEGER (MIN..5) 3", "0103", "3 ", (w.put_unconstrained_int(3)), o += S(r.get_unconstrained_int())),
        // extensible constraint (13.1)
        ROW1("INTEGER (0..7, ...) 5", "50", "5 ", (w.put_int_ext(5, 0, 7)), o += S(r.get_int_ext(0, 7))),
        ROW1("INTEGER (0..7, ...) 8", "808400", "8 ", (w.put_int_ext(8, 0, 7)), o += S(r.get_int_ext(0, 7))),
        // normally small numbers (11.6)
        ROW1("normally small 63", "7e", "63 ", (w.put_small_number(63)), o += S(r.get_small_number())),
        ROW1("normally small 64", "80a000", "64 ", (w.put_small_number(64)), o += S(r.get_small_number())),
        // BOOLEAN, NULL
        ROW1("BOOLEAN TRUE", "80", "1 ", (w.put_boolean(true)), o += S(r.get_boolean())),
        ROW1("BOOLEAN FALSE", "00", "0 ", (w.put_boolean(false)), o += S(r.get_boolean())),
        ROWN("SEQUENCE { a BOOLEAN, b BOOLEAN } {TRUE, FALSE}", "80", "1 0 ",
             (w.put_boolean(true); w.put_boolean(false)), o += S(r.get_boolean());
             o += S(r.get_boolean())),
        ROWN("NULL at the top level", "00", "", ()),
        // ENUMERATED (14)
        ROW1("ENUMERATED { red, green, blue } blue", "80", "2 ", (w.put_enumerated(2, 3)), o += S(r.get_enumerated(3))),
        ROW1("ENUMERATED { a(5), b(1) } a", "80", "1 ", (w.put_enumerated(1, 2)), o += S(r.get_enumerated(2))),
        ROW1("ENUMERATED { a(5), b(1) } b", "00", "0 ", (w.put_enumerated(0, 2)), o += S(r.get_enumerated(2))),
        ROW1("ENUMERATED { a, b, ..., c } b", "40", "1 ", (w.put_enumerated(1, 2, true, 1)),
             o += S(r.get_enumerated(2, true, 1))),
        ROW1("ENUMERATED { a, b, ..., c } c", "80", "2 ", (w.put_enumerated(2, 2, true, 1)),
             o += S(r.get_enumerated(2, true, 1))),
        ROW1("ENUMERATED { r0, ..., e0 .. e69 } e63", "bf", "64 ", (w.put_enumerated(64, 1, true, 70)),
             o += S(r.get_enumerated(1, true, 70))),
        ROW1("ENUMERATED { r0, ..., e0 .. e69 } e64", "c05000", "65 ", (w.put_enumerated(65, 1, true, 70)),
             o += S(r.get_enumerated(1, true, 70))),
        // BIT STRING (16)
        ROW1("BIT STRING (SIZE (4)) '1011'B", "b0", "4:b0 ", (w.put_bit_string(B("b0"), 4, fixed(4))),
             o += bits_of(r, fixed(4))),
        ROW1("BIT STRING (SIZE (16)) '1234'H", "1234", "16:1234 ", (w.put_bit_string(B("1234"), 16, fixed(16))),
             o += bits_of(r, fixed(16))),
        ROW1("BIT STRING (SIZE (20)) '12345'H", "123450", "20:123450 ", (w.put_bit_string(B("123450"), 20, fixed(20))),
             o += bits_of(r, fixed(20))),
        ROW1("BIT STRING (SIZE (0..7)) '101'B", "74", "3:a0 ", (w.put_bit_string(B("a0"), 3, sz(0, 7))),
             o += bits_of(r, sz(0, 7))),
        ROW1("BIT STRING '1011'B", "04b0", "4:b0 ", (w.put_bit_string(B("b0"), 4, none)), o += bits_of(r, none)),
        ROW1("BIT STRING (SIZE (4, ...)) '1011'B", "58", "4:b0 ", (w.put_bit_string(B("b0"), 4, szx(4, 4))),
             o += bits_of(r, szx(4, 4))),
        ROW1("BIT STRING (SIZE (4, ...)) '10110'B", "82d8", "5:b0 ", (w.put_bit_string(B("b0"), 5, szx(4, 4))),
             o += bits_of(r, szx(4, 4))),
        ROW1("BIT STRING empty", "00", "0: ", (w.put_bit_string({}, 0, none)), o += bits_of(r, none)),
        ROW1("BIT STRING 16384 one-bits", "c1" + rep("ff", 2048) + "00", "16384:" + rep("ff", 2048) + " ",
             (w.put_bit_string(Bytes(2048, 0xff), 16384, none)), o += bits_of(r, none)),
        ROW1("BIT STRING 16390 one-bits", "c1" + rep("ff", 2048) + "06fc", "16390:" + rep("ff", 2048) + "fc ",
             (w.put_bit_string(Bytes(2049, 0xff), 16390, none)), o += bits_of(r, none)),
        // OCTET STRING (17) and general lengths (11.9)
        ROW1("OCTET STRING (SIZE (2)) 1234", "1234", "1234 ", (w.put_octet_string(B("1234"), fixed(2))),
             o += octets_of(r, fixed(2))),
        ROW1("OCTET STRING (SIZE (3)) 123456", "123456", "123456 ", (w.put_octet_string(B("123456"), fixed(3))),
             o += octets_of(r, fixed(3))),
        ROW1("OCTET STRING (SIZE (0..7)) 1234", "424680", "1234 ", (w.put_octet_string(B("1234"), sz(0, 7))),
             o += octets_of(r, sz(0, 7))),
        ROW1("OCTET STRING (SIZE (1..4)) 1234", "448d00", "1234 ", (w.put_octet_string(B("1234"), sz(1, 4))),
             o += octets_of(r, sz(1, 4))),
        ROW1("OCTET STRING (SIZE (0..70000)) 1234", "021234", "1234 ", (w.put_octet_string(B("1234"), sz(0, 70000))),
             o += octets_of(r, sz(0, 70000))),
        ROW1("OCTET STRING 1234", "021234", "1234 ", (w.put_octet_string(B("1234"), none)), o += octets_of(r, none)),
        ROW1("OCTET STRING 127 x ab", "7f" + rep("ab", 127), rep("ab", 127) + " ",
             (w.put_octet_string(Bytes(127, 0xab), none)), o += octets_of(r, none)),
        ROW1("OCTET STRING 128 x ab", "8080" + rep("ab", 128), rep("ab", 128) + " ",
             (w.put_octet_string(Bytes(128, 0xab), none)), o += octets_of(r, none)),
        ROW1("OCTET STRING (SIZE (2, ...)) 1234", "091a00", "1234 ", (w.put_octet_string(B("1234"), szx(2, 2))),
             o += octets_of(r, szx(2, 2))),
        ROW1("OCTET STRING (SIZE (2, ...)) 123456", "81891a2b00", "123456 ",
             (w.put_octet_string(B("123456"), szx(2, 2))), o += octets_of(r, szx(2, 2))),
        // known-multiplier character strings (30.5) and UTF8String (30.6)
        ROW1("IA5String \"Hi\"", "0291a4", "Hi ", (w.put_ia5_string("Hi", none)),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_ia5_string(d, none); })),
        ROW1("IA5String (SIZE (2)) \"Hi\"", "91a4", "Hi ", (w.put_ia5_string("Hi", fixed(2))),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_ia5_string(d, fixed(2)); })),
        ROW1("IA5String (SIZE (3)) \"abc\"", "c38b18", "abc ", (w.put_ia5_string("abc", fixed(3))),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_ia5_string(d, fixed(3)); })),
        ROW1("IA5String (SIZE (1..4, ...)) \"Hi\"", "323480", "Hi ", (w.put_ia5_string("Hi", szx(1, 4))),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_ia5_string(d, szx(1, 4)); })),
        ROW1("IA5String (SIZE (1..4, ...)) \"Hello\"", "82c8cbb366f0", "Hello ", (w.put_ia5_string("Hello", szx(1, 4))),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_ia5_string(d, szx(1, 4)); })),
        ROW1("VisibleString \"HI\"", "029124", "HI ", (w.put_visible_string("HI", none)),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_visible_string(d, none); })),
        ROW1("VisibleString (SIZE (1..4, ...)) \"HI\"", "322480", "HI ", (w.put_visible_string("HI", szx(1, 4))),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_visible_string(d, szx(1, 4)); })),
        ROW1("NumericString \"123\"", "032340", "123 ", (w.put_numeric_string("123", none)),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_numeric_string(d, none); })),
        ROW1("NumericString (SIZE (3)) \"123\"", "2340", "123 ", (w.put_numeric_string("123", fixed(3))),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_numeric_string(d, fixed(3)); })),
        ROW1("NumericString \"0 9\"", "0310a0", "0 9 ", (w.put_numeric_string("0 9", none)),
             o += chars_of(r, [](auto &x, std::span<char> d) { return x.get_numeric_string(d, none); })),
        ROW1("UTF8String \"h\\u00e9\"", "0368c3a9", "68c3a9 ", (w.put_utf8_string("h\xc3\xa9")), uint8_t d[8];
             o += hex(d, r.get_utf8_string(d)) + " "),
        ROW1("UTF8String (SIZE (3)) \"abc\"", "03616263", "616263 ", (w.put_utf8_string("abc")), uint8_t d[8];
             o += hex(d, r.get_utf8_string(d)) + " "),
        ROW1("UTF8String \"\"", "00", " ", (w.put_utf8_string("")), uint8_t d[8];
             o += hex(d, r.get_utf8_string(d)) + " "),
        // SEQUENCE preamble (19.1, 19.2)
        ROWN("SEQUENCE { a BOOLEAN, b INTEGER (0..3) OPTIONAL, c BOOLEAN DEFAULT TRUE } {TRUE, 2}", "b0", "0 80 1 2 ",
             (w.put_preamble(false, false, B("80"), 2); w.put_boolean(true); w.put_int(2, 0, 3)), uint8_t p[1];
             o += S(r.get_preamble(false, p, 2)); o += hex(p, 1) + " "; o += S(r.get_boolean());
             o += S(r.get_int(0, 3))),
        ROWN("SEQUENCE { a BOOLEAN, b INTEGER (0..3) OPTIONAL, c BOOLEAN DEFAULT TRUE } {TRUE, c FALSE}", "60",
             "0 40 1 0 ", (w.put_preamble(false, false, B("40"), 2); w.put_boolean(true); w.put_boolean(false)),
             uint8_t p[1];
             o += S(r.get_preamble(false, p, 2)); o += hex(p, 1) + " "; o += S(r.get_boolean());
             o += S(r.get_boolean())),
        ROWN("SEQUENCE { a BOOLEAN OPTIONAL, ..., x BOOLEAN, ..., b BOOLEAN OPTIONAL } {a TRUE, b FALSE}", "70",
             "0 c0 1 0 ", (w.put_preamble(true, false, B("c0"), 2); w.put_boolean(true); w.put_boolean(false)),
             uint8_t p[1];
             o += S(r.get_preamble(true, p, 2)); o += hex(p, 1) + " "; o += S(r.get_boolean());
             o += S(r.get_boolean())),
        // extension additions (19.7 to 19.9) and open types (11.2)
        ROWN("SEQUENCE { a BOOLEAN OPTIONAL, ..., x BOOLEAN, ..., b BOOLEAN OPTIONAL } {x TRUE, b TRUE}", "b0101800",
             "1 40 1 1 80 1 1 ",
             (w.put_preamble(true, true, B("40"), 2); w.put_boolean(true); w.put_extension_bitmap(B("80"), 1);
              open_type(w, [](auto &in) { in.put_boolean(true); })),
             uint8_t p[1];
             o += S(r.get_preamble(true, p, 2)); o += hex(p, 1) + " "; o += S(r.get_boolean()); uint8_t x[1];
             o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " "; auto in = r.get_open_type(); o += open_len(in);
             o += S(in.get_boolean())),
        ROWN("SEQUENCE { a BOOLEAN, ..., b NULL } {FALSE, NULL}", "80404000", "1 0 1 80 1 ",
             (w.put_preamble(true, true, {}, 0); w.put_boolean(false); w.put_extension_bitmap(B("80"), 1);
              open_type(w, [](auto &) {})),
             o += S(r.get_preamble(true, {}, 0));
             o += S(r.get_boolean()); uint8_t x[1]; o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " ";
             o += open_len(r.get_open_type())),
        ROWN("SEQUENCE { a BOOLEAN, ..., b BOOLEAN } {a TRUE, b TRUE}", "c0406000", "1 1 1 80 1 1 ",
             (w.put_preamble(true, true, {}, 0); w.put_boolean(true); w.put_extension_bitmap(B("80"), 1);
              open_type(w, [](auto &in) { in.put_boolean(true); })),
             o += S(r.get_preamble(true, {}, 0));
             o += S(r.get_boolean()); uint8_t x[1]; o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " ";
             auto in = r.get_open_type(); o += open_len(in); o += S(in.get_boolean())),
        ROWN("SEQUENCE { a BOOLEAN, ..., b BOOLEAN OPTIONAL, c INTEGER (0..255) OPTIONAL } {a TRUE, c 5}", "c0a020a0",
             "1 1 2 40 1 5 ",
             (w.put_preamble(true, true, {}, 0); w.put_boolean(true); w.put_extension_bitmap(B("40"), 2);
              open_type(w, [](auto &in) { in.put_int(5, 0, 255); })),
             o += S(r.get_preamble(true, {}, 0));
             o += S(r.get_boolean()); uint8_t x[1]; o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " ";
             auto in = r.get_open_type(); o += open_len(in); o += S(in.get_int(0, 255))),
        ROWN("SEQUENCE { a BOOLEAN, ..., b BOOLEAN OPTIONAL, c INTEGER (0..255) OPTIONAL } {a TRUE, b FALSE, c 5}",
             "c0e0200020a0", "1 1 2 c0 1 0 1 5 ",
             (w.put_preamble(true, true, {}, 0); w.put_boolean(true); w.put_extension_bitmap(B("c0"), 2);
              open_type(w, [](auto &in) { in.put_boolean(false); });
              open_type(w, [](auto &in) { in.put_int(5, 0, 255); })),
             o += S(r.get_preamble(true, {}, 0));
             o += S(r.get_boolean()); uint8_t x[1]; o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " ";
             auto b = r.get_open_type(); o += open_len(b); o += S(b.get_boolean()); auto c = r.get_open_type();
             o += open_len(c); o += S(c.get_int(0, 255))),
        ROWN("SEQUENCE { ..., a BOOLEAN } {}", "00", "0 ", (w.put_preamble(true, false, {}, 0)),
             o += S(r.get_preamble(true, {}, 0))),
        ROWN("SEQUENCE { ..., a BOOLEAN } {a TRUE}", "8080c000", "1 1 80 1 1 ",
             (w.put_preamble(true, true, {}, 0); w.put_extension_bitmap(B("80"), 1);
              open_type(w, [](auto &in) { in.put_boolean(true); })),
             o += S(r.get_preamble(true, {}, 0));
             uint8_t x[1]; o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " "; auto in = r.get_open_type();
             o += open_len(in); o += S(in.get_boolean())),
        ROWN("SEQUENCE { a BOOLEAN, ..., [[ b BOOLEAN, c INTEGER (0..7) OPTIONAL ]] } {TRUE, b TRUE, c 5}", "c0407a00",
             "1 1 1 80 1 0 80 1 5 ",
             (w.put_preamble(true, true, {}, 0); w.put_boolean(true); w.put_extension_bitmap(B("80"), 1);
              open_type(w,
                        [](auto &in) {
                            // The addition group in double brackets is encoded as a SEQUENCE
                            // without a marker inside one open type. This preamble is therefore a
                            // single bit, the presence of the optional c.
                            in.put_preamble(false, false, B("80"), 1);
                            // b is mandatory within the group, so no presence bit stands for it
                            // and it follows the preamble directly.
                            in.put_boolean(true);
                            // With 101 for the value 5 the content is 1 1 101, which pads to e8.
                            // Placed after ten bits of outer fields and the length 01, it yields
                            // the 7a 00 at the end of the expected encoding.
                            in.put_int(5, 0, 7);
                        })),
             o += S(r.get_preamble(true, {}, 0));
             o += S(r.get_boolean()); uint8_t x[1]; o += S(r.get_extension_bitmap(x)); o += hex(x, 1) + " ";
             auto in = r.get_open_type(); o += open_len(in); uint8_t p[1]; o += S(in.get_preamble(false, p, 1));
             o += hex(p, 1) + " "; o += S(in.get_boolean()); o += S(in.get_int(0, 7))),
        // SEQUENCE OF (20)
        ROWN("SEQUENCE (SIZE (2)) OF BOOLEAN {TRUE, FALSE}", "80", "2 1 0 ",
             (w.put_count(2, fixed(2)); w.put_boolean(true); w.put_boolean(false)), o += S(r.get_count(fixed(2)));
             o += S(r.get_boolean()); o += S(r.get_boolean())),
        ROWN("SEQUENCE (SIZE (0..3)) OF INTEGER (0..7) {1, 2}", "8a", "2 1 2 ",
             (w.put_count(2, sz(0, 3)); w.put_int(1, 0, 7); w.put_int(2, 0, 7)), o += S(r.get_count(sz(0, 3)));
             o += S(r.get_int(0, 7)); o += S(r.get_int(0, 7))),
        ROWN("SEQUENCE OF INTEGER (0..255) {1, 2}", "020102", "2 1 2 ",
             (w.put_count(2, none); w.put_int(1, 0, 255); w.put_int(2, 0, 255)), o += S(r.get_count(none));
             o += S(r.get_int(0, 255)); o += S(r.get_int(0, 255))),
        ROWN("SEQUENCE (SIZE (1..2, ...)) OF BOOLEAN {TRUE}", "20", "1 1 ",
             (w.put_count(1, szx(1, 2)); w.put_boolean(true)), o += S(r.get_count(szx(1, 2)));
             o += S(r.get_boolean())),
        ROWN("SEQUENCE (SIZE (1..2, ...)) OF BOOLEAN {TRUE, FALSE}", "60", "2 1 0 ",
             (w.put_count(2, szx(1, 2)); w.put_boolean(true); w.put_boolean(false)), o += S(r.get_count(szx(1, 2)));
             o += S(r.get_boolean()); o += S(r.get_boolean())),
        ROWN("SEQUENCE (SIZE (1..2, ...)) OF BOOLEAN {TRUE, FALSE, TRUE}", "81d0", "3 1 0 1 ",
             (w.put_count(3, szx(1, 2)); w.put_boolean(true); w.put_boolean(false); w.put_boolean(true)),
             o += S(r.get_count(szx(1, 2)));
             o += S(r.get_boolean()); o += S(r.get_boolean()); o += S(r.get_boolean())),
        ROWN("SEQUENCE OF BOOLEAN 16384 x TRUE", "c1" + rep("ff", 2048) + "00", "16384 1 0 0 ",
             (bool frag = false; const uint32_t k = w.put_count(16384, none, frag);
              for (uint32_t i = 0; i < k; ++i) w.put_boolean(true); if (frag) w.put_length_part(16384 - k)),
             bool more = false;
             const uint32_t k = r.get_count(none, more); bool all = more;
             for (uint32_t i = 0; i < k; ++i) all = r.get_boolean() && all; o += S(k); o += S(all);
             o += S(r.get_length_part(more)); o += S(more)),
        // CHOICE (23)
        ROWN("CHOICE { a BOOLEAN, b INTEGER (0..3), c NULL } b:2", "60", "1 2 ",
             (w.put_choice_index(1, 3); w.put_int(2, 0, 3)), o += S(r.get_choice_index(3));
             o += S(r.get_int(0, 3))),
        ROWN("CHOICE { a BOOLEAN } a:TRUE", "80", "0 1 ", (w.put_choice_index(0, 1); w.put_boolean(true)),
             o += S(r.get_choice_index(1));
             o += S(r.get_boolean())),
        ROWN("CHOICE { a BOOLEAN, b BOOLEAN, ..., c INTEGER (0..255), d BOOLEAN } a:FALSE", "00", "0 0 ",
             (w.put_choice_index(0, 2, true, 8); w.put_boolean(false)), o += S(r.get_choice_index(2, true, 8));
             o += S(r.get_boolean())),
        ROWN("CHOICE { a BOOLEAN, b BOOLEAN, ..., c INTEGER (0..255), d BOOLEAN } c:5", "800105", "2 1 5 ",
             (w.put_choice_index(2, 2, true, 8); open_type(w, [](auto &in) { in.put_int(5, 0, 255); })),
             o += S(r.get_choice_index(2, true, 8));
             auto in = r.get_open_type(); o += open_len(in); o += S(in.get_int(0, 255))),
        ROWN("CHOICE { a BOOLEAN, b BOOLEAN, ..., c INTEGER (0..255), d BOOLEAN } d:TRUE", "810180", "3 1 1 ",
             (w.put_choice_index(3, 2, true, 8); open_type(w, [](auto &in) { in.put_boolean(true); })),
             o += S(r.get_choice_index(2, true, 8));
             auto in = r.get_open_type(); o += open_len(in); o += S(in.get_boolean())),
        ROWN("open type from octets", "0201ff", "2 ", (w.put_open_octets(B("01ff"))), o += open_len(r.get_open_type())),
        ROWN("open type of an empty encoding from no octets", "0100", "1 ", (w.put_open_octets({})),
             o += open_len(r.get_open_type())),
    };
    return rows;
}

enum class Layer { c, cpp };

// Writes one row, compares the octets, then reads them back on the reader of the same layer. W and
// R are named explicitly by the caller, which picks the matching put and get pair from the row;
// the layer text serves just the failure trace.
template <class W, class R>
void run_row(const Row &row, const std::function<void(W &)> &put, const std::function<std::string(R &)> &get,
             const char *layer) {
    SCOPED_TRACE(row.name + std::string(" / ") + layer);
    std::vector<uint8_t> out(8192);
    W w{std::span<uint8_t>(out)};
    put(w);
    // Taken before complete(), which moves the position to the end of the last octet. The reader
    // does not read the padding, so this unpadded count is the one its position must match at the
    // end.
    const uint32_t bits = w.bits();
    w.complete();
    // A refused writer would make the octet comparison and the reads below meaningless, hence an
    // ASSERT that leaves this row; the caller goes on with the next one.
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(hex(w.written()), row.hex);

    // The reader gets the complete encoding and one more octet, so that its bound (8 x
    // the octets) lets it read the encoding to its last bit.
    Bytes in = B(row.hex);
    // A position must stay below the bound. The 16 bits of 1234 under fixed(2) would reach a bound
    // of 16 and be refused; with the third octet the bound is 24 and they pass.
    in.push_back(0);
    R r{std::span<const uint8_t>(in)};
    EXPECT_EQ(get(r), row.value);
    EXPECT_TRUE(r.ok());
    // Equal values alone would not show a reader that takes a bit too many or too few at the end;
    // equal positions do.
    EXPECT_EQ(r.bits(), bits);
}

TEST(UperX691, WorkedExamplesBothWaysBothLayers) {
    for (const Row &row : worked_examples()) {
        run_row<CW, CR>(row, row.put_c, row.get_c, "C");
        run_row<asn1::uper::Writer, asn1::uper::Reader>(row, row.put_cpp, row.get_cpp, "C++");
    }
}

// ---- all or nothing ----

// The stream record and the buffer before a call that must be refused; after the call
// only `error` may differ, and it must be set.
struct Frozen {
    // A copy of the record made at construction. Construct it after the setup of the stream and
    // directly before the call under test, or legitimate moves will count as changes.
    ASN1_Stream rec;
    // Copied from the live buffer, so n must not exceed the memory behind s.buf. With n equal to 0
    // just the record is compared.
    Bytes octets;
    Frozen(const ASN1_Stream &s, size_t n) : rec(s), octets(s.buf, s.buf + n) {}
    // Compares the stream after the call with the copy field by field. The checks are EXPECTs, so
    // one failing call reports each difference it left, not just the first.
    void expect_refused(const ASN1_Stream &s) const {
        EXPECT_EQ(s.error, 1);
        EXPECT_EQ(s.buf, rec.buf);
        // The position is held three times over, as pointer, bit within the octet and count of
        // consumed bits. A refusal that restores some of them would leave the stream inconsistent
        // for the next call, so the three are checked one by one.
        EXPECT_EQ(s.ptr, rec.ptr);
        EXPECT_EQ(s.bit, rec.bit);
        EXPECT_EQ(s.consumed, rec.consumed);
        EXPECT_EQ(s.max, rec.max);
        EXPECT_EQ(s.align, rec.align);
        EXPECT_EQ(s.alloc, rec.alloc);
        // Reads the buffer again through the pointer and compares it with the copy, which catches
        // a writer that puts back its position but leaves bits behind.
        EXPECT_EQ(Bytes(s.buf, s.buf + octets.size()), octets);
    }
};

// Every reader of a single-call row meets its encoding cut after each bit: the stream
// then holds only the bits before the cut (bound cut + 1, on a heap block of exactly the
// bound buffer) and the read is refused as a whole.
TEST(UperX691, TruncatedEncodingsAreRefusedWhole) {
    for (const Row &row : worked_examples()) {
        // Rows with several reads are left out, since their earlier fields can be read in full
        // before the cut.
        if (!row.single) continue;
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> out(8192);
        CW w{std::span<uint8_t>(out)};
        row.put_c(w);
        // The count of meaningful bits, without padding. A cut inside the padding would remove
        // nothing the reader needs, and the read would rightly succeed.
        const uint32_t bits = w.bits();
        const Bytes enc(w.written().begin(), w.written().end());
        // Long encodings: every cut near the start and the end, a stride in between.
        for (uint32_t cut = 0; cut < bits; cut += (cut < 64 || bits - cut < 64) ? 1u : 61u) {
            // The octets that hold the bits before the cut, rounded up: none for cut 0, one for
            // cuts 1 to 8, two for cut 9.
            const uint32_t octets = (cut + 7) / 8;
            // A heap block of its own for each cut lets a memory checker notice a read past the
            // short input, which the 8192-octet buffer above would hide. The extra octet is
            // value-initialized to 0.
            auto block = std::make_unique<uint8_t[]>(octets + 1);
            // The last octet copied still carries the real bits after the cut: cut 9 copies 16
            // bits. The bound alone has to stop the reader, as the missing content is partly there
            // to be read by mistake.
            std::memcpy(block.get(), enc.data(), octets);
            ASN1_Stream s;
            // Bound cut + 1 makes exactly the bits before the cut readable. A string of 16 bits
            // cut at 15 gets bound 16, and its last bit would reach that bound.
            uper_init_stream(&s, block.get(), cut + 1);
            const Frozen before(s, octets);
            CR r{s};
            row.get_c(r);
            before.expect_refused(r.s);
            // Stops at the first failure, because a faulty reader would otherwise repeat it for
            // hundreds of cuts and many rows.
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Writers given a value, size or count outside the constraint, or an encoding that does
// not fit below the bound, set `error` and neither write nor move. Each runs on a stream
// that already holds 3 bits.
TEST(UperX691, WritersRefuseWithoutWritingOrMoving) {
    // Static storage lets the captureless lambdas below name these octets. 16384 octets also cover
    // the longest octet string and, at one bit per unit, the longest bit string that the cases
    // offer.
    static const Bytes big(16384, 0x5a);
    static const std::string chars16k(16384, 'A');
    struct Case {
        const char *name;
        // The first group uses 128, roomy enough that the argument itself is the reason for
        // refusal. The later group uses legal arguments under a bound chosen to be too small.
        uint32_t max;  // bound of the stream
        std::function<void(ASN1_Stream *)> call;
    };
    // The tight bounds count the 3 bits already written. OCTET STRING (SIZE (0..8)) of 2 needs 4 +
    // 16 bits, so 3 + 20 = 23 just reaches bound 23 and is refused. Open octets of 2 need 8 + 16
    // bits, which reach 27. A BOOLEAN after 3 bits reaches 4. In a full stream of 65535, 16384
    // octets need over 131072 bits and as many IA5 characters 114688.
    const std::vector<Case> cases = {
        {"INTEGER (0..7) 8", 128, [](ASN1_Stream *s) { uper_put_int(s, 8, 0, 7); }},
        {"INTEGER (0..7) -1", 128, [](ASN1_Stream *s) { uper_put_int(s, -1, 0, 7); }},
        {"INTEGER lb above ub", 128, [](ASN1_Stream *s) { uper_put_int(s, 5, 6, 4); }},
        {"unsigned INTEGER (10..20) 9", 128, [](ASN1_Stream *s) { uper_put_uint(s, 9, 10, 20); }},
        {"INTEGER (5..MAX) 4", 128, [](ASN1_Stream *s) { uper_put_semi_int(s, 4, 5); }},
        {"unsigned INTEGER (5..MAX) 4", 128, [](ASN1_Stream *s) { uper_put_semi_uint(s, 4, 5); }},
        {"INTEGER (0..7, ...) lb above ub", 128, [](ASN1_Stream *s) { uper_put_int_ext(s, 3, 7, 0); }},
        {"ENUMERATED index 3 of 3", 128, [](ASN1_Stream *s) { uper_put_enumerated(s, 3, 3, 0, 8); }},
        {"ENUMERATED without root items", 128, [](ASN1_Stream *s) { uper_put_enumerated(s, 0, 0, 1, 8); }},
        {"CHOICE index 3 of 3", 128, [](ASN1_Stream *s) { uper_put_choice_index(s, 3, 3, 0, 8); }},
        {"BIT STRING (SIZE (4)) of 5 bits", 128,
         [](ASN1_Stream *s) { uper_put_bit_string(s, big.data(), 5, 4, 4, 0); }},
        {"BIT STRING (SIZE (4..8)) of 3 bits", 128,
         [](ASN1_Stream *s) { uper_put_bit_string(s, big.data(), 3, 4, 8, 0); }},
        {"BIT STRING without bits", 128, [](ASN1_Stream *s) { uper_put_bit_string(s, nullptr, 3, 0, 8, 0); }},
        {"OCTET STRING (SIZE (0..2)) of 3", 128,
         [](ASN1_Stream *s) { uper_put_octet_string(s, big.data(), 3, 0, 2, 0); }},
        {"OCTET STRING size lb above ub", 128,
         [](ASN1_Stream *s) { uper_put_octet_string(s, big.data(), 3, 4, 2, 1); }},
        {"IA5String with code 128", 128, [](ASN1_Stream *s) { uper_put_ia5_string(s, "a\x80", 2, 0, 8, 0); }},
        {"VisibleString with a tab", 128, [](ASN1_Stream *s) { uper_put_visible_string(s, "a\tb", 3, 0, 8, 0); }},
        {"NumericString with a letter", 128, [](ASN1_Stream *s) { uper_put_numeric_string(s, "12a", 3, 0, 8, 0); }},
        {"IA5String (SIZE (4)) of 3", 128, [](ASN1_Stream *s) { uper_put_ia5_string(s, "abc", 3, 4, 4, 0); }},
        {"extension bitmap of 0 additions", 128, [](ASN1_Stream *s) { uper_put_extension_bitmap(s, big.data(), 0); }},
        {"preamble with additions on a type without a marker", 128,
         [](ASN1_Stream *s) { uper_put_preamble(s, 0, 1, big.data(), 3); }},
        {"SEQUENCE (SIZE (0..3)) OF count 4", 128,
         [](ASN1_Stream *s) { uper_put_count(s, 4, 0, 3, 0, nullptr, nullptr); }},
        {"open type of a null stream", 128, [](ASN1_Stream *s) { uper_put_open_type(s, nullptr); }},
        {"open type of itself", 128, [](ASN1_Stream *s) { uper_put_open_type(s, s); }},
        // no room: the whole encoding is tested before its first bit
        {"INTEGER of 21 bits in 16", 16, [](ASN1_Stream *s) { uper_put_int(s, 5, 0, 1 << 20); }},
        {"unconstrained INTEGER in 16", 16, [](ASN1_Stream *s) { uper_put_unconstrained_int(s, 300); }},
        {"INTEGER (0..7, ...) 300 in 24", 24, [](ASN1_Stream *s) { uper_put_int_ext(s, 300, 0, 7); }},
        {"normally small 64 in 16", 16, [](ASN1_Stream *s) { uper_put_small_number(s, 64); }},
        {"ENUMERATED extension 64 in 16", 16, [](ASN1_Stream *s) { uper_put_enumerated(s, 65, 1, 1, 8); }},
        {"OCTET STRING (SIZE (0..8)) of 2 in 23", 23,
         [](ASN1_Stream *s) { uper_put_octet_string(s, big.data(), 2, 0, 8, 0); }},
        {"BIT STRING of 16384 bits in 8000", 8000,
         [](ASN1_Stream *s) { uper_put_bit_string(s, big.data(), 16384, 0, ASN1_UNBOUNDED, 0); }},
        {"OCTET STRING of 16384 in a full stream", 65535,
         [](ASN1_Stream *s) { uper_put_octet_string(s, big.data(), 16384, 0, ASN1_UNBOUNDED, 0); }},
        {"IA5String of 16384 in a full stream", 65535,
         [](ASN1_Stream *s) { uper_put_ia5_string(s, chars16k.data(), 16384, 0, ASN1_UNBOUNDED, 0); }},
        {"UTF8String of 3 in 32", 32, [](ASN1_Stream *s) { uper_put_utf8_string(s, big.data(), 3); }},
        {"preamble of 70 bits in 72", 72, [](ASN1_Stream *s) { uper_put_preamble(s, 1, 0, big.data(), 70); }},
        {"extension bitmap of 70 in 80", 80, [](ASN1_Stream *s) { uper_put_extension_bitmap(s, big.data(), 70); }},
        {"length part of 200 in 16", 16, [](ASN1_Stream *s) { uper_put_length_part(s, 200, nullptr); }},
        {"count of 200 in 16", 16,
         [](ASN1_Stream *s) { uper_put_count(s, 200, 0, ASN1_UNBOUNDED, 0, nullptr, nullptr); }},
        {"open octets of 2 in 27", 27, [](ASN1_Stream *s) { uper_put_open_octets(s, big.data(), 2); }},
        {"empty open octets in 16", 16, [](ASN1_Stream *s) { uper_put_open_octets(s, nullptr, 0); }},
        {"BOOLEAN in 4", 4, [](ASN1_Stream *s) { uper_put_boolean(s, 1); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh zeroed buffer per case; its 65536 bits cover the largest bound in the table,
        // 65535. Being cleared, it also shows stray one-bits in the final comparison.
        std::vector<uint8_t> buf(8192);
        ASN1_Stream s;
        uper_init_stream(&s, buf.data(), c.max);
        // Three bits, 101, move the stream off its start and into the middle of an octet. A
        // refusal that went back to the beginning, or cleared the octet in progress, would then be
        // seen.
        uper_put_bits_stream(&s, 5, 3);
        ASSERT_EQ(s.error, 0);
        // Taken after the three bits, so they belong to what the refused call has to preserve.
        const Frozen before(s, buf.size());
        c.call(&s);
        before.expect_refused(s);
    }
}

TEST(UperX691, EmptyCompleteEncodingNeedsRoomForItsOctet) {
    // Filled with ones, so a zero octet written by the refused call would differ from the
    // snapshot.
    uint8_t buf[2] = {0xff, 0xff};
    ASN1_Stream s;
    // The encoding is empty, but a complete encoding has at least one octet. Its 8 bits would
    // reach bound 8, so the call must refuse, whereas bound 9 below is just enough.
    uper_init_stream(&s, buf, 8);
    const Frozen before(s, 2);
    EXPECT_EQ(uper_complete_encoding(&s, nullptr), 0u);
    before.expect_refused(s);
    uper_init_stream(&s, buf, 9);
    buf[0] = 0;
    // Returns the length in octets, here 1, although no field was written; the position moves over
    // that octet.
    EXPECT_EQ(uper_complete_encoding(&s, nullptr), 1u);
    EXPECT_EQ(s.consumed, 8);
    // The position is now a nonzero multiple of 8, so there is neither a partial octet to fill nor
    // an empty encoding to extend.
    EXPECT_EQ(uper_complete_encoding(&s, nullptr), 1u);  // a second call changes nothing
    EXPECT_EQ(buf[0], 0);
}

// Forged encodings: the reader sets `error`, consumes nothing and leaves the destination
// (256 octets of ee) as it was.
TEST(UperX691, ReadersRefuseForgedEncodings) {
    using Call = std::function<void(ASN1_Stream *, uint8_t *)>;
    // Each call gets the stream and a destination. Cases that read no string ignore the second
    // argument, which keeps one signature for the table.
    struct Case {
        const char *name;
        std::string hex;
        Call call;
    };
    // A full 16K part: header c1 and 16384 one-bits. Used twice in a row it offers 32768 bits as
    // two parts, where the length rules call for the largest fragment that fits, one c2 part, so
    // the reader must refuse it although no bit is missing.
    const std::string frag = "c1" + rep("ff", 2048);
    // Many entries are readable but not in the one permitted form. 80 82 80 is 1, length 1, value
    // 5: an extension form for a value inside the root. bf is 1, 0, 111111, an extension index of
    // 63, which added to UINT32_MAX root items no longer fits 32 bits. 82 f8 is 1, 00000101,
    // 11111, a bitmap of 5 additions in the form meant for more than 64.
    const std::vector<Case> cases = {
        {"INTEGER (0..4) offset 7", "e0", [](ASN1_Stream *s, uint8_t *) { uper_get_int(s, 0, 4, nullptr); }},
        {"unsigned INTEGER (0..4) offset 5", "a0", [](ASN1_Stream *s, uint8_t *) { uper_get_uint(s, 0, 4, nullptr); }},
        {"INTEGER lb above ub", "00", [](ASN1_Stream *s, uint8_t *) { uper_get_int(s, 1, 0, nullptr); }},
        {"ENUMERATED index 3 of 3", "c0",
         [](ASN1_Stream *s, uint8_t *) { uper_get_enumerated(s, 3, 0, 8, nullptr, nullptr); }},
        {"ENUMERATED extension index past 2^32", "bf",
         [](ASN1_Stream *s, uint8_t *) { uper_get_enumerated(s, UINT32_MAX, 1, 8, nullptr, nullptr); }},
        {"CHOICE without root alternatives", "00",
         [](ASN1_Stream *s, uint8_t *) { uper_get_choice_index(s, 0, 1, 8, nullptr, nullptr); }},
        {"length header 11000000", "c0", [](ASN1_Stream *s, uint8_t *) { uper_get_length_part(s, nullptr, nullptr); }},
        {"length header 11000101", "c5", [](ASN1_Stream *s, uint8_t *) { uper_get_length_part(s, nullptr, nullptr); }},
        {"two-octet length of 5", "8005", [](ASN1_Stream *s, uint8_t *) { uper_get_length_part(s, nullptr, nullptr); }},
        {"semi-constrained of 0 octets", "00", [](ASN1_Stream *s, uint8_t *) { uper_get_semi_int(s, 0, nullptr); }},
        {"semi-constrained of 9 octets", "09" + rep("01", 9),
         [](ASN1_Stream *s, uint8_t *) { uper_get_semi_uint(s, 0, nullptr); }},
        {"semi-constrained with a leading 00", "020005",
         [](ASN1_Stream *s, uint8_t *) { uper_get_semi_int(s, 0, nullptr); }},
        {"semi-constrained past INT64_MAX", "08" + rep("ff", 8),
         [](ASN1_Stream *s, uint8_t *) { uper_get_semi_int(s, 0, nullptr); }},
        {"semi-constrained past UINT64_MAX", "08" + rep("ff", 8),
         [](ASN1_Stream *s, uint8_t *) { uper_get_semi_uint(s, 1, nullptr); }},
        {"unconstrained of 0 octets", "00", [](ASN1_Stream *s, uint8_t *) { uper_get_unconstrained_int(s, nullptr); }},
        {"unconstrained with a repeated sign ff", "02ffff",
         [](ASN1_Stream *s, uint8_t *) { uper_get_unconstrained_int(s, nullptr); }},
        {"unconstrained with a repeated sign 00", "020005",
         [](ASN1_Stream *s, uint8_t *) { uper_get_unconstrained_int(s, nullptr); }},
        {"unconstrained of 9 octets", "09" + rep("11", 9),
         [](ASN1_Stream *s, uint8_t *) { uper_get_unconstrained_int(s, nullptr); }},
        {"unconstrained with a fragment header", "c1" + rep("00", 40),
         [](ASN1_Stream *s, uint8_t *) { uper_get_unconstrained_int(s, nullptr); }},
        {"INTEGER (0..7, ...) root value 5 in the extension form", "808280",
         [](ASN1_Stream *s, uint8_t *) { uper_get_int_ext(s, 0, 7, nullptr); }},
        {"normally small 5 in the long form", "808280",
         [](ASN1_Stream *s, uint8_t *) { uper_get_small_number(s, nullptr); }},
        {"BIT STRING (SIZE (0..5)) length 6", "c0",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 2048, 0, 5, 0, nullptr); }},
        {"BIT STRING (SIZE (4, ...)) root size in the extension form", "8258",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 2048, 4, 4, 1, nullptr); }},
        {"BIT STRING (SIZE (8..70000)) general length 5", "05f8",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 2048, 8, 70000, 0, nullptr); }},
        {"BIT STRING longer than the room", "10ffff",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 15, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"BIT STRING with header 11000101", "c5" + rep("ff", 40),
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 2048, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"BIT STRING fragment past the bound", "c1" + rep("ff", 100),
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 2048, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"OCTET STRING longer than the room", "03aabbcc",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_octet_string(s, d, 2, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"OCTET STRING past the bound", "05aabb",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_octet_string(s, d, 256, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"UTF8String longer than the room", "03616263",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_utf8_string(s, d, 2, nullptr); }},
        {"VisibleString with code 1f", "013e",
         [](ASN1_Stream *s, uint8_t *d) {
             // 01 gives one character, and 3e starts with the seven bits 0011111, code 1f, one
             // below the space that opens the VisibleString range.
             uper_get_visible_string(s, reinterpret_cast<char *>(d), 256, 0, ASN1_UNBOUNDED, 0, nullptr);
         }},
        {"VisibleString with code 7f after good ones", "03c387fe",
         [](ASN1_Stream *s, uint8_t *d) {
             // Three codes of seven bits: 1100001, 1100001, 1111111, that is two letters a and
             // then 7f. The good characters come first, so a reader that stores while it checks
             // would leave them in the destination.
             uper_get_visible_string(s, reinterpret_cast<char *>(d), 256, 0, ASN1_UNBOUNDED, 0, nullptr);
         }},
        {"NumericString with index 11", "01b0",
         [](ASN1_Stream *s, uint8_t *d) {
             // Four bits per character, with index 0 for the space and 1 to 10 for the digits. The
             // nibble b is 11, which the four bits can hold but the alphabet does not have.
             uper_get_numeric_string(s, reinterpret_cast<char *>(d), 256, 0, ASN1_UNBOUNDED, 0, nullptr);
         }},
        {"IA5String longer than the room", "0291a4",
         [](ASN1_Stream *s, uint8_t *d) {
             // Two characters announced, room for one: the whole string is refused and the first
             // character is not stored either.
             uper_get_ia5_string(s, reinterpret_cast<char *>(d), 1, 0, ASN1_UNBOUNDED, 0, nullptr);
         }},
        {"a fragment of 16K followed by another fragment", frag + frag + "00",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 2048 * 8 * 2, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"open type of 0 octets", "00",
         [](ASN1_Stream *s, uint8_t *) { uper_get_open_type(s, nullptr, nullptr, nullptr); }},
        {"open type with a fragment header", "c1" + rep("00", 40),
         [](ASN1_Stream *s, uint8_t *) { uper_get_open_type(s, nullptr, nullptr, nullptr); }},
        {"open type past the bound", "05aabb",
         [](ASN1_Stream *s, uint8_t *) { uper_get_open_type(s, nullptr, nullptr, nullptr); }},
        {"extension bitmap of 5 in the long form", "82f8",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_extension_bitmap(s, d, 64, nullptr); }},
        {"extension bitmap of 10 with room for 8", "12ff",
         [](ASN1_Stream *s, uint8_t *d) { uper_get_extension_bitmap(s, d, 8, nullptr); }},
        {"SEQUENCE (SIZE (1..2, ...)) OF root count 2 in the extension form", "8100",
         [](ASN1_Stream *s, uint8_t *) { uper_get_count(s, 1, 2, 1, nullptr, nullptr); }},
        {"SEQUENCE (SIZE (100..70000)) OF count 5", "05",
         [](ASN1_Stream *s, uint8_t *) { uper_get_count(s, 100, 70000, 0, nullptr, nullptr); }},
        {"SEQUENCE (SIZE (0..2)) OF count 3", "c0",
         [](ASN1_Stream *s, uint8_t *) { uper_get_count(s, 0, 2, 0, nullptr, nullptr); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes in = B(c.hex);
        std::vector<uint8_t> block(in.begin(), in.end());
        // The extra zero octet raises the bound, so that entries about a wrong value are not
        // refused merely for lack of bits. Entries about the bound still exceed it: 05aabb asks
        // for 8 + 40 bits under a bound of 32.
        block.push_back(0);
        ASN1_Stream s;
        uper_init_stream(&s, block.data(), static_cast<uint32_t>(8 * block.size()));
        const Frozen before(s, block.size());
        // Large enough for the largest room that a case states, 32768 bits or 4096 octets, so a
        // reader that does write stays within this memory and is caught by the comparison.
        std::vector<uint8_t> dest(256 + 4096, 0xee);
        c.call(&s, dest.data());
        before.expect_refused(s);
        // Compares the whole block, since a partial write could land anywhere in it and not just
        // in the first octets.
        EXPECT_EQ(dest, std::vector<uint8_t>(dest.size(), 0xee));
    }
}

// A refused read of a string, preamble or bitmap leaves the caller's destination as it
// was at every cut point, fragmented strings included.
TEST(UperX691, TruncatedStringsLeaveTheDestinationUntouched) {
    Bytes src(4096);
    // 37 is odd, so 256 consecutive octets take 256 different values. Content shifted by an octet
    // or taken from the wrong place cannot look right by chance.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::string text(300, 'q');
    struct Case {
        const char *name;
        // Writers capture src and text by reference; both outlive the table. They run once per
        // case, and the cuts below share the result.
        std::function<void(ASN1_Stream *)> put;
        std::function<void(ASN1_Stream *, uint8_t *)> get;
    };
    // The entries differ in where the read can fail: in an extension bit, in a length field, in
    // the content, or, for 16385 bits, in the second length header after 16384 bits were
    // available. The room in each get is at least the size written, so the cut is the sole ground
    // for refusal.
    const std::vector<Case> cases = {
        {"BIT STRING of 16385 bits",
         [&](ASN1_Stream *s) { uper_put_bit_string(s, src.data(), 16385, 0, ASN1_UNBOUNDED, 0); },
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 32768, 0, ASN1_UNBOUNDED, 0, nullptr); }},
        {"BIT STRING (SIZE (70..90))", [&](ASN1_Stream *s) { uper_put_bit_string(s, src.data(), 77, 70, 90, 0); },
         [](ASN1_Stream *s, uint8_t *d) { uper_get_bit_string(s, d, 90, 70, 90, 0, nullptr); }},
        {"OCTET STRING (SIZE (0..300, ...)) of 301",
         [&](ASN1_Stream *s) { uper_put_octet_string(s, src.data(), 301, 0, 300, 1); },
         [](ASN1_Stream *s, uint8_t *d) { uper_get_octet_string(s, d, 400, 0, 300, 1, nullptr); }},
        {"VisibleString of 300", [&](ASN1_Stream *s) { uper_put_visible_string(s, text.data(), 300, 0, 300, 0); },
         [](ASN1_Stream *s, uint8_t *d) {
             uper_get_visible_string(s, reinterpret_cast<char *>(d), 300, 0, 300, 0, nullptr);
         }},
        {"preamble of 70", [&](ASN1_Stream *s) { uper_put_preamble(s, 1, 1, src.data(), 70); },
         [](ASN1_Stream *s, uint8_t *d) { uper_get_preamble(s, 1, d, 70, nullptr); }},
        {"extension bitmap of 70", [&](ASN1_Stream *s) { uper_put_extension_bitmap(s, src.data(), 70); },
         [](ASN1_Stream *s, uint8_t *d) { uper_get_extension_bitmap(s, d, 72, nullptr); }},
    };
    // For each case the encoding is made once, read under rising bounds that are all too small,
    // and at last read with enough room.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> enc(8192);
        ASN1_Stream w;
        // A bound of 65535 fits the 65536 bits of the buffer and leaves the longest case, 16401
        // bits, far from it.
        uper_init_stream(&w, enc.data(), 65535);
        c.put(&w);
        ASSERT_EQ(w.error, 0);
        const uint32_t bits = w.consumed;
        // Single steps at the start, at the end and around bit 16384, larger steps elsewhere. The
        // string of 16385 bits takes 8 + 16384 + 8 + 1 bits, so its second header lies at bits
        // 16392 to 16399, within the finely stepped part.
        for (uint32_t cut = 0; cut < bits;
             cut += (cut < 40 || bits - cut < 40 || (cut > 16380 && cut < 16420)) ? 1u : 53u) {
            ASN1_Stream s;
            // The stream lies directly on the shared encoding, so the octets after the cut are
            // still present and the bound alone hides them. Reads leave the encoding unchanged,
            // which allows its reuse for the next cut.
            uper_init_stream(&s, enc.data(), cut + 1);
            const Frozen before(s, (cut + 7) / 8);
            // Filled anew for each cut, so a write at one cut cannot be blamed on another. 4096
            // octets match the largest room offered, 32768 bits.
            std::vector<uint8_t> dest(4096, 0xee);
            c.get(&s, dest.data());
            before.expect_refused(s);
            // An ASSERT here ends the test at the first cut that touched the destination and names
            // it, in place of one long dump per cut.
            ASSERT_EQ(dest, std::vector<uint8_t>(4096, 0xee)) << "cut " << cut;
        }
        ASN1_Stream s;
        // One more bit of bound than the encoding has makes the same call succeed. This shows that
        // the refusals above came from the cuts and not from a wrong argument in the case.
        uper_init_stream(&s, enc.data(), bits + 1);
        std::vector<uint8_t> dest(4096, 0xee);
        c.get(&s, dest.data());
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(s.consumed, bits);
    }
}

// ---- boundaries ----

// A bit stream model for the expected encodings below: fields appended most significant
// bit first.
struct Wire {
    // An independent and deliberately simple packer, one bit at a time, so that expected encodings
    // do not depend on the code under test. The last octet is filled with zero bits.
    Bytes octets;
    uint64_t bits = 0;
    // Appends the low n bits of v; n may be 0 and must not exceed 64, the width of v. Counting
    // with i-- > 0 visits n - 1 down to 0 without an unsigned index going below zero. put(5, 3) on
    // an empty Wire leaves the octet a0 and bits equal to 3.
    void put(uint64_t v, uint32_t n) {
        for (uint32_t i = n; i-- > 0;) {
            // A new octet is added just when the previous one is full, so octets always has the
            // count of bits rounded up.
            if (bits % 8 == 0) octets.push_back(0);
            if ((v >> i) & 1u) octets.back() |= static_cast<uint8_t>(0x80u >> (bits % 8));
            ++bits;
        }
    }
    // Copies n bits from any bit position in src to the current position, neither of which needs
    // to start an octet. That is needed after an odd-sized header or a partly filled octet.
    void put_run(const Bytes &src, uint64_t first_bit, uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) {
            // Numbers the bits of src from the most significant bit of octet 0. Bit 16384 is the
            // top bit of octet 2048, where the content after a first 16K fragment begins.
            const uint64_t b = first_bit + i;
            put((src[b / 8] >> (7 - b % 8)) & 1u, 1);
        }
    }
};

// Lengths of 0, 127, 128, 16383, 16384, 16385 and multiples of 16K: the header octets in
// the right places (fragments of 16K, 32K, 48K, the final length after them), written
// and read back, on bit strings, the unit that a stream holds past 16K.
TEST(UperX691, GeneralLengthBoundariesOnBitStrings) {
    // 65536 bits of source, enough for the longest case of 49152 + 16000 = 65152 bits.
    Bytes src(8192);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 37 + 11);
    // One length header with its width in bits and the content bits that follow it. The width has
    // to be stated because leading zeros count: the header 00 takes 8 bits.
    struct Part {
        uint32_t header, header_bits, units;
    };
    struct Case {
        uint32_t n;
        std::vector<Part> parts;
    };
    // Headers can be worked out by hand. Up to 127 the octet is the length itself. Up to 16383 it
    // is 8000 hex plus the length, so 128 gives 8080 and 16000 gives be80. From 16384 on it is c0
    // plus the number of 16K blocks, and a last length must follow even when nothing remains,
    // hence the 00 after c1, c2 and c3.
    const std::vector<Case> cases = {
        {0, {{0x00, 8, 0}}},
        {1, {{0x01, 8, 1}}},
        {127, {{0x7f, 8, 127}}},
        {128, {{0x8080, 16, 128}}},
        {16383, {{0xbfff, 16, 16383}}},
        {16384, {{0xc1, 8, 16384}, {0x00, 8, 0}}},
        {16385, {{0xc1, 8, 16384}, {0x01, 8, 1}}},
        {16384 + 128, {{0xc1, 8, 16384}, {0x8080, 16, 128}}},
        {32768, {{0xc2, 8, 32768}, {0x00, 8, 0}}},
        {49152, {{0xc3, 8, 49152}, {0x00, 8, 0}}},
        {49152 + 16000, {{0xc3, 8, 49152}, {0xbe80, 16, 16000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.n);
        Wire expect;
        // The position in the source runs on across the parts, as the headers cut the string
        // without skipping content.
        uint64_t first = 0;
        for (const Part &p : c.parts) {
            expect.put(p.header, p.header_bits);
            expect.put_run(src, first, p.units);
            first += p.units;
        }
        std::vector<uint8_t> out(8192);
        // Written through the C++ layer and read below through the C call, so one pass also checks
        // that the two agree on the form.
        asn1::uper::Writer w{std::span<uint8_t>(out)};
        w.put_bit_string(src, c.n, none);
        ASSERT_TRUE(w.ok());
        EXPECT_EQ(w.bits(), expect.bits);
        // Compares the octets of the expected encoding; the rest of the output buffer is left out.
        EXPECT_TRUE(std::equal(expect.octets.begin(), expect.octets.end(), out.begin()));

        ASN1_Stream s;
        // The smallest bound that admits the encoding. It also proves that the reader asks for no
        // bit after the string.
        uper_init_stream(&s, out.data(), static_cast<uint32_t>(expect.bits + 1));
        std::vector<uint8_t> back(8192, 0xee);
        // The room is exactly the length of the string in bits, so a full destination must be
        // accepted; for n equal to 0 a room of 0 is enough.
        EXPECT_EQ(uper_get_bit_string(&s, back.data(), c.n, 0, ASN1_UNBOUNDED, 0, nullptr), c.n);
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(s.consumed, expect.bits);
        // Both strings are packed again through Wire, which takes just their n bits. Comparing the
        // raw octets would fail on the last one, where src holds further pattern bits and back
        // holds zeros.
        Wire again;
        again.put_run(back, 0, c.n);
        Wire orig;
        orig.put_run(src, 0, c.n);
        EXPECT_EQ(again.octets, orig.octets);
        // With 127 bits the mask is ff shifted right by 7, so the single bit after the string is
        // checked. When n is a multiple of 8 there is no partly used octet to look at.
        if (c.n % 8 != 0) {
            EXPECT_EQ(back[c.n / 8] & (0xffu >> (c.n % 8)), 0u) << "bits after the last are cleared";
        }
        EXPECT_EQ(back[(c.n + 7) / 8], 0xee) << "nothing written past the string";
    }
}

// uper_put_length_part picks the part for what remains; the reader gives it back with
// `more` set after a fragment header.
TEST(UperX691, LengthPartsAndCounts) {
    struct Case {
        uint32_t remaining;
        const char *hex;
        // What one part covers, not what remains. The caller subtracts it and calls again as long
        // as more is set.
        uint32_t units;
        bool more;
    };
    // 32767 takes one 16K block and leaves 16383 for the next part. A header counts at most four
    // blocks, so from 65536 upwards, even for 2^30, one part covers 65536.
    const Case cases[] = {
        {0, "00", 0, false},           {127, "7f", 127, false},    {128, "8080", 128, false},
        {16383, "bfff", 16383, false}, {16384, "c1", 16384, true}, {32767, "c1", 16384, true},
        {32768, "c2", 32768, true},    {49152, "c3", 49152, true}, {65536, "c4", 65536, true},
        {1u << 30, "c4", 65536, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.remaining);
        uint8_t out[4] = {};
        asn1::uper::Writer w{std::span<uint8_t>(out)};
        EXPECT_EQ(w.put_length_part(c.remaining), c.units);
        EXPECT_EQ(hex(w.written()), c.hex);
        asn1::uper::Reader r{std::span<const uint8_t>(out)};
        // Starts as the opposite of the expected flag, so a reader that forgets to set it cannot
        // pass.
        bool more = !c.more;
        EXPECT_EQ(r.get_length_part(more), c.units);
        EXPECT_EQ(more, c.more);
        EXPECT_TRUE(r.ok());
    }

    // 20000 components of SEQUENCE OF NULL: a fragment of 16K, then the final count.
    uint8_t out[8] = {};
    asn1::uper::Writer w{std::span<uint8_t>(out)};
    bool frag = false;
    // Returns how many components the caller must write before the next length part. frag tells
    // that such a part has to follow.
    EXPECT_EQ(w.put_count(20000, none, frag), 16384u);
    EXPECT_TRUE(frag);
    EXPECT_EQ(w.put_length_part(20000 - 16384), 3616u);
    // c1 for 16384, then 8000 hex plus 3616, or 8e20. NULL components have no bits, so the two
    // headers stand side by side.
    EXPECT_EQ(hex(w.written()), "c18e20");
    asn1::uper::Reader r{std::span<const uint8_t>(out)};
    bool more = false;
    // The reading side follows the same order: the count with its flag, the components, then
    // length parts until the flag is clear.
    EXPECT_EQ(r.get_count(none, more), 16384u);
    EXPECT_TRUE(more);
    EXPECT_EQ(r.get_length_part(more), 3616u);
    EXPECT_FALSE(more);
    // The overload without `more` takes counts whole and refuses a fragment header.
    asn1::uper::Reader whole{std::span<const uint8_t>(out)};
    EXPECT_EQ(whole.get_count(none), 0u);
    EXPECT_FALSE(whole.ok());
    // The refused header was not consumed, so a caller could still turn to the overload that takes
    // fragments.
    EXPECT_EQ(whole.bits(), 0u);
    // The writer's overload without `more` refuses such a count and writes nothing; a count
    // of 16K in a constrained form below 64K is no fragment and is written whole.
    uint8_t clean[8] = {};
    asn1::uper::Writer refused{std::span<uint8_t>(clean)};
    EXPECT_EQ(refused.put_count(20000, none), 0u);
    EXPECT_FALSE(refused.ok());
    // The reason is the argument, not missing room: a count that needs fragments cannot be
    // finished by a call that has no way to report that another part is due.
    EXPECT_EQ(refused.reason(), asn1::Refusal::argument);
    EXPECT_EQ(refused.bits(), 0u);
    EXPECT_EQ(hex(std::span<const uint8_t>(clean)), "0000000000000000") << "nothing written";
    asn1::uper::Writer bounded{std::span<uint8_t>(clean)};
    // A range of 65536 values gives a field of 16 bits, in which 20000 is 4e20. Fragments belong
    // to the general length form, which a range with an upper bound below 64K does not use. The
    // buffer is still zero from the refused writer above.
    EXPECT_EQ(bounded.put_count(20000, sz(0, 65535)), 20000u);
    EXPECT_TRUE(bounded.ok());
    EXPECT_EQ(hex(bounded.written()), "4e20");
}

// Range ends, single values and ranges of 2^64 values, both ways.
TEST(UperX691, WholeNumberBoundaries) {
    struct Case {
        const char *name;
        std::function<void(asn1::uper::Writer &)> put;
        // Compares inside the lambda and returns a bool, because the values are partly signed and
        // partly unsigned 64-bit numbers and one result type could not hold both.
        std::function<bool(asn1::uper::Reader &)> get;
        const char *hex;
    };
    // Constrained values are written as the offset from the lower bound: -1 in
    // INT64_MIN..INT64_MAX is 2^63 - 1, or 7f ff and so on. Semi-constrained offsets are unsigned,
    // so 128 takes one octet, 01 80, while an unconstrained 128 needs 02 00 80 to keep its sign.
    // INT64_MAX from lower bound -1 is the offset 2^63, which no signed 64-bit number holds.
    const Case cases[] = {
        {"0..UINT64_MAX at UINT64_MAX", [](auto &w) { w.put_uint(UINT64_MAX, 0, UINT64_MAX); },
         [](auto &r) { return r.get_uint(0, UINT64_MAX) == UINT64_MAX; }, "ffffffffffffffff"},
        {"0..UINT64_MAX at 0", [](auto &w) { w.put_uint(0, 0, UINT64_MAX); },
         [](auto &r) { return r.get_uint(0, UINT64_MAX) == 0; }, "0000000000000000"},
        {"INT64_MIN..INT64_MAX at INT64_MIN", [](auto &w) { w.put_int(INT64_MIN, INT64_MIN, INT64_MAX); },
         [](auto &r) { return r.get_int(INT64_MIN, INT64_MAX) == INT64_MIN; }, "0000000000000000"},
        {"INT64_MIN..INT64_MAX at INT64_MAX", [](auto &w) { w.put_int(INT64_MAX, INT64_MIN, INT64_MAX); },
         [](auto &r) { return r.get_int(INT64_MIN, INT64_MAX) == INT64_MAX; }, "ffffffffffffffff"},
        {"INT64_MIN..INT64_MAX at -1", [](auto &w) { w.put_int(-1, INT64_MIN, INT64_MAX); },
         [](auto &r) { return r.get_int(INT64_MIN, INT64_MAX) == -1; }, "7fffffffffffffff"},
        {"-5..-5 single value, then a BOOLEAN",
         [](auto &w) {
             // A range of one value has nothing to tell apart and writes no bits. The BOOLEAN
             // behind it therefore sits in the first bit, and the octet is 80.
             w.put_int(-5, -5, -5);
             w.put_boolean(true);
         },
         [](auto &r) { return r.get_int(-5, -5) == -5 && r.get_boolean(); }, "80"},
        {"UINT64_MAX..UINT64_MAX",
         [](auto &w) {
             // The same at the top of the unsigned range, where a count of values worked out as
             // upper bound plus one would wrap.
             w.put_uint(UINT64_MAX, UINT64_MAX, UINT64_MAX);
             w.put_boolean(true);
         },
         [](auto &r) { return r.get_uint(UINT64_MAX, UINT64_MAX) == UINT64_MAX && r.get_boolean(); }, "80"},
        {"10..11 at 11", [](auto &w) { w.put_int(11, 10, 11); }, [](auto &r) { return r.get_int(10, 11) == 11; }, "80"},
        {"INTEGER (0..MAX) UINT64_MAX", [](auto &w) { w.put_semi_uint(UINT64_MAX, 0); },
         [](auto &r) { return r.get_semi_uint(0) == UINT64_MAX; }, "08ffffffffffffffff"},
        {"INTEGER (INT64_MIN..MAX) INT64_MAX", [](auto &w) { w.put_semi_int(INT64_MAX, INT64_MIN); },
         [](auto &r) { return r.get_semi_int(INT64_MIN) == INT64_MAX; }, "08ffffffffffffffff"},
        {"INTEGER (-1..MAX) INT64_MAX", [](auto &w) { w.put_semi_int(INT64_MAX, -1); },
         [](auto &r) { return r.get_semi_int(-1) == INT64_MAX; }, "088000000000000000"},
        {"INTEGER (0..MAX) 128", [](auto &w) { w.put_semi_uint(128, 0); },
         [](auto &r) { return r.get_semi_uint(0) == 128; }, "0180"},
        {"INTEGER INT64_MIN", [](auto &w) { w.put_unconstrained_int(INT64_MIN); },
         [](auto &r) { return r.get_unconstrained_int() == INT64_MIN; }, "088000000000000000"},
        {"INTEGER INT64_MAX", [](auto &w) { w.put_unconstrained_int(INT64_MAX); },
         [](auto &r) { return r.get_unconstrained_int() == INT64_MAX; }, "087fffffffffffffff"},
        {"INTEGER 127", [](auto &w) { w.put_unconstrained_int(127); },
         [](auto &r) { return r.get_unconstrained_int() == 127; }, "017f"},
        {"INTEGER (0..7, ...) -1", [](auto &w) { w.put_int_ext(-1, 0, 7); },
         [](auto &r) { return r.get_int_ext(0, 7) == -1; }, "80ff80"},
        {"INTEGER (0..7, ...) 7", [](auto &w) { w.put_int_ext(7, 0, 7); },
         [](auto &r) { return r.get_int_ext(0, 7) == 7; }, "70"},
        {"normally small UINT64_MAX", [](auto &w) { w.put_small_number(UINT64_MAX); },
         [](auto &r) { return r.get_small_number() == UINT64_MAX; }, "847fffffffffffffff80"},
        {"ENUMERATED of one root item, extensible, root", [](auto &w) { w.put_enumerated(0, 1, true, 8); },
         [](auto &r) { return r.get_enumerated(1, true, 8) == 0; }, "00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t out[16] = {};
        asn1::uper::Writer w{std::span<uint8_t>(out)};
        c.put(w);
        // Read before complete() pads the octet, because the reader stops at the last real bit.
        // For INTEGER (0..7, ...) 7 that is 4 bits of an 8-bit encoding.
        const uint32_t bits = w.bits();
        w.complete();
        ASSERT_TRUE(w.ok());
        EXPECT_EQ(hex(w.written()), c.hex);
        // The reader covers the whole 16-octet array, so encodings that fill their last octet
        // still end below the bound.
        asn1::uper::Reader r{std::span<const uint8_t>(out)};
        EXPECT_TRUE(c.get(r));
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.bits(), bits);
    }
}

// Presence bitmaps wider than 64 bits and bitmaps of more than 64 additions (general
// length form) go whole, through caller buffers.
TEST(UperX691, PreambleAndBitmapAbove64) {
    Bytes presence(10);
    // Varied octets, so bits taken from the wrong place in the bitmap change the result; equal
    // octets would hide a shift by 8.
    for (size_t i = 0; i < presence.size(); ++i) presence[i] = static_cast<uint8_t>(0xa5 ^ (i * 29));
    presence[8] &= 0xfc;  // 70 bits: the two after them are padding
    uint8_t out[64] = {};
    asn1::uper::Writer w{std::span<uint8_t>(out)};
    w.put_preamble(true, true, presence, 70);
    w.put_extension_bitmap(presence, 70);
    ASSERT_TRUE(w.ok());
    // The expected stream is 1 + 70 bits for the preamble and 1 + 8 + 70 for the bitmap, 150 bits
    // together.
    Wire expect;
    expect.put(1, 1);
    expect.put_run(presence, 0, 70);
    expect.put(1, 1);  // more than 64 additions: the general form
    // The general length gives the count itself, 70, which fits one octet as it is below 128. The
    // short form below gives the count minus one.
    expect.put(70, 8);
    expect.put_run(presence, 0, 70);
    EXPECT_EQ(w.bits(), expect.bits);
    EXPECT_EQ(Bytes(out, out + expect.octets.size()), expect.octets);

    asn1::uper::Reader r{std::span<const uint8_t>(out)};
    // 70 bits take nine octets, eight full ones and six bits. The arrays are cleared and of
    // exactly that size, so the comparison below also covers the two unused bits, which presence
    // was masked for.
    uint8_t p[9] = {}, x[9] = {};
    EXPECT_TRUE(r.get_preamble(true, p, 70));
    // The count comes from the encoding and not from the caller; the room of nine octets, 72 bits,
    // merely limits it.
    EXPECT_EQ(r.get_extension_bitmap(x), 70u);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(Bytes(p, p + 9), Bytes(presence.begin(), presence.begin() + 9));
    EXPECT_EQ(Bytes(x, x + 9), Bytes(presence.begin(), presence.begin() + 9));
    EXPECT_EQ(r.bits(), expect.bits);

    // 64 additions still take the short form.
    uint8_t out64[16] = {};
    asn1::uper::Writer w64{std::span<uint8_t>(out64)};
    w64.put_extension_bitmap(presence, 64);
    // One bit 0 for the short form and six bits for the count minus one: 64 is stored as 63, the
    // largest value the six bits can hold.
    EXPECT_EQ(w64.bits(), 7u + 64u);
    // The first octet holds the seven length bits and one presence bit; the shift drops the
    // latter.
    EXPECT_EQ(out64[0] >> 1, 63);
}

// ---- open types ----

// The reading view covers exactly the open type's octets, at the bit where they start:
// its last bit can be read and nothing after it.
TEST(UperX691, OpenTypeViewCoversExactlyItsOctets) {
    uint8_t out[16] = {};
    asn1::uper::Writer w{std::span<uint8_t>(out)};
    w.put_bits(1, 3);  // the open type starts at bit 3 + 8
    w.put_open_octets(B("a5c3"));
    // A field after the open type, read at the end to show that the outer stream moved over the
    // content whatever happens on the view.
    w.put_boolean(true);
    ASSERT_TRUE(w.ok());

    ASN1_Stream s;
    uper_init_stream(&s, out, 128);
    uper_get_bits_stream(&s, 3);
    ASN1_Stream view;
    // Filled with a recognizable pattern, so a field that the call leaves unset would show up in
    // the checks below.
    std::memset(&view, 0x77, sizeof view);
    EXPECT_EQ(uper_get_open_type(&s, &view, nullptr, nullptr), 2u);
    EXPECT_EQ(s.consumed, 3u + 8u + 16u);
    // The content starts at bit 3 + 8 = 11, which is bit 3 of the second octet. The view therefore
    // begins at out + 1 and refers to the caller's buffer; no octets are copied.
    EXPECT_EQ(view.buf, out + 1);
    EXPECT_EQ(view.ptr, out + 1);
    EXPECT_EQ(view.bit, 3);
    // Counted from the start of the view's own buffer, not from the outer stream: the three bits
    // before the content count as already consumed.
    EXPECT_EQ(view.consumed, 3);
    // Content ends after 3 + 16 = 19 bits, and the extra one is needed because a read may not
    // reach the bound.
    EXPECT_EQ(view.max, 3 + 16 + 1);
    EXPECT_EQ(view.align, 0);
    EXPECT_EQ(view.error, 0);
    EXPECT_EQ(view.alloc, 0);
    EXPECT_EQ(uper_get_bits_stream(&view, 16), 0xa5c3u);
    EXPECT_EQ(view.error, 0);
    // The seventeenth content bit would bring the position to 20, the bound, although the octet
    // behind it holds the BOOLEAN of the outer stream.
    uper_get_bits_stream(&view, 1);
    EXPECT_EQ(view.error, 1);
    // The view's refusal does not carry over to the outer stream, which goes on with the next
    // field.
    EXPECT_EQ(uper_get_boolean(&s, nullptr), 1u);

    // The C++ reader: a view in place; a refused open type gives a reader that starts refused.
    asn1::uper::Reader r{std::span<const uint8_t>(out)};
    (void)r.get_bits(3);
    asn1::uper::Reader in = r.get_open_type();
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.get_bits(16), 0xa5c3u);
    EXPECT_EQ(in.get_bits(1), 0u);
    EXPECT_FALSE(in.ok());
    EXPECT_TRUE(r.get_boolean());
    const uint8_t zero[4] = {};
    asn1::uper::Reader bad{std::span<const uint8_t>(zero)};
    // From zero octets the length is 0, which is no valid open type. The inner reader must start
    // refused, so code that decodes without checking first gets zeros and a failed ok() rather
    // than stray data.
    asn1::uper::Reader none_in = bad.get_open_type();
    EXPECT_FALSE(bad.ok());
    EXPECT_FALSE(none_in.ok());
    EXPECT_EQ(none_in.get_bits(1), 0u);
}

// A receiver that knows fewer additions than the sender reads the bitmap count the sender
// wrote, decodes the additions it knows in place and skips the rest by their length.
TEST(UperX691, UnknownExtensionAdditionsAreSkipped) {
    // SEQUENCE { a BOOLEAN, ..., b INTEGER (0..255), c OCTET STRING, d BOOLEAN }, then a
    // BOOLEAN after it in the enclosing message.
    uint8_t out[64] = {};
    asn1::uper::Writer w{std::span<uint8_t>(out)};
    w.put_preamble(true, true, {}, 0);
    w.put_boolean(false);
    // Three additions, all present, so the top three bits are set.
    w.put_extension_bitmap(B("e0"), 3);
    open_type(w, [](auto &in) { in.put_int(200, 0, 255); });
    // The unconstrained string has its own length inside the open type: the content is 05 and five
    // octets, and the outer length is 06. A receiver that does not know c needs just the outer
    // one.
    open_type(w, [](auto &in) { in.put_octet_string(B("0102030405"), none); });
    open_type(w, [](auto &in) { in.put_boolean(true); });
    // Belongs to the enclosing message. It is read correctly just if the skipping below ends
    // exactly behind the last addition.
    w.put_boolean(true);
    ASSERT_TRUE(w.ok());

    // The receiver knows a and b only.
    asn1::uper::Reader r{std::span<const uint8_t>(out)};
    EXPECT_TRUE(r.get_preamble(true, {}, 0));
    EXPECT_FALSE(r.get_boolean());
    uint8_t present[1] = {};
    // The sender's count decides how many presence bits follow. Using the receiver's own number,
    // 1, would leave two presence bits unread and shift the fields after them.
    const uint32_t n = r.get_extension_bitmap(present);
    EXPECT_EQ(n, 3u);
    asn1::uper::Reader b = r.get_open_type();
    EXPECT_EQ(b.get_int(0, 255), 200);
    // Starts at 1 because b, the addition at index 0, was decoded above. Additions whose presence
    // bit is 0 have no open type in the encoding, so they must not be skipped over.
    for (uint32_t i = 1; i < n; ++i)
        if (present[0] & (0x80u >> i)) {
            // Null in place of the view: the call checks the length and moves past the content
            // without handing it out. It returns the number of octets, which is at least 1, so 0
            // means refused.
            EXPECT_NE(uper_get_open_type(r.native(), nullptr, nullptr, nullptr), 0u);
        }
    EXPECT_TRUE(r.get_boolean());
    EXPECT_TRUE(r.ok());
    // Reader and writer end at the same bit, with the unknown additions passed over but accounted
    // for.
    EXPECT_EQ(r.bits(), w.bits());
}

// ---- the C++ layer's own checks ----

TEST(UperX691, CppSpansShorterThanTheirCountAreRefused) {
    const uint8_t two[2] = {0xff, 0xff};
    struct Case {
        const char *name;
        std::function<void(asn1::uper::Writer &)> call;
    };
    // 17 bits need three octets and the span has two. A bare pointer cannot tell this, so the
    // check belongs to the layer that knows the length of the span.
    const Case cases[] = {
        {"bit string of 17 bits from 2 octets", [&](auto &w) { w.put_bit_string(two, 17, none); }},
        {"preamble of 17 bits from 2 octets", [&](auto &w) { w.put_preamble(false, false, two, 17); }},
        {"bitmap of 17 from 2 octets", [&](auto &w) { w.put_extension_bitmap(two, 17); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Not initialized here, yet expected to be zero below: the test relies on the Writer
        // clearing its buffer when it is constructed.
        uint8_t out[16];
        asn1::uper::Writer w{std::span<uint8_t>(out)};
        c.call(w);
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(w.bits(), 0u);
        EXPECT_EQ(Bytes(out, out + 16), Bytes(16, 0));
    }
    // The input has bits enough for the preamble, so the refusal must come from the destination of
    // two octets.
    const uint8_t in[8] = {0xff, 0xff, 0xff};
    asn1::uper::Reader r{std::span<const uint8_t>(in)};
    uint8_t p[2] = {0xee, 0xee};
    EXPECT_FALSE(r.get_preamble(false, p, 17));
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.bits(), 0u);
    EXPECT_EQ(p[0], 0xee);
}

// A composite message through the C++ layer: the standard SEQUENCE of a telemetry report
// (constrained integers, two OPTIONAL fields, a fixed BIT STRING, an OPTIONAL OCTET STRING
// (SIZE (1..32)), an extension marker with one addition), written and read back.
TEST(UperX691, TelemetryShapedSequenceRoundTrip) {
    // Telemetry ::= SEQUENCE { id INTEGER (0..65535), temp INTEGER (-40..125),
    //   alt INTEGER (0..10000) OPTIONAL, flags BIT STRING (SIZE (8)),
    //   note OCTET STRING (SIZE (1..32)) OPTIONAL, ..., seq INTEGER (0..255) }
    for (const bool with_ext : {false, true}) {
        // Both forms of the same type run: without the addition the extension bit is 0 and the
        // encoding ends after note, with it the bitmap and one open type follow.
        SCOPED_TRACE(with_ext);
        uint8_t out[64];
        asn1::uper::Writer w{std::span<uint8_t>(out)};
        const uint8_t presence[1] = {0x40};  // alt absent, note present
        w.put_preamble(true, with_ext, presence, 2);
        w.put_int(513, 0, 65535);
        // The range holds 166 values and takes 8 bits; -7 is stored as the offset 33.
        w.put_int(-7, -40, 125);
        w.put_bit_string(B("a5"), 8, fixed(8));
        // 32 possible sizes take 5 bits, so the string starts in the middle of an octet. Up to
        // here there are 1 + 2 + 16 + 8 + 8 + 5 + 16 = 56 bits.
        w.put_octet_string(B("cafe"), sz(1, 32));
        if (with_ext) {
            // The bitmap adds 7 + 1 bits and the open type 8 + 8, which makes 80 in total.
            w.put_extension_bitmap(B("80"), 1);
            open_type(w, [](auto &in) { in.put_int(42, 0, 255); });
        }
        const uint32_t octets = w.complete();
        ASSERT_TRUE(w.ok());

        // One octet more than the encoding, because 56 and 80 bits fill their last octet exactly:
        // with a bound of 56 the last bit of note would reach it and be refused.
        asn1::uper::Reader r{std::span<const uint8_t>(out, octets + 1)};
        uint8_t p[1];
        EXPECT_EQ(r.get_preamble(true, p, 2), with_ext);
        EXPECT_EQ(p[0], 0x40);
        EXPECT_EQ(r.get_int(0, 65535), 513);
        EXPECT_EQ(r.get_int(-40, 125), -7);
        uint8_t flags[1];
        EXPECT_EQ(r.get_bit_string(flags, fixed(8)), 8u);
        EXPECT_EQ(flags[0], 0xa5);
        // Room for the upper size bound, which covers whatever a valid encoding can announce.
        uint8_t note[32];
        EXPECT_EQ(r.get_octet_string(note, sz(1, 32)), 2u);
        EXPECT_EQ(hex(note, 2), "cafe");
        if (with_ext) {
            uint8_t x[1];
            EXPECT_EQ(r.get_extension_bitmap(x), 1u);
            asn1::uper::Reader in = r.get_open_type();
            EXPECT_EQ(in.get_int(0, 255), 42);
        }
        EXPECT_TRUE(r.ok());
        // The writer's count is taken after complete() here. It equals the reader's because 56 and
        // 80 bits need no padding; a change to the field widths would require taking it before
        // complete().
        EXPECT_EQ(r.bits(), w.bits());
    }
}

// A stream refused before keeps its flag: a later read that is accepted still moves and
// gives its value, and the flag stays set; a later refusal leaves it set too.
TEST(UperX691, EarlierRefusalStaysSet) {
    uint8_t in[4] = {0xa0, 0x02, 0x91, 0xa4};
    ASN1_Stream s;
    uper_init_stream(&s, in, 32);
    // Set by hand to stand for an earlier refusal, without moving the position.
    s.error = 1;
    // a0 begins with 101, so the value is 5 and the position moves by 3 bits in spite of the flag.
    // A caller can thus check the flag once after a group of reads, but a value alone does not
    // tell whether the stream was in order.
    EXPECT_EQ(uper_get_int(&s, 0, 7, nullptr), 5);
    EXPECT_EQ(s.consumed, 3);
    EXPECT_EQ(s.error, 1);
    EXPECT_EQ(uper_get_int(&s, 0, 2, nullptr), 0);  // offset 0 of 2 bits, then 00000 ...: 0 is in range
    EXPECT_EQ(s.consumed, 5);
    // The length is taken from bits 5 to 12, the last three of a0 and the first five of 02, which
    // are zero. The position stays at 5.
    EXPECT_EQ(uper_get_open_type(&s, nullptr, nullptr, nullptr), 0u);  // a length of 0 is refused
    EXPECT_EQ(s.consumed, 5);
    EXPECT_EQ(s.error, 1);
}

// A null stream returns at once, sets nothing and gives 0.
TEST(UperX691, NullStream) {
    uint8_t d[4] = {};
    // Calls without a result merely have to return; a null stream offers no place to record the
    // error.
    uper_put_int(nullptr, 1, 0, 7);
    uper_put_bit_string(nullptr, d, 3, 0, 8, 0);
    uper_put_open_type(nullptr, nullptr);
    EXPECT_EQ(uper_get_int(nullptr, 0, 7, nullptr), 0);
    // The 0 is the same result as for an empty string, so a caller that may hold a null stream has
    // to test the pointer itself.
    EXPECT_EQ(uper_get_octet_string(nullptr, d, 4, 0, 4, 0, nullptr), 0u);
    EXPECT_EQ(uper_get_open_type(nullptr, nullptr, nullptr, nullptr), 0u);
    EXPECT_EQ(uper_complete_encoding(nullptr, nullptr), 0u);
    EXPECT_EQ(uper_put_count(nullptr, 1, 0, 4, 0, nullptr, nullptr), 0u);
}

}  // namespace
