// inline_state.h - runs one sequence of operations twice, through the C functions on an
// ASN1_Stream and through the members of a C++ Writer or Reader, and compares the two
// after every step. Shared by tests/test_inline_state.cpp and fuzz/fuzz_inline_state.cpp;
// no test framework code here.
//
// Compared after binding and after each step: every octet of the buffer (the span and
// guard octets on both sides of it), the record (`buf`, `ptr` and `bit`, `consumed`,
// `max`, `error`, `align`, `alloc`), what the members report of it (ok, bits, bound, size,
// written, remaining, at_end), the result of the step, its destination octets (with guard
// octets), the records it updates and the reading view of an open type. Each operation's
// C side is the C function its member mirrors, plus what the member promises on top of
// it (a source span shorter than its count is refused, a whole count that needs fragments
// is refused, a skip past the span is refused); a step can also run that C side on the
// record from native(), fresh or kept from an earlier step, in the C++ run. No divergence
// is accepted.
#ifndef LIBASN1_TESTS_INLINE_STATE_H
#define LIBASN1_TESTS_INLINE_STATE_H

#include <libasn1/asn1.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace inline_state {

using Bytes = std::vector<std::uint8_t>;

// How the C++ run makes a step: through the member, or through the step's C function on
// the record native() returns now, or on the one a native() of an earlier step returned.
enum class Via : std::uint8_t { member, native, kept };

// Operations; each class runs those it has (the others are skipped in both runs). mark
// and rewind take a copy of the stream (C: the record, C++: the object) and go back to it.
enum class Code : std::uint8_t {
    // Handled by `run` itself, not by the classes' `c` and `cpp`. A mark saves the C record and a
    // copy of the C++ object, but not the octets of either buffer.
    mark,
    // Goes back to the last mark, or to the binding when there was none. Octets written since then
    // stay in both buffers, so a writer goes on over its own earlier output.
    rewind,
    // both directions, named after the writer
    field,          // put_bits / put_value(a, n); get_bits / get_value(n)
    // UPER reader only; the three other classes return false for it, so the step is skipped there.
    field_rev,      // get_bits_reverse(n)
    // A writer takes its count from the size of `data`, a reader from `n`, which is also the size
    // of the destination room.
    run,            // put_bytes / put_data(data); get_bytes / get_data(n octets)
    // A reader starts its length argument from `a`, so a call that leaves the argument alone gives
    // `a` back on both sides.
    length,         // OER put_length(a); get_length
    // The record comes from `ext_of`: `a` is its value and `b` packs options, ellipses and length.
    extension,      // put_extension(ext); get_extension(ext, n, f)
    ext_length,     // get_ext_length(ext)
    // The count to skip is the length packed into bits 16 to 31 of `b`. The result is that length,
    // or 0 when the skip is refused.
    ext_skip,       // get_ext_skip(ext)
    octet_stream,   // put_octet_string(data, min b, max c); get_octet_string(n octets, min b, max c)
    // A writer cuts `n` to the 16 bits of the record's `max`, the same way on both sides: 65537
    // becomes 1.
    bitstream,      // put_bitstream({a, n}); get_bitstream(bs, n)
    int_,           // (a, b, c) as signed
    uint_,          // (a, b, c)
    semi_int,       // (a, b)
    semi_uint,      // (a, b)
    unconstrained,  // (a)
    int_ext,        // (a, b, c)
    small,          // UPER (a)
    boolean,        // (a != 0)
    enumerated,     // UPER (index a, nroot b, ext f); OER (value a)
    // The second result differs by codec: for the UPER reader it is the `more` flag as 0 or 1, for
    // the OER reader the length argument, which starts as `a`.
    length_part,    // UPER put_length_part(a) / get_length_part; OER length determinant
    // A writer needs ceil(n / 8) octets of `data` and is refused with fewer. A reader's room
    // counts octets, so the C call gets a capacity of 8 x n bits.
    bit_string,     // (data, nbits n, z); get (room n octets, z)
    octet_string,   // (data, z); get (room n, z)
    ia5,
    visible,
    numeric,
    utf8,
    // `c` counts the presence octets offered to a reader and `n` the bits wanted. With n = 9 two
    // octets are needed, so c = 1 is a refusal.
    preamble,     // (ext f, extended g, data, noptional n); get (ext f, presence room c octets, n)
    ext_bitmap,   // (data, n); get (room n octets)
    count,        // UPER put_count(a, z, more) / get_count(z, more); OER put_count(a) / get_count
    count_whole,  // UPER put_count(a, z) / get_count(z)
    choice,       // UPER index (a, nroot b, ext f); OER tag (class a, number b)
    open_type,    // put_open_type(inner of n octets: data, then a field (a, c)); get_open_type, then
                  // a field of c % 65 bits read through the view
    open_octets,  // put_open_octets(data)
    // Handled by the UPER writer only. It changes the stream like other steps, and steps may
    // follow it.
    complete,     // UPER complete()
    skip,         // readers: skip(n)
    // (after the others, so that the fuzz corpus keeps its meaning)
    printable,  // OER (data, z); get (room n, z)
    // The C functions take 16-bit integers and the members `char16_t`, so each side copies `data`
    // into characters of its own type. An odd last octet is dropped.
    bmp,        // OER (data as 2-octet characters, z); get (room n characters, z)
    // Works as `bmp` with 32-bit characters: 11 octets of `data` make 2 characters, and the 3
    // octets left over are not written.
    universal,  // OER (data as 4-octet characters, z); get (room n characters, z)
    // Its alphabets are those of `from_alphabet`, a different table from the one `alpha` uses, so
    // the same `b` selects different alphabets for the two codes.
    alphabet,   // OER chars on a FROM alphabet (o.b picks it, see from_alphabet), as bmp
    alpha,      // UPER string on alphabet b % kAlphabets (alphabet()): (data: characters, z);
                // get (room n characters, z)
    codes
};

// The table is indexed by the enum's value, so a new code needs its name at the same position. A
// value outside the enum gives "?" instead of a read past the table.
inline const char *name(Code c) {
    static const char *const names[] = {
        "mark",       "rewind",        "field",        "field_rev", "run",       "length",      "extension",
        "ext_length", "ext_skip",      "octet_stream", "bitstream", "int",       "uint",        "semi_int",
        "semi_uint",  "unconstrained", "int_ext",      "small",     "boolean",   "enumerated",  "length_part",
        "bit_string", "octet_string",  "ia5",          "visible",   "numeric",   "utf8",        "preamble",
        "ext_bitmap", "count",         "count_whole",  "choice",    "open_type", "open_octets", "complete",
        "skip",       "printable",     "bmp",          "universal", "alphabet",  "alpha"};
    // This catches a missing or surplus name at compile time, but not two names in the wrong
    // order: it compares only the number of entries with `codes`, which therefore has to stay the
    // last enumerator.
    static_assert(sizeof names / sizeof names[0] == static_cast<std::size_t>(Code::codes));
    return static_cast<std::size_t>(c) < static_cast<std::size_t>(Code::codes) ? names[static_cast<std::size_t>(c)]
                                                                               : "?";
}

// One step and its arguments (what each code takes is listed at the enum).
struct Op {
    // A default step is a `mark`, which moves neither stream.
    Code code = Code::mark;
    // Kept at 64 bits and narrowed at the call where a parameter is smaller. Both sides have to
    // narrow in the same way, or the difference found would be one of this harness and not of the
    // library.
    std::uint64_t a = 0, b = 0, c = 0;
    // A count whose unit depends on the code: bits for fields, octets or characters for
    // destinations, octets of the inner buffer for an open type. It also sizes allocations, so the
    // maker of the steps has to keep it reasonable.
    std::uint32_t n = 0;
    // The C side passes `lb`, `ub` and `ext` as separate arguments, with `ext` turned into 0 or 1;
    // the members take the whole object.
    asn1::Size z{};
    // Usually `f` is the extensibility flag of the type, and `g` is the extension bit that a
    // preamble writer sends.
    bool f = false, g = false;
    // The source octets of writers. Readers ignore it, since their message is the content of the
    // `Setup`.
    Bytes data;
    // Matters for the C++ run only; the C run makes the step in the same way for each value.
    // `mark` and `rewind` do not look at it.
    Via via = Via::member;
};

// Besides catching writes outside the span, the size matters for alignment: as a multiple of 4 it
// leaves the room behind it as aligned as the vector's own block, which readers of 2-octet and
// 4-octet characters rely on when the room is cast to their type.
inline constexpr std::size_t kGuard = 16;  // guard octets on each side of every buffer
// Surrounds the span in both runs. The whole buffers are compared, so an octet changed here by one
// run alone is reported as lying outside the span.
inline constexpr std::uint8_t kGuardFill = 0xa5;
// Fills a destination, guards included, before the read. Octets that a reader leaves alone keep
// this value on both sides, so a partial write made by one side only shows up in the comparison.
inline constexpr std::uint8_t kDestFill = 0x5c;

// What a step gives back.
struct Out {
    // The result of the step, widened to 64 bits. Signed results are cast and boolean ones become
    // 0 or 1, so that one comparison does for each type. It stays 0 for steps that return nothing.
    std::uint64_t ret = 0;
    // Flags are stored as 0 or 1, because the C functions give an integer and the members a
    // `bool`; without this two equal answers could compare as different.
    std::uint32_t aux = 0;  // `more`, a length, a tag class
    // Stays empty for steps without a destination, and the two empty vectors then compare equal.
    Bytes dest;             // kGuard + room + kGuard octets
    // The step works on this copy and not on the `Op`, which both runs share; an update made by
    // the first run would otherwise be the input of the second.
    ASN1_Extension ext{};
    ASN1_BitStream bs{};
    // Says that `inner` and `probe` hold something. Without it their comparison is left out.
    bool has_inner = false;
    // Zero at the start, so its `buf` is null until a call sets it. The OER reader uses this to
    // tell a refused open type from an empty one.
    ASN1_Stream inner{};  // the reading view of an open type, after its probe read
    // What the probe read returned. Comparing it shows that the two views deliver the same octets,
    // which equal offsets alone would not.
    std::uint64_t probe = 0;

    // Makes a fresh destination of n octets between two guards and returns its first octet. For n
    // = 4 the vector has 36 octets and the room is at indexes 16 to 19. The pointer holds until
    // the next call, which may reallocate. With n = 0 the result still points between the guards
    // and is not null.
    std::uint8_t *room(std::size_t n) {
        dest.assign(2 * kGuard + n, kDestFill);
        return dest.data() + kGuard;
    }
};

