// message.h - the round-trip property: a message of typed fields with their constraints
// and values is encoded with the UPER and the OER operations into a buffer of a random
// size that is just sufficient or larger, decoded again, and every value must come back.
// The encoding is also compared octet for octet with one built here from the wire
// formats, so a fault shared by a writer and its reader is caught as well.
//
// Messages come from any source of numbers: the fuzz target draws them from its input,
// the property test from a seeded generator.
#ifndef LIBASN1_FUZZ_MESSAGE_H
#define LIBASN1_FUZZ_MESSAGE_H

#include <algorithm>
#include <random>

#include "harness.h"
#include "oer.h"
#include "uper.h"

namespace asn1_fuzz {

// The enumerators double as the numbers make_field draws below Count, so their order decides which
// field an input octet turns into. Count is the number of kinds and not a kind itself. A new kind
// needs a case in the size estimates, make_field, both models, both writers, both readers and both
// read scripts; without one in make_field it falls into the default there and becomes a BitString.
enum class Kind : uint8_t {
    Bits,         // a field of `width` (0..64) bits; OER: a value of `width` bits
    Reversed,     // as Bits, read back bit-reversed (UPER)
    Run,          // `data` as a raw octet run
    Length,       // OER length determinant of `value` (UPER leaves it out)
    Preamble,     // `noptions` optional fields (`value` the bitmap), a marker when
                  // `ellipses`, extension length `length`; the `length` bits of
                  // extension additions that follow are skipped by the reader
    OctetString,  // `data` with the size constraint `min`..`max`
    BitString,    // `width` (1..64) bits of `value`; set bit by bit when `by_bit`
    Count
};

// One flat record serves every kind, and members a kind does not use keep their defaults. The code
// relies on that: the writers store `length` in a preamble whenever it is nonzero, without looking
// at `ellipses`, so it must stay 0 when there is no marker.
struct Field {
    Kind kind = Kind::Bits;
    uint32_t width = 0;
    uint64_t value = 0;
    // `min` < `max` means a variable size with a length prefix. Anything else, `min` above `max`
    // included, means a fixed size of `max` octets and no prefix.
    uint32_t min = 0, max = 0;
    uint32_t noptions = 0;
    bool ellipses = false;
    uint32_t length = 0;
    bool by_bit = false;
    uint64_t seed = 0;  // content of extension additions
    std::vector<uint8_t> data;
};

// The same field list goes through both codecs, each with its own slack, so a message has to fit
// the limits of both.
struct Message {
    std::vector<Field> fields;
    uint32_t uper_slack = 0;  // bits of bound beyond what the message needs
    uint32_t oer_slack = 0;
    uint8_t oer_fill = 0;  // what an OER buffer holds before it is written
};

// A pure mixing function: equal inputs give equal outputs, and the unsigned arithmetic wraps by
// design. The model and the writer can therefore each produce the same addition content from
// `seed` + index without storing it in the field.
inline uint64_t splitmix(uint64_t x) {
    x += UINT64_C(0x9e3779b97f4a7c15);
    x = (x ^ (x >> 30)) * UINT64_C(0xbf58476d1ce4e5b9);
    x = (x ^ (x >> 27)) * UINT64_C(0x94d049bb133111eb);
    return x ^ (x >> 31);
}

// Numbers from fuzz input: each draw takes the octets it needs; an exhausted input
// gives zeros.
class ByteSource {
public:
    // Keeps only the pointer, so the input must outlive the source. A length of 0 means the
    // pointer is never read.
    ByteSource(const uint8_t *p, size_t n) : p_(p), n_(n) {}
    // The first octet drawn ends up most significant. Input that runs out midway leaves zeros in
    // the low octets.
    uint64_t bits64() {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | take();
        return v;
    }
    // Draws one octet for each significant octet of n - 1: below(1) takes none, below(65) one,
    // below(0x20000) three. An octet of 200 in below(65) gives 200 % 65 = 5. With n = 0 the final
    // remainder would be undefined, so callers must pass at least 1.
    uint64_t below(uint64_t n) {  // 0..n-1, n >= 1
        uint64_t v = 0;
        for (uint64_t r = n - 1; r != 0; r >>= 8) v = v << 8 | take();
        return v % n;
    }
    bool empty() const { return n_ == 0; }

private:
    uint8_t take() {
        if (n_ == 0) return 0;
        --n_;
        return *p_++;
    }
    const uint8_t *p_;
    size_t n_;
};

// Numbers from a seeded generator, for the deterministic property test.
class RngSource {
public:
    // The engine's output sequence is fixed by the C++ standard, and below() uses a plain
    // remainder instead of a standard distribution, whose results may differ between libraries. A
    // seed therefore names the same numbers everywhere.
    explicit RngSource(uint64_t seed) : rng_(seed) {}
    uint64_t bits64() { return rng_(); }
    uint64_t below(uint64_t n) { return rng_() % n; }
    // Never runs dry, so make_message draws its full number of fields from this source.
    bool empty() const { return false; }

private:
    std::mt19937_64 rng_;
};

// Size budget: keeps every count below 65535 bits with room for the slack.
constexpr uint32_t kBudgetBits = 56000;

// Bits a field takes in UPER (extension additions included) and octets in OER (a
// bound on them: additions are counted whole).
inline uint32_t uper_bits_of(const Field &f) {
    // Must not fall below what uper_model_field appends, or the budget no longer limits the
    // message. For an empty variable-size octet string it counts a prefix that is never written,
    // which only makes the estimate larger.
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
            return f.width;
        case Kind::Run:
            return 8 * static_cast<uint32_t>(f.data.size());
        case Kind::Length:
            return 0;
        case Kind::Preamble:
            // Marker, bitmap, extension length and additions. Three options with a marker and 200
            // addition bits take 1 + 3 + 16 + 200 = 220 bits; with 100 addition bits the length
            // needs 8 bits and the sum is 112.
            return (f.ellipses ? 1 : 0) + f.noptions + (f.ellipses ? (f.length >= 128 ? 16 : 8) : 0) +
                   (f.ellipses ? f.length : 0);
        case Kind::OctetString:
            return (f.min < f.max ? bit_length32(f.max) : 0) + 8 * static_cast<uint32_t>(f.data.size());
        case Kind::BitString:
            return f.width;
        default:
            return 0;
    }
}

