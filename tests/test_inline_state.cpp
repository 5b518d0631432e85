// The C++ Writer and Reader leave the stream exactly as the C calls leave it: sequences
// of operations run through the C functions and through the members from the same
// buffer, compared after every step (tests/inline_state.h: octets of the span and around
// it, the record, results, destinations, records updated, open type views, trace lines).
#include <gtest/gtest.h>

#include <libasn1/asn1.hpp>

#include "capture.h"
#include "inline_state.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using inline_state::Bytes;
using inline_state::Code;
using inline_state::Op;
using inline_state::Setup;
using inline_state::Via;

Bytes text(const char *s) { return Bytes(s, s + std::char_traits<char>::length(s)); }
// Characters of 2 or 4 octets as their octets in memory.
template <class Char>
Bytes wide(std::basic_string_view<Char> s) {
    Bytes b(s.size() * sizeof(Char));
    if (!s.empty()) std::memcpy(b.data(), s.data(), b.size());
    return b;
}

Op mk(Code c, std::uint64_t a = 0, std::uint64_t b = 0, std::uint64_t cc = 0, std::uint32_t n = 0) {
    Op o;
    o.code = c;
    o.a = a;
    o.b = b;
    o.c = cc;
    o.n = n;
    return o;
}
Op with(Op o, const Bytes &data, asn1::Size z = asn1::unbounded) {
    o.data = data;
    o.z = z;
    return o;
}
Op flags(Op o, bool f, bool g = false) {
    o.f = f;
    o.g = g;
    return o;
}
Op native(Op o) {
    o.via = Via::native;
    return o;
}
Op kept(Op o) {
    o.via = Via::kept;
    return o;
}
Op mark() { return mk(Code::mark); }
Op rewind() { return mk(Code::rewind); }
std::uint64_t u(std::int64_t v) { return static_cast<std::uint64_t>(v); }
// The extension record of the compact preamble: presence bits, field count, marker, length.
std::uint64_t ext_b(std::uint32_t options, bool ellipses, std::uint32_t length) {
    return options | (ellipses ? 1u << 8 : 0u) | static_cast<std::uint64_t>(length) << 16;
}

