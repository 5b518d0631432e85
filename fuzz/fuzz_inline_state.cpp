// Fuzz target: the C++ Writer and Reader of both codecs against the C calls they mirror.
// The input chooses a class, a span and its contents, and a sequence of operations with
// their arguments; the sequence runs through the C functions on an ASN1_Stream and
// through the members (or the C functions on the record from native(), fresh or kept)
// from the same buffer, and the target aborts at the first difference of octets (span and
// guard octets), record, results, destinations or updated records (tests/inline_state.h).
//
// Input: octet 0 (bits 1..0: uper::Writer, uper::Reader, oer::Writer, oer::Reader; bit 2:
// a prezeroed UPER writer over the contents; bit 3: trace on, at level 2 with bit 4, and
// the lines of each step compared; bit 7: spans up to 8192 octets, else up to 40), octets 1..2 (the span size), octet 3
// (number of operations, up to 47), 16 octets per operation (code, flags, 8 octets A, w, 2 octets N, 3 octets X), then
// the contents of the span (the message of a reader; padded with the octets' index).
#include <libasn1/asn1.hpp>

#include "capture.h"
#include "inline_state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using inline_state::Bytes;
using inline_state::Code;
using inline_state::Op;

std::uint64_t be(const std::uint8_t *p, unsigned k) {
    std::uint64_t v = 0;
    for (unsigned i = 0; i < k; ++i) v = v << 8 | p[i];
    return v;
}
std::uint64_t mask_of(unsigned w) { return w >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << w) - 1; }

// `len` octets drawn from `seed`; for the character strings mostly in their alphabet.
Bytes octets(std::uint64_t seed, std::size_t len, Code code, bool raw) {
    Bytes b(len);
    for (auto &x : b) {
        seed = seed * 6364136223846793005u + 1442695040888963407u;
        const auto v = static_cast<std::uint8_t>(seed >> 56);
        if (raw)
            x = v;
        else if (code == Code::ia5)
            x = v & 0x7f;
        else if (code == Code::visible)
            x = static_cast<std::uint8_t>(32 + v % 95);
        else if (code == Code::numeric)
            x = static_cast<std::uint8_t>(" 0123456789"[v % 11]);
        else
            x = v;
    }
    return b;
}

// A size constraint of every kind: small fixed, ranged below 64K, ub of 64K or more,
// none, lb only, and lb above ub.
asn1::Size size_of(std::uint32_t x, bool ext) {
    const std::uint32_t a = (x >> 3) & 0xff, b = x >> 11;
    switch (x % 7) {
        case 0:
            return {a % 24, a % 24, ext};
        case 1:
            return {a % 10, a % 10 + b % 30, ext};
        case 2:
            return {a % 100, 65536 + b, ext};
        case 3:
            return {0, ASN1_UNBOUNDED, ext};
        case 4:
            return {a % 20, ASN1_UNBOUNDED, ext};
        case 5:
            return {a % 10, a % 300 + b % 20000, ext};
        default:
            return {a, b % 256, ext};
    }
}

