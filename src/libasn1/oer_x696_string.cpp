// Standard OER (X.696) strings: BIT STRING, OCTET STRING, UTF8String, and the known-multiplier
// character strings (IA5String, VisibleString, NumericString, PrintableString, BMPString,
// UniversalString, any of them under FROM) as one rule on their alphabet: the rules of oer_rules.hpp compiled here,
// and the C functions. Numbers are in oer_x696_int.cpp.
#include "asn1_alphabet.hpp"
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

// Tests the size first, then picks one of two forms: a fixed size sends only the bits, since the
// reader knows the count from `lb`, and any other size sends a bit field that carries its own
// count. Room is tested before either form is stored.
Why put_bit_string_any(OerOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb, std::uint32_t ub,
                       std::uint32_t ext) noexcept {
    if (!size_allowed(nbits, lb, ub, ext)) return Why::constraint;
    if (fixed_size(lb, ub, ext)) {
        const std::uint32_t n = bit_octets(nbits);
        if (!fits(c, n)) return Why::room;
        store_bits(c.cursor(), bits, nbits);
        advance(c, n);
        return Why::none;
    }
    if (!fits(c, bit_field_octets(nbits))) return Why::room;
    advance(c, store_bit_field(c.cursor(), bits, nbits));
    return Why::none;
}

Why get_bit_string_any(OerIn &c, std::uint8_t *bits, std::uint32_t room_bits, std::uint32_t lb, std::uint32_t ub,
                       std::uint32_t ext, std::uint32_t &nbits) noexcept {
    // A buffer that cannot hold even the smallest allowed value is the caller's mistake, so it is
    // reported as an argument error before the input is looked at. With `ext` set this test is
    // skipped and the actual size decides below.
    if (ext == 0 && lb > room_bits) return Why::argument;
    const std::uint32_t avail = c.room();
    BitField f{};
    if (fixed_size(lb, ub, ext)) {
        // No count is on the wire, so the field is filled in by hand to look as parse_bit_field
        // would leave it, and the copy below serves both forms.
        f.nbits = lb;
        f.octets = bit_octets(lb);
        f.bits = c.cursor();
        if (f.octets > avail) return Why::room;
        // Unused bits of the last octet must be 0: with a fixed size of 12 the low four bits of
        // the second octet are tested. The test on f.octets keeps a fixed size of 0 from indexing
        // before the field.
        if (f.octets != 0 && (f.bits[f.octets - 1] & static_cast<std::uint8_t>(~last_octet_mask(lb))) != 0)
            return Why::malformed;
    } else {
        if (const Why w = parse_bit_field(c.cursor(), avail, f, c.lenient()); w != Why::none) return w;
        if (!size_allowed(f.nbits, lb, ub, ext)) return Why::constraint;
    }
    if (f.nbits > room_bits) return Why::constraint;
    // `n` counts only the octets that hold bits, while f.octets also covers the count in front of
    // them. The copy takes the first and the cursor moves by the second.
    const std::uint32_t n = bit_octets(f.nbits);
    if (n != 0) std::memmove(bits, f.bits, n);
    advance(c, f.octets);
    nbits = f.nbits;
    return Why::none;
}

// One rule for octets sent as they are: the length is left out for a fixed size and written in
// front otherwise. Three octets take 3 octets in the fixed form and 4 with their length.
Why put_run_any(OerOut &c, const std::uint8_t *data, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                std::uint32_t ext) noexcept {
    if (!size_allowed(len, lb, ub, ext)) return Why::constraint;
    const bool fixed = fixed_size(lb, ub, ext);
    // Summed in 64 bits so that a `len` near the 32-bit limit cannot wrap and pass the room test.
    const std::uint64_t need = static_cast<std::uint64_t>(fixed ? 0u : length_octets(len)) + len;
    if (!fits(c, need)) return Why::room;
    std::uint8_t *p = c.cursor();
    const std::uint32_t head = fixed ? 0u : store_length(p, len);
    if (len != 0) std::memmove(p + head, data, len);
    advance(c, head + len);
    return Why::none;
}

