// The constructs of docs/interop.md as rows of data: a value, its unaligned PER (X.691)
// encoding and its OER (X.696) encoding, worked out by hand from the clauses (the bit
// layout beside the row where it helps; the UPER ones also agree with an independent
// implementation). Every row runs in both codecs, both ways, on the standard-form
// operations of uper_x691.h and oer_x696.h:
//   - encode on a zeroed buffer and compare every octet of it (the encoding, then zeros),
//     with `error` 0 and the end position;
//   - decode the octets as a received message of exactly L octets (`max` = 8 L + 1; the
//     reader may touch only those L octets, so a heap block of L octets is all it gets)
//     and compare every value, `error` 0 and the end position;
//   - both again after a leading BOOLEAN TRUE (one bit in UPER, one octet in OER): a
//     field's encoding does not depend on where it starts.
// Inner and Outer are composed by examples/interop_types.c, the code the guide points to.
#include <gtest/gtest.h>

#include <libasn1/oer.h>
#include <libasn1/uper.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "interop_types.h"

// Inner and Outer are the example's C records: compared and printed here, in their namespace.
bool operator==(const Inner &a, const Inner &b) {
    return a.flag == b.flag && a.level == b.level && a.has_tag == b.has_tag &&
           (!a.has_tag ||
            (a.tag_len == b.tag_len && std::memcmp(a.tag, b.tag, std::min<size_t>(a.tag_len, sizeof a.tag)) == 0)) &&
           a.has_mask == b.has_mask && (!a.has_mask || a.mask == b.mask) && a.unknown_additions == b.unknown_additions;
}

bool operator==(const Outer &a, const Outer &b) {
    return a.id == b.id && a.first == b.first && a.has_second == b.has_second &&
           (!a.has_second || a.second == b.second) && a.plain.x == b.plain.x && a.plain.has_y == b.plain.has_y &&
           (!a.plain.has_y || a.plain.y == b.plain.y) && a.color == b.color && a.tail == b.tail;
}

void PrintTo(const Inner &v, std::ostream *os) {
    *os << "{flag " << v.flag << ", level " << v.level;
    if (v.has_tag) {
        *os << ", tag";
        for (uint32_t i = 0; i < v.tag_len && i < sizeof v.tag; ++i) *os << " " << unsigned(v.tag[i]);
    }
    if (v.has_mask) *os << ", mask 0x" << std::hex << v.mask << std::dec;
    *os << ", unknown additions " << v.unknown_additions << "}";
}

void PrintTo(const Outer &v, std::ostream *os) {
    *os << "{id " << v.id << ", first ";
    PrintTo(v.first, os);
    if (v.has_second) {
        *os << ", second ";
        PrintTo(v.second, os);
    }
    *os << ", plain {x " << v.plain.x;
    if (v.plain.has_y) *os << ", y " << v.plain.y;
    *os << "}, color " << v.color << ", tail " << v.tail << "}";
}

