// uper_rules.cpp - the composite UPER rules compiled once (declared in uper_rules.hpp): the C
// functions call these. They are the rules of uper_rules_inline.hpp, here with one copy of
// the field and octet-run transfers for all of them.
#define LIBASN1_UPER_RULES_NS lib
// Has to stand before the include: a macro acts only on the text after it, and here it goes with
// the namespace name set above, under which the rules are reached below as lib::, while the files
// that include the same header without these lines reach them as inl::.
#define LIBASN1_UPER_RULES_OUTLINED 1
#include "uper_rules_inline.hpp"

namespace asn1::uper_rules {

namespace lib {

// Kept out of line so that the field transfer is not expanded again at each call. The Why goes
// back unchanged, so a refusal reaches the calling rule as put_field gave it.
[[gnu::noinline]] Why out_field(UperOut &c, std::uint64_t v, std::uint32_t n) noexcept { return put_field(c, v, n); }
// The value comes back through v and the return is only the verdict, so a caller has to test the
// Why before it uses v.
[[gnu::noinline]] Why in_field(UperIn &c, std::uint32_t n, std::uint64_t &v) noexcept { return get_field(c, n, v); }
[[gnu::noinline]] Why out_run(UperOut &c, const std::uint8_t *src, std::uint32_t n) noexcept {
    return put_run(c, src, n);
}
// The read counterpart of out_run. The count comes back through got, apart from the Why.
[[gnu::noinline]] Why in_run(UperIn &c, std::uint8_t *dst, std::uint32_t n, std::uint32_t &got) noexcept {
    return get_run(c, dst, n, got);
}

}  // namespace lib

// The lib:: is needed here and in the forwarders below: an unqualified put_semi_uint would find
// this very function, with the same parameter types, and call itself without end.
Why put_semi_uint(UperOut &c, std::uint64_t v, std::uint64_t lb) noexcept { return lib::put_semi_uint(c, v, lb); }

// v and lb have the same type, so exchanged arguments would compile without a word.
Why put_semi_int(UperOut &c, std::int64_t v, std::int64_t lb) noexcept { return lib::put_semi_int(c, v, lb); }

Why get_semi_uint(UperIn &c, std::uint64_t lb, std::uint64_t &v) noexcept { return lib::get_semi_uint(c, lb, v); }

Why get_semi_int(UperIn &c, std::int64_t lb, std::int64_t &v) noexcept { return lib::get_semi_int(c, lb, v); }

Why put_unconstrained_int(UperOut &c, std::int64_t v) noexcept { return lib::put_unconstrained_int(c, v); }

Why get_unconstrained_int(UperIn &c, std::int64_t &v) noexcept { return lib::get_unconstrained_int(c, v); }

// The value stands before the bounds here and after them in get_int_ext, where it is the result.
// All three are 64-bit signed numbers, so the compiler does not catch a wrong order.
Why put_int_ext(UperOut &c, std::int64_t v, std::int64_t lb, std::int64_t ub) noexcept {
    return lib::put_int_ext(c, v, lb, ub);
}

Why get_int_ext(UperIn &c, std::int64_t lb, std::int64_t ub, std::int64_t &v) noexcept {
    return lib::get_int_ext(c, lb, ub, v);
}

Why put_small_number(UperOut &c, std::uint64_t v) noexcept { return lib::put_small_number(c, v); }

Why get_small_number(UperIn &c, std::uint64_t &v) noexcept { return lib::get_small_number(c, v); }

Why put_index(UperOut &c, std::uint32_t index, std::uint32_t nroot, bool ext, std::uint32_t nknown) noexcept {
    return lib::put_index(c, index, nroot, ext, nknown);
}

// unknown is reported apart from the Why, so a caller has to look at both before it uses index.
Why get_index(UperIn &c, std::uint32_t nroot, bool ext, std::uint32_t nknown, std::uint32_t &index,
              bool &unknown) noexcept {
    return lib::get_index(c, nroot, ext, nknown, index, unknown);
}

// remaining is passed by value and is not reduced for the caller: one that writes several parts
// has to take units off its own count between calls.
Why put_length_part(UperOut &c, std::uint32_t remaining, std::uint32_t &units) noexcept {
    return lib::put_length_part(c, remaining, units);
}

// The reader does not know the total beforehand, so more tells it whether to go on, where the
// writer has its own remaining count.
Why get_length_part(UperIn &c, std::uint32_t &units, bool &more) noexcept {
    return lib::get_length_part(c, units, more);
}

Why put_count(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext, std::uint32_t &part,
              bool &more) noexcept {
    return lib::put_count(c, n, lb, ub, ext, part, more);
}

// Without the more of put_count, a caller can learn only from the Why that the count did not go
// out as one part.
Why put_count_whole(UperOut &c, std::uint32_t n, std::uint32_t lb, std::uint32_t ub, bool ext,
                    std::uint32_t &part) noexcept {
    return lib::put_count_whole(c, n, lb, ub, ext, part);
}

Why get_count(UperIn &c, std::uint32_t lb, std::uint32_t ub, bool ext, std::uint32_t &count, bool &more) noexcept {
    return lib::get_count(c, lb, ub, ext, count, more);
}

Why put_bit_string(UperOut &c, const std::uint8_t *bits, std::uint32_t nbits, std::uint32_t lb, std::uint32_t ub,
                   bool ext) noexcept {
    return lib::put_bit_string(c, bits, nbits, lb, ub, ext);
}

Why get_bit_string(UperIn &c, std::uint8_t *bits, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool ext,
                   std::uint32_t &nbits) noexcept {
    return lib::get_bit_string(c, bits, room, lb, ub, ext, nbits);
}

Why put_octet_string(UperOut &c, const std::uint8_t *octets, std::uint32_t len, std::uint32_t lb, std::uint32_t ub,
                     bool ext) noexcept {
    return lib::put_octet_string(c, octets, len, lb, ub, ext);
}

// room is the caller's statement of how much the destination holds, since a bare pointer carries
// no size.
Why get_octet_string(UperIn &c, std::uint8_t *octets, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool ext,
                     std::uint32_t &len) noexcept {
    return lib::get_octet_string(c, octets, room, lb, ub, ext, len);
}

// chars is untyped, so nothing here checks that the caller's elements have the width the alphabet
// calls for.
Why put_chars(UperOut &c, const ASN1_Alphabet &a, const void *chars, std::uint32_t len, std::uint32_t lb,
              std::uint32_t ub, bool ext) noexcept {
    return lib::put_chars(c, a, chars, len, lb, ub, ext);
}

Why get_chars(UperIn &c, const ASN1_Alphabet &a, void *chars, std::uint32_t room, std::uint32_t lb, std::uint32_t ub,
              bool ext, std::uint32_t &len) noexcept {
    return lib::get_chars(c, a, chars, room, lb, ub, ext, len);
}

// The alphabet is a template argument and travels as the type Known<A>, so it is fixed at compile
// time rather than read through a reference as in get_chars. The body is defined only in this
// source file, so other files can link only to the instantiations named at its end.
template <const ASN1_Alphabet &A>
Why get_known_chars(UperIn &c, void *chars, std::uint32_t room, std::uint32_t lb, std::uint32_t ub, bool ext,
                    std::uint32_t &len) noexcept {
    return lib::get_chars_on(c, Known<A>{}, chars, room, lb, ub, ext, len);
}

Why put_utf8_string(UperOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept {
    return lib::put_utf8_string(c, octets, len);
}

Why get_utf8_string(UperIn &c, std::uint8_t *octets, std::uint32_t room, std::uint32_t &len) noexcept {
    return lib::get_utf8_string(c, octets, room, len);
}

// ext and extended are neighbouring bools, so exchanging them compiles too.
Why put_preamble(UperOut &c, bool ext, bool extended, const std::uint8_t *presence, std::uint32_t noptional) noexcept {
    return lib::put_preamble(c, ext, extended, presence, noptional);
}

Why get_preamble(UperIn &c, bool ext, std::uint8_t *presence, std::uint32_t noptional, bool &extended) noexcept {
    return lib::get_preamble(c, ext, presence, noptional, extended);
}

Why put_extension_bitmap(UperOut &c, const std::uint8_t *present, std::uint32_t n) noexcept {
    return lib::put_extension_bitmap(c, present, n);
}

// n is a result here, whereas get_preamble is told its noptional, so room has to state the limit
// of present.
Why get_extension_bitmap(UperIn &c, std::uint8_t *present, std::uint32_t room, std::uint32_t &n) noexcept {
    return lib::get_extension_bitmap(c, present, room, n);
}

Why complete_encoding(UperOut &c, std::uint32_t &octets) noexcept { return lib::complete_encoding(c, octets); }

Why put_open_type(UperOut &c, const ASN1_Stream &in) noexcept { return lib::put_open_type(c, in); }

Why put_open_octets(UperOut &c, const std::uint8_t *octets, std::uint32_t len) noexcept {
    return lib::put_open_octets(c, octets, len);
}

// No destination is passed: the content is handed back as a place, an octet pointer with a bit
// offset, because it need not start on an octet boundary. The place is good only while the memory
// behind it lives.
Why get_open_type(UperIn &c, std::uint32_t &len, const std::uint8_t *&start, std::uint32_t &start_bit) noexcept {
    return lib::get_open_type(c, len, start, start_bit);
}

Why get_end(UperIn &c) noexcept { return lib::get_end(c); }

// Gives other files a definition to link to. A further alphabet needs its own line here, after the
// template's definition, or its callers fail at link time.
template Why get_known_chars<alpha::ia5>(UperIn &, void *, std::uint32_t, std::uint32_t, std::uint32_t, bool,
                                         std::uint32_t &) noexcept;

}  // namespace asn1::uper_rules