// Writers: each takes the arguments of the member it names.
namespace w {
Op bits(std::uint64_t v, std::uint32_t n) { return mk(Code::field, v, 0, 0, n); }
Op bytes(const Bytes &d) { return with(mk(Code::run), d); }
Op length(std::uint32_t v) { return mk(Code::length, v); }
Op extension(std::uint64_t value, std::uint32_t options, bool ellipses, std::uint32_t length) {
    return mk(Code::extension, value, ext_b(options, ellipses, length));
}
Op octet_stream(const Bytes &d, std::uint32_t min, std::uint32_t max) {
    return with(mk(Code::octet_stream, 0, min, max), d);
}
Op bitstream(std::uint64_t v, std::uint32_t n) { return mk(Code::bitstream, v, 0, 0, n); }
Op int_(std::int64_t v, std::int64_t lb, std::int64_t ub) { return mk(Code::int_, u(v), u(lb), u(ub)); }
Op uint_(std::uint64_t v, std::uint64_t lb, std::uint64_t ub) { return mk(Code::uint_, v, lb, ub); }
Op semi_int(std::int64_t v, std::int64_t lb) { return mk(Code::semi_int, u(v), u(lb)); }
Op semi_uint(std::uint64_t v, std::uint64_t lb) { return mk(Code::semi_uint, v, lb); }
Op unconstrained(std::int64_t v) { return mk(Code::unconstrained, u(v)); }
Op int_ext(std::int64_t v, std::int64_t lb, std::int64_t ub) { return mk(Code::int_ext, u(v), u(lb), u(ub)); }
Op small(std::uint64_t v) { return mk(Code::small, v); }
Op boolean(bool v) { return mk(Code::boolean, v ? 1 : 0); }
// UPER: index of nroot; OER: the value `index`.
Op enumerated(std::uint32_t index, std::uint32_t nroot, bool ext) {
    return flags(mk(Code::enumerated, index, nroot), ext);
}
Op length_part(std::uint32_t v) { return mk(Code::length_part, v); }
Op bit_string(const Bytes &d, std::uint32_t nbits, asn1::Size z) {
    return with(mk(Code::bit_string, 0, 0, 0, nbits), d, z);
}
Op octet_string(const Bytes &d, asn1::Size z) { return with(mk(Code::octet_string), d, z); }
Op ia5(const char *s, asn1::Size z) { return with(mk(Code::ia5), text(s), z); }
Op visible(const char *s, asn1::Size z) { return with(mk(Code::visible), text(s), z); }
Op numeric(const char *s, asn1::Size z) { return with(mk(Code::numeric), text(s), z); }
Op printable(const char *s, asn1::Size z) { return with(mk(Code::printable), text(s), z); }
Op bmp(std::u16string_view s, asn1::Size z) { return with(mk(Code::bmp), wide(s), z); }
Op universal(std::u32string_view s, asn1::Size z) { return with(mk(Code::universal), wide(s), z); }
// On FROM alphabet `k` of inline_state::from_alphabet, in its width.
Op alphabet(std::uint32_t k, const Bytes &chars, asn1::Size z) { return with(mk(Code::alphabet, 0, k), chars, z); }
Op utf8(const char *s) { return with(mk(Code::utf8), text(s)); }
// A string on alphabet `b` of inline_state::alphabet(), its characters in native order.
Op alpha(std::uint64_t b, const std::u32string &chars, asn1::Size z) {
    const std::uint8_t width = inline_state::alphabet(b).width;
    Bytes d;
    for (char32_t c : chars) {
        const std::uint32_t v = c;
        const std::uint16_t v16 = static_cast<std::uint16_t>(v);
        const auto *p =
            width == 2 ? reinterpret_cast<const std::uint8_t *>(&v16) : reinterpret_cast<const std::uint8_t *>(&v);
        if (width == 1)
            d.push_back(static_cast<std::uint8_t>(v));
        else
            d.insert(d.end(), p, p + width);
    }
    return with(mk(Code::alpha, 0, b), d, z);
}
Op preamble(bool ext, bool extended, const Bytes &presence, std::uint32_t n) {
    return flags(with(mk(Code::preamble, 0, 0, 0, n), presence), ext, extended);
}
Op bitmap(const Bytes &present, std::uint32_t n) { return with(mk(Code::ext_bitmap, 0, 0, 0, n), present); }
Op count(std::uint32_t v, asn1::Size z) { return with(mk(Code::count, v), {}, z); }
Op count_whole(std::uint32_t v, asn1::Size z) { return with(mk(Code::count_whole, v), {}, z); }
// UPER: index of nroot; OER: tag class `index`, number `nroot`.
Op choice(std::uint32_t index, std::uint32_t nroot, bool ext) { return flags(mk(Code::choice, index, nroot), ext); }
// An inner writer over `size` octets holding `d`, then a field of `nbits` bits of `v`.
Op open_type(std::uint32_t size, const Bytes &d, std::uint64_t v, std::uint32_t nbits) {
    return with(mk(Code::open_type, v, 0, nbits, size), d);
}
Op open_octets(const Bytes &d) { return with(mk(Code::open_octets), d); }
Op complete() { return mk(Code::complete); }
}  // namespace w