namespace {

// ---------------------------------------------------------------------------------------
// The codec column: the operations of each codec whose call shapes agree
// ---------------------------------------------------------------------------------------

struct Codec {
    const char *name;
    bool uper;
    decltype(&uper_init_stream) bind;
    void (*put_boolean)(ASN1_Stream *, uint32_t);
    uint32_t (*get_boolean)(ASN1_Stream *);
    void (*put_int)(ASN1_Stream *, int64_t, int64_t, int64_t);
    int64_t (*get_int)(ASN1_Stream *, int64_t, int64_t);
    void (*put_bit_string)(ASN1_Stream *, const uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);
    uint32_t (*get_bit_string)(ASN1_Stream *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);
    void (*put_octet_string)(ASN1_Stream *, const uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);
    uint32_t (*get_octet_string)(ASN1_Stream *, uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t);
    decltype(&outer_uper_put) put_outer;  // examples/interop_types.c
    decltype(&outer_uper_get) get_outer;
    decltype(&inner_uper_put) put_inner;
    decltype(&inner_uper_get) get_inner;
};

// The calls of both codecs also give a reason, which this table does not use.
const Codec kUper{"UPER",
                  true,
                  uper_init_stream,
                  [](ASN1_Stream *s, uint32_t v) { (void)uper_put_boolean(s, v); },
                  [](ASN1_Stream *s) { return uper_get_boolean(s, nullptr); },
                  [](ASN1_Stream *s, int64_t v, int64_t lb, int64_t ub) { (void)uper_put_int(s, v, lb, ub); },
                  [](ASN1_Stream *s, int64_t lb, int64_t ub) { return uper_get_int(s, lb, ub, nullptr); },
                  [](ASN1_Stream *s, const uint8_t *b, uint32_t n, uint32_t lb, uint32_t ub, uint32_t e) {
                      (void)uper_put_bit_string(s, b, n, lb, ub, e);
                  },
                  [](ASN1_Stream *s, uint8_t *b, uint32_t room, uint32_t lb, uint32_t ub, uint32_t e) {
                      return uper_get_bit_string(s, b, room, lb, ub, e, nullptr);
                  },
                  [](ASN1_Stream *s, const uint8_t *b, uint32_t n, uint32_t lb, uint32_t ub, uint32_t e) {
                      (void)uper_put_octet_string(s, b, n, lb, ub, e);
                  },
                  [](ASN1_Stream *s, uint8_t *b, uint32_t room, uint32_t lb, uint32_t ub, uint32_t e) {
                      return uper_get_octet_string(s, b, room, lb, ub, e, nullptr);
                  },
                  outer_uper_put,
                  outer_uper_get,
                  inner_uper_put,
                  inner_uper_get};
const Codec kOer{"OER",
                 false,
                 oer_init_stream,
                 [](ASN1_Stream *s, uint32_t v) { (void)oer_put_boolean(s, v); },
                 [](ASN1_Stream *s) { return oer_get_boolean(s, nullptr); },
                 [](ASN1_Stream *s, int64_t v, int64_t lb, int64_t ub) { (void)oer_put_int(s, v, lb, ub); },
                 [](ASN1_Stream *s, int64_t lb, int64_t ub) { return oer_get_int(s, lb, ub, nullptr); },
                 [](ASN1_Stream *s, const uint8_t *b, uint32_t n, uint32_t lb, uint32_t ub, uint32_t e) {
                     (void)oer_put_bit_string(s, b, n, lb, ub, e);
                 },
                 [](ASN1_Stream *s, uint8_t *b, uint32_t room, uint32_t lb, uint32_t ub, uint32_t e) {
                     return oer_get_bit_string(s, b, room, lb, ub, e, nullptr);
                 },
                 [](ASN1_Stream *s, const uint8_t *b, uint32_t n, uint32_t lb, uint32_t ub, uint32_t e) {
                     (void)oer_put_octet_string(s, b, n, lb, ub, e);
                 },
                 [](ASN1_Stream *s, uint8_t *b, uint32_t room, uint32_t lb, uint32_t ub, uint32_t e) {
                     return oer_get_octet_string(s, b, room, lb, ub, e, nullptr);
                 },
                 outer_oer_put,
                 outer_oer_get,
                 inner_oer_put,
                 inner_oer_get};

const Codec *const kCodecs[] = {&kUper, &kOer};

// ---------------------------------------------------------------------------------------
// Rows and the runner
// ---------------------------------------------------------------------------------------

std::vector<uint8_t> octets_of(const std::string &hex) {
    std::vector<uint8_t> out;
    std::istringstream in(hex);
    std::string pair;
    while (in >> pair) out.push_back(static_cast<uint8_t>(std::stoul(pair, nullptr, 16)));
    return out;
}

std::string hex_of(const uint8_t *p, size_t n) {
    std::ostringstream os;
    for (size_t i = 0; i < n; ++i)
        os << (i ? " " : "") << std::hex << std::setw(2) << std::setfill('0') << unsigned(p[i]);
    return os.str();
}

// `n` copies of the octet `hex`, for the long rows.
std::string times(size_t n, const std::string &hex) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += (i ? " " : "") + hex;
    return out;
}

// One value with its encoding in each codec.
template <class V>
struct Row {
    std::string what;  // the type and value, for the failure message
    V value;
    std::string uper;  // octets of the UPER encoding (its spare bits 0)
    uint32_t uper_bits;
    std::string oer;  // octets of the OER encoding
};

// The octets and bit count of a row in one codec, after the leading TRUE when `lead`.
struct Wire {
    std::vector<uint8_t> octets;
    uint32_t bits;
};

template <class V>
Wire wire_of(const Codec &c, const Row<V> &row, bool lead) {
    Wire w{octets_of(c.uper ? row.uper : row.oer), 0};
    w.bits = c.uper ? row.uper_bits : static_cast<uint32_t>(8 * w.octets.size());
    if (!lead) return w;
    if (!c.uper) {
        w.octets.insert(w.octets.begin(), 0xff);
        w.bits += 8;
        return w;
    }
    std::vector<uint8_t> shifted((w.bits + 1 + 7) / 8, 0);
    shifted[0] = 0x80;
    for (uint32_t i = 0; i < w.bits; ++i)
        if (w.octets[i / 8] & (0x80u >> (i % 8))) shifted[(i + 1) / 8] |= static_cast<uint8_t>(0x80u >> ((i + 1) % 8));
    return Wire{shifted, w.bits + 1};
}