Why get_run_any(OerIn &c, std::uint8_t *out, std::uint32_t room_octets, std::uint32_t lb, std::uint32_t ub,
                std::uint32_t ext, std::uint32_t &len) noexcept {
    if (ext == 0 && lb > room_octets) return Why::argument;
    const std::uint32_t avail = c.room();
    // These starting values are already the fixed-size case: no length in front and exactly `lb`
    // octets. Otherwise parse_length replaces both.
    std::uint32_t head = 0, n = lb;
    if (!fixed_size(lb, ub, ext)) {
        if (const Why w = parse_length(c.cursor(), avail, n, head, c.lenient()); w != Why::none) return w;
        // Tested before the room test below, so a length outside the constraint is reported as
        // such even when the input is also cut short.
        if (!size_allowed(n, lb, ub, ext) || n > room_octets) return Why::constraint;
    }
    if (n > avail - head) return Why::room;
    // `out` may be null when the caller gives no room; `n` is then 0 and memmove is not called.
    if (n != 0) std::memmove(out, c.cursor() + head, n);
    advance(c, head + n);
    len = n;
    return Why::none;
}

namespace {

// Character i of a run of width-octet characters: native order in memory, big-endian on
// the wire.
template <unsigned W>
std::uint32_t native_at(const std::uint8_t *p, std::uint32_t i) noexcept {
    if constexpr (W == 1) {
        return p[i];
    } else if constexpr (W == 2) {
        std::uint16_t v;
        // memcpy is used because the run need not be aligned for its type. The index is widened
        // first, since 2 * i in 32 bits would wrap from the 2^31st character on.
        std::memcpy(&v, p + 2 * static_cast<std::size_t>(i), 2);
        return v;
    } else {
        std::uint32_t v;
        std::memcpy(&v, p + 4 * static_cast<std::size_t>(i), 4);
        return v;
    }
}
// Puts the value together by shifts, so the result does not depend on the host's byte order: 20 AC
// gives 0x20AC.
template <unsigned W>
std::uint32_t wire_at(const std::uint8_t *p, std::uint32_t i) noexcept {
    const std::uint8_t *q = p + W * static_cast<std::size_t>(i);
    if constexpr (W == 1) return q[0];
    if constexpr (W == 2) return std::uint32_t{q[0]} << 8 | q[1];
    return std::uint32_t{q[0]} << 24 | std::uint32_t{q[1]} << 16 | std::uint32_t{q[2]} << 8 | q[3];
}

// True when each of the n characters read by `at` is in `a`. A range is two compares a
// character; a list of codes is searched only for a character inside lo..hi.
template <std::uint32_t (*At)(const std::uint8_t *, std::uint32_t)>
bool all_in(const ASN1_Alphabet &a, const std::uint8_t *p, std::uint32_t n) noexcept {
    if (a.codes == nullptr) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t x = At(p, i);
            // Both ends of the range belong to the alphabet. An empty run passes, as no character
            // is tested.
            if (x < a.lo || x > a.hi) return false;
        }
        return true;
    }
    for (std::uint32_t i = 0; i < n; ++i)
        if (!alpha::contains(a, At(p, i))) return false;
    return true;
}

// Copies n characters of W octets from `from` to `to`, turning each from native order to
// big-endian (`to_wire`) or back. The runs may overlap (a hostile caller): each character
// is loaded before it is stored, in the direction memmove would take.
template <unsigned W>
void convert(std::uint8_t *to, const std::uint8_t *from, std::uint32_t n, bool to_wire) noexcept {
    auto one = [&](std::uint32_t i) {
        std::uint8_t q[W];
        // The character is taken whole into a local copy first, because source and destination may
        // overlap within one character too.
        std::memcpy(q, from + W * static_cast<std::size_t>(i), W);
        std::uint8_t r[W];
        if (to_wire) {
            const std::uint32_t v = native_at<W>(q, 0);
            // The highest octet goes first on any host: 0x20AC is stored as 20 AC.
            for (unsigned k = 0; k < W; ++k) r[k] = static_cast<std::uint8_t>(v >> (8 * (W - 1 - k)));
            std::memcpy(to + W * static_cast<std::size_t>(i), r, W);
        } else {
            const std::uint32_t v = wire_at<W>(q, 0);
            if constexpr (W == 2) {
                // Narrowed before the copy: on a big-endian host the first two octets of the
                // 32-bit value would be its empty upper half.
                const auto h = static_cast<std::uint16_t>(v);
                std::memcpy(to + 2 * static_cast<std::size_t>(i), &h, 2);
            } else {
                std::memcpy(to + 4 * static_cast<std::size_t>(i), &v, 4);
            }
        }
    };
    // When the destination lies above the source the run is taken from its end. With `to` one
    // character above `from`, going upward would overwrite character 1 before it was read. The
    // addresses are compared as integers because comparing pointers into different arrays has no
    // specified result.
    if (reinterpret_cast<std::uintptr_t>(to) > reinterpret_cast<std::uintptr_t>(from)) {
        for (std::uint32_t i = n; i-- > 0;) one(i);
    } else {
        for (std::uint32_t i = 0; i < n; ++i) one(i);
    }
}