// Readers: each takes the arguments of the member it names; `room` is the size of the
// destination span.
namespace r {
Op bits(std::uint32_t n) { return mk(Code::field, 0, 0, 0, n); }
Op bits_reverse(std::uint32_t n) { return mk(Code::field_rev, 0, 0, 0, n); }
Op bytes(std::uint32_t room) { return mk(Code::run, 0, 0, 0, room); }
Op length() { return mk(Code::length, 0x77); }
Op extension(std::uint32_t noptions, bool extensible) {
    return flags(mk(Code::extension, 0, 0, 0, noptions), extensible);
}
Op ext_length(bool ellipses) { return mk(Code::ext_length, 0, ext_b(0, ellipses, 0)); }
Op ext_skip(std::uint32_t bits) { return mk(Code::ext_skip, 0, ext_b(0, true, bits)); }
Op octet_stream(std::uint32_t room, std::uint32_t min, std::uint32_t max) {
    return mk(Code::octet_stream, 0, min, max, room);
}
Op bitstream(std::uint32_t n) { return mk(Code::bitstream, 0x1234, 0, 0, n); }
Op int_(std::int64_t lb, std::int64_t ub) { return mk(Code::int_, 0, u(lb), u(ub)); }
Op uint_(std::uint64_t lb, std::uint64_t ub) { return mk(Code::uint_, 0, lb, ub); }
Op semi_int(std::int64_t lb) { return mk(Code::semi_int, 0, u(lb)); }
Op semi_uint(std::uint64_t lb) { return mk(Code::semi_uint, 0, lb); }
Op unconstrained() { return mk(Code::unconstrained); }
Op int_ext(std::int64_t lb, std::int64_t ub) { return mk(Code::int_ext, 0, u(lb), u(ub)); }
Op small() { return mk(Code::small); }
Op boolean() { return mk(Code::boolean); }
Op enumerated(std::uint32_t nroot, bool ext) { return flags(mk(Code::enumerated, 0, nroot), ext); }
Op length_part() { return mk(Code::length_part, 0x77); }
Op bit_string(std::uint32_t room, asn1::Size z) { return with(mk(Code::bit_string, 0, 0, 0, room), {}, z); }
Op octet_string(std::uint32_t room, asn1::Size z) { return with(mk(Code::octet_string, 0, 0, 0, room), {}, z); }
Op ia5(std::uint32_t room, asn1::Size z) { return with(mk(Code::ia5, 0, 0, 0, room), {}, z); }
Op visible(std::uint32_t room, asn1::Size z) { return with(mk(Code::visible, 0, 0, 0, room), {}, z); }
Op numeric(std::uint32_t room, asn1::Size z) { return with(mk(Code::numeric, 0, 0, 0, room), {}, z); }
Op printable(std::uint32_t room, asn1::Size z) { return with(mk(Code::printable, 0, 0, 0, room), {}, z); }
Op bmp(std::uint32_t room, asn1::Size z) { return with(mk(Code::bmp, 0, 0, 0, room), {}, z); }
Op universal(std::uint32_t room, asn1::Size z) { return with(mk(Code::universal, 0, 0, 0, room), {}, z); }
Op alphabet(std::uint32_t k, std::uint32_t room, asn1::Size z) {
    return with(mk(Code::alphabet, 0, k, 0, room), {}, z);
}
Op utf8(std::uint32_t room) { return mk(Code::utf8, 0, 0, 0, room); }
Op alpha(std::uint64_t b, std::uint32_t room, asn1::Size z) { return with(mk(Code::alpha, 0, b, 0, room), {}, z); }
Op preamble(bool ext, std::uint32_t presence_room, std::uint32_t n) {
    return flags(mk(Code::preamble, 0, 0, presence_room, n), ext);
}
Op bitmap(std::uint32_t room) { return mk(Code::ext_bitmap, 0, 0, 0, room); }
Op count(asn1::Size z) { return with(mk(Code::count), {}, z); }
Op count_whole(asn1::Size z) { return with(mk(Code::count_whole), {}, z); }
Op choice(std::uint32_t nroot, bool ext) { return flags(mk(Code::choice, 0x77, nroot), ext); }
// The view of the next open type, and a read of `probe` bits (UPER) or a value of `probe`
// bits (OER) through it.
Op open_type(std::uint32_t probe) { return mk(Code::open_type, 0, 0, probe); }
Op skip(std::uint32_t bits) { return mk(Code::skip, 0, 0, 0, bits); }
}  // namespace r

enum Codecs { kUper = 1, kOer = 2, kBoth = 3 };

struct Sequence {
    const char *name;
    int codecs;
    std::vector<Op> ops;
};

