// interp.cpp - the interpreter's codecs, check and JER text. The encoders and decoders are
// templates over the codec adapters of <libasn1/asn1_generated.hpp> (UPER and OER): their
// members that take no bounds are called as they are, and the ones whose bounds the
// generated code fixes at compile time are called here through the same wire rules with
// the bounds of the model.
#include "interp.hpp"

#include <libasn1/asn1_jer.h>
#include <libasn1/asn1_alphabet.hpp>
#include <libasn1/asn1_generated.hpp>

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>

namespace asn1interp {

using asn1::kernel::Why;
using asn1gen::CharKind;
using asn1gen::Component;
using asn1gen::Kind;
using asn1gen::Type;
namespace gen = asn1::gen;
namespace ur = asn1::uper_rules::inl;
namespace orr = asn1::oer_rules;

namespace {

using asn1gen::kI64Max;
using asn1gen::kI64Min;
using asn1gen::kU64Max;

// The rules take 32-bit sizes. A bound that does not fit, or is 0xffffffff itself, becomes
// ASN1_UNBOUNDED instead of being cut to its low bits: 2 to the power 32 plus 5 must not turn into
// 5.
std::uint32_t u32(std::uint64_t v) { return v >= 0xffffffffu ? ASN1_UNBOUNDED : static_cast<std::uint32_t>(v); }
std::uint32_t ub32(const asn1gen::SizeRange &s) { return s.ub ? u32(*s.ub) : ASN1_UNBOUNDED; }

// The common end of the rule calls: a failure is noted in the adapter's error with the bit
// position the cursor is at, and success costs just the comparison. Where the position before the
// read is wanted, the callers note the error themselves.
template <class A>
Why done(A &a, Why w) {
    if (w != Why::none) [[unlikely]]
        return gen::note(a.err, w, a.bit_at());
    return Why::none;
}

// The number is the one BER and OER tags carry for the class. It also fills the top two bits of
// the key of an unknown OER alternative, so it has to stay within 0 to 3.
std::uint32_t tag_class(asn1gen::TagClass c) {
    switch (c) {
        case asn1gen::TagClass::universal:
            return 0;
        case asn1gen::TagClass::application:
            return 1;
        case asn1gen::TagClass::context:
            return 2;
        default:
            return 3;
    }
}

// The form an INTEGER's constraint asks for (the one the generated code picks).
enum class IntForm : std::uint8_t { ubounded, bounded, usemi, semi, ext, ext_semi, unconstrained };
// The order of the tests matters, as each relies on the ones before. 0 to 2^64-1 is ubounded,
// -5..10 bounded, 0..MAX usemi, -1..MAX semi, (0..10, ...) ext and (0..MAX, ...) ext_semi. An
// upper bound alone, or an extensible range with an upper bound past int64, ends as unconstrained.
IntForm int_form(const asn1gen::ValueRange &r) {
    if (!r.extensible && r.lb && r.ub) return *r.ub > kI64Max ? IntForm::ubounded : IntForm::bounded;
    if (!r.extensible && r.lb) return *r.lb >= 0 ? IntForm::usemi : IntForm::semi;
    if (r.extensible && r.lb && r.ub && *r.ub <= kI64Max) return IntForm::ext;
    if (r.extensible && r.lb && !r.ub) return IntForm::ext_semi;
    return IntForm::unconstrained;
}

// ---- the members of the adapters with bounds known at run time -------------------------

struct Bounds {
    // Sizes as the 32-bit rules take them: ub is ASN1_UNBOUNDED when the size has no upper bound
    // or one past 32 bits.
    std::uint32_t lb, ub;
    bool ext;
};
Bounds bounds(const asn1gen::SizeRange &s) { return {u32(s.lb), ub32(s), s.extensible}; }

// UPER encoder.
Why put_integer(gen::UperEnc &e, IntForm f, const asn1gen::ValueRange &r, Int v) {
    // The work is split in two switches. The two unsigned forms come first, as their values may
    // lie above the int64 range; what gets past them is checked once against int64 and then
    // handled as signed.
    auto &c = e.c;
    switch (f) {
        case IntForm::ubounded: {
            const auto lb = static_cast<std::uint64_t>(*r.lb), ub = static_cast<std::uint64_t>(*r.ub);
            const auto x = static_cast<std::uint64_t>(v);
            // A value outside the uint64 range is refused before x is used, as the cast has
            // changed it by then: -1 would have become the largest uint64. The error gets 0 in
            // place of the value, which cannot be told in 64 bits.
            if (v < 0 || v > kU64Max) return gen::note_urange(e.err, Why::constraint, e.bit_at(), 0, lb, ub);
            const Why w = asn1::uper_rules::put_uint(c, x, lb, ub);
            return w == Why::none ? w : gen::note_urange(e.err, w, e.bit_at(), x, lb, ub);
        }
        case IntForm::usemi: {
            const auto lb = static_cast<std::uint64_t>(*r.lb);
            if (v < 0 || v > kU64Max) return gen::note_urange(e.err, Why::constraint, e.bit_at(), 0, lb, UINT64_MAX);
            const auto x = static_cast<std::uint64_t>(v);
            const Why w = ur::put_semi_uint(c, x, lb);
            return w == Why::none ? w : gen::note_urange(e.err, w, e.bit_at(), x, lb, UINT64_MAX);
        }
        default:
            break;
    }
    // After this test the cast below is exact for all the remaining forms.
    if (v < kI64Min || v > kI64Max) return gen::note(e.err, Why::constraint, e.bit_at());
    const auto x = static_cast<std::int64_t>(v);
    // A bound that is absent is given as 0. The 0 is not taken for a bound, since int_form picks
    // bounded and ext just when both bounds are there, and semi and ext_semi when the lower one
    // is.
    const std::int64_t lb = r.lb ? static_cast<std::int64_t>(*r.lb) : 0;
    const std::int64_t ub = r.ub && *r.ub <= kI64Max ? static_cast<std::int64_t>(*r.ub) : 0;
    switch (f) {
        case IntForm::bounded: {
            const Why w = asn1::uper_rules::put_int(c, x, lb, ub);
            return w == Why::none ? w : gen::note_range(e.err, w, e.bit_at(), x, lb, ub, true);
        }
        case IntForm::semi: {
            const Why w = ur::put_semi_int(c, x, lb);
            return w == Why::none ? w : gen::note_range(e.err, w, e.bit_at(), x, lb, 0, false);
        }
        case IntForm::ext:
            return done(e, ur::put_int_ext(c, x, lb, ub));
        case IntForm::ext_semi: {
            // One bit says whether the value is in the root. With a lower bound of 10, the value
            // 12 is written as bit 0 and the semi-constrained form, and 7 as bit 1 and the
            // unconstrained form. get_integer reads the same two branches.
            const bool inside = x >= lb;
            if (const Why w = ur::out_field_hot(c, inside ? 0u : 1u, 1); w != Why::none) return done(e, w);
            return done(e, inside ? ur::put_semi_int(c, x, lb) : ur::put_unconstrained_int(c, x));
        }
        default:
            return e.int_unconstrained(x);
    }
}
// The overloads for UPER and OER have the same parameters, so that Enc can call either by the type
// of the adapter. UPER writes the index and passes over the item's value; the OER one does the
// reverse.
Why put_index(gen::UperEnc &e, std::uint32_t index, std::int64_t, std::uint32_t nroot, bool ext, std::uint32_t nadd) {
    return done(e, ur::put_index(e.c, index, nroot, ext, nadd));
}
Why put_alt(gen::UperEnc &e, std::uint32_t index, gen::Tag, std::uint32_t nroot, bool ext, std::uint32_t nadd) {
    return done(e, ur::put_index(e.c, index, nroot, ext, nadd));
}
Why put_alt_unknown(gen::UperEnc &e, std::uint32_t key, std::uint32_t nroot, bool ext, std::uint32_t nadd) {
    // In UPER the key is the alternative's index counted over root and additions, so one below
    // nroot + nadd would name a known alternative and is refused.
    if (!ext || key < nroot + nadd) return gen::note(e.err, Why::argument, e.bit_at());
    // The rule is told of just enough additions to hold the key. With 3 root alternatives, 1 known
    // addition and key 4, it gets 4 - 3 + 1 = 2 additions, and index 4 is the last one in range.
    return done(e, ur::put_index(e.c, key, nroot, true, key - nroot + 1));
}
// part comes back as the number of elements to write after this count, and more tells whether
// another count has to follow them; Enc::list drives its loop with the two.
Why put_count(gen::UperEnc &e, std::uint32_t n, Bounds b, std::uint32_t &part, bool &more) {
    return done(e, ur::put_count(e.c, n, b.lb, b.ub, b.ext, part, more));
}
Why put_bits(gen::UperEnc &e, const std::uint8_t *p, std::uint32_t n, Bounds b) {
    return done(e, ur::put_bit_string(e.c, p, n, b.lb, b.ub, b.ext));
}
Why put_octets(gen::UperEnc &e, const std::uint8_t *p, std::uint32_t n, Bounds b) {
    return done(e, ur::put_octet_string(e.c, p, n, b.lb, b.ub, b.ext));
}
Why put_chars(gen::UperEnc &e, const ASN1_Alphabet &a, const void *p, std::uint32_t n, Bounds b) {
    return done(e, ur::put_chars(e.c, a, p, n, b.lb, b.ub, b.ext));
}

// OER encoder.
Why put_integer(gen::OerEnc &e, IntForm f, const asn1gen::ValueRange &r, Int v) {
    auto &c = e.c;
    switch (f) {
        case IntForm::ubounded: {
            const auto lb = static_cast<std::uint64_t>(*r.lb), ub = static_cast<std::uint64_t>(*r.ub);
            // The same two-step narrowing as in the UPER encoder: first the forms that need
            // uint64, then one int64 check for the rest. An OER position is also given in bits,
            // through bit_at().
            if (v < 0 || v > kU64Max) return gen::note_urange(e.err, Why::constraint, e.bit_at(), 0, lb, ub);
            const auto x = static_cast<std::uint64_t>(v);
            const Why w = orr::put_uint(c, x, lb, ub);
            return w == Why::none ? w : gen::note_urange(e.err, w, e.bit_at(), x, lb, ub);
        }
        case IntForm::usemi: {
            const auto lb = static_cast<std::uint64_t>(*r.lb);
            if (v < 0 || v > kU64Max) return gen::note_urange(e.err, Why::constraint, e.bit_at(), 0, lb, UINT64_MAX);
            const auto x = static_cast<std::uint64_t>(v);
            const Why w =
                orr::on_copy(c, [x, lb](asn1::kernel::OerOut &t) noexcept { return orr::put_semi_uint(t, x, lb); });
            return w == Why::none ? w : gen::note_urange(e.err, w, e.bit_at(), x, lb, UINT64_MAX);
        }
        default:
            break;
    }
    if (v < kI64Min || v > kI64Max) return gen::note(e.err, Why::constraint, e.bit_at());
    const auto x = static_cast<std::int64_t>(v);
    const std::int64_t lb = r.lb ? static_cast<std::int64_t>(*r.lb) : 0;
    const std::int64_t ub = r.ub && *r.ub <= kI64Max ? static_cast<std::int64_t>(*r.ub) : 0;
    switch (f) {
        case IntForm::bounded: {
            const Why w = orr::put_int(c, x, lb, ub);
            return w == Why::none ? w : gen::note_range(e.err, w, e.bit_at(), x, lb, ub, true);
        }
        case IntForm::semi: {
            const Why w =
                orr::on_copy(c, [x, lb](asn1::kernel::OerOut &t) noexcept { return orr::put_semi_int(t, x, lb); });
            return w == Why::none ? w : gen::note_range(e.err, w, e.bit_at(), x, lb, 0, false);
        }
        default:  // an extensible constraint is not seen by OER
            return e.int_unconstrained(x);
    }
}
// OER identifies an enumerated item by its value, so the index and the numbers of items play no
// part on the wire.
Why put_index(gen::OerEnc &e, std::uint32_t, std::int64_t value, std::uint32_t, bool, std::uint32_t) {
    return done(e, orr::put_enumerated(e.c, value));
}
// OER identifies an alternative by its tag. The decoder looks the same tag up in Plans::Of::tags,
// and both sides take it from alt_tag, so they cannot drift apart.
Why put_alt(gen::OerEnc &e, std::uint32_t, gen::Tag tag, std::uint32_t, bool, std::uint32_t) {
    return done(e, orr::on_copy(e.c, [tag](asn1::kernel::OerOut &t) noexcept {
                    return orr::put_choice_tag(t, tag.cls, tag.number);
                }));
}
Why put_alt_unknown(gen::OerEnc &e, std::uint32_t key, std::uint32_t, bool, std::uint32_t) {
    // The key is taken apart the way get_alt for OER put it together: the class in the top two
    // bits and the number in the low 30. 0x80000005 is class 2, number 5.
    return done(e, orr::on_copy(e.c, [key](asn1::kernel::OerOut &t) noexcept {
                    return orr::put_choice_tag(t, key >> 30, key & 0x3fffffffu);
                }));
}
Why put_count(gen::OerEnc &e, std::uint32_t n, Bounds b, std::uint32_t &part, bool &more) {
    // An OER count carries no bounds, so the size constraint is checked here rather than by the
    // rule. An extensible size lets every count through.
    if (!b.ext && (n < b.lb || n > b.ub)) [[unlikely]]
        return gen::note_text(e.err, Why::constraint, e.bit_at(), "count", n, b.ub);
    // OER writes the whole count at once, so the loop in Enc::list runs through all elements and
    // ends after its first round.
    part = n;
    more = false;
    return done(e, orr::put_count(e.c, n));
}
Why put_bits(gen::OerEnc &e, const std::uint8_t *p, std::uint32_t n, Bounds b) {
    return done(e, orr::put_bit_string(e.c, p, n, b.lb, b.ub, b.ext ? 1u : 0u));
}
Why put_octets(gen::OerEnc &e, const std::uint8_t *p, std::uint32_t n, Bounds b) {
    return done(e, orr::put_run(e.c, p, n, b.lb, b.ub, b.ext ? 1u : 0u));
}
Why put_chars(gen::OerEnc &e, const ASN1_Alphabet &a, const void *p, std::uint32_t n, Bounds b) {
    return done(e, orr::on_copy(e.c, [&](asn1::kernel::OerOut &t) noexcept {
                    return orr::put_chars(t, a, p, n, b.lb, b.ub, b.ext ? 1u : 0u);
                }));
}

// UPER decoder.
std::uint64_t bits_left(const gen::UperDec &d) { return d.c.room(); }
// An OER cursor counts octets, so its room is turned into bits to give read_units one unit for
// both codecs. The 64-bit factor keeps the product from overflowing.
std::uint64_t bits_left(const gen::OerDec &d) { return 8ull * d.c.room(); }

// (`lb`, `ub`: the bounds within int64, 0 when none)
Why get_integer(gen::UperDec &d, IntForm f, const asn1gen::ValueRange &r, std::int64_t lb, std::int64_t ub, Int &v) {
    // v is set even when the read failed, so a caller must look at the result first. The two
    // unsigned forms return from inside the switch, because their values may not fit x.
    auto &c = d.c;
    std::int64_t x = 0;
    std::uint64_t u = 0;
    Why w = Why::none;
    switch (f) {
        case IntForm::ubounded:
            w = done(d, asn1::uper_rules::get_uint(c, static_cast<std::uint64_t>(*r.lb),
                                                   static_cast<std::uint64_t>(*r.ub), u));
            v = u;
            return w;
        case IntForm::usemi:
            w = done(d, ur::get_semi_uint(c, static_cast<std::uint64_t>(*r.lb), u));
            v = u;
            return w;
        case IntForm::bounded:
            w = done(d, asn1::uper_rules::get_int(c, lb, ub, x));
            break;
        case IntForm::semi:
            w = done(d, ur::get_semi_int(c, lb, x));
            break;
        case IntForm::ext:
            w = done(d, ur::get_int_ext(c, lb, ub, x));
            break;
        case IntForm::ext_semi: {
            std::uint64_t bit = 0;
            // The extension bit is read with a plain field read; a failure here and one in the
            // value behind it are both noted by done() at the position of the cursor.
            if (const Why b = ur::in_field_hot(c, 1, bit); b != Why::none) return done(d, b);
            if (bit == 0) {
                w = done(d, ur::get_semi_int(c, lb, x));
                break;
            }
            if (const Why b = ur::get_unconstrained_int(c, x); b != Why::none) return done(d, b);
            // A value that belongs to the root but came with the extension bit set is refused:
            // with a lower bound of 10, bit 1 followed by 12 is malformed. The encoder writes such
            // a value with bit 0, so each value has one form.
            if (x >= lb) return gen::note(d.err, Why::malformed, d.bit_at());
            break;
        }
        default:
            w = d.int_unconstrained(x);
            break;
    }
    v = x;
    return w;
}
Why get_index(gen::UperDec &d, const std::vector<std::int64_t> &, std::uint32_t nroot, bool ext, std::uint32_t nadd,
              std::uint32_t &index, bool &unknown, std::int64_t &) {
    // The last parameter stays untouched, as UPER carries an index and no value. An unknown item
    // is therefore told apart by its index, and the number the caller keeps for it is the 0 it
    // started from.
    return done(d, ur::get_index(d.c, nroot, ext, nadd, index, unknown));
}
Why get_alt(gen::UperDec &d, const std::vector<gen::Tag> &, std::uint32_t nroot, bool ext, std::uint32_t nadd,
            std::uint32_t &index, bool &unknown, std::uint32_t &key) {
    const Why w = ur::get_index(d.c, nroot, ext, nadd, index, unknown);
    // For UPER the index is the key of an unknown alternative, in the form put_alt_unknown expects
    // when the value is written again.
    key = index;
    return done(d, w);
}
Why get_count(gen::UperDec &d, Bounds b, std::uint32_t &part, bool &more) {
    return done(d, ur::get_count(d.c, b.lb, b.ub, b.ext, part, more));
}
Why get_bits(gen::UperDec &d, std::uint8_t *p, std::uint32_t room, Bounds b, std::uint32_t &n) {
    return done(d, ur::get_bit_string(d.c, p, room, b.lb, b.ub, b.ext, n));
}
Why get_octets(gen::UperDec &d, std::uint8_t *p, std::uint32_t room, Bounds b, std::uint32_t &n) {
    return done(d, ur::get_octet_string(d.c, p, room, b.lb, b.ub, b.ext, n));
}
Why get_chars(gen::UperDec &d, const ASN1_Alphabet &a, void *p, std::uint32_t room, Bounds b, std::uint32_t &n) {
    return done(d, ur::get_chars(d.c, a, p, room, b.lb, b.ub, b.ext, n));
}

// OER decoder.
Why get_integer(gen::OerDec &d, IntForm f, const asn1gen::ValueRange &r, std::int64_t, std::int64_t, Int &v) {
    // Unlike the UPER reader, this one takes its bounds from the range itself and leaves the two
    // int64 parameters unused; they are there to keep the overloads alike. The extensible forms
    // fall to the default branch, as in the encoder.
    auto &c = d.c;
    std::int64_t x = 0;
    std::uint64_t u = 0;
    Why w = Why::none;
    switch (f) {
        case IntForm::ubounded:
            w = done(d, orr::get_uint(c, static_cast<std::uint64_t>(*r.lb), static_cast<std::uint64_t>(*r.ub), u));
            v = u;
            return w;
        case IntForm::usemi: {
            const auto lb = static_cast<std::uint64_t>(*r.lb);
            w = done(
                d, orr::on_copy(c, [&u, lb](asn1::kernel::OerIn &t) noexcept { return orr::get_semi_uint(t, lb, u); }));
            v = u;
            return w;
        }
        case IntForm::bounded:
            w = done(d, orr::get_int(c, static_cast<std::int64_t>(*r.lb), static_cast<std::int64_t>(*r.ub), x));
            break;
        case IntForm::semi: {
            const auto lb = static_cast<std::int64_t>(*r.lb);
            w = done(
                d, orr::on_copy(c, [&x, lb](asn1::kernel::OerIn &t) noexcept { return orr::get_semi_int(t, lb, x); }));
            break;
        }
        default:
            w = d.int_unconstrained(x);
            break;
    }
    v = x;
    return w;
}
Why get_index(gen::OerDec &d, const std::vector<std::int64_t> &values, std::uint32_t nroot, bool ext,
              std::uint32_t nadd, std::uint32_t &index, bool &unknown, std::int64_t &value) {
    // The position is taken before the read, so that an error points at the start of the item and
    // not behind it.
    const std::uint64_t at = d.bit_at();
    if (const Why w = orr::get_enumerated(d.c, value); w != Why::none) [[unlikely]]
        return gen::note(d.err, w, at);
    // values holds the root items and then the additions, so the place where the value is found is
    // the index that the model's items and the encoder use.
    for (std::uint32_t i = 0; i < nroot + nadd; ++i)
        if (values[i] == value) {
            index = i;
            unknown = false;
            return Why::none;
        }
    if (!ext) return gen::note(d.err, Why::constraint, at);
    // All unknown items share the index one past the last known item; what tells them apart is the
    // value, which the caller keeps.
    index = nroot + nadd;
    unknown = true;
    return Why::none;
}
Why get_alt(gen::OerDec &d, const std::vector<gen::Tag> &tags, std::uint32_t nroot, bool ext, std::uint32_t nadd,
            std::uint32_t &index, bool &unknown, std::uint32_t &key) {
    std::uint32_t cls = 0, number = 0;
    const std::uint64_t at = d.bit_at();
    if (const Why w =
            orr::on_copy(d.c, [&](asn1::kernel::OerIn &t) noexcept { return orr::get_choice_tag(t, cls, number); });
        w != Why::none) [[unlikely]]
        return gen::note(d.err, w, at);
    // The tags are in slot order, root first, so the place found is also the slot of the
    // alternative. A known tag is matched before the limit on numbers below is looked at.
    for (std::uint32_t i = 0; i < nroot + nadd; ++i)
        if (tags[i].cls == cls && tags[i].number == number) {
            index = i;
            unknown = false;
            return Why::none;
        }
    // An unknown tag has to fit in the key, where the number has 30 bits. A larger number would
    // run into the class bits and be written back as another tag.
    if (!ext || number >= (1u << 30)) return gen::note(d.err, Why::malformed, at);
    index = nroot + nadd;
    unknown = true;
    // Class 2 with number 5 gives 2 << 30 | 5 = 0x80000005. The index alone would not do, since
    // every unknown alternative gets the same one.
    key = cls << 30 | number;
    return Why::none;
}
Why get_count(gen::OerDec &d, Bounds b, std::uint32_t &part, bool &more) {
    // OER has no counts in parts, so the caller's loop ends after one round, and this count is the
    // whole number of elements that the bounds below are checked against.
    more = false;
    const std::uint64_t at = d.bit_at();
    if (const Why w = orr::get_count(d.c, part); w != Why::none) [[unlikely]]
        return gen::note(d.err, w, at);
    if (!b.ext && (part < b.lb || part > b.ub)) [[unlikely]]
        return gen::note_text(d.err, Why::constraint, at, "count", part, b.ub);
    return Why::none;
}
Why get_bits(gen::OerDec &d, std::uint8_t *p, std::uint32_t room, Bounds b, std::uint32_t &n) {
    return done(d, orr::get_bit_string(d.c, p, room, b.lb, b.ub, b.ext ? 1u : 0u, n));
}
Why get_octets(gen::OerDec &d, std::uint8_t *p, std::uint32_t room, Bounds b, std::uint32_t &n) {
    return done(d, orr::get_run(d.c, p, room, b.lb, b.ub, b.ext ? 1u : 0u, n));
}
Why get_chars(gen::OerDec &d, const ASN1_Alphabet &a, void *p, std::uint32_t room, Bounds b, std::uint32_t &n) {
    return done(d, orr::on_copy(d.c, [&](asn1::kernel::OerIn &t) noexcept {
                    return orr::get_chars(t, a, p, room, b.lb, b.ub, b.ext ? 1u : 0u, n);
                }));
}

// The octets and keys of unknown extensions are tied to the codec that read them; this gives the
// mark that is kept with them and compared again before they are written.
Codec codec_of(std::uint8_t k) { return k == gen::kCodecOer ? Codec::oer : Codec::uper; }

// Reads a string of units (bits, octets or characters of `unit_bits` bits) with `read(ptr,
// room, n)`. The room grows: first a small one, then larger ones up to what the rest of the
// input can hold (`per` bits a unit; 0: any number), so that a message of many short strings
// costs what they hold, then the bound `ub`. The rule refuses a length past the room as a
// capacity (constraint; argument for a fixed size past it); the read is then made again (the cursor and the error put
// back) with the next room, so that the last refusal is the one the generated code gives (a truncated input, with a
// capacity large enough).
template <class D, class Read>
Why read_units(D &d, std::uint64_t ub, std::uint64_t per, std::uint32_t unit_bits, std::vector<std::uint8_t> &out,
               std::uint32_t &n, Read &&read) {
    // Three limits steer the loop: full is the most units ever asked for, fits the most the rest
    // of the message can hold plus one, and the first room is at most 4096. With 80 bits left and
    // 8 bits a unit, fits is 80 / 8 + 1 = 11.
    const std::uint64_t full = std::min<std::uint64_t>(ub, Interp::kMaxRoom);
    const std::uint64_t fits = per == 0 ? full : std::min<std::uint64_t>(full, bits_left(d) / per + 1);
    // Rounded up to whole octets, with one more, so that the storage is not empty even for 0 units
    // and data() points at something.
    auto bytes = [unit_bits](std::uint64_t units) { return (units * unit_bits + 7) / 8 + 1; };
    // For a bit string the room is told in bits and rounded up to a multiple of 8, since the
    // storage is made of whole octets: 13 bits become 16, and bytes(13) gives 3 octets, which is
    // enough.
    auto room_of = [unit_bits](std::uint64_t units) {
        return static_cast<std::uint32_t>(unit_bits == 1 ? (units + 7) & ~std::uint64_t{7} : units);
    };
    // The cursor and the error are both copied, since a refused attempt may have moved the one and
    // filled in the other.
    const auto saved = d.c;
    ASN1_Error before{};
    if (d.err != nullptr) before = *d.err;
    // The room grows by a factor of 16 up to fits and then jumps to full. With fits at 100000 the
    // attempts are 4096, 65536, 100000 and full; a string with a bound of 100 is read once, as its
    // first room is at most 100.
    for (std::uint64_t room = std::min<std::uint64_t>(fits, 4096);;
         room = room < fits ? std::min(room * 16, fits) : full) {
        // The rules store nothing they have not found in the message: past what it can
        // hold, the room told is the bound and the storage only what the message can hold
        // (a length past the message costs no more than the message).
        out.assign(bytes(std::min(room, fits)), 0);
        const Why w = read(out.data(), room_of(room), n);
        // (a room below what the message holds may also be refused as no room: OER's open
        // types)
        const bool again = w == Why::constraint || w == Why::argument || (w == Why::room && room < fits);
        // The loop ends on success, on an error that more room cannot cure, or once the room has
        // reached full. Since room grows towards full in every round, it does end.
        if (!again || room >= full) {
            // On success the storage shrinks to the octets the n units take. After a failure it
            // keeps its working size, and Interp::decode throws the whole value away.
            if (w == Why::none) out.resize((std::uint64_t{n} * unit_bits + 7) / 8);
            return w;
        }
        // Without this the next attempt would start where the refused one stopped and would carry
        // its error along.
        d.c = saved;
        if (d.err != nullptr) *d.err = before;
    }
}

// An alternative with a tag of its own goes by that tag, any other by the model's smallest one.
// The constructor and the encoder both call this, which keeps what is written and what is looked
// up the same.
gen::Tag alt_tag(const Component &a) {
    const asn1gen::Tag &t = a.tag.present ? a.tag : a.smallest;
    return {tag_class(t.cls), static_cast<std::uint32_t>(t.number)};
}

}  // namespace

// What the decoders and encoders read of a type on every value, resolved at construction.
struct Interp::Plans {
    struct Of {
        Kind kind = Kind::null;
        bool sequence = false, constructed = false;  // a SEQUENCE or SET; that, a list or a CHOICE
        bool ext = false;                            // extensible
        std::uint32_t nroot = 0, nadd = 0;           // root and added items, alternatives or components
        std::int64_t lb = 0, ub = 0;                 // integer: the bounds within int64 (0 when none)
        std::vector<TypeId> types;                   // sequence, set, choice: each slot's type
        IntForm form = IntForm::unconstrained;       // integer
        std::vector<std::int64_t> values;            // enumerated: the items' values, root then additions
        std::vector<gen::Tag> tags;                  // choice: the alternatives' tags in slot order
        std::vector<std::size_t> first;              // sequence, set: each addition's first slot, then the end
        std::vector<std::uint8_t> opt;               // sequence, set: 1 for a slot OPTIONAL or DEFAULT
    };
    // Indexed by TypeId, like slots_ and alphabets_, so the decoder gets all it needs of a type
    // with one lookup.
    std::vector<Of> types;
    // An entry is null when no component uses that value as its DEFAULT or when it could not be
    // built; readers then fall back to from_model.
    std::vector<std::unique_ptr<Value>> defaults;  // by value index: the DEFAULTs' values
};

namespace {

// A value as a new Value is, but for the storage of its lists (kept for reuse) and its items
// (left as they are: the caller reads them again or blanks them).
void fresh(Value &v) {
    // present and items are left alone, so whoever calls this has to set them; blank() is the
    // variant that empties them as well.
    v.boolean = false;
    v.integer = 0;
    v.index = 0;
    v.unknown = false;
    v.octets.clear();
    v.nbits = 0;
    v.chars.clear();
    if (!v.unknowns.empty()) v.unknowns.clear();
    v.unknown_codec = Codec::uper;
    v.ext_bits = 0;
    v.open_type = asn1gen::kNoType;
}
// New items are copies of an empty Value (cheaper than value-initialising each one).
const Value kEmpty{};
// Used for absent components. A value read into storage that held an earlier message would
// otherwise still show that message's items in places the new one leaves empty.
void blank(Value &v) {
    fresh(v);
    v.present.clear();
    v.items.clear();
}

}  // namespace

// ---- set-up ----------------------------------------------------------------------------

Interp::Interp(const asn1gen::Model &model) : model_(model) {
    // The three tables are indexed by type id, so the ids have to run from 0 to the number of
    // types less one. The slots keep pointers to the model's components, which means the model has
    // to outlive the interpreter and stay in place.
    slots_.resize(model.types.size());
    alphabets_.resize(model.types.size());
    for (const Type &t : model.types) {
        auto &s = slots_[t.id];
        // The slots flatten the root and the additions into one list. Root a and b, an addition c
        // and a group of d and e give five slots with the addition numbers -1, -1, 0, 1, 1.
        // Value::items and Value::present follow this order.
        for (const Component &c : t.root) s.push_back({&c, -1, false});
        for (std::size_t i = 0; i < t.additions.size(); ++i)
            for (const Component &c : t.additions[i].components)
                s.push_back({&c, static_cast<int>(i), t.additions[i].group});
        // A UTF8String has no table here: its values are kept as octets and read and written by
        // rules of their own. Its entry stays null, as for every type that is not a character
        // string, so alphabet() must not be asked for one.
        if (t.kind == Kind::char_string && t.chars != CharKind::utf8) {
            auto a = std::make_unique<Alpha>();
            // The octets a character takes in the buffers handed to the rules. Enc::chars and
            // Dec::chars choose their element size by it.
            const std::uint8_t width = t.chars == CharKind::bmp ? 2 : t.chars == CharKind::universal ? 4 : 1;
            // Without a permitted alphabet the character set of the string type applies, and the
            // kinds not named in the switch take that of IA5String.
            if (!t.alphabet.present) {
                switch (t.chars) {
                    case CharKind::visible:
                        a->a = asn1::alpha::visible;
                        break;
                    case CharKind::numeric:
                        a->a = asn1::alpha::numeric;
                        break;
                    case CharKind::printable:
                        a->a = asn1::alpha::printable;
                        break;
                    case CharKind::bmp:
                        a->a = asn1::alpha::bmp;
                        break;
                    case CharKind::universal:
                        a->a = asn1::alpha::universal;
                        break;
                    default:
                        a->a = asn1::alpha::ia5;
                        break;
                }
            } else if (t.alphabet.ranges.size() == 1) {
                a->a = asn1::alpha::range(t.alphabet.ranges[0].first, t.alphabet.ranges[0].second, width);
            } else if (!t.alphabet.ranges.empty()) {
                // Several ranges are spelled out as a list of codes: A to C and X give four
                // entries. x has 64 bits so that the loop still ends when hi is the largest 32-bit
                // number.
                for (const auto &[lo, hi] : t.alphabet.ranges)
                    for (std::uint64_t x = lo; x <= hi; ++x) a->codes.push_back(static_cast<std::uint32_t>(x));
                // The alphabet is given the address of codes, so the list must not change after
                // this. Both are members of one Alpha on the heap, so moving the pointer into
                // alphabets_ leaves the address valid.
                a->a = asn1::alpha::list(a->codes.data(), static_cast<std::uint32_t>(a->codes.size()), width);
            }
            alphabets_[t.id] = std::move(a);
        }
    }
    for (const asn1gen::Module &m : model.modules)
        for (const TypeId id : m.types) {
            const std::string &n = model.type(id).name;
            // emplace keeps the first entry for a name. When modules A and B both assign T, the
            // plain name finds the one of the module listed first, and B.T still reaches the
            // other.
            names_.emplace(n, id);
            names_.emplace(m.name + "." + n, id);
        }
    auto p = std::make_shared<Plans>();
    p->types.resize(model.types.size());
    p->defaults.resize(model.values.size());
    for (const Type &t : model.types) {
        Plans::Of &x = p->types[t.id];
        const auto &s = slots_[t.id];
        x.kind = t.kind;
        x.ext = t.extensible;
        // A bound above the int64 range is stored as 0. That does no harm, since int_form sends
        // such types to the unsigned forms, which read the range itself, or to the unconstrained
        // one, which needs no bounds.
        x.lb = t.range.lb && *t.range.lb <= kI64Max ? static_cast<std::int64_t>(*t.range.lb) : 0;
        x.ub = t.range.ub && *t.range.ub <= kI64Max ? static_cast<std::int64_t>(*t.range.ub) : 0;
        if (t.kind == Kind::enumerated) {
            x.nroot = static_cast<std::uint32_t>(t.root_items.size());
            x.nadd = static_cast<std::uint32_t>(t.addition_items.size());
        } else {
            x.nroot = static_cast<std::uint32_t>(t.root.size());
            // nadd does not count the same thing for all kinds. A CHOICE counts single
            // alternatives, since each has an index of its own; a SEQUENCE counts additions, a
            // group as one, because the extension bitmap has one bit for each. A group of two
            // gives 2 in the first case and 1 in the second.
            x.nadd = static_cast<std::uint32_t>(t.kind == Kind::choice ? s.size() - t.root.size() : t.additions.size());
        }
        for (const Slot &c : s) x.types.push_back(c.c->type);
        x.sequence = t.kind == Kind::sequence || t.kind == Kind::set;
        x.constructed = x.sequence || t.kind == Kind::sequence_of || t.kind == Kind::set_of || t.kind == Kind::choice;
        switch (t.kind) {
            case Kind::integer:
                x.form = int_form(t.range);
                break;
            case Kind::enumerated:
                for (const auto &it : t.root_items) x.values.push_back(it.value);
                for (const auto &it : t.addition_items) x.values.push_back(it.value);
                break;
            case Kind::choice:
                // In slot order, because the OER get_alt returns the place of the tag it matched
                // as the slot of the alternative.
                for (const Slot &c : s) x.tags.push_back(alt_tag(*c.c));
                break;
            case Kind::sequence:
            case Kind::set: {
                const std::size_t nroot = t.root.size(), nadd = t.additions.size();
                // Everything starts at the end mark, and the last entry keeps it, so that addition
                // k covers the slots from first[k] up to first[k + 1].
                x.first.assign(nadd + 1, s.size());
                // Going backwards leaves the lowest slot of each addition in place. Two root
                // slots, an addition c and a group of d and e give 5 slots and the table 2, 3, 5.
                for (std::size_t i = s.size(); i-- > nroot;) x.first[static_cast<std::size_t>(s[i].addition)] = i;
                // An addition without components still has the end mark and would reach over its
                // successors. It takes the start of the next one and so becomes empty: 2, 4, 3, 4
                // turns into 2, 3, 3, 4.
                for (std::size_t k = nadd; k-- > 0;)
                    if (x.first[k] > x.first[k + 1]) x.first[k] = x.first[k + 1];
                // Marks the slots that have a bit in the preamble. The decoder adds the marks up
                // to get the number of bits and then walks over them in the same order.
                for (const Slot &c : s) x.opt.push_back(c.c->optional || c.c->default_value ? 1 : 0);
                break;
            }
            default:
                break;
        }
        // A DEFAULT that several components share is built once. from_model needs the slots of
        // every type, which is why this runs after the first loop has filled them all.
        for (const Slot &c : s)
            if (c.c->default_value && *c.c->default_value < p->defaults.size() && !p->defaults[*c.c->default_value]) {
                try {
                    p->defaults[*c.c->default_value] = std::make_unique<Value>(from_model(*c.c->default_value));
                } catch (const std::exception &) {  // (left to from_model when it is needed)
                }
            }
    }
    plans_ = std::move(p);
}

// The pointer belongs to the plans and is good as long as they live. Null means that the caller
// has to build the value with from_model.
const Value *Interp::default_value(std::uint32_t index) const {
    return index < plans_->defaults.size() ? plans_->defaults[index].get() : nullptr;
}

// A name that is not there gives kNoType, so the caller has to test the result before using it as
// an index.
TypeId Interp::find(const std::string &name) const {
    const auto it = names_.find(name);
    return it == names_.end() ? asn1gen::kNoType : it->second;
}

const std::vector<Slot> &Interp::slots(TypeId t) const { return slots_.at(t); }
// An id out of range throws, but a type without an alphabet has a null entry that is followed all
// the same. Ask just for character strings other than UTF8String.
const ASN1_Alphabet &Interp::alphabet(TypeId t) const { return alphabets_.at(t)->a; }

// ---- values of the model ---------------------------------------------------------------

Value Interp::from_model(std::uint32_t index) const {
    // Works recursively: members and items are named by their index among the model's values, and
    // each is turned into a Value of its own. An index out of range throws, which the constructor
    // catches when it prepares the DEFAULTs.
    const asn1gen::Value &m = model_.values.at(index);
    const Type &t = model_.type(m.type);
    Value v;
    switch (m.form) {
        case asn1gen::Value::Form::boolean:
            v.boolean = m.boolean;
            break;
        case asn1gen::Value::Form::integer:
            v.integer = m.integer;
            break;
        case asn1gen::Value::Form::enumerated: {
            v.integer = m.integer;
            // Counts on from the root into the additions, the numbering the codecs use: with root
            // items a and b, the added item c gets index 2.
            std::uint32_t i = 0;
            for (const auto *items : {&t.root_items, &t.addition_items})
                for (const auto &e : *items) {
                    if (e.name == m.identifier) v.index = i;
                    ++i;
                }
            break;
        }
        case asn1gen::Value::Form::bits:
            v.octets = m.octets;
            v.nbits = m.nbits;
            // The octets are brought to just what nbits needs, 2 octets for 10 bits, since equal()
            // compares whole vectors and the encoder refuses a string with fewer octets than its
            // bits need.
            v.octets.resize((v.nbits + 7) / 8);
            break;
        case asn1gen::Value::Form::octets:
            v.octets = m.octets;
            break;
        case asn1gen::Value::Form::chars:
            // UTF-8 text is held as octets and every other string as code points in chars. The
            // encoder, the decoder and equal() all rely on this split.
            if (t.kind == Kind::char_string && t.chars == CharKind::utf8) {
                for (const std::uint32_t c : m.chars) {
                    asn1gen::append_utf8(v.octets, c);
                }
            } else {
                v.chars = m.chars;
            }
            break;
        case asn1gen::Value::Form::sequence: {
            // The members are matched by name and stored by slot, so the order in which the value
            // notation lists them has no effect.
            const auto &s = slots(t.id);
            v.items.resize(s.size());
            v.present.assign(s.size(), false);
            for (std::size_t i = 0; i < s.size(); ++i) {
                const Component &c = *s[i].c;
                bool found = false;
                for (const auto &[name, vi] : m.members)
                    if (name == c.name) {
                        v.items[i] = from_model(vi);
                        found = true;
                    }
                // A root component that was left out takes its DEFAULT and counts as present. An
                // addition stays absent: marking it present would make the encoder write an
                // extension part that the value does not ask for.
                if (!found && c.default_value && s[i].addition < 0) {
                    v.items[i] = from_model(*c.default_value);
                    found = true;
                }
                v.present[i] = found;
            }
            break;
        }
        case asn1gen::Value::Form::list:
            for (const std::uint32_t vi : m.items) v.items.push_back(from_model(vi));
            break;
        case asn1gen::Value::Form::choice: {
            const auto &s = slots(t.id);
            // The index is the slot number, running from the root alternatives on into the
            // additions, as Enc::choice and equal() expect.
            for (std::size_t i = 0; i < s.size(); ++i)
                if (s[i].c->name == m.identifier) v.index = static_cast<std::uint32_t>(i);
            // The chosen value is the single item of a CHOICE. Without it the items stay empty,
            // and the encoder refuses such a value.
            if (!m.members.empty()) v.items.push_back(from_model(m.members[0].second));
            break;
        }
        case asn1gen::Value::Form::open_type:
            // kept as its type and value: its octets depend on the codec that writes it
            if (!m.members.empty()) {
                v.open_type = model_.values.at(m.members[0].second).type;
                v.items.push_back(from_model(m.members[0].second));
            }
            break;
        default:  // null
            break;
    }
    return v;
}

// The kind of the type decides which members count, so what is left over in the others makes no
// difference. The encoder asks this to find out whether a component equals its DEFAULT and can be
// left out.
bool Interp::equal(TypeId id, const Value &a, const Value &b) const {
    const Type &t = model_.type(id);
    switch (t.kind) {
        case Kind::boolean:
            return a.boolean == b.boolean;
        case Kind::null:
            return true;
        case Kind::integer:
            return a.integer == b.integer;
        case Kind::enumerated:
            // For an unknown item both numbers are needed: values read from OER share one index
            // and differ in integer, while values read from UPER have integer 0 and differ in
            // index.
            return a.unknown == b.unknown && a.index == b.index && (!a.unknown || a.integer == b.integer);
        case Kind::bit_string:
            // The octets are compared whole, the unused bits of the last one included, so those
            // have to be zero on both sides for equal strings to match.
            return a.nbits == b.nbits && a.octets == b.octets;
        case Kind::octet_string:
            return a.octets == b.octets;
        case Kind::open_type:
            // An open type held as a typed value is compared by its type and item, one held raw by
            // its octets. The two ways of holding it do not compare equal, even when they would be
            // written alike.
            if (a.open_type != b.open_type || a.items.size() != b.items.size()) return false;
            return a.octets == b.octets && (a.items.empty() || equal(a.open_type, a.items[0], b.items[0]));
        case Kind::char_string:
            // Either chars or octets is in use, depending on the string type, and the other is
            // empty on both sides. That is why Dec::chars empties the octets it borrowed as a
            // buffer.
            return a.chars == b.chars && a.octets == b.octets;
        case Kind::sequence_of:
        case Kind::set_of:
            if (a.items.size() != b.items.size()) return false;
            for (std::size_t i = 0; i < a.items.size(); ++i)
                if (!equal(t.element, a.items[i], b.items[i])) return false;
            return true;
        case Kind::choice:
            if (a.unknown != b.unknown || a.index != b.index) return false;
            if (a.unknown)
                return a.unknowns.size() == b.unknowns.size() &&
                       (a.unknowns.empty() || a.unknowns[0].octets == b.unknowns[0].octets);
            if (a.items.size() != b.items.size()) return false;
            return a.items.empty() || equal(slots(id).at(a.index).c->type, a.items[0], b.items[0]);
        default: {
            const auto &s = slots(id);
            for (std::size_t i = 0; i < s.size(); ++i) {
                // Presence is compared before contents, since an absent component's item holds
                // nothing that may be compared.
                const bool pa = has(a, i), pb = has(b, i);
                if (pa != pb) return false;
                if (pa && !equal(s[i].c->type, a.items[i], b.items[i])) return false;
            }
            if (a.unknowns.size() != b.unknowns.size()) return false;
            // Unknown additions are kept in ascending order of key, so comparing them pair by pair
            // is enough.
            for (std::size_t i = 0; i < a.unknowns.size(); ++i)
                if (a.unknowns[i].key != b.unknowns[i].key || a.unknowns[i].octets != b.unknowns[i].octets)
                    return false;
            return true;
        }
    }
}

// ---- encoder ---------------------------------------------------------------------------

template <class E>
struct Interp::Enc {
    // An Enc is a small constant object: going one level down means making a new one with a larger
    // depth, so nothing has to be undone on the way back, whether the call succeeded or failed.
    const Interp &in;
    std::uint32_t depth = 0;