inline uint32_t oer_octets_of(const Field &f) {
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
            return (f.width + 7) / 8;
        case Kind::Run:
            return static_cast<uint32_t>(f.data.size());
        case Kind::Length:
            // The longest form of the length, also when the value fits in one octet.
            return 3;
        case Kind::Preamble:
            // Three octets cover either form of the extension length. The filler is (reader bit +
            // length) / 8 octets with a reader bit of 0..7, which is at most length / 8 + 1: for
            // length 15 at bit 7 it is 22 / 8 = 2, and 15 / 8 + 1 is 2 as well.
            return (f.noptions + (f.ellipses ? 1 : 0) + 7) / 8 + (f.ellipses ? 3 + f.length / 8 + 1 : 0);
        case Kind::OctetString:
            return 3 + static_cast<uint32_t>(f.data.size());
        case Kind::BitString:
            return (f.width + 7) / 8;
        default:
            return 0;
    }
}

// Favours the extremes: zero and all ones each come from one of four choices. All ones is not cut
// to any width here, so a narrow field gets bits above its width and shows how the writer treats
// them. A caller that needs a value in range has to mask it.
template <typename Src>
uint64_t pick_value(Src &src) {
    switch (src.below(4)) {
        case 0:
            return 0;
        case 1:
            return ~UINT64_C(0);
        default:
            return src.bits64();
    }
}

// Draws the kind first and then only what that kind needs, so adding, removing or reordering a
// draw changes what every later octet of a stored input means. The limits set here are ones the
// models and writers depend on without checking them again.
template <typename Src>
Field make_field(Src &src) {
    Field f;
    f.kind = static_cast<Kind>(src.below(static_cast<uint64_t>(Kind::Count)));
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
            // Both ends are included: width 0 writes nothing, and 64 fills the whole value.
            f.width = static_cast<uint32_t>(src.below(65));
            f.value = pick_value(src);
            break;
        case Kind::Run: {
            // Mostly short runs of up to 39 octets, sometimes up to 599. Both choices include the
            // empty run.
            const size_t n = src.below(8) == 0 ? src.below(600) : src.below(40);
            f.data.resize(n);
            for (auto &o : f.data) o = static_cast<uint8_t>(src.below(256));
            break;
        }
        case Kind::Length:
            // Half the draws stay in the one-octet form. The others reach 0x1ffff, past the 16
            // bits the long form carries: 0x10005 is written as 82 00 05 and must read back as 5.
            f.value = src.below(2) == 0 ? src.below(128) : src.below(0x20000);
            break;
        case Kind::Preamble:
            f.noptions = static_cast<uint32_t>(src.below(65));
            f.ellipses = src.below(2) != 0;
            // A preamble has at least one bit, either an option or the marker.
            if (f.noptions == 0 && !f.ellipses) f.noptions = 1;
            if (f.ellipses && f.noptions == 64) f.noptions = 63;  // OER: marker and bitmap in 64 bits
            // The bitmap must not reach past its options, because the OER code puts the marker in
            // the bit directly above it.
            f.value = pick_value(src) & mask_bits(f.noptions);
            if (f.ellipses) {
                // The length form changes at 128, so lengths are drawn on both sides of it: 0,
                // 128..4127, 1..32767, and 1..127 for the remaining two choices. 32767 is the
                // ceiling because the UPER long form is 16 bits with the top one used as a flag.
                switch (src.below(5)) {
                    case 0:
                        f.length = 0;
                        break;
                    case 1:
                        f.length = 128 + static_cast<uint32_t>(src.below(4000));
                        break;
                    case 2:
                        f.length = 1 + static_cast<uint32_t>(src.below(32767));
                        break;
                    default:
                        f.length = 1 + static_cast<uint32_t>(src.below(127));
                        break;
                }
            }
            // Drawn even without a marker, so a preamble uses up these octets in either case.
            f.seed = src.bits64();
            break;
        case Kind::OctetString: {
            // Never 0, which keeps the draw below `max` further down valid.
            f.max = src.below(4) == 0 ? 1 + static_cast<uint32_t>(src.below(2000))
                                      : 1 + static_cast<uint32_t>(src.below(64));
            size_t len;
            if (src.below(4) == 0) {  // fixed size
                // `min` lands on `max` or up to two above it. All of these count as fixed size, so
                // the data must be exactly `max` octets: without a prefix the reader has nothing
                // else to go by.
                f.min = f.max + static_cast<uint32_t>(src.below(3));
                len = f.max;
            } else {
                // `min` stays below `max`, so a length prefix is written. The data length is not
                // held to `min`: with `max` 10 and `min` 7 a string of 3 octets can come up, and
                // the readers must still return 3.
                f.min = static_cast<uint32_t>(src.below(f.max));
                len = src.below(16) == 0 ? 0 : 1 + src.below(f.max);  // 0: OER only
            }
            f.data.resize(len);
            for (auto &o : f.data) o = static_cast<uint8_t>(src.below(256));
            break;
        }
        case Kind::BitString:
        default:
            // Also reached through the default label, so the kind is set again to match the
            // members filled in below.
            f.kind = Kind::BitString;
            f.width = 1 + static_cast<uint32_t>(src.below(64));
            f.value = pick_value(src);
            f.by_bit = src.below(2) != 0;
            // Setting bits one at a time can only produce bits inside the width, while the OER
            // model writes whole octets of the value. Width 5 with value 0xff would be modelled as
            // ff but built bit by bit as 1f, so the excess is removed first.
            if (f.by_bit) f.value &= mask_bits(f.width);
            break;
    }
    return f;
}