constexpr size_t kRoom = 512;  // octets of the writers' buffer

template <class V, class Put>
void check_encode(const Codec &c, const Row<V> &row, bool lead, Put put) {
    const Wire want = wire_of(c, row, lead);
    std::vector<uint8_t> buf(kRoom, 0);
    ASN1_Stream s{};
    c.bind(&s, buf.data(), 8 * kRoom);
    if (lead) c.put_boolean(&s, 1);
    put(c, &s, row.value);
    EXPECT_EQ(s.error, 0);
    EXPECT_EQ(s.consumed, want.bits);
    // Up to the last octet written, or the end of the encoding if that is later.
    size_t used = kRoom;
    while (used > 0 && buf[used - 1] == 0) --used;
    used = std::max(used, want.octets.size());
    std::vector<uint8_t> padded = want.octets;
    padded.resize(used, 0);
    EXPECT_EQ(hex_of(buf.data(), used), hex_of(padded.data(), used));
}

// A received message of exactly L octets, bound with `max` = 8 L + 1 so that every bit of
// it can be read. The reader may touch only those L octets, so a heap block of L octets is
// all it gets: under AddressSanitizer any octet past them is caught.
struct Received {
    Received(const Codec &c, const std::vector<uint8_t> &octets) : buf(new uint8_t[octets.size()]) {
        std::copy(octets.begin(), octets.end(), buf.get());
        c.bind(&s, buf.get(), static_cast<uint32_t>(8 * octets.size() + 1));
    }
    std::unique_ptr<uint8_t[]> buf;
    ASN1_Stream s{};
};

template <class V, class Get>
void check_decode(const Codec &c, const Row<V> &row, bool lead, Get get) {
    const Wire msg = wire_of(c, row, lead);
    Received in(c, msg.octets);
    if (lead) {
        EXPECT_EQ(c.get_boolean(&in.s), 1u);
    }
    const V got = get(c, &in.s, row.value);
    EXPECT_EQ(got, row.value);
    EXPECT_EQ(in.s.error, 0);
    EXPECT_EQ(in.s.consumed, msg.bits);
}

// Runs every row in both codecs, both ways, at the start and after a leading field.
// put(codec, stream, value) writes the value; get(codec, stream, like) reads a value of
// the type of `like` (its bounds or size constraint) and returns it.
template <class V, class Put, class Get>
void run_rows(const std::vector<Row<V>> &rows, Put put, Get get) {
    for (const Row<V> &row : rows)
        for (const Codec *c : kCodecs)
            for (bool lead : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << c->name << " " << row.what << (lead ? ", after a leading TRUE" : ""));
                check_encode(*c, row, lead, put);
                check_decode(*c, row, lead, get);
            }
}

// Encodings this library's writers never produce (a later version's additions): read only.
template <class V, class Get>
void run_decode_only(const std::vector<Row<V>> &rows, Get get) {
    for (const Row<V> &row : rows)
        for (const Codec *c : kCodecs) {
            SCOPED_TRACE(testing::Message() << c->name << " " << row.what);
            check_decode(*c, row, false, get);
        }
}

// ---------------------------------------------------------------------------------------
// BOOLEAN
// ---------------------------------------------------------------------------------------

using Bools = std::vector<bool>;

void put_bools(const Codec &c, ASN1_Stream *s, const Bools &v) {
    for (bool b : v) c.put_boolean(s, b);
}

Bools get_bools(const Codec &c, ASN1_Stream *s, const Bools &like) {
    Bools v;
    for (size_t i = 0; i < like.size(); ++i) v.push_back(c.get_boolean(s) == 1);
    return v;
}

TEST(InteropConstruct, Boolean) {
    // X.691: one bit, 1 for TRUE. X.696: one octet, FF for TRUE, 00 for FALSE.
    run_rows<Bools>({{"TRUE", {true}, "80", 1, "ff"},
                     {"FALSE", {false}, "00", 1, "00"},
                     {"TRUE FALSE TRUE", {true, false, true}, "a0", 3, "ff 00 ff"}},  // 101
                    put_bools, get_bools);
}

// ---------------------------------------------------------------------------------------
// Constrained INTEGER
// ---------------------------------------------------------------------------------------