    // Called while a failure travels outwards, the innermost component first, so each level adds
    // its own name to the path in the error.
    static Why enter(E &e, Why w, const char *name) { return gen::enter(e.err, w, name); }

    Why value(E &e, TypeId id, const Value &v) const {
        // Bounds the recursion. Too deep a value is the caller's doing and reported as an argument
        // error, while the decoder reports the same limit as a constraint on the message.
        if (depth > kMaxDepth) return gen::note_text(e.err, Why::argument, e.bit_at(), "depth", depth, kMaxDepth);
        const Enc<E> next{in, depth + 1};
        const Type &t = in.model_.type(id);
        switch (t.kind) {
            case Kind::boolean:
                return e.boolean(v.boolean);
            case Kind::null:
                return Why::none;
            case Kind::integer:
                return put_integer(e, int_form(t.range), t.range, v.integer);
            case Kind::enumerated: {
                const auto nroot = static_cast<std::uint32_t>(t.root_items.size());
                const auto nadd = static_cast<std::uint32_t>(t.addition_items.size());
                // An unknown item is not written in either codec, even the one it was read with.
                // The index test also guards the two lookups below.
                if (v.unknown || v.index >= nroot + nadd)
                    return gen::note_text(e.err, Why::constraint, e.bit_at(), "item", v.index, nroot + nadd);
                const asn1gen::Enumerator &it =
                    v.index < nroot ? t.root_items[v.index] : t.addition_items[v.index - nroot];
                return put_index(e, v.index, it.value, nroot, t.extensible, nadd);
            }
            case Kind::bit_string: {
                // The bits claimed have to be there: 10 bits need 2 octets. Counts from 0xffffffff
                // on are refused too, since u32() keeps that range for ASN1_UNBOUNDED.
                if (v.nbits > 0xfffffffeu || v.octets.size() < (v.nbits + 7) / 8)
                    return gen::note_text(e.err, Why::argument, e.bit_at(), "size", v.nbits, v.octets.size() * 8);
                const auto n = static_cast<std::uint32_t>(v.nbits);
                // Without named bits, trailing zero bits are part of the value and have to be
                // written as they are.
                if (t.named_numbers.empty()) return put_bits(e, v.octets.data(), n, bounds(t.size));
                // named bits: written without trailing zero bits, then lengthened with zero bits
                // to the size's lower bound
                const std::uint32_t m = gen::named_bits_length(
                    v.octets.data(), n, static_cast<std::uint32_t>(std::min<std::uint64_t>(t.size.lb, 0xffffffffu)));
                // A string that gets no longer is written straight from the value. The bits
                // 10100000 with no lower bound give m = 3; with a lower bound of 16, m is 16 and
                // the two octets of z hold the bits followed by zeros.
                if (m <= n) return put_bits(e, v.octets.data(), m, bounds(t.size));
                std::vector<std::uint8_t> z((std::uint64_t{m} + 7) / 8);
                gen::zero_extend_bits(v.octets.data(), n, z.data(), m);
                return put_bits(e, z.data(), m, bounds(t.size));
            }
            case Kind::octet_string:
                if (v.octets.size() > 0xfffffffeu) return gen::note(e.err, Why::argument, e.bit_at());
                return put_octets(e, v.octets.data(), static_cast<std::uint32_t>(v.octets.size()), bounds(t.size));
            case Kind::open_type:
                // A value kept with its type is encoded now, inside the open type, by the codec in
                // use. The inner encoder may be of another class than E, so Enc is made anew for
                // its type.
                if (v.open_type != asn1gen::kNoType && !v.items.empty())
                    return e.open([&](auto &inner) noexcept {
                        return Enc<std::decay_t<decltype(inner)>>{in, depth + 1}.value(inner, v.open_type, v.items[0]);
                    });
                // Raw contents go out as they are, whichever codec they came from, since nothing
                // is known of what they hold.
                return e.open_octets(v.octets.data(), static_cast<std::uint32_t>(v.octets.size()));
            case Kind::char_string:
                return chars(e, t, v);
            case Kind::sequence_of:
            case Kind::set_of:
                // The constructed kinds go through next, so the depth grows by one for each list,
                // CHOICE or SEQUENCE around a value and not for the simple value itself.
                return next.list(e, t, v);
            case Kind::choice:
                return next.choice(e, t, v);
            default:
                return next.sequence(e, t, v);
        }
    }

