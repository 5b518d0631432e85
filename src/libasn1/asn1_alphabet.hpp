// asn1_alphabet.hpp - the alphabet record of asn1_alphabet.h for the codecs' own use:
// the known-multiplier alphabets as constants, and the three operations every character
// string needs (is a code a character, the UPER value of a character, the character of a
// UPER value) inline. A range is arithmetic; a list is a binary search over its codes.
#ifndef LIBASN1_ASN1_ALPHABET_HPP
#define LIBASN1_ASN1_ALPHABET_HPP

#include <cstdint>
#include <cstring>

#include "asn1_alphabet.h"

namespace asn1::alpha {

// Smallest b with 2^b >= n (0 for n = 1).
constexpr std::uint8_t bits_for(std::uint64_t n) noexcept {
    std::uint8_t b = 0;
    while ((std::uint64_t{1} << b) < n) ++b;
    return b;
}

// UPER writes the index when the largest code does not fit b bits.
constexpr std::uint8_t indexed_for(std::uint32_t hi, std::uint8_t b) noexcept {
    return hi > (std::uint64_t{1} << b) - 1 ? 1 : 0;
}

constexpr ASN1_Alphabet range(std::uint32_t lo, std::uint32_t hi, std::uint8_t width) noexcept {
    const std::uint64_t n = std::uint64_t{hi} - lo + 1;
    const std::uint8_t b = bits_for(n);
    return ASN1_Alphabet{n, nullptr, lo, hi, width, b, indexed_for(hi, b)};
}

// `codes` sorted ascending, without repeats, n >= 1 (the caller has checked).
constexpr ASN1_Alphabet list(const std::uint32_t *codes, std::uint32_t n, std::uint8_t width) noexcept {
    const std::uint8_t b = bits_for(n);
    return ASN1_Alphabet{n, codes, codes[0], codes[n - 1], width, b, indexed_for(codes[n - 1], b)};
}

inline constexpr std::uint32_t numeric_codes[] = {' ', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};

inline constexpr std::uint32_t printable_codes[] = {
    ' ', '\'', '(', ')', '+', ',', '-', '.', '/', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    ':', '=',  '?', 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
    'Q', 'R',  'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i',
    'j', 'k',  'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z'};

inline constexpr ASN1_Alphabet ia5 = range(0, 127, 1);
inline constexpr ASN1_Alphabet visible = range(32, 126, 1);
inline constexpr ASN1_Alphabet numeric = list(numeric_codes, 11, 1);
inline constexpr ASN1_Alphabet printable = list(printable_codes, 74, 1);
inline constexpr ASN1_Alphabet bmp = range(0, 0xffff, 2);
inline constexpr ASN1_Alphabet universal = range(0, 0xffffffff, 4);

// Position of `code` in a list alphabet, or -1.
constexpr std::int64_t find(const ASN1_Alphabet &a, std::uint32_t code) noexcept {
    std::uint64_t lo = 0, hi = a.count;  // search [lo, hi)
    while (lo < hi) {
        const std::uint64_t mid = lo + (hi - lo) / 2;
        const std::uint32_t c = a.codes[mid];
        if (c == code) return static_cast<std::int64_t>(mid);
        if (c < code)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

constexpr bool contains(const ASN1_Alphabet &a, std::uint32_t code) noexcept {
    if (code < a.lo || code > a.hi) return false;
    return a.codes == nullptr || find(a, code) >= 0;
}

// The UPER value of character `code`: the code itself, or its index; -1 outside `a`.
constexpr std::int64_t unit(const ASN1_Alphabet &a, std::uint32_t code) noexcept {
    if (code < a.lo || code > a.hi) return -1;
    if (a.codes == nullptr) return a.indexed != 0 ? std::int64_t{code} - a.lo : std::int64_t{code};
    const std::int64_t i = find(a, code);
    return i < 0 || a.indexed != 0 ? i : std::int64_t{code};
}

// The character whose UPER value is `u`, or -1 when none has it.
constexpr std::int64_t code_of(const ASN1_Alphabet &a, std::uint32_t u) noexcept {
    if (a.indexed == 0) return contains(a, u) ? std::int64_t{u} : -1;
    if (u >= a.count) return -1;
    return a.codes == nullptr ? std::int64_t{a.lo} + u : std::int64_t{a.codes[u]};
}

// Character `i` of a string of `width`-octet characters in memory.
inline std::uint32_t char_at(const void *chars, std::uint8_t width, std::uint32_t i) noexcept {
    const auto *p = static_cast<const unsigned char *>(chars);
    if (width == 1) return p[i];
    if (width == 2) {
        std::uint16_t v;
        std::memcpy(&v, p + 2 * static_cast<std::size_t>(i), 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p + 4 * static_cast<std::size_t>(i), 4);
    return v;
}

// Index of the first of `n` characters outside `a`, or n when all are in it.
inline std::uint32_t first_outside(const ASN1_Alphabet &a, const void *chars, std::uint32_t n) noexcept {
    for (std::uint32_t i = 0; i < n; ++i)
        if (!contains(a, char_at(chars, a.width, i))) return i;
    return n;
}

}  // namespace asn1::alpha

#endif  // LIBASN1_ASN1_ALPHABET_HPP
