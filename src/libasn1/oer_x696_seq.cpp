// Standard OER (X.696) structure: the SEQUENCE / SET preamble, the extension-addition
// bitmap, CHOICE tags and open types: the rules of oer_rules.hpp compiled here, and the C
// functions. Numbers are in oer_x696_int.cpp, strings in oer_x696_string.cpp.
#include "oer.h"
#include "oer_rules.hpp"

namespace asn1::oer_rules {

namespace {

// The preamble of `n` octets at `p`: the extension bit when `lead`, then the presence bits
// from `presence` (pn octets), `total` bits in all, 0 bits to a whole octet. Built from the
// last octet up, which keeps it right if `presence` overlaps the output.
void store_preamble(std::uint8_t *p, const std::uint8_t *presence, std::uint32_t pn, std::uint32_t n,
                    std::uint32_t lead, std::uint32_t extended, std::uint64_t total) noexcept {
    if (lead == 0) {
        std::memmove(p, presence, pn);
    } else {
        // With a lead bit each output octet takes the low bit of the presence octet before it and
        // the top seven bits of its own. Extended with nine options A0 80 gives D0 40: 80 | A0 >>
        // 1, then 80 >> 1. Going down, each presence octet is read before a store at a lower index
        // can reach it.
        for (std::uint32_t i = n; i-- > 0;) {
            const std::uint32_t hi =
                i == 0 ? (extended != 0 ? 0x80u : 0u) : static_cast<std::uint32_t>(presence[i - 1] << 7);
            // With eight options pn is 1 and n is 2, so the last output octet holds only the bit
            // carried from presence[0]; the test keeps the read inside `presence`.
            const std::uint32_t lo = i < pn ? static_cast<std::uint32_t>(presence[i] >> 1) : 0u;
            p[i] = static_cast<std::uint8_t>(hi | lo);
        }
    }
    // The last presence octet may carry set bits past the final option. Clearing them here matters
    // because get_preamble_any refuses a preamble whose unused bits are not 0.
    p[n - 1] = static_cast<std::uint8_t>(p[n - 1] & last_octet_mask(total));
}

// The presence bits of a preamble of `n` octets at `p` into `presence` (pn octets), with
// the extension bit first when `lead`. `presence` may overlap `p`: the octets are moved
// first, then shifted in place.
void load_preamble(std::uint8_t *presence, const std::uint8_t *p, std::uint32_t pn, std::uint32_t n,
                   std::uint32_t lead) noexcept {
    if (lead == 0) {
        std::memmove(presence, p, pn);
        return;
    }
    // When the option count is a multiple of 8, the last presence bit is the top bit of one more
    // octet. D0 80 with eight options gives A1: D0 shifted left, with this bit at the bottom.
    const std::uint32_t extra = pn < n ? static_cast<std::uint32_t>(p[pn] >> 7) : 0u;  // read before any write
    std::memmove(presence, p, pn);
    for (std::uint32_t i = 0; i < pn; ++i) {
        // The loop must go upward: presence[i + 1] still has its unshifted value when octet i
        // borrows its top bit. The shift of octet 0 drops the extension bit.
        const std::uint32_t next = i + 1 < pn ? static_cast<std::uint32_t>(presence[i + 1] >> 7) : extra;
        presence[i] = static_cast<std::uint8_t>((presence[i] << 1) | next);
    }
}

}  // namespace

// Counts the bits in 64 bits, because `noptional` plus the extension bit can pass 32. Room is
// tested before the first store, so a refusal writes nothing. A type with neither an extension
// marker nor options has no preamble and succeeds with no output.
Why put_preamble_any(OerOut &c, bool ext, bool extended, const std::uint8_t *presence,
                     std::uint32_t noptional) noexcept {
    const std::uint32_t lead = ext ? 1u : 0u;
    const std::uint64_t total = static_cast<std::uint64_t>(noptional) + lead;
    const std::uint64_t n = (total + 7u) / 8u;
    if (!fits(c, n)) return Why::room;
    if (n == 0) return Why::none;
    if (n == 1) {
        // With a marker but no options `presence` may be null, so it is read only when there is an
        // option.
        const std::uint32_t bits = noptional != 0 ? presence[0] : 0u;
        // Extended with three options A0 gives 80 | 50 = D0; the mask for four bits then keeps the
        // high half of the octet.
        const std::uint32_t head = lead != 0 ? (extended ? 0x80u : 0u) | bits >> 1 : bits;
        c.put_octet(head & last_octet_mask(total));
        return Why::none;
    }
    store_preamble(c.cursor(), presence, bit_octets(noptional), static_cast<std::uint32_t>(n), lead, extended ? 1u : 0u,
                   total);
    advance(c, static_cast<std::uint32_t>(n));
    return Why::none;
}

// The inverse of put_preamble_any. The unused bits are tested before `presence` is written, so a
// malformed preamble leaves the caller's bits alone, and `extended` is false for an empty
// preamble.
Why get_preamble_any(OerIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional, bool &extended) noexcept {
    const std::uint32_t lead = ext ? 1u : 0u;
    const std::uint64_t total = static_cast<std::uint64_t>(noptional) + lead;
    const std::uint64_t n64 = (total + 7u) / 8u;
    if (!fits(c, n64)) return Why::room;
    extended = false;
    if (n64 == 0) return Why::none;
    const auto n = static_cast<std::uint32_t>(n64);
    const std::uint8_t *p = c.cursor();
    if ((p[n - 1] & static_cast<std::uint8_t>(~last_octet_mask(total))) != 0) return Why::malformed;
    extended = lead != 0 && (p[0] & 0x80u) != 0;
    if (n == 1) {
        // The shift pushes the extension bit out of the octet: D0 with three options gives back
        // A0. Without options `presence` is not touched and may be null.
        if (noptional != 0) presence[0] = static_cast<std::uint8_t>(lead != 0 ? p[0] << 1 : p[0]);
    } else {
        load_preamble(presence, p, bit_octets(noptional), n, lead);
    }
    advance(c, n);
    return Why::none;
}

Why put_extension_bitmap(OerOut &c, const std::uint8_t *present, std::uint32_t n) noexcept {
    // An empty bitmap is refused here because get_extension_bitmap treats one as malformed.
    if (n == 0) return Why::argument;
    if (!fits(c, bit_field_octets(n))) return Why::room;
    advance(c, store_bit_field(c.cursor(), present, n));
    return Why::none;
}

// Parses first, then refuses an empty bitmap as malformed and one larger than the caller's buffer
// as a constraint. `present`, the cursor and `n` change only after these tests, and f.octets moves
// the cursor over the whole field, not just its bits.
Why get_extension_bitmap(OerIn &c, std::uint8_t *present, std::uint32_t room_bits, std::uint32_t &n) noexcept {
    BitField f{};
    if (const Why w = parse_bit_field(c.cursor(), c.room(), f, c.lenient()); w != Why::none) return w;
    if (f.nbits == 0) return Why::malformed;
    if (f.nbits > room_bits) return Why::constraint;
    std::memmove(present, f.bits, bit_octets(f.nbits));
    advance(c, f.octets);
    n = f.nbits;
    return Why::none;
}

Why put_choice_tag(OerOut &c, std::uint32_t tag_class, std::uint32_t number) noexcept {
    if (tag_class > 3) return Why::argument;
    const std::uint32_t cls = tag_class << 6;
    // Six one bits, 63, mark the long form, so number 63 itself must already take it.
    if (number < 63) {
        if (!fits(c, 1)) return Why::room;
        c.put_octet(cls | number);
        return Why::none;
    }
    // One group per seven significant bits: 63 needs one, 200 has eight bits and needs two, and a
    // full 32-bit number needs five. Class 2 with number 200 is written BF 81 48.
    const std::uint32_t groups = (static_cast<std::uint32_t>(std::bit_width(number)) + 6u) / 7u;
    if (!fits(c, 1u + groups)) return Why::room;
    std::uint8_t *p = c.cursor();
    p[0] = static_cast<std::uint8_t>(cls | 0x3fu);
    for (std::uint32_t i = 0; i < groups; ++i) {
        const std::uint32_t shift = 7u * (groups - 1u - i);
        p[1 + i] = static_cast<std::uint8_t>(((number >> shift) & 0x7fu) | (i + 1 < groups ? 0x80u : 0u));
    }
    advance(c, 1u + groups);
    return Why::none;
}

// Accepts one form per tag, the one put_choice_tag writes. The outputs and the cursor are set only
// after the whole tag has passed.
Why get_choice_tag(OerIn &c, std::uint32_t &tag_class, std::uint32_t &number) noexcept {
    const std::uint32_t avail = c.room();
    if (avail == 0) return Why::room;
    const std::uint8_t *p = c.cursor();
    std::uint32_t num = p[0] & 0x3fu;
    std::uint32_t n = 1;
    if (num == 63) {
        if (avail < 2) return Why::room;
        // A first group of 80 is a leading zero group that adds nothing to the number, so the tag
        // is not in its shortest form.
        if (p[1] == 0x80) return Why::malformed;
        num = 0;
        for (;;) {
            if (n >= avail) return Why::room;
            // Tested before the shift: a number with any bit at 25 or above would lose it when
            // moved up by seven. Numbers up to 0xffffffff still pass.
            if ((num >> 25) != 0) return Why::constraint;
            const std::uint8_t g = p[n++];
            num = (num << 7) | (g & 0x7fu);
            if ((g & 0x80u) == 0) break;
        }
        // A number below 63 belongs in the first octet, so its long form is refused.
        if (num < 63) return Why::malformed;
    }
    tag_class = p[0] >> 6;
    number = num;
    advance(c, n);
    return Why::none;
}

Why put_open_octets(OerOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept {
    // The sum is taken in 64 bits; in 32 bits a length near the maximum would wrap and seem to
    // fit.
    if (!fits(c, static_cast<std::uint64_t>(length_octets(len)) + len)) return Why::room;
    std::uint8_t *p = c.cursor();
    const std::uint32_t head = store_length(p, len);
    if (len != 0) std::memmove(p + head, octets, len);
    advance(c, head + len);
    return Why::none;
}

// Wraps what has been written to `inner` so far. A stream already in error is refused, so a
// partial encoding is not sent as a whole one.
Why put_open_type(OerOut &c, const ASN1_Stream &inner) noexcept {
    if (inner.error != 0) return Why::argument;
    // A partly filled last octet counts in full: two whole octets and three more bits make a
    // length of 3.
    const std::uintptr_t len = kernel::cursor_offset(inner) + (inner.bit != 0 ? 1u : 0u);
    if (len > kernel::bound_octets(inner.max)) return Why::argument;
    return put_open_octets(c, inner.buf, static_cast<std::uint32_t>(len));
}

// `content` points into the input and nothing is copied, so it is valid only as long as that
// buffer is.
Why get_open_type(OerIn &c, const std::uint8_t *&content, std::uint32_t &len) noexcept {
    const std::uint32_t avail = c.room();
    std::uint32_t n = 0, head = 0;
    if (const Why w = parse_length(c.cursor(), avail, n, head, c.lenient()); w != Why::none) return w;
    // Compared by subtraction, since head + n could wrap for a large length read from the input.
    if (n > avail - head) return Why::room;
    content = c.cursor() + head;
    len = n;
    advance(c, head + n);
    return Why::none;
}

}  // namespace asn1::oer_rules

namespace rules = asn1::oer_rules;
using asn1::kernel::OerIn;
using asn1::kernel::OerOut;
using asn1::kernel::Why;
using rules::c_read;
using rules::c_write;
using rules::tell;
using rules::usable;

extern "C" {

// ---- preamble (X.696 16.2, 18) ----
ASN1_Refusal oer_put_preamble(ASN1_Stream *s, uint32_t ext, uint32_t extended, const uint8_t *presence,
                              uint32_t noptional) {
    if (presence == nullptr && noptional != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_preamble(c, ext != 0, extended != 0, presence, noptional); });
}
uint32_t oer_get_preamble(ASN1_Stream *s, uint32_t ext, uint8_t *presence, uint32_t noptional, ASN1_Refusal *why) {
    if (presence == nullptr && noptional != 0) {
        tell(why, Why::argument);
        return 0;
    }
    bool extended = false;
    // A result of 0 means either not extended or refused; `why` is there to tell them apart.
    // c_read must stand first, as it is what fills `extended`.
    return c_read(s, why, [&](OerIn &c) { return rules::get_preamble(c, ext != 0, presence, noptional, extended); }) &&
                   extended
               ? 1u
               : 0u;
}

// ---- extension-addition bitmap (X.696 16.4) ----
ASN1_Refusal oer_put_extension_bitmap(ASN1_Stream *s, const uint8_t *present, uint32_t n) {
    if (present == nullptr && n != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_extension_bitmap(c, present, n); });
}
uint32_t oer_get_extension_bitmap(ASN1_Stream *s, uint8_t *present, uint32_t room_bits, ASN1_Refusal *why) {
    // A null `present` with no room is let through: the rule then refuses a bitmap of any size
    // before it copies.
    if (present == nullptr && room_bits != 0) {
        tell(why, Why::argument);
        return 0;
    }
    uint32_t n = 0;
    // A bitmap that is read has at least one bit, so here 0 always means refused.
    return c_read(s, why, [&](OerIn &c) { return rules::get_extension_bitmap(c, present, room_bits, n); }) ? n : 0;
}