std::vector<Op> operator+(std::vector<Op> a, const std::vector<Op> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const Bytes kFive = text("hello");
const Bytes kBits = {0xb6, 0xdb, 0x6d, 0xb6, 0xdb};

// Every standard form of both codecs, once each, with values that take the longer forms
// too (a number past 64 bits of room, a long length, an extension value).
const std::vector<Op> kStandardWrites = {
    w::int_(5, 0, 7),
    w::int_(-1000, -70000, 70000),
    w::uint_(UINT64_MAX - 1, 1, UINT64_MAX),
    w::semi_int(300, -5),
    w::semi_uint(1, 0),
    w::unconstrained(-129),
    w::int_ext(3, 0, 7),
    w::int_ext(300, 0, 7),
    w::small(62),
    w::small(900),
    w::boolean(true),
    w::enumerated(2, 3, false),
    w::enumerated(5, 3, true),
    w::bit_string(kBits, 13, asn1::size(1, 20)),
    w::bit_string(kBits, 40, asn1::size_fixed(40)),
    w::octet_string(kFive, asn1::size_ext(1, 4)),
    w::octet_string(kFive, asn1::size_fixed(5)),
    w::ia5("a.b", asn1::size(0, 9)),
    w::visible("Zz", asn1::unbounded),
    w::numeric("12 3", asn1::size_fixed(4)),
    w::printable("A (z)?", asn1::size(0, 8)),
    w::bmp(u"\u4e00A", asn1::size_fixed(2)),
    w::universal(U"\U0001F600!", asn1::unbounded),
    w::alphabet(2, text("C0FFEE"), asn1::size(1, 8)),
    w::alphabet(3, wide(std::u16string_view(u"~ ")), asn1::unbounded),
    w::utf8("\xc3\xa9t\xc3\xa9"),
    w::alpha(0, U"Hi 9", asn1::size(1, 8)),
    w::alpha(1, U"A\u4e00", asn1::unbounded),
    w::alpha(2, U"\U0001F600x", asn1::size_fixed(2)),
    w::alpha(3, U"QZ", asn1::size_ext(1, 4)),
    w::alpha(4, U"a\u4e00 ", asn1::size(0, 6)),
    w::alpha(5, U"42", asn1::unbounded),
    w::preamble(true, true, {0xa5, 0x80}, 9),
    w::bitmap({0xc0}, 3),
    w::count(3, asn1::size(0, 10)),
    w::count(20000, asn1::unbounded),
    w::count_whole(7, asn1::size_ext(0, 4)),
    w::choice(1, 3, false),
    w::choice(2, 40, true),
    w::length_part(200),
    w::open_type(4, {0x9c}, 0x5, 3),
    w::open_octets({0x01, 0x02, 0x03}),
    w::complete(),
};
// Their readers, in the same order (for OER some read the next octets as another form).
const std::vector<Op> kStandardReads = {
    r::int_(0, 7),
    r::int_(-70000, 70000),
    r::uint_(1, UINT64_MAX),
    r::semi_int(-5),
    r::semi_uint(0),
    r::unconstrained(),
    r::int_ext(0, 7),
    r::int_ext(0, 7),
    r::small(),
    r::small(),
    r::boolean(),
    r::enumerated(3, false),
    r::enumerated(3, true),
    r::bit_string(3, asn1::size(1, 20)),
    r::bit_string(5, asn1::size_fixed(40)),
    r::octet_string(8, asn1::size_ext(1, 4)),
    r::octet_string(5, asn1::size_fixed(5)),
    r::ia5(9, asn1::size(0, 9)),
    r::visible(4, asn1::unbounded),
    r::numeric(4, asn1::size_fixed(4)),
    r::printable(8, asn1::size(0, 8)),
    r::bmp(2, asn1::size_fixed(2)),
    r::universal(4, asn1::unbounded),
    r::alphabet(2, 8, asn1::size(1, 8)),
    r::alphabet(3, 2, asn1::unbounded),
    r::utf8(8),
    r::alpha(0, 8, asn1::size(1, 8)),
    r::alpha(1, 4, asn1::unbounded),
    r::alpha(2, 2, asn1::size_fixed(2)),
    r::alpha(3, 4, asn1::size_ext(1, 4)),
    r::alpha(4, 6, asn1::size(0, 6)),
    r::alpha(5, 2, asn1::unbounded),
    r::preamble(true, 2, 9),
    r::bitmap(1),
    r::count(asn1::size(0, 10)),
    r::count(asn1::unbounded),
    r::count_whole(asn1::size_ext(0, 4)),
    r::choice(3, false),
    r::choice(40, true),
    r::length_part(),
    r::open_type(3),
    r::open_type(8),
};

// The compact forms and the primitives, at cursor offsets that move through a word.
const std::vector<Op> kCompactWrites = {
    w::bits(0x5, 3),
    w::extension(0x5, 3, true, 3),
    w::bits(0x1234567, 27),
    w::length(749),
    w::octet_stream(kFive, 1, 8),
    w::octet_stream(kFive, 5, 5),
    w::bitstream(0xabc, 12),
    w::bytes(kFive),
    w::bits(0xfedcba9876543210, 64),
    w::extension(0, 2, false, 0),
    w::length(3),
};
const std::vector<Op> kCompactReads = {
    r::bits(3),
    r::extension(3, true),
    r::bits(27),
    r::length(),
    r::octet_stream(8, 1, 8),
    r::octet_stream(5, 5, 5),
    r::bitstream(12),
    r::bytes(5),
    r::bits_reverse(64),
    r::extension(2, false),
    r::length(),
};

// Refusals of every kind, each followed by operations that would be accepted: a value
// outside its constraint, a source span shorter than its count, a count that needs
// fragments taken whole, an empty preamble, a field wider than 64 bits, a target span
// too small, a skip past the end (and, in short spans, the end of the room).
const std::vector<Op> kRefusedWrites = {
    w::int_(8, 0, 7),
    w::bit_string({0xff}, 9, asn1::size_fixed(9)),
    w::preamble(false, true, {0x80}, 1),
    w::preamble(true, false, {}, 4),
    w::bitmap({}, 0),
    w::count_whole(20000, asn1::unbounded),
    w::visible("a\x7f", asn1::size(1, 4)),
    w::printable("a@", asn1::unbounded),
    w::alphabet(0, text("Aa"), asn1::unbounded),
    w::alphabet(4, wide(std::u32string_view(U"AB")), asn1::unbounded),
    w::bmp(u"abc", asn1::size(0, 2)),
    w::alpha(0, U"a*", asn1::unbounded),
    w::alpha(3, U"Aa", asn1::unbounded),
    w::alpha(5, U"1\U00010030", asn1::unbounded),
    w::octet_string(kFive, asn1::size(1, 4)),
    w::semi_int(-1, 0),
    w::enumerated(3, 3, false),
    w::choice(0, 0, false),
    w::bits(0, 65),
    w::bitstream(1, 65),
    w::octet_stream({}, 1, 4),
    w::extension(0, 70, false, 0),
    w::length_part(70000),
};
const std::vector<Op> kRefusedReads = {
    r::int_(0, 2),
    r::bits(65),
    r::extension(0, false),
    r::octet_stream(3, 1, 8),
    r::preamble(true, 0, 9),
    r::bitmap(0),
    r::count_whole(asn1::unbounded),
    r::enumerated(0, false),
    r::bmp(1, asn1::size_fixed(2)),
    r::alphabet(1, 4, asn1::unbounded),
    r::alpha(1, 0, asn1::size_fixed(1)),
    r::alpha(3, 4, asn1::unbounded),
    r::skip(0xffff),
    r::ext_skip(0xfff0),
    r::ext_length(false),
    r::ext_length(true),
};
// Each refusal on a stream that had none (rewind goes back to the binding), and then
// all of them one after another on a stream that keeps going after the first.
std::vector<Op> refusals(const std::vector<Op> &refused, const std::vector<Op> &between) {
    std::vector<Op> ops = between;
    for (const Op &o : refused) {
        ops.push_back(o);
        ops.insert(ops.end(), between.begin(), between.end());
        ops.push_back(rewind());
        ops.insert(ops.end(), between.begin(), between.end());
    }
    for (const Op &o : refused) {
        ops.push_back(o);
        ops.insert(ops.end(), between.begin(), between.end());
    }
    return ops;
}

// Fields of every width 1..64 at every offset in a word, so that fields cross the
// 64-bit words of the span and end in its last, partial word.
std::vector<Op> word_edges_writes() {
    std::vector<Op> ops;
    std::uint64_t v = 0x9e3779b97f4a7c15;
    for (std::uint32_t n : {1u, 63u, 64u, 7u, 57u, 33u, 31u, 64u, 9u, 55u, 2u, 62u, 17u, 47u, 64u, 8u, 56u}) {
        ops.push_back(w::bits(v, n));
        v = v * 6364136223846793005u + 1442695040888963407u;
    }
    return ops;
}
std::vector<Op> word_edges_reads() {
    std::vector<Op> ops;
    bool rev = false;
    for (std::uint32_t n : {1u, 63u, 64u, 7u, 57u, 33u, 31u, 64u, 9u, 55u, 2u, 62u, 17u, 47u, 64u, 8u, 56u}) {
        ops.push_back(rev ? r::bits_reverse(n) : r::bits(n));
        rev = !rev;
    }
    return ops;
}
// OER values of every size: octets that count fewer bits than they hold.
std::vector<Op> oer_values_writes() {
    std::vector<Op> ops;
    for (std::uint32_t n : {5u, 64u, 1u, 12u, 33u, 8u, 7u, 0u, 24u, 63u}) ops.push_back(w::bits(0x8142c3e4a5f6d7b8, n));
    return ops;
}
std::vector<Op> oer_values_reads() {
    std::vector<Op> ops;
    for (std::uint32_t n : {5u, 64u, 1u, 12u, 33u, 8u, 7u, 0u, 24u, 63u}) ops.push_back(r::bits(n));
    return ops;
}

// C calls on the record from native() between members, and a record kept from an earlier
// native() and used after further members; mark and rewind around them.
const std::vector<Op> kNativeWrites = {
    w::bits(0x2d, 6),
    native(w::bits(0x1ff, 9)),
    w::int_(9, 0, 15),
    kept(w::bits(0x3, 2)),
    w::bits(0x7, 3),
    w::semi_uint(700, 0),
    kept(w::int_(100, 0, 1000)),
    kept(w::boolean(false)),
    w::bits(0xabcdef, 24),
    mark(),
    native(w::length(200)),
    w::bytes({0xee, 0x11}),
    rewind(),
    w::bits(0x1, 1),
    kept(w::bytes({0x42})),
    w::octet_string(kFive, asn1::unbounded),
    native(w::int_(99, 0, 7)),
    w::bits(0x5, 3),
};
const std::vector<Op> kNativeReads = {
    r::bits(6),
    native(r::bits(9)),
    r::int_(0, 15),
    kept(r::bits(2)),
    r::bits(3),
    r::semi_uint(0),
    kept(r::int_(0, 1000)),
    kept(r::boolean()),
    r::bits(24),
    mark(),
    native(r::length()),
    r::bytes(2),
    rewind(),
    r::bits(1),
    kept(r::bytes(1)),
    kept(r::skip(3)),
    r::bits(2),
    r::octet_string(8, asn1::unbounded),
    native(r::int_(0, 7)),
    r::bits(3),
};

// A copy of the object as a bookmark: the stream goes back to it (C: the record), and the
// octets keep what was written since, so a writer ORs its next fields into them.
const std::vector<Op> kBookmarkWrites = {
    w::bits(0x1, 3),  mark(),
    w::bits(0x7, 3),  w::int_(3, 0, 7),
    rewind(),         w::bits(0x0, 1),
    w::bits(0x15, 5), mark(),
    w::bytes(kFive),  rewind(),
    w::bits(0x3, 2),  w::octet_string(kFive, asn1::unbounded),
    mark(),           w::bits(0x8000000000000001, 64),
    w::bits(0x2, 2),  rewind(),
    w::bits(0x1, 1),  w::semi_uint(5000, 0),
};
const std::vector<Op> kBookmarkReads = {
    r::bits(3), mark(),      r::bits(3),  r::int_(0, 7), rewind(),   r::bits(1),
    r::bits(5), mark(),      r::bytes(5), rewind(),      r::bits(2), r::octet_string(8, asn1::unbounded),
    mark(),     r::bits(64), r::bits(2),  rewind(),      r::bits(1), r::semi_uint(0),
};

struct Pair {
    const char *name;
    int codecs;
    std::vector<Op> writes, reads;
};
const std::vector<Pair> &pairs() {
    static const std::vector<Pair> p = {
        {"standard forms", kBoth, kStandardWrites, kStandardReads},
        {"compact forms", kBoth, kCompactWrites, kCompactReads},
        {"refusals midway", kBoth, refusals(kRefusedWrites, {w::bits(0x5, 3), w::int_(3, 0, 7)}),
         refusals(kRefusedReads, {r::bits(3), r::ext_skip(3), r::bits_reverse(2)})},
        {"fields across word edges", kUper, word_edges_writes(), word_edges_reads()},
        {"values of every size", kOer, oer_values_writes(), oer_values_reads()},
        {"native() between members", kBoth, kNativeWrites, kNativeReads},
        {"a copy as a bookmark", kBoth, kBookmarkWrites, kBookmarkReads},
        {"all of it in one stream", kBoth, kCompactWrites + kRefusedWrites + kStandardWrites + kNativeWrites,
         kCompactReads + kRefusedReads + kStandardReads + kNativeReads},
        {"all of it in one stream, no refusal first", kBoth, kCompactWrites + kStandardWrites + kNativeWrites,
         kCompactReads + kStandardReads + kNativeReads},
    };
    return p;
}

// Contents a prezeroed UPER writer starts from: the OR rule keeps every bit outside the
// fields in both runs.
Bytes pattern(std::size_t n, std::uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto &x : b) x = static_cast<std::uint8_t>(rng());
    return b;
}

