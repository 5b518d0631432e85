// Fuzz target: every standard OER (X.696) reader, in C and through the C++ layer, on hostile
// input held in a heap block of exactly its size, strict or lenient, and the end of the
// encoding.
//
// Input: one octet of op count, lenient reading (bit 6) and layer (bit 7), then per op
// three octets (construct, two parameters that pick its constraint and destination room),
// then the encoding. The ops run in turn on one stream. After each: the reason agrees with
// the flag (C: `why`, C++: reason()); a refusal must leave the record as it was but for
// `error`, the input and the destination untouched; an accepted read must stay in the
// bound buffer, write only the value's octets of the destination, and re-encode to the
// octets it consumed, or, where the input used a BASIC-OER freedom (a long-form length
// that is not the fewest octets, a TRUE other than FF), to the canonical form of the same
// content; a lenient read re-encodes to a canonical form that a strict reader takes back
// to the same value. The end op is accepted exactly when the cursor is at the end.
#include <libasn1/oer.h>
#include <libasn1/asn1.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

enum Kind : uint8_t {
    kLength,
    kInt,
    kUint,
    kSemiInt,
    kSemiUint,
    kUnconstrained,
    kIntExt,
    kBoolean,
    kEnumerated,
    kBitString,
    kOctetString,
    kIa5,
    kVisible,
    kNumeric,
    kUtf8,
    kPreamble,
    kExtBitmap,
    kCount,
    kChoiceTag,
    kOpenType,
    kEnd,  // oer_get_end / Reader::get_end
    // (after the others, so that the corpus keeps its meaning)
    kPrintable,
    kBmp,        // 2-octet characters
    kUniversal,  // 4-octet characters
    kFrom,       // oer_get_chars / get_chars on a FROM alphabet (from_alphabet)
    kKinds
};

// Bounds around every width change of the fixed-size integers.
constexpr int64_t kSigned[] = {INT64_MIN,
                               int64_t{INT32_MIN} - 1,
                               INT32_MIN,
                               -32769,
                               -32768,
                               -129,
                               -128,
                               -1,
                               0,
                               1,
                               5,
                               127,
                               128,
                               255,
                               256,
                               32767,
                               65535,
                               65536,
                               int64_t{INT32_MAX},
                               int64_t{UINT32_MAX},
                               int64_t{UINT32_MAX} + 1,
                               INT64_MAX};
constexpr uint64_t kUnsigned[] = {0, 1, 127, 255, 256, 65535, 65536, UINT32_MAX, uint64_t{UINT32_MAX} + 1, UINT64_MAX};
constexpr uint32_t kSizes[] = {0, 1, 2, 3, 4, 7, 8, 9, 16, 63, 64, 65, 100, 127, 128, 255, 256, 1000, ASN1_UNBOUNDED};
constexpr uint32_t kRooms[] = {0, 1, 2, 3, 8, 9, 16, 64, 127, 128, 300, 1000, 9000};

template <typename T, size_t N>
constexpr T pick(const T (&table)[N], uint32_t i) {
    return table[i % N];
}

struct Op {
    Kind kind;
    int64_t lb = 0, ub = 0;
    uint64_t ulb = 0, uub = 0;
    uint32_t slb = 0, sub = 0, sext = 0;
    uint32_t ext = 0, noptional = 0;
    uint32_t room = 0;  // destination octets
};

Op decode_op(const uint8_t *d) {
    Op op{static_cast<Kind>(d[0] % kKinds)};
    const uint32_t a = d[1], b = d[2];
    op.lb = pick(kSigned, a);
    op.ub = pick(kSigned, b);
    if ((a & 0x80) == 0 && op.lb > op.ub) std::swap(op.lb, op.ub);  // sometimes left inverted
    op.ulb = pick(kUnsigned, a);
    op.uub = pick(kUnsigned, b);
    if ((a & 0x80) == 0 && op.ulb > op.uub) std::swap(op.ulb, op.uub);
    op.slb = pick(kSizes, a);
    op.sub = (b & 0x80) != 0 ? op.slb : pick(kSizes, b);
    if (op.slb > op.sub) std::swap(op.slb, op.sub);
    op.sext = (a >> 6) & 1;
    op.ext = a & 1;
    op.noptional = b;
    op.room = pick(kRooms, a >> 3);
    return op;
}

