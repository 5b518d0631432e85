// Fuzz target: the standard unaligned PER readers (uper_x691.h) and their C++ members on
// hostile input, a script of reads on a stream bound to exactly the input bytes.
//
// After every read: the C call and the C++ member agree (result, destination, record);
// the cursor invariant 8 x (ptr - buf) + bit == consumed holds; a refusal sets `error`,
// leaves the rest of the record as it was and the destination untouched; an accepted read
// writes nothing past what it returns, and its value, written again by the matching
// writer into a fresh zeroed buffer, gives the same bits as the input it consumed. At the
// end the input octets are unchanged. The input lies in a heap block of exactly the bound
// buffer, and every destination is an exact-size heap block, so AddressSanitizer reports
// any touch outside them.
//
// Input: octet 0 (bits 2..0: bits trimmed off the bound; bits 5..3: bits skipped before
// the first read), octet 1 (number of reads, 1..8), 12 octets per read (a code and 11
// parameter octets), then the bytes to read (at most 8192).
#include <libasn1/uper.h>
#include <libasn1/asn1.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace {

// Aborting is how a failed check reaches the fuzzing engine: libFuzzer treats the abort as a crash
// and keeps the input that led to it.
[[noreturn]] void fail(const char *what, unsigned code) {
    std::fprintf(stderr, "fuzz_uper_x691: read code %u: %s\n", code, what);
    std::abort();
}

// Expands to a use of the name `code`, so each place that uses it needs one in scope: a member in
// Step, a local in run_read and in the entry point. The do/while wrapper makes it one statement,
// which lets it stand unbraced between `if` and `else` at the end of run_read.
#define CHECK(cond, what)          \
  do {                             \
    if (!(cond)) fail(what, code); \
  } while (0)

// An exact-size heap block (one octet for none), filled with a pattern.
struct Block {
    // A write of this same value over the fill cannot be told from no write, so untouched_from
    // proves "no other value was stored".
    static constexpr uint8_t kFill = 0xa5;
    // A request for no octets still allocates one, so that data() points at real storage. Here `n`
    // is the parameter, which hides the member of the same name.
    explicit Block(size_t n) : n(n), p(new uint8_t[n == 0 ? 1 : n]) { std::memset(p.get(), kFill, n == 0 ? 1 : n); }
    // Looks at the n octets asked for. For n == 0 the loop does not run, so the spare octet of an
    // empty block is compared in Step::run instead.
    bool untouched_from(size_t from) const {
        for (size_t i = from; i < n; ++i)
            if (p[i] != kFill) return false;
        return true;
    }
    uint8_t *data() { return p.get(); }
    // The size asked for, 0 included, and not the size allocated.
    size_t n;
    std::unique_ptr<uint8_t[]> p;
};

// Bit 0 is the most significant bit of octet 0. Position 10 is in octet 10 >> 3 = 1, shifted right
// by 7 - 2 = 5.
unsigned bit_at(const uint8_t *p, uint64_t pos) { return (p[pos >> 3] >> (7 - (pos & 7))) & 1u; }

// Compares field by field because a memcmp of the whole record would also compare padding, whose
// content is not defined.
bool same_record(const ASN1_Stream &a, const ASN1_Stream &b) {
    return a.buf == b.buf && a.ptr == b.ptr && a.alloc == b.alloc && a.align == b.align && a.error == b.error &&
           a.bit == b.bit && a.max == b.max && a.consumed == b.consumed;
}

// The distance is taken on integers, so a cursor below the start wraps to a huge offset and fails
// the comparison instead of being undefined pointer arithmetic. With 13 bits consumed, ptr must be
// one octet past buf and bit must be 5.
bool cursor_ok(const ASN1_Stream &s) {
    const uintptr_t off = reinterpret_cast<uintptr_t>(s.ptr) - reinterpret_cast<uintptr_t>(s.buf);
    return s.bit < 8 && 8 * static_cast<uint64_t>(off) + s.bit == s.consumed;
}

// Parameters of one read.
struct Params {
    // Two things in one octet: the remainder by kCodes picks the read, and an odd quotient asks
    // for lenient reading.
    uint8_t code;
    uint8_t p[11];
    // Reads big-endian and wraps round after the eleventh octet: u(1, 2) is p[1] << 8 | p[2], and
    // u(8, 4) takes p[8], p[9], p[10] and then p[0]. Parameters of one read may therefore share
    // octets, and changing one offset can tie two values together.
    uint64_t u(unsigned at, unsigned octets) const {
        uint64_t v = 0;
        for (unsigned i = 0; i < octets; ++i) v = v << 8 | p[(at + i) % 11];
        return v;
    }
};

// The constraint as the C functions take it, with ext as 0 or 1. run_read builds the C++ form from
// the same values, so both calls see one constraint.
struct SizeC {
    uint32_t lb, ub, ext;
};

// A size constraint of every kind: small fixed, any fixed below 64K, ranged below 64K,
// ub of 64K or more, none, and lb above ub.
SizeC size_of(const Params &q) {
    // Both values lie in 0..65535. They come from p[1..4], while the string cases take their room
    // from p[5..6], so size and room vary independently.
    const uint32_t a = static_cast<uint32_t>(q.u(1, 2)), b = static_cast<uint32_t>(q.u(3, 2));
    // The top bit also takes part in the remainder below, yet each kind still occurs with and
    // without the marker, since the low seven bits alone reach all seven remainders.
    const uint32_t ext = q.p[0] >> 7;
    switch (q.p[0] % 7) {
        case 0:
            return {a % 300, a % 300, ext};
        case 1:
            return {a, a, ext};
        case 2:
            return {a % 1000, a % 1000 + b % 2000, ext};
        case 3:
            return {a % 100, 65536 + b, ext};
        case 4:
            return {0, ASN1_UNBOUNDED, ext};
        case 5:
            return {a % 20, ASN1_UNBOUNDED, ext};
        default:
            // The two values are used as drawn, in either order, so lb above ub turns up here
            // along with ordinary ranges.
            return {a, b, ext};
    }
}