// Sizes and constraints count characters, but the length on the wire counts octets: three
// characters of width 2 have a length of 6. The size and the alphabet are tested before the output
// is touched.
template <unsigned W>
Why put_chars_w(OerOut &c, const ASN1_Alphabet &a, const std::uint8_t *chars, std::uint32_t len, std::uint32_t lb,
                std::uint32_t ub, std::uint32_t ext) noexcept {
    if (!size_allowed(len, lb, ub, ext) || !all_in<native_at<W>>(a, chars, len)) return Why::constraint;
    const std::uint64_t octets = std::uint64_t{W} * len;
    // The length is kept in 32 bits, so a larger run is refused before the cast below: 0x40000000
    // characters of width 4 would come out as 0.
    if (octets > 0xffffffffu) return Why::room;
    const bool fixed = fixed_size(lb, ub, ext);
    const auto n = static_cast<std::uint32_t>(octets);
    const std::uint64_t need = static_cast<std::uint64_t>(fixed ? 0u : length_octets(n)) + n;
    if (!fits(c, need)) return Why::room;
    // The characters first, then the length: characters that overlap the length's octets
    // are read before they are overwritten.
    std::uint8_t *p = c.cursor();
    // Only the size of the length is needed at this point, to place the characters. store_length
    // below must fill exactly this many octets, or a gap or an overlap would follow.
    const std::uint32_t head = fixed ? 0u : length_octets(n);
    if constexpr (W == 1) {
        if (n != 0) std::memmove(p + head, chars, n);
    } else {
        convert<W>(p + head, chars, len, true);
    }
    if (!fixed) store_length(p, n);
    advance(c, head + n);
    return Why::none;
}

// `room`, `lb` and `len` count characters, while `n` and `head` count octets. Every test,
// including the alphabet, is made on the input before `out` is written, so a refusal leaves the
// caller's buffer and the cursor as they were.
template <unsigned W>
Why get_chars_w(OerIn &c, const ASN1_Alphabet &a, std::uint8_t *out, std::uint32_t room, std::uint32_t lb,
                std::uint32_t ub, std::uint32_t ext, std::uint32_t &len) noexcept {
    if (ext == 0 && lb > room) return Why::argument;
    const std::uint32_t avail = c.room();
    std::uint32_t head = 0, chars = lb;
    // Kept in 64 bits because a large `lb` times the width can pass 32; the comparison with the
    // remaining input is made before the value is narrowed.
    std::uint64_t n = std::uint64_t{W} * lb;
    if (!fixed_size(lb, ub, ext)) {
        std::uint32_t octets = 0;
        if (const Why w = parse_length(c.cursor(), avail, octets, head, c.lenient()); w != Why::none) return w;
        // Five octets cannot be split into characters of width 2, for example.
        if (octets % W != 0) return Why::malformed;  // not whole characters
        chars = octets / W;
        n = octets;
        if (!size_allowed(chars, lb, ub, ext) || chars > room) return Why::constraint;
    }
    if (n > avail - head) return Why::room;
    const std::uint8_t *p = c.cursor() + head;
    if (!all_in<wire_at<W>>(a, p, chars)) return Why::malformed;  // a code no writer of the type sends
    if constexpr (W == 1) {
        if (chars != 0) std::memmove(out, p, chars);
    } else {
        convert<W>(out, p, chars, false);
    }
    // The cast loses nothing: `n` has been found to be no larger than the octets left.
    advance(c, head + static_cast<std::uint32_t>(n));
    len = chars;
    return Why::none;
}

}  // namespace

Why put_chars(OerOut &c, const ASN1_Alphabet &a, const void *chars, std::uint32_t len, std::uint32_t lb,
              std::uint32_t ub, std::uint32_t ext) noexcept {
    const auto *p = static_cast<const std::uint8_t *>(chars);
    // The width picks the code and also how the untyped pointer is read, so it must match the
    // caller's element type: width 4 reads 4 * len octets from `chars`. A width other than 1, 2 or
    // 4 is refused before anything is read.
    switch (a.width) {
        case 1:
            return put_chars_w<1>(c, a, p, len, lb, ub, ext);
        case 2:
            return put_chars_w<2>(c, a, p, len, lb, ub, ext);
        case 4:
            return put_chars_w<4>(c, a, p, len, lb, ub, ext);
        default:
            return Why::argument;
    }
}