    Why chars(E &e, const Type &t, const Value &v) const {
        if (t.chars == CharKind::utf8) return e.utf8(v.octets.data(), static_cast<std::uint32_t>(v.octets.size()));
        const ASN1_Alphabet &a = in.alphabet(t.id);
        const auto n = static_cast<std::uint32_t>(v.chars.size());
        // chars already holds 32-bit code points, so for characters of 4 octets no copy is needed.
        // The narrower widths are copied into a buffer of their own element size.
        if (a.width == 4) return put_chars(e, a, v.chars.data(), n, bounds(t.size));
        if (a.width == 2) {
            std::vector<std::uint16_t> u(v.chars.size());
            for (std::size_t i = 0; i < u.size(); ++i) {
                // Refused before the cast, which would drop the high bits: 0x10041 would come out
                // as 0x0041 and be written as the letter A.
                if (v.chars[i] > 0xffff) return gen::note(e.err, Why::constraint, e.bit_at());
                u[i] = static_cast<std::uint16_t>(v.chars[i]);
            }
            return put_chars(e, a, u.data(), n, bounds(t.size));
        }
        std::vector<std::uint8_t> u(v.chars.size());
        for (std::size_t i = 0; i < u.size(); ++i) {
            // The same check for one octet, where 0x141 would become 0x41. Whether the character
            // is in the permitted alphabet is left to the rule.
            if (v.chars[i] > 0xff) return gen::note(e.err, Why::constraint, e.bit_at());
            u[i] = static_cast<std::uint8_t>(v.chars[i]);
        }
        return put_chars(e, a, u.data(), n, bounds(t.size));
    }

