// uper_c_layer.h - the C calls of uper_x691.h behind the member names of asn1::uper::Writer
// and Reader, so that one piece of test code runs through the C API and the C++ layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

namespace uperc {

// Bound in bits of a stream over `octets` octets (spans above 8191 octets keep 65535).
inline uint32_t bound_of(size_t octets) { return octets > 8191 ? 65535u : static_cast<uint32_t>(octets * 8); }
// The C calls take the extension mark of a size as a number, 0 or 1, next to its two bounds.
inline uint32_t ext_of(asn1::Size s) { return s.ext ? 1u : 0u; }

// Each member is one C call; spans pass their counts through, so the checks that run are
// those of the C functions.
struct Writer {
    // The whole state of a writer. The octets belong to the caller and must outlive it; a copy of
    // a Writer has its own position and error but writes to the same octets.
    ASN1_Stream s{};
    explicit Writer(std::span<uint8_t> out) {
        // The whole buffer is cleared first, so a bit that no call sets reads as 0 and not as what
        // the buffer held before.
        std::memset(out.data(), 0, out.size());
        // 8191 octets give a bound of 65528 bits; 8192 would give 65536, one more than the 65535
        // used from there on.
        uper_init_stream(&s, out.data(), bound_of(out.size()));
    }
    // Nothing is cleared or set up again: the position, bound and error of the given stream are
    // taken over as they are.
    explicit Writer(const ASN1_Stream &bound) : s(bound) {}  // a stream the caller bound
    bool ok() const { return s.error == 0; }
    uint32_t bits() const { return s.consumed; }
    // Rounded up to whole octets: 10 bits give (10 + 7) / 8 = 2 octets, 0 bits an empty span. It
    // is a view of the caller's buffer, not a copy.
    std::span<const uint8_t> written() const { return {s.buf, (s.consumed + 7u) / 8u}; }
    void put_int(int64_t v, int64_t lb, int64_t ub) { uper_put_int(&s, v, lb, ub); }
    void put_uint(uint64_t v, uint64_t lb, uint64_t ub) { uper_put_uint(&s, v, lb, ub); }
    void put_semi_int(int64_t v, int64_t lb) { uper_put_semi_int(&s, v, lb); }
    void put_semi_uint(uint64_t v, uint64_t lb) { uper_put_semi_uint(&s, v, lb); }
    void put_unconstrained_int(int64_t v) { uper_put_unconstrained_int(&s, v); }
    void put_int_ext(int64_t v, int64_t lb, int64_t ub) { uper_put_int_ext(&s, v, lb, ub); }
    void put_small_number(uint64_t v) { uper_put_small_number(&s, v); }
    void put_boolean(bool v) { uper_put_boolean(&s, v); }
    // The short form is for a type that is not extensible: no extension mark and no additions.
    void put_enumerated(uint32_t i, uint32_t n) { uper_put_enumerated(&s, i, n, 0, 0); }
    void put_enumerated(uint32_t i, uint32_t n, bool e, uint32_t k) { uper_put_enumerated(&s, i, n, e, k); }
    // A long value goes out in parts: the caller passes what is left and uses the result to see
    // how much this part takes.
    uint32_t put_length_part(uint32_t r) { return uper_put_length_part(&s, r, nullptr); }
    // n counts bits. The size of the span is not passed on, so b has to hold at least (n + 7) / 8
    // octets.
    void put_bit_string(std::span<const uint8_t> b, uint32_t n, asn1::Size z) {
        uper_put_bit_string(&s, b.data(), n, z.lb, z.ub, ext_of(z));
    }
    void put_octet_string(std::span<const uint8_t> b, asn1::Size z) {
        uper_put_octet_string(&s, b.data(), static_cast<uint32_t>(b.size()), z.lb, z.ub, ext_of(z));
    }
    // The view's own length is passed, so the text needs no terminating zero. The same goes for
    // the other string members.
    void put_ia5_string(std::string_view c, asn1::Size z) {
        uper_put_ia5_string(&s, c.data(), static_cast<uint32_t>(c.size()), z.lb, z.ub, ext_of(z));
    }
    void put_visible_string(std::string_view c, asn1::Size z) {
        uper_put_visible_string(&s, c.data(), static_cast<uint32_t>(c.size()), z.lb, z.ub, ext_of(z));
    }
    void put_numeric_string(std::string_view c, asn1::Size z) {
        uper_put_numeric_string(&s, c.data(), static_cast<uint32_t>(c.size()), z.lb, z.ub, ext_of(z));
    }
    void put_printable_string(std::string_view c, asn1::Size z) {
        uper_put_printable_string(&s, c.data(), static_cast<uint32_t>(c.size()), z.lb, z.ub, ext_of(z));
    }
    void put_bmp_string(std::u16string_view c, asn1::Size z) {
        // char16_t and uint16_t have the same width but are different types, so the pointer needs
        // a cast; the size stays a count of 16-bit units, not octets.
        uper_put_bmp_string(&s, reinterpret_cast<const uint16_t *>(c.data()), static_cast<uint32_t>(c.size()), z.lb,
                            z.ub, ext_of(z));
    }
    void put_universal_string(std::u32string_view c, asn1::Size z) {
        uper_put_universal_string(&s, reinterpret_cast<const uint32_t *>(c.data()), static_cast<uint32_t>(c.size()),
                                  z.lb, z.ub, ext_of(z));
    }
    // Ch is deduced from a string view only: a literal or a std::string has to be turned into a
    // view first.
    template <class Ch>
    void put_chars(const ASN1_Alphabet &a, std::basic_string_view<Ch> c, asn1::Size z) {
        uper_put_chars(&s, &a, c.data(), static_cast<uint32_t>(c.size()), z.lb, z.ub, ext_of(z));
    }
    // The size counts octets and not characters, and there is no asn1::Size to pass: a character
    // may take more than one octet.
    void put_utf8_string(std::string_view c) {
        uper_put_utf8_string(&s, reinterpret_cast<const uint8_t *>(c.data()), static_cast<uint32_t>(c.size()));
    }
    void put_preamble(bool e, bool x, std::span<const uint8_t> p, uint32_t n) {
        uper_put_preamble(&s, e, x, p.data(), n);
    }
    void put_extension_bitmap(std::span<const uint8_t> p, uint32_t n) { uper_put_extension_bitmap(&s, p.data(), n); }
    // For a whole count; the form with more below is the one for counts sent in parts.
    uint32_t put_count(uint32_t n, asn1::Size z) {
        // As the C++ member: a count taken whole is refused when it needs fragments, 16K
        // components or more in the general form (ub of 64K or more, or outside an
        // extensible root).
        const bool general = z.ub >= 65536u || (z.ext && (n < z.lb || n > z.ub));
        // With ub 70000 a count of 16383 goes on to the C call and 16384 is refused. With ub 65535
        // and no extension mark, 20000 goes on as well, since the form is then not the general
        // one.
        if (general && n >= 16384u) {
            // Set by hand, since no C call is made: ok() turns false and nothing is written.
            s.error = 1;
            return 0;
        }
        return uper_put_count(&s, n, z.lb, z.ub, ext_of(z), nullptr, nullptr);
    }
    // Returns the components in this part; more tells whether another part follows, so the caller
    // writes the part's components and calls again for the rest.
    uint32_t put_count(uint32_t n, asn1::Size z, bool &more) {
        uint32_t m = 0;
        const uint32_t part = uper_put_count(&s, n, z.lb, z.ub, ext_of(z), &m, nullptr);
        more = m != 0;
        return part;
    }
    void put_choice_index(uint32_t i, uint32_t n) { uper_put_choice_index(&s, i, n, 0, 0); }
    void put_choice_index(uint32_t i, uint32_t n, bool e, uint32_t k) { uper_put_choice_index(&s, i, n, e, k); }
    // The inner value is written first, to a Writer over a buffer of its own, and then put into
    // this stream as one piece.
    void put_open_type(const Writer &in) { uper_put_open_type(&s, &in.s); }
    void put_open_octets(std::span<const uint8_t> b) {
        uper_put_open_octets(&s, b.data(), static_cast<uint32_t>(b.size()));
    }
    uint32_t complete() { return uper_complete_encoding(&s, nullptr); }
};

// The reading side, shaped like Writer: the input stays the caller's and must outlive the Reader.
// Values come back as results and the last argument of the C calls is left null, so a caller
// learns of a failure from ok().
struct Reader {
    ASN1_Stream s{};
    explicit Reader(std::span<const uint8_t> in) {
        // The stream type serves both directions and holds a pointer to octets that can be
        // written, hence the cast. The members below make only get calls on it.
        uper_init_stream(&s, const_cast<uint8_t *>(in.data()), bound_of(in.size()));
    }
    explicit Reader(const ASN1_Stream &view) : s(view) {}
    bool ok() const { return s.error == 0; }
    uint32_t bits() const { return s.consumed; }
    uint32_t bound() const { return s.max; }
    // For a C call that has no member here: it works on this Reader's own stream, so its position
    // and error show in bits() and ok(). The pointer is good only while this Reader lives.
    ASN1_Stream *native() { return &s; }
    int64_t get_int(int64_t lb, int64_t ub) { return uper_get_int(&s, lb, ub, nullptr); }
    uint64_t get_uint(uint64_t lb, uint64_t ub) { return uper_get_uint(&s, lb, ub, nullptr); }
    int64_t get_semi_int(int64_t lb) { return uper_get_semi_int(&s, lb, nullptr); }
    uint64_t get_semi_uint(uint64_t lb) { return uper_get_semi_uint(&s, lb, nullptr); }
    int64_t get_unconstrained_int() { return uper_get_unconstrained_int(&s, nullptr); }
    int64_t get_int_ext(int64_t lb, int64_t ub) { return uper_get_int_ext(&s, lb, ub, nullptr); }
    uint64_t get_small_number() { return uper_get_small_number(&s, nullptr); }
    bool get_boolean() { return uper_get_boolean(&s, nullptr) != 0; }
    uint32_t get_enumerated(uint32_t n) { return uper_get_enumerated(&s, n, 0, 0, nullptr, nullptr); }
    // unknown may be left out by a caller that does not ask whether the value is an unknown
    // addition; u starts at 0, so the answer is false unless the C call sets it.
    uint32_t get_enumerated(uint32_t n, bool e, uint32_t k, bool *unknown = nullptr) {
        uint32_t u = 0;
        const uint32_t v = uper_get_enumerated(&s, n, e, k, &u, nullptr);
        if (unknown != nullptr) *unknown = u != 0;
        return v;
    }
    // One part of a length in parts: a caller goes on reading while more is true.
    uint32_t get_length_part(bool &more) {
        uint32_t m = 0;
        const uint32_t u = uper_get_length_part(&s, &m, nullptr);
        more = m != 0;
        return u;
    }
    // The room is given in bits, as the length of a bit string is: 3 octets offer 24. The octet
    // and character members below give theirs in elements.
    uint32_t get_bit_string(std::span<uint8_t> d, asn1::Size z) {
        return uper_get_bit_string(&s, d.data(), static_cast<uint32_t>(8 * d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    uint32_t get_octet_string(std::span<uint8_t> d, asn1::Size z) {
        return uper_get_octet_string(&s, d.data(), static_cast<uint32_t>(d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    uint32_t get_ia5_string(std::span<char> d, asn1::Size z) {
        return uper_get_ia5_string(&s, d.data(), static_cast<uint32_t>(d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    uint32_t get_visible_string(std::span<char> d, asn1::Size z) {
        return uper_get_visible_string(&s, d.data(), static_cast<uint32_t>(d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    uint32_t get_numeric_string(std::span<char> d, asn1::Size z) {
        return uper_get_numeric_string(&s, d.data(), static_cast<uint32_t>(d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    uint32_t get_printable_string(std::span<char> d, asn1::Size z) {
        return uper_get_printable_string(&s, d.data(), static_cast<uint32_t>(d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    // Room for 4 characters is passed as 4, though it takes 8 octets.
    uint32_t get_bmp_string(std::span<char16_t> d, asn1::Size z) {
        return uper_get_bmp_string(&s, reinterpret_cast<uint16_t *>(d.data()), static_cast<uint32_t>(d.size()), z.lb,
                                   z.ub, ext_of(z), nullptr);
    }
    uint32_t get_universal_string(std::span<char32_t> d, asn1::Size z) {
        return uper_get_universal_string(&s, reinterpret_cast<uint32_t *>(d.data()), static_cast<uint32_t>(d.size()),
                                         z.lb, z.ub, ext_of(z), nullptr);
    }
    template <class Ch>
    uint32_t get_chars(const ASN1_Alphabet &a, std::span<Ch> d, asn1::Size z) {
        return uper_get_chars(&s, &a, d.data(), static_cast<uint32_t>(d.size()), z.lb, z.ub, ext_of(z), nullptr);
    }
    uint32_t get_utf8_string(std::span<uint8_t> d) {
        return uper_get_utf8_string(&s, d.data(), static_cast<uint32_t>(d.size()), nullptr);
    }
    bool get_preamble(bool e, std::span<uint8_t> p, uint32_t n) {
        return uper_get_preamble(&s, e, p.data(), n, nullptr) != 0;
    }
    // The room is again a number of bits, 8 for each octet of p.
    uint32_t get_extension_bitmap(std::span<uint8_t> p) {
        return uper_get_extension_bitmap(&s, p.data(), static_cast<uint32_t>(8 * p.size()), nullptr);
    }
    uint32_t get_count(asn1::Size z, bool &more) {
        uint32_t m = 0;
        const uint32_t n = uper_get_count(&s, z.lb, z.ub, ext_of(z), &m, nullptr);
        more = m != 0;
        return n;
    }
    // Without more the C call gets a null pointer in its place, so this form suits counts that
    // come in one piece; a list that may be split needs the form above.
    uint32_t get_count(asn1::Size z) { return uper_get_count(&s, z.lb, z.ub, ext_of(z), nullptr, nullptr); }
    uint32_t get_choice_index(uint32_t n) { return uper_get_choice_index(&s, n, 0, 0, nullptr, nullptr); }
    uint32_t get_choice_index(uint32_t n, bool e, uint32_t k, bool *unknown = nullptr) {
        uint32_t u = 0;
        const uint32_t v = uper_get_choice_index(&s, n, e, k, &u, nullptr);
        if (unknown != nullptr) *unknown = u != 0;
        return v;
    }
    // The result reads the open type's contents through a stream of its own, so reading it does
    // not move this Reader.
    Reader get_open_type() {
        ASN1_Stream view{};
        // Without this mark a failed call could return a Reader that looks like good contents;
        // with it the inner ok() is false from the start.
        if (uper_get_open_type(&s, &view, nullptr, nullptr) == 0) view.error = 1;
        return Reader(view);
    }
};

}  // namespace uperc