// Builds one message for both codecs. `max_fields` must be at least 1. The result can have no
// fields when the source is empty from the start, and both round trips accept that.
template <typename Src>
Message make_message(Src &src, size_t max_fields = 24) {
    Message msg;
    const size_t nfields = 1 + src.below(max_fields);
    uint32_t ubits = 0, ooctets = 0;
    // Stopping at the end of the input avoids padding the message with fields made only of zeros.
    // A field during which the input runs out is still kept.
    for (size_t i = 0; i < nfields && !src.empty(); ++i) {
        Field f = make_field(src);
        const uint32_t ub = uper_bits_of(f), oo = oer_octets_of(f);
        // Either codec going over budget rejects the field. The loop then goes on instead of
        // ending, since a smaller field drawn later may still fit.
        if (ubits + ub > kBudgetBits || 8 * (ooctets + oo) > kBudgetBits) continue;
        ubits += ub;
        ooctets += oo;
        msg.fields.push_back(std::move(f));
    }
    // At least a third of the draws give no slack, which puts the bound exactly at the smallest
    // accepted value, where an off-by-one in a bound test shows. Otherwise the slack is 0..199
    // bits.
    msg.uper_slack = src.below(3) == 0 ? 0 : static_cast<uint32_t>(src.below(200));
    msg.oer_slack = src.below(3) == 0 ? 0 : static_cast<uint32_t>(src.below(200));
    msg.oer_fill = static_cast<uint8_t>(src.bits64());
    return msg;
}

// ---- UPER --------------------------------------------------------------------------

// The bits a UPER encoding must hold, appended field by field, with the bound each
// write needs (the peak of consumed + width over all writes).
class UperModelWriter {
public:
    // `need` is the room the write asks for from the current position, which may differ from the
    // `n` bits it appends. With `n` 0 the call only raises the peak. Bits go in most significant
    // first: the value 5 in 3 bits appends 1, 0, 1. `n` must not exceed 64.
    ASN1_FUZZ_PLAIN void put(uint64_t v, uint32_t n, uint32_t need) {
        peak_ = std::max<uint64_t>(peak_, bits_.size() + need);
        for (uint32_t i = n; i > 0; --i) bits_.push_back(static_cast<uint8_t>((v >> (i - 1)) & 1u));
    }
    void put(uint64_t v, uint32_t n) { put(v, n, n); }
    size_t size() const { return bits_.size(); }
    uint64_t peak() const { return peak_; }
    // Packs the first bit into the top of the first octet, so 1, 0, 1 becomes a0, and leaves the
    // rest zero. `n` must be large enough for all bits, as the loop does not check it.
    ASN1_FUZZ_PLAIN std::vector<uint8_t> octets(size_t n) const {
        std::vector<uint8_t> out(n, 0);
        for (size_t i = 0; i < bits_.size(); ++i)
            if (bits_[i]) out[i / 8] = static_cast<uint8_t>(out[i / 8] | (0x80u >> (i % 8)));
        return out;
    }

private:
    std::vector<uint8_t> bits_;
    uint64_t peak_ = 0;
};

// Every UPER pass has to apply this same filter: model, writer, reader and read script. If one of
// them kept a field the others drop, all later fields would be looked for at the wrong position.
inline bool uper_encodes(const Field &f) {
    if (f.kind == Kind::Length) return false;
    if (f.kind == Kind::OctetString && f.data.empty()) return false;  // UPER cannot express 0
    return true;
}

// Additions: `length` bits in 64-bit chunks from the field's seed.
template <typename Put>
void for_each_addition_chunk(const Field &f, Put put) {
    // A length of 130 gives chunks of 64, 64 and 2 bits from seed, seed + 1 and seed + 2, the last
    // one using the low 2 bits of its number. A length of 0 makes no call.
    uint32_t left = f.length;
    for (uint64_t i = 0; left != 0; ++i) {
        const uint32_t n = left < 64 ? left : 64;
        put(splitmix(f.seed + i) & mask_bits(n), n);
        left -= n;
    }
}

// Builds the expected bits without calling the UPER writers, so a mistake there cannot hide in the
// expectation. The order and widths here are the wire format as tested.
inline void uper_model_field(UperModelWriter &w, const Field &f) {
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
        case Kind::BitString:
            // Bits above the width are dropped here, while the writer under test is handed the
            // value as it is and must drop them itself.
            w.put(f.value & mask_bits(f.width), f.width);
            break;
        case Kind::Run:
            // A run is a single write, so the first octet asks for room for all of it and the
            // others ask for none: 5 octets starting at bit 3 raise the peak to 43.
            for (size_t i = 0; i < f.data.size(); ++i)
                w.put(f.data[i], 8, i == 0 ? 8u * static_cast<uint32_t>(f.data.size()) : 0);
            if (f.data.empty()) w.put(0, 0, 8);  // an empty run needs room for one octet
            break;
        case Kind::Preamble:
            // Marker, bitmap, length, additions, in that order. Marker set, options 101 and 5
            // addition bits give 1, 101, 00000101 and then the 5 bits, 17 in all. A length of 200
            // would go out as 80c8 in 16 bits.
            if (f.ellipses) w.put(1, 1);
            if (f.noptions != 0) w.put(f.value, f.noptions);
            if (f.ellipses) {
                if (f.length >= 128)
                    w.put(f.length | 0x8000u, 16);
                else
                    w.put(f.length, 8);
                for_each_addition_chunk(f, [&](uint64_t v, uint32_t n) { w.put(v, n); });
            }
            break;
        case Kind::OctetString:
            // The prefix holds the size less one, so 5 octets are announced as 4. An empty string
            // would wrap around here; uper_encodes keeps it out.
            if (f.min < f.max) w.put(f.data.size() - 1, bit_length32(f.max));
            for (size_t i = 0; i < f.data.size(); ++i)
                w.put(f.data[i], 8, i == 0 ? 8u * static_cast<uint32_t>(f.data.size()) : 0);
            break;
        default:
            break;
    }
}