    Why list(E &e, const Type &t, const Value &v) const {
        if (v.items.size() > 0xfffffffeu) return gen::note(e.err, Why::argument, e.bit_at());
        const auto count = static_cast<std::uint32_t>(v.items.size());
        std::uint32_t part = 0, i = 0;
        bool more = false;
        // For UPER a long list goes out in parts. 20000 elements without a size bound give a first
        // part of 16384 with more set, and count_next then gets the remaining 3616.
        if (const Why w = put_count(e, count, bounds(t.size), part, more); w != Why::none) return w;
        for (;;) {
            // i runs on through all parts, so it is the element's number in the whole list, for
            // the lookup as well as for the error path.
            for (const std::uint32_t end = i + part; i < end; ++i)
                if (const Why w = value(e, t.element, v.items[i]); w != Why::none) [[unlikely]]
                    return gen::enter_index(e.err, w, i);
            if (!more) return Why::none;
            // The next count has to be written even when no elements remain: a list that ends on a
            // full fragment is closed by a count of 0, after which more is false.
            if (const Why w = e.count_next(count - i, part, more); w != Why::none) return w;
        }
    }

    Why choice(E &e, const Type &t, const Value &v) const {
        const auto &s = in.slots(t.id);
        const auto nroot = static_cast<std::uint32_t>(t.root.size());
        // Counted in slots, as Plans::Of::nadd is for a CHOICE, so that the alternatives of a
        // group each have their own index.
        const auto nadd = static_cast<std::uint32_t>(s.size()) - nroot;
        if (v.unknown) {
            // The key means an index in UPER and a tag in OER, so an unknown alternative can go
            // back just to the codec that read it. The type has to be extensible too, or there is
            // no place for it.
            if (!t.extensible || v.unknowns.empty() || v.unknown_codec != codec_of(E::kCodec))
                return gen::note(e.err, Why::argument, e.bit_at());
            const Unknown &u = v.unknowns[0];
            if (const Why w = put_alt_unknown(e, u.key, nroot, t.extensible, nadd); w != Why::none) return w;
            return e.open_octets(u.octets.data(), static_cast<std::uint32_t>(u.octets.size()));
        }
        // The index may come from outside the model and the item may be missing; both are tested
        // before the slot and v.items[0] are used.
        if (v.index >= s.size() || v.items.empty())
            return gen::note_text(e.err, Why::constraint, e.bit_at(), "alternative", v.index, s.size());
        const Component &a = *s[v.index].c;
        if (const Why w = put_alt(e, v.index, alt_tag(a), nroot, t.extensible, nadd); w != Why::none) return w;
        Why w = Why::none;
        // A root alternative follows its index directly. An addition is wrapped in an open type,
        // so that a reader that does not know it can skip it by its length. Dec::choice makes the
        // same distinction.
        if (v.index < nroot)
            w = value(e, a.type, v.items[0]);
        else
            w = e.open([&](auto &inner) noexcept {
                return Enc<std::decay_t<decltype(inner)>>{in, depth}.value(inner, a.type, v.items[0]);
            });
        return w == Why::none ? w : enter(e, w, a.name.c_str());
    }