Why get_chars(OerIn &c, const ASN1_Alphabet &a, void *out, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
              std::uint32_t ext, std::uint32_t &len) noexcept {
    auto *p = static_cast<std::uint8_t *>(out);
    // `out` must have space for `room` characters of the alphabet's width, that is room * a.width
    // octets.
    switch (a.width) {
        case 1:
            return get_chars_w<1>(c, a, p, room, lb, ub, ext, len);
        case 2:
            return get_chars_w<2>(c, a, p, room, lb, ub, ext, len);
        case 4:
            return get_chars_w<4>(c, a, p, room, lb, ub, ext, len);
        default:
            return Why::argument;
    }
}

}  // namespace asn1::oer_rules

namespace rules = asn1::oer_rules;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using rules::c_read;
using rules::c_write;

namespace {

ASN1_Refusal put_run(ASN1_Stream *s, const uint8_t *data, uint32_t len, uint32_t lb, uint32_t ub, uint32_t ext) {
    // A null pointer is accepted for an empty run only, as the rule does not read `data` when
    // `len` is 0.
    if (data == nullptr && len != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_run(c, data, len, lb, ub, ext); });
}
// Returns the octets read. An empty run and a refusal both give 0, so a caller that allows empty
// runs needs `why`.
uint32_t get_run(ASN1_Stream *s, uint8_t *out, uint32_t room, uint32_t lb, uint32_t ub, uint32_t ext,
                 ASN1_Refusal *why) {
    if (out == nullptr && room != 0) {
        rules::tell(why, asn1::kernel::Why::argument);
        return 0;
    }
    uint32_t len = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_run(c, out, room, lb, ub, ext, len); }) ? len : 0;
}
ASN1_Refusal put_chars(ASN1_Stream *s, const ASN1_Alphabet *a, const void *chars, uint32_t len, uint32_t lb,
                       uint32_t ub, uint32_t ext) {
    // The alphabet is dereferenced inside the call below, so a null one has to be caught here.
    if (a == nullptr || (chars == nullptr && len != 0)) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_chars(c, *a, chars, len, lb, ub, ext); });
}
// Returns a number of characters, not octets, and writes no terminating zero, so a caller that
// wants a C string adds it and keeps space for it. 0 stands for both an empty string and a
// refusal.
uint32_t get_chars(ASN1_Stream *s, const ASN1_Alphabet *a, void *out, uint32_t room, uint32_t lb, uint32_t ub,
                   uint32_t ext, ASN1_Refusal *why) {
    if (a == nullptr || (out == nullptr && room != 0)) {
        rules::tell(why, asn1::kernel::Why::argument);
        return 0;
    }
    uint32_t len = 0;
    return c_read(s, why, [&](OerIn &c) { return rules::get_chars(c, *a, out, room, lb, ub, ext, len); }) ? len : 0;
}

}  // namespace

extern "C" {

// ---- BIT STRING (X.696 13) ----
ASN1_Refusal oer_put_bit_string(ASN1_Stream *s, const uint8_t *bits, uint32_t nbits, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    if (bits == nullptr && nbits != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_bit_string(c, bits, nbits, lb, ub, ext); });
}
uint32_t oer_get_bit_string(ASN1_Stream *s, uint8_t *bits, uint32_t room_bits, uint32_t lb, uint32_t ub, uint32_t ext,
                            ASN1_Refusal *why) {
    // Null is accepted with no room: only an empty string can then be read, and nothing is copied
    // for it.
    if (bits == nullptr && room_bits != 0) {
        rules::tell(why, asn1::kernel::Why::argument);
        return 0;
    }
    uint32_t n = 0;
    // The result is in bits, so a string of 12 bits returns 12 and fills two octets.
    return c_read(s, why, [&](OerIn &c) { return rules::get_bit_string(c, bits, room_bits, lb, ub, ext, n); }) ? n : 0;
}

// ---- OCTET STRING (X.696 14) ----
ASN1_Refusal oer_put_octet_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len, uint32_t lb, uint32_t ub,
                                  uint32_t ext) {
    // The bounds count octets here, which is why no alphabet or width is involved.
    return put_run(s, octets, len, lb, ub, ext);
}
uint32_t oer_get_octet_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets, uint32_t lb, uint32_t ub,
                              uint32_t ext, ASN1_Refusal *why) {
    return get_run(s, octets, room_octets, lb, ub, ext, why);
}