// Bounds of a constrained whole number: any lb, a span of 0..64 bits (not always 2^w - 1),
// sometimes lb above ub.
void int_bounds(const Params &q, int64_t &lb, int64_t &ub) {
    // The width runs over 0..64. Width 0 gives mask 0 and so span 0, a range of one value.
    const unsigned w = q.p[0] % 65;
    // Width 64 is taken apart because shifting a 64-bit value by 64 is undefined.
    const uint64_t mask = w == 64 ? ~UINT64_C(0) : (UINT64_C(1) << w) - 1;
    // Subtracting p[10] moves the span off 2^w - 1, so some bit patterns of the field fall outside
    // the range. With w = 8 and p[10] = 5 the mask is 255 and the span 250. A mask no larger than
    // p[10] is kept whole, which avoids a wrap.
    const uint64_t span = mask > q.p[10] ? mask - q.p[10] : mask;
    lb = static_cast<int64_t>(q.u(1, 8));
    // How far lb lies above INT64_MIN, computed unsigned since the difference can exceed
    // INT64_MAX.
    const uint64_t from_min = static_cast<uint64_t>(lb) - static_cast<uint64_t>(INT64_MIN);
    // If lb + span would pass INT64_MAX, lb is moved down so that ub lands exactly there. For lb =
    // INT64_MAX and span = 10, from_min is UINT64_MAX, 10 > 0 holds, and the range becomes
    // INT64_MAX - 10 .. INT64_MAX.
    if (span > UINT64_MAX - from_min) lb = static_cast<int64_t>(static_cast<uint64_t>(INT64_MAX) - span);
    // Added unsigned, since the span may be larger than an int64_t can hold and signed overflow is
    // undefined.
    ub = static_cast<int64_t>(static_cast<uint64_t>(lb) + span);
    // One value of p[9] in four (both bits of 0x81 set) gives an empty range. A reader that
    // accepts it fails the caller's lb..ub check. The test on INT64_MIN keeps lb - 1 from
    // overflowing.
    if ((q.p[9] & 0x81) == 0x81 && lb > INT64_MIN) ub = lb - 1;
}

// The alphabets of kAlpha: the types' own, then FROM in index and code forms.
const ASN1_Alphabet &alphabet_of(unsigned k) {
    // These arrays have to be static for the constructor of the local struct to name them: a local
    // class cannot use its function's automatic variables.
    static const uint32_t upper[] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                     'N', 'O', 'P', 'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'};
    // Characters with gaps between them, two of them above 255, so their position in the list
    // differs from their code and one octet cannot hold them all.
    static const uint32_t sparse[] = {' ', 'a', 0x3b1, 0x4e00};
    static const uint32_t digits[] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    static const struct Table {
        // Entries 0..2 are copied from the library's tables. Entries 3..6 start zeroed and are
        // filled in the constructor body, which runs once, on the first call. The size here and
        // the remainder in the return must change together.
        ASN1_Alphabet a[7];
        Table() : a{asn1_alphabet_printable, asn1_alphabet_bmp, asn1_alphabet_universal} {
            // The last argument is the number of characters in the array, written by hand: 26, 4
            // and 10 have to follow any change to the lists above.
            asn1_alphabet_from(&a[3], &asn1_alphabet_ia5, upper, 26);
            asn1_alphabet_from(&a[4], &asn1_alphabet_bmp, sparse, 4);
            asn1_alphabet_from(&a[5], &asn1_alphabet_universal, digits, 10);
            asn1_alphabet_from(&a[6], &asn1_alphabet_ia5, upper + 23, 1);  // one character: no bits
        }
    } table;
    return table.a[k % 7];
}

// The position of an enumerator is part of the input format. A new or moved one changes what
// stored corpus inputs mean, and kCodes must stay last because it is the divisor. With kCodes at
// 25, code octet 32 gives 32 % 25 = 7, kBool, and 32 / 25 = 1, a lenient read.
enum Code : uint8_t {
    kInt,
    kUint,
    kSemiInt,
    kSemiUint,
    kUnconstrained,
    kIntExt,
    kSmall,
    kBool,
    kEnum,
    kChoice,
    kLengthPart,
    kBitString,
    kOctetString,
    kIa5,
    kVisible,
    kNumeric,
    kUtf8,
    kPreamble,
    kBitmap,
    kCount,
    kOpenType,
    kEnd,      // uper_get_end / get_end
    kPutOpen,  // an open type written from a stream that may hold no complete encoding
    kOverlap,  // a string read into the stream's own buffer
    kAlpha,    // PrintableString, BMPString, UniversalString, a FROM on them (alphabet_of)
    kCodes
};

// The bits a read consumed, [from, from + n) of the input, equal the first n bits a writer
// put into a fresh buffer.
struct Rewrite {
    // Value-initialised, so all octets start as zero, and declared before the constructor body
    // that binds the stream to it.
    std::vector<uint8_t> buf = std::vector<uint8_t>(8192);
    ASN1_Stream s;
    // 8192 octets are 65536 bits, so a bound of 65535 stays inside the buffer. The stream refers
    // to this object's own storage; a copied Rewrite would still write into the first one's
    // buffer.
    Rewrite() { uper_init_stream(&s, buf.data(), 65535); }
    // Together with the conversion below, this lets a Rewrite be handed straight to the C writers
    // as their stream and its record be read with an arrow.
    ASN1_Stream *operator->() { return &s; }
    operator ASN1_Stream *() { return &s; }
    // The length is compared first: a writer that refused the value, or took a different number of
    // bits, fails even if the common bits agree.
    bool same_bits(const uint8_t *in, uint32_t from, uint32_t n) const {
        if (s.error != 0 || s.consumed != n) return false;
        for (uint32_t i = 0; i < n; ++i)
            if (bit_at(in, from + i) != bit_at(buf.data(), i)) return false;
        return true;
    }
};

// One read: the C call on `s`, the C++ member on a copy of it, compared, then the checks.
// `room` sizes the destinations; the results land in *dst and the return value.
struct Step {
    // A reference to the caller's stream, so the C call in run() really advances it and accepted()
    // sees the state after the call.
    ASN1_Stream &s;
    const uint8_t *in;  // input octets (for the rewrite comparison)
    unsigned code;