// The FROM alphabets of kFrom, picked by the second parameter: IA5String (FROM ("A".."Z")),
// PrintableString (FROM ("0".."9" | "A".."F")), BMPString (FROM (" ".."~")),
// UniversalString (FROM ("A" | U+1F600)).
const ASN1_Alphabet &from_alphabet(uint32_t k) {
    static const uint32_t upper[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                     'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
    static const uint32_t hexd[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    static const uint32_t pair[] = {'A', 0x1F600};
    static uint32_t ascii[95];
    static ASN1_Alphabet all[4];
    static const bool made = [] {
        for (uint32_t c = 0; c < 95; ++c) ascii[c] = 0x20 + c;
        asn1_alphabet_from(&all[0], &asn1_alphabet_ia5, upper, 26);
        asn1_alphabet_from(&all[1], &asn1_alphabet_printable, hexd, 16);
        asn1_alphabet_from(&all[2], &asn1_alphabet_bmp, ascii, 95);
        asn1_alphabet_from(&all[3], &asn1_alphabet_universal, pair, 2);
        return true;
    }();
    (void)made;
    return all[k % 4];
}

[[noreturn]] void fail(const char *what, const Op &op) {
    std::fprintf(stderr, "fuzz_oer_x696: %s (construct %u)\n", what, static_cast<unsigned>(op.kind));
    std::abort();
}

#define CHECK(cond, what)        \
  do {                           \
    if (!(cond)) fail(what, op); \
  } while (0)

struct Result {
    int64_t i = 0;
    uint64_t u = 0;
    uint32_t cls = 0;
    uint32_t nbits = 0;
    uint32_t n = 0;       // octets of the destination the value holds
    uint32_t nchars = 0;  // the characters of a known-multiplier string
    ASN1_Stream inner{};
    bool value_kept = true;  // false when the value was read into a null target
};

uint32_t bit_octets(uint32_t nbits) { return (nbits + 7) / 8; }

// The C readers; `why` receives the reason.
Result read_c(ASN1_Stream *s, const Op &op, uint8_t *dest, ASN1_Refusal *why) {
    Result r;
    auto *chars = reinterpret_cast<char *>(dest);
    switch (op.kind) {
        case kLength: {
            uint32_t len = 0;
            r.value_kept = op.ext == 0;
            oer_get_length_determinant(s, r.value_kept ? &len : nullptr, why);
            r.u = len;
            break;
        }
        case kInt:
            r.i = oer_get_int(s, op.lb, op.ub, why);
            break;
        case kUint:
            r.u = oer_get_uint(s, op.ulb, op.uub, why);
            break;
        case kSemiInt:
            r.i = oer_get_semi_int(s, op.lb, why);
            break;
        case kSemiUint:
            r.u = oer_get_semi_uint(s, op.ulb, why);
            break;
        case kUnconstrained:
            r.i = oer_get_unconstrained_int(s, why);
            break;
        case kIntExt:
            r.i = oer_get_int_ext(s, op.lb, op.ub, why);
            break;
        case kBoolean:
            r.u = oer_get_boolean(s, why);
            break;
        case kEnumerated:
            r.i = oer_get_enumerated(s, why);
            break;
        case kBitString:
            r.nbits = oer_get_bit_string(s, dest, 8 * op.room, op.slb, op.sub, op.sext, why);
            r.n = bit_octets(r.nbits);
            break;
        case kOctetString:
            r.n = oer_get_octet_string(s, dest, op.room, op.slb, op.sub, op.sext, why);
            break;
        case kIa5:
            r.n = oer_get_ia5_string(s, chars, op.room, op.slb, op.sub, op.sext, why);
            break;
        case kVisible:
            r.n = oer_get_visible_string(s, chars, op.room, op.slb, op.sub, op.sext, why);
            break;
        case kNumeric:
            r.n = oer_get_numeric_string(s, chars, op.room, op.slb, op.sub, op.sext, why);
            break;
        case kPrintable:
            r.nchars = oer_get_printable_string(s, chars, op.room, op.slb, op.sub, op.sext, why);
            r.n = r.nchars;
            break;
        case kBmp:
            r.nchars =
                oer_get_bmp_string(s, reinterpret_cast<uint16_t *>(dest), op.room / 2, op.slb, op.sub, op.sext, why);
            r.n = 2 * r.nchars;
            break;
        case kUniversal:
            r.nchars = oer_get_universal_string(s, reinterpret_cast<uint32_t *>(dest), op.room / 4, op.slb, op.sub,
                                                op.sext, why);
            r.n = 4 * r.nchars;
            break;
        case kFrom: {
            const ASN1_Alphabet &a = from_alphabet(op.noptional);
            r.nchars = oer_get_chars(s, &a, dest, op.room / a.width, op.slb, op.sub, op.sext, why);
            r.n = a.width * r.nchars;
            break;
        }
        case kUtf8:
            r.n = oer_get_utf8_string(s, dest, op.room, why);
            break;
        case kPreamble:
            r.u = oer_get_preamble(s, op.ext, dest, op.noptional, why);
            r.n = bit_octets(op.noptional);
            break;
        case kExtBitmap:
            r.nbits = oer_get_extension_bitmap(s, dest, 8 * op.room, why);
            r.n = bit_octets(r.nbits);
            break;
        case kCount:
            r.u = oer_get_count(s, why);
            break;
        case kChoiceTag:
            r.u = oer_get_choice_tag(s, &r.cls, why);
            break;
        case kOpenType:
            r.u = oer_get_open_type(s, &r.inner, nullptr, why);
            break;
        case kEnd:
            *why = oer_get_end(s);
            r.value_kept = false;
            break;
        case kKinds:
            break;
    }
    return r;
}

// The C++ layer's readers, on the same record.
Result read_cpp(asn1::oer::Reader &rd, const Op &op, uint8_t *dest) {
    Result r;
    const std::span<uint8_t> out(dest, op.room);
    const std::span<char> chars(reinterpret_cast<char *>(dest), op.room);
    const asn1::Size size{op.slb, op.sub, op.sext != 0};
    switch (op.kind) {
        case kLength: {
            uint32_t len = 0;
            (void)rd.get_length_determinant(len);
            r.u = len;
            break;
        }
        case kInt:
            r.i = rd.get_int(op.lb, op.ub);
            break;
        case kUint:
            r.u = rd.get_uint(op.ulb, op.uub);
            break;
        case kSemiInt:
            r.i = rd.get_semi_int(op.lb);
            break;
        case kSemiUint:
            r.u = rd.get_semi_uint(op.ulb);
            break;
        case kUnconstrained:
            r.i = rd.get_unconstrained_int();
            break;
        case kIntExt:
            r.i = rd.get_int_ext(op.lb, op.ub);
            break;
        case kBoolean:
            r.u = rd.get_boolean() ? 1 : 0;
            break;
        case kEnumerated:
            r.i = rd.get_enumerated();
            break;
        case kBitString:
            r.nbits = rd.get_bit_string(out, size);
            r.n = bit_octets(r.nbits);
            break;
        case kOctetString:
            r.n = rd.get_octet_string(out, size);
            break;
        case kIa5:
            r.n = rd.get_ia5_string(chars, size);
            break;
        case kVisible:
            r.n = rd.get_visible_string(chars, size);
            break;
        case kNumeric:
            r.n = rd.get_numeric_string(chars, size);
            break;
        case kPrintable:
            r.nchars = rd.get_printable_string(chars, size);
            r.n = r.nchars;
            break;
        case kBmp:
            r.nchars = rd.get_bmp_string(std::span(reinterpret_cast<char16_t *>(dest), op.room / 2), size);
            r.n = 2 * r.nchars;
            break;
        case kUniversal:
            r.nchars = rd.get_universal_string(std::span(reinterpret_cast<char32_t *>(dest), op.room / 4), size);
            r.n = 4 * r.nchars;
            break;
        case kFrom: {
            const ASN1_Alphabet &a = from_alphabet(op.noptional);
            if (a.width == 1) r.nchars = rd.get_chars(a, chars, size);
            if (a.width == 2)
                r.nchars = rd.get_chars(a, std::span(reinterpret_cast<char16_t *>(dest), op.room / 2), size);
            if (a.width == 4)
                r.nchars = rd.get_chars(a, std::span(reinterpret_cast<char32_t *>(dest), op.room / 4), size);
            r.n = a.width * r.nchars;
            break;
        }
        case kUtf8:
            r.n = rd.get_utf8_string(out);
            break;
        case kPreamble:
            r.u = rd.get_preamble(op.ext != 0, out, op.noptional) ? 1 : 0;
            r.n = bit_octets(op.noptional);
            break;
        case kExtBitmap:
            r.nbits = rd.get_extension_bitmap(out);
            r.n = bit_octets(r.nbits);
            break;
        case kCount:
            r.u = rd.get_count();
            break;
        case kChoiceTag: {
            uint32_t cls = 0;
            r.u = rd.get_choice_tag(cls);
            r.cls = cls;
            break;
        }
        case kOpenType: {
            const asn1::oer::Reader inner = rd.get_open_type();
            r.inner = *inner.native();
            r.u = inner.ok() ? (r.inner.max - 1u) / 8u : 0;
            break;
        }
        case kEnd:
            r.u = rd.get_end() ? 1 : 0;
            r.value_kept = false;
            break;
        case kKinds:
            break;
    }
    return r;
}

// Writes a value read by `op` back with the C writers.
void write_c(ASN1_Stream *s, const Op &op, const Result &r, const uint8_t *dest) {
    const auto *chars = reinterpret_cast<const char *>(dest);
    switch (op.kind) {
        case kLength:
            oer_put_length_determinant(s, static_cast<uint32_t>(r.u), nullptr);
            break;
        case kInt:
            oer_put_int(s, r.i, op.lb, op.ub);
            break;
        case kUint:
            oer_put_uint(s, r.u, op.ulb, op.uub);
            break;
        case kSemiInt:
            oer_put_semi_int(s, r.i, op.lb);
            break;
        case kSemiUint:
            oer_put_semi_uint(s, r.u, op.ulb);
            break;
        case kUnconstrained:
            oer_put_unconstrained_int(s, r.i);
            break;
        case kIntExt:
            oer_put_int_ext(s, r.i, op.lb, op.ub);
            break;
        case kBoolean:
            oer_put_boolean(s, static_cast<uint32_t>(r.u));
            break;
        case kEnumerated:
            oer_put_enumerated(s, r.i);
            break;
        case kBitString:
            oer_put_bit_string(s, dest, r.nbits, op.slb, op.sub, op.sext);
            break;
        case kOctetString:
            oer_put_octet_string(s, dest, r.n, op.slb, op.sub, op.sext);
            break;
        case kIa5:
            oer_put_ia5_string(s, chars, r.n, op.slb, op.sub, op.sext);
            break;
        case kVisible:
            oer_put_visible_string(s, chars, r.n, op.slb, op.sub, op.sext);
            break;
        case kNumeric:
            oer_put_numeric_string(s, chars, r.n, op.slb, op.sub, op.sext);
            break;
        case kPrintable:
            oer_put_printable_string(s, chars, r.nchars, op.slb, op.sub, op.sext);
            break;
        case kBmp:
            oer_put_bmp_string(s, reinterpret_cast<const uint16_t *>(dest), r.nchars, op.slb, op.sub, op.sext);
            break;
        case kUniversal:
            oer_put_universal_string(s, reinterpret_cast<const uint32_t *>(dest), r.nchars, op.slb, op.sub, op.sext);
            break;
        case kFrom:
            oer_put_chars(s, &from_alphabet(op.noptional), dest, r.nchars, op.slb, op.sub, op.sext);
            break;
        case kUtf8:
            oer_put_utf8_string(s, dest, r.n);
            break;
        case kPreamble:
            oer_put_preamble(s, op.ext, static_cast<uint32_t>(r.u), dest, op.noptional);
            break;
        case kExtBitmap:
            oer_put_extension_bitmap(s, dest, r.nbits);
            break;
        case kCount:
            oer_put_count(s, static_cast<uint32_t>(r.u));
            break;
        case kChoiceTag:
            oer_put_choice_tag(s, r.cls, static_cast<uint32_t>(r.u));
            break;
        case kOpenType:
            oer_put_open_octets(s, r.inner.buf, static_cast<uint32_t>(r.u));
            break;
        case kEnd:
        case kKinds:
            break;
    }
}

// The same through the C++ layer's writer.
void write_cpp(asn1::oer::Writer &w, const Op &op, const Result &r, const uint8_t *dest) {
    const std::string_view text(reinterpret_cast<const char *>(dest), r.n);
    const std::span<const uint8_t> value(dest, r.n);
    const asn1::Size size{op.slb, op.sub, op.sext != 0};
    switch (op.kind) {
        case kLength:
            w.put_length_determinant(static_cast<uint32_t>(r.u));
            break;
        case kInt:
            w.put_int(r.i, op.lb, op.ub);
            break;
        case kUint:
            w.put_uint(r.u, op.ulb, op.uub);
            break;
        case kSemiInt:
            w.put_semi_int(r.i, op.lb);
            break;
        case kSemiUint:
            w.put_semi_uint(r.u, op.ulb);
            break;
        case kUnconstrained:
            w.put_unconstrained_int(r.i);
            break;
        case kIntExt:
            w.put_int_ext(r.i, op.lb, op.ub);
            break;
        case kBoolean:
            w.put_boolean(r.u != 0);
            break;
        case kEnumerated:
            w.put_enumerated(r.i);
            break;
        case kBitString:
            w.put_bit_string(value, r.nbits, size);
            break;
        case kOctetString:
            w.put_octet_string(value, size);
            break;
        case kIa5:
            w.put_ia5_string(text, size);
            break;
        case kVisible:
            w.put_visible_string(text, size);
            break;
        case kNumeric:
            w.put_numeric_string(text, size);
            break;
        case kPrintable:
            w.put_printable_string(text, size);
            break;
        case kBmp:
            w.put_bmp_string(std::u16string_view(reinterpret_cast<const char16_t *>(dest), r.nchars), size);
            break;
        case kUniversal:
            w.put_universal_string(std::u32string_view(reinterpret_cast<const char32_t *>(dest), r.nchars), size);
            break;
        case kFrom: {
            const ASN1_Alphabet &a = from_alphabet(op.noptional);
            if (a.width == 1) w.put_chars(a, text, size);
            if (a.width == 2)
                w.put_chars(a, std::u16string_view(reinterpret_cast<const char16_t *>(dest), r.nchars), size);
            if (a.width == 4)
                w.put_chars(a, std::u32string_view(reinterpret_cast<const char32_t *>(dest), r.nchars), size);
            break;
        }
        case kUtf8:
            w.put_utf8_string(text);
            break;
        case kPreamble:
            w.put_preamble(op.ext != 0, r.u != 0, value, op.noptional);
            break;
        case kExtBitmap:
            w.put_extension_bitmap(value, r.nbits);
            break;
        case kCount:
            w.put_count(static_cast<uint32_t>(r.u));
            break;
        case kChoiceTag:
            w.put_choice_tag(r.cls, static_cast<uint32_t>(r.u));
            break;
        case kOpenType:
            w.put_open_octets(std::span<const uint8_t>(r.inner.buf, r.u));
            break;
        case kEnd:
        case kKinds:
            break;
    }
}

// Constructs whose encoding starts with a length determinant (the only place, with
// BOOLEAN, where BASIC-OER leaves the writer a choice).
bool starts_with_length(const Op &op) {
    switch (op.kind) {
        case kLength:
        case kSemiInt:
        case kSemiUint:
        case kUnconstrained:
        case kIntExt:
        case kUtf8:
        case kExtBitmap:
        case kCount:
        case kOpenType:
            return true;
        case kBitString:
        case kOctetString:
        case kIa5:
        case kVisible:
        case kNumeric:
        case kPrintable:
        case kBmp:
        case kUniversal:
        case kFrom:
            return op.sext != 0 || op.slb != op.sub;
        default:
            return false;
    }
}

// Octets of the determinant at `p` (whose form the reader accepted) and of the canonical
// one for the same length.
void length_forms(const uint8_t *p, uint32_t *given, uint32_t *canonical) {
    if ((p[0] & 0x80) == 0) {
        *given = *canonical = 1;
        return;
    }
    const uint32_t n = p[0] & 0x7fu;
    uint64_t len = 0;
    for (uint32_t i = 1; i <= n; ++i) len = (len << 8) | p[i];
    *given = 1 + n;
    uint32_t c = 1;
    if (len >= 0x80)
        for (uint64_t v = len; v != 0; v >>= 8) ++c;
    *canonical = c;
}

// The accepted read of `used` octets at `in` re-encodes to the same octets, or to the
// canonical form of the same content.
// Written back through the layer the value was read with: the C++ writer binds 8 x its
// span, so its span has one octet more than the bound the C writer gets.
void check_reencoding(const Op &op, const Result &r, const uint8_t *dest, const uint8_t *in, uint32_t used, bool cpp,
                      bool lenient) {
    std::vector<uint8_t> out(used + 1u);
    ASN1_Stream w{};
    if (cpp) {
        asn1::oer::Writer writer(out);
        write_cpp(writer, op, r, dest);
        w = *writer.native();
    } else {
        oer_init_stream(&w, out.data(), 8u * used + 1u);
        write_c(&w, op, r, dest);
    }
    CHECK(w.error == 0, "a value read does not write back");
    const uint32_t written = static_cast<uint32_t>(w.ptr - w.buf);
    CHECK(w.consumed == 8u * written, "writer moved its cursor and its count apart");
    if (written == used && std::memcmp(out.data(), in, used) == 0) return;
    if (lenient) {
        // A non-minimal form taken leniently comes back canonical: shorter, and read back
        // strictly to the same value.
        CHECK(written <= used, "a lenient read written back longer");
        ASN1_Stream again{};
        oer_init_stream(&again, out.data(), 8u * written + 1u);
        std::unique_ptr<uint8_t[]> dest2(new uint8_t[op.room]);
        std::memset(dest2.get(), 0, op.room);
        ASN1_Refusal why = ASN1_ACCEPTED;
        const uint8_t was = _asn1_lenient_;
        asn1_set_lenient(0);
        Op strict = op;
        strict.ext = 0;  // (a length determinant read into a target)
        const Result back = read_c(&again, op.kind == kLength ? strict : op, dest2.get(), &why);
        asn1_set_lenient(was);
        CHECK(why == ASN1_ACCEPTED && again.error == 0 && again.ptr == again.buf + written,
              "a lenient read written back is not read back strictly");
        CHECK(back.i == r.i && back.u == r.u && back.cls == r.cls && back.nbits == r.nbits && back.n == r.n &&
                  back.nchars == r.nchars && (r.n == 0 || std::memcmp(dest2.get(), dest, r.n) == 0),
              "a lenient read written back reads another value");
        return;
    }
    if (op.kind == kBoolean) {
        CHECK(used == 1 && written == 1 && in[0] != 0 && out[0] == 0xff, "BOOLEAN written back differs");
        return;
    }
    CHECK(starts_with_length(op), "canonical input written back differently");
    uint32_t given = 0, canonical = 0;
    length_forms(in, &given, &canonical);
    CHECK(given != canonical, "a canonical length determinant written back differently");
    CHECK(written + given == used + canonical, "content written back with another length");
    CHECK(std::memcmp(out.data() + canonical, in + given, used - given) == 0, "content written back differs");
    uint32_t len_out = 0;
    ASN1_Stream again{};
    oer_init_stream(&again, out.data(), 8u * written + 1u);
    CHECK(oer_get_length_determinant(&again, &len_out, nullptr) == canonical && again.error == 0,
          "canonical determinant not read back");
}

bool same_record_but_error(const ASN1_Stream &a, const ASN1_Stream &b) {
    return a.buf == b.buf && a.ptr == b.ptr && a.bit == b.bit && a.consumed == b.consumed && a.max == b.max &&
           a.align == b.align && a.alloc == b.alloc;
}

constexpr uint8_t kFill = 0xa7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1) return 0;
    const uint32_t nops = 1u + (data[0] & 3u);
    const bool cpp = (data[0] & 0x80u) != 0;
    const bool lenient = (data[0] & 0x40u) != 0;
    const size_t head = 1u + 3u * nops;
    if (size < head) return 0;
    const size_t len = size - head;
    if (len > 8190) return 0;  // the stream bound is 16 bits

    // The encoding in a heap block of exactly its size (new[0] included), bound so that
    // its bound buffer is that block: max = 8 len + 1 in C. The C++ reader binds 8 len.
    std::unique_ptr<uint8_t[]> block(new uint8_t[len]);
    if (len != 0) std::memcpy(block.get(), data + head, len);
    ASN1_Stream c_stream{};
    oer_init_stream(&c_stream, block.get(), static_cast<uint32_t>(8 * len + 1));
    // The C reader follows the process-wide switch, the C++ one its constructor.
    asn1_set_lenient(lenient && !cpp ? 1 : 0);
    const std::span<const uint8_t> in(block.get(), len);
    asn1::oer::Reader reader = lenient ? asn1::oer::Reader(in, asn1::lenient) : asn1::oer::Reader(in);
    ASN1_Stream *s = cpp ? reader.native() : &c_stream;
    struct Strict {
        ~Strict() { asn1_set_lenient(0); }
    } strict;

    for (uint32_t k = 0; k < nops; ++k) {
        Op op = decode_op(data + 1 + 3 * k);
        // The C preamble reader takes a destination of ceil(noptional / 8) octets as given;
        // the C++ one checks its span, so there the room stays as drawn.
        if (!cpp && op.kind == kPreamble) op.room = std::max(op.room, bit_octets(op.noptional));
        // The destination: an exact heap array of op.room octets, filled to see writes.
        std::unique_ptr<uint8_t[]> dest(new uint8_t[op.room]);
        std::memset(dest.get(), kFill, op.room);
        const ASN1_Stream before = *s;
        const uintptr_t start = reinterpret_cast<uintptr_t>(s->ptr) - reinterpret_cast<uintptr_t>(s->buf);

        ASN1_Refusal why = ASN1_ACCEPTED;
        const Result r = cpp ? read_cpp(reader, op, dest.get()) : read_c(s, op, dest.get(), &why);

        CHECK(std::memcmp(block.get(), data + head, len) == 0, "a reader wrote to its input");
        if (cpp) {
            CHECK((reader.reason() == asn1::Refusal::none) == (s->error == 0), "the reason and the flag disagree");
        } else {
            CHECK((why == ASN1_ACCEPTED) == (s->error == 0), "the reason and the flag disagree");
        }
        if (op.kind == kEnd) {
            const bool at_end = s->bit == 0 && start == len;
            CHECK((s->error == 0) == at_end, "the end accepted away from the end, or refused at it");
            if (!at_end) CHECK(cpp || why == ASN1_MALFORMED, "the end refused for another reason");
        }
        if (s->error != 0) {
            CHECK(same_record_but_error(before, *s), "refusal moved the stream");
            for (uint32_t i = 0; i < op.room; ++i) CHECK(dest[i] == kFill, "refusal wrote to the destination");
            if (op.kind == kOpenType && !cpp) CHECK(r.inner.buf == nullptr, "refusal bound the open-type view");
            return 0;
        }
        const uintptr_t end = reinterpret_cast<uintptr_t>(s->ptr) - reinterpret_cast<uintptr_t>(s->buf);
        CHECK(s->bit == 0 && end >= start && end <= len, "cursor outside the bound buffer");
        const auto used = static_cast<uint32_t>(end - start);
        CHECK(s->consumed == before.consumed + 8u * used, "cursor and count apart");
        CHECK(s->consumed < s->max || used == 0, "count reached the bound");
        CHECK(r.n <= op.room, "value larger than the destination");
        for (uint32_t i = r.n; i < op.room; ++i) CHECK(dest[i] == kFill, "write past the value's octets");
        if (op.kind == kOpenType) {
            const uint8_t *content = r.inner.buf;
            CHECK(content != nullptr && r.inner.ptr == content && r.inner.consumed == 0 && r.inner.error == 0,
                  "open-type view not bound at its content");
            CHECK(r.inner.max == 8u * r.u + 1u, "open-type view of another length");
            const uintptr_t off = reinterpret_cast<uintptr_t>(content) - reinterpret_cast<uintptr_t>(s->buf);
            CHECK(off + r.u == end, "open-type view does not end where the cursor moved");
        }
        if (r.value_kept) check_reencoding(op, r, dest.get(), block.get() + start, used, cpp, lenient);
    }
    return 0;
}