// Takes the fields in the same order as uper_model_field but goes through the library. Failures
// are not looked at per field: uper_round_trip checks the stream's error once after the last one.
inline void uper_write_field(ASN1_Stream *s, const Field &f) {
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
            uper_put_bits_stream(s, f.value, f.width);
            break;
        case Kind::Run:
            // data() of an empty vector may be null, so the empty run gets a valid pointer
            // instead.
            uper_put_bytes_stream(s, f.data.empty() ? reinterpret_cast<const uint8_t *>("") : f.data.data(),
                                  static_cast<uint32_t>(f.data.size()));
            break;
        case Kind::Preamble: {
            // Starts from a cleared record because the setters fill it in piece by piece, and a
            // length of 0 or a missing marker is simply never set.
            ASN1_Extension ext{};
            if (f.ellipses) uper_set_ext_ellipses(&ext);
            if (f.length != 0) uper_set_ext_length(&ext, f.length);
            // Option 0 is the highest bit of the bitmap: with three options and value 4, option 0
            // is present and options 1 and 2 are absent.
            for (uint32_t i = 0; i < f.noptions; ++i)
                uper_set_ext_optional(&ext, i, (f.value >> (f.noptions - 1 - i)) & 1u, f.noptions);
            uper_put_extension(s, &ext);
            // The preamble call carries only the length; the addition bits themselves have to
            // follow as ordinary writes.
            if (f.ellipses) for_each_addition_chunk(f, [&](uint64_t v, uint32_t n) { uper_put_bits_stream(s, v, n); });
            break;
        }
        case Kind::OctetString:
            uper_put_octet_stream(s, f.data.data(), static_cast<uint32_t>(f.data.size()), f.min, f.max);
            break;
        case Kind::BitString: {
            ASN1_BitStream bs{};
            // Two ways to fill the same record, which must encode alike. The bit-wise one sets
            // only the ones and leaves the zeros to the cleared record.
            if (f.by_bit) {
                uper_set_bit_bitstream(&bs, f.width, f.width);  // out of range: stores the size only
                for (uint32_t p = 0; p < f.width; ++p)
                    if ((f.value >> (f.width - 1 - p)) & 1u) uper_set_bit_bitstream(&bs, p, f.width);
            } else {
                uper_set_bits_bitstream(&bs, f.value, f.width);
            }
            uper_put_bitstream(s, &bs);
            break;
        }
        default:
            break;
    }
}

// Reads one field back and checks it; `i` names the field in messages.
inline bool uper_read_field(ASN1_Stream *s, const Field &f, size_t i, Failure &fl) {
    // The stream must stand at the start of this field, so fields are read in the order they were
    // written. Sizes, option counts and the marker flag come from the field, as a decoder knows
    // them from its schema.
    switch (f.kind) {
        case Kind::Bits: {
            const uint64_t v = uper_get_bits_stream(s, f.width);
            ASN1_FUZZ_CHECK(fl, v == (f.value & mask_bits(f.width)), "UPER field %zu: %u bits read %llx, wrote %llx", i,
                            f.width, static_cast<unsigned long long>(v), static_cast<unsigned long long>(f.value));
            break;
        }
        case Kind::Reversed: {
            // The wire bits are the same as for Bits; only the read differs.
            const uint64_t v = uper_get_bits_stream_reverse(s, f.width);
            ASN1_FUZZ_CHECK(fl, v == reverse_bits(f.value & mask_bits(f.width), f.width),
                            "UPER field %zu: %u bits read reversed %llx, wrote %llx", i, f.width,
                            static_cast<unsigned long long>(v), static_cast<unsigned long long>(f.value));
            break;
        }
        case Kind::Run: {
            ExactArray out(f.data.size());
            const uint32_t n = uper_get_bytes_stream(s, out.data(), static_cast<uint32_t>(f.data.size()));
            ASN1_FUZZ_CHECK(fl,
                            n == f.data.size() && (f.data.empty() || std::memcmp(out.data(), f.data.data(), n) == 0),
                            "UPER field %zu: run of %zu octets read back %u / differently", i, f.data.size(), n);
            break;
        }
        case Kind::Preamble: {
            ASN1_Extension ext;
            // Filled with junk so that a member the reader leaves unset fails the comparison
            // instead of passing as zero.
            std::memset(&ext, 0x77, sizeof ext);
            const uint32_t r = uper_get_extension(s, &ext, f.noptions, f.ellipses ? 1 : 0);
            ASN1_FUZZ_CHECK(fl, r == f.noptions + (f.ellipses ? 1 : 0), "UPER field %zu: preamble returned %u", i, r);
            // For UPER the decoded value is the bitmap alone. oer_read_field expects the marker
            // bit in it as well.
            ASN1_FUZZ_CHECK(
                fl,
                ext.options == f.noptions && (ext.ellipses != 0) == f.ellipses && ext.value == f.value &&
                    ext.length == (f.ellipses ? f.length : 0),
                "UPER field %zu: preamble read options %u ellipses %u value %llx length %u, wrote %u %d %llx %u", i,
                ext.options, ext.ellipses, static_cast<unsigned long long>(ext.value), ext.length, f.noptions,
                f.ellipses, static_cast<unsigned long long>(f.value), f.length);
            for (uint32_t k = 0; k < f.noptions; ++k) {
                const bool present = (f.value >> (f.noptions - 1 - k)) & 1u;
                ASN1_FUZZ_CHECK(fl, (uper_get_ext_optional(&ext, k) != 0) == present,
                                "UPER field %zu: uper_get_ext_optional(%u) disagrees with the bitmap", i, k);
            }
            ASN1_FUZZ_CHECK(fl, uper_get_ext_ellipses(&ext) == (f.ellipses ? 1u : 0u), "UPER field %zu: marker", i);
            if (f.ellipses) {
                // Moves past the additions. Without it the next field would be read from inside
                // them.
                const uint32_t skipped = uper_get_ext_skip(s, &ext);
                ASN1_FUZZ_CHECK(fl, skipped == f.length, "UPER field %zu: skipped %u of %u bits", i, skipped, f.length);
            }
            break;
        }
        case Kind::OctetString: {
            // Room for `max` octets, since that is what the reader may fill. The part after the
            // decoded length must remain as it was, which the check below covers.
            ExactArray out(f.max);
            const uint32_t n = uper_get_octet_stream(s, out.data(), f.min, f.max);
            ASN1_FUZZ_CHECK(fl,
                            n == f.data.size() && (n == 0 || std::memcmp(out.data(), f.data.data(), n) == 0) &&
                                out.untouched_from(n),
                            "UPER field %zu: octet string (min %u max %u) of %zu octets read back %u / differently", i,
                            f.min, f.max, f.data.size(), n);
            break;
        }
        case Kind::BitString: {
            ASN1_BitStream bs;
            std::memset(&bs, 0x77, sizeof bs);
            const uint64_t r = uper_get_bitstream(s, &bs, f.width);
            ASN1_FUZZ_CHECK(fl, r == f.width && bs.max == f.width && bs.value == (f.value & mask_bits(f.width)),
                            "UPER field %zu: bit string of %u bits read %llx, wrote %llx", i, f.width,
                            static_cast<unsigned long long>(bs.value), static_cast<unsigned long long>(f.value));
            for (uint32_t p = 0; p < f.width; ++p) {
                // The getter returns the bit in its place and not 0 or 1: for 4 bits 0100, asking
                // for bit 1 must give 4.
                const uint64_t w = UINT64_C(1) << (f.width - 1 - p);
                ASN1_FUZZ_CHECK(fl, uper_get_bit_bstream(&bs, p) == (bs.value & w), "UPER field %zu: bit %u", i, p);
            }
            ASN1_FUZZ_CHECK(fl, uper_get_bit_bstream(&bs, f.width) == 0, "UPER field %zu: bit past the string", i);
            break;
        }
        default:
            break;
    }
    return true;
}