struct Whole {
    int64_t lb, ub, v;
    bool operator==(const Whole &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Whole &w) { return os << w.v; }

Row<Whole> in_range(int64_t lb, int64_t ub, int64_t v, const std::string &uper, uint32_t bits, const std::string &oer) {
    return {"INTEGER (" + std::to_string(lb) + ".." + std::to_string(ub) + ") " + std::to_string(v),
            {lb, ub, v},
            uper,
            bits,
            oer};
}

TEST(InteropConstruct, ConstrainedInteger) {
    // X.691: v - lb as an unsigned number in the fewest bits that hold ub - lb.
    // X.696: the value itself (no offset); lb >= 0: unsigned in 1, 2, 4 or 8 octets by ub;
    // lb < 0: two's complement in 1, 2, 4 or 8 octets by both bounds.
    run_rows<Whole>(
        {
            in_range(0, 1, 1, "80", 1, "01"),
            in_range(5, 5, 5, "", 0, "05"),  // a single value: no bits in UPER
            in_range(0, 7, 5, "a0", 3, "05"),
            in_range(0, 255, 200, "c8", 8, "c8"),
            in_range(0, 256, 256, "80 00", 9, "01 00"),
            in_range(1000, 1007, 1003, "60", 3, "03 eb"),  // offset 3: 011; OER the value, not offset
            in_range(1000, 1255, 1003, "03", 8, "03 eb"),
            in_range(1, 1000, 1000, "f9 c0", 10, "03 e8"),      // offset 999: 1111100111
            in_range(-5, -1, -3, "40", 3, "fd"),                // offset 2: 010
            in_range(-128, 127, -2, "7e", 8, "fe"),             // offset 126
            in_range(-1000, 1000, -1, "7c e0", 11, "ff ff"),    // offset 999: 01111100111
            in_range(-1000, 1000, 1000, "fa 00", 11, "03 e8"),  // offset 2000: 11111010000
            in_range(0, 65535, 0xbeef, "be ef", 16, "be ef"),
            in_range(INT32_MIN, INT32_MAX, -1, "7f ff ff ff", 32, "ff ff ff ff"),  // offset 2^31 - 1
            in_range(INT32_MIN, INT32_MAX, -2, "7f ff ff fe", 32, "ff ff ff fe"),
            in_range(0, 0xffffffff, 0xdeadbeef, "de ad be ef", 32, "de ad be ef"),
            in_range(-1, INT64_C(0x80000000), -1, "00 00 00 00", 32, "ff ff ff ff ff ff ff ff"),  // OER: eight
            in_range(0, INT64_C(0x100000000), INT64_C(0x100000000), "80 00 00 00 00", 33, "00 00 00 01 00 00 00 00"),
            in_range(INT64_MIN, INT64_MAX, -2, "7f ff ff ff ff ff ff fe", 64, "ff ff ff ff ff ff ff fe"),
            in_range(INT64_MIN, INT64_MAX, INT64_MIN, "00 00 00 00 00 00 00 00", 64, "80 00 00 00 00 00 00 00"),
            in_range(INT64_MIN, INT64_MAX, INT64_MAX, "ff ff ff ff ff ff ff ff", 64, "7f ff ff ff ff ff ff ff"),
        },
        [](const Codec &c, ASN1_Stream *s, const Whole &w) { c.put_int(s, w.v, w.lb, w.ub); },
        [](const Codec &c, ASN1_Stream *s, const Whole &like) {
            return Whole{like.lb, like.ub, c.get_int(s, like.lb, like.ub)};
        });
}

// ---------------------------------------------------------------------------------------
// ENUMERATED with non-sequential values
// ---------------------------------------------------------------------------------------

// Values of an ENUMERATED type (not extensible): its root values in ascending order, which
// is how UPER numbers them, and the values written.
struct Enums {
    std::vector<int64_t> root;
    std::vector<int64_t> values;
    bool operator==(const Enums &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Enums &e) {
    for (int64_t v : e.values) os << v << " ";
    return os;
}

void put_enums(const Codec &c, ASN1_Stream *s, const Enums &e) {
    for (int64_t v : e.values) {
        const auto index = static_cast<uint32_t>(std::find(e.root.begin(), e.root.end(), v) - e.root.begin());
        if (c.uper)
            uper_put_enumerated(s, index, static_cast<uint32_t>(e.root.size()), 0, 8);
        else
            oer_put_enumerated(s, v);
    }
}

Enums get_enums(const Codec &c, ASN1_Stream *s, const Enums &like) {
    Enums e{like.root, {}};
    for (size_t i = 0; i < like.values.size(); ++i) {
        if (c.uper) {
            const uint32_t index =
                uper_get_enumerated(s, static_cast<uint32_t>(like.root.size()), 0, 8, nullptr, nullptr);
            e.values.push_back(index < like.root.size() ? like.root[index] : -999);
        } else {
            e.values.push_back(oer_get_enumerated(s, nullptr));
        }
    }
    return e;
}

TEST(InteropConstruct, Enumerated) {
    // X.691: the index in ascending order of the values, as INTEGER (0..nroot-1).
    // X.696: the value itself; 0..127 in one octet, any other as 0x80 | n, then n octets
    // of two's complement.
    const std::vector<int64_t> color = {COLOR_GREEN, COLOR_RED, COLOR_BLUE, COLOR_BLACK, COLOR_WHITE};
    const std::vector<int64_t> wide = {-1, 200};  // ENUMERATED { neg(-1), big(200) }
    run_rows<Enums>(
        {
            // red 1 = 001, white 4 = 100, green 0 = 000
            {"Color red white green", {color, {COLOR_RED, COLOR_WHITE, COLOR_GREEN}}, "30 00", 9, "05 1e 01"},
            // 200 takes two octets (C8 alone would be negative)
            {"{ neg(-1), big(200) } big neg", {wide, {200, -1}}, "80", 2, "82 00 c8 81 ff"},
        },
        put_enums, get_enums);
}

// ---------------------------------------------------------------------------------------
// BIT STRING and OCTET STRING, fixed and variable size
// ---------------------------------------------------------------------------------------

constexpr uint32_t kMax = ASN1_UNBOUNDED;

// A BIT STRING value: `n` bits, the first in the top bit of bits[0], spare bits 0.
struct Bits {
    uint32_t lb, ub;  // SIZE(lb..ub), not extensible
    uint32_t n;
    std::vector<uint8_t> bits;
    bool operator==(const Bits &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Bits &b) {
    return os << b.n << " bits " << hex_of(b.bits.data(), b.bits.size());
}

Row<Bits> bit_row(const std::string &what, uint32_t lb, uint32_t ub, uint32_t n, const std::string &bits,
                  const std::string &uper, uint32_t uper_bits, const std::string &oer) {
    return {what, {lb, ub, n, octets_of(bits)}, uper, uper_bits, oer};
}

TEST(InteropConstruct, BitString) {
    // X.691: a fixed size (below 64K) is its bits alone; a variable size adds n - lb in
    // the fewest bits that hold ub - lb, or a length determinant with no upper bound.
    // X.696: a fixed size is its bits from the top of the first octet, 0 bits to a whole
    // octet; a variable size is a length determinant (the octets that follow), an octet
    // with the number of unused bits at the end, then the bits.
    run_rows<Bits>(
        {
            bit_row("SIZE(12) 1010 1001 0001", 12, 12, 12, "a9 10", "a9 10", 12, "a9 10"),
            bit_row("SIZE(5) 11111", 5, 5, 5, "f8", "f8", 5, "f8"),
            bit_row("SIZE(16)", 16, 16, 16, "be ef", "be ef", 16, "be ef"),
            bit_row("SIZE(63) 0...01", 63, 63, 63, "00 00 00 00 00 00 00 02", "00 00 00 00 00 00 00 02", 63,
                    "00 00 00 00 00 00 00 02"),
            // 01011 101010010001; OER 4 unused bits
            bit_row("SIZE(1..20), 12 bits", 1, 20, 12, "a9 10", "5d 48 80", 17, "03 04 a9 10"),
            bit_row("SIZE(0..7), empty", 0, 7, 0, "", "00", 3, "01 00"),
            bit_row("no size, 64 bits 0...01", 0, kMax, 64, "00 00 00 00 00 00 00 01", "40 00 00 00 00 00 00 00 01", 72,
                    "09 00 00 00 00 00 00 00 00 01"),
        },
        [](const Codec &c, ASN1_Stream *s, const Bits &b) { c.put_bit_string(s, b.bits.data(), b.n, b.lb, b.ub, 0); },
        [](const Codec &c, ASN1_Stream *s, const Bits &like) {
            std::vector<uint8_t> out(32, 0xee);
            Bits b = like;
            b.n = c.get_bit_string(s, out.data(), 8 * 32, like.lb, like.ub, 0);
            b.bits.assign(out.begin(), out.begin() + (std::min<uint32_t>(b.n, 8 * 32) + 7) / 8);
            return b;
        });
}

struct Octets {
    uint32_t lb, ub;  // SIZE(lb..ub), not extensible
    std::vector<uint8_t> octets;
    bool operator==(const Octets &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Octets &o) { return os << hex_of(o.octets.data(), o.octets.size()); }

Row<Octets> octet_row(const std::string &what, uint32_t lb, uint32_t ub, const std::string &octets,
                      const std::string &uper, uint32_t uper_bits, const std::string &oer) {
    return {what, {lb, ub, octets_of(octets)}, uper, uper_bits, oer};
}

TEST(InteropConstruct, OctetString) {
    // X.691: a fixed size is its octets, no length and, unaligned, no padding (after the
    // leading TRUE, SIZE(4) reads 80 81 01 82 00); a variable size adds len - lb in the
    // fewest bits that hold ub - lb, or with no upper bound a length determinant:
    // 0xxxxxxx up to 127, 10xxxxxx xxxxxxxx up to 16383.
    // X.696: a fixed size is its octets alone; a variable size a length determinant
    // (81 xx for 128..255), then the octets.
    const std::string big = times(200, "5a");
    run_rows<Octets>(
        {
            octet_row("SIZE(4)", 4, 4, "01 02 03 04", "01 02 03 04", 32, "01 02 03 04"),
            octet_row("SIZE(1..7), 3 octets", 1, 7, "65 4e bd", "4c a9 d7 a0", 27, "03 65 4e bd"),  // 010 ...
            octet_row("SIZE(0..8), 2 octets", 0, 8, "a5 3c", "2a 53 c0", 20, "02 a5 3c"),           // 0010 ...
            octet_row("SIZE(1..8), 3 octets", 1, 8, "01 02 03", "40 20 40 60", 27, "03 01 02 03"),  // 010 ...
            octet_row("SIZE(2..5), 3 octets", 2, 5, "01 02 03", "40 40 80 c0", 26, "03 01 02 03"),  // 01 ...
            octet_row("SIZE(0..10), empty", 0, 10, "", "00", 4, "00"),
            octet_row("no size, 3 octets", 0, kMax, "01 02 03", "03 01 02 03", 32, "03 01 02 03"),
            octet_row("no size, 200 octets", 0, kMax, big, "80 c8 " + big, 16 + 8 * 200, "81 c8 " + big),
        },
        [](const Codec &c, ASN1_Stream *s, const Octets &o) {
            c.put_octet_string(s, o.octets.data(), static_cast<uint32_t>(o.octets.size()), o.lb, o.ub, 0);
        },
        [](const Codec &c, ASN1_Stream *s, const Octets &like) {
            std::vector<uint8_t> out(256, 0xee);
            Octets o = like;
            const uint32_t n = c.get_octet_string(s, out.data(), 256, like.lb, like.ub, 0);
            o.octets.assign(out.begin(), out.begin() + std::min<uint32_t>(n, 256));
            return o;
        });
    // A length outside the constraint is refused whole: SIZE(0..8) with the X.691 length
    // field 1111 (15), or the X.696 length 9.
    for (const Codec *c : kCodecs) {
        SCOPED_TRACE(c->name);
        Received msg(*c, octets_of(c->uper ? "f0 00 00 00 00 00 00 00 00" : "09 00 00 00 00 00 00 00 00 00"));
        uint8_t out[16];
        std::memset(out, 0xee, sizeof out);
        EXPECT_EQ(c->get_octet_string(&msg.s, out, sizeof out, 0, 8, 0), 0u);
        EXPECT_EQ(msg.s.error, 1);
        EXPECT_EQ(msg.s.consumed, 0);
        EXPECT_EQ(hex_of(out, sizeof out), times(sizeof out, "ee"));
    }
}

TEST(InteropConstruct, LengthDeterminant) {
    // X.691 (below 16K): 0xxxxxxx up to 127, 10xxxxxx xxxxxxxx up to 16383.
    // X.696: the short form up to 127, else 0x80 | n and the length in the fewest n octets.
    run_rows<uint32_t>(
        {{"3", 3, "03", 8, "03"},
         {"127", 127, "7f", 8, "7f"},
         {"200", 200, "80 c8", 16, "81 c8"},
         {"256", 256, "81 00", 16, "82 01 00"}},
        [](const Codec &c, ASN1_Stream *s, uint32_t n) {
            if (c.uper) {
                EXPECT_EQ(uper_put_length_part(s, n, nullptr), n);
            } else {
                EXPECT_NE(oer_put_length_determinant(s, n, nullptr), 0u);
            }
        },
        [](const Codec &c, ASN1_Stream *s, uint32_t) {
            uint32_t n = 0, more = 9;
            if (c.uper) {
                n = uper_get_length_part(s, &more, nullptr);
                EXPECT_EQ(more, 0u);
            } else {
                oer_get_length_determinant(s, &n, nullptr);
            }
            return n;
        });
}

// ---------------------------------------------------------------------------------------
// SEQUENCE: Inner (OPTIONAL fields, an extension marker) and Outer (nested), composed by
// examples/interop_types.c
// ---------------------------------------------------------------------------------------

Inner sample_inner() {
    Inner v{};
    v.flag = 1;
    v.level = 5;
    v.has_mask = 1;
    v.mask = 0xa91;
    return v;
}

Outer sample_outer() {
    Outer v{};
    v.id = 0x1234;
    v.first = sample_inner();
    v.plain = {9, 1, 0};
    v.color = COLOR_RED;
    v.tail = 1;
    return v;
}

Outer sample_outer_full() {
    Outer v = sample_outer();
    v.has_second = 1;
    v.second.flag = 0;
    v.second.level = 7;
    v.second.has_tag = 1;
    v.second.tag_len = 2;
    v.second.tag[0] = 0xc0;
    v.second.tag[1] = 0xde;
    v.color = COLOR_WHITE;
    return v;
}

// Vector Outer-005 of tests/data/interop: what the peers wrote for this value.
Outer peer_outer() {
    Outer v{};
    v.id = 0xd15b;
    v.first.flag = 1;
    v.first.level = 7;
    v.has_second = 1;
    v.second.level = 7;
    v.second.has_tag = 1;
    v.second.tag_len = 1;
    v.second.tag[0] = 0x1e;
    v.second.has_mask = 1;
    v.second.mask = 0x555;
    v.plain = {15, 1, 1};
    v.color = COLOR_RED;
    return v;
}

void put_outer(const Codec &c, ASN1_Stream *s, const Outer &v) { c.put_outer(s, &v); }

Outer get_outer(const Codec &c, ASN1_Stream *s, const Outer &) {
    Outer v{};
    EXPECT_EQ(c.get_outer(s, &v), 0);
    return v;
}

Inner get_inner(const Codec &c, ASN1_Stream *s, const Inner &) {
    Inner v{};
    EXPECT_EQ(c.get_inner(s, &v), 0);
    return v;
}

const std::vector<Row<Outer>> &outer_rows() {
    static const std::vector<Row<Outer>> rows = {
        // X.691: a component SEQUENCE is its own preamble and fields in place, no length.
        // 0 (second absent) | 0001001000110100 (id) | 0 01 1 101 101010010001 (first: the
        // extension bit, presence of tag and mask, flag, level, mask) | 1 1001 0 (plain: y
        // present, x 9, y FALSE) | 001 (red) | 1 (tail).
        // X.696: 00 (second absent) | 12 34 (id) | 20 FF 05 A9 10 (first: a preamble octet
        // e t m 00000, flag, level, mask) | 80 09 00 (plain) | 05 (red) | FF (tail).
        {"Outer", sample_outer(), "09 1a 1d a9 1c 8c", 46, "00 12 34 20 ff 05 a9 10 80 09 00 05 ff"},
        // With second present (flag 0, level 7, tag C0 DE): 1 | id | first |
        // 0 10 0 111 001 11000000 11011110 | plain | 100 (white) | 1.
        // X.696: 80 | 12 34 | first | 40 00 07 02 C0 DE | 80 09 00 | 1E | FF.
        {"Outer with second", sample_outer_full(), "89 1a 1d a9 14 e7 03 7b 29", 72,
         "80 12 34 20 ff 05 a9 10 40 00 07 02 c0 de 80 09 00 1e ff"},
        {"Outer-005 of the peer vectors", peer_outer(), "e8 ad 8f 6e 07 95 57 f2", 64,
         "80 d1 5b 00 ff 07 60 00 07 01 1e 55 50 80 0f ff 05 00"},
    };
    return rows;
}

TEST(InteropConstruct, NestedSequence) { run_rows<Outer>(outer_rows(), put_outer, get_outer); }

TEST(InteropConstruct, SequenceWithOptionalsAndMarker) {
    // X.691: extension bit 0, presence bits (tag 0, mask 1), flag 1, level 101, mask:
    // 0 01 1 101 101010010001. X.696: the preamble octet 0 0 1 00000 = 20, then flag FF,
    // level 05, mask A9 10.
    run_rows<Inner>(
        {{"Inner", sample_inner(), "3b 52 20", 19, "20 ff 05 a9 10"}},
        [](const Codec &c, ASN1_Stream *s, const Inner &v) { c.put_inner(s, &v); }, get_inner);
}

TEST(InteropConstruct, AdditionsOfALaterVersionAreReadPast) {
    // A later Inner adds `..., extra INTEGER (0..255) OPTIONAL, more BOOLEAN OPTIONAL`. Its
    // sender sets the extension bit and, after the root fields, writes the bitmap of the
    // two additions and each present one as an open type. X.691: the count - 1 as a
    // normally small number (0 000001), the bitmap, then for each a length and the octets
    // (extra 42: 00000001 00101010). X.696: the bitmap as a bit string (02 06 80: two bits,
    // six unused), then each open type (01 2A). Reading goes on in step after them.
    Inner one = sample_inner();
    one.unknown_additions = 1;
    Inner two = one;
    two.unknown_additions = 2;
    Outer outer = sample_outer();
    outer.first = one;
    run_decode_only<Inner>(
        {
            // 1 01 1 101 101010010001 | 0 000001 | 10 | 00000001 00101010
            {"extra 42", one, "bb 52 20 60 12 a0", 44, "a0 ff 05 a9 10 02 06 80 01 2a"},
            // ... | 0 000001 | 01 | 00000001 10000000 (more TRUE, padded to an octet)
            {"more TRUE", one, "bb 52 20 50 18 00", 44, "a0 ff 05 a9 10 02 06 40 01 ff"},
            // ... | 0 000001 | 11 | 00000001 00101010 | 00000001 00000000
            {"extra 42, more FALSE", two, "bb 52 20 70 12 a0 10 00", 60, "a0 ff 05 a9 10 02 06 c0 01 2a 01 00"},
        },
        get_inner);
    run_decode_only<Outer>({{"Outer whose first carries extra 42", outer, "09 1a 5d a9 10 30 09 56 46", 71,
                             "00 12 34 a0 ff 05 a9 10 02 06 80 01 2a 80 09 00 05 ff"}},
                           get_outer);
}

TEST(InteropConstruct, ComposedReaderRefusesAndKeepsTheValue) {
    // A message cut short anywhere, or holding a value outside its type, is refused: -1,
    // `error` set, and the caller's value as it was.
    struct Case {
        std::string what;
        const Codec *codec;
        std::vector<uint8_t> octets;
    };
    std::vector<Case> cases;
    for (const Row<Outer> &row : outer_rows())
        for (const Codec *c : kCodecs) {
            const std::vector<uint8_t> whole = octets_of(c->uper ? row.uper : row.oer);
            for (size_t n = 0; n < whole.size(); ++n)
                cases.push_back({row.what + " cut to " + std::to_string(n) + " octets", c,
                                 std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n))});
        }
    std::vector<uint8_t> bad = octets_of(outer_rows()[0].oer);
    bad[11] = 0x02;  // color 2 is not a Color
    cases.push_back({"Outer with color 2", &kOer, bad});
    bad = octets_of(outer_rows()[0].uper);
    bad[5] = static_cast<uint8_t>((bad[5] & ~0x38) | 0x28);  // color index 101: 5 of 0..4
    cases.push_back({"Outer with color index 5", &kUper, bad});

    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.codec->name << " " << c.what);
        Received msg(*c.codec, c.octets);
        Outer v = sample_outer_full();
        EXPECT_EQ(c.codec->get_outer(&msg.s, &v), -1);
        EXPECT_EQ(msg.s.error, 1);
        EXPECT_EQ(v, sample_outer_full());
    }
}