// ---- known-multiplier character strings (X.696 27): one rule on the alphabet ----
ASN1_Refusal oer_put_chars(ASN1_Stream *s, const ASN1_Alphabet *a, const void *chars, uint32_t len, uint32_t lb,
                           uint32_t ub, uint32_t ext) {
    // The caller's own alphabet decides the width, so `chars` must point to elements of that
    // width, and `len`, `lb` and `ub` count those elements.
    return put_chars(s, a, chars, len, lb, ub, ext);
}
uint32_t oer_get_chars(ASN1_Stream *s, const ASN1_Alphabet *a, void *chars, uint32_t room, uint32_t lb, uint32_t ub,
                       uint32_t ext, ASN1_Refusal *why) {
    return get_chars(s, a, chars, room, lb, ub, ext, why);
}
ASN1_Refusal oer_put_ia5_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    // This wrapper and the others on `char` need an alphabet of width 1; a wider one would make
    // the rule read past the end of the caller's array.
    return put_chars(s, &asn1::alpha::ia5, chars, len, lb, ub, ext);
}
uint32_t oer_get_ia5_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub, uint32_t ext,
                            ASN1_Refusal *why) {
    return get_chars(s, &asn1::alpha::ia5, chars, room_chars, lb, ub, ext, why);
}
ASN1_Refusal oer_put_visible_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                    uint32_t ext) {
    return put_chars(s, &asn1::alpha::visible, chars, len, lb, ub, ext);
}
uint32_t oer_get_visible_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext, ASN1_Refusal *why) {
    return get_chars(s, &asn1::alpha::visible, chars, room_chars, lb, ub, ext, why);
}
ASN1_Refusal oer_put_numeric_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                    uint32_t ext) {
    return put_chars(s, &asn1::alpha::numeric, chars, len, lb, ub, ext);
}
uint32_t oer_get_numeric_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                uint32_t ext, ASN1_Refusal *why) {
    return get_chars(s, &asn1::alpha::numeric, chars, room_chars, lb, ub, ext, why);
}
ASN1_Refusal oer_put_printable_string(ASN1_Stream *s, const char *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                      uint32_t ext) {
    return put_chars(s, &asn1::alpha::printable, chars, len, lb, ub, ext);
}
uint32_t oer_get_printable_string(ASN1_Stream *s, char *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                  uint32_t ext, ASN1_Refusal *why) {
    return get_chars(s, &asn1::alpha::printable, chars, room_chars, lb, ub, ext, why);
}
ASN1_Refusal oer_put_bmp_string(ASN1_Stream *s, const uint16_t *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                uint32_t ext) {
    // The characters are given in the host's byte order and turned to big-endian on the way out.
    // With `lb` and `ub` both 3 and `ext` 0, three characters go out as six octets with no length.
    return put_chars(s, &asn1::alpha::bmp, chars, len, lb, ub, ext);
}
uint32_t oer_get_bmp_string(ASN1_Stream *s, uint16_t *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                            uint32_t ext, ASN1_Refusal *why) {
    // The room is counted in 16-bit characters, not octets; passing the buffer's size in octets
    // would claim twice the space it has.
    return get_chars(s, &asn1::alpha::bmp, chars, room_chars, lb, ub, ext, why);
}
ASN1_Refusal oer_put_universal_string(ASN1_Stream *s, const uint32_t *chars, uint32_t len, uint32_t lb, uint32_t ub,
                                      uint32_t ext) {
    // Each character takes four octets, so the length on the wire is 4 * len.
    return put_chars(s, &asn1::alpha::universal, chars, len, lb, ub, ext);
}
uint32_t oer_get_universal_string(ASN1_Stream *s, uint32_t *chars, uint32_t room_chars, uint32_t lb, uint32_t ub,
                                  uint32_t ext, ASN1_Refusal *why) {
    return get_chars(s, &asn1::alpha::universal, chars, room_chars, lb, ub, ext, why);
}
// A UTF8String is not a known-multiplier type: always a length in octets, whatever its
// size constraint (X.696 27.3).
ASN1_Refusal oer_put_utf8_string(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    // Bounds of 0 and ASN1_UNBOUNDED are not a fixed size, so put_run takes the form with a
    // length. A size constraint on the type counts characters, not octets, and is left to the
    // caller.
    return put_run(s, octets, len, 0, ASN1_UNBOUNDED, 0);
}
uint32_t oer_get_utf8_string(ASN1_Stream *s, uint8_t *octets, uint32_t room_octets, ASN1_Refusal *why) {
    // With a lower bound of 0 a small buffer is not refused in advance; a string longer than
    // `room_octets` is refused once its length has been read.
    return get_run(s, octets, room_octets, 0, ASN1_UNBOUNDED, 0, why);
}

}  // extern "C"