    // A component is written when present (a DEFAULT one when it differs from its default).
    bool written(const Slot &s, const Value &v, std::size_t i) const {
        // Decides both the presence bit and whether the contents follow, so it must give the same
        // answer each time it is asked about the same value.
        if (!has(v, i)) return false;
        if (s.c->default_value) {
            // The prepared default saves building a value for each comparison; the line below is
            // for the case where the constructor could not build it.
            if (const Value *d = in.default_value(*s.c->default_value)) return !in.equal(s.c->type, v.items[i], *d);
            return !in.equal(s.c->type, v.items[i], in.from_model(*s.c->default_value));
        }
        return true;
    }

    // The components [from, to) of the slots behind a preamble.
    template <class A>
    Why members(A &a, const Type &t, const Value &v, std::size_t from, std::size_t to, bool ext, bool extended) const {
        const auto &s = in.slots(t.id);
        // The bits for the preamble, the first one on top. One octet more than needed keeps the
        // buffer from being empty when the range has no slots.
        std::vector<std::uint8_t> pre((to - from + 7) / 8 + 1, 0);
        std::uint32_t nopt = 0;
        for (std::size_t i = from; i < to; ++i) {
            const Component &c = *s[i].c;
            // A mandatory component has no bit, so nopt counts optional ones and not slots. With a
            // mandatory, b present, c equal to its DEFAULT and d present, the bits are 101, the
            // octet 0xA0.
            if (!c.optional && !c.default_value) continue;
            if (written(s[i], v, i)) pre[nopt / 8] = static_cast<std::uint8_t>(pre[nopt / 8] | (0x80u >> (nopt % 8)));
            ++nopt;
        }
        // All presence bits go out before the first component, which is why the slots are walked
        // twice. A group passes false for ext and so gets no extension bit.
        if (const Why w = a.preamble(ext, extended, pre.data(), nopt); w != Why::none) return w;
        for (std::size_t i = from; i < to; ++i) {
            const Component &c = *s[i].c;
            if (c.optional || c.default_value) {
                if (!written(s[i], v, i)) continue;
            } else if (!has(v, i)) {
                // A mandatory component that is missing stops the encoding, and its name goes into
                // the error path. Going on would give octets in which the reader takes the next
                // component for this one.
                return gen::enter(a.err, gen::note(a.err, Why::argument, a.bit_at()), c.name.c_str());
            }
            if (const Why w = Enc<A>{in, depth}.value(a, c.type, v.items[i]); w != Why::none) [[unlikely]]
                return gen::enter(a.err, w, c.name.c_str());
        }
        return Why::none;
    }