// What the C writers put in a span of `size` octets (the message a reader row reads).
template <class K>
Bytes written_by_c(const std::vector<Op> &ops, std::size_t size) {
    Bytes buf(size, 0);
    ASN1_Stream s{};
    K::bind(s, buf.data(), size, false);
    for (const Op &o : ops) {
        inline_state::Out out;
        if (o.code != Code::mark && o.code != Code::rewind) K::c(s, o, out);
    }
    return buf;
}

// Spans of every size from 1 octet to past the end of the longest sequence (so that each
// operation meets the end of the span at some size, on a stream without a refusal before),
// and one of 200 octets.
const std::vector<std::size_t> &sizes() {
    static const std::vector<std::size_t> v = [] {
        std::vector<std::size_t> s;
        for (std::size_t n = 1; n <= 130; ++n) s.push_back(n);
        s.push_back(200);
        return s;
    }();
    return v;
}

template <class K>
void expect_agree(const Setup &setup, const std::vector<Op> &ops, const char *what) {
    const std::string d = inline_state::run<K>(setup, ops);
    EXPECT_EQ(d, "") << what;
}

TEST(InlineState, UperWriterMatchesC) {
    for (const Pair &p : pairs()) {
        if ((p.codecs & kUper) == 0) continue;
        for (std::size_t size : sizes()) {
            expect_agree<inline_state::UperWriter>({size, {}, false}, p.writes, p.name);
            expect_agree<inline_state::UperWriter>({size, pattern(size, 7), true}, p.writes, p.name);
            expect_agree<inline_state::UperWriter>({size, Bytes(size, 0), true}, p.writes, p.name);
        }
    }
}