// One operation from its 16 octets, with arguments shaped to reach every form of it.
Op decode(const std::uint8_t *q, bool writer) {
    Op o;
    o.code = static_cast<Code>(q[0] % static_cast<unsigned>(Code::codes));
    const std::uint8_t fl = q[1];
    o.via = (fl & 3) == 2   ? inline_state::Via::native
            : (fl & 3) == 3 ? inline_state::Via::kept
                            : inline_state::Via::member;
    o.f = (fl >> 2) & 1;
    o.g = (fl >> 3) & 1;
    const bool raw = (fl >> 6) & 1, off = (fl >> 5) & 1;  // octets outside an alphabet, values outside a range
    const std::uint64_t A = be(q + 2, 8);
    const unsigned w = q[10];
    const std::uint32_t N = static_cast<std::uint32_t>(be(q + 11, 2));
    const std::uint32_t X = static_cast<std::uint32_t>(be(q + 13, 3));
    o.z = size_of(X, (fl >> 4) & 1);
    auto data = [&](std::size_t len) { o.data = octets(A ^ X, len, o.code, raw); };
    // Bounds of a constrained number: a range of 0..64 bits from a small or any lb, and a
    // value inside it (or just outside).
    auto bounds = [&](bool is_signed) {
        const std::uint64_t span = mask_of(w % 65);
        std::uint64_t lb =
            (fl & 0x80) != 0
                ? A ^ (std::uint64_t{X} << 40)
                : static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(X << 8) >> 8));
        const std::uint64_t top = is_signed ? static_cast<std::uint64_t>(INT64_MAX) : UINT64_MAX;
        const std::uint64_t lb_off = is_signed ? lb + (std::uint64_t{1} << 63) : lb;  // from the type's minimum
        const std::uint64_t top_off = is_signed ? top + (std::uint64_t{1} << 63) : top;
        if (span > top_off - lb_off) lb = top - span;
        o.b = lb;
        o.c = lb + span;
        o.a = lb + (A & span);
        if (off) o.a = (A & 1) != 0 ? o.c + 1 : o.b - 1;
        if ((N & 0x8001) == 0x8001) std::swap(o.b, o.c);  // lb above ub
    };
    switch (o.code) {
        case Code::field:
        case Code::field_rev:
        case Code::bitstream:
            o.a = A;
            o.n = w % 66;
            break;
        case Code::run:
        case Code::open_octets:
        case Code::utf8:
            if (writer)
                data(N % 24);
            else
                o.n = N % 24;
            break;
        case Code::length:
            o.a = (w & 1) != 0 ? A % 200 : A & 0x1ffff;
            break;
        case Code::extension:
            o.a = A;
            o.b = (w % 70) | std::uint64_t{o.f} << 8 | std::uint64_t{(w & 0x80) != 0 ? N : N % 200} << 16;
            o.n = w % 70;
            break;
        case Code::ext_length:
            o.b = std::uint64_t{o.f} << 8;
            break;
        case Code::ext_skip:
            o.b = std::uint64_t{1} << 8 | std::uint64_t{(w & 1) != 0 ? N : N % 200} << 16;
            break;
        case Code::octet_stream:
            o.b = X % 10;
            o.c = (X >> 8) % 24;
            if (writer)
                data(N % 24);
            else
                o.n = w % 30;
            break;
        case Code::int_:
        case Code::int_ext:
            bounds(true);
            if (o.code == Code::int_ext && (w & 0x80) != 0) o.a = A;
            break;
        case Code::uint_:
            bounds(false);
            break;
        case Code::semi_int:
        case Code::semi_uint:
            o.b = static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(X << 8) >> 8));
            if (o.code == Code::semi_uint) o.b &= 0xffffff;
            o.a = o.b + (A >> (w % 64));
            if (off) o.a = o.b - 1 - (A & 0xff);
            break;
        case Code::unconstrained:
        case Code::small:
            o.a = static_cast<std::uint64_t>(static_cast<std::int64_t>(A) >> (w % 64));
            if (o.code == Code::small) o.a = A >> (w % 64);
            break;
        case Code::boolean:
            o.a = A & 1;
            break;
        case Code::enumerated:
        case Code::choice:
            o.a = N % 100;
            o.b = w % 70;
            if (o.code == Code::enumerated && (X & 1) != 0)
                o.a = static_cast<std::uint64_t>(static_cast<std::int64_t>(A) >> (w % 64));
            if (o.code == Code::choice && (X & 1) != 0) {  // an OER tag
                o.a = w % 5;
                o.b = A >> (N % 64);
            }
            break;
        case Code::length_part:
            o.a = (w & 3) == 0 ? N * 4u : N % 20000;
            break;
        case Code::bit_string:
            if (writer) {
                data(N % 24);
                o.n = static_cast<std::uint32_t>((w * 7u + X) % (8 * o.data.size() + 10));
            } else {
                o.n = w % 30;
            }
            break;
        case Code::alpha:
            o.b = w;  // the alphabet
            [[fallthrough]];
        case Code::octet_string:
        case Code::ia5:
        case Code::visible:
        case Code::numeric:
        case Code::printable:
        case Code::bmp:
        case Code::universal:
        case Code::alphabet:
            o.b = X;  // the FROM alphabet of an `alphabet` step
            if (writer)
                data(N % 24);
            else
                o.n = w % 30;
            break;
        case Code::preamble:
            o.n = w % 100;
            if (writer)
                data(N % 14);
            else
                o.c = N % 14;
            break;
        case Code::ext_bitmap:
            if (writer) {
                o.n = w % 100;
                data(N % 14);
            } else {
                o.n = w % 14;
            }
            break;
        case Code::count:
        case Code::count_whole:
            o.a = (w & 3) == 0 ? N : N % 100;
            break;
        case Code::open_type:
            o.a = A;
            o.c = w;
            o.n = 1 + N % 24;
            if (writer) data(X % 24);
            break;
        case Code::skip:
            o.n = (w & 1) != 0 ? N : N % 80;
            break;
        default:
            break;
    }
    return o;
}

// Runs fn and returns what it printed on standard output.
struct Capture {
    template <class Fn>
    std::string operator()(Fn fn) const {
        StdoutCapture cap;
        fn();
        return cap.finish();
    }
};

template <class K>
void check(const inline_state::Setup &setup, const std::vector<Op> &ops, std::uint8_t trace) {
    std::string d;
    if (trace == 0) {
        d = inline_state::run<K>(setup, ops);
    } else {
        asn1_set_debug(trace);
        d = inline_state::run<K>(setup, ops, Capture{});
        asn1_set_debug(0);
    }
    if (d.empty()) return;
    std::fprintf(stderr, "fuzz_inline_state: %s\n", d.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 4) return 0;
    const unsigned kind = data[0] & 3;
    inline_state::Setup setup;
    setup.prezeroed = (data[0] & 4) != 0;
    const std::size_t raw = static_cast<std::size_t>(be(data + 1, 2));
    setup.size = 1 + ((data[0] & 0x80) != 0 ? raw % 8192 : raw % 40);
    const std::size_t nops = data[3] % 48;
    std::size_t at = 4;
    std::vector<Op> ops;
    for (std::size_t i = 0; i < nops && at + 16 <= size; ++i, at += 16)
        ops.push_back(decode(data + at, (kind & 1) == 0));
    setup.content.assign(data + at, data + size);
    const std::uint8_t trace = (data[0] & 8) == 0 ? 0 : (data[0] & 16) != 0 ? 2 : 1;
    switch (kind) {
        case 0:
            check<inline_state::UperWriter>(setup, ops, trace);
            break;
        case 1:
            check<inline_state::UperReader>(setup, ops, trace);
            break;
        case 2:
            check<inline_state::OerWriter>(setup, ops, trace);
            break;
        default:
            check<inline_state::OerReader>(setup, ops, trace);
            break;
    }
    return 0;
}