    Why sequence(E &e, const Type &t, const Value &v) const {
        const auto &s = in.slots(t.id);
        const std::size_t nroot = t.root.size(), nadd = t.additions.size();
        // the slots of each addition
        std::vector<std::size_t> first(nadd + 1, s.size());
        // Builds the same table of starts as Plans::Of::first, with the same backward pass and the
        // same repair for additions without components; the two have to stay alike.
        for (std::size_t i = s.size(); i-- > nroot;) first[static_cast<std::size_t>(s[i].addition)] = i;
        for (std::size_t k = nadd; k-- > 0;)
            if (first[k] > first[k + 1]) first[k] = first[k + 1];
        // One present component is enough for a whole group, since the bitmap has a single bit for
        // it. The group's own preamble tells which of its components are there.
        auto addition_present = [&](std::size_t k) {
            for (std::size_t i = first[k]; i < first[k + 1]; ++i)
                if (has(v, i)) return true;
            return false;
        };
        // Besides the known additions, unknown ones and a bitmap longer than the known additions
        // also make a value extended, so that what was read from a newer schema's message is
        // written back.
        bool extended = !v.unknowns.empty() || v.ext_bits != 0;
        for (std::size_t k = 0; k < nadd; ++k) extended = extended || addition_present(k);
        // A type without the marker has no bit to announce additions with, so nothing after the
        // root is written.
        if (!t.extensible) extended = false;
        if (const Why w = members(e, t, v, 0, nroot, t.extensible, extended); w != Why::none) return w;
        if (!extended) return Why::none;
        // unknown additions, and the length of a bitmap longer than the additions known,
        // belong to the codec that read them
        if ((!v.unknowns.empty() || v.ext_bits != 0) && v.unknown_codec != codec_of(E::kCodec))
            return gen::note(e.err, Why::argument, e.bit_at());
        // Bit k, counted from the top of the first octet, stands for addition k, known and unknown
        // ones alike.
        std::uint8_t bm[gen::kBitmapRoom / 8] = {};
        auto n = static_cast<std::uint32_t>(nadd);
        for (std::size_t k = 0; k < nadd; ++k)
            if (addition_present(k)) bm[k / 8] = static_cast<std::uint8_t>(bm[k / 8] | (0x80u >> (k % 8)));
        // The keys have to lie past the known additions and rise strictly. With 2 known additions
        // and keys 2 and 5, next goes from 2 to 3 and then to 6. A repeated or unsorted key is
        // refused, since the contents below are written in the order of the bits.
        std::uint32_t next = n;
        for (const Unknown &u : v.unknowns) {
            if (u.key < next || u.key >= gen::kBitmapRoom) return gen::note(e.err, Why::argument, e.bit_at());
            bm[u.key / 8] = static_cast<std::uint8_t>(bm[u.key / 8] | (0x80u >> (u.key % 8)));
            next = u.key + 1;
        }
        if (v.ext_bits > gen::kBitmapRoom) return gen::note(e.err, Why::argument, e.bit_at());
        // The bitmap is as long as the highest key asks for, or longer when the one read was: next
        // = 6 with ext_bits = 8 gives 8 bits, the last two zero.
        n = std::max(next, v.ext_bits);
        if (const Why w = e.ext_bitmap(bm, n); w != Why::none) return w;
        std::size_t u = 0;
        for (std::uint32_t i = 0; i < n; ++i) {
            // Unknown keys start at nadd, so this branch cannot take the place of a known
            // addition. u moves on just when its key comes up, which works because the keys rise.
            if (u < v.unknowns.size() && v.unknowns[u].key == i) {
                const Unknown &x = v.unknowns[u++];
                if (const Why w = e.open_octets(x.octets.data(), static_cast<std::uint32_t>(x.octets.size()));
                    w != Why::none)
                    return w;
                continue;
            }
            // The test against nadd comes first: a longer bitmap has places without a known
            // addition, and t.additions[i] may be read only below it.
            if (i >= nadd || (bm[i >> 3] & (0x80u >> (i & 7u))) == 0) continue;
            const asn1gen::Addition &ad = t.additions[i];
            // A single addition is the bare value in its open type. A group is encoded like a
            // SEQUENCE of its own, a preamble and then its components.
            if (!ad.group) {
                const Component &c = ad.components.at(0);
                const std::size_t at = first[i];
                if (const Why w = e.open([&](auto &inner) noexcept {
                        return Enc<std::decay_t<decltype(inner)>>{in, depth}.value(inner, c.type, v.items[at]);
                    });
                    w != Why::none) [[unlikely]]
                    return enter(e, w, c.name.c_str());
            } else {
                // The group's components are slots of the enclosing type, so the group is written
                // by members() over its range of slots, with the same value v.
                const std::size_t from = first[i], to = first[i + 1];
                if (const Why w = e.open([&](auto &inner) noexcept {
                        return Enc<std::decay_t<decltype(inner)>>{in, depth}.members(inner, t, v, from, to, false,
                                                                                     false);
                    });
                    w != Why::none) [[unlikely]]
                    return w;
            }
        }
        return Why::none;
    }
};

// ---- decoder ---------------------------------------------------------------------------

namespace {

// What a decoder given a Layout records: the pieces, the component path it is at and the
// message's first octet (an OER decoder of an open type counts from its contents).
struct Rec {
    // The decoder does not own the layout; pieces are added behind whatever it already holds.
    Layout *layout = nullptr;
    const std::uint8_t *top = nullptr;
    std::string path;

    void add(std::uint64_t bit, std::uint64_t bits, Field::Role role, std::string text = {}) {
        // Pieces of no width are dropped here, so callers may add a length, a padding or a
        // preamble without testing whether it took any bits. The refused piece, which may have no
        // width, is added by run_decode directly.
        if (bits == 0) return;
        layout->fields.push_back({path, bit, bits, role, std::move(text)});
    }
};

// The path of a component while it is read.
class Enter {
public:
    Enter(Rec *r, const std::string &name) : r_(r) {
        if (r_ == nullptr) return;
        // The length of the path is all that has to be remembered, since names are only ever added
        // at the end. In a.b, entering element 2 gives a.b[2], and leaving cuts it back to a.b.
        size_ = r_->path.size();
        if (!r_->path.empty()) r_->path += '.';
        r_->path += name;
    }
    Enter(Rec *r, std::uint32_t index) : r_(r) {
        if (r_ == nullptr) return;
        size_ = r_->path.size();
        // An index follows the path without a dot, so an element of an unnamed list at the top is
        // just [2].
        r_->path += '[' + std::to_string(index) + ']';
    }
    ~Enter() {
        // Run on every way out, the early returns of a refusal included, so the path is right
        // again for the next component. Without a recorder there is nothing to undo.
        if (r_ != nullptr) r_->path.resize(size_);
    }
    // A copy would cut the path a second time, when it may already have grown again.
    Enter(const Enter &) = delete;
    Enter &operator=(const Enter &) = delete;

private:
    Rec *r_;
    std::size_t size_ = 0;
};

std::string octets(std::uint64_t n) { return std::to_string(n) + (n == 1 ? " octet" : " octets"); }

// The offset of a decoder's cursor from the message's first bit.
std::uint64_t abs_at(const gen::UperDec &d, const Rec &) { return d.c.position(); }
// Inside an open type the OER cursor counts from the contents, so the offset is measured between
// pointers. This needs the inner decoder to read from the same buffer as the outer one.
std::uint64_t abs_at(const gen::OerDec &d, const Rec &r) {
    return 8 * static_cast<std::uint64_t>(d.c.cursor() - r.top);
}

}  // namespace

// The decoder for one adapter. value() wraps read() and records a piece for each simple value;
// without a recorder it is read() alone. As in Enc, going down a level makes a new object, with
// the same recorder handed on.
template <class D>
struct Interp::Dec {
    const Interp &in;
    std::uint32_t depth = 0;
    Rec *rec = nullptr;

    Why value(D &d, TypeId id, Value &v) const {
        if (rec == nullptr) return read(d, id, v);
        const std::uint64_t at = abs_at(d, *rec);
        const Why w = read(d, id, v);
        // A value that was refused gets no piece. run_decode covers its bits with the refused
        // piece, which starts where the last good one ended.
        if (w == Why::none) leaf(d, id, v, at);
        return w;
    }

    // The pieces of a value of a simple type read from `at`: the length in front of a
    // string's contents apart (when the contents are one run of some bits), then the value.
    void leaf(D &d, TypeId id, const Value &v, std::uint64_t at) const {
        const Type &t = in.model_.type(id);
        // What the read consumed, length and contents together; the cases below work out from the
        // value how much of it is contents.
        const std::uint64_t end = abs_at(d, *rec), span = end - at;
        std::uint64_t content = span, units = 0;
        const bool uper = D::kCodec == gen::kCodecUper;
        switch (t.kind) {
            case Kind::sequence:
            case Kind::set:
            case Kind::sequence_of:
            case Kind::set_of:
            case Kind::choice:
                // These have recorded their preambles, counts, indexes and members while they were
                // read, so a piece for the whole would cover the same bits twice.
                return;
            case Kind::bit_string:
                units = v.nbits;
                // UPER stores just the bits, while OER fills up to whole octets: 10 bits take 10
                // in the one and 16 in the other.
                content = uper ? units : 8 * ((units + 7) / 8);
                break;
            case Kind::octet_string:
            case Kind::open_type:
                units = v.octets.size();
                content = 8 * units;
                break;
            case Kind::char_string:
                if (t.chars == CharKind::utf8) {
                    units = v.octets.size();
                    content = 8 * units;
                } else {
                    const ASN1_Alphabet &a = in.alphabet(id);
                    units = v.chars.size();
                    // UPER packs characters into the bits the alphabet needs, OER into whole
                    // octets of the alphabet's width.
                    content = units * (uper ? a.bits : 8u * a.width);
                }
                break;
            default:
                break;
        }
        std::string text;
        if (t.kind == Kind::enumerated && v.unknown)
            text = "unknown item " + std::to_string(static_cast<long long>(v.integer));
        else if (t.kind == Kind::open_type)
            text = "open type, " + octets(units) + ": " + in.jer(id, v);
        else
            text = in.jer(id, v);
        // (a UPER length of 16K units or more is in fragments between the contents)
        const bool fragmented = uper && units >= 16384;
        // Whatever was consumed beyond the contents is taken as the length in front. Three octets
        // with a length octet span 32 bits, of which 24 are contents, so there is a length piece
        // of 8 bits with the text 3. An empty string stays one piece, as do fragments, whose
        // lengths lie between the contents.
        if (content < span && content != 0 && !fragmented) {
            rec->add(at, span - content, t.kind == Kind::open_type ? Field::Role::open : Field::Role::length,
                     std::to_string(units));
            rec->add(at + span - content, content, Field::Role::value, std::move(text));
        } else {
            rec->add(at, span, Field::Role::value, std::move(text));
        }
    }

    // An open type read with `body(sub, inner)`: its length, the value, the padding to its end.
    template <class Body>
    Why open(D &d, Body &&body) const {
        const std::uint64_t at = rec != nullptr ? abs_at(d, *rec) : 0;
        // The inner decoder may be of another class than D, so a new Dec is made for it with the
        // same depth and recorder. The body gets both and reads the value through them.
        return d.open([&](auto &inner) noexcept {
            using I = std::decay_t<decltype(inner)>;
            const Dec<I> sub{in, depth, rec};
            if (rec == nullptr) return body(sub, inner);
            // On entry the inner decoder stands at the first bit of the contents and has all of
            // them left, so total is their length and from - at the width of the length field.
            const std::uint64_t from = abs_at(inner, *rec), total = bits_left(inner);
            rec->add(at, from - at, Field::Role::open, octets(total / 8));
            const Why w = body(sub, inner);
            if (w == Why::none) {
                // What the value left unread up to the end of the contents. A BOOLEAN in a UPER
                // open type gives a length of 8 bits with the text 1 octet, a value of 1 bit and a
                // padding of 7.
                const std::uint64_t end = abs_at(inner, *rec);
                rec->add(end, from + total - end, Field::Role::padding);
            }
            return w;
        });
    }