    // Runs c(stream, dest) and cpp(reader, dest) from the same state on two destinations
    // of `octets` octets; checks they agree and what a refusal must leave.
    template <class C, class Cpp>
    uint64_t run(size_t octets, Block &dst, C &&c, Cpp &&cpp) {
        // Taken before either call: it is the yardstick for the binding check and for what a
        // refusal must leave in place.
        const ASN1_Stream before = s;
        // Same size and same fill as dst, so octets that neither call touches compare equal.
        Block other(octets);
        // The reader is created over nothing and then given a copy of the record, which puts it at
        // the same position as `s`. This has to precede the C call, which moves `s`.
        asn1::uper::Reader r{std::span<const uint8_t>{}};
        *r.native() = s;
        // The C call comes first on purpose. Several C++ lambdas compare against variables that
        // the C lambda sets (`unknown`, `more`, the error flag of `s`), so swapping the two calls
        // would make them compare with stale values.
        const uint64_t got = c(&s, dst.data());
        const uint64_t got_cpp = cpp(r, other.data());
        CHECK(got == got_cpp, "C and C++ results differ");
        CHECK(same_record(s, *r.native()), "C and C++ records differ");
        // With no octets requested, the one spare octet of each block is compared, which also
        // covers reads that have no destination.
        CHECK(std::memcmp(dst.data(), other.data(), octets == 0 ? 1 : octets) == 0, "C and C++ destinations differ");
        CHECK(cursor_ok(s), "cursor invariant broken");
        CHECK(s.buf == before.buf && s.max == before.max && s.align == before.align && s.alloc == before.alloc,
              "binding changed");
        // Looks at a fresh refusal, where the flag was clear before the call and is set after it.
        if (before.error == 0 && s.error != 0) {
            ASN1_Stream back = s;
            // Clearing the flag in a copy leaves a record that must equal the earlier one in each
            // compared field, so the cursor may not have moved.
            back.error = 0;
            CHECK(same_record(back, before), "a refusal moved the stream");
            CHECK(dst.untouched_from(0), "a refusal wrote into the destination");
        }
        // (The end of an encoding of no bits moves past its one octet, to the bound itself.)
        if (s.error == 0)
            CHECK(s.consumed < s.max || s.consumed == before.consumed || (code == kEnd && s.consumed == 8),
                  "read past the bound");
        return got;
    }
    // Call it after run(), with the record copied before it. It separates a completed read from
    // one refused now or entered with the error already set.
    bool accepted(const ASN1_Stream &before) const { return before.error == 0 && s.error == 0; }
};