// Saturates where a plain cast would wrap: a size of 2^32 + 1 would turn into a count of 1, and
// the C side would then write something the member was never asked for.
inline std::uint32_t count32(std::size_t n) { return n > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(n); }
// The conversion keeps the bit pattern, so an `Op` can carry negative values in its unsigned
// fields: 0xffffffffffffffff is -1.
inline std::int64_t s64(std::uint64_t v) { return static_cast<std::int64_t>(v); }
// A view and not a copy: it points into the step's `data` and is valid as long as the `Op` is left
// unchanged.
inline std::string_view chars(const Op &o) { return {reinterpret_cast<const char *>(o.data.data()), o.data.size()}; }
// The alphabets of Code::alpha: the types' own and FROM on them (index and code forms).
inline constexpr std::size_t kAlphabets = 6;
// Entries 0 to 2 are the library's own alphabets, which the `alpha` steps reach through the
// functions named after their types. Entries 3 to 5 are restricted ones and go through the general
// `put_chars` and `get_chars`. The order is part of the contract with those steps, which branch on
// b % kAlphabets.
inline const ASN1_Alphabet &alphabet(std::uint64_t b) {
    // The character lists are static like the table, so that they live as long as the alphabets
    // made from them.
    static const std::uint32_t upper[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                          'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
    static const std::uint32_t digits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The values are in ascending order but not contiguous, unlike the two lists above, which
    // gives the restricted alphabets a case that is not a plain range.
    static const std::uint32_t sparse[] = {' ', 'a', 0x3b1, 0x4e00};  // BMP: a list, by index
    // Built once on first use by the lambda. The references handed out later stay valid until the
    // program ends.
    static const std::array<ASN1_Alphabet, kAlphabets> table = [] {
        // Three initialisers for six elements: the rest start as zero and are filled by the calls
        // below, so `kAlphabets` and these calls have to change together.
        std::array<ASN1_Alphabet, kAlphabets> t{asn1_alphabet_printable, asn1_alphabet_bmp, asn1_alphabet_universal};
        (void)asn1_alphabet_from(&t[3], &asn1_alphabet_ia5, upper, 26);
        (void)asn1_alphabet_from(&t[4], &asn1_alphabet_bmp, sparse, 4);
        (void)asn1_alphabet_from(&t[5], &asn1_alphabet_universal, digits, 10);
        return t;
    }();
    // Any `b` selects an entry: 9 gives 9 % 6 = 3, IA5String restricted to A to Z.
    return table[b % kAlphabets];
}
// The characters of an alpha write: data holds them in native order, width octets each.
template <class Ch>
inline std::basic_string<Ch> chars_of(const Op &o) {
    // The division drops an incomplete last character: 7 octets make three 2-octet characters. The
    // string owns aligned storage, whereas reading the octets in place would go through a pointer
    // of the wrong type.
    std::basic_string<Ch> t(o.data.size() / sizeof(Ch), Ch{});
    // An empty vector may have a null `data()`, and `memcpy` must not be given a null pointer even
    // for 0 octets.
    if (!t.empty()) std::memcpy(t.data(), o.data.data(), t.size() * sizeof(Ch));
    return t;
}
// Unpacks `b`: bits 0 to 7 are the options, bit 8 the ellipses flag and bits 16 to 31 the length;
// bits 9 to 15 have no effect. For example b = 0x00050103 gives options 3, ellipses 1 and length
// 5. Both sides start from this record, for readers too, so fields that a call leaves alone also
// compare equal.
inline ASN1_Extension ext_of(const Op &o) {
    ASN1_Extension e{};
    e.value = o.a;
    e.options = static_cast<std::uint8_t>(o.b);
    e.ellipses = static_cast<std::uint8_t>((o.b >> 8) & 1u);
    e.length = static_cast<std::uint16_t>(o.b >> 16);
    return e;
}
// The characters of `data` as `width`-octet characters in native order (the octets past the
// last whole character dropped), in an aligned string.
template <class Char>
std::basic_string<Char> wide_of(const Bytes &data) {
    // The size is in characters, not octets: 10 octets make two 4-octet characters. Both sides
    // drop the same tail, so the C and the C++ call see equal counts.
    std::basic_string<Char> w(data.size() / sizeof(Char), Char{});
    // Skipped for an empty string, since `data()` of the empty source may be null.
    if (!w.empty()) std::memcpy(w.data(), data.data(), w.size() * sizeof(Char));
    return w;
}
// The FROM alphabets of the `alphabet` steps: IA5String (FROM ("A".."Z")), NumericString
// (FROM ("0".."3")), PrintableString (FROM ("0".."9" | "A".."F")), BMPString (FROM
// (" ".."~")), UniversalString (FROM ("A" | U+1F600)).
inline const ASN1_Alphabet &from_alphabet(std::uint64_t k) {
    // Static, as are the lists below, so that the alphabets built from them cannot outlive their
    // characters.
    static const std::uint32_t upper[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                          'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
    static const std::uint32_t quad[] = {'0', '1', '2', '3'};
    static const std::uint32_t hexd[] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                         '8', '9', 'A', 'B', 'C', 'D', 'E', 'F'};
    static const std::uint32_t pair[] = {'A', 0x1F600};
    // Has to stand before `all`, whose initialiser reads its pointer and size. The range 0x20 to
    // 0x7e includes both ends and gives 95 characters.
    static const std::vector<std::uint32_t> ascii = [] {
        std::vector<std::uint32_t> v;
        for (std::uint32_t c = 0x20; c <= 0x7e; ++c) v.push_back(c);
        return v;
    }();
    // Mixes widths on purpose of coverage: entries 0 to 2 restrict one-octet types, entry 3 a
    // 2-octet type and entry 4 a 4-octet type. The `alphabet` steps choose the character type from
    // the entry's `width`, not from its index.
    static const std::vector<ASN1_Alphabet> all = [] {
        std::vector<ASN1_Alphabet> v(5);
        asn1_alphabet_from(&v[0], &asn1_alphabet_ia5, upper, 26);
        asn1_alphabet_from(&v[1], &asn1_alphabet_numeric, quad, 4);
        asn1_alphabet_from(&v[2], &asn1_alphabet_printable, hexd, 16);
        asn1_alphabet_from(&v[3], &asn1_alphabet_bmp, ascii.data(), static_cast<std::uint32_t>(ascii.size()));
        asn1_alphabet_from(&v[4], &asn1_alphabet_universal, pair, 2);
        return v;
    }();
    // The divisor follows the vector's size, so an added alphabet is picked up here, but it also
    // changes which alphabet an existing `b` selects: 7 is entry 2 with five entries and entry 1
    // with six.
    return all[k % all.size()];
}

// Octets that hold `bits` bits.
inline std::uint64_t octets_for(std::uint64_t bits) { return (bits + 7) / 8; }

// Bits a reader can still take: below the bound, and inside the bound buffer (its first
// ceil((max - 1) / 8) octets) from the cursor on.
inline std::uint32_t remaining_of(const ASN1_Stream &s) {
    // A record without a buffer or bound has nothing to read. This also keeps the `max - 1` below
    // from wrapping. `error` is not looked at, so a refused reader still reports what lies ahead
    // of its cursor.
    if (s.max == 0 || s.buf == nullptr) return 0;
    // The last bit that can be accepted is the one that brings `consumed` to max - 1. With max =
    // 65 and consumed = 10, 54 bits are left; the comparison avoids a wrap once the bound is
    // reached.
    const std::uint32_t below = s.consumed + 1u < s.max ? s.max - 1u - s.consumed : 0u;
    // The widening comes before the sum. For max = 65 this is (64 + 7) / 8 = 8 octets, and for max
    // = 62 also 8, since a partly used octet counts.
    const std::uint64_t total = (static_cast<std::uint64_t>(s.max) - 1 + 7) / 8;
    // Measured from the cursor and not from `consumed`, because the two limits are checked
    // independently of each other.
    const std::uint64_t off = static_cast<std::uint64_t>(s.ptr - s.buf);
    // Bits from the cursor to the end of the last octet. With 8 octets, off = 2 and bit = 3 this
    // is 8 x 6 - 3 = 45. A cursor at or past the end gives 0 and no negative difference.
    const std::uint64_t inside = off < total ? 8 * (total - off) - s.bit : 0;
    // The smaller limit wins. The cast loses nothing, as `inside` is below a 32-bit value here.
    return inside < below ? static_cast<std::uint32_t>(inside) : below;
}
// The readers' skip: all or nothing within what remains.
inline bool skip_of(ASN1_Stream &s, std::uint32_t n) {
    // The test comes before any change, so a refused skip moves nothing and only sets `error`. A
    // skip of 0 passes even at the end. An `error` set earlier is neither checked nor cleared.
    if (n > remaining_of(s)) {
        s.error = 1;
        return false;
    }
    // Counts from the start of the current octet, so the bits already used in it are included: bit
    // = 5 and n = 12 give 17, which is 2 octets on and bit 1.
    const std::uint32_t to = s.bit + n;
    s.ptr += to / 8;
    s.bit = static_cast<std::uint16_t>(to % 8);
    // The test above keeps the sum at or below max - 1 whenever n is not 0, so the narrowing does
    // not cut anything off.
    s.consumed = static_cast<std::uint16_t>(s.consumed + n);
    return true;
}
// A refusal the member makes before any C call: `error` set, nothing else moved.
inline bool refused(ASN1_Stream &s) {
    // The return value is not a success flag for the operation. It is what `c` returns to say that
    // the step was run, so `return refused(s)` has the refusal compared with the member's instead
    // of skipped.
    s.error = 1;
    return true;
}
// A member that refuses what the C call would do (a whole count that needs fragments):
// `fn` is run once on the record with tracing off, and the record and the bound buffer
// are put back; when `refuse()` then holds, the step is a refusal with nothing moved and
// nothing printed (`error` set), otherwise `fn` runs for real.
template <class Fn, class Refuse>
std::uint64_t unless_refused(ASN1_Stream &s, Fn fn, Refuse refuse) {
    // Taken before the trial run and used to undo it. It also keeps an `error` that was already
    // set, so the real run starts from the same state as the trial.
    const ASN1_Stream before = s;
    // The octets that the stream's bound covers, ceil((max - 1) / 8), and 0 for an unbound stream.
    // Only these are saved and restored.
    const std::size_t n = s.buf != nullptr && s.max > 0 ? (s.max - 1u + 7u) / 8u : 0u;
    // The record alone is not enough for a writer, since the trial also puts octets into the
    // buffer.
    const Bytes octets = n != 0 ? Bytes(s.buf, s.buf + n) : Bytes();
    // Tracing is a global level, so the caller's value is kept and put back. If the trial printed,
    // the C trace would have lines that the member's does not have, and the comparison of traces
    // would fail.
    const std::uint8_t level = _asn1_debug_on_;
    _asn1_debug_on_ = 0;
    (void)fn();
    _asn1_debug_on_ = level;
    // Record and octets both go back before `refuse` is asked, so the refusal and the real run
    // find the stream as it was.
    s = before;
    if (n != 0) std::memcpy(s.buf, octets.data(), n);
    // Asked after the trial because the answer is something the trial produced: for `count_whole`
    // it is the `more` flag that `fn` stored in a captured variable.
    if (refuse()) {
        refused(s);
        return 0;
    }
    // The second run is the one that counts: it has tracing on, and its result is returned.
    return fn();
}

// ---- the four classes -----------------------------------------------------------------

struct UperWriter {
    using Obj = asn1::uper::Writer;
    // Names the class in the messages that `run` returns.
    static constexpr const char *name = "uper::Writer";
    // Selects in `run` which members are compared after a step: `written()` for writers,
    // `remaining()` and `at_end()` for readers.
    static constexpr bool reader = false;

    // Binds like the class: the same bound; the plain constructor zeroes the span first.
    static void bind(ASN1_Stream &s, std::uint8_t *p, std::size_t n, bool prezeroed) {
        // Clears the span and not the guards. With `prezeroed` the contents of the `Setup` are
        // left in place, even if they are not zero, and both runs then write over the same octets.
        if (!prezeroed) std::memset(p, 0, n);
        // Takes the bound from the library's own helper, so the C record starts with the same
        // `max` as the object.
        uper_init_stream(&s, p, asn1::detail::bound_bits(n));
    }
    static Obj make(std::uint8_t *p, std::size_t n, bool prezeroed) {
        // The tag argument selects the constructor that leaves the span as it is; the other one
        // corresponds to the `memset` in `bind`.
        return prezeroed ? Obj(std::span(p, n), asn1::uper::prezeroed) : Obj(std::span(p, n));
    }

    // The inner writer of an open type, in C and as a member.
    static void inner_c(ASN1_Stream &s, Bytes &buf, const Op &o) {
        // At least one octet, so that the inner writer has a real buffer for n = 0. The caller
        // owns `buf`, because the stream goes on pointing into it after this returns; it must not
        // be resized before the open type is written.
        buf.assign(o.n == 0 ? 1 : o.n, 0);
        uper_init_stream(&s, buf.data(), asn1::detail::bound_bits(buf.size()));
        // The data may be longer than the n octets of the buffer. The inner writer is then
        // refused, and passing it on in that state is a case worth comparing, so no check is made
        // here.
        uper_put_bytes_stream(&s, o.data.data(), count32(o.data.size()));
        // The remainder gives widths from 0 to 64, the full range of a 64-bit value. After data of
        // whole octets, a width such as 5 leaves the inner encoding ending inside an octet.
        uper_put_bits_stream(&s, o.a, static_cast<std::uint32_t>(o.c % 65));
    }
    // Has to make the same calls in the same order as `inner_c`, with the same buffer size. The
    // returned writer refers to `buf`, so the caller's vector must outlive it.
    static Obj inner_cpp(Bytes &buf, const Op &o) {
        buf.assign(o.n == 0 ? 1 : o.n, 0);
        Obj w{buf};
        w.put_bytes(o.data);
        w.put_bits(o.a, static_cast<std::uint32_t>(o.c % 65));
        return w;
    }

    // Makes the step through the C functions. It returns whether the class has this operation, not
    // whether the operation succeeded: failure shows in `error`, which `run` compares afterwards.
    // It also serves the C++ run, on the record from `native()`, for steps made by way of it.
    static bool c(ASN1_Stream &s, const Op &o, Out &r) {
        // A count of octets, which for the one-octet string types is also the count of characters.
        const std::uint32_t len = count32(o.data.size());
        const std::uint32_t ext = o.z.ext ? 1u : 0u;
        switch (o.code) {
            case Code::field:
                uper_put_bits_stream(&s, o.a, o.n);
                return true;
            case Code::run:
                uper_put_bytes_stream(&s, o.data.data(), len);
                return true;
            case Code::extension:
                // The C function gets the copy in `r`, so changes it makes to the record are
                // compared as well.
                r.ext = ext_of(o);
                uper_put_extension(&s, &r.ext);
                return true;
            case Code::octet_stream:
                uper_put_octet_stream(&s, o.data.data(), len, static_cast<std::uint32_t>(o.b),
                                      static_cast<std::uint32_t>(o.c));
                return true;
            case Code::bitstream:
                // Both sides make this narrowing, so the library sees the same `max`. A value
                // above 64 is passed on to see that both answer it alike.
                r.bs = {o.a, static_cast<std::uint16_t>(o.n)};
                uper_put_bitstream(&s, &r.bs);
                return true;
            case Code::int_:
                uper_put_int(&s, s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::uint_:
                uper_put_uint(&s, o.a, o.b, o.c);
                return true;
            case Code::semi_int:
                uper_put_semi_int(&s, s64(o.a), s64(o.b));
                return true;
            case Code::semi_uint:
                uper_put_semi_uint(&s, o.a, o.b);
                return true;
            case Code::unconstrained:
                uper_put_unconstrained_int(&s, s64(o.a));
                return true;
            case Code::int_ext:
                uper_put_int_ext(&s, s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::small:
                uper_put_small_number(&s, o.a);
                return true;
            case Code::boolean:
                uper_put_boolean(&s, o.a != 0 ? 1u : 0u);
                return true;
            case Code::enumerated:
                // The closing 8 is a fixed argument that `cpp` passes as well; the two have to
                // stay equal, here and for the choice index.
                uper_put_enumerated(&s, static_cast<std::uint32_t>(o.a), static_cast<std::uint32_t>(o.b), o.f, 8);
                return true;
            case Code::length_part:
                // The result is how much of the length this part covers as the C function reports
                // it; it is compared with what the member returns.
                r.ret = uper_put_length_part(&s, static_cast<std::uint32_t>(o.a), nullptr);
                return true;
            case Code::bit_string:
                // The C function gets a pointer and a bit count and cannot know how long the
                // source is. With n = 9 and one octet of data it would read a second octet, so the
                // refusal that the member makes from its span is made here first.
                if (o.data.size() < octets_for(o.n)) return refused(s);
                uper_put_bit_string(&s, o.data.data(), o.n, o.z.lb, o.z.ub, ext);
                return true;
            case Code::octet_string:
                uper_put_octet_string(&s, o.data.data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::ia5:
                uper_put_ia5_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::visible:
                uper_put_visible_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::numeric:
                uper_put_numeric_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::alpha: {
                // Needed for each index, because `width` converts octets into characters; the
                // alphabet itself is passed on only for entries 3 to 5.
                const ASN1_Alphabet &a = alphabet(o.b);
                // Rounds down, as `chars_of` does, so the count never exceeds the characters in
                // the temporary string: 10 octets of width 4 are 2 characters.
                const std::uint32_t n = len / a.width;
                // Entries 0 to 2 test the functions named after a type, the rest the general one.
                // The temporary strings live until the end of the call statement, which is long
                // enough for the pointers taken from them.
                if (o.b % kAlphabets == 0)
                    uper_put_printable_string(&s, chars(o).data(), n, o.z.lb, o.z.ub, ext);
                else if (o.b % kAlphabets == 1)
                    uper_put_bmp_string(&s, chars_of<std::uint16_t>(o).data(), n, o.z.lb, o.z.ub, ext);
                else if (o.b % kAlphabets == 2)
                    uper_put_universal_string(&s, chars_of<std::uint32_t>(o).data(), n, o.z.lb, o.z.ub, ext);
                else
                    uper_put_chars(&s, &a, o.data.data(), n, o.z.lb, o.z.ub, ext);
                return true;
            }
            case Code::utf8:
                uper_put_utf8_string(&s, o.data.data(), len);
                return true;
            case Code::preamble:
                // The presence bits come from `data`, one bit per optional component, so the octet
                // count is checked as for a bit string.
                if (o.data.size() < octets_for(o.n)) return refused(s);
                uper_put_preamble(&s, o.f, o.g, o.data.data(), o.n);
                return true;
            case Code::ext_bitmap:
                // Checked before the call for the same reason: the bitmap's n bits have to be
                // present in `data`.
                if (o.data.size() < octets_for(o.n)) return refused(s);
                uper_put_extension_bitmap(&s, o.data.data(), o.n);
                return true;
            case Code::count:
                // Here a count that needs fragments is accepted and reported through `more`;
                // `count_whole` below is the form that refuses it.
                r.ret = uper_put_count(&s, static_cast<std::uint32_t>(o.a), o.z.lb, o.z.ub, ext, &r.aux, nullptr);
                // The member reports a `bool`, so the C flag is reduced to 0 or 1 before the
                // comparison.
                r.aux = r.aux != 0;
                return true;
            case Code::count_whole: {
                // A count that would need fragments is refused with nothing written.
                std::uint32_t more = 0;
                // Whether fragments are needed is known only after the call, by which time
                // something has been written. The trial run finds out, and both lambdas share
                // `more` by reference.
                r.ret = unless_refused(
                    s,
                    [&] {
                        // May run twice, so it changes nothing besides the stream and `more`, and
                        // the second run sets `more` to the same value.
                        return uper_put_count(&s, static_cast<std::uint32_t>(o.a), o.z.lb, o.z.ub, ext, &more, nullptr);
                    },
                    [&] { return more != 0; });
                return true;
            }
            case Code::choice:
                uper_put_choice_index(&s, static_cast<std::uint32_t>(o.a), static_cast<std::uint32_t>(o.b), o.f, 8);
                return true;
            case Code::open_type: {
                // The inner stream and its buffer are local to the case and stay alive until the
                // outer writer has taken the content.
                ASN1_Stream inner{};
                Bytes buf;
                inner_c(inner, buf, o);
                uper_put_open_type(&s, &inner);
                return true;
            }
            case Code::open_octets:
                uper_put_open_octets(&s, o.data.data(), len);
                return true;
            case Code::complete:
                r.ret = uper_complete_encoding(&s, nullptr);
                return true;
            default:
                // Tells `run` that this class does not have the operation. The stream has not been
                // touched, so the step can be passed over.
                return false;
        }
    }

    // The same steps through the members. It has to handle exactly the codes that `c` handles: a
    // code present in one switch only would move one stream while the step is skipped as not run,
    // and the difference would be reported at some later step that is not its cause.
    static bool cpp(Obj &w, const Op &o, Out &r) {
        switch (o.code) {
            case Code::field:
                w.put_bits(o.a, o.n);
                return true;
            case Code::run:
                w.put_bytes(o.data);
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                w.put_extension(r.ext);
                return true;
            case Code::octet_stream:
                w.put_octet_stream(o.data, static_cast<std::uint32_t>(o.b), static_cast<std::uint32_t>(o.c));
                return true;
            case Code::bitstream:
                // Same narrowing of `n` as in `c`, so that both sides start from one record.
                r.bs = {o.a, static_cast<std::uint16_t>(o.n)};
                w.put_bitstream(r.bs);
                return true;
            case Code::int_:
                w.put_int(s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::uint_:
                w.put_uint(o.a, o.b, o.c);
                return true;
            case Code::semi_int:
                w.put_semi_int(s64(o.a), s64(o.b));
                return true;
            case Code::semi_uint:
                w.put_semi_uint(o.a, o.b);
                return true;
            case Code::unconstrained:
                w.put_unconstrained_int(s64(o.a));
                return true;
            case Code::int_ext:
                w.put_int_ext(s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::small:
                w.put_small_number(o.a);
                return true;
            case Code::boolean:
                w.put_boolean(o.a != 0);
                return true;
            case Code::enumerated:
                w.put_enumerated(static_cast<std::uint32_t>(o.a), static_cast<std::uint32_t>(o.b), o.f, 8);
                return true;
            case Code::length_part:
                r.ret = w.put_length_part(static_cast<std::uint32_t>(o.a));
                return true;
            case Code::bit_string:
                // No length check here, unlike in `c`: the member gets the span with its size and
                // makes the refusal itself, which is the behaviour under comparison.
                w.put_bit_string(o.data, o.n, o.z);
                return true;
            case Code::octet_string:
                w.put_octet_string(o.data, o.z);
                return true;
            case Code::ia5:
                w.put_ia5_string(chars(o), o.z);
                return true;
            case Code::visible:
                w.put_visible_string(chars(o), o.z);
                return true;
            case Code::numeric:
                w.put_numeric_string(chars(o), o.z);
                return true;
            case Code::alpha: {
                // Entries 3 to 5 share the overloaded `put_chars`, and the width of the entry
                // picks the character type of the view.
                const ASN1_Alphabet &a = alphabet(o.b);
                // Index order matches the branches in `c`. The views are made on temporary strings
                // and are used within the same statement, before those strings are destroyed.
                if (o.b % kAlphabets == 0)
                    w.put_printable_string(chars(o), o.z);
                else if (o.b % kAlphabets == 1)
                    w.put_bmp_string(chars_of<char16_t>(o), o.z);
                else if (o.b % kAlphabets == 2)
                    w.put_universal_string(chars_of<char32_t>(o), o.z);
                else if (a.width == 1)
                    w.put_chars(a, chars(o), o.z);
                else if (a.width == 2)
                    w.put_chars(a, std::u16string_view(chars_of<char16_t>(o)), o.z);
                else
                    w.put_chars(a, std::u32string_view(chars_of<char32_t>(o)), o.z);
                return true;
            }
            case Code::utf8:
                w.put_utf8_string(chars(o));
                return true;
            case Code::preamble:
                w.put_preamble(o.f, o.g, o.data, o.n);
                return true;
            case Code::ext_bitmap:
                w.put_extension_bitmap(o.data, o.n);
                return true;
            case Code::count: {
                // The overload with a flag accepts a fragment; leaving the flag out, as
                // `count_whole` does, selects the one that takes whole counts only.
                bool more = false;
                r.ret = w.put_count(static_cast<std::uint32_t>(o.a), o.z, more);
                r.aux = more;
                return true;
            }
            case Code::count_whole:
                r.ret = w.put_count(static_cast<std::uint32_t>(o.a), o.z);
                return true;
            case Code::choice:
                w.put_choice_index(static_cast<std::uint32_t>(o.a), static_cast<std::uint32_t>(o.b), o.f, 8);
                return true;
            case Code::open_type: {
                // Declared before the inner writer, which points into it, and so destroyed after
                // it.
                Bytes buf;
                const Obj inner = inner_cpp(buf, o);
                w.put_open_type(inner);
                return true;
            }
            case Code::open_octets:
                w.put_open_octets(o.data);
                return true;
            case Code::complete:
                r.ret = w.complete();
                return true;
            default:
                return false;
        }
    }
};

struct UperReader {
    using Obj = asn1::uper::Reader;
    static constexpr const char *name = "uper::Reader";
    static constexpr bool reader = true;

    // The flag has no meaning for a reader. The span is left as filled by `run`, since it is the
    // message to be read.
    static void bind(ASN1_Stream &s, std::uint8_t *p, std::size_t n, bool) {
        uper_init_stream(&s, p, asn1::detail::bound_bits(n));
    }
    // Takes the span as const, so the object is given read access only.
    static Obj make(std::uint8_t *p, std::size_t n, bool) { return Obj(std::span<const std::uint8_t>(p, n)); }

    // Reading side of the C run. Destinations come from `r.room`, so they have guards and a known
    // fill, and refusals that the member makes from the size of its span are made by hand before
    // the C call.
    static bool c(ASN1_Stream &s, const Op &o, Out &r) {
        const std::uint32_t ext = o.z.ext ? 1u : 0u;
        switch (o.code) {
            case Code::field:
                r.ret = uper_get_bits_stream(&s, o.n);
                return true;
            case Code::field_rev:
                r.ret = uper_get_bits_stream_reverse(&s, o.n);
                return true;
            case Code::run:
                r.ret = uper_get_bytes_stream(&s, r.room(o.n), o.n);
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                // Here `n` and `f` are arguments of the read, while the record starts from `a` and
                // `b`. What the call does not set keeps those values.
                r.ret = uper_get_extension(&s, &r.ext, o.n, o.f);
                return true;
            case Code::ext_length:
                r.ext = ext_of(o);
                r.ret = uper_get_ext_length(&s, &r.ext);
                return true;
            case Code::ext_skip:
                r.ext = ext_of(o);
                // `skip_of` stands in for the member, as no C function is called. A result of 0
                // can mean a refusal or a length of 0; `error` in the record tells them apart.
                r.ret = skip_of(s, r.ext.length) ? r.ext.length : 0u;
                return true;
            case Code::octet_stream: {
                // Made before the refusal below, so that the destination exists on both sides and
                // is compared as untouched.
                std::uint8_t *d = r.room(o.n);
                // The C function is told the maximum but not the size of the target. With n = 4
                // and c = 10 a long string would run past the room. The comparison uses all 64
                // bits of `c`, before the cast in the call.
                if (o.n < o.c) return refused(s);  // the target must hold max octets
                r.ret = uper_get_octet_stream(&s, d, static_cast<std::uint32_t>(o.b), static_cast<std::uint32_t>(o.c));
                return true;
            }
            case Code::bitstream:
                // The value starts as `a` and not as 0, so it can be seen whether both sides
                // replace it or leave it when the read is refused.
                r.bs = {o.a, 0};
                r.ret = uper_get_bitstream(&s, &r.bs, o.n);
                return true;
            case Code::int_:
                r.ret = static_cast<std::uint64_t>(uper_get_int(&s, s64(o.b), s64(o.c), nullptr));
                return true;
            case Code::uint_:
                r.ret = uper_get_uint(&s, o.b, o.c, nullptr);
                return true;
            case Code::semi_int:
                r.ret = static_cast<std::uint64_t>(uper_get_semi_int(&s, s64(o.b), nullptr));
                return true;
            case Code::semi_uint:
                r.ret = uper_get_semi_uint(&s, o.b, nullptr);
                return true;
            case Code::unconstrained:
                r.ret = static_cast<std::uint64_t>(uper_get_unconstrained_int(&s, nullptr));
                return true;
            case Code::int_ext:
                r.ret = static_cast<std::uint64_t>(uper_get_int_ext(&s, s64(o.b), s64(o.c), nullptr));
                return true;
            case Code::small:
                r.ret = uper_get_small_number(&s, nullptr);
                return true;
            case Code::boolean:
                r.ret = uper_get_boolean(&s, nullptr) != 0;
                return true;
            case Code::enumerated:
                r.ret = uper_get_enumerated(&s, static_cast<std::uint32_t>(o.b), o.f, 8, nullptr, nullptr);
                return true;
            case Code::length_part:
                r.ret = uper_get_length_part(&s, &r.aux, nullptr);
                r.aux = r.aux != 0;
                return true;
            case Code::bit_string:
                // Capacity in bits for a room in octets: n = 2 gives 16. The C++ side passes the
                // same room as a span, whose size is in octets.
                r.ret = uper_get_bit_string(&s, r.room(o.n), 8 * o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::octet_string:
                r.ret = uper_get_octet_string(&s, r.room(o.n), o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::ia5:
                // The room is octets, so the pointer is cast for the character functions; `char`
                // may alias them.
                r.ret =
                    uper_get_ia5_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::visible:
                r.ret = uper_get_visible_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext,
                                                nullptr);
                return true;
            case Code::numeric:
                r.ret = uper_get_numeric_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext,
                                                nullptr);
                return true;
            case Code::alpha: {
                const ASN1_Alphabet &a = alphabet(o.b);
                // The room is in octets and `n` in characters: 5 characters of width 4 need 20
                // octets. The cast comes before the product, so it is computed as `size_t`.
                std::uint8_t *d = r.room(static_cast<std::size_t>(o.n) * a.width);
                if (o.b % kAlphabets == 0)
                    r.ret =
                        uper_get_printable_string(&s, reinterpret_cast<char *>(d), o.n, o.z.lb, o.z.ub, ext, nullptr);
                else if (o.b % kAlphabets == 1)
                    r.ret = uper_get_bmp_string(&s, reinterpret_cast<std::uint16_t *>(d), o.n, o.z.lb, o.z.ub, ext,
                                                nullptr);
                else if (o.b % kAlphabets == 2)
                    r.ret = uper_get_universal_string(&s, reinterpret_cast<std::uint32_t *>(d), o.n, o.z.lb, o.z.ub,
                                                      ext, nullptr);
                else
                    r.ret = uper_get_chars(&s, &a, d, o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            }
            case Code::utf8:
                r.ret = uper_get_utf8_string(&s, r.room(o.n), o.n, nullptr);
                return true;
            case Code::preamble: {
                // `c` gives the size of the presence array and need not fit the count in `n`; the
                // next check handles an array that is too small.
                std::uint8_t *d = r.room(static_cast<std::size_t>(o.c));
                if (o.c < octets_for(o.n)) return refused(s);  // presence octets too few
                // Reduced to 0 or 1, since the member is compared as a truth value and not by the
                // integer the C function uses.
                r.ret = uper_get_preamble(&s, o.f, d, o.n, nullptr) != 0;
                return true;
            }
            case Code::ext_bitmap:
                r.ret = uper_get_extension_bitmap(&s, r.room(o.n), 8 * o.n, nullptr);
                return true;
            case Code::count:
                r.ret = uper_get_count(&s, o.z.lb, o.z.ub, ext, &r.aux, nullptr);
                r.aux = r.aux != 0;
                return true;
            case Code::count_whole: {
                // A fragment header is refused: the stream stays where it was.
                const ASN1_Stream before = s;
                // Starts at 0, so a call that fails without setting it is not taken for a fragment
                // header.
                std::uint32_t more = 0;
                // Read directly without a trial run, unlike in the writer: a reader does not
                // change the buffer, so a saved record is enough to undo it.
                r.ret = uper_get_count(&s, o.z.lb, o.z.ub, ext, &more, nullptr);
                if (more != 0) {
                    r.ret = 0;
                    // The record goes back first and `error` is set after it; in the opposite
                    // order the copy would overwrite the refusal.
                    s = before;
                    s.error = 1;
                }
                return true;
            }
            case Code::choice:
                r.ret = uper_get_choice_index(&s, static_cast<std::uint32_t>(o.b), o.f, 8, nullptr, nullptr);
                return true;
            case Code::open_type:
                r.has_inner = true;
                // A result of 0 counts as a refusal here. The view is then replaced by one without
                // a buffer, so both probes below start from the same refused state.
                if (uper_get_open_type(&s, &r.inner, nullptr, nullptr) == 0)
                    r.inner = ASN1_Stream{nullptr, nullptr, 0, 0, 1, 0, 0, 0};  // starts refused
                // Up to 64 bits are read through the view to show that it can be used. This moves
                // the view's cursor, and the record is compared in the state after the read, so
                // `cpp` has to read before it copies the record.
                r.probe = uper_get_bits_stream(&r.inner, static_cast<std::uint32_t>(o.c % 65));
                return true;
            case Code::skip:
                r.ret = skip_of(s, o.n);
                return true;
            default:
                return false;
        }
    }

    // The members read into rooms of the same size as in `c`. They get spans, so the checks on the
    // target's size are theirs. The codes handled have to be the same as in `c`.
    static bool cpp(Obj &rd, const Op &o, Out &r) {
        switch (o.code) {
            case Code::field:
                r.ret = rd.get_bits(o.n);
                return true;
            case Code::field_rev:
                r.ret = rd.get_bits_reverse(o.n);
                return true;
            case Code::run:
                r.ret = rd.get_bytes(std::span(r.room(o.n), o.n));
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                r.ret = rd.get_extension(r.ext, o.n, o.f);
                return true;
            case Code::ext_length:
                r.ext = ext_of(o);
                r.ret = rd.get_ext_length(r.ext);
                return true;
            case Code::ext_skip:
                r.ext = ext_of(o);
                r.ret = rd.get_ext_skip(r.ext);
                return true;
            case Code::octet_stream:
                // Passes the room with its size, so the refusal for a room below the maximum is
                // made by the member and compared with the one made by hand in `c`.
                r.ret = rd.get_octet_stream(std::span(r.room(o.n), o.n), static_cast<std::uint32_t>(o.b),
                                            static_cast<std::uint32_t>(o.c));
                return true;
            case Code::bitstream:
                r.bs = {o.a, 0};
                r.ret = rd.get_bitstream(r.bs, o.n);
                return true;
            case Code::int_:
                r.ret = static_cast<std::uint64_t>(rd.get_int(s64(o.b), s64(o.c)));
                return true;
            case Code::uint_:
                r.ret = rd.get_uint(o.b, o.c);
                return true;
            case Code::semi_int:
                r.ret = static_cast<std::uint64_t>(rd.get_semi_int(s64(o.b)));
                return true;
            case Code::semi_uint:
                r.ret = rd.get_semi_uint(o.b);
                return true;
            case Code::unconstrained:
                r.ret = static_cast<std::uint64_t>(rd.get_unconstrained_int());
                return true;
            case Code::int_ext:
                r.ret = static_cast<std::uint64_t>(rd.get_int_ext(s64(o.b), s64(o.c)));
                return true;
            case Code::small:
                r.ret = rd.get_small_number();
                return true;
            case Code::boolean:
                r.ret = rd.get_boolean();
                return true;
            case Code::enumerated:
                r.ret = rd.get_enumerated(static_cast<std::uint32_t>(o.b), o.f, 8);
                return true;
            case Code::length_part: {
                // The member stores a `bool`, which becomes 0 or 1 in `aux`, the form that `c`
                // also produces.
                bool more = false;
                r.ret = rd.get_length_part(more);
                r.aux = more;
                return true;
            }
            case Code::bit_string:
                // The span counts octets, and the member derives the bits it can hold; it has to
                // agree with the 8 x n passed in C.
                r.ret = rd.get_bit_string(std::span(r.room(o.n), o.n), o.z);
                return true;
            case Code::octet_string:
                r.ret = rd.get_octet_string(std::span(r.room(o.n), o.n), o.z);
                return true;
            case Code::ia5:
                r.ret = rd.get_ia5_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::visible:
                r.ret = rd.get_visible_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::numeric:
                r.ret = rd.get_numeric_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::alpha: {
                const ASN1_Alphabet &a = alphabet(o.b);
                // One room, sized by the width of the alphabet, for whichever of the three spans
                // below is used.
                std::uint8_t *d = r.room(static_cast<std::size_t>(o.n) * a.width);
                // Three typed spans over the same room. Only the one that fits the alphabet's
                // width is passed on; a wider one would describe more octets than the room has, so
                // the branches below must follow `width`.
                const std::span<char> d8(reinterpret_cast<char *>(d), o.n);
                const std::span<char16_t> d16(reinterpret_cast<char16_t *>(d), o.n);
                const std::span<char32_t> d32(reinterpret_cast<char32_t *>(d), o.n);
                if (o.b % kAlphabets == 0)
                    r.ret = rd.get_printable_string(d8, o.z);
                else if (o.b % kAlphabets == 1)
                    r.ret = rd.get_bmp_string(d16, o.z);
                else if (o.b % kAlphabets == 2)
                    r.ret = rd.get_universal_string(d32, o.z);
                else
                    r.ret = a.width == 1   ? rd.get_chars(a, d8, o.z)
                            : a.width == 2 ? rd.get_chars(a, d16, o.z)
                                           : rd.get_chars(a, d32, o.z);
                return true;
            }
            case Code::utf8:
                r.ret = rd.get_utf8_string(std::span(r.room(o.n), o.n));
                return true;
            case Code::preamble:
                // `c` is both the size of the room and the size of the span, so a `c` too small
                // for `n` bits reaches the member as a short span.
                r.ret = rd.get_preamble(o.f, std::span(r.room(static_cast<std::size_t>(o.c)), o.c), o.n);
                return true;
            case Code::ext_bitmap:
                r.ret = rd.get_extension_bitmap(std::span(r.room(o.n), o.n));
                return true;
            case Code::count: {
                bool more = false;
                r.ret = rd.get_count(o.z, more);
                r.aux = more;
                return true;
            }
            case Code::count_whole:
                r.ret = rd.get_count(o.z);
                return true;
            case Code::choice:
                r.ret = rd.get_choice_index(static_cast<std::uint32_t>(o.b), o.f, 8);
                return true;
            case Code::open_type: {
                // The member returns the view as an object of its own, with a refused one standing
                // for a refused open type, so there is no separate result to store.
                Obj inner = rd.get_open_type();
                r.has_inner = true;
                // Comes before the record is copied, because on the C side the record in `r.inner`
                // is itself the one that was read through.
                r.probe = inner.get_bits(static_cast<std::uint32_t>(o.c % 65));
                // Copies the record through a const view of the object, as the comparison only
                // reads it. The copy's pointers lead into the message buffer, which outlives the
                // inner reader.
                r.inner = *std::as_const(inner).native();
                return true;
            }
            case Code::skip:
                r.ret = rd.skip(o.n);
                return true;
            default:
                return false;
        }
    }
};

struct OerWriter {
    using Obj = asn1::oer::Writer;
    static constexpr const char *name = "oer::Writer";
    static constexpr bool reader = false;

    // Does not clear the span, with or without the flag: the contents from the `Setup` stay, so it
    // can be seen that both sides overwrite the same octets and leave the same ones.
    static void bind(ASN1_Stream &s, std::uint8_t *p, std::size_t n, bool) {
        oer_init_stream(&s, p, asn1::detail::bound_bits(n));
    }
    static Obj make(std::uint8_t *p, std::size_t n, bool) { return Obj(std::span(p, n)); }

    static void inner_c(ASN1_Stream &s, Bytes &buf, const Op &o) {
        // The same minimum of one octet as for UPER, and the same ownership: the caller's vector
        // has to outlive the stream.
        buf.assign(o.n == 0 ? 1 : o.n, 0);
        oer_init_stream(&s, buf.data(), asn1::detail::bound_bits(buf.size()));
        oer_put_data(&s, o.data.data(), count32(o.data.size()));
        // Widths from 0 to 64 bits; the octet run comes first, so the value is written behind it.
        oer_put_value(&s, o.a, static_cast<std::uint32_t>(o.c % 65));
    }
    // Counterpart of `inner_c`, call for call; a change to one needs the same change in the other.
    static Obj inner_cpp(Bytes &buf, const Op &o) {
        buf.assign(o.n == 0 ? 1 : o.n, 0);
        Obj w{buf};
        w.put_data(o.data);
        w.put_value(o.a, static_cast<std::uint32_t>(o.c % 65));
        return w;
    }

    // The OER counterpart of the UPER writer's `c`, with the same contract for the return value.
    // Codes that exist for UPER alone, such as `small`, `count_whole` and `complete`, reach the
    // default and are skipped.
    static bool c(ASN1_Stream &s, const Op &o, Out &r) {
        const std::uint32_t len = count32(o.data.size());
        const std::uint32_t ext = o.z.ext ? 1u : 0u;
        switch (o.code) {
            case Code::field:
                oer_put_value(&s, o.a, o.n);
                return true;
            case Code::run:
                oer_put_data(&s, o.data.data(), len);
                return true;
            case Code::length:
                // The C function's result is compared too, besides the octets it writes.
                r.ret = oer_put_length(&s, static_cast<std::uint32_t>(o.a));
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                oer_put_extension(&s, &r.ext);
                return true;
            case Code::octet_stream:
                oer_put_octet_stream(&s, o.data.data(), len, static_cast<std::uint32_t>(o.b),
                                     static_cast<std::uint32_t>(o.c));
                return true;
            case Code::bitstream:
                r.bs = {o.a, static_cast<std::uint16_t>(o.n)};
                oer_put_bitstream(&s, &r.bs);
                return true;
            case Code::int_:
                oer_put_int(&s, s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::uint_:
                oer_put_uint(&s, o.a, o.b, o.c);
                return true;
            case Code::semi_int:
                oer_put_semi_int(&s, s64(o.a), s64(o.b));
                return true;
            case Code::semi_uint:
                oer_put_semi_uint(&s, o.a, o.b);
                return true;
            case Code::unconstrained:
                oer_put_unconstrained_int(&s, s64(o.a));
                return true;
            case Code::int_ext:
                oer_put_int_ext(&s, s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::boolean:
                oer_put_boolean(&s, o.a != 0 ? 1u : 0u);
                return true;
            case Code::enumerated:
                // The value itself is written, taken as signed, whereas the UPER steps pass an
                // index and a root count.
                oer_put_enumerated(&s, s64(o.a));
                return true;
            case Code::length_part:
                r.ret = oer_put_length_determinant(&s, static_cast<std::uint32_t>(o.a), nullptr);
                return true;
            case Code::bit_string:
                // The same check as for UPER: the C call knows the bit count but not the size of
                // the source.
                if (o.data.size() < octets_for(o.n)) return refused(s);
                oer_put_bit_string(&s, o.data.data(), o.n, o.z.lb, o.z.ub, ext);
                return true;
            case Code::octet_string:
                oer_put_octet_string(&s, o.data.data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::ia5:
                oer_put_ia5_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::visible:
                oer_put_visible_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::numeric:
                oer_put_numeric_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::printable:
                oer_put_printable_string(&s, chars(o).data(), len, o.z.lb, o.z.ub, ext);
                return true;
            case Code::bmp: {
                // A named copy, so that pointer and size come from the same string. The count is
                // in characters.
                const auto w = wide_of<std::uint16_t>(o.data);
                oer_put_bmp_string(&s, w.data(), count32(w.size()), o.z.lb, o.z.ub, ext);
                return true;
            }
            case Code::universal: {
                const auto w = wide_of<std::uint32_t>(o.data);
                oer_put_universal_string(&s, w.data(), count32(w.size()), o.z.lb, o.z.ub, ext);
                return true;
            }
            case Code::alphabet: {
                const ASN1_Alphabet &a = from_alphabet(o.b);
                // Passes the raw octets together with a count in characters: 9 octets with a
                // 2-octet alphabet make 4 characters. The C function learns the width from the
                // alphabet.
                oer_put_chars(&s, &a, o.data.data(), count32(o.data.size() / a.width), o.z.lb, o.z.ub, ext);
                return true;
            }
            case Code::utf8:
                oer_put_utf8_string(&s, o.data.data(), len);
                return true;
            case Code::preamble:
                // n presence bits need ceil(n / 8) octets of `data`, for example 2 octets for n =
                // 10.
                if (o.data.size() < octets_for(o.n)) return refused(s);
                oer_put_preamble(&s, o.f, o.g, o.data.data(), o.n);
                return true;
            case Code::ext_bitmap:
                if (o.data.size() < octets_for(o.n)) return refused(s);
                oer_put_extension_bitmap(&s, o.data.data(), o.n);
                return true;
            case Code::count:
                oer_put_count(&s, static_cast<std::uint32_t>(o.a));
                return true;
            case Code::choice:
                // Class and number of the tag, where the UPER writer takes an index and a number
                // of root alternatives from the same two fields.
                oer_put_choice_tag(&s, static_cast<std::uint32_t>(o.a), static_cast<std::uint32_t>(o.b));
                return true;
            case Code::open_type: {
                // Zeroed here and bound by `inner_c`; it stays valid as long as `buf` below, that
                // is, to the end of the case.
                ASN1_Stream inner{};
                Bytes buf;
                inner_c(inner, buf, o);
                oer_put_open_type(&s, &inner);
                return true;
            }
            case Code::open_octets:
                oer_put_open_octets(&s, o.data.data(), len);
                return true;
            default:
                return false;
        }
    }

    // The members' side of the OER writer. It follows `c` code by code, so a new operation has to
    // be added to both.
    static bool cpp(Obj &w, const Op &o, Out &r) {
        switch (o.code) {
            case Code::field:
                w.put_value(o.a, o.n);
                return true;
            case Code::run:
                w.put_data(o.data);
                return true;
            case Code::length:
                r.ret = w.put_length(static_cast<std::uint32_t>(o.a));
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                w.put_extension(r.ext);
                return true;
            case Code::octet_stream:
                w.put_octet_stream(o.data, static_cast<std::uint32_t>(o.b), static_cast<std::uint32_t>(o.c));
                return true;
            case Code::bitstream:
                r.bs = {o.a, static_cast<std::uint16_t>(o.n)};
                w.put_bitstream(r.bs);
                return true;
            case Code::int_:
                w.put_int(s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::uint_:
                w.put_uint(o.a, o.b, o.c);
                return true;
            case Code::semi_int:
                w.put_semi_int(s64(o.a), s64(o.b));
                return true;
            case Code::semi_uint:
                w.put_semi_uint(o.a, o.b);
                return true;
            case Code::unconstrained:
                w.put_unconstrained_int(s64(o.a));
                return true;
            case Code::int_ext:
                w.put_int_ext(s64(o.a), s64(o.b), s64(o.c));
                return true;
            case Code::boolean:
                w.put_boolean(o.a != 0);
                return true;
            case Code::enumerated:
                w.put_enumerated(s64(o.a));
                return true;
            case Code::length_part:
                r.ret = w.put_length_determinant(static_cast<std::uint32_t>(o.a));
                return true;
            case Code::bit_string:
                w.put_bit_string(o.data, o.n, o.z);
                return true;
            case Code::octet_string:
                w.put_octet_string(o.data, o.z);
                return true;
            case Code::ia5:
                w.put_ia5_string(chars(o), o.z);
                return true;
            case Code::visible:
                w.put_visible_string(chars(o), o.z);
                return true;
            case Code::numeric:
                w.put_numeric_string(chars(o), o.z);
                return true;
            case Code::printable:
                w.put_printable_string(chars(o), o.z);
                return true;
            case Code::bmp:
                // The temporary string lives until the statement ends, so the member can read from
                // it for the whole call.
                w.put_bmp_string(wide_of<char16_t>(o.data), o.z);
                return true;
            case Code::universal:
                w.put_universal_string(wide_of<char32_t>(o.data), o.z);
                return true;
            case Code::alphabet: {
                const ASN1_Alphabet &a = from_alphabet(o.b);
                // The three tests exclude each other, so one call is made per step. The one-octet
                // form views `data` directly; the wider forms copy it into aligned characters
                // first.
                if (a.width == 1) w.put_chars(a, chars(o), o.z);
                if (a.width == 2) w.put_chars(a, std::u16string_view(wide_of<char16_t>(o.data)), o.z);
                if (a.width == 4) w.put_chars(a, std::u32string_view(wide_of<char32_t>(o.data)), o.z);
                return true;
            }
            case Code::utf8:
                w.put_utf8_string(chars(o));
                return true;
            case Code::preamble:
                w.put_preamble(o.f, o.g, o.data, o.n);
                return true;
            case Code::ext_bitmap:
                w.put_extension_bitmap(o.data, o.n);
                return true;
            case Code::count:
                w.put_count(static_cast<std::uint32_t>(o.a));
                return true;
            case Code::choice:
                w.put_choice_tag(static_cast<std::uint32_t>(o.a), static_cast<std::uint32_t>(o.b));
                return true;
            case Code::open_type: {
                Bytes buf;
                const Obj inner = inner_cpp(buf, o);
                w.put_open_type(inner);
                return true;
            }
            case Code::open_octets:
                w.put_open_octets(o.data);
                return true;
            default:
                return false;
        }
    }
};

struct OerReader {
    using Obj = asn1::oer::Reader;
    static constexpr const char *name = "oer::Reader";
    static constexpr bool reader = true;

    // Leaves the message alone; the unused flag is there because `run` binds the four classes
    // through one signature.
    static void bind(ASN1_Stream &s, std::uint8_t *p, std::size_t n, bool) {
        oer_init_stream(&s, p, asn1::detail::bound_bits(n));
    }
    static Obj make(std::uint8_t *p, std::size_t n, bool) { return Obj(std::span<const std::uint8_t>(p, n)); }

    // The OER reader's C side. Where a call has an argument that it may read as well as set, the
    // argument starts from the step's own fields, so an unchanged one also compares equal.
    static bool c(ASN1_Stream &s, const Op &o, Out &r) {
        const std::uint32_t ext = o.z.ext ? 1u : 0u;
        switch (o.code) {
            case Code::field:
                r.ret = oer_get_value(&s, o.n);
                return true;
            case Code::run:
                r.ret = oer_get_data(&s, r.room(o.n), o.n);
                return true;
            case Code::length:
                // Starts the length argument from `a`, as `cpp` does. If one side stored a length
                // on refusal and the other did not, `aux` would show it.
                r.aux = static_cast<std::uint32_t>(o.a);
                r.ret = oer_get_length(&s, &r.aux);
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                r.ret = oer_get_extension(&s, &r.ext, o.n, o.f);
                return true;
            case Code::ext_length:
                r.ext = ext_of(o);
                r.ret = oer_get_ext_length(&s, &r.ext);
                return true;
            case Code::ext_skip:
                r.ext = ext_of(o);
                // No C function is called here either: the skip is checked against what remains,
                // and the length comes back only if it succeeded.
                r.ret = skip_of(s, r.ext.length) ? r.ext.length : 0u;
                return true;
            case Code::octet_stream: {
                std::uint8_t *d = r.room(o.n);
                // Compares the room with the maximum, not with the length in the message, which is
                // not known yet. So n = 8 with c = 9 is refused even if the string has 3 octets.
                if (o.n < o.c) return refused(s);  // the target must hold max octets
                r.ret = oer_get_octet_stream(&s, d, static_cast<std::uint32_t>(o.b), static_cast<std::uint32_t>(o.c));
                return true;
            }
            case Code::bitstream:
                r.bs = {o.a, 0};
                r.ret = oer_get_bitstream(&s, &r.bs, o.n);
                return true;
            case Code::int_:
                r.ret = static_cast<std::uint64_t>(oer_get_int(&s, s64(o.b), s64(o.c), nullptr));
                return true;
            case Code::uint_:
                r.ret = oer_get_uint(&s, o.b, o.c, nullptr);
                return true;
            case Code::semi_int:
                r.ret = static_cast<std::uint64_t>(oer_get_semi_int(&s, s64(o.b), nullptr));
                return true;
            case Code::semi_uint:
                r.ret = oer_get_semi_uint(&s, o.b, nullptr);
                return true;
            case Code::unconstrained:
                r.ret = static_cast<std::uint64_t>(oer_get_unconstrained_int(&s, nullptr));
                return true;
            case Code::int_ext:
                r.ret = static_cast<std::uint64_t>(oer_get_int_ext(&s, s64(o.b), s64(o.c), nullptr));
                return true;
            case Code::boolean:
                r.ret = oer_get_boolean(&s, nullptr) != 0;
                return true;
            case Code::enumerated:
                r.ret = static_cast<std::uint64_t>(oer_get_enumerated(&s, nullptr));
                return true;
            case Code::length_part:
                // An argument that can be both read and set, so it starts from `a` on both sides.
                r.aux = static_cast<std::uint32_t>(o.a);
                r.ret = oer_get_length_determinant(&s, &r.aux, nullptr);
                return true;
            case Code::bit_string:
                r.ret = oer_get_bit_string(&s, r.room(o.n), 8 * o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::octet_string:
                r.ret = oer_get_octet_string(&s, r.room(o.n), o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::ia5:
                r.ret =
                    oer_get_ia5_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::visible:
                r.ret = oer_get_visible_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext,
                                               nullptr);
                return true;
            case Code::numeric:
                r.ret = oer_get_numeric_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext,
                                               nullptr);
                return true;
            case Code::printable:
                r.ret = oer_get_printable_string(&s, reinterpret_cast<char *>(r.room(o.n)), o.n, o.z.lb, o.z.ub, ext,
                                                 nullptr);
                return true;
            case Code::bmp:
                // `n` is widened before it is doubled, so a large count cannot wrap in 32 bits.
                // The capacity passed on stays in characters.
                r.ret = oer_get_bmp_string(&s, reinterpret_cast<std::uint16_t *>(r.room(2 * std::size_t{o.n})), o.n,
                                           o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::universal:
                // Four octets of room for each character: n = 3 takes 12 octets between the
                // guards.
                r.ret = oer_get_universal_string(&s, reinterpret_cast<std::uint32_t *>(r.room(4 * std::size_t{o.n})),
                                                 o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            case Code::alphabet: {
                const ASN1_Alphabet &a = from_alphabet(o.b);
                // Room in octets from the alphabet's width, capacity in characters; the
                // destination pointer is passed without a cast.
                r.ret = oer_get_chars(&s, &a, r.room(std::size_t{a.width} * o.n), o.n, o.z.lb, o.z.ub, ext, nullptr);
                return true;
            }
            case Code::utf8:
                r.ret = oer_get_utf8_string(&s, r.room(o.n), o.n, nullptr);
                return true;
            case Code::preamble: {
                std::uint8_t *d = r.room(static_cast<std::size_t>(o.c));
                // Refused before the call, since the C function is not told that the array has `c`
                // octets.
                if (o.c < octets_for(o.n)) return refused(s);  // presence octets too few
                r.ret = oer_get_preamble(&s, o.f, d, o.n, nullptr) != 0;
                return true;
            }
            case Code::ext_bitmap:
                r.ret = oer_get_extension_bitmap(&s, r.room(o.n), 8 * o.n, nullptr);
                return true;
            case Code::count:
                r.ret = oer_get_count(&s, nullptr);
                return true;
            case Code::choice:
                // Holds the class of the tag, starting from `a`; the number is the result.
                r.aux = static_cast<std::uint32_t>(o.a);
                r.ret = oer_get_choice_tag(&s, &r.aux, nullptr);
                return true;
            case Code::open_type:
                r.has_inner = true;
                // Unlike for UPER, a result of 0 is not enough for a refusal: an open type may be
                // empty. The view counts as refused only if its `buf` is also still null, as `Out`
                // left it.
                if (oer_get_open_type(&s, &r.inner, nullptr, nullptr) == 0 && r.inner.buf == nullptr)
                    r.inner.error = 1;  // refused: starts refused
                // The probe runs on a refused view as well, so what a read returns from it is part
                // of the comparison.
                r.probe = oer_get_value(&r.inner, static_cast<std::uint32_t>(o.c % 65));
                return true;
            case Code::skip:
                r.ret = skip_of(s, o.n);
                return true;
            default:
                return false;
        }
    }

    // The members' side of the OER reader, with rooms of the same size and arguments of the same
    // start values as in `c`; a difference in either would be reported as one of the library.
    static bool cpp(Obj &rd, const Op &o, Out &r) {
        switch (o.code) {
            case Code::field:
                r.ret = rd.get_value(o.n);
                return true;
            case Code::run:
                r.ret = rd.get_data(std::span(r.room(o.n), o.n));
                return true;
            case Code::length:
                r.aux = static_cast<std::uint32_t>(o.a);
                // The member updates `aux` in place, so the second result is compared without a
                // conversion.
                r.ret = rd.get_length(r.aux);
                return true;
            case Code::extension:
                r.ext = ext_of(o);
                r.ret = rd.get_extension(r.ext, o.n, o.f);
                return true;
            case Code::ext_length:
                r.ext = ext_of(o);
                r.ret = rd.get_ext_length(r.ext);
                return true;
            case Code::ext_skip:
                r.ext = ext_of(o);
                r.ret = rd.get_ext_skip(r.ext);
                return true;
            case Code::octet_stream:
                r.ret = rd.get_octet_stream(std::span(r.room(o.n), o.n), static_cast<std::uint32_t>(o.b),
                                            static_cast<std::uint32_t>(o.c));
                return true;
            case Code::bitstream:
                r.bs = {o.a, 0};
                r.ret = rd.get_bitstream(r.bs, o.n);
                return true;
            case Code::int_:
                r.ret = static_cast<std::uint64_t>(rd.get_int(s64(o.b), s64(o.c)));
                return true;
            case Code::uint_:
                r.ret = rd.get_uint(o.b, o.c);
                return true;
            case Code::semi_int:
                r.ret = static_cast<std::uint64_t>(rd.get_semi_int(s64(o.b)));
                return true;
            case Code::semi_uint:
                r.ret = rd.get_semi_uint(o.b);
                return true;
            case Code::unconstrained:
                r.ret = static_cast<std::uint64_t>(rd.get_unconstrained_int());
                return true;
            case Code::int_ext:
                r.ret = static_cast<std::uint64_t>(rd.get_int_ext(s64(o.b), s64(o.c)));
                return true;
            case Code::boolean:
                r.ret = rd.get_boolean();
                return true;
            case Code::enumerated:
                r.ret = static_cast<std::uint64_t>(rd.get_enumerated());
                return true;
            case Code::length_part:
                r.aux = static_cast<std::uint32_t>(o.a);
                r.ret = rd.get_length_determinant(r.aux);
                return true;
            case Code::bit_string:
                r.ret = rd.get_bit_string(std::span(r.room(o.n), o.n), o.z);
                return true;
            case Code::octet_string:
                r.ret = rd.get_octet_string(std::span(r.room(o.n), o.n), o.z);
                return true;
            case Code::ia5:
                r.ret = rd.get_ia5_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::visible:
                r.ret = rd.get_visible_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::numeric:
                r.ret = rd.get_numeric_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::printable:
                r.ret = rd.get_printable_string(std::span(reinterpret_cast<char *>(r.room(o.n)), o.n), o.z);
                return true;
            case Code::bmp:
                r.ret =
                    rd.get_bmp_string(std::span(reinterpret_cast<char16_t *>(r.room(2 * std::size_t{o.n})), o.n), o.z);
                return true;
            case Code::universal:
                r.ret = rd.get_universal_string(
                    std::span(reinterpret_cast<char32_t *>(r.room(4 * std::size_t{o.n})), o.n), o.z);
                return true;
            case Code::alphabet: {
                const ASN1_Alphabet &a = from_alphabet(o.b);
                // Sized in octets before the type is chosen, so one allocation serves the three
                // widths.
                std::uint8_t *d = r.room(std::size_t{a.width} * o.n);
                // One of the three tests holds for a given alphabet. Span and cast have to match
                // `width`: with too wide a type, n elements would reach past the room.
                if (a.width == 1) r.ret = rd.get_chars(a, std::span(reinterpret_cast<char *>(d), o.n), o.z);
                if (a.width == 2) r.ret = rd.get_chars(a, std::span(reinterpret_cast<char16_t *>(d), o.n), o.z);
                if (a.width == 4) r.ret = rd.get_chars(a, std::span(reinterpret_cast<char32_t *>(d), o.n), o.z);
                return true;
            }
            case Code::utf8:
                r.ret = rd.get_utf8_string(std::span(r.room(o.n), o.n));
                return true;
            case Code::preamble:
                r.ret = rd.get_preamble(o.f, std::span(r.room(static_cast<std::size_t>(o.c)), o.c), o.n);
                return true;
            case Code::ext_bitmap:
                r.ret = rd.get_extension_bitmap(std::span(r.room(o.n), o.n));
                return true;
            case Code::count:
                r.ret = rd.get_count();
                return true;
            case Code::choice:
                r.aux = static_cast<std::uint32_t>(o.a);
                r.ret = rd.get_choice_tag(r.aux);
                return true;
            case Code::open_type: {
                // The open type's own refusal shows in two places: in `error` of the outer record
                // and in the view that is returned.
                Obj inner = rd.get_open_type();
                r.has_inner = true;
                r.probe = inner.get_value(static_cast<std::uint32_t>(o.c % 65));
                // Taken after the probe, as on the C side, so that both records show the cursor
                // behind the value read.
                r.inner = *std::as_const(inner).native();
                return true;
            }
            case Code::skip:
                r.ret = rd.skip(o.n);
                return true;
            default:
                return false;
        }
    }
};

// ---- the two runs -----------------------------------------------------------------------

// Where a run starts: the span's size and its contents (the message of a reader, the
// prefilled octets of a prezeroed UPER writer, what an OER writer overwrites; shorter
// contents are padded with their index), and whether the UPER writer takes the span as
// zeroed.
struct Setup {
    // Octets between the guards. 0 is possible: the buffers then consist of guards only, and the
    // span is empty but not null.
    std::size_t size = 8;
    // Contents longer than `size` are cut, since just the first `size` octets are copied.
    Bytes content;
    // Read by the UPER writer alone, though the flag appears in the binding message of each class.
    bool prezeroed = false;
};

// Runs `fn` and returns what it printed; the default prints nothing of interest.
struct NoCapture {
    // A replacement has to call `fn` exactly once, because the step itself happens inside it. The
    // empty string returned here makes the two traces compare equal.
    template <class Fn>
    std::string operator()(Fn fn) const {
        fn();
        return {};
    }
};

namespace detail {

inline std::string hex(const Bytes &b) {
    std::string s;
    // Room for a space, two digits and the terminating null.
    char t[4];
    for (std::size_t i = 0; i < b.size(); ++i) {
        // The space goes before each octet but the first, so there is none at the end: 1 and 255
        // print as "01 ff".
        std::snprintf(t, sizeof t, i == 0 ? "%02x" : " %02x", b[i]);
        s += t;
    }
    return s;
}
// Gives one conversion for the different integer types compared; a negative difference would print
// as its unsigned 64-bit value.
inline std::string num(std::uint64_t v) { return std::to_string(v); }

// A record, with its pointers as offsets from `base` (the span of its run).
struct Record {
    // The two runs use different buffers, so raw pointers would differ even when the streams
    // agree. -1 stands for a null pointer.
    long long buf = -1, ptr = -1;
    // The order counts: `record` fills the members by position.
    unsigned alloc, align, error, bit, max, consumed;
    // Compares each member, so a field added to the record takes part without further code, once
    // `record` fills it.
    bool operator==(const Record &) const = default;
    std::string str() const {
        char t[160];
        std::snprintf(t, sizeof t, "{buf %lld ptr %lld bit %u consumed %u max %u error %u align %u alloc %u}", buf, ptr,
                      bit, consumed, max, error, align, alloc);
        return t;
    }
};
// `base` has to be the span of the same run as `s`. The view of an open type is measured from it
// too, as that view lies in the message.
inline Record record(const ASN1_Stream &s, const std::uint8_t *base) {
    // Follows the member order of `Record`, which is not that of `str`; the pointers stay -1 until
    // they are found not to be null.
    Record r{-1, -1, s.alloc, s.align, s.error, s.bit, s.max, s.consumed};
    if (s.buf != nullptr) r.buf = static_cast<long long>(s.buf - base);
    if (s.ptr != nullptr) r.ptr = static_cast<long long>(s.ptr - base);
    return r;
}

}  // namespace detail

// Runs `ops` through class K's C functions and its C++ members from the same start and
// returns the first difference ("" when the two runs agree throughout). `capture(fn)`
// runs fn and returns what it printed (to compare trace lines; the trace level is the
// caller's).
template <class K, class Capture = NoCapture>
std::string run(const Setup &setup, const std::vector<Op> &ops, Capture capture = {}) {
    using detail::num;
    using detail::record;
    // The runs are kept in step: both are bound, then each operation is made in C and in C++ and
    // the states are compared before the next one. The first difference is therefore reported at
    // the step that caused it.
    const std::size_t n = setup.size;
    // Filled as guard throughout; the loop below then replaces the n octets in the middle.
    Bytes c_buf(2 * kGuard + n, kGuardFill);
    // With size 8 and three octets of content, the span holds those three and then 3, 4, 5, 6, 7.
    // The index is cut to 8 bits, so the padding repeats after 256 octets.
    for (std::size_t i = 0; i < n; ++i)
        c_buf[kGuard + i] = i < setup.content.size() ? setup.content[i] : static_cast<std::uint8_t>(i);
    // Copied after the contents are set, so the runs start from equal octets. Neither vector may
    // change its size from here on, since the streams and the base pointers refer to its storage.
    Bytes p_buf = c_buf;
    std::uint8_t *const c_base = c_buf.data() + kGuard;
    std::uint8_t *const p_base = p_buf.data() + kGuard;

    ASN1_Stream s{};
    // Optional because the object is made inside the captured call, where what its constructor
    // prints can be recorded.
    std::optional<typename K::Obj> obj;
    const std::string c_said = capture([&] { K::bind(s, c_base, n, setup.prezeroed); });
    const std::string p_said = capture([&] { obj.emplace(K::make(p_base, n, setup.prezeroed)); });
    typename K::Obj &o = *obj;
    // The pointer from the latest `native()` call. It is kept across steps to test that a record
    // obtained earlier still works after members have run in between.
    ASN1_Stream *kept = nullptr;
    ASN1_Stream c_mark = s;  // rewind without a mark goes back to the binding
    typename K::Obj p_mark = o;

    // Describes the current step for the messages. The lambdas below capture it by reference, so
    // assigning it in the loop is enough to update them.
    std::string where =
        std::string(K::name) + " over " + num(n) + " octets" + (setup.prezeroed ? " (prezeroed)" : "") + ", binding";
    auto differ = [&](const std::string &what, const std::string &c, const std::string &p) {
        return where + ": " + what + " differs: C " + c + ", C++ " + p;
    };
    // Goes from raw to derived: first the octets, then the record, then what the members report. A
    // wrong octet is thus named as such and not by its consequences.
    auto compare_state = [&]() -> std::string {
        if (c_buf != p_buf) {
            // The search needs no bound, since it runs only when two vectors of equal size differ,
            // so an unequal octet exists.
            std::size_t k = 0;
            while (c_buf[k] == p_buf[k]) ++k;
            // Position relative to the span: index 14 becomes -2, two octets before it. The
            // conversion to signed makes this possible.
            const long long at = static_cast<long long>(k) - static_cast<long long>(kGuard);
            return differ("octet " + std::to_string(at) + " of the span (" +
                              (at < 0 || at >= static_cast<long long>(n) ? "outside it" : "inside") + ")",
                          num(c_buf[k]), num(p_buf[k])) +
                   "; the buffers: C " + detail::hex(c_buf) + ", C++ " + detail::hex(p_buf);
        }
        // Read through a const view of the object, so that looking at the state does not go
        // through the access that steps by way of `native()` use.
        const ASN1_Stream &ps = *std::as_const(o).native();
        // Each record gets the base of its own buffer, which makes equal positions equal numbers.
        const detail::Record cr = record(s, c_base), pr = record(ps, p_base);
        if (!(cr == pr)) return differ("record", cr.str(), pr.str());
        // Octets touched so far, with a started one counted in full: ptr 2 octets on and bit = 3
        // gives 3. Both `size()` and `written()` are held to it.
        const std::size_t used = static_cast<std::size_t>(s.ptr - s.buf) + (s.bit != 0 ? 1u : 0u);
        // From here on the C record is the reference for the members, which is sound because the
        // two records were found equal above.
        if (o.ok() != (s.error == 0)) return differ("ok()", num(s.error == 0), num(o.ok()));
        if (o.ok() != (o.reason() == asn1::Refusal::none))
            return differ("reason()", "none iff ok", asn1::to_string(o.reason()));
        if (o.bits() != s.consumed) return differ("bits()", num(s.consumed), num(o.bits()));
        if (o.bound() != s.max) return differ("bound()", num(s.max), num(o.bound()));
        if (o.size() != used) return differ("size()", num(used), num(o.size()));
        // Decided at compile time, so the branch for the other kind of class is not instantiated
        // and need not compile for it.
        if constexpr (K::reader) {
            // Computed from the C record by this header's own formula, independently of the
            // member.
            const std::uint32_t left = remaining_of(s);
            if (o.remaining() != left) return differ("remaining()", num(left), num(o.remaining()));
            if (o.at_end() != (left == 0)) return differ("at_end()", num(left == 0), num(o.at_end()));
        } else {
            // The view has to start at the object's own span and not at a copy, hence the check of
            // the pointer besides the size.
            const auto w = o.written();
            if (w.data() != p_base || w.size() != used)
                return differ("written()", "the span's first " + num(used),
                              "at " + num(w.data() - p_base) + ", " + num(w.size()));
        }
        return {};
    };
    // Compares what a step gave back, where `compare_state` compares what it left behind. It is
    // called first, so a wrong result is reported ahead of a wrong cursor.
    auto compare_step = [&](const std::string &c_trace, const std::string &p_trace, const Out &c_out,
                            const Out &p_out) -> std::string {
        if (c_trace != p_trace) return differ("trace", c_trace, p_trace);
        if (c_out.ret != p_out.ret) return differ("result", num(c_out.ret), num(p_out.ret));
        if (c_out.aux != p_out.aux) return differ("second result", num(c_out.aux), num(p_out.aux));
        // Covers the guards around the room as well as the room, and so also a write beyond the
        // target made by one side.
        if (c_out.dest != p_out.dest) return differ("destination", detail::hex(c_out.dest), detail::hex(p_out.dest));
        const ASN1_Extension &ce = c_out.ext, &pe = p_out.ext;
        // Field by field and not with `memcmp`, which would also compare padding.
        if (ce.value != pe.value || ce.ellipses != pe.ellipses || ce.options != pe.options || ce.length != pe.length)
            return differ("extension record",
                          num(ce.value) + "/" + num(ce.ellipses) + "/" + num(ce.options) + "/" + num(ce.length),
                          num(pe.value) + "/" + num(pe.ellipses) + "/" + num(pe.options) + "/" + num(pe.length));
        if (c_out.bs.value != p_out.bs.value || c_out.bs.max != p_out.bs.max)
            return differ("bit string record", num(c_out.bs.value) + "/" + num(c_out.bs.max),
                          num(p_out.bs.value) + "/" + num(p_out.bs.max));
        // Testing one side is enough, because a class sets the flag in `c` and `cpp` for the same
        // code.
        if (c_out.has_inner) {
            // The views point into the message, so they are measured from the outer spans. A view
            // at the right octets of a wrong buffer would show an odd offset.
            const detail::Record ci = record(c_out.inner, c_base), pi = record(p_out.inner, p_base);
            if (!(ci == pi)) return differ("open type view", ci.str(), pi.str());
            if (c_out.probe != p_out.probe)
                return differ("read through the open type view", num(c_out.probe), num(p_out.probe));
        }
        return {};
    };
    if (c_said != p_said) return differ("trace", c_said, p_said);
    // Checks the state right after binding, before any step, so a difference in the constructors
    // is not blamed on the first operation.
    if (std::string d = compare_state(); !d.empty()) return d;

    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op &op = ops[i];
        where = std::string(K::name) + " over " + num(n) + " octets, step " + num(i) + " (" + name(op.code) +
                (op.via == Via::native ? " via native()"
                 : op.via == Via::kept ? " via kept native()"
                                       : "") +
                ")";
        // New for each step; a result left over from an earlier step could otherwise hide or fake
        // a difference.
        Out c_out, p_out;
        bool c_ran = false, p_ran = false;
        std::string c_trace, p_trace;
        if (op.code == Code::mark) {
            // Copies both streams at the same point, so a later rewind takes them back to the same
            // state.
            c_mark = s;
            p_mark = o;
            c_ran = p_ran = true;
        } else if (op.code == Code::rewind) {
            // Also brings back the `error` of the marked state, which allows steps to go on after
            // a refusal.
            s = c_mark;
            // `kept` is left alone, so a later step by way of it still uses the pointer obtained
            // before the rewind.
            o = p_mark;
            // Sets both flags so that the state is compared after a rewind too; the two results
            // are still at their defaults and agree.
            c_ran = p_ran = true;
        } else {
            // The C side makes the step first, on its own record and buffer, whatever `via` says.
            c_trace = capture([&] { c_ran = K::c(s, op, c_out); });
            p_trace = capture([&] {
                if (op.via == Via::member) {
                    p_ran = K::cpp(o, op, p_out);
                } else {
                    // A `native` step fetches the pointer again and stores it, so a later `kept`
                    // step uses that one. A `kept` step with no earlier fetch gets its pointer
                    // here and acts like a `native` step.
                    if (op.via == Via::native || kept == nullptr) kept = o.native();
                    // The same `c` as in the C run, but on the object's record. The object is
                    // compared through its members afterwards, which shows whether they take up
                    // what a C function did to the record.
                    p_ran = K::c(*kept, op, p_out);
                }
            });
        }
        // The class does not have this operation, so neither stream has moved and there is nothing
        // to compare.
        if (!c_ran || !p_ran) continue;
        std::string d = compare_step(c_trace, p_trace, c_out, p_out);
        // Looked at only when the step's own results agree, so the message names one difference,
        // the first one found.
        if (d.empty()) d = compare_state();
        // Stops at once: after a divergence the streams are no longer in the same state, and later
        // comparisons would say nothing new.
        if (!d.empty()) return d;
    }
    return {};
}

}  // namespace inline_state

#endif  // LIBASN1_TESTS_INLINE_STATE_H