    Why read(D &d, TypeId id, Value &v) const {
        // A type that contains itself lets the message decide how deep the calls go; this limit
        // keeps them from using up the stack.
        if (depth > kMaxDepth) return gen::note_text(d.err, Why::constraint, d.bit_at(), "depth", depth, kMaxDepth);
        const Dec<D> next{in, depth + 1, rec};
        const Type &t = in.model_.type(id);
        const Plans::Of &p = in.plans_->types[id];
        // (the value read in place of what `v` held, its storage kept; a SEQUENCE's or SET's
        // presence flags and the items of a constructed value set again as they are read)
        fresh(v);
        // v may hold a value of another kind from an earlier read. Flags and items that this kind
        // does not use are dropped, and those it does use stay for the storage to be used again.
        if (!v.present.empty() && !p.sequence) [[unlikely]]
            v.present.clear();
        if (!v.items.empty() && !p.constructed) [[unlikely]]
            v.items.clear();
        switch (p.kind) {
            case Kind::boolean:
                return d.boolean(v.boolean);
            case Kind::null:
                return Why::none;
            case Kind::integer:
                return get_integer(d, p.form, t.range, p.lb, p.ub, v.integer);
            case Kind::enumerated: {
                const std::vector<std::int64_t> &values = p.values;
                std::int64_t value = 0;
                if (const Why w = get_index(d, values, p.nroot, p.ext, p.nadd, v.index, v.unknown, value);
                    w != Why::none)
                    return w;
                // A known item gets its number from the table, as UPER reads just an index. An
                // unknown one has the number OER read, or 0 for UPER.
                v.integer = v.unknown ? value : values.at(v.index);
                return Why::none;
            }
            case Kind::bit_string: {
                // The upper bound serves as a limit on the room. An extensible size may be
                // exceeded, so it gives no limit here; the check of the size itself is made by the
                // rule, which gets the bounds.
                const std::uint64_t ub = t.size.ub && !t.size.extensible ? *t.size.ub : UINT64_MAX;
                std::uint32_t n = 0;
                if (const Why w = read_units(d, ub, 1, 1, v.octets, n,
                                             [&](std::uint8_t *p, std::uint32_t room, std::uint32_t &got) {
                                                 return get_bits(d, p, room, bounds(t.size), got);
                                             });
                    w != Why::none)
                    return w;
                v.nbits = n;
                v.octets.resize((n + 7) / 8);
                return Why::none;
            }
            case Kind::octet_string: {
                const std::uint64_t ub = t.size.ub && !t.size.extensible ? *t.size.ub : UINT64_MAX;
                std::uint32_t n = 0;
                if (const Why w = read_units(d, ub, 8, 8, v.octets, n,
                                             [&](std::uint8_t *p, std::uint32_t room, std::uint32_t &got) {
                                                 return get_octets(d, p, room, bounds(t.size), got);
                                             });
                    w != Why::none)
                    return w;
                v.octets.resize(n);
                return Why::none;
            }
            case Kind::open_type: {
                std::uint32_t n = 0;
                // The contents are kept as raw octets and open_type stays unset, which is the form
                // that Enc::value writes back with open_octets.
                if (const Why w = read_units(d, UINT64_MAX, 8, 8, v.octets, n,
                                             [&](std::uint8_t *p, std::uint32_t room, std::uint32_t &got) {
                                                 return d.open_octets(p, room, got);
                                             });
                    w != Why::none)
                    return w;
                v.octets.resize(n);
                return Why::none;
            }
            case Kind::char_string:
                return chars(d, t, v);
            case Kind::sequence_of:
            case Kind::set_of: {
                std::uint32_t part = 0, total = 0;
                bool more = false;
                const Bounds b = bounds(t.size);
                std::uint64_t at = rec != nullptr ? abs_at(d, *rec) : 0;
                if (const Why w = get_count(d, b, part, more); w != Why::none) return w;
                for (;;) {
                    if (rec != nullptr)
                        rec->add(at, abs_at(d, *rec) - at, Field::Role::count,
                                 std::to_string(part) + (more ? " (a part)" : ""));
                    // Written as a difference, because total + part could wrap round in 32 bits.
                    // total does not pass kMaxItems, as every part is checked before its elements
                    // are read, so the difference cannot go below zero.
                    if (part > kMaxItems - total) [[unlikely]]
                        return gen::note_text(d.err, Why::constraint, d.bit_at(), "count", std::uint64_t{total} + part,
                                              kMaxItems);
                    // (elements added as they are read: a count the message does not hold
                    // costs nothing)
                    for (const std::uint32_t end = total + part; total < end; ++total) {
                        // An element left from an earlier message is read over in place, which
                        // keeps its storage; past those, a copy of the empty value is added.
                        Value &x = total < v.items.size() ? v.items[total] : v.items.emplace_back(kEmpty);
                        const Enter e(rec, total);
                        if (const Why w = next.value(d, t.element, x); w != Why::none) [[unlikely]]
                            return gen::enter_index(d.err, w, total);
                    }
                    if (!more) break;
                    // The piece of the next count starts behind the elements just read, not where
                    // the first count did.
                    if (rec != nullptr) at = abs_at(d, *rec);
                    if (const Why w = d.count_next(part, more); w != Why::none) return w;
                }
                v.items.resize(total);  // (the elements of the value held before past the count)
                // With a list in parts, its full length is known only after the last one, so the
                // bounds are checked on the total here.
                if (!b.ext && (total < b.lb || total > b.ub)) [[unlikely]]
                    return gen::note_text(d.err, Why::constraint, d.bit_at(), "count", total, b.ub);
                return Why::none;
            }
            case Kind::choice:
                return next.choice(d, t, v);
            default:
                return next.sequence(d, t, v);
        }
    }

    Why chars(D &d, const Type &t, Value &v) const {
        const std::uint64_t ub = t.size.ub && !t.size.extensible ? *t.size.ub : UINT64_MAX;
        std::uint32_t n = 0;
        if (t.chars == CharKind::utf8) {
            // Without an upper bound for the room: SIZE counts characters, and what is read here
            // is counted in octets, of which one character may take up to four.
            if (const Why w = read_units(
                    d, UINT64_MAX, 8, 8, v.octets, n,
                    [&](std::uint8_t *p, std::uint32_t room, std::uint32_t &got) { return d.utf8(p, room, got); });
                w != Why::none)
                return w;
            v.octets.resize(n);
            return Why::none;
        }
        const ASN1_Alphabet &a = in.alphabet(t.id);
        // The bits a character takes in the message, which are not those it takes in storage: at 7
        // bits in UPER, a character still gets 8 in the buffer. An alphabet of one character can
        // take 0 bits, which read_units handles as no limit from the message.
        const std::uint64_t per = D::kCodec == gen::kCodecOer ? 8u * a.width : a.bits;
        std::vector<std::uint8_t> &buf = v.octets;  // (its storage as room; left empty)
        if (const Why w = read_units(d, ub, per, 8u * a.width, buf, n,
                                     [&](std::uint8_t *p, std::uint32_t room, std::uint32_t &got) {
                                         return get_chars(d, a, p, room, bounds(t.size), got);
                                     });
            w != Why::none)
            return w;
        v.chars.resize(n);
        // Widened to 32-bit code points, the form that the encoder and equal() use. The wider
        // characters are copied out with memcpy, as the buffer is a vector of octets and not of
        // 16- or 32-bit numbers.
        for (std::uint32_t i = 0; i < n; ++i) {
            if (a.width == 1) {
                v.chars[i] = buf[i];
            } else if (a.width == 2) {
                std::uint16_t x = 0;
                std::memcpy(&x, buf.data() + 2 * i, 2);
                v.chars[i] = x;
            } else {
                std::memcpy(&v.chars[i], buf.data() + 4 * std::size_t{i}, 4);
            }
        }
        // The octets of such a string have to be empty, because equal() compares them too; clear()
        // keeps the storage for the next read.
        buf.clear();
        return Why::none;
    }

    Why choice(D &d, const Type &t, Value &v) const {
        const auto &s = in.slots(t.id);
        const Plans::Of &p = in.plans_->types[t.id];
        const std::uint32_t nroot = p.nroot;
        std::uint32_t i = 0, key = 0;
        bool unknown = false;
        const std::uint64_t at = rec != nullptr ? abs_at(d, *rec) : 0;
        if (const Why w = get_alt(d, p.tags, nroot, p.ext, p.nadd, i, unknown, key); w != Why::none) return w;
        if (unknown) {
            if (rec != nullptr)
                rec->add(at, abs_at(d, *rec) - at, Field::Role::choice, "unknown alternative " + std::to_string(key));
            v.unknown = true;
            v.index = i;
            // Kept with the key, since a key read from UPER is an index and one from OER a tag.
            // Enc::choice refuses to write it with the other codec.
            v.unknown_codec = codec_of(D::kCodec);
            // An item from an earlier value would otherwise stay beside the unknown alternative.
            v.items.clear();
            v.unknowns.resize(1);
            v.unknowns[0].key = key;
            return keep(d, v.unknowns[0]);
        }
        // Guards the lookups of the slot and its type below.
        if (i >= s.size()) return gen::note(d.err, Why::malformed, d.bit_at());
        if (rec != nullptr)
            rec->add(at, abs_at(d, *rec) - at, Field::Role::choice, s[i].c->name + (i < nroot ? "" : " (extension)"));
        v.index = i;
        // A CHOICE has exactly one item. Resizing keeps the item that is there, so its storage
        // serves again, even when another alternative was read last time.
        v.items.resize(1, kEmpty);
        const TypeId at_type = p.types[i];
        const Enter e(rec, s[i].c->name);
        Why w = Why::none;
        // The counterpart of Enc::choice: a root alternative is read in place, an addition through
        // its open type, which also records the open length and the padding.
        if (i < nroot)
            w = value(d, at_type, v.items[0]);
        else
            w = open(d, [&](const auto &sub, auto &inner) { return sub.value(inner, at_type, v.items[0]); });
        return w == Why::none ? w : gen::enter(d.err, w, s[i].c->name.c_str());
    }

    // Reads the contents of an extension that the schema does not know, without looking into them,
    // so that they can be written back unchanged. Length and contents are recorded as one piece;
    // the key has to be set before the call, as the text of that piece uses it.
    Why keep(D &d, Unknown &u) const {
        std::uint32_t n = 0;
        const std::uint64_t at = rec != nullptr ? abs_at(d, *rec) : 0;
        if (const Why w = read_units(
                d, UINT64_MAX, 8, 8, u.octets, n,
                [&](std::uint8_t *p, std::uint32_t room, std::uint32_t &got) { return d.open_octets(p, room, got); });
            w != Why::none)
            return w;
        u.octets.resize(n);
        if (rec != nullptr)
            rec->add(at, abs_at(d, *rec) - at, Field::Role::unknown,
                     "unknown extension " + std::to_string(u.key) + ", " + octets(n));
        return Why::none;
    }

    template <class A>
    Why members(A &a, const Type &t, Value &v, std::size_t from, std::size_t to, bool ext, bool &extended,
                bool in_group) const {
        const auto &s = in.slots(t.id);
        const Plans::Of &p = in.plans_->types[t.id];
        const std::vector<std::uint8_t> &opt = p.opt;
        // Room for the presence bits without an allocation. 312 slots need 39 octets plus one and
        // just fit; from 313 on the vector is used.
        std::uint8_t small[40] = {};
        std::vector<std::uint8_t> large;
        std::uint8_t *pre = small;
        if (const std::size_t room = (to - from + 7) / 8 + 1; room > sizeof small) {
            large.assign(room, 0);
            pre = large.data();
        }
        std::uint32_t nopt = 0;
        // The marks are 0 or 1, so their sum is the number of presence bits the preamble has.
        for (std::size_t i = from; i < to; ++i) nopt += opt[i];
        const std::uint64_t at = rec != nullptr ? abs_at(a, *rec) : 0;
        if (const Why w = a.preamble(ext, pre, nopt, extended); w != Why::none) return w;
        if (rec != nullptr) {
            std::string text = ext ? (extended ? "extended" : "not extended") : "";
            std::string names;
            // Goes through the bits in the same order as the reading loop below, to give their
            // names: for an extensible type the text may be "not extended; present: b d".
            std::uint32_t k = 0;
            for (std::size_t i = from; i < to; ++i) {
                if (!s[i].c->optional && !s[i].c->default_value) continue;
                if ((pre[k / 8] & (0x80u >> (k % 8))) != 0) names += (names.empty() ? "" : " ") + s[i].c->name;
                ++k;
            }
            if (nopt != 0) text += (ext ? "; present: " : "present: ") + (names.empty() ? std::string("none") : names);
            rec->add(at, abs_at(a, *rec) - at, Field::Role::preamble, std::move(text));
        }
        std::uint32_t k = 0;
        const Dec<A> sub{in, depth, rec};
        // k counts the optional slots and i all of them. The two have to move just as in
        // Enc::members, or presence bits would be given to the wrong components.
        for (std::size_t i = from; i < to; ++i) {
            bool here = true;
            if (opt[i] != 0) {
                here = (pre[k / 8] & (0x80u >> (k % 8))) != 0;
                ++k;
            }
            if (here) {
                const Enter e(rec, s[i].c->name);
                if (const Why w = sub.value(a, p.types[i], v.items[i]); w != Why::none) [[unlikely]]
                    return gen::enter(a.err, w, s[i].c->name.c_str());
                // Set after the read, so that a flag stands for an item that is complete.
                v.present[i] = true;
            } else if (const auto &dv = s[i].c->default_value) {
                // An absent component with a DEFAULT gets a copy of it and counts as present.
                // Writing the value again leaves it out once more, because Enc::written finds it
                // equal to the default.
                if (const Value *m = in.default_value(*dv))
                    v.items[i] = *m;
                else
                    v.items[i] = in.from_model(*dv);
                v.present[i] = true;
            } else {
                blank(v.items[i]);  // (as a new Value has it)
            }
        }
        (void)in_group;
        return Why::none;
    }