// Returns true when the message came back intact and also when it is too long to try. The model
// runs first because both the bound and the buffer size come from it.
inline bool uper_round_trip(const Message &msg, Failure &fl) {
    UperModelWriter model;
    for (const Field &f : msg.fields)
        if (uper_encodes(f)) uper_model_field(model, f);
    // The bound must be greater than the furthest position any write asks for, hence the extra 1.
    // A peak of 17 without slack gives a bound of 18 and a buffer of 3 octets; a message without
    // fields still gets a bound of 1.
    const uint64_t max64 = model.peak() + 1 + msg.uper_slack;
    if (max64 > 0xffff) return true;  // over the 16-bit bound: not a message for this codec
    const uint32_t max = static_cast<uint32_t>(max64);
    const size_t octets = (max + 7) / 8;
    ExactArray buf(octets);
    // The comparison below runs over the whole buffer with its slack, where the model has zeros,
    // so the octets must start out as zero.
    std::memset(buf.data(), 0, octets == 0 ? 1 : octets);

    ASN1_Stream enc;
    uper_init_stream(&enc, buf.data(), max);
    for (const Field &f : msg.fields)
        if (uper_encodes(f)) uper_write_field(&enc, f);
    ASN1_FUZZ_CHECK(fl, enc.error == 0, "UPER: a writer refused (bound %u, %zu bits)", max, model.size());
    // The stream keeps its position twice, as a bit count and as octet pointer plus bit, and the
    // two must agree.
    ASN1_FUZZ_CHECK(fl, enc.consumed == model.size() && cursor_octets(enc) * 8 + enc.bit == enc.consumed,
                    "UPER: writer consumed %u, the message has %zu bits", enc.consumed, model.size());
    const std::vector<uint8_t> want = model.octets(octets);
    for (size_t i = 0; i < octets; ++i)
        ASN1_FUZZ_CHECK(fl, buf.data()[i] == want[i], "UPER: octet %zu is %02x, the wire format says %02x", i,
                        buf.data()[i], want[i]);

    ASN1_Stream dec;
    uper_init_stream(&dec, buf.data(), max);
    // `i` counts all fields, also those UPER leaves out, so a failure names the field by its index
    // in the message.
    for (size_t i = 0; i < msg.fields.size(); ++i)
        if (uper_encodes(msg.fields[i]) && !uper_read_field(&dec, msg.fields[i], i, fl)) return false;
    // Values alone would not show a reader that stops short or runs over after the last field, so
    // its final position must equal the writer's.
    ASN1_FUZZ_CHECK(fl, dec.error == 0 && dec.consumed == enc.consumed && dec.ptr == enc.ptr && dec.bit == enc.bit,
                    "UPER: reader ended at consumed %u (error %u), writer at %u", dec.consumed, dec.error,
                    enc.consumed);
    return true;
}

// ---- OER ---------------------------------------------------------------------------

