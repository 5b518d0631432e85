// test_oer_x696.cpp - the standard OER (X.696) operations, in C and through the C++ layer:
// worked examples and boundaries both ways, truncation and short room at every cut point,
// forged input, writers given values outside their constraint, and composed values.
#include <gtest/gtest.h>

#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support.h"

namespace {

// ---- constructs and values ------------------------------------------------------------

enum class Kind {
    // Each kind stands for one put and get pair. put_c, get_c, put_cpp and get_cpp switch over
    // this list with no default case, so a new kind needs a case in all four.
    length,
    int_,
    uint_,
    semi_int,
    semi_uint,
    unconstrained,
    // Takes the same bounds as int_ but is written with a length, as if unconstrained: 200 in
    // 0..255,... becomes 02 00 c8, where int_ gives c8.
    int_ext,
    boolean,
    enumerated,
    bit_string,
    octet_string,
    ia5,
    visible,
    numeric,
    utf8,
    preamble,
    ext_bitmap,
    count,
    choice_tag,
    // Written from raw content octets and read back as a view over them.
    open_type,
};

// A type as the operations see it: the kind and its constraint.
struct Construct {
    // The fields after this one have defaults, so kinds without a constraint can be built from the
    // kind alone.
    Kind kind;
    int64_t lb = 0, ub = 0;     // int_, semi_int, int_ext
    // A separate unsigned pair, because a bound such as 2^64-1 does not fit the signed one.
    uint64_t ulb = 0, uub = 0;  // uint_, semi_uint
    // Bounds count bits for bit strings and octets or characters for the other strings; `ext`
    // inside it marks an extensible size.
    asn1::Size size{};          // strings
    bool ext = false;           // preamble: extensible type
    uint32_t noptional = 0;     // preamble: presence bits
};

// A value of any construct; fields a construct does not use stay 0.
struct Value {
    int64_t i = 0;       // signed numbers, enumerated
    uint64_t u = 0;      // unsigned numbers, lengths, counts, boolean, tag number, extension bit
    uint32_t cls = 0;    // tag class
    // Cannot be derived from the octets: 9 bits and 16 bits both fill two.
    uint32_t nbits = 0;  // bit strings, bitmaps
    Bytes bytes;         // strings, presence bits, open-type content
    // Compares all fields, so the get functions must leave the ones a construct does not use at 0,
    // or a correct read would compare unequal.
    bool operator==(const Value &) const = default;
};

// For kinds whose encoding depends on no bounds, such as lengths, booleans and tags.
Construct C(Kind k) { return Construct{k}; }
// `ub` may be left out for semi_int, whose calls are given the lower bound only.
Construct Cint(Kind k, int64_t lb, int64_t ub = 0) {
    Construct c{k};
    c.lb = lb;
    c.ub = ub;
    return c;
}
// The unsigned counterpart, for uint_ and semi_uint; the latter ignores `ub`.
Construct Cuint(Kind k, uint64_t lb, uint64_t ub = 0) {
    Construct c{k};
    c.ulb = lb;
    c.uub = ub;
    return c;
}
// For the string kinds that carry a size. UTF-8 strings are built with C() instead, since their
// calls take no size.
Construct Csize(Kind k, asn1::Size size) {
    Construct c{k};
    c.size = size;
    return c;
}
// `noptional` is the number of presence bits and does not include the extension bit.
Construct Cpre(bool ext, uint32_t noptional) {
    Construct c{Kind::preamble};
    c.ext = ext;
    c.noptional = noptional;
    return c;
}

// For signed kinds and enumerated values.
Value Vi(int64_t i) {
    Value v;
    v.i = i;
    return v;
}
// Also serves lengths, counts and booleans, where 1 is true and 0 is false.
Value Vu(uint64_t u) {
    Value v;
    v.u = u;
    return v;
}
// Takes the octets by value and moves them in, so temporaries built from H() and fill() are not
// copied again.
Value Vbytes(Bytes b) {
    Value v;
    v.bytes = std::move(b);
    return v;
}
// Takes the characters as octets, without a terminating zero.
Value Vstr(const std::string &s) { return Vbytes(Bytes(s.begin(), s.end())); }
// Bits are packed from the top of the first octet: 9 bits given as 12 80 are 0001 0010 1, and the
// other seven bits are padding.
Value Vbits(Bytes b, uint32_t nbits) {
    Value v = Vbytes(std::move(b));
    v.nbits = nbits;
    return v;
}
// The tag number shares the field `u` with the other unsigned values; the class has its own.
Value Vtag(uint32_t cls, uint64_t number) {
    Value v = Vu(number);
    v.cls = cls;
    return v;
}
// The extension bit is kept in `u`, apart from the presence bits, which start at the top of their
// first octet.
Value Vpre(uint64_t extended, Bytes presence) {
    Value v = Vbytes(std::move(presence));
    v.u = extended;
    return v;
}

// "01 ff" -> {0x01, 0xff}
Bytes H(const char *hex_text) {
    Bytes out;
    // Holds the first digit of a pair while the second is awaited; -1 means that none is waiting.
    int hi = -1;
    for (const char *p = hex_text; *p != 0; ++p) {
        // Anything that is not a hex digit is skipped, so spaces are free. Digits must come in
        // pairs, since a single one left at the end is dropped. The cast is needed because the
        // character tests are undefined for negative values.
        if (std::isxdigit(static_cast<unsigned char>(*p)) == 0) continue;
        // Letters are lowered first, so e and E both give 14.
        const int d = std::isdigit(static_cast<unsigned char>(*p)) != 0 ? *p - '0' : (std::tolower(*p) - 'a' + 10);
        if (hi < 0) {
            hi = d;
        } else {
            // For e7 the pair gives 14 * 16 + 7 = 231.
            out.push_back(static_cast<uint8_t>(hi * 16 + d));
            hi = -1;
        }
    }
    return out;
}
// The left side is a copy that grows and is returned, so expected octets can be chained, as in a
// header, a filled body and a last octet.
Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Repeats one octet: fill(3, 7) is 07 07 07.
Bytes fill(size_t n, uint8_t v) { return Bytes(n, v); }

// Hands the C calls a null pointer with a count of 0 for empty values. The rows with empty strings
// therefore also require that pair to be accepted.
const uint8_t *data_of(const Bytes &b) { return b.empty() ? nullptr : b.data(); }
// Rounds up: 0 bits need 0 octets, 8 need 1 and 9 need 2.
uint32_t octets_for(uint32_t nbits) { return (nbits + 7) / 8; }
// Makes the narrowing to the C interface's 32-bit counts explicit; the sizes in these tables are
// far below that limit.
uint32_t u32(size_t n) { return static_cast<uint32_t>(n); }

// ---- the C calls -------------------------------------------------------------------

void put_c(ASN1_Stream *s, const Construct &c, const Value &v) {
    // The same octets seen as characters for the string calls; null when the value is empty.
    const auto *chars = reinterpret_cast<const char *>(data_of(v.bytes));
    const uint32_t n = u32(v.bytes.size());
    // The C calls take the extensible flag as 0 or 1.
    const uint32_t ext = c.size.ext ? 1 : 0;
    // The returned reason is dropped in every case, because the callers judge the outcome by the
    // stream's error flag and octets.
    switch (c.kind) {
        case Kind::length:
            // Up to 127 the length is one octet. 999 is 0x3e7 and needs two, so it becomes 82 03
            // e7, where the low bits of 82 count the octets that follow.
            oer_put_length_determinant(s, static_cast<uint32_t>(v.u), nullptr);
            break;
        case Kind::int_:
            // The bounds alone choose the width and nothing in the octets records it. A range of
            // -128..127 fits one signed octet; -129..127 needs two, so -129 is ff 7f. With no
            // negative values the number is unsigned: 200 in 0..255 is c8.
            oer_put_int(s, v.i, c.lb, c.ub);
            break;
        case Kind::uint_:
            oer_put_uint(s, v.u, c.ulb, c.uub);
            break;
        case Kind::semi_int:
            // The sign of the lower bound decides how the content is read. 128 is 01 80 with a
            // lower bound of 0, but 02 00 80 with -1, because a signed 80 would mean -128.
            oer_put_semi_int(s, v.i, c.lb);
            break;
        case Kind::semi_uint:
            oer_put_semi_uint(s, v.u, c.ulb);
            break;
        case Kind::unconstrained:
            // Signed and as short as possible: 127 is 01 7f, while 128 needs a leading zero octet
            // and becomes 02 00 80.
            oer_put_unconstrained_int(s, v.i);
            break;
        case Kind::int_ext:
            oer_put_int_ext(s, v.i, c.lb, c.ub);
            break;
        case Kind::boolean:
            oer_put_boolean(s, static_cast<uint32_t>(v.u));
            break;
        case Kind::enumerated:
            // Values 0 to 127 take one octet. Others get an octet with the top bit set and the
            // content length, then a signed number: 128 is 82 00 80 and -1 is 81 ff.
            oer_put_enumerated(s, v.i);
            break;
        case Kind::bit_string:
            // The count is `nbits`, not the octet count `n`. A fixed size writes the bits alone;
            // otherwise a length and the number of unused bits come first. 2033 bits fill 255
            // octets with 7 unused, so the length is 256 and the header is 82 01 00 07.
            oer_put_bit_string(s, data_of(v.bytes), v.nbits, c.size.lb, c.size.ub, ext);
            break;
        case Kind::octet_string:
            // A fixed size that is not extensible leaves the length out: three octets under
            // SIZE(3) are written bare, under SIZE(3..7) they follow 03.
            oer_put_octet_string(s, data_of(v.bytes), n, c.size.lb, c.size.ub, ext);
            break;
        case Kind::ia5:
            oer_put_ia5_string(s, chars, n, c.size.lb, c.size.ub, ext);
            break;
        case Kind::visible:
            oer_put_visible_string(s, chars, n, c.size.lb, c.size.ub, ext);
            break;
        case Kind::numeric:
            oer_put_numeric_string(s, chars, n, c.size.lb, c.size.ub, ext);
            break;
        case Kind::utf8:
            // Takes no size; the length counts octets, so three two-octet characters are preceded
            // by 06.
            oer_put_utf8_string(s, data_of(v.bytes), n);
            break;
        case Kind::preamble:
            // The extension bit goes first and pushes the presence bits down by one. With the bit
            // set and seven presence bits aa, 1 followed by 1010101 gives d5. The number of bits
            // comes from the construct and the bits from the value.
            oer_put_preamble(s, c.ext ? 1 : 0, static_cast<uint32_t>(v.u), data_of(v.bytes), c.noptional);
            break;
        case Kind::ext_bitmap:
            // Encoded like a bit string of variable size: nine bits ff 80 become 03 07 ff 80, with
            // length 3 and 7 unused bits.
            oer_put_extension_bitmap(s, data_of(v.bytes), v.nbits);
            break;
        case Kind::count:
            // A length octet and then the number in the fewest octets: 256 is 02 01 00.
            oer_put_count(s, static_cast<uint32_t>(v.u));
            break;
        case Kind::choice_tag:
            // Numbers up to 62 share the octet with the class, so context 62 is be. Larger ones
            // follow in groups of seven bits, with the top bit set on all but the last: 963 = 7 *
            // 128 + 67 in the private class is ff 87 43.
            oer_put_choice_tag(s, v.cls, static_cast<uint32_t>(v.u));
            break;
        case Kind::open_type:
            // Wraps finished octets with a length, which lets a row state its content directly
            // without a second stream.
            oer_put_open_octets(s, data_of(v.bytes), n);
            break;
    }
}

// Reads a value; `dest` (room for `room` octets) takes strings and bits.
Value get_c(ASN1_Stream *s, const Construct &c, uint8_t *dest, uint32_t room, ASN1_Refusal *why = nullptr) {
    // Starts with all fields at 0. Cases that read a plain number return at once; cases that fill
    // `dest` set `n` and go on to the shared copy at the end.
    Value r;
    auto *chars = reinterpret_cast<char *>(dest);
    const uint32_t ext = c.size.ext ? 1 : 0;
    uint32_t n = 0;
    switch (c.kind) {
        case Kind::length: {
            // A 32-bit local is needed because the call writes a 32-bit number and the field in
            // Value is 64 bits wide. Starting at 0 keeps the result defined when the read is
            // refused.
            uint32_t len = 0;
            oer_get_length_determinant(s, &len, why);
            r.u = len;
            return r;
        }
        case Kind::int_:
            r.i = oer_get_int(s, c.lb, c.ub, why);
            return r;
        case Kind::uint_:
            r.u = oer_get_uint(s, c.ulb, c.uub, why);
            return r;
        case Kind::semi_int:
            r.i = oer_get_semi_int(s, c.lb, why);
            return r;
        case Kind::semi_uint:
            r.u = oer_get_semi_uint(s, c.ulb, why);
            return r;
        case Kind::unconstrained:
            r.i = oer_get_unconstrained_int(s, why);
            return r;
        case Kind::int_ext:
            r.i = oer_get_int_ext(s, c.lb, c.ub, why);
            return r;
        case Kind::boolean:
            r.u = oer_get_boolean(s, why);
            return r;
        case Kind::enumerated:
            r.i = oer_get_enumerated(s, why);
            return r;
        case Kind::bit_string:
            // The capacity is passed in bits and the result is a bit count, hence the factor of 8
            // and the conversion back to octets.
            r.nbits = oer_get_bit_string(s, dest, 8 * room, c.size.lb, c.size.ub, ext, why);
            n = octets_for(r.nbits);
            break;
        case Kind::octet_string:
            n = oer_get_octet_string(s, dest, room, c.size.lb, c.size.ub, ext, why);
            break;
        case Kind::ia5:
            n = oer_get_ia5_string(s, chars, room, c.size.lb, c.size.ub, ext, why);
            break;
        case Kind::visible:
            n = oer_get_visible_string(s, chars, room, c.size.lb, c.size.ub, ext, why);
            break;
        case Kind::numeric:
            n = oer_get_numeric_string(s, chars, room, c.size.lb, c.size.ub, ext, why);
            break;
        case Kind::utf8:
            n = oer_get_utf8_string(s, dest, room, why);
            break;
        case Kind::preamble:
            // The call returns the extension bit, so the number of octets to copy comes from the
            // construct. `n` is thus nonzero even after a refusal, which is why the copy below
            // asks for the error flag first.
            r.u = oer_get_preamble(s, c.ext ? 1 : 0, dest, c.noptional, why);
            n = octets_for(c.noptional);
            break;
        case Kind::ext_bitmap:
            // As with bit strings, both capacity and result are counted in bits.
            r.nbits = oer_get_extension_bitmap(s, dest, 8 * room, why);
            n = octets_for(r.nbits);
            break;
        case Kind::count:
            r.u = oer_get_count(s, why);
            return r;
        case Kind::choice_tag:
            r.u = oer_get_choice_tag(s, &r.cls, why);
            return r;
        case Kind::open_type: {
            // The inner stream is a view into the outer buffer, so the content is copied out here
            // while that buffer is certain to exist.
            ASN1_Stream inner{};
            const uint32_t len = oer_get_open_type(s, &inner, nullptr, why);
            // A length of 0 stands for empty content as well as for a refusal. Both leave `bytes`
            // empty, and the caller tells them apart by the error flag.
            if (len != 0) r.bytes.assign(inner.buf, inner.buf + len);
            return r;
        }
    }
    // After a refusal nothing is copied, so whatever the test put into `dest` does not end up in
    // the value.
    if (s->error == 0 && n != 0) r.bytes.assign(dest, dest + n);
    return r;
}

// ---- the C++ layer -------------------------------------------------------------------

void put_cpp(asn1::oer::Writer &w, const Construct &c, const Value &v) {
    // An empty value gives a null pointer with length 0, which is a valid empty view.
    const std::string_view text(reinterpret_cast<const char *>(data_of(v.bytes)), v.bytes.size());
    const std::span<const uint8_t> bytes(v.bytes);
    // Mirrors put_c case by case, so that a row means the same in both layers. Outcomes are read
    // from the writer afterwards.
    switch (c.kind) {
        case Kind::length:
            w.put_length_determinant(static_cast<uint32_t>(v.u));
            break;
        case Kind::int_:
            w.put_int(v.i, c.lb, c.ub);
            break;
        case Kind::uint_:
            w.put_uint(v.u, c.ulb, c.uub);
            break;
        case Kind::semi_int:
            w.put_semi_int(v.i, c.lb);
            break;
        case Kind::semi_uint:
            w.put_semi_uint(v.u, c.ulb);
            break;
        case Kind::unconstrained:
            w.put_unconstrained_int(v.i);
            break;
        case Kind::int_ext:
            w.put_int_ext(v.i, c.lb, c.ub);
            break;
        case Kind::boolean:
            w.put_boolean(v.u != 0);
            break;
        case Kind::enumerated:
            w.put_enumerated(v.i);
            break;
        case Kind::bit_string:
            // The bit count travels beside the span, which lets the layer check one against the
            // other.
            w.put_bit_string(bytes, v.nbits, c.size);
            break;
        case Kind::octet_string:
            w.put_octet_string(bytes, c.size);
            break;
        case Kind::ia5:
            w.put_ia5_string(text, c.size);
            break;
        case Kind::visible:
            w.put_visible_string(text, c.size);
            break;
        case Kind::numeric:
            w.put_numeric_string(text, c.size);
            break;
        case Kind::utf8:
            w.put_utf8_string(text);
            break;
        case Kind::preamble:
            // The extension bit becomes a bool here, where the C call takes 0 or 1.
            w.put_preamble(c.ext, v.u != 0, bytes, c.noptional);
            break;
        case Kind::ext_bitmap:
            w.put_extension_bitmap(bytes, v.nbits);
            break;
        case Kind::count:
            w.put_count(static_cast<uint32_t>(v.u));
            break;
        case Kind::choice_tag:
            w.put_choice_tag(v.cls, static_cast<uint32_t>(v.u));
            break;
        case Kind::open_type:
            w.put_open_octets(bytes);
            break;
    }
}

// The C++ twin of get_c. The capacity comes from the span itself, and the refusal stays in the
// reader, so no reason pointer is needed.
Value get_cpp(asn1::oer::Reader &rd, const Construct &c, std::span<uint8_t> dest) {
    Value r;
    // The character strings need a span of char over the same memory.
    const std::span<char> chars(reinterpret_cast<char *>(dest.data()), dest.size());
    uint32_t n = 0;
    switch (c.kind) {
        case Kind::length: {
            // The call takes a 32-bit reference, so the number passes through a local before it is
            // widened.
            uint32_t len = 0;
            (void)rd.get_length_determinant(len);
            r.u = len;
            return r;
        }
        case Kind::int_:
            r.i = rd.get_int(c.lb, c.ub);
            return r;
        case Kind::uint_:
            r.u = rd.get_uint(c.ulb, c.uub);
            return r;
        case Kind::semi_int:
            r.i = rd.get_semi_int(c.lb);
            return r;
        case Kind::semi_uint:
            r.u = rd.get_semi_uint(c.ulb);
            return r;
        case Kind::unconstrained:
            r.i = rd.get_unconstrained_int();
            return r;
        case Kind::int_ext:
            r.i = rd.get_int_ext(c.lb, c.ub);
            return r;
        case Kind::boolean:
            // Turned into 0 or 1 so that it compares equal to the value built by Vu().
            r.u = rd.get_boolean() ? 1 : 0;
            return r;
        case Kind::enumerated:
            r.i = rd.get_enumerated();
            return r;
        case Kind::bit_string:
            // Returns bits, although the capacity is given as a span of octets.
            r.nbits = rd.get_bit_string(dest, c.size);
            n = octets_for(r.nbits);
            break;
        case Kind::octet_string:
            n = rd.get_octet_string(dest, c.size);
            break;
        case Kind::ia5:
            n = rd.get_ia5_string(chars, c.size);
            break;
        case Kind::visible:
            n = rd.get_visible_string(chars, c.size);
            break;
        case Kind::numeric:
            n = rd.get_numeric_string(chars, c.size);
            break;
        case Kind::utf8:
            n = rd.get_utf8_string(dest);
            break;
        case Kind::preamble:
            // As in get_c, the octet count comes from the construct, so it does not depend on
            // whether the read succeeded.
            r.u = rd.get_preamble(c.ext, dest, c.noptional) ? 1 : 0;
            n = octets_for(c.noptional);
            break;
        case Kind::ext_bitmap:
            r.nbits = rd.get_extension_bitmap(dest);
            n = octets_for(r.nbits);
            break;
        case Kind::count:
            r.u = rd.get_count();
            return r;
        case Kind::choice_tag: {
            uint32_t cls = 0;
            r.u = rd.get_choice_tag(cls);
            r.cls = cls;
            return r;
        }
        case Kind::open_type: {
            // The result is a reader of its own over the content, while `rd` has already moved
            // past it.
            asn1::oer::Reader inner = rd.get_open_type();
            // A refused open type yields a reader that is not ok, and then the content stays
            // empty.
            if (inner.ok()) {
                const ASN1_Stream *in = inner.native();
                // The view's length is recovered from its bound, which is 8 * n + 1: content of
                // 128 octets has a bound of 1025, and (1025 - 1) / 8 is 128.
                r.bytes.assign(in->buf, in->buf + (in->max - 1) / 8);
            }
            return r;
        }
    }
    // The same rule as in get_c: after a refusal the destination is not taken into the value.
    if (rd.ok() && n != 0) r.bytes.assign(dest.data(), dest.data() + n);
    return r;
}

// Second parameter of the table tests, so that each row runs once through the C functions and once
// through Writer and Reader.
enum class Api { c, cpp };

// Becomes the end of a test name. It says Cpp because GoogleTest names may hold only letters,
// digits and underscores.
std::string api_name(Api a) { return a == Api::c ? "C" : "Cpp"; }
// GoogleTest finds PrintTo by argument lookup, so it has to stay in the same namespace as the type
// it prints.
void PrintTo(Api a, std::ostream *os) { *os << api_name(a); }

// ---- all or nothing --------------------------------------------------------------------

// The stream record, the stream's octets and the destination before a call, to compare
// after one that must be refused: only `error` may change, to 1.
struct Frozen {
    // Copies everything at the moment of construction, so it must be built after the stream is set
    // up and directly before the call under test. A null `dest` with a count of 0 gives an empty
    // copy, meaning that there is no destination to compare.
    Frozen(const ASN1_Stream &s, const uint8_t *buf, size_t n, const uint8_t *dest, size_t dn)
        : rec(s), octets(buf, buf + n), target(dest, dest + dn) {}
    // The whole record by value. Its pointers still refer to the live buffer, which is what the
    // comparison needs.
    ASN1_Stream rec;
    Bytes octets, target;
};

// Compares a stream after a refused call with its snapshot. `buf` and `dest` must be the memory
// the snapshot was taken from, since the octets are read from there again.
void expect_refused(const Frozen &before, const ASN1_Stream &after, const uint8_t *buf, const uint8_t *dest,
                    const std::string &what) {
    SCOPED_TRACE(what);
    // Exactly 1, so a call that returned quietly without setting the flag fails here as well.
    EXPECT_EQ(after.error, 1);
    EXPECT_EQ(after.buf, before.rec.buf);
    EXPECT_EQ(after.ptr, before.rec.ptr);
    // The bit offset is checked next to the pointer, because a cursor can sit inside an octet.
    EXPECT_EQ(after.bit, before.rec.bit);
    EXPECT_EQ(after.consumed, before.rec.consumed);
    EXPECT_EQ(after.max, before.rec.max);
    EXPECT_EQ(after.align, before.rec.align);
    EXPECT_EQ(after.alloc, before.rec.alloc);
    // An empty snapshot is skipped: a cut at 0 has no octets to compare, and writers pass no
    // destination.
    if (!before.octets.empty()) {
        EXPECT_EQ(octets(buf, before.octets.size()), before.octets) << "stream octets";
    }
    if (!before.target.empty()) {
        EXPECT_EQ(octets(dest, before.target.size()), before.target) << "destination";
    }
}

// Far above the longest content in the tables, 999 octets, so room is the cause of a refusal only
// where a row chooses a smaller one.
constexpr uint32_t kRoom = 9000;  // destination octets of a reader when the test does not choose
// Fills destinations and output blocks before a call, so that stray writes show up as changed
// octets.
constexpr uint8_t kSentinel = 0xc5;

// A heap block of exactly `n` octets (at least one is allocated) holding `content`, and a
// stream over its first n octets with max = 8n + 1: every octet readable, none past it.
struct Exact {
    // Lets the other constructor allocate, fill and bind the block, then lays the content over the
    // filling. The copy is skipped for empty content, whose data pointer may be null.
    explicit Exact(const Bytes &content) : Exact(content.size()) {
        if (!content.empty()) std::memcpy(block.get(), content.data(), content.size());
    }
    // With n = 0 one octet is still allocated, so the stream has a real address, but the bound of
    // 1 puts that octet out of reach.
    explicit Exact(size_t n) : block(n > 0 ? n : 1) {
        std::memset(block.get(), kSentinel, block.size);
        oer_init_stream(&s, block.get(), u32(8 * n + 1));
    }
    // The stream points into this block, so it can be used only as long as the Exact object lives.
    Block block;
    ASN1_Stream s{};
};

// ---- worked examples and boundaries ---------------------------------------------------

struct Row {
    // Becomes the test name after param_name has replaced the punctuation, so names must still
    // differ then: "unconstrained -128" and "unconstrained 128" differ by one underscore.
    std::string name;
    Construct c;
    // Used both ways: it is what the writers are given and what the readers must return, field by
    // field.
    Value v;
    // The exact octets. They may be empty, as for a preamble without any bits.
    Bytes wire;
};
// Shows the octets in failure output instead of a raw dump of the object.
void PrintTo(const Row &r, std::ostream *os) { *os << r.name << " = " << hex(r.wire.data(), r.wire.size()); }

// The extremes of the 64-bit types, where an overflow in width or sign handling would show.
constexpr int64_t kI64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kI64Max = std::numeric_limits<int64_t>::max();
constexpr uint64_t kU64Max = std::numeric_limits<uint64_t>::max();

// Each row: the X.696 clause it follows, the value and the octets.
std::vector<Row> rows() {
    using K = Kind;
    // Many rows come in pairs around a change of width: 127 and 128 for lengths, 65535 and 65536
    // for numbers, 62 and 63 for tags. Each pair fixes the point where the longer form starts.
    // Every row feeds three tests, so its octets are also cut short at each position, once as
    // input and once as output room.
    std::vector<Row> r = {
        // Length determinant (8.6): short form to 127, then the fewest length octets.
        {"len 0", C(K::length), Vu(0), H("00")},
        {"len 127", C(K::length), Vu(127), H("7f")},
        {"len 128", C(K::length), Vu(128), H("81 80")},
        {"len 255", C(K::length), Vu(255), H("81 ff")},
        {"len 256", C(K::length), Vu(256), H("82 01 00")},
        {"len 999", C(K::length), Vu(999), H("82 03 e7")},
        {"len 65535", C(K::length), Vu(65535), H("82 ff ff")},
        {"len 65536", C(K::length), Vu(65536), H("83 01 00 00")},
        {"len 2^24", C(K::length), Vu(1u << 24), H("84 01 00 00 00")},
        {"len 2^32-1", C(K::length), Vu(0xffffffffu), H("84 ff ff ff ff")},

        // Fixed-size INTEGER (10.2 unsigned rows, 10.3 signed rows): the value, not an offset.
        {"int -128..127 = -2", Cint(K::int_, -128, 127), Vi(-2), H("fe")},
        {"int -128..127 = 127", Cint(K::int_, -128, 127), Vi(127), H("7f")},
        {"int -128..127 = -128", Cint(K::int_, -128, 127), Vi(-128), H("80")},
        {"int -128..128 = 128", Cint(K::int_, -128, 128), Vi(128), H("00 80")},
        {"int -129..127 = -129", Cint(K::int_, -129, 127), Vi(-129), H("ff 7f")},
        {"int -32768..32767 = -2", Cint(K::int_, -32768, 32767), Vi(-2), H("ff fe")},
        {"int -32768..32768 = 32768", Cint(K::int_, -32768, 32768), Vi(32768), H("00 00 80 00")},
        {"int -32769..0 = -32769", Cint(K::int_, -32769, 0), Vi(-32769), H("ff ff 7f ff")},
        {"int 32-bit = 1", Cint(K::int_, INT32_MIN, INT32_MAX), Vi(1), H("00 00 00 01")},
        {"int -2^31-1..0 = -2^31-1", Cint(K::int_, int64_t{INT32_MIN} - 1, 0), Vi(int64_t{INT32_MIN} - 1),
         H("ff ff ff ff 7f ff ff ff")},
        {"int 64-bit = -2", Cint(K::int_, kI64Min, kI64Max), Vi(-2), H("ff ff ff ff ff ff ff fe")},
        {"int 64-bit = min", Cint(K::int_, kI64Min, kI64Max), Vi(kI64Min), H("80 00 00 00 00 00 00 00")},
        {"int 0..255 = 200", Cint(K::int_, 0, 255), Vi(200), H("c8")},
        {"int 0..255 = 0", Cint(K::int_, 0, 255), Vi(0), H("00")},
        {"int 0..256 = 256", Cint(K::int_, 0, 256), Vi(256), H("01 00")},
        {"int 1..256 = 256", Cint(K::int_, 1, 256), Vi(256), H("01 00")},
        {"int 0..65535 = 65535", Cint(K::int_, 0, 65535), Vi(65535), H("ff ff")},
        {"int 0..65536 = 1", Cint(K::int_, 0, 65536), Vi(1), H("00 00 00 01")},
        {"int 0..2^32-1 = max", Cint(K::int_, 0, 0xffffffff), Vi(0xffffffff), H("ff ff ff ff")},
        {"int 0..2^32 = 2^32", Cint(K::int_, 0, 0x100000000), Vi(0x100000000), H("00 00 00 01 00 00 00 00")},
        {"int 0..max = max", Cint(K::int_, 0, kI64Max), Vi(kI64Max), H("7f ff ff ff ff ff ff ff")},
        {"int -1..255 = 255", Cint(K::int_, -1, 255), Vi(255), H("00 ff")},
        {"int 5..5 = 5", Cint(K::int_, 5, 5), Vi(5), H("05")},
        {"uint 0..255 = 255", Cuint(K::uint_, 0, 255), Vu(255), H("ff")},
        {"uint 256..65535 = 256", Cuint(K::uint_, 256, 65535), Vu(256), H("01 00")},
        {"uint 0..65536 = 65536", Cuint(K::uint_, 0, 65536), Vu(65536), H("00 01 00 00")},
        {"uint 0..2^32 = 2^32", Cuint(K::uint_, 0, 0x100000000), Vu(0x100000000), H("00 00 00 01 00 00 00 00")},
        {"uint 0..2^64-1 = max", Cuint(K::uint_, 0, kU64Max), Vu(kU64Max), H("ff ff ff ff ff ff ff ff")},

        // Variable-size INTEGER (10.4): length, then the fewest octets.
        {"semi 1000..MAX = 1024", Cint(K::semi_int, 1000), Vi(1024), H("02 04 00")},
        {"semi -1..MAX = 4", Cint(K::semi_int, -1), Vi(4), H("01 04")},
        {"semi -1..MAX = -1", Cint(K::semi_int, -1), Vi(-1), H("01 ff")},
        {"semi -1..MAX = 128", Cint(K::semi_int, -1), Vi(128), H("02 00 80")},
        {"semi 0..MAX = 128", Cint(K::semi_int, 0), Vi(128), H("01 80")},
        {"semi 0..MAX = 0", Cint(K::semi_int, 0), Vi(0), H("01 00")},
        {"semi 0..MAX = max", Cint(K::semi_int, 0), Vi(kI64Max), H("08 7f ff ff ff ff ff ff ff")},
        {"semi_uint 0..MAX = 1", Cuint(K::semi_uint, 0), Vu(1), H("01 01")},
        {"semi_uint 0..MAX = 2^64-1", Cuint(K::semi_uint, 0), Vu(kU64Max), H("08 ff ff ff ff ff ff ff ff")},
        {"semi_uint 256..MAX = 256", Cuint(K::semi_uint, 256), Vu(256), H("02 01 00")},
        {"unconstrained 0", C(K::unconstrained), Vi(0), H("01 00")},
        {"unconstrained 127", C(K::unconstrained), Vi(127), H("01 7f")},
        {"unconstrained 128", C(K::unconstrained), Vi(128), H("02 00 80")},
        {"unconstrained 100000", C(K::unconstrained), Vi(100000), H("03 01 86 a0")},
        {"unconstrained -128", C(K::unconstrained), Vi(-128), H("01 80")},
        {"unconstrained -129", C(K::unconstrained), Vi(-129), H("02 ff 7f")},
        {"unconstrained -255", C(K::unconstrained), Vi(-255), H("02 ff 01")},
        {"unconstrained -1234567", C(K::unconstrained), Vi(-1234567), H("03 ed 29 79")},
        {"unconstrained min", C(K::unconstrained), Vi(kI64Min), H("08 80 00 00 00 00 00 00 00")},
        {"unconstrained max", C(K::unconstrained), Vi(kI64Max), H("08 7f ff ff ff ff ff ff ff")},
        // Extensible constraints are not OER-visible (8.2.2).
        {"int 0..255,... = 200", Cint(K::int_ext, 0, 255), Vi(200), H("02 00 c8")},
        {"int 0..255,... = 1000", Cint(K::int_ext, 0, 255), Vi(1000), H("02 03 e8")},

        // BOOLEAN (9), ENUMERATED (11).
        {"boolean true", C(K::boolean), Vu(1), H("ff")},
        {"boolean false", C(K::boolean), Vu(0), H("00")},
        {"enum 0", C(K::enumerated), Vi(0), H("00")},
        {"enum 1", C(K::enumerated), Vi(1), H("01")},
        {"enum 127", C(K::enumerated), Vi(127), H("7f")},
        {"enum 128", C(K::enumerated), Vi(128), H("82 00 80")},
        {"enum 255", C(K::enumerated), Vi(255), H("82 00 ff")},
        {"enum 256", C(K::enumerated), Vi(256), H("82 01 00")},
        {"enum 1234", C(K::enumerated), Vi(1234), H("82 04 d2")},
        {"enum -1", C(K::enumerated), Vi(-1), H("81 ff")},
        {"enum -128", C(K::enumerated), Vi(-128), H("81 80")},
        {"enum -129", C(K::enumerated), Vi(-129), H("82 ff 7f")},
        {"enum min", C(K::enumerated), Vi(kI64Min), H("88 80 00 00 00 00 00 00 00")},

        // BIT STRING: fixed size (13.2), variable size (13.3).
        {"bits SIZE(9)", Csize(K::bit_string, asn1::size_fixed(9)), Vbits(H("12 80"), 9), H("12 80")},
        {"bits SIZE(4)", Csize(K::bit_string, asn1::size_fixed(4)), Vbits(H("50"), 4), H("50")},
        {"bits SIZE(0)", Csize(K::bit_string, asn1::size_fixed(0)), Vbits({}, 0), {}},
        {"bits SIZE(100)", Csize(K::bit_string, asn1::size_fixed(100)), Vbits(fill(12, 0xa5) + H("f0"), 100),
         fill(12, 0xa5) + H("f0")},
        {"bits '0100'B", Csize(K::bit_string, asn1::unbounded), Vbits(H("40"), 4), H("02 04 40")},
        {"bits 8", Csize(K::bit_string, asn1::unbounded), Vbits(H("41"), 8), H("02 00 41")},
        {"bits SIZE(9,...)", Csize(K::bit_string, asn1::size_ext(9, 9)), Vbits(H("12 80"), 9), H("03 07 12 80")},
        {"bits SIZE(5..7)", Csize(K::bit_string, asn1::size(5, 7)), Vbits(H("34"), 6), H("02 02 34")},
        {"bits empty", Csize(K::bit_string, asn1::unbounded), Vbits({}, 0), H("01 00")},
        {"bits 1008 (length 127)", Csize(K::bit_string, asn1::unbounded), Vbits(fill(126, 0x81), 1008),
         H("7f 00") + fill(126, 0x81)},
        {"bits 1009 (length 128)", Csize(K::bit_string, asn1::unbounded), Vbits(fill(126, 0x81) + H("80"), 1009),
         H("81 80 07") + fill(126, 0x81) + H("80")},
        {"bits 2033 (length 256)", Csize(K::bit_string, asn1::size(0, 4000)), Vbits(fill(254, 0x3c) + H("00"), 2033),
         H("82 01 00 07") + fill(254, 0x3c) + H("00")},

        // OCTET STRING (14).
        {"octets 12 34", Csize(K::octet_string, asn1::unbounded), Vbytes(H("12 34")), H("02 12 34")},
        {"octets SIZE(3)", Csize(K::octet_string, asn1::size_fixed(3)), Vbytes(H("12 34 56")), H("12 34 56")},
        {"octets SIZE(3,...)", Csize(K::octet_string, asn1::size_ext(3, 3)), Vbytes(H("12 34 56")), H("03 12 34 56")},
        {"octets SIZE(3..7)", Csize(K::octet_string, asn1::size(3, 7)), Vbytes(H("12 34 56")), H("03 12 34 56")},
        {"octets empty", Csize(K::octet_string, asn1::unbounded), Vbytes({}), H("00")},
        {"octets 127", Csize(K::octet_string, asn1::unbounded), Vbytes(fill(127, 7)), H("7f") + fill(127, 7)},
        {"octets 128", Csize(K::octet_string, asn1::unbounded), Vbytes(fill(128, 7)), H("81 80") + fill(128, 7)},
        {"octets 255", Csize(K::octet_string, asn1::unbounded), Vbytes(fill(255, 7)), H("81 ff") + fill(255, 7)},
        {"octets 256", Csize(K::octet_string, asn1::unbounded), Vbytes(fill(256, 7)), H("82 01 00") + fill(256, 7)},
        {"octets 999", Csize(K::octet_string, asn1::unbounded), Vbytes(fill(999, 1)), H("82 03 e7") + fill(999, 1)},
        {"octets SIZE(300)", Csize(K::octet_string, asn1::size_fixed(300)), Vbytes(fill(300, 9)), fill(300, 9)},

        // Character strings (27): known-multiplier types, fixed size without a length.
        {"ia5 foo", Csize(K::ia5, asn1::unbounded), Vstr("foo"), H("03 66 6f 6f")},
        {"ia5 SIZE(3)", Csize(K::ia5, asn1::size_fixed(3)), Vstr("foo"), H("66 6f 6f")},
        {"ia5 SIZE(3,...)", Csize(K::ia5, asn1::size_ext(3, 3)), Vstr("foo"), H("03 66 6f 6f")},
        {"ia5 SIZE(3..7)", Csize(K::ia5, asn1::size(3, 7)), Vstr("foo"), H("03 66 6f 6f")},
        {"ia5 controls", Csize(K::ia5, asn1::unbounded), Vbytes(H("00 7f")), H("02 00 7f")},
        {"ia5 128 chars", Csize(K::ia5, asn1::unbounded), Vbytes(fill(128, 'x')), H("81 80") + fill(128, 'x')},
        {"visible foo", Csize(K::visible, asn1::unbounded), Vstr("foo"), H("03 66 6f 6f")},
        {"visible SIZE(2) ends", Csize(K::visible, asn1::size_fixed(2)), Vstr(" ~"), H("20 7e")},
        {"numeric SIZE(3)", Csize(K::numeric, asn1::size_fixed(3)), Vstr("123"), H("31 32 33")},
        {"numeric 0 9", Csize(K::numeric, asn1::size(0, 10)), Vstr("0 9"), H("03 30 20 39")},
        {"numeric empty", Csize(K::numeric, asn1::unbounded), Vstr(""), H("00")},
        {"utf8 foo", C(K::utf8), Vstr("foo"), H("03 66 6f 6f")},
        {"utf8 aao", C(K::utf8), Vbytes(H("c3 a5 c3 a4 c3 b6")), H("06 c3 a5 c3 a4 c3 b6")},
        {"utf8 empty", C(K::utf8), Vbytes({}), H("00")},

        // SEQUENCE / SET preamble (16.2): extension bit, presence bits, 0 to an octet.
        {"preamble none", Cpre(false, 0), Vpre(0, {}), {}},
        {"preamble 2 of 2", Cpre(false, 2), Vpre(0, H("c0")), H("c0")},
        {"preamble 1 absent", Cpre(false, 1), Vpre(0, H("00")), H("00")},
        {"preamble ext only, 0", Cpre(true, 0), Vpre(0, {}), H("00")},
        {"preamble ext only, 1", Cpre(true, 0), Vpre(1, {}), H("80")},
        {"preamble ext, 7 bits", Cpre(true, 7), Vpre(1, H("aa")), H("d5")},
        {"preamble ext, 8 bits", Cpre(true, 8), Vpre(1, H("ff")), H("ff 80")},
        {"preamble 64", Cpre(false, 64), Vpre(0, fill(8, 0x5a)), fill(8, 0x5a)},
        {"preamble 65", Cpre(false, 65), Vpre(0, fill(8, 0xaa) + H("80")), fill(8, 0xaa) + H("80")},
        {"preamble ext, 70", Cpre(true, 70), Vpre(0, fill(8, 0xff) + H("fc")), H("7f") + fill(7, 0xff) + H("fe")},
        {"preamble ext set, 64", Cpre(true, 64), Vpre(1, fill(7, 0) + H("01")), H("80") + fill(7, 0) + H("80")},

        // Extension-addition bitmap (16.4).
        {"bitmap 1", C(K::ext_bitmap), Vbits(H("80"), 1), H("02 07 80")},
        {"bitmap 2 = 01", C(K::ext_bitmap), Vbits(H("40"), 2), H("02 06 40")},
        {"bitmap 8", C(K::ext_bitmap), Vbits(H("ff"), 8), H("02 00 ff")},
        {"bitmap 9", C(K::ext_bitmap), Vbits(H("ff 80"), 9), H("03 07 ff 80")},
        {"bitmap 70", C(K::ext_bitmap), Vbits(fill(8, 0x11) + H("04"), 70), H("0a 02") + fill(8, 0x11) + H("04")},

        // SEQUENCE OF quantity (17).
        {"count 0", C(K::count), Vu(0), H("01 00")},
        {"count 2", C(K::count), Vu(2), H("01 02")},
        {"count 255", C(K::count), Vu(255), H("01 ff")},
        {"count 256", C(K::count), Vu(256), H("02 01 00")},
        {"count 1000", C(K::count), Vu(1000), H("02 03 e8")},
        {"count 65536", C(K::count), Vu(65536), H("03 01 00 00")},
        {"count 2^32-1", C(K::count), Vu(0xffffffffu), H("04 ff ff ff ff")},

        // CHOICE tags (8.7).
        {"tag [0]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 0), H("80")},
        {"tag [UNIVERSAL 1]", C(K::choice_tag), Vtag(ASN1_TAG_UNIVERSAL, 1), H("01")},
        {"tag [62]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 62), H("be")},
        {"tag [APPLICATION 63]", C(K::choice_tag), Vtag(ASN1_TAG_APPLICATION, 63), H("7f 3f")},
        {"tag [127]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 127), H("bf 7f")},
        {"tag [128]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 128), H("bf 81 00")},
        {"tag [PRIVATE 963]", C(K::choice_tag), Vtag(ASN1_TAG_PRIVATE, 963), H("ff 87 43")},
        {"tag [16383]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 16383), H("bf ff 7f")},
        {"tag [16384]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 16384), H("bf 81 80 00")},
        {"tag [2^32-1]", C(K::choice_tag), Vtag(ASN1_TAG_CONTEXT, 0xffffffffu), H("bf 8f ff ff ff 7f")},

        // Open types (30).
        {"open empty", C(K::open_type), Vbytes({}), H("00")},
        {"open 01 ff", C(K::open_type), Vbytes(H("01 ff")), H("02 01 ff")},
        {"open 128", C(K::open_type), Vbytes(fill(128, 0xee)), H("81 80") + fill(128, 0xee)},
    };
    return r;
}

// GoogleTest accepts only letters, digits and underscores in parameter names and refuses
// duplicates. "len 127" for the C calls becomes len_127_C.
std::string param_name(const std::string &name, Api a) {
    std::string out;
    // The cast keeps the character test defined for negative char values.
    for (const char c : name) out += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
    return out + "_" + api_name(a);
}

// The parameter is one row and one layer. The tests of this fixture run for every pairing of the
// two.
class Vectors : public ::testing::TestWithParam<std::tuple<Row, Api>> {};

// Each row written and read in both directions, in a buffer of exactly its octets.
TEST_P(Vectors, BothWays) {
    const auto &[row, api] = GetParam();
    const size_t len = row.wire.size();
    if (api == Api::c) {
        // Sized to the octet, so the writer is accepted only if it can use the very last one.
        Exact out(len);
        put_c(&out.s, row.c, row.v);
        // Stops the test here, because octets from a refused write would only add misleading
        // failures.
        ASSERT_EQ(out.s.error, 0);
        EXPECT_EQ(hex(out.block.get(), len), hex(row.wire.data(), len));
        // Counted in bits for writers as for readers.
        EXPECT_EQ(out.s.consumed, 8 * len);
        EXPECT_EQ(out.s.ptr, out.block.get() + len);

        // Reads the octets from the table, not the ones just written, so that a mistake shared by
        // writer and reader cannot cancel itself out.
        Exact in(row.wire);
        Block dest(kRoom);
        const Value got = get_c(&in.s, row.c, dest.get(), kRoom);
        ASSERT_EQ(in.s.error, 0);
        // Covers the unused fields too, which have to come back as 0.
        EXPECT_EQ(got, row.v);
        EXPECT_EQ(in.s.consumed, 8 * len);
        EXPECT_EQ(in.s.ptr, in.block.get() + len);
    } else {
        // The C++ writer's bound is 8 x its span, so the span has one octet to spare.
        std::vector<uint8_t> out(len + 1, kSentinel);
        // The extra octet also keeps the vector from being empty for rows that encode to nothing.
        asn1::oer::Writer w(out);
        put_cpp(w, row.c, row.v);
        ASSERT_TRUE(w.ok());
        // written() covers just the octets produced, so the spare one does not enter the
        // comparison.
        EXPECT_EQ(Bytes(w.written().begin(), w.written().end()), row.wire);

        // The octet 5a after the value must stay unread; the check of bits() below would show a
        // reader that took it in.
        Bytes in = row.wire + H("5a");
        asn1::oer::Reader rd(in);
        Bytes dest(kRoom);
        const Value got = get_cpp(rd, row.c, dest);
        ASSERT_TRUE(rd.ok());
        EXPECT_EQ(got, row.v);
        EXPECT_EQ(rd.bits(), 8 * len);
    }
}

// Every proper prefix of a row's encoding is refused whole: nothing consumed, nothing
// written into the destination, and no octet past the prefix touched.
TEST_P(Vectors, TruncatedAtEveryCut) {
    const auto &[row, api] = GetParam();
    // Starts at 0, an empty message, and stops one short of the whole. A row without octets has no
    // proper prefix, so its loop does not run.
    for (size_t cut = 0; cut < row.wire.size(); ++cut) {
        const Bytes prefix(row.wire.begin(), row.wire.begin() + static_cast<std::ptrdiff_t>(cut));
        // Each cut gets a block of its own that ends where the prefix ends, so nothing that was
        // cut off lies behind it.
        Exact in(prefix);
        Block dest(kRoom);
        // Filled afresh for each cut, so that the snapshot holds known octets over the whole
        // destination.
        std::memset(dest.get(), kSentinel, kRoom);
        const std::string what = "cut at " + std::to_string(cut);
        if (api == Api::c) {
            // Covers the input octets too: a reader must not change its message.
            const Frozen before(in.s, in.block.get(), cut, dest.get(), kRoom);
            (void)get_c(&in.s, row.c, dest.get(), kRoom);
            expect_refused(before, in.s, in.block.get(), dest.get(), what);
        } else {
            // Only the block of `in` is used here; the reader binds its own stream over the same
            // octets.
            asn1::oer::Reader rd(std::span<const uint8_t>(in.block.get(), cut));
            // native() exposes the reader's stream record, so the same snapshot and check serve
            // both layers.
            const Frozen before(*rd.native(), in.block.get(), cut, dest.get(), kRoom);
            (void)get_cpp(rd, row.c, std::span<uint8_t>(dest.get(), kRoom));
            expect_refused(before, *rd.native(), in.block.get(), dest.get(), what);
        }
    }
}

// A writer with room for fewer octets than the encoding writes none of them.
TEST_P(Vectors, RoomTooSmallAtEveryCut) {
    const auto &[row, api] = GetParam();
    for (size_t cut = 0; cut < row.wire.size(); ++cut) {
        // The block holds exactly `cut` octets of filling, so even a header written before the
        // refusal would show.
        Exact out(cut);
        const std::string what = "room " + std::to_string(cut);
        if (api == Api::c) {
            // A writer has no destination of its own, hence the null and the 0.
            const Frozen before(out.s, out.block.get(), cut, nullptr, 0);
            put_c(&out.s, row.c, row.v);
            // The whole encoding must be refused at once: with room 2 for 03 66 6f 6f not even the
            // length octet may appear.
            expect_refused(before, out.s, out.block.get(), nullptr, what);
        } else {
            asn1::oer::Writer w(std::span<uint8_t>(out.block.get(), cut));
            const Frozen before(*w.native(), out.block.get(), cut, nullptr, 0);
            put_cpp(w, row.c, row.v);
            expect_refused(before, *w.native(), out.block.get(), nullptr, what);
        }
    }
}

// Crosses each row with both layers. The rows are built once when the tests are registered, and
// the tests see them as constant parameters.
INSTANTIATE_TEST_SUITE_P(X696, Vectors,
                         ::testing::Combine(::testing::ValuesIn(rows()), ::testing::Values(Api::c, Api::cpp)),
                         [](const auto &info) {
                             return param_name(std::get<0>(info.param).name, std::get<1>(info.param));
                         });

// ---- input only BASIC-OER allows, and the non-minimal forms of lenient reading ---------------

struct BasicRow {
    std::string name;
    Construct c;
    // Octets that carry the value in a form the writer does not choose, such as 81 05 for the
    // length 5.
    Bytes wire;
    // What the octets must be read as; both layers share it.
    Value v;
    Bytes canonical;       // what the writer makes of the value
    bool lenient = false;  // accepted only with lenient reading; malformed otherwise
};
// Prints the unusual input form, since that is what a failing row is about.
void PrintTo(const BasicRow &r, std::ostream *os) { *os << r.name << ": " << hex(r.wire.data(), r.wire.size()); }

// Runs one test for acceptance and one for refusal; the second applies only to rows marked
// lenient.
class BasicForms : public ::testing::TestWithParam<std::tuple<BasicRow, Api>> {};

// Sets the process-wide lenient switch for a scope.
struct LenientScope {
    // Sets the switch in both directions, so a scope made with false also turns it off explicitly.
    explicit LenientScope(bool on) { asn1_set_lenient(on ? 1 : 0); }
    // Goes back to off, not to the earlier setting, so scopes must not be nested: the end of an
    // inner one would switch off the outer. Doing it in the destructor also covers a test that a
    // failed ASSERT leaves early.
    ~LenientScope() { asn1_set_lenient(0); }
    // A copy would clear the switch when it was destroyed, while the original scope was still
    // open.
    LenientScope(const LenientScope &) = delete;
    LenientScope &operator=(const LenientScope &) = delete;
};

// Accepted whole (a lenient row with lenient reading: in C the process-wide switch, in C++
// a Reader made with asn1::lenient), and the value re-encodes to the canonical form.
TEST_P(BasicForms, AcceptedAndReencodedCanonical) {
    const auto &[row, api] = GetParam();
    Exact in(row.wire);
    Block dest(kRoom);
    Value got;
    if (api == Api::c) {
        // Lives only in this branch, so the switch is off again before the value is written back
        // and before the next test starts.
        const LenientScope lenient(row.lenient);
        got = get_c(&in.s, row.c, dest.get(), kRoom);
        ASSERT_EQ(in.s.error, 0);
        EXPECT_EQ(in.s.consumed, 8 * row.wire.size());
    } else {
        Bytes padded = row.wire + H("00");
        // The lenient setting belongs to this one reader, so no scope object is needed. The vector
        // is a named variable because the reader points into it.
        asn1::oer::Reader rd = row.lenient ? asn1::oer::Reader(padded, asn1::lenient) : asn1::oer::Reader(padded);
        got = get_cpp(rd, row.c, std::span<uint8_t>(dest.get(), kRoom));
        ASSERT_TRUE(rd.ok());
        // The added octet is not part of the value and must remain unread.
        EXPECT_EQ(rd.bits(), 8 * row.wire.size());
    }
    EXPECT_EQ(got, row.v);
    // Both layers' results are written through the C writer. The block has exactly the canonical
    // size, so a writer that kept the longer input form would be refused.
    Exact out(row.canonical.size());
    put_c(&out.s, row.c, got);
    ASSERT_EQ(out.s.error, 0);
    EXPECT_EQ(octets(out.block.get(), row.canonical.size()), row.canonical);
}

// Without lenient reading the non-minimal forms are malformed: refused whole, nothing
// moved, the destination untouched.
TEST_P(BasicForms, NonMinimalFormsRefusedUnlessLenient) {
    const auto &[row, api] = GetParam();
    // Skips the forms that strict reading takes as well: any nonzero octet for true, and leading
    // zeros in a length that needs the long form anyway. So 83 00 00 80 for 128 passes here, while
    // 84 00 00 00 7f for 127 does not, as 7f would do.
    if (!row.lenient) GTEST_SKIP() << "accepted whatever the switch says";
    Exact in(row.wire);
    Block dest(kRoom);
    std::memset(dest.get(), kSentinel, dest.size);
    if (api == Api::c) {
        const Frozen before(in.s, in.block.get(), row.wire.size(), dest.get(), kRoom);
        // Starts as accepted, so the expected reason can only have been written by the call.
        ASN1_Refusal why = ASN1_ACCEPTED;
        (void)get_c(&in.s, row.c, dest.get(), kRoom, &why);
        expect_refused(before, in.s, in.block.get(), dest.get(), row.name);
        EXPECT_EQ(why, ASN1_MALFORMED);
    } else {
        Bytes padded = row.wire + H("00");
        asn1::oer::Reader rd(padded);
        // The snapshot includes the padding octet, which must be left alone like the rest.
        const Frozen before(*rd.native(), padded.data(), padded.size(), dest.get(), kRoom);
        (void)get_cpp(rd, row.c, std::span<uint8_t>(dest.get(), kRoom));
        expect_refused(before, *rd.native(), padded.data(), dest.get(), row.name);
        // The reason matters as much as the refusal: the octets are all present, so this must not
        // be reported as lack of room.
        EXPECT_EQ(rd.reason(), asn1::Refusal::malformed);
    }
}

std::vector<BasicRow> basic_rows() {
    using K = Kind;
    // A sign octet is redundant when the next octet already has the same top bit: with a lower
    // bound of -10 the content ff fe is -2, and fe alone says the same. In the nine-octet unsigned
    // row the first octet is 00, so the number still fits 64 bits once it is dropped.
    return {
        {"length long form below 128", C(K::length), H("81 05"), Vu(5), H("05"), true},
        {"length leading zero octets", C(K::length), H("83 00 00 80"), Vu(128), H("81 80")},
        {"length 127 leading zeros", C(K::length), H("84 00 00 00 7f"), Vu(127), H("7f"), true},
        {"octets with long length", Csize(K::octet_string, asn1::unbounded), H("82 00 02 12 34"), Vbytes(H("12 34")),
         H("02 12 34"), true},
        {"open type with long length", C(K::open_type), H("81 01 ff"), Vbytes(H("ff")), H("01 ff"), true},
        {"count with long length", C(K::count), H("81 01 02"), Vu(2), H("01 02"), true},
        {"bit string with long length", Csize(K::bit_string, asn1::unbounded), H("81 02 04 40"), Vbits(H("40"), 4),
         H("02 04 40"), true},
        {"true as 01", C(K::boolean), H("01"), Vu(1), H("ff")},
        {"true as 80", C(K::boolean), H("80"), Vu(1), H("ff")},
        // Length-prefixed integers with a leading 00 or a redundant sign octet.
        {"semi leading 00", Cint(K::semi_int, 0), H("02 00 05"), Vi(5), H("01 05"), true},
        {"semi signed sign octet", Cint(K::semi_int, -10), H("02 ff fe"), Vi(-2), H("01 fe"), true},
        {"semi uint 9 octets", Cuint(K::semi_uint, 0), H("09 00 ff ff ff ff ff ff ff ff"), Vu(UINT64_MAX),
         H("08 ff ff ff ff ff ff ff ff"), true},
        {"unconstrained 00 7f", C(K::unconstrained), H("02 00 7f"), Vi(127), H("01 7f"), true},
        {"unconstrained ff 80", C(K::unconstrained), H("03 ff ff 80"), Vi(-128), H("01 80"), true},
        {"count leading 00", C(K::count), H("02 00 03"), Vu(3), H("01 03"), true},
        {"count long length and leading 00", C(K::count), H("81 02 00 03"), Vu(3), H("01 03"), true},
        {"enumerated long form of 5", C(K::enumerated), H("81 05"), Vi(5), H("05"), true},
        {"enumerated sign octet", C(K::enumerated), H("82 ff 80"), Vi(-128), H("81 80"), true},
    };
}

// Rows that are not lenient are instantiated for both layers too, and skip themselves in the
// refusal test.
INSTANTIATE_TEST_SUITE_P(X696, BasicForms,
                         ::testing::Combine(::testing::ValuesIn(basic_rows()), ::testing::Values(Api::c, Api::cpp)),
                         [](const auto &info) {
                             return param_name(std::get<0>(info.param).name, std::get<1>(info.param));
                         });

// ---- forged input ------------------------------------------------------------------------

struct ForgedRow {
    std::string name;
    Construct c;
    // The complete forged message. Nothing is cut off by the test itself, so a length that runs
    // past the end does so by its own claim.
    Bytes wire;
    // Lowered in a few rows whose encoding is valid but longer than the destination, such as three
    // octets into a room of 2.
    uint32_t room = kRoom;  // destination octets
};
// Shows the forged octets next to the name.
void PrintTo(const ForgedRow &r, std::ostream *os) { *os << r.name << ": " << hex(r.wire.data(), r.wire.size()); }

// Rows state no expected reason, because this test checks the refusal and its lack of side effects
// only.
class Forged : public ::testing::TestWithParam<std::tuple<ForgedRow, Api>> {};

// Refused whole: nothing consumed, the destination untouched.
TEST_P(Forged, Refused) {
    const auto &[row, api] = GetParam();
    Exact in(row.wire);
    // Allocated at exactly the row's room, so a write beyond it would also leave the block.
    Block dest(row.room);
    std::memset(dest.get(), kSentinel, dest.size);
    if (api == Api::c) {
        // Taken over the complete input and destination, so a partial copy made before the refusal
        // would be noticed.
        const Frozen before(in.s, in.block.get(), row.wire.size(), dest.get(), row.room);
        (void)get_c(&in.s, row.c, dest.get(), row.room);
        expect_refused(before, in.s, in.block.get(), dest.get(), row.name);
    } else {
        // The span reaches one octet past the forged encoding (80 continues any tag or
        // length that has not ended), so it is refused for what it says.
        Bytes padded = row.wire + H("80");
        asn1::oer::Reader rd(padded);
        // Uses the size of the padded vector, since that is what the reader was bound to.
        const Frozen before(*rd.native(), padded.data(), padded.size(), dest.get(), row.room);
        (void)get_cpp(rd, row.c, std::span<uint8_t>(dest.get(), row.room));
        expect_refused(before, *rd.native(), padded.data(), dest.get(), row.name);
    }
}

std::vector<ForgedRow> forged_rows() {
    using K = Kind;
    // Both are unbounded, so in rows using them the size constraint cannot be what refuses the
    // input.
    const auto bits = Csize(K::bit_string, asn1::unbounded);
    const auto octs = Csize(K::octet_string, asn1::unbounded);
    // Many rows sit one step past a limit. The tag bf 90 80 80 80 00 carries the seven-bit groups
    // 16, 0, 0, 0, 0, which is 16 * 2^28 = 2^32, one more than 32 bits can hold. In the bit string
    // 02 04 48 four bits are declared unused, yet 48 is 0100 1000 and one of them is set.
    return {
        // Length determinants.
        {"length indefinite 80", C(K::length), H("80 00")},
        {"length above 32 bits", C(K::length), H("85 01 00 00 00 00")},
        {"length 127 octets, above 32 bits", C(K::length), H("ff") + fill(120, 0) + H("01 00 00 00 00 00 00")},
        {"octets length past the buffer", octs, H("05 01 02 03")},
        {"octets long length past the buffer", octs, H("82 01 00") + fill(200, 1)},
        {"octets indefinite length", octs, H("80 01")},
        // Integers.
        {"int 1..10 = 11", Cint(K::int_, 1, 10), H("0b")},
        {"int 1..10 = 0", Cint(K::int_, 1, 10), H("00")},
        {"int -5..5 = -6", Cint(K::int_, -5, 5), H("fa")},
        {"int 0..1000 = 1001", Cint(K::int_, 0, 1000), H("03 e9")},
        {"int 0..max = 2^63", Cint(K::int_, 0, kI64Max), H("80 00 00 00 00 00 00 00")},
        {"int lb above ub", Cint(K::int_, 5, 4), H("05")},
        {"uint 10..20 = 21", Cuint(K::uint_, 10, 20), H("15")},
        {"semi length 0", Cint(K::semi_int, 0), H("00")},
        {"semi not the fewest octets", Cint(K::semi_int, 0), H("02 00 05")},
        {"semi 9 octets", Cint(K::semi_int, 0), H("09 01 00 00 00 00 00 00 00 00")},
        {"semi 0..MAX above 2^63-1", Cint(K::semi_int, 0), H("08 80 00 00 00 00 00 00 00")},
        {"semi below lb", Cint(K::semi_int, 1000), H("02 03 e7")},
        {"semi -1..MAX = -2", Cint(K::semi_int, -1), H("01 fe")},
        {"semi_uint below lb", Cuint(K::semi_uint, 5), H("01 04")},
        {"semi_uint not the fewest", Cuint(K::semi_uint, 0), H("02 00 ff")},
        {"unconstrained length 0", C(K::unconstrained), H("00")},
        {"unconstrained 00 7f", C(K::unconstrained), H("02 00 7f")},
        {"unconstrained ff 80", C(K::unconstrained), H("02 ff 80")},
        {"unconstrained 9 octets", C(K::unconstrained), H("09 00 80 00 00 00 00 00 00 00")},
        {"unconstrained length past buffer", C(K::unconstrained), H("04 01 02")},
        // ENUMERATED.
        {"enum 80", C(K::enumerated), H("80 00")},
        {"enum long form for 5", C(K::enumerated), H("81 05")},
        {"enum not the fewest", C(K::enumerated), H("82 ff ff")},
        {"enum 9 octets", C(K::enumerated), H("89 00 80 00 00 00 00 00 00 00")},
        // Bit strings.
        {"bits length 0", bits, H("00")},
        {"bits unused 8", bits, H("02 08 00")},
        {"bits unused with no octet", bits, H("01 01")},
        {"bits padding set", bits, H("02 04 48")},
        {"bits fixed padding set", Csize(K::bit_string, asn1::size_fixed(4)), H("58")},
        {"bits size above ub", Csize(K::bit_string, asn1::size(0, 7)), H("02 00 ff")},
        {"bits size below lb", Csize(K::bit_string, asn1::size(5, 7)), H("02 04 40")},
        {"bits above room", bits, H("03 00 ff ff"), 1},
        // Octet and character strings.
        {"octets above ub", Csize(K::octet_string, asn1::size(0, 2)), H("03 01 02 03")},
        {"octets below lb", Csize(K::octet_string, asn1::size(3, 7)), H("02 01 02")},
        {"octets above room", octs, H("03 01 02 03"), 2},
        {"ia5 above 7f", Csize(K::ia5, asn1::unbounded), H("02 41 80")},
        {"ia5 fixed above 7f", Csize(K::ia5, asn1::size_fixed(2)), H("41 ff")},
        {"visible control", Csize(K::visible, asn1::unbounded), H("02 41 1f")},
        {"visible del", Csize(K::visible, asn1::unbounded), H("01 7f")},
        {"numeric letter", Csize(K::numeric, asn1::unbounded), H("02 31 61")},
        {"numeric fixed slash", Csize(K::numeric, asn1::size_fixed(1)), H("2f")},
        {"utf8 above room", C(K::utf8), H("04 61 62 63 64"), 3},
        // Preamble and bitmap.
        {"preamble padding set", Cpre(false, 2), H("c1")},
        {"preamble ext padding set", Cpre(true, 8), H("ff c0")},
        {"bitmap empty", C(K::ext_bitmap), H("01 00")},
        {"bitmap unused 8", C(K::ext_bitmap), H("02 08 00")},
        {"bitmap padding set", C(K::ext_bitmap), H("02 07 c0")},
        {"bitmap above room", C(K::ext_bitmap), H("03 07 ff 80"), 1},
        // Counts.
        {"count length 0", C(K::count), H("00")},
        {"count not the fewest", C(K::count), H("02 00 05")},
        {"count above 32 bits", C(K::count), H("05 01 00 00 00 00")},
        // Tags.
        {"tag long form for 62", C(K::choice_tag), H("bf 3e")},
        {"tag leading 80 group", C(K::choice_tag), H("bf 80 7f")},
        {"tag above 32 bits", C(K::choice_tag), H("bf 90 80 80 80 00")},
        {"tag never ends", C(K::choice_tag), H("bf 81 81 81")},
        // Open types.
        {"open content past the buffer", C(K::open_type), H("05 01 02 03")},
        {"open indefinite", C(K::open_type), H("80")},
    };
}

// The same crossing as for the other tables, so both layers must refuse every row.
INSTANTIATE_TEST_SUITE_P(X696, Forged,
                         ::testing::Combine(::testing::ValuesIn(forged_rows()), ::testing::Values(Api::c, Api::cpp)),
                         [](const auto &info) {
                             return param_name(std::get<0>(info.param).name, std::get<1>(info.param));
                         });

// ---- writers given a value outside their constraint -------------------------------------

struct BadValueRow {
    // There are no expected octets in this table, because a refused writer must leave the buffer
    // as it was.
    std::string name;
    Construct c;
    Value v;
};
void PrintTo(const BadValueRow &r, std::ostream *os) { *os << r.name; }

// Fixture for writing only; no reader is involved.
class BadValues : public ::testing::TestWithParam<std::tuple<BadValueRow, Api>> {};

// Refused with room to spare: nothing written, nothing moved.
TEST_P(BadValues, WriterRefuses) {
    const auto &[row, api] = GetParam();
    // More than any of these values could need, so a refusal cannot come from lack of room.
    constexpr size_t kOctets = 64;
    Exact out(kOctets);
    if (api == Api::c) {
        // Covers all 64 octets, not just the ones the value would have taken.
        const Frozen before(out.s, out.block.get(), kOctets, nullptr, 0);
        put_c(&out.s, row.c, row.v);
        expect_refused(before, out.s, out.block.get(), nullptr, row.name);
    } else {
        asn1::oer::Writer w(std::span<uint8_t>(out.block.get(), kOctets));
        // Built after the writer, so the snapshot shows the record as the writer bound it.
        const Frozen before(*w.native(), out.block.get(), kOctets, nullptr, 0);
        put_cpp(w, row.c, row.v);
        expect_refused(before, *w.native(), out.block.get(), nullptr, row.name);
    }
}

std::vector<BadValueRow> bad_value_rows() {
    using K = Kind;
    // Most values miss a bound by one: 256 for 0..255, -129 for -128..127, 99 for 100..MAX. The
    // row with a lower bound above the upper one has no valid value at all, and tag class 4 does
    // not fit the two class bits.
    return {
        {"int above ub", Cint(K::int_, 0, 255), Vi(256)},
        {"int below lb", Cint(K::int_, -128, 127), Vi(-129)},
        {"int lb above ub", Cint(K::int_, 10, 1), Vi(5)},
        {"uint above ub", Cuint(K::uint_, 0, 65535), Vu(65536)},
        {"uint below lb", Cuint(K::uint_, 7, 9), Vu(6)},
        {"semi below lb", Cint(K::semi_int, -1), Vi(-2)},
        {"semi_uint below lb", Cuint(K::semi_uint, 100), Vu(99)},
        {"bits fixed wrong size", Csize(K::bit_string, asn1::size_fixed(9)), Vbits(H("ff"), 8)},
        {"bits above ub", Csize(K::bit_string, asn1::size(0, 7)), Vbits(H("ff"), 8)},
        {"bits below lb", Csize(K::bit_string, asn1::size(5, 7)), Vbits(H("f0"), 4)},
        {"octets fixed wrong size", Csize(K::octet_string, asn1::size_fixed(3)), Vbytes(H("01 02"))},
        {"octets above ub", Csize(K::octet_string, asn1::size(0, 2)), Vbytes(H("01 02 03"))},
        {"ia5 above 7f", Csize(K::ia5, asn1::unbounded), Vbytes(H("41 c3"))},
        {"visible control", Csize(K::visible, asn1::unbounded), Vbytes(H("41 0a"))},
        {"numeric letter", Csize(K::numeric, asn1::unbounded), Vstr("12a")},
        {"numeric fixed wrong size", Csize(K::numeric, asn1::size_fixed(4)), Vstr("123")},
        {"bitmap empty", C(K::ext_bitmap), Vbits({}, 0)},
        {"tag class 4", C(K::choice_tag), Vtag(4, 1)},
    };
}

// Pairs each bad value with both layers under the same naming as the other tables.
INSTANTIATE_TEST_SUITE_P(X696, BadValues,
                         ::testing::Combine(::testing::ValuesIn(bad_value_rows()), ::testing::Values(Api::c, Api::cpp)),
                         [](const auto &info) {
                             return param_name(std::get<0>(info.param).name, std::get<1>(info.param));
                         });

// ---- composed values ----------------------------------------------------------------------

// A SEQUENCE of most integer rows at once:
//   A ::= SEQUENCE { a1 INTEGER (0..100), a2 INTEGER (-290..399), a3 INTEGER (0..60000) OPTIONAL,
//                    a4 INTEGER (-5000000..5000000), a5 INTEGER (1000..MAX), a6 INTEGER (-1..MAX),
//                    a7 INTEGER OPTIONAL }
TEST(OerX696Composed, IntegerSequence) {
    // Field by field: c0 marks both optional members present, 04 is a1, 00 04 is a2, 00 04 is a3,
    // 00 00 00 04 is a4, 02 04 00 is a5, 01 04 is a6 and 01 04 is a7. The same number 4 takes four
    // different shapes, depending on its constraint.
    const Bytes wire = H("c0 04 00 04 00 04 00 00 00 04 02 04 00 01 04 01 04");
    uint8_t buf[32];
    asn1::oer::Writer w(buf);
    // One bit for each OPTIONAL member, a3 and a7 in that order, from the top of the octet.
    const uint8_t presence[] = {0xc0};
    // The calls must follow the order of the type, because each one appends at the cursor and the
    // octets hold no member names.
    w.put_preamble(false, false, presence, 2);
    w.put_int(4, 0, 100);
    w.put_int(4, -290, 399);
    w.put_int(4, 0, 60000);
    w.put_int(4, -5000000, 5000000);
    w.put_semi_int(1024, 1000);
    w.put_semi_int(4, -1);
    w.put_unconstrained_int(4);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(Bytes(w.written().begin(), w.written().end()), wire);

    // Bound to the whole 32-octet buffer, of which the message fills 17. The check of bits() at
    // the end shows that the reads stopped there.
    asn1::oer::Reader rd(buf);
    uint8_t got_presence[1] = {};
    // The result is the extension bit, which is false for a type that is not extensible; the
    // presence bits arrive in the span.
    EXPECT_FALSE(rd.get_preamble(false, got_presence, 2));
    EXPECT_EQ(got_presence[0], 0xc0);
    // The bounds must repeat those of the writer. They fix how many octets are taken, so a
    // different range here would shift all the reads after it.
    EXPECT_EQ(rd.get_int(0, 100), 4);
    EXPECT_EQ(rd.get_int(-290, 399), 4);
    EXPECT_EQ(rd.get_int(0, 60000), 4);
    EXPECT_EQ(rd.get_int(-5000000, 5000000), 4);
    EXPECT_EQ(rd.get_semi_int(1000), 1024);
    EXPECT_EQ(rd.get_semi_int(-1), 4);
    EXPECT_EQ(rd.get_unconstrained_int(), 4);
    ASSERT_TRUE(rd.ok());
    EXPECT_EQ(rd.bits(), 8 * wire.size());
}

// E ::= SEQUENCE { a BOOLEAN, ..., b BOOLEAN } and an outer SEQUENCE { e E, n INTEGER }:
// the addition written as an open type, read by a reader that knows it, and skipped by
// one that knows no addition.
TEST(OerX696Composed, ExtensionAdditionsWrittenReadAndSkipped) {
    // 80 is the extension bit, ff is a, 02 07 80 is the bitmap with one addition present, 01 ff is
    // b as an open type and 01 05 is n.
    const Bytes wire = H("80 ff 02 07 80 01 ff 01 05");
    uint8_t buf[16];
    asn1::oer::Writer w(buf);
    // Declares the type extensible and an addition present. The second flag obliges the writer to
    // send the bitmap after the root members.
    w.put_preamble(true, true, {}, 0);
    w.put_boolean(true);
    const uint8_t present[] = {0x80};
    w.put_extension_bitmap(present, 1);
    // The addition is encoded in a buffer of its own first, since its length has to be written in
    // front of it.
    uint8_t inner_buf[4];
    asn1::oer::Writer inner(inner_buf);
    inner.put_boolean(true);
    // Takes over what `inner` has written and puts the length before it: ff becomes 01 ff.
    w.put_open_type(inner);
    w.put_unconstrained_int(5);
    ASSERT_TRUE(w.ok());
    ASSERT_EQ(Bytes(w.written().begin(), w.written().end()), wire);

    // Knows b.
    {
        // Bound to the full buffer, which is longer than the message.
        asn1::oer::Reader rd(buf);
        ASSERT_TRUE(rd.get_preamble(true, {}, 0));
        EXPECT_TRUE(rd.get_boolean());
        uint8_t bitmap[1] = {};
        // Returns the number of bits, not octets: the length of 2 covers the unused count 07 and
        // one octet, which leaves 8 - 7 = 1 bit.
        ASSERT_EQ(rd.get_extension_bitmap(bitmap), 1u);
        EXPECT_EQ(bitmap[0], 0x80);
        // Taking the view already moves `rd` behind the addition, whatever is then read from the
        // view.
        asn1::oer::Reader b = rd.get_open_type();
        EXPECT_TRUE(b.get_boolean());
        EXPECT_TRUE(b.ok());
        // Shows that the outer cursor stands right at n.
        EXPECT_EQ(rd.get_unconstrained_int(), 5);
        EXPECT_TRUE(rd.ok());
        EXPECT_EQ(rd.bits(), 8 * wire.size());
    }
    // Knows no addition, in C: each one the bitmap lists is skipped by its length.
    {
        ASN1_Stream s{};
        // Bound to the nine octets of the message: 8 * 9 + 1 = 73.
        oer_init_stream(&s, buf, 8 * u32(wire.size()) + 1);
        ASSERT_EQ(oer_get_preamble(&s, 1, nullptr, 0, nullptr), 1u);
        EXPECT_EQ(oer_get_boolean(&s, nullptr), 1u);
        uint8_t bitmap[8] = {};
        // The capacity of 64 bits matches the eight octets of `bitmap`, and the loop below can
        // thus index no further than that.
        const uint32_t n = oer_get_extension_bitmap(&s, bitmap, 64, nullptr);
        // Walks the bits from the top of each octet, so addition 0 is 0x80 of the first one. Set
        // bits alone have an open type in the message; reading one for a clear bit would swallow
        // the member that follows.
        for (uint32_t i = 0; i < n; ++i)
            if ((bitmap[i / 8] >> (7 - i % 8)) & 1) oer_get_open_type(&s, nullptr, nullptr, nullptr);
        // Comes out right only if the unknown addition was skipped to its exact length.
        EXPECT_EQ(oer_get_unconstrained_int(&s, nullptr), 5);
        EXPECT_EQ(s.error, 0);
        EXPECT_EQ(s.consumed, 8 * wire.size());
    }
}

// SEQUENCE { a BOOLEAN, ..., [[ b BOOLEAN, c INTEGER (0..7) OPTIONAL ]] }, {a TRUE, b TRUE, c 5}:
// the group is one open type holding its own preamble.
TEST(OerX696Composed, AdditionGroup) {
    // After the bitmap, 03 is the length of the group and 80 ff 05 its content: the presence bit
    // for c, then b, then c.
    const Bytes wire = H("80 ff 02 07 80 03 80 ff 05");
    ASN1_Stream s{};
    uint8_t buf[16];
    // Without the extra 1 in the bound the last octet of the buffer is out of reach, which still
    // leaves 15 for the nine that are needed.
    oer_init_stream(&s, buf, 8 * sizeof buf);
    oer_put_preamble(&s, 1, 1, nullptr, 0);
    oer_put_boolean(&s, 1);
    // The same octet serves twice: here it marks the first addition as present, and below it marks
    // c as present inside the group.
    const uint8_t present = 0x80;
    oer_put_extension_bitmap(&s, &present, 1);
    // The group gets a stream of its own, so that its length is known when it is placed into the
    // outer one.
    ASN1_Stream group{};
    uint8_t group_buf[8];
    oer_init_stream(&group, group_buf, 8 * sizeof group_buf);
    // The group is not extensible itself, so its preamble is the single presence bit for c and no
    // extension bit.
    oer_put_preamble(&group, 0, 0, &present, 1);
    oer_put_boolean(&group, 1);
    oer_put_int(&group, 5, 0, 7);
    // The group must be complete before this call, because it is what gives the length of 3 and
    // the content.
    oer_put_open_type(&s, &group);
    ASSERT_EQ(s.error, 0);
    // `consumed` counts bits, so dividing by 8 gives the octets written.
    EXPECT_EQ(octets(buf, s.consumed / 8), wire);

    ASN1_Stream rd{};
    oer_init_stream(&rd, buf, 8 * u32(wire.size()) + 1);
    EXPECT_EQ(oer_get_preamble(&rd, 1, nullptr, 0, nullptr), 1u);
    EXPECT_EQ(oer_get_boolean(&rd, nullptr), 1u);
    uint8_t bitmap = 0;
    EXPECT_EQ(oer_get_extension_bitmap(&rd, &bitmap, 8, nullptr), 1u);
    ASN1_Stream g{};
    // The result is the content length: preamble, b and c take one octet each.
    EXPECT_EQ(oer_get_open_type(&rd, &g, nullptr, nullptr), 3u);
    uint8_t g_presence = 0;
    // From here on the reads go to the view `g`, while `rd` already stands behind the group.
    EXPECT_EQ(oer_get_preamble(&g, 0, &g_presence, 1, nullptr), 0u);
    EXPECT_EQ(g_presence, 0x80);
    EXPECT_EQ(oer_get_boolean(&g, nullptr), 1u);
    EXPECT_EQ(oer_get_int(&g, 0, 7, nullptr), 5);
    // The two streams have separate flags, so a failed read inside the group would not show in
    // `rd`.
    EXPECT_EQ(g.error, 0);
    EXPECT_EQ(rd.error, 0);
    EXPECT_EQ(rd.consumed, 8 * wire.size());
}

// CHOICE { a BOOLEAN, ..., b BOOLEAN, c INTEGER }: a root alternative as it is, extension
// alternatives as open types; a reader that does not know c skips it.
TEST(OerX696Composed, ChoiceWithExtensionAlternatives) {
    uint8_t buf[8];
    asn1::oer::Writer w(buf);
    // Alternatives are numbered from 0, so c is 2, and with the context class the tag octet is 82.
    w.put_choice_tag(ASN1_TAG_CONTEXT, 2);
    uint8_t inner_buf[8];
    asn1::oer::Writer inner(inner_buf);
    // 1000 needs two octets after its length, 02 03 e8, so the open type around it has the length
    // 3.
    inner.put_unconstrained_int(1000);
    w.put_open_type(inner);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(Bytes(w.written().begin(), w.written().end()), H("82 03 02 03 e8"));

    asn1::oer::Reader rd(buf);
    // 9 is not a tag class, so the value checked below must have come from the call.
    uint32_t cls = 9;
    EXPECT_EQ(rd.get_choice_tag(cls), 2u);
    EXPECT_EQ(cls, ASN1_TAG_CONTEXT);
    // The view is not read: obtaining it is all that a reader needs to do in order to skip the
    // alternative.
    asn1::oer::Reader skipped = rd.get_open_type();
    EXPECT_TRUE(skipped.ok());
    // One octet for the tag, one for the length and three of content.
    EXPECT_EQ(rd.bits(), 8u * 5);

    // CHOICE { c1 BOOLEAN, c2 SEQUENCE OF ENUMERATED { a, b, c, d, e } }, c2 : {b, c, d, e}
    uint8_t seq[16];
    // A second, unrelated message: 81 is the tag of c2, 01 04 the number of elements, and the four
    // elements follow in one octet each.
    asn1::oer::Writer ws(seq);
    ws.put_choice_tag(ASN1_TAG_CONTEXT, 1);
    ws.put_count(4);
    // The enumeration counts a as 0, so b to e are 1 to 4.
    for (int v = 1; v <= 4; ++v) ws.put_enumerated(v);
    ASSERT_TRUE(ws.ok());
    EXPECT_EQ(Bytes(ws.written().begin(), ws.written().end()), H("81 01 04 01 02 03 04"));
}

// The reading view of an open type holds exactly its content: every octet of it can be
// read, and a read past it is refused even where the outer buffer goes on.
TEST(OerX696Composed, OpenTypeViewEndsAtItsLength) {
    // The zeros after the content are within reach of the outer stream, so only the view's own
    // bound can stop a read that runs on.
    uint8_t buf[] = {0x02, 0x01, 0xff, 0x00, 0x00, 0x00, 0x00};
    ASN1_Stream s{};
    oer_init_stream(&s, buf, 8 * sizeof buf);
    ASN1_Stream inner{};
    ASSERT_EQ(oer_get_open_type(&s, &inner, nullptr, nullptr), 2u);
    EXPECT_EQ(inner.buf, buf + 1);
    EXPECT_EQ(inner.ptr, buf + 1);
    // The bound follows the usual rule: two octets of content give 17.
    EXPECT_EQ(inner.max, 8 * 2 + 1);
    // The view counts from its own start and does not take over the outer position.
    EXPECT_EQ(inner.consumed, 0);
    EXPECT_EQ(inner.align, 2);
    EXPECT_EQ(inner.alloc, 0);
    // The outer stream has passed the length and the content, although nothing has been read from
    // the view yet.
    EXPECT_EQ(s.ptr, buf + 3);

    // Works on a copy of the record, so the refused read leaves its flag there and `inner` stays
    // usable for the reads below.
    ASN1_Stream past = inner;
    EXPECT_EQ(oer_get_int(&past, 0, 0xffffff, nullptr), 0);  // 4 octets: two past the content
    EXPECT_EQ(past.error, 1);
    EXPECT_EQ(past.ptr, inner.ptr);
    EXPECT_EQ(oer_get_int(&inner, 0, 0xffff, nullptr), 0x01ff);  // the whole content
    EXPECT_EQ(inner.error, 0);
    EXPECT_EQ(oer_get_boolean(&inner, nullptr), 0u);  // nothing left
    EXPECT_EQ(inner.error, 1);

    // Through the C++ layer: a refused open type gives a reader that starts refused.
    const uint8_t forged[] = {0x05, 0x01, 0x00};
    // The length claims five octets where two follow.
    asn1::oer::Reader rd(forged);
    asn1::oer::Reader view = rd.get_open_type();
    // Both must report it: the outer reader because its read failed, and the view so that code
    // using it alone cannot take it for empty content.
    EXPECT_FALSE(rd.ok());
    EXPECT_FALSE(view.ok());
    EXPECT_EQ(rd.bits(), 0u);
}

// A nested encoding that lost a write is not carried as an open type.
TEST(OerX696Composed, OpenTypeOfARefusedEncodingIsRefused) {
    // Too small on purpose: 100000 is written as 03 01 86 a0.
    uint8_t inner_buf[2];
    asn1::oer::Writer inner(inner_buf);
    inner.put_unconstrained_int(100000);  // needs four octets
    ASSERT_FALSE(inner.ok());
    // Set to zero so that the check of the first octet below has a known value to compare with.
    uint8_t buf[8] = {};
    asn1::oer::Writer w(buf);
    // `inner` has written nothing, so carrying it over would produce a well-formed but empty open
    // type and hide the loss.
    w.put_open_type(inner);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.bits(), 0u);
    EXPECT_EQ(buf[0], 0);
}

// ---- the C++ layer's own checks --------------------------------------------------------

// A span shorter than the count it is given with is refused before the C call could read
// or write past it: nothing written, nothing moved.
TEST(OerX696Cpp, SpanShorterThanItsCountIsRefused) {
    // 17 bits need (17 + 7) / 8 = 3 octets, so these two are one short.
    const uint8_t two[2] = {0xff, 0xff};
    struct Case {
        const char *name;
        // Gets both objects so that one signature fits all cases; a case uses one of them and
        // leaves the other alone.
        std::function<void(asn1::oer::Writer &, asn1::oer::Reader &)> call;
        bool writes;  // the writer, else the reader, is refused
    };
    // The lambdas capture `two` by reference, which holds because they are called before this
    // function ends.
    const Case cases[] = {
        {"bit string of 17 bits from 2 octets",
         [&](asn1::oer::Writer &w, asn1::oer::Reader &) { w.put_bit_string(two, 17, asn1::unbounded); }, true},
        {"preamble of 17 bits from 2 octets",
         [&](asn1::oer::Writer &w, asn1::oer::Reader &) { w.put_preamble(false, false, two, 17); }, true},
        {"bitmap of 17 bits from 2 octets",
         [&](asn1::oer::Writer &w, asn1::oer::Reader &) { w.put_extension_bitmap(two, 17); }, true},
        {"preamble of 17 bits into 2 octets",
         [&](asn1::oer::Writer &, asn1::oer::Reader &r) {
             // Filled with the sentinel so that even a partly stored preamble would show.
             uint8_t out[2] = {kSentinel, kSentinel};
             (void)r.get_preamble(false, out, 17);
             EXPECT_EQ(out[0], kSentinel);
             EXPECT_EQ(out[1], kSentinel);
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t out[16];
        std::memset(out, kSentinel, sizeof out);
        asn1::oer::Writer w(out);
        // A valid preamble of 17 set bits: ff ff 80 ends in seven zero padding bits. The short
        // destination is therefore the one reason to refuse it.
        const uint8_t in[] = {0xff, 0xff, 0x80, 0x00, 0x00};
        asn1::oer::Reader r(in);
        // The writer and the reader are new for each case, so a refusal cannot carry over from the
        // case before.
        c.call(w, r);
        if (c.writes) {
            EXPECT_FALSE(w.ok());
            EXPECT_EQ(w.bits(), 0u);
            EXPECT_EQ(out[0], kSentinel);
        } else {
            EXPECT_FALSE(r.ok());
            EXPECT_EQ(r.bits(), 0u);
        }
    }
}

// ---- streams that cannot take a transfer ---------------------------------------------------

TEST(OerX696Streams, NullAndUnboundStreamsReturnAtOnce) {
    // The result is not checked; what counts is that the call returns.
    oer_put_int(nullptr, 1, 0, 1);
    EXPECT_EQ(oer_get_int(nullptr, 0, 1, nullptr), 0);
    EXPECT_EQ(oer_get_open_type(nullptr, nullptr, nullptr, nullptr), 0u);
    // The record is all zero and has not been given a buffer.
    ASN1_Stream unbound{};
    oer_put_boolean(&unbound, 1);
    EXPECT_EQ(oer_get_count(&unbound, nullptr), 0u);
    // Unlike a refusal on a bound stream, this one leaves no trace in the record.
    EXPECT_EQ(unbound.error, 0);
    // A null buffer with a nonzero count: nothing happens, no flag.
    uint8_t buf[8] = {};
    // This stream is properly bound, so the null data pointer is the only thing wrong in the next
    // two calls.
    ASN1_Stream s{};
    oer_init_stream(&s, buf, 8 * sizeof buf);
    // The count of 3 lies within 0..10, so the size constraint plays no part.
    oer_put_octet_string(&s, nullptr, 3, 0, 10, 0);
    EXPECT_EQ(oer_get_octet_string(&s, nullptr, 3, 0, 10, 0, nullptr), 0u);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, 0);
}

// A cursor left inside an octet by a bit skip takes no octet transfer.
TEST(OerX696Streams, CursorInsideAnOctetIsRefused) {
    // Read from its start, 01 05 is a valid integer with the value 5, so the position of the
    // cursor is what causes the refusal.
    uint8_t buf[8] = {0x01, 0x05};
    ASN1_Stream s{};
    oer_init_stream(&s, buf, 8 * sizeof buf);
    ASN1_Extension e{};
    // Three bits leave the cursor inside the first octet.
    e.length = 3;
    ASSERT_EQ(oer_get_ext_skip(&s, &e), 3u);
    // Taken after the skip, so the check requires the cursor to stay at its bit offset and not
    // return to the start.
    const Frozen before(s, buf, sizeof buf, nullptr, 0);
    (void)oer_get_unconstrained_int(&s, nullptr);
    expect_refused(before, s, buf, nullptr, "get after a bit skip");
}

// The bound, not the buffer, limits a stream: with max = 8L the last of L octets is out of
// reach, with 8L + 1 it is in.
TEST(OerX696Streams, BoundRuleDecidesTheLastOctet) {
    uint8_t buf[2] = {0x12, 0x34};
    ASN1_Stream s{};
    // A bound of 16 leaves just the first octet readable, while the range 0..65535 takes two.
    oer_init_stream(&s, buf, 16);
    EXPECT_EQ(oer_get_int(&s, 0, 65535, nullptr), 0);
    EXPECT_EQ(s.error, 1);
    // Binding the stream anew clears the flag set by the refused read and starts at the first
    // octet again.
    oer_init_stream(&s, buf, 17);
    // The same two octets are now accepted, and the bound is the only thing that changed.
    EXPECT_EQ(oer_get_int(&s, 0, 65535, nullptr), 0x1234);
    EXPECT_EQ(s.error, 0);
}

}  // namespace