    Why sequence(D &d, const Type &t, Value &v) const {
        const auto &s = in.slots(t.id);
        const Plans::Of &p = in.plans_->types[t.id];
        const std::size_t nroot = p.nroot, nadd = p.nadd;
        // One item for each slot, additions included, so that members() and additions() can store
        // by slot number without adding any.
        v.items.resize(s.size(), kEmpty);
        // The flags all start as false, since the readers only set them; one left over from an
        // earlier message would show a component that this one does not have.
        if (v.present.size() == s.size())
            std::fill(v.present.begin(), v.present.end(), false);
        else
            v.present.assign(s.size(), false);
        const std::vector<std::size_t> &first = p.first;
        bool extended = false;
        // The root comes first, and its preamble tells whether additions follow. Additions that
        // were not received stay absent even if they have a DEFAULT, as in from_model.
        if (const Why w = members(d, t, v, 0, nroot, p.ext, extended, false); w != Why::none) return w;
        if (const Why w = additions(d, t, v, nadd, first, extended); w != Why::none) return w;
        // (the additions not read as a new Value has them; the root's absent ones blanked by members())
        for (std::size_t i = nroot; i < s.size(); ++i)
            if (!v.present[i]) blank(v.items[i]);
        return Why::none;
    }

    Why additions(D &d, const Type &t, Value &v, std::size_t nadd, const std::vector<std::size_t> &first,
                  bool extended) const {
        // Without the marker or with the extension bit at 0, the message has no bitmap, and the
        // next bits belong to whatever follows this value.
        if (!in.plans_->types[t.id].ext || !extended) return Why::none;
        std::uint8_t bm[gen::kBitmapRoom / 8] = {};
        std::uint32_t n = 0;
        const std::uint64_t at = rec != nullptr ? abs_at(d, *rec) : 0;
        if (const Why w = d.ext_bitmap(bm, gen::kBitmapRoom, n); w != Why::none) return w;
        if (rec != nullptr) {
            std::string names;
            // Names for the text of the piece: a known addition by its component, a group by its
            // place counted from 1, as in [[2]], and an unknown one by its bit number, as in #5.
            for (std::uint32_t i = 0; i < n; ++i) {
                if ((bm[i >> 3] & (0x80u >> (i & 7u))) == 0) continue;
                if (!names.empty()) names += ' ';
                if (i >= nadd) {
                    names += '#';
                    names += std::to_string(i);
                } else if (t.additions[i].group) {
                    names += "[[";
                    names += std::to_string(i + 1);
                    names += "]]";
                } else {
                    names += t.additions[i].components.at(0).name;
                }
            }
            rec->add(at, abs_at(d, *rec) - at, Field::Role::bitmap,
                     "extensions " + std::to_string(n) + "; present: " + (names.empty() ? "none" : names));
        }
        // The length is kept just when the bitmap is longer than the additions known. The encoder
        // then writes one of the same length, even if none of the extra bits is set.
        if (n > nadd) v.ext_bits = n;
        v.unknown_codec = codec_of(D::kCodec);
        for (std::uint32_t i = 0; i < n; ++i) {
            if ((bm[i >> 3] & (0x80u >> (i & 7u))) == 0) continue;
            if (i >= nadd) {
                // The key is the place in the bitmap. The loop goes upwards, so the keys come out
                // strictly rising and not below nadd, which is what Enc::sequence asks for.
                v.unknowns.push_back({i, {}});
                if (const Why w = keep(d, v.unknowns.back()); w != Why::none) return w;
                continue;
            }
            // i is below nadd here, so the addition exists and first has an entry for both its
            // start and its end.
            const asn1gen::Addition &ad = t.additions[i];
            const std::size_t from = first[i], to = first[i + 1];
            if (!ad.group) {
                const Component &c = ad.components.at(0);
                const Enter e(rec, c.name);
                if (const Why w =
                        open(d, [&](const auto &sub, auto &inner) { return sub.value(inner, c.type, v.items[from]); });
                    w != Why::none) [[unlikely]]
                    return gen::enter(d.err, w, c.name.c_str());
                // The flag for a single addition is set here. For a group, members() sets it for
                // each component that it finds.
                v.present[from] = true;
            } else {
                if (const Why w = open(d,
                                       [&](const auto &sub, auto &inner) {
                                           // A group has no extension bit, so ext is false; the
                                           // variable is there because members() has to have
                                           // somewhere to put the answer.
                                           bool x = false;
                                           return sub.members(inner, t, v, from, to, false, x, true);
                                       });
                    w != Why::none) [[unlikely]]
                    return w;
            }
        }
        return Why::none;
    }
};

// ---- entry points ----------------------------------------------------------------------

const char *role_name(Field::Role r) {
    switch (r) {
        case Field::Role::value:
            return "value";
        case Field::Role::preamble:
            return "preamble";
        case Field::Role::choice:
            return "choice";
        case Field::Role::count:
            return "count";
        case Field::Role::length:
            return "length";
        case Field::Role::bitmap:
            return "ext bitmap";
        case Field::Role::open:
            return "open length";
        case Field::Role::padding:
            return "padding";
        case Field::Role::unknown:
            return "unknown ext";
        case Field::Role::trailing:
            return "trailing";
        default:
            return "refused";
    }
}

namespace {

template <class D>
ASN1_Refusal run_decode(const Interp &in, TypeId t, const std::uint8_t *buf, std::size_t len, Value &v,
                        std::size_t *used, ASN1_Error *err, Layout *layout) {
    ASN1_Refusal r = ASN1_ACCEPTED;
    ASN1_Error mine;
    // The text of the refused piece is made from the error, so with a layout there has to be one
    // even when the caller did not ask for it.
    if (layout != nullptr && err == nullptr) err = &mine;  // (the refused piece says why)
    D d = gen::decoder<D>(buf, len, err, r);
    if (r != ASN1_ACCEPTED) return r;
    // Without a layout the recorder stays null, and each recording step costs no more than a test.
    if (layout == nullptr) return gen::decoded(d, Interp::Dec<D>{in}.value(d, t, v), used);
    Rec rec{layout, nullptr, {}};
    // The start of the message has to be taken before anything is read, since all OER offsets are
    // measured from it.
    if constexpr (D::kCodec == gen::kCodecOer) rec.top = d.c.cursor();
    // The layout may already hold pieces when it comes in, and these must not be counted when the
    // end of the last piece is looked for.
    const std::size_t first = layout->fields.size();
    const Why w = Interp::Dec<D>{in, 0, &rec}.value(d, t, v);
    std::size_t took = 0;
    // The outcome is settled here and not by w alone, and took gives the octets used, which the
    // padding and trailing pieces below are measured with.
    r = gen::decoded(d, w, &took);
    const std::uint64_t all = 8 * static_cast<std::uint64_t>(len);
    if (r != ASN1_ACCEPTED) {
        // the bits from the end of the last piece read
        std::uint64_t end = 0;
        // The largest end and not that of the last entry is taken, so the order of the pieces does
        // not matter.
        for (std::size_t i = first; i < layout->fields.size(); ++i)
            end = std::max(end, layout->fields[i].bit + layout->fields[i].bits);
        char text[320];
        // Covers the rest of the message. If the pieces end at bit 10 of a message of 3 octets, it
        // starts at 10 and is 14 wide. std::min keeps the width from going below zero. The path
        // comes from the error, because rec.path has been cut back on the way out.
        layout->fields.push_back({err->path, end, all - std::min(end, all), Field::Role::refused,
                                  asn1_error_format(err, text, sizeof text)});
        return r;
    }
    // The pieces that follow belong to the message as a whole, so they go without a path.
    rec.path.clear();
    // If the value ends at bit 13 and 2 of 3 octets were used, the padding is 16 - 13 = 3 bits and
    // the trailing piece 8 bits. Either is dropped by add() when it has no width.
    const std::uint64_t end = abs_at(d, rec);
    rec.add(end, 8 * std::uint64_t{took} - end, Field::Role::padding);
    rec.add(8 * std::uint64_t{took}, all - 8 * std::uint64_t{took}, Field::Role::trailing, octets(len - took));
    if (used != nullptr) *used = took;
    return r;
}

template <class E>
ASN1_Refusal run_encode(const Interp &in, TypeId t, const Value &v, std::uint8_t *buf, std::size_t size,
                        std::size_t *len, ASN1_Error *err) {
    ASN1_Refusal r = ASN1_ACCEPTED;
    E e = gen::encoder<E>(buf, size, len, err, r);
    // A refusal while the encoder is set up ends the call before any value is visited.
    if (r != ASN1_ACCEPTED) return r;
    return gen::encoded(e, Interp::Enc<E>{in}.value(e, t, v), len);
}

}  // namespace

ASN1_Refusal Interp::decode(Codec codec, TypeId t, const std::uint8_t *buf, std::size_t len, Value &v,
                            std::size_t *used, ASN1_Error *err, Layout *layout) const {
    const ASN1_Refusal r = codec == Codec::uper ? run_decode<gen::UperDec>(*this, t, buf, len, v, used, err, layout)
                                                : run_decode<gen::OerDec>(*this, t, buf, len, v, used, err, layout);
    // The value is read in place, so after a refusal it is half new and half old. It is emptied,
    // at the cost of the storage it held, so that no caller takes it for a result.
    if (r != ASN1_ACCEPTED) v = Value{};
    return r;
}

ASN1_Refusal Interp::encode(Codec codec, TypeId t, const Value &v, std::vector<std::uint8_t> &out,
                            ASN1_Error *err) const {
    // The room grows until the encoding fits (at most the cursors' bound).
    for (std::size_t size = 256;; size *= 4) {
        // Each attempt encodes the value from the start into a new buffer four times as large:
        // 256, 1024, 4096 octets and so on. A short message is done in the first round.
        std::vector<std::uint8_t> buf(size);
        std::size_t len = 0;
        const ASN1_Refusal r = codec == Codec::uper
                                   ? run_encode<gen::UperEnc>(*this, t, v, buf.data(), buf.size(), &len, err)
                                   : run_encode<gen::OerEnc>(*this, t, v, buf.data(), buf.size(), &len, err);
        // Only a lack of room is worth another try. The limit is a quarter of kRawMax, so the next
        // size, four times this one, stays below kRawMax itself.
        if (r == ASN1_OUT_OF_ROOM && size < asn1::kernel::UperOut::kRawMax / 4) continue;
        // out is replaced only when the encoding succeeded; after a refusal the caller still has
        // what was in it before.
        if (r == ASN1_ACCEPTED) {
            buf.resize(len);
            out = std::move(buf);
        }
        return r;
    }
}

}  // namespace asn1interp