// The octets an OER encoding must hold, with the counts of the writer and of the reader
// (they differ only after extension additions, which the reader skips bit-wise) and the
// bound the value primitives need.
class OerModelWriter {
public:
    // Writes whole octets with the value at the low end but counts only `size` bits: 0xabc in 12
    // bits gives 0a bc and a count of 12. Bits above `size` that still fall into the top octet are
    // kept, so 0xff in 5 bits gives ff.
    ASN1_FUZZ_PLAIN void value(uint64_t v, uint32_t size) {
        if (size == 0) return;
        const uint32_t n = (size + 7) / 8;
        // One bound serves writer and reader, so the count that is further ahead decides. The
        // extra 1 makes the bound greater than the end of the value.
        need_ = std::max<uint64_t>(need_, std::max(wcons_, rcons_) + size + 1);
        for (uint32_t i = n; i > 0; --i) out_.push_back(static_cast<uint8_t>(v >> (8 * (i - 1))));
        wcons_ += size;
        rcons_ += size;
    }
    // Raises no need of its own; room for these octets comes from the buffer cover in min_bound.
    void octets(const uint8_t *p, size_t n) {
        out_.insert(out_.end(), p, p + n);
        wcons_ += 8 * n;
        rcons_ += 8 * n;
    }
    // Below 128 one octet; from 128 on 82 and the low 16 bits (65536 is 82 00 00).
    void length(uint32_t len) {
        // 127 gives the single octet 7f, and 300 gives 82 01 2c.
        if (len < 128) {
            const uint8_t o = static_cast<uint8_t>(len);
            octets(&o, 1);
        } else {
            const uint8_t o[3] = {0x82, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len)};
            octets(o, 3);
        }
    }
    // Extension additions of `bits` bits: the reader's skip moves its cursor
    // (rbit + bits) / 8 octets, so the writer puts that many filler octets.
    ASN1_FUZZ_PLAIN void additions(uint32_t bits, uint64_t seed) {
        // With the reader at bit 0, 13 addition bits give one filler octet and leave it at bit 5;
        // the writer has counted 8 and the reader 13. Another 4 bits make (5 + 4) / 8 = 1 octet
        // and leave it at bit 1. The remainder must carry over from one preamble to the next.
        const uint32_t n = (rbit_ + bits) / 8;
        for (uint32_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(splitmix(seed + i)));
        rbit_ = (rbit_ + bits) % 8;
        wcons_ += 8 * n;
        rcons_ += bits;
    }
    // The same formula as in additions(), for use by oer_write_field. If the two differ, the model
    // and the written message drift apart.
    static uint32_t filler_octets(uint32_t rbit, uint32_t bits) { return (rbit + bits) / 8; }
    uint32_t reader_bit() const { return rbit_; }
    const std::vector<uint8_t> &bytes() const { return out_; }
    uint64_t writer_consumed() const { return wcons_; }
    uint64_t reader_consumed() const { return rcons_; }
    // Smallest bound: every value passes its test, and the bound buffer holds every octet.
    uint64_t min_bound() const {
        // Bit counts can lag far behind the octets. Ten 1-bit values need a bound of only 11,
        // which is 2 octets, yet they occupy 10. The cover of 8 * 10 - 6 = 74 rounds up to 10
        // octets again.
        const uint64_t cover = out_.empty() ? 1 : 8 * static_cast<uint64_t>(out_.size()) - 6;
        return std::max<uint64_t>({need_, cover, 1});
    }

private:
    std::vector<uint8_t> out_;
    uint64_t wcons_ = 0, rcons_ = 0, need_ = 0;
    uint32_t rbit_ = 0;
};

// What an OER read returns: the value cut to whole octets and not to its width. 0x1ff in 5 bits
// comes back as ff.
inline uint64_t oer_value_of(const Field &f) { return f.width == 0 ? 0 : f.value & mask_bits(8 * ((f.width + 7) / 8)); }

inline void oer_model_field(OerModelWriter &w, const Field &f) {
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
        case Kind::BitString:
            w.value(f.value, f.width);
            break;
        case Kind::Run:
            w.octets(f.data.data(), f.data.size());
            break;
        case Kind::Length:
            w.length(static_cast<uint32_t>(f.value));
            break;
        case Kind::Preamble: {
            const uint32_t nbits = f.noptions + (f.ellipses ? 1 : 0);
            // The marker sits directly above the bitmap. make_field allows at most 63 options
            // beside a marker, which keeps this shift within 64 bits.
            const uint64_t bitmap = f.value | (f.ellipses ? UINT64_C(1) << f.noptions : 0);
            // The preamble starts at the top of its first octet, so it is shifted up past the
            // unused bits. Marker and options 101 are 1101 in 4 bits; (0 - 4) & 7 = 4 moves them
            // to d0. The count still grows by 4 and not 8.
            w.value(bitmap << ((0u - nbits) & 7u), nbits);
            if (f.ellipses) {
                w.length(f.length);
                w.additions(f.length, f.seed);
            }
            break;
        }
        case Kind::OctetString:
            // The prefix is the size itself, not the size less one as in UPER, so an empty string
            // can be expressed here.
            if (f.min < f.max) w.length(static_cast<uint32_t>(f.data.size()));
            w.octets(f.data.data(), f.data.size());
            break;
        default:
            break;
    }
}

// `reader_bit` is where a reader's bit position would stand after the additions so far. The caller
// sets it to 0 once per message and passes the same variable for every field, since it decides how
// many filler octets are written.
inline void oer_write_field(ASN1_Stream *s, const Field &f, uint32_t &reader_bit) {
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed:
            oer_put_value(s, f.value, f.width);
            break;
        case Kind::Run:
            oer_put_data(s, f.data.data(), static_cast<uint32_t>(f.data.size()));
            break;
        case Kind::Length:
            oer_put_length(s, static_cast<uint32_t>(f.value));
            break;
        case Kind::Preamble: {
            ASN1_Extension ext{};
            if (f.ellipses) oer_set_ext_ellipses(&ext);
            if (f.length != 0) oer_set_ext_length(&ext, f.length);
            for (uint32_t i = 0; i < f.noptions; ++i)
                oer_set_ext_optional(&ext, i, (f.value >> (f.noptions - 1 - i)) & 1u, f.noptions);
            oer_put_extension(s, &ext);
            if (f.ellipses) {
                // The filler must be the octets additions() put into the model: same count, and
                // the low octet of the mix for the same seed and index.
                const uint32_t n = OerModelWriter::filler_octets(reader_bit, f.length);
                std::vector<uint8_t> fill(n);
                for (uint32_t i = 0; i < n; ++i) fill[i] = static_cast<uint8_t>(splitmix(f.seed + i));
                oer_put_data(s, fill.data(), n);
                reader_bit = (reader_bit + f.length) % 8;
            }
            break;
        }
        case Kind::OctetString:
            oer_put_octet_stream(s, f.data.empty() ? reinterpret_cast<const uint8_t *>("") : f.data.data(),
                                 static_cast<uint32_t>(f.data.size()), f.min, f.max);
            break;
        case Kind::BitString: {
            ASN1_BitStream bs{};
            if (f.by_bit) {
                // The index equals the width, so this names no bit of the string; the loop then
                // sets the ones.
                oer_set_bit_bitstream(&bs, f.width, f.width);
                for (uint32_t p = 0; p < f.width; ++p)
                    if ((f.value >> (f.width - 1 - p)) & 1u) oer_set_bit_bitstream(&bs, p, f.width);
            } else {
                oer_set_bits_bitstream(&bs, f.value, f.width);
            }
            oer_put_bitstream(s, &bs);
            break;
        }
        default:
            break;
    }
}