TEST(InlineState, OerWriterMatchesC) {
    for (const Pair &p : pairs()) {
        if ((p.codecs & kOer) == 0) continue;
        for (std::size_t size : sizes())
            expect_agree<inline_state::OerWriter>({size, pattern(size, 9), false}, p.writes, p.name);
    }
}

// Each reader sequence reads what its writer sequence wrote, cut to every span size (so
// each read meets the end at some size), and reads random octets.
template <class W, class R>
void readers_match(int codec) {
    for (const Pair &p : pairs()) {
        if ((p.codecs & codec) == 0) continue;
        const Bytes message = written_by_c<W>(p.writes, 200);
        for (std::size_t size : sizes()) {
            expect_agree<R>({size, message, false}, p.reads, p.name);
            expect_agree<R>({size, pattern(size, 11 + static_cast<std::uint32_t>(size)), false}, p.reads, p.name);
        }
    }
}
TEST(InlineState, UperReaderMatchesC) { readers_match<inline_state::UperWriter, inline_state::UperReader>(kUper); }
TEST(InlineState, OerReaderMatchesC) { readers_match<inline_state::OerWriter, inline_state::OerReader>(kOer); }

// The widest bound (spans above 8191 octets keep 65535 bits): the bound, not the span,
// ends the stream.
TEST(InlineState, WidestBound) {
    std::vector<Op> fill;
    for (int i = 0; i < 1100; ++i) fill.push_back(w::bits(0xa5a5a5a5a5a5a5a5, 60));
    std::vector<Op> drain;
    for (int i = 0; i < 1100; ++i) drain.push_back(r::bits(60));
    const std::vector<Op> tail = {w::bytes(kFive), w::bits(1, 1), w::octet_string(kFive, asn1::unbounded)};
    const std::vector<Op> rtail = {r::bytes(5), r::bits(1), r::skip(9), r::octet_string(8, asn1::unbounded)};
    expect_agree<inline_state::UperWriter>({8200, {}, false}, fill + tail, "uper writer");
    expect_agree<inline_state::UperReader>({8200, pattern(8200, 3), false}, drain + rtail, "uper reader");
    std::vector<Op> ofill, odrain;
    for (int i = 0; i < 1020; ++i) ofill.push_back(w::bits(0x0102030405060708, 64));
    for (int i = 0; i < 1020; ++i) odrain.push_back(r::bits(64));
    expect_agree<inline_state::OerWriter>({8200, {}, false}, ofill + tail, "oer writer");
    expect_agree<inline_state::OerReader>({8200, pattern(8200, 4), false}, odrain + rtail, "oer reader");
}