// ---- CHOICE tag (X.696 8.7, 20) ----
ASN1_Refusal oer_put_choice_tag(ASN1_Stream *s, uint32_t tag_class, uint32_t number) {
    return c_write(s, [&](OerOut &c) { return rules::put_choice_tag(c, tag_class, number); });
}
uint32_t oer_get_choice_tag(ASN1_Stream *s, uint32_t *tag_class, ASN1_Refusal *why) {
    uint32_t cls = 0, number = 0;
    // Number 0 is a valid tag number, so the result alone does not show a refusal. `tag_class` is
    // left as it was when the read fails.
    if (!c_read(s, why, [&](OerIn &c) { return rules::get_choice_tag(c, cls, number); })) return 0;
    if (tag_class != nullptr) *tag_class = cls;
    return number;
}

// ---- open types (X.696 30) ----
ASN1_Refusal oer_put_open_octets(ASN1_Stream *s, const uint8_t *octets, uint32_t len) {
    if (octets == nullptr && len != 0) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_open_octets(c, octets, len); });
}
ASN1_Refusal oer_put_open_type(ASN1_Stream *s, const ASN1_Stream *inner) {
    // The cursor is needed as well as the buffer, since the length is measured from one to the
    // other.
    if (inner == nullptr || inner->buf == nullptr || inner->ptr == nullptr) return ASN1_ARGUMENT;
    return c_write(s, [&](OerOut &c) { return rules::put_open_type(c, *inner); });
}
uint32_t oer_get_open_type(ASN1_Stream *s, ASN1_Stream *inner, uint32_t *length, ASN1_Refusal *why) {
    const uint8_t *content = nullptr;
    uint32_t len = 0;
    if (!c_read(s, why, [&](OerIn &c) { return rules::get_open_type(c, content, len); })) return 0;
    // The caller's record is replaced as a whole, and only on success. An empty open type also
    // returns 0, so use `why` to recognise a refusal.
    if (inner != nullptr) *inner = rules::open_view(content, len);
    if (length != nullptr) *length = len;
    return len;
}

}  // extern "C"