// Counterpart of uper_read_field for OER, with the same need to read fields in order. Reversed is
// read as plain Bits.
inline bool oer_read_field(ASN1_Stream *s, const Field &f, size_t i, Failure &fl) {
    switch (f.kind) {
        case Kind::Bits:
        case Kind::Reversed: {
            const uint64_t v = oer_get_value(s, f.width);
            ASN1_FUZZ_CHECK(fl, v == oer_value_of(f), "OER field %zu: value of %u bits read %llx, wrote %llx", i,
                            f.width, static_cast<unsigned long long>(v), static_cast<unsigned long long>(f.value));
            break;
        }
        case Kind::Run: {
            ExactArray out(f.data.size());
            const uint32_t n = oer_get_data(s, out.data(), static_cast<uint32_t>(f.data.size()));
            ASN1_FUZZ_CHECK(fl,
                            n == f.data.size() && (f.data.empty() || std::memcmp(out.data(), f.data.data(), n) == 0),
                            "OER field %zu: run of %zu octets read back %u / differently", i, f.data.size(), n);
            break;
        }
        case Kind::Length: {
            uint32_t v = 0;
            const uint32_t n = oer_get_length(s, &v);
            // Only the low 16 bits travel, but the octet count follows the full value: 65536 must
            // read back as 0 from 3 octets.
            const uint32_t want = static_cast<uint32_t>(f.value) & 0xffffu;
            ASN1_FUZZ_CHECK(fl, v == want && n == (f.value < 128 ? 1u : 3u),
                            "OER field %zu: length %u read %u (%u octets)", i, want, v, n);
            break;
        }
        case Kind::Preamble: {
            ASN1_Extension ext{};  // the reader does not clear the record
            const uint32_t r = oer_get_extension(s, &ext, f.noptions, f.ellipses ? 1 : 0);
            const uint64_t bitmap = f.value | (f.ellipses ? UINT64_C(1) << f.noptions : 0);
            ASN1_FUZZ_CHECK(fl, r == f.noptions + (f.ellipses ? 1 : 0), "OER field %zu: preamble returned %u", i, r);
            ASN1_FUZZ_CHECK(
                fl,
                ext.options == f.noptions && (ext.ellipses != 0) == f.ellipses && ext.value == bitmap &&
                    ext.length == (f.ellipses ? f.length : 0),
                "OER field %zu: preamble read options %u ellipses %u value %llx length %u, wrote %u %d %llx %u", i,
                ext.options, ext.ellipses, static_cast<unsigned long long>(ext.value), ext.length, f.noptions,
                f.ellipses, static_cast<unsigned long long>(bitmap), f.length);
            for (uint32_t k = 0; k < f.noptions; ++k) {
                const bool present = (f.value >> (f.noptions - 1 - k)) & 1u;
                ASN1_FUZZ_CHECK(fl, (oer_get_ext_optional(&ext, k) != 0) == present,
                                "OER field %zu: oer_get_ext_optional(%u) disagrees with the bitmap", i, k);
            }
            if (f.ellipses) {
                // The skip counts bits while the cursor moves by whole octets, which is why the
                // model keeps separate reader and writer counts.
                const uint32_t skipped = oer_get_ext_skip(s, &ext);
                ASN1_FUZZ_CHECK(fl, skipped == f.length, "OER field %zu: skipped %u of %u bits", i, skipped, f.length);
            }
            break;
        }
        case Kind::OctetString: {
            ExactArray out(f.max);
            const uint32_t n = oer_get_octet_stream(s, out.data(), f.min, f.max);
            ASN1_FUZZ_CHECK(fl,
                            n == f.data.size() && (n == 0 || std::memcmp(out.data(), f.data.data(), n) == 0) &&
                                out.untouched_from(n),
                            "OER field %zu: octet string (min %u max %u) of %zu octets read back %u / differently", i,
                            f.min, f.max, f.data.size(), n);
            break;
        }
        case Kind::BitString: {
            ASN1_BitStream bs;
            std::memset(&bs, 0x77, sizeof bs);
            const uint64_t r = oer_get_bitstream(s, &bs, f.width);
            // Compared with whole octets of the value, so spare bits above the width must survive
            // too.
            ASN1_FUZZ_CHECK(fl, r == f.width && bs.max == f.width && bs.value == oer_value_of(f),
                            "OER field %zu: bit string of %u bits read %llx, wrote %llx", i, f.width,
                            static_cast<unsigned long long>(bs.value), static_cast<unsigned long long>(f.value));
            for (uint32_t p = 0; p < f.width; ++p) {
                const uint64_t w = UINT64_C(1) << (f.width - 1 - p);
                ASN1_FUZZ_CHECK(fl, oer_get_bit_bstream(&bs, p) == (bs.value & w), "OER field %zu: bit %u", i, p);
            }
            break;
        }
        default:
            break;
    }
    return true;
}