// With tracing on (read when the class binds its span), both runs print the same lines.
TEST(InlineState, TraceLinesMatch) {
    auto capture = [](auto fn) {
        StdoutCapture cap;
        fn();
        return cap.finish();
    };
    for (std::uint8_t level : {1, 2}) {
        for (std::size_t size : {6u, 200u}) {
            asn1_set_debug(level);
            for (const Pair &p : pairs()) {
                std::string d = inline_state::run<inline_state::UperWriter>({size, {}, false}, p.writes, capture);
                EXPECT_EQ(d, "") << p.name << " at trace level " << int{level};
                d = inline_state::run<inline_state::OerWriter>({size, {}, false}, p.writes, capture);
                EXPECT_EQ(d, "") << p.name << " at trace level " << int{level};
                d = inline_state::run<inline_state::UperReader>(
                    {size, written_by_c<inline_state::UperWriter>(p.writes, 200), false}, p.reads, capture);
                EXPECT_EQ(d, "") << p.name << " at trace level " << int{level};
                d = inline_state::run<inline_state::OerReader>(
                    {size, written_by_c<inline_state::OerWriter>(p.writes, 200), false}, p.reads, capture);
                EXPECT_EQ(d, "") << p.name << " at trace level " << int{level};
            }
            asn1_set_debug(0);
        }
    }
}

}  // namespace