// Performs one read and proves it by writing the value back. A case derives its parameters from
// `q`, runs both APIs through Step::run, returns early on a refusal, checks the value's range, and
// writes it into `w`. The comparison after the switch then covers all cases that break out of it.
// Cases that return have done their own checks, because they leave nothing in `w` to compare.
void run_read(ASN1_Stream &s, const uint8_t *in, const Params &q) {
    const unsigned code = q.code % kCodes;
    // Codes from kCodes on read leniently: the value written again may take fewer bits.
    const bool lenient = (q.code / kCodes) % 2 != 0;
    // The setting lasts beyond this call and is not part of the stream record, so it has to be
    // undone before the next read.
    asn1_set_lenient(lenient ? 1 : 0);
    // A destructor does the reset because the cases leave through many early returns.
    struct Strict {
        ~Strict() { asn1_set_lenient(0); }
    } strict;
    Step st{s, in, code};
    // A copy and not a reference: it keeps the state from before the read for accepted().
    const ASN1_Stream before = s;
    // The bit position where this read starts. The rewrite comparison and the checks on input bits
    // count from it.
    const uint32_t from = s.consumed;
    Rewrite w;
    // Stands in as the destination of reads that return their whole result as a number.
    Block none(0);
    const SizeC z = size_of(q);
    const asn1::Size zz{z.lb, z.ub, z.ext != 0};
    switch (code) {
        case kInt: {
            int64_t lb, ub;
            int_bounds(q, lb, ub);
            // Results travel through run() as uint64_t so that one template serves all reads. The
            // cast back restores negative values.
            const auto v = static_cast<int64_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) { return static_cast<uint64_t>(uper_get_int(t, lb, ub, nullptr)); },
                [&](asn1::uper::Reader &r, uint8_t *) { return static_cast<uint64_t>(r.get_int(lb, ub)); }));
            if (!st.accepted(before)) return;
            // This range check also catches a reader that accepts an empty range, since no value
            // satisfies it.
            CHECK(v >= lb && v <= ub, "value outside lb..ub");
            uper_put_int(w, v, lb, ub);
            break;
        }
        case kUint: {
            int64_t slb, sub;
            int_bounds(q, slb, sub);
            // Flipping the top bit maps signed order onto unsigned order: INT64_MIN becomes 0 and
            // 0 becomes 2^63. The span is kept, and so is an lb above ub, so int_bounds serves
            // both signed and unsigned reads.
            const uint64_t lb = static_cast<uint64_t>(slb) ^ (UINT64_C(1) << 63);
            const uint64_t ub = static_cast<uint64_t>(sub) ^ (UINT64_C(1) << 63);
            const uint64_t v = st.run(
                0, none, [&](ASN1_Stream *t, uint8_t *) { return uper_get_uint(t, lb, ub, nullptr); },
                [&](asn1::uper::Reader &r, uint8_t *) { return r.get_uint(lb, ub); });
            if (!st.accepted(before)) return;
            CHECK(v >= lb && v <= ub, "value outside lb..ub");
            uper_put_uint(w, v, lb, ub);
            break;
        }
        case kSemiInt: {
            const auto lb = static_cast<int64_t>(q.u(1, 8));
            const auto v = static_cast<int64_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) { return static_cast<uint64_t>(uper_get_semi_int(t, lb, nullptr)); },
                [&](asn1::uper::Reader &r, uint8_t *) { return static_cast<uint64_t>(r.get_semi_int(lb)); }));
            if (!st.accepted(before)) return;
            CHECK(v >= lb, "value below lb");
            uper_put_semi_int(w, v, lb);
            break;
        }
        case kSemiUint: {
            // The shift of 0..63 bits varies the size of lb. A shift of 56 leaves just the octet
            // p[1], and a shift of 0 uses all 64 bits.
            const uint64_t lb = q.u(1, 8) >> (q.p[0] % 64);
            const uint64_t v = st.run(
                0, none, [&](ASN1_Stream *t, uint8_t *) { return uper_get_semi_uint(t, lb, nullptr); },
                [&](asn1::uper::Reader &r, uint8_t *) { return r.get_semi_uint(lb); });
            if (!st.accepted(before)) return;
            CHECK(v >= lb, "value below lb");
            uper_put_semi_uint(w, v, lb);
            break;
        }
        case kUnconstrained: {
            const auto v = static_cast<int64_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) {
                    return static_cast<uint64_t>(uper_get_unconstrained_int(t, nullptr));
                },
                [&](asn1::uper::Reader &r, uint8_t *) { return static_cast<uint64_t>(r.get_unconstrained_int()); }));
            if (!st.accepted(before)) return;
            uper_put_unconstrained_int(w, v);
            break;
        }
        case kIntExt: {
            int64_t lb, ub;
            int_bounds(q, lb, ub);
            const auto v = static_cast<int64_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) { return static_cast<uint64_t>(uper_get_int_ext(t, lb, ub, nullptr)); },
                [&](asn1::uper::Reader &r, uint8_t *) { return static_cast<uint64_t>(r.get_int_ext(lb, ub)); }));
            // There is no check against lb..ub here, because with an extensible constraint a value
            // outside the range is a legal result.
            if (!st.accepted(before)) return;
            uper_put_int_ext(w, v, lb, ub);
            break;
        }
        case kSmall: {
            const uint64_t v = st.run(
                0, none, [&](ASN1_Stream *t, uint8_t *) { return uper_get_small_number(t, nullptr); },
                [&](asn1::uper::Reader &r, uint8_t *) { return r.get_small_number(); });
            if (!st.accepted(before)) return;
            uper_put_small_number(w, v);
            break;
        }
        case kBool: {
            const uint64_t v = st.run(
                0, none, [&](ASN1_Stream *t, uint8_t *) { return static_cast<uint64_t>(uper_get_boolean(t, nullptr)); },
                [&](asn1::uper::Reader &r, uint8_t *) { return static_cast<uint64_t>(r.get_boolean()); });
            if (!st.accepted(before)) return;
            uper_put_boolean(w, static_cast<uint32_t>(v));
            break;
        }
        case kEnum:
        case kChoice: {
            // Odd p[0] gives 0..299 root items, even p[0] any 32-bit number. Both include 0, an
            // empty root.
            const uint32_t nroot =
                q.p[0] & 1 ? static_cast<uint32_t>(q.u(1, 2) % 300) : static_cast<uint32_t>(q.u(1, 4));
            const bool ext = (q.p[5] & 1) != 0;
            // With the top bit of p[6] set, that octet leads the 32-bit number, so the count is at
            // least 2^31. Otherwise it is 0..127.
            const uint32_t nknown = q.p[6] & 0x80 ? static_cast<uint32_t>(q.u(6, 4)) : q.p[6];
            const bool is_enum = code == kEnum;
            // Starts at a value that is neither flag state, so a reader that accepts an unknown
            // index without setting the flag is caught below.
            uint32_t unknown = 2;
            const auto v = static_cast<uint32_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) {
                    return static_cast<uint64_t>(is_enum
                                                     ? uper_get_enumerated(t, nroot, ext, nknown, &unknown, nullptr)
                                                     : uper_get_choice_index(t, nroot, ext, nknown, &unknown, nullptr));
                },
                [&](asn1::uper::Reader &r, uint8_t *) {
                    bool u = false;
                    const uint32_t i =
                        is_enum ? r.get_enumerated(nroot, ext, nknown, &u) : r.get_choice_index(nroot, ext, nknown, &u);
                    // Compares with 1 and not with "non-zero", so an `unknown` the C call left at
                    // 2 counts as false.
                    CHECK(u == (unknown == 1), "C and C++ differ on unknown");
                    return static_cast<uint64_t>(i);
                }));
            if (!st.accepted(before)) return;
            CHECK(ext || v < nroot, "index outside the root");
            // Indices past the root count from 0 at nroot. With nroot 4 and nknown 2, v = 5 is
            // addition 1 and known, while v = 6 is addition 2 and must be flagged.
            CHECK((unknown == 1) == (v >= nroot && v - nroot >= nknown), "unknown flag wrong");
            // A writer that knows this many items refuses an index past them, and writes
            // the same bits from one that knows the index.
            const uint32_t known_w = v >= nroot ? v - nroot + 1 : 0;
            // Tries the same index with one item fewer known, using a buffer of its own so that
            // `w` stays fresh for the real write. With known_w = 3, a writer that knows 2
            // additions must refuse addition 2 and write nothing.
            if (v >= nroot && known_w > 1) {
                Rewrite refused;
                const ASN1_Refusal why = is_enum ? uper_put_enumerated(refused, v, nroot, ext, known_w - 1)
                                                 : uper_put_choice_index(refused, v, nroot, ext, known_w - 1);
                CHECK(why == ASN1_CONSTRAINT && refused->consumed == 0, "an index past the items known was written");
            }
            if (is_enum)
                uper_put_enumerated(w, v, nroot, ext, known_w);
            else
                uper_put_choice_index(w, v, nroot, ext, known_w);
            break;
        }
        case kEnd: {
            (void)st.run(
                0, none, [&](ASN1_Stream *t, uint8_t *) { return static_cast<uint64_t>(uper_get_end(t)); },
                [&](asn1::uper::Reader &r, uint8_t *) {
                    // The C function returns the refusal itself, the C++ member a bool. Mapping
                    // false to the recorded reason makes run() compare why an end was refused, and
                    // not just that it was.
                    const bool ok = r.get_end();
                    return static_cast<uint64_t>(ok ? ASN1_ACCEPTED : static_cast<ASN1_Refusal>(r.reason()));
                });
            // There is no value to write again, so an accepted end is verified here directly
            // against the input bits.
            if (!st.accepted(before)) return;
            // Accepted: nothing but zero padding to the end of the bound buffer, or the lone 00.
            const uint32_t nb = (s.max + 6u) / 8u;
            CHECK(8 * (s.ptr - s.buf) + s.bit == s.consumed && static_cast<uint32_t>((s.consumed + 7) / 8) == nb,
                  "end accepted before the last octet");
            // Runs to the end of the last octet, so bits of that octet cut off by the bound have
            // to be zero too.
            for (uint32_t b = from; b < 8 * nb; ++b) CHECK(bit_at(in, b) == 0, "end accepted over a 1 bit");
            return;
        }
        // Uses nothing but the parameters. The input stream is neither read nor moved, so the next
        // read starts at the same place.
        case kPutOpen: {
            // An inner stream over a heap block of 1..8 octets, written, then perhaps spoilt.
            const uint32_t octets = 1 + q.p[0] % 8;
            Block ib(octets);
            // Block fills its memory with a pattern, whereas the writers here are given zeroed
            // buffers.
            std::memset(ib.data(), 0, octets);
            ASN1_Stream inner{};
            uper_init_stream(&inner, ib.data(), 8 * octets);
            // The width is at most 8 * octets - 1, one below the bound, so the write fits. A width
            // of 0 leaves a stream with nothing in it.
            uper_put_bits_stream(&inner, q.u(1, 8), q.p[9] % (8 * octets));
            // Values 0 and 5 leave the inner stream as written; 1 to 4 each disturb one aspect of
            // its record.
            const unsigned spoil = q.p[10] % 6;
            if (spoil == 1) inner.error = 1;
            if (spoil == 2) inner.consumed = static_cast<uint16_t>(q.u(2, 2));
            if (spoil == 3) {
                ASN1_Extension e{};
                e.ellipses = 1;
                // The mask limits the length to 0..32767.
                e.length = static_cast<uint16_t>(q.u(3, 2) & 0x7fff);
                (void)uper_get_ext_skip(&inner, &e);
                // The flag is cleared so that whatever the skip did to the cursor has to be judged
                // from the cursor itself.
                inner.error = 0;
            }
            if (spoil == 4) inner.buf = nullptr;
            // Derived from the record as it stands and not from `spoil`, since a spoilt stream can
            // still be valid: a null buffer with nothing written, or a random count equal to the
            // true one. An empty stream needs just a clear error flag; any other needs a buffer, a
            // count below the bound, and a cursor that matches the count.
            const bool holds =
                inner.error == 0 &&
                (inner.consumed == 0 ||
                 (inner.buf != nullptr && inner.consumed < inner.max &&
                  8 * (reinterpret_cast<uintptr_t>(inner.ptr) - reinterpret_cast<uintptr_t>(inner.buf)) + inner.bit ==
                      inner.consumed));
            Rewrite out;
            const ASN1_Refusal why = uper_put_open_type(out, &inner);
            // The conditional covers both outcomes: an acceptable inner stream must be written,
            // any other must be refused as an argument error with the outer stream unmoved.
            CHECK(holds ? why == ASN1_ACCEPTED : why == ASN1_ARGUMENT && out->consumed == 0,
                  "an open type written from a stream that holds no encoding");
            std::vector<uint8_t> out2(8192);
            asn1::uper::Writer cw(out2);
            uint8_t spare[1];
            // The writer is built over a spare octet just to obtain an object; the next statement
            // replaces its record with the inner stream's.
            asn1::uper::Writer iw(spare);
            *iw.native() = inner;
            cw.put_open_type(iw);
            // Both buffers start zeroed with 8192 octets, so comparing them whole also finds stray
            // writes after the encoding.
            CHECK(cw.ok() == holds && cw.bits() == out->consumed && std::memcmp(out2.data(), out.buf.data(), 8192) == 0,
                  "C and C++ open types differ");
            return;
        }
        case kOverlap: {
            // A string read from a copy of the input into that copy itself, at an offset from
            // its start, against the same read into a separate destination.
            const size_t n = (s.max + 6u) / 8u;
            const uint32_t room = static_cast<uint32_t>(q.u(5, 2) % (n + 1));
            // Keeps [at, at + room) inside the copy: with n = 10 and room = 4, the offset is 0..6.
            const size_t at = room == 0 ? 0 : q.u(7, 2) % (n - room + 1);
            const unsigned which = q.p[9] % 3;
            const auto read = [&](ASN1_Stream *t, uint8_t *d) -> uint32_t {
                if (which == 0) return uper_get_octet_string(t, d, room, z.lb, z.ub, z.ext, nullptr);
                // The bit string reader counts its room in bits, the other two in octets or
                // characters.
                if (which == 1) return uper_get_bit_string(t, d, 8 * room, z.lb, z.ub, z.ext, nullptr);
                return uper_get_ia5_string(t, reinterpret_cast<char *>(d), room, z.lb, z.ub, z.ext, nullptr);
            };
            // `a` is both source and destination, `b` is a source left alone during its read, and
            // `apart` receives what is read from `b`.
            Block a(n), b(n), apart(room);
            std::memcpy(a.data(), in, n);
            std::memcpy(b.data(), in, n);
            // Preloaded with the octets that `a` holds at the same offset, so parts of the
            // destination that the read leaves alone still match after the copy back.
            std::memcpy(apart.data(), in + at, room);
            ASN1_Stream sa = s, sb = s;
            // Each copied record is bound to its own buffer with the cursor at the same octet
            // offset. Without this the reads would run on the shared input, and a write into it
            // would spoil later reads.
            sa.buf = a.data();
            sa.ptr = a.data() + (s.ptr - s.buf);
            sb.buf = b.data();
            sb.ptr = b.data() + (s.ptr - s.buf);
            const uint32_t ra = read(&sa, a.data() + at);
            const uint32_t rb = read(&sb, apart.data());
            // Laying the separate result over `b` produces what `a` must hold if the overlap made
            // no difference.
            std::memcpy(b.data() + at, apart.data(), room);
            CHECK(ra == rb && sa.consumed == sb.consumed && sa.error == sb.error &&
                      std::memcmp(a.data(), b.data(), n) == 0,
                  "a read into its own buffer differs from one apart");
            asn1::uper::Reader r{std::span<const uint8_t>{}};
            // A third copy is needed because the C read has already changed `a`.
            Block c(n);
            std::memcpy(c.data(), in, n);
            ASN1_Stream sc = s;
            sc.buf = c.data();
            sc.ptr = c.data() + (s.ptr - s.buf);
            *r.native() = sc;
            uint8_t *const d = c.data() + at;
            const uint32_t rc = which == 0   ? r.get_octet_string({d, room}, zz)
                                : which == 1 ? r.get_bit_string({d, room}, zz)
                                             : r.get_ia5_string({reinterpret_cast<char *>(d), room}, zz);
            CHECK(rc == ra && r.native()->consumed == sa.consumed && std::memcmp(c.data(), a.data(), n) == 0,
                  "C and C++ differ reading into their own buffer");
            // All work was done on copied records, so the shared stream stays where it was.
            return;
        }
        case kLengthPart: {
            bool more = false;
            const auto v = static_cast<uint32_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) {
                    uint32_t m = 0;
                    const uint32_t u = uper_get_length_part(t, &m, nullptr);
                    more = m != 0;
                    return static_cast<uint64_t>(u);
                },
                [&](asn1::uper::Reader &r, uint8_t *) {
                    bool m = false;
                    const uint32_t u = r.get_length_part(m);
                    CHECK(m == more, "C and C++ differ on more");
                    return static_cast<uint64_t>(u);
                }));
            if (!st.accepted(before)) return;
            // A part with more to follow is a fragment of 1 to 4 times 16384 items; a final part
            // has fewer than 16384, possibly none.
            CHECK(more ? v % 16384 == 0 && v >= 16384 && v <= 65536 : v < 16384, "part out of its range");
            // Offered exactly v items, the writer must take them all as one part: 32768 has to
            // come back as one fragment and not as two of 16384.
            CHECK(uper_put_length_part(w, v, nullptr) == v, "the writer picks another part");
            break;
        }
        case kBitString: {
            const uint32_t room = static_cast<uint32_t>(q.u(5, 2));
            // Rounds the room in bits up to the octets the block needs; a room of 0 bits gives an
            // empty block.
            const size_t octets = (room + 7) / 8;
            Block dst(octets);
            const auto n = static_cast<uint32_t>(st.run(
                octets, dst,
                [&](ASN1_Stream *t, uint8_t *d) { return uper_get_bit_string(t, d, room, z.lb, z.ub, z.ext, nullptr); },
                [&](asn1::uper::Reader &r, uint8_t *d) {
                    // The C++ member takes its room from the span: whole octets.
                    if (room % 8 != 0)
                        return static_cast<uint64_t>(
                            uper_get_bit_string(r.native(), d, room, z.lb, z.ub, z.ext, nullptr));
                    return static_cast<uint64_t>(r.get_bit_string({d, octets}, zz));
                }));
            if (!st.accepted(before)) return;
            CHECK(n <= room, "more bits than the room");
            CHECK(dst.untouched_from((n + 7) / 8), "wrote past the string");
            // For n = 11 the mask is 0xff >> 3 = 0x1f, the low five bits of octet 1. For whole
            // octets there is no partly used octet, and indexing n / 8 could leave the block.
            if (n % 8 != 0) CHECK((dst.data()[n / 8] & (0xffu >> (n % 8))) == 0, "bits after the string not cleared");
            uper_put_bit_string(w, dst.data(), n, z.lb, z.ub, z.ext);
            break;
        }
        case kOctetString:
        case kUtf8: {
            // Ranges over 0..8999 octets. The input holds at most 8192, so there are destinations
            // larger than any octet string it can carry as well as ones too small.
            const uint32_t room = static_cast<uint32_t>(q.u(5, 2) % 9000);
            Block dst(room);
            const bool utf8 = code == kUtf8;
            const auto n = static_cast<uint32_t>(st.run(
                room, dst,
                [&](ASN1_Stream *t, uint8_t *d) {
                    // The UTF-8 call takes no size constraint, so `z` plays no part in it.
                    return utf8 ? uper_get_utf8_string(t, d, room, nullptr)
                                : uper_get_octet_string(t, d, room, z.lb, z.ub, z.ext, nullptr);
                },
                [&](asn1::uper::Reader &r, uint8_t *d) {
                    return utf8 ? r.get_utf8_string({d, room}) : r.get_octet_string({d, room}, zz);
                }));
            if (!st.accepted(before)) return;
            CHECK(n <= room, "more octets than the room");
            CHECK(dst.untouched_from(n), "wrote past the string");
            if (utf8)
                uper_put_utf8_string(w, dst.data(), n);
            else
                uper_put_octet_string(w, dst.data(), n, z.lb, z.ub, z.ext);
            break;
        }
        case kIa5:
        case kVisible:
        case kNumeric: {
            const uint32_t room = static_cast<uint32_t>(q.u(5, 2) % 9000);
            Block dst(room);
            const auto n = static_cast<uint32_t>(st.run(
                room, dst,
                [&](ASN1_Stream *t, uint8_t *d) {
                    char *c = reinterpret_cast<char *>(d);
                    return code == kIa5       ? uper_get_ia5_string(t, c, room, z.lb, z.ub, z.ext, nullptr)
                           : code == kVisible ? uper_get_visible_string(t, c, room, z.lb, z.ub, z.ext, nullptr)
                                              : uper_get_numeric_string(t, c, room, z.lb, z.ub, z.ext, nullptr);
                },
                [&](asn1::uper::Reader &r, uint8_t *d) {
                    const std::span<char> c{reinterpret_cast<char *>(d), room};
                    return code == kIa5       ? r.get_ia5_string(c, zz)
                           : code == kVisible ? r.get_visible_string(c, zz)
                                              : r.get_numeric_string(c, zz);
                }));
            if (!st.accepted(before)) return;
            CHECK(n <= room, "more characters than the room");
            CHECK(dst.untouched_from(n), "wrote past the string");
            const char *c = reinterpret_cast<const char *>(dst.data());
            if (code == kIa5)
                uper_put_ia5_string(w, c, n, z.lb, z.ub, z.ext);
            else if (code == kVisible)
                uper_put_visible_string(w, c, n, z.lb, z.ub, z.ext);
            else
                uper_put_numeric_string(w, c, n, z.lb, z.ub, z.ext);
            break;
        }
        case kAlpha: {
            const unsigned k = q.p[8] % 7;
            const ASN1_Alphabet &a = alphabet_of(k);
            const uint32_t room = static_cast<uint32_t>(q.u(5, 2) % 9000);
            // Room counts characters and the block counts octets, so it is scaled by 1, 2 or 4.
            // Storage from new[] of unsigned char is aligned for objects that fit in it, which
            // permits the wider casts below.
            Block dst(static_cast<size_t>(room) * a.width);
            const auto n = static_cast<uint32_t>(st.run(
                static_cast<size_t>(room) * a.width, dst,
                [&](ASN1_Stream *t, uint8_t *d) {
                    // Entries 0..2 go through the function of their type, the rest through the
                    // general one with the table passed in.
                    if (k == 0)
                        return uper_get_printable_string(t, reinterpret_cast<char *>(d), room, z.lb, z.ub, z.ext,
                                                         nullptr);
                    if (k == 1)
                        return uper_get_bmp_string(t, reinterpret_cast<uint16_t *>(d), room, z.lb, z.ub, z.ext,
                                                   nullptr);
                    if (k == 2)
                        return uper_get_universal_string(t, reinterpret_cast<uint32_t *>(d), room, z.lb, z.ub, z.ext,
                                                         nullptr);
                    return uper_get_chars(t, &a, d, room, z.lb, z.ub, z.ext, nullptr);
                },
                [&](asn1::uper::Reader &r, uint8_t *d) {
                    // All three spans start at the same block, but just the one whose element size
                    // equals the alphabet's width describes it correctly. The selection below must
                    // therefore follow a.width.
                    const std::span<char> c8{reinterpret_cast<char *>(d), room};
                    const std::span<char16_t> c16{reinterpret_cast<char16_t *>(d), room};
                    const std::span<char32_t> c32{reinterpret_cast<char32_t *>(d), room};
                    if (k == 0) return r.get_printable_string(c8, zz);
                    if (k == 1) return r.get_bmp_string(c16, zz);
                    if (k == 2) return r.get_universal_string(c32, zz);
                    return a.width == 1   ? r.get_chars(a, c8, zz)
                           : a.width == 2 ? r.get_chars(a, c16, zz)
                                          : r.get_chars(a, c32, zz);
                }));
            if (!st.accepted(before)) return;
            CHECK(n <= room, "more characters than the room");
            CHECK(dst.untouched_from(static_cast<size_t>(n) * a.width), "wrote past the string");
            // Fetches each character at its stored width and asks the alphabet itself, so a
            // decoding that yields a foreign character is caught even where writing it back might
            // give the same bits.
            for (uint32_t i = 0; i < n; ++i) {
                uint32_t c = 0;
                if (a.width == 1) c = dst.data()[i];
                if (a.width == 2) {
                    uint16_t v;
                    std::memcpy(&v, dst.data() + 2 * static_cast<size_t>(i), 2);
                    c = v;
                }
                if (a.width == 4) std::memcpy(&c, dst.data() + 4 * static_cast<size_t>(i), 4);
                CHECK(asn1_alphabet_contains(&a, c), "read a character outside the alphabet");
            }
            // Written with the general function for entries 0..2 too, which ties the typed readers
            // to it. The result is checked at once, so a refusal is reported as such and not as a
            // bit difference.
            CHECK(uper_put_chars(w, &a, dst.data(), n, z.lb, z.ub, z.ext) == ASN1_ACCEPTED, "read value not written");
            break;
        }
        case kPreamble: {
            // Gives either 0..299 or 0..69 optional components; 0 means an empty presence bitmap.
            const uint32_t nopt = q.p[1] & 1 ? static_cast<uint32_t>(q.u(2, 2) % 300) : q.p[2] % 70u;
            const bool ext = (q.p[0] & 1) != 0;
            const size_t octets = (nopt + 7) / 8;
            Block dst(octets);
            const uint64_t extended = st.run(
                octets, dst,
                [&](ASN1_Stream *t, uint8_t *d) {
                    return static_cast<uint64_t>(uper_get_preamble(t, ext, d, nopt, nullptr));
                },
                [&](asn1::uper::Reader &r, uint8_t *d) {
                    return static_cast<uint64_t>(r.get_preamble(ext, {d, octets}, nopt));
                });
            if (!st.accepted(before)) return;
            CHECK(ext || extended == 0, "extension bit of a type without a marker");
            // With nopt = 10 the mask is 0xff >> 2 = 0x3f, so the six unused low bits of octet 1
            // have to be zero.
            if (nopt % 8 != 0) CHECK((dst.data()[nopt / 8] & (0xffu >> (nopt % 8))) == 0, "padding not cleared");
            uper_put_preamble(w, ext, static_cast<uint32_t>(extended), dst.data(), nopt);
            break;
        }
        case kBitmap: {
            // Gives 0..79 octets, so room is a whole number of octets, up to 632 bits. With no
            // room at all an accepted read fails the check on n below.
            const size_t octets = q.u(1, 2) % 80;
            const auto room = static_cast<uint32_t>(8 * octets);
            Block dst(octets);
            const auto n = static_cast<uint32_t>(st.run(
                octets, dst, [&](ASN1_Stream *t, uint8_t *d) { return uper_get_extension_bitmap(t, d, room, nullptr); },
                [&](asn1::uper::Reader &r, uint8_t *d) {
                    return r.get_extension_bitmap({d, octets});
                }));
            if (!st.accepted(before)) return;
            CHECK(n >= 1 && n <= room, "bitmap count out of its range");
            CHECK(dst.untouched_from((n + 7) / 8), "wrote past the bitmap");
            uper_put_extension_bitmap(w, dst.data(), n);
            break;
        }
        case kCount: {
            // SEQUENCE OF NULL: the components take no bits, so a fragmented count is read
            // to its end here, as a caller would, and checked as a whole.
            bool more = false;
            const auto first = static_cast<uint32_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) {
                    uint32_t m = 0;
                    const uint32_t n = uper_get_count(t, z.lb, z.ub, z.ext, &m, nullptr);
                    more = m != 0;
                    return static_cast<uint64_t>(n);
                },
                [&](asn1::uper::Reader &r, uint8_t *) {
                    bool m = false;
                    const uint32_t n = r.get_count(zz, m);
                    CHECK(m == more, "C and C++ differ on more");
                    return static_cast<uint64_t>(n);
                }));
            if (!st.accepted(before)) return;
            // Remembered now because the loop below clears `more`, and the write at the end has to
            // know whether further parts follow the first.
            const bool fragmented = more;
            // 64 bits wide so that adding parts cannot wrap before the comparison with UINT32_MAX.
            uint64_t total = first;
            bool canonical = true;
            uint32_t last = first;
            while (more) {
                uint32_t m = 0;
                const uint32_t part = uper_get_length_part(&s, &m, nullptr);
                // The input ended or was refused between fragments, so there is no complete count
                // to write back.
                if (s.error != 0) return;
                // A writer fills 65536-item fragments first, so just the last fragment may be
                // shorter. 65536, 16384, 5 passes with a total of 81925, while 16384 followed by
                // another fragment is marked as a form the writer would not choose.
                if (m != 0 && last < 65536) canonical = false;  // a short fragment is the last one
                total += part;
                last = part;
                more = m != 0;
            }
            // What the caller refuses: a count past 32 bits, fragments a writer would not
            // make, or a total on the wrong side of the constraint for the extension bit.
            const bool inside = total >= z.lb && total <= z.ub;
            // The extension bit, when there is one, is the first bit of this read, so it is taken
            // from the input at `from`.
            const bool ext_bit = z.ext != 0 && bit_at(in, from) != 0;
            // Inside the constraint the bit must be 0 and outside it 1. Equal truth values mean a
            // form the writer does not produce, so the bit comparison would not apply.
            if (!canonical || total > UINT32_MAX || inside == ext_bit) return;
            const auto n = static_cast<uint32_t>(total);
            // The writer returns how many items its first part covered, and `left` is what the
            // later parts must carry.
            uint32_t left = n - uper_put_count(w, n, z.lb, z.ub, z.ext, nullptr, nullptr);
            if (fragmented) {
                // Writes parts until one with fewer than 16384 items closes the count, even if it
                // is empty. For 81925 the first part takes 65536 and leaves 16389, then come 16384
                // and 5. For 81920 the closing part is 0.
                for (;;) {
                    const uint32_t part = uper_put_length_part(w, left, nullptr);
                    if (w->error != 0 || left < 16384) break;
                    left -= part;
                }
            }
            break;
        }
        case kOpenType: {
            ASN1_Stream view;
            // Fills the record with a pattern so that a field the reader fails to set shows up in
            // the checks below.
            std::memset(&view, 0x5c, sizeof view);
            const auto len = static_cast<uint32_t>(st.run(
                0, none,
                [&](ASN1_Stream *t, uint8_t *) {
                    return static_cast<uint64_t>(uper_get_open_type(t, &view, nullptr, nullptr));
                },
                [&](asn1::uper::Reader &r, uint8_t *) {
                    asn1::uper::Reader in = r.get_open_type();
                    // The C call has already run on `s`, so its error flag can be compared with
                    // the state of the C++ view.
                    CHECK(in.ok() == (s.error == 0), "C++ view and C result disagree");
                    // Recovers the content length from the view, whose bound is one above its last
                    // bit. Starting at bit 3 with 2 octets the bound is 3 + 16 + 1 = 20, and (20 -
                    // 3 - 1) / 8 = 2. A refusal counts as 0, which must equal the C result.
                    return static_cast<uint64_t>(in.ok() ? (in.bound() - in.bits() - 1) / 8 : 0);
                }));
            if (!st.accepted(before)) return;
            // The view counts from the octet where its content begins, so its count starts at the
            // bit offset in that octet. An accepted content has at least one octet.
            CHECK(len >= 1 && view.consumed == view.bit && view.max == view.bit + 8 * len + 1 && view.error == 0,
                  "view not bound to the content");
            // The content, read through the view to its last bit; one more bit is refused.
            Block content(len);
            CHECK(uper_get_bytes_stream(&view, content.data(), len) == len && view.error == 0,
                  "view content unreadable");
            // Shows that the view ends with its content: the bits that follow in the outer stream
            // must not be reachable through it.
            uper_get_bits_stream(&view, 1);
            CHECK(view.error == 1, "view reads past its content");
            uper_put_open_octets(w, content.data(), len);
            break;
        }
        default:
            return;
    }
    // A lenient read may accept a longer form than the writer chooses, so here the write has to
    // succeed and take no more bits than were read. A strict read demands identical bits.
    if (lenient)
        CHECK(w->error == 0 && w->consumed <= s.consumed - from, "a lenient read written again takes more bits");
    else
        CHECK(w.same_bits(in, from, s.consumed - from), "the value written again gives other bits");
}

}  // namespace