// Same steps and same return rule as uper_round_trip, with the differences that come from OER
// storing whole octets.
inline bool oer_round_trip(const Message &msg, Failure &fl) {
    OerModelWriter model;
    for (const Field &f : msg.fields) oer_model_field(model, f);
    const uint64_t max64 = model.min_bound() + msg.oer_slack;
    // The consumed counts are tested as well as the bound, because plain octets add to them
    // without raising the bound's need, and the reader's count can differ from the writer's.
    if (max64 > 0xffff || model.writer_consumed() > 0xffff || model.reader_consumed() > 0xffff) return true;
    const uint32_t max = static_cast<uint32_t>(max64);
    const size_t octets = (max + 7) / 8;
    ExactArray buf(octets);
    std::memset(buf.data(), msg.oer_fill, octets == 0 ? 1 : octets);  // OER writers store whole octets

    ASN1_Stream enc;
    oer_init_stream(&enc, buf.data(), max);
    uint32_t reader_bit = 0;
    for (const Field &f : msg.fields) oer_write_field(&enc, f, reader_bit);
    const std::vector<uint8_t> &want = model.bytes();
    ASN1_FUZZ_CHECK(fl, enc.error == 0, "OER: a writer refused (bound %u, %zu octets)", max, want.size());
    ASN1_FUZZ_CHECK(fl, enc.consumed == model.writer_consumed() && cursor_octets(enc) == want.size(),
                    "OER: writer at octet %llu consumed %u, the message has %zu octets, %llu bits",
                    static_cast<unsigned long long>(cursor_octets(enc)), enc.consumed, want.size(),
                    static_cast<unsigned long long>(model.writer_consumed()));
    // Only the message's own octets are compared; what follows still holds the fill.
    for (size_t i = 0; i < want.size(); ++i)
        ASN1_FUZZ_CHECK(fl, buf.data()[i] == want[i], "OER: octet %zu is %02x, the wire format says %02x", i,
                        buf.data()[i], want[i]);

    ASN1_Stream dec;
    oer_init_stream(&dec, buf.data(), max);
    for (size_t i = 0; i < msg.fields.size(); ++i)
        if (!oer_read_field(&dec, msg.fields[i], i, fl)) return false;
    // The reader is held to the model's reader count and bit, not to the writer's stream: 13
    // addition bits count as 13 here but as 8 for the writer. The octet position must be the same
    // for both.
    ASN1_FUZZ_CHECK(fl,
                    dec.error == 0 && dec.consumed == model.reader_consumed() && cursor_octets(dec) == want.size() &&
                        dec.bit == model.reader_bit(),
                    "OER: reader ended at octet %llu consumed %u (error %u), the message has %zu octets",
                    static_cast<unsigned long long>(cursor_octets(dec)), dec.consumed, dec.error, want.size());
    return true;
}

// ---- read scripts ------------------------------------------------------------------

// The reads a decoder of the message makes, as a script for run_uper_script and
// run_oer_script (codes of harness_uper.h and harness_oer.h). Skips use the length the
// preamble decoded, so a damaged encoding is read as a real decoder would read it.
inline std::vector<Op> uper_reads(const Message &msg) {
    // Each entry is an operation code with two 16-bit arguments. The sizes make_field produces fit
    // in them, the largest being a `min` of 2002.
    std::vector<Op> ops;
    for (const Field &f : msg.fields) {
        if (!uper_encodes(f)) continue;
        switch (f.kind) {
            case Kind::Bits:
                ops.push_back({0, static_cast<uint16_t>(f.width), 0});
                break;
            case Kind::Reversed:
                ops.push_back({1, static_cast<uint16_t>(f.width), 0});
                break;
            case Kind::Run:
                ops.push_back({2, static_cast<uint16_t>(f.data.size()), 0});
                break;
            case Kind::Preamble:
                ops.push_back({3, static_cast<uint16_t>(f.noptions), static_cast<uint16_t>(f.ellipses ? 1 : 0)});
                // The skip has to come directly after its preamble, and it carries no length from
                // the message.
                if (f.ellipses) ops.push_back({5, 0, 1});
                break;
            case Kind::OctetString:
                // `max` comes first here, the reverse of the order in the library's read call.
                ops.push_back({6, static_cast<uint16_t>(f.max), static_cast<uint16_t>(f.min)});
                break;
            case Kind::BitString:
                ops.push_back({7, static_cast<uint16_t>(f.width), 0});
                break;
            default:
                break;
        }
    }
    return ops;
}

inline std::vector<Op> oer_reads(const Message &msg) {
    // Nothing is filtered out, since OER can express every kind. The codes are not those of the
    // UPER script: 0 is a length here and a bit read there, so the two scripts cannot be
    // exchanged.
    std::vector<Op> ops;
    for (const Field &f : msg.fields) {
        switch (f.kind) {
            case Kind::Bits:
            case Kind::Reversed:
                ops.push_back({1, static_cast<uint16_t>(f.width), 0});
                break;
            case Kind::Run:
                ops.push_back({2, static_cast<uint16_t>(f.data.size()), 0});
                break;
            case Kind::Length:
                ops.push_back({0, 0, 0});
                break;
            case Kind::Preamble:
                ops.push_back({3, static_cast<uint16_t>(f.noptions), static_cast<uint16_t>(f.ellipses ? 1 : 0)});
                if (f.ellipses) ops.push_back({5, 0, 1});
                break;
            case Kind::OctetString:
                ops.push_back({6, static_cast<uint16_t>(f.max), static_cast<uint16_t>(f.min)});
                break;
            case Kind::BitString:
                ops.push_back({7, static_cast<uint16_t>(f.width), 0});
                break;
            default:
                break;
        }
    }
    return ops;
}

// The encodings themselves (writer's buffer, bound), for the hostile-input sweep.
struct Encoding {
    std::vector<uint8_t> bytes;  // the octets the message occupies
    uint32_t bits = 0;           // UPER: bits of the message; OER: octets x 8
    uint64_t min_max = 0;        // smallest bound under which every read is accepted
};

inline Encoding uper_encoding(const Message &msg) {
    // Comes from the model alone, so no library writer runs and no slack is added. The octets may
    // be fewer than the bound covers: a 16-bit value gives 2 octets and a bound of 17, which spans
    // 3.
    UperModelWriter model;
    for (const Field &f : msg.fields)
        if (uper_encodes(f)) uper_model_field(model, f);
    Encoding e;
    e.bits = static_cast<uint32_t>(model.size());
    e.bytes = model.octets((model.size() + 7) / 8);
    e.min_max = model.peak() + 1;
    return e;
}

inline Encoding oer_encoding(const Message &msg) {
    // Unlike for UPER, `bits` can exceed `min_max`: ten 1-bit values occupy 80 bits, while a bound
    // of 74 is enough to read them.
    OerModelWriter model;
    for (const Field &f : msg.fields) oer_model_field(model, f);
    Encoding e;
    e.bytes = model.bytes();
    e.bits = static_cast<uint32_t>(8 * e.bytes.size());
    e.min_max = model.min_bound();
    return e;
}

}  // namespace asn1_fuzz

#endif  // LIBASN1_FUZZ_MESSAGE_H