TEST(InteropConstruct, ComposedReaderWithstandsAnyFlippedBit) {
    // Every message with one bit flipped either reads as some value, or is refused and
    // leaves the caller's value as it was; under AddressSanitizer, nothing past it is read.
    for (const Row<Outer> &row : outer_rows())
        for (const Codec *c : kCodecs) {
            const std::vector<uint8_t> whole = octets_of(c->uper ? row.uper : row.oer);
            for (size_t bit = 0; bit < 8 * whole.size(); ++bit) {
                SCOPED_TRACE(testing::Message() << c->name << " " << row.what << ", bit " << bit << " flipped");
                std::vector<uint8_t> flipped = whole;
                flipped[bit / 8] = static_cast<uint8_t>(flipped[bit / 8] ^ (0x80u >> (bit % 8)));
                Received msg(*c, flipped);
                Outer v = sample_outer_full();
                const int rc = c->get_outer(&msg.s, &v);
                EXPECT_EQ(rc == -1, msg.s.error == 1);
                if (rc != 0) {
                    EXPECT_EQ(v, sample_outer_full());
                }
            }
        }
}

TEST(InteropConstruct, ComposedWriterRefusesValuesOutsideTheirType) {
    struct Case {
        const char *what;
        void (*spoil)(Outer &);
    };
    const Case cases[] = {
        {"first.level 8", [](Outer &v) { v.first.level = 8; }},
        {"second.tag of 0 octets", [](Outer &v) { v.second.tag_len = 0; }},
        {"second.tag of 8 octets", [](Outer &v) { v.second.tag_len = 8; }},
        {"plain.x 16", [](Outer &v) { v.plain.x = 16; }},
        {"color 2, not a Color", [](Outer &v) { v.color = 2; }},
    };
    for (const Case &c : cases)
        for (const Codec *codec : kCodecs) {
            SCOPED_TRACE(testing::Message() << codec->name << " " << c.what);
            Outer v = sample_outer_full();
            c.spoil(v);
            std::vector<uint8_t> buf(kRoom, 0);
            ASN1_Stream s{};
            codec->bind(&s, buf.data(), 8 * kRoom);
            codec->put_outer(&s, &v);
            EXPECT_EQ(s.error, 1);
        }
}

}  // namespace