// Splits the input into a header, read descriptions and stream octets, then runs the reads one
// after another on a single stream. An accepted read moves the position from which the next one
// starts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2) return 0;
    const unsigned trim = data[0] & 7u, skip = (data[0] >> 3) & 7u;
    // Maps the octet to 1..8, so at least one read is asked for.
    const unsigned nreads = 1 + data[1] % 8;
    size_t pos = 2;
    std::vector<Params> reads;
    // A short input yields fewer reads than asked for, and whatever is left over becomes the
    // stream. With 30 octets and 8 reads requested, two descriptions are taken, pos stops at 26,
    // and 4 octets remain to be read.
    for (unsigned i = 0; i < nreads && pos + 12 <= size; ++i, pos += 12) {
        Params q;
        q.code = data[pos];
        std::memcpy(q.p, data + pos + 1, 11);
        reads.push_back(q);
    }
    size_t n = size - pos;
    if (n > 8192) n = 8192;
    // Nothing is left to bind a stream to, so the input ends here without running any read.
    if (n == 0) return 0;
    // The bound buffer is exactly the n octets: bound 8n - trim keeps ceil((max - 1) / 8)
    // and ceil(max / 8) both at n.
    uint64_t max = 8 * static_cast<uint64_t>(n) - trim;
    // Applies to 8192 octets with nothing trimmed, where the bound would be 65536.
    if (max > 65535) max = 65535;
    // A separate copy for the comparison at the end; comparing with the block itself would show
    // nothing.
    const std::vector<uint8_t> original(data + pos, data + pos + n);
    // Allocated at exactly n octets so that AddressSanitizer notices a read just past the end,
    // which the larger fuzzer input would hide.
    Block in(n);
    std::memcpy(in.data(), original.data(), n);
    ASN1_Stream s;
    uper_init_stream(&s, in.data(), static_cast<uint32_t>(max));
    // Starts the reads at a bit offset of 0..7 within the first octet, so fields are tried across
    // octet boundaries.
    uper_get_bits_stream(&s, skip);
    // The bound was too small even for the skipped bits, so the reads would start from a refused
    // stream.
    if (s.error != 0) return 0;
    for (const Params &q : reads) {
        run_read(s, in.data(), q);
        s.error = 0;  // each read starts clean; a set flag is covered by the C++ copy check
    }
    // Present for CHECK, which prints it. No read has this value, so the message marks a failure
    // found after all reads.
    const unsigned code = kCodes;
    CHECK(std::memcmp(in.data(), original.data(), n) == 0, "a reader modified the input");
    return 0;
}
