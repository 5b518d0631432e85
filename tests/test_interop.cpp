// Interoperability vectors: encodings produced by other ASN.1 implementations (X.691
// unaligned PER and X.696 OER), each with the sequence of library operations that must
// write exactly those octets and read the values back. The format and the mapping of
// each operation onto the public API are described in tests/data/interop/README.md.
//
// Every vector runs twice: Encode performs the operations on a zeroed buffer and compares
// the octets with the peer's; Decode reads the peer's octets and checks every result,
// value, getter, `error` and the position after each operation. A failure names the
// vector (in the test name), the operation (index, line, text, field path) and stops at
// the first operation that diverged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <libasn1/oer.h>
#include <libasn1/uper.h>

namespace {

// ---------------------------------------------------------------------------------------
// The .vec format
// ---------------------------------------------------------------------------------------

enum class Codec { Uper, Oer };

enum class OpKind { Ext, Bits, BitString, Value, Length, OctetsFixed, OctetsVar };

struct Op {
    OpKind kind{};
    uint32_t n = 0;         // ext: noptions; bits/bitstring/value: width; length: the length
    uint32_t ellipses = 0;  // ext only
    uint32_t min = 0;       // octets: size bounds (fixed: both N)
    uint32_t max = 0;
    uint64_t value = 0;  // ext: bitmap; bits/bitstring/value: the field
    std::vector<uint8_t> octets;
    std::string text;  // the operation as written
    std::string path;  // the field path comment
    int line = 0;
};

struct Vector {
    Codec codec = Codec::Uper;
    std::string file;
    std::string id;
    std::string type;
    std::string src;
    bool decode_only = false;
    std::vector<uint8_t> hex;
    std::vector<Op> ops;
    int line = 0;
    std::string problem;  // set when the vector (or its file) could not be parsed
};

void PrintTo(const Vector &v, std::ostream *os) { *os << v.file << ":" << v.line << " " << v.id; }

std::string hex_of(const uint8_t *p, size_t n) {
    std::ostringstream os;
    for (size_t i = 0; i < n; ++i) os << std::hex << std::setw(2) << std::setfill('0') << unsigned(p[i]);
    return os.str();
}

// "got 0x.., want 0x..": values in the vectors' own notation.
std::string got_want(uint64_t got, uint64_t want) {
    std::ostringstream os;
    os << "got 0x" << std::hex << got << ", want 0x" << want;
    return os.str();
}

bool parse_number(std::string_view s, uint64_t &out) {
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    if (s.empty()) return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

bool parse_u32(std::string_view s, uint32_t &out) {
    uint64_t v = 0;
    if (!parse_number(s, v) || v > UINT32_MAX) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

bool parse_hex(std::string_view s, std::vector<uint8_t> &out) {
    if (s.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < s.size(); i += 2) {
        unsigned v = 0;
        auto [p, ec] = std::from_chars(s.data() + i, s.data() + i + 2, v, 16);
        if (ec != std::errc() || p != s.data() + i + 2) return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

// Splits "key=value"; false when the token has another key.
bool keyed(std::string_view tok, std::string_view key, uint32_t &out) {
    if (tok.size() <= key.size() + 1 || tok.substr(0, key.size()) != key || tok[key.size()] != '=') return false;
    return parse_u32(tok.substr(key.size() + 1), out);
}

bool keyed64(std::string_view tok, std::string_view key, uint64_t &out) {
    if (tok.size() <= key.size() + 1 || tok.substr(0, key.size()) != key || tok[key.size()] != '=') return false;
    return parse_number(tok.substr(key.size() + 1), out);
}

bool fits(uint64_t v, uint32_t n) { return n >= 64 || (v >> n) == 0; }

// Parses one operation line (comment already split off); returns an error text or "".
std::string parse_op(const std::vector<std::string> &t, Codec codec, Op &op) {
    const std::string &k = t[0];
    const bool uper = codec == Codec::Uper;
    if (k == "ext") {
        op.kind = OpKind::Ext;
        if (t.size() != 4 || !keyed(t[1], "noptions", op.n) || !keyed(t[2], "ellipses", op.ellipses) ||
            !keyed64(t[3], "value", op.value))
            return "expected: ext noptions=N ellipses=E value=V";
        if (op.n > 64 || op.ellipses > 1 || !fits(op.value, op.n)) return "ext out of range";
        if (op.n + op.ellipses == 0) return "ext with neither options nor marker";
        if (!uper && op.n + op.ellipses > 64) return "OER bitmap wider than 64 bits";
        return "";
    }
    if (k == "bits" || k == "bitstring" || k == "value") {
        op.kind = k == "bits" ? OpKind::Bits : k == "bitstring" ? OpKind::BitString : OpKind::Value;
        if ((op.kind == OpKind::Bits && !uper) || (op.kind == OpKind::Value && uper))
            return k + " is not an op of this codec";
        if (t.size() != 3 || !parse_u32(t[1], op.n) || !parse_number(t[2], op.value)) return "expected: " + k + " N V";
        if (op.n < 1 || op.n > 64 || !fits(op.value, op.n)) return k + " out of range";
        return "";
    }
    if (k == "length") {
        op.kind = OpKind::Length;
        if (uper) return "length is not an op of this codec";
        if (t.size() != 2 || !parse_u32(t[1], op.n) || op.n > 65535) return "expected: length N";
        return "";
    }
    if (k == "octets_fixed") {
        op.kind = OpKind::OctetsFixed;
        if (t.size() != 3 || !parse_u32(t[1], op.max) || !parse_hex(t[2], op.octets))
            return "expected: octets_fixed N HEX";
        op.min = op.max;
        if (op.octets.size() != op.max || op.max == 0) return "octets_fixed: HEX is not N octets";
        return "";
    }
    if (k == "octets_var") {
        op.kind = OpKind::OctetsVar;
        if (t.size() != 4 || !keyed(t[1], "min", op.min) || !keyed(t[2], "max", op.max) || !parse_hex(t[3], op.octets))
            return "expected: octets_var min=A max=B HEX";
        if (op.max == 0 || op.octets.size() < op.min || op.octets.size() > op.max)
            return "octets_var: length outside min..max";
        return "";
    }
    return "unknown op '" + k + "'";
}

std::vector<std::string> split_ws(const std::string &s) {
    std::vector<std::string> out;
    std::istringstream is(s);
    std::string w;
    while (is >> w) out.push_back(w);
    return out;
}

// Parses a whole .vec text. A malformed vector keeps its place with `problem` set; a
// malformed file yields one vector whose `problem` says why, so the suite fails loudly.
std::vector<Vector> parse_vectors(std::istream &in, const std::string &name, Codec codec) {
    std::vector<Vector> out;
    auto fail_file = [&](int line, const std::string &why) {
        Vector v;
        v.codec = codec;
        v.file = name;
        v.id = "unreadable_" + name;
        v.line = line;
        v.problem = name + ":" + std::to_string(line) + ": " + why;
        out.assign(1, v);
        return out;
    };
    if (!in) return fail_file(0, "cannot open");

    bool have_codec = false;
    bool in_vector = false;
    Vector cur;
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        std::string body = raw, comment;
        if (auto h = raw.find('#'); h != std::string::npos) {
            body = raw.substr(0, h);
            comment = raw.substr(h + 1);
            comment.erase(0, comment.find_first_not_of(' '));
        }
        auto t = split_ws(body);
        if (t.empty()) continue;
        auto bad = [&](const std::string &why) {
            if (in_vector) {
                if (cur.problem.empty()) cur.problem = name + ":" + std::to_string(line) + ": " + why;
                return;
            }
            fail_file(line, why);
        };
        if (t[0] == "codec") {
            if (t.size() != 2 || t[1] != (codec == Codec::Uper ? "uper" : "oer"))
                return fail_file(line, "wrong codec line");
            have_codec = true;
        } else if (t[0] == "vector") {
            if (!have_codec) return fail_file(line, "vector before the codec line");
            if (in_vector) return fail_file(line, "vector without end");
            cur = Vector{};
            cur.codec = codec;
            cur.file = name;
            cur.line = line;
            in_vector = true;
            if (t.size() < 4 || t.size() > 5 || t[3].rfind("src=", 0) != 0) {
                bad("expected: vector ID TYPE src=PEERS [decode-only]");
            } else {
                cur.id = t[1];
                cur.type = t[2];
                cur.src = t[3].substr(4);
                if (t.size() == 5) {
                    if (t[4] == "decode-only")
                        cur.decode_only = true;
                    else
                        bad("unknown vector flag '" + t[4] + "'");
                }
            }
        } else if (!in_vector) {
            return fail_file(line, "'" + t[0] + "' outside a vector");
        } else if (t[0] == "hex") {
            if (t.size() != 2 || !parse_hex(t[1], cur.hex) || cur.hex.empty()) bad("bad hex line");
        } else if (t[0] == "end") {
            if (cur.hex.empty() && cur.problem.empty()) bad("vector without hex");
            if (cur.ops.empty() && cur.problem.empty()) bad("vector without operations");
            if (cur.id.empty()) cur.id = "line_" + std::to_string(cur.line);
            out.push_back(cur);
            in_vector = false;
        } else {
            Op op;
            op.line = line;
            op.path = comment;
            op.text = body.substr(body.find_first_not_of(' '));
            op.text.erase(op.text.find_last_not_of(' ') + 1);
            std::string err = parse_op(t, codec, op);
            if (!err.empty()) bad(err);
            cur.ops.push_back(op);
        }
    }
    if (in_vector) return fail_file(line, "last vector without end");
    if (out.empty()) return fail_file(line, "no vectors");
    return out;
}

std::vector<Vector> load_vectors(const std::string &name, Codec codec) {
    std::ifstream in(std::string(LIBASN1_TEST_DATA_DIR) + "/interop/" + name);
    return parse_vectors(in, name, codec);
}

std::string vector_name(const ::testing::TestParamInfo<Vector> &info) {
    std::string s = info.param.id;
    for (char &c : s)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// ---------------------------------------------------------------------------------------
// Sizes on the wire, from X.691 / X.696 (not from the library)
// ---------------------------------------------------------------------------------------

uint32_t bit_width_of(uint32_t v) {
    uint32_t n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// Octets of an X.696 length determinant in its shortest form.
uint32_t x696_length_octets(uint32_t len) {
    if (len < 128) return 1;
    uint32_t n = 0;
    for (uint32_t v = len; v != 0; v >>= 8) ++n;
    return 1 + n;
}

// Octets of the library's length determinant: 82 xx xx from 128 on.
uint32_t lib_length_octets(uint32_t len) { return len < 128 ? 1 : 3; }

// Bits an op occupies in a UPER encoding.
uint32_t uper_op_bits(const Op &op) {
    switch (op.kind) {
        case OpKind::Ext:
            return op.ellipses + op.n;
        case OpKind::Bits:
        case OpKind::BitString:
            return op.n;
        case OpKind::OctetsFixed:
            return 8 * op.max;
        case OpKind::OctetsVar:
            return (op.min < op.max ? bit_width_of(op.max) : 0) + 8 * static_cast<uint32_t>(op.octets.size());
        default:
            return 0;
    }
}

// Octets an op occupies in an OER encoding; `peer` picks the X.696 length form.
uint32_t oer_op_octets(const Op &op, bool peer) {
    auto len_octets = peer ? x696_length_octets : lib_length_octets;
    switch (op.kind) {
        case OpKind::Ext:
            return (op.n + op.ellipses + 7) / 8;
        case OpKind::Value:
        case OpKind::BitString:
            return (op.n + 7) / 8;
        case OpKind::Length:
            return len_octets(op.n);
        case OpKind::OctetsFixed:
            return op.max;
        case OpKind::OctetsVar: {
            const auto len = static_cast<uint32_t>(op.octets.size());
            return (op.min < op.max ? len_octets(len) : 0) + len;
        }
        default:
            return 0;
    }
}

// Weight of position `pos` of an `n`-bit field, as the getters report it.
uint64_t weight(uint32_t n, uint32_t pos) { return UINT64_C(1) << (n - 1 - pos); }

bool bit_set(uint64_t v, uint32_t n, uint32_t pos) { return (v & weight(n, pos)) != 0; }

// What *_get_ext_optional reports for a present option whose weight is `w`.
uint32_t option_report(uint64_t w) { return w > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(w); }

constexpr size_t kBufferOctets = 8192;
constexpr uint32_t kStreamMax = 65535;

std::string where(const Vector &v, size_t i) {
    const Op &op = v.ops[i];
    std::ostringstream os;
    os << v.file << ":" << op.line << ": " << v.id << " op #" << i << " `" << op.text << "`";
    if (!op.path.empty()) os << " (" << op.path << ")";
    return os.str();
}

// True when the first `bits` bits of `got` and `want` agree (`want` may be shorter than
// the prefix only when the vector is broken, which is reported as a difference).
bool same_bit_prefix(const uint8_t *got, const std::vector<uint8_t> &want, uint32_t bits, std::string &diff) {
    const uint32_t full = bits / 8, rest = bits % 8;
    const uint32_t need = full + (rest ? 1 : 0);
    if (want.size() < need) {
        diff = "the peer encoding has only " + std::to_string(want.size()) + " octets";
        return false;
    }
    for (uint32_t i = 0; i < need; ++i) {
        const uint8_t mask = (i < full) ? 0xff : static_cast<uint8_t>(0xff << (8 - rest));
        if ((got[i] & mask) != (want[i] & mask)) {
            std::ostringstream os;
            os << "first difference in octet " << i << " (mask " << hex_of(&mask, 1) << "): got " << hex_of(got, need)
               << ", peer " << hex_of(want.data(), need);
            diff = os.str();
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Encode: the operations on a zeroed buffer must write the peer's octets
// ---------------------------------------------------------------------------------------

void encode_op(Codec codec, ASN1_Stream *s, const Op &op) {
    const bool uper = codec == Codec::Uper;
    switch (op.kind) {
        case OpKind::Ext: {
            ASN1_Extension rec{};
            if (uper) {
                // The writer only writes a marker of 1; a marker of 0 is written by hand.
                if (op.ellipses) uper_put_bits_stream(s, 0, 1);
                for (uint32_t i = 0; i < op.n; ++i) uper_set_ext_optional(&rec, i, bit_set(op.value, op.n, i), op.n);
                EXPECT_EQ(rec.options, op.n);
                EXPECT_EQ(rec.value, op.value);
                uper_put_extension(s, &rec);
            } else {
                // The extension bit (0) travels as a leading option bit, so no length follows.
                const uint32_t nb = op.n + op.ellipses;
                for (uint32_t k = 0; k < nb; ++k) {
                    const bool present = k >= op.ellipses && bit_set(op.value, op.n, k - op.ellipses);
                    oer_set_ext_optional(&rec, k, present, nb);
                }
                EXPECT_EQ(rec.options, nb);
                EXPECT_EQ(rec.value, op.value);
                oer_put_extension(s, &rec);
            }
            break;
        }
        case OpKind::Bits:
            uper_put_bits_stream(s, op.value, op.n);
            break;
        case OpKind::BitString: {
            ASN1_BitStream bs{};
            if (uper) {
                uper_set_bits_bitstream(&bs, op.value, op.n);
                uper_put_bitstream(s, &bs);
            } else {
                oer_set_bits_bitstream(&bs, op.value, op.n);
                oer_put_bitstream(s, &bs);
            }
            break;
        }
        case OpKind::Value:
            oer_put_value(s, op.value, op.n);
            break;
        case OpKind::Length:
            EXPECT_EQ(oer_put_length(s, op.n), lib_length_octets(op.n)) << "oer_put_length result";
            break;
        case OpKind::OctetsFixed:
        case OpKind::OctetsVar: {
            const auto len = static_cast<uint32_t>(op.octets.size());
            if (uper)
                uper_put_octet_stream(s, op.octets.data(), len, op.min, op.max);
            else
                oer_put_octet_stream(s, op.octets.data(), len, op.min, op.max);
            break;
        }
    }
}

void bind(Codec codec, ASN1_Stream &s, uint8_t *buf) {
    if (codec == Codec::Uper)
        uper_init_stream(&s, buf, kStreamMax);
    else
        oer_init_stream(&s, buf, kStreamMax);
}

// After operation `op`, which moved `pos` on (bits for UPER, octets for OER): no error,
// and the cursor where the vector says. When `reading`, OER lengths count in the peer's
// form (what is read), else in the library's (what is written).
void expect_step(Codec codec, const ASN1_Stream &s, const Op &op, bool reading, uint32_t &pos) {
    EXPECT_EQ(s.error, 0) << "error after the operation";
    if (codec == Codec::Uper) {
        pos += uper_op_bits(op);
        EXPECT_EQ(s.consumed, pos) << "consumed (bits)";
        EXPECT_EQ(static_cast<size_t>(s.ptr - s.buf), pos / 8u) << "cursor octet";
        EXPECT_EQ(s.bit, pos % 8u) << "bit offset";
    } else {
        pos += oer_op_octets(op, reading);
        EXPECT_EQ(static_cast<size_t>(s.ptr - s.buf), pos) << "cursor octet";
        if (reading) {
            EXPECT_EQ(s.bit, 0u) << "bit offset";
        }
    }
}

void run_encode(const Vector &v) {
    ASSERT_TRUE(v.problem.empty()) << v.problem;
    if (v.decode_only) GTEST_SKIP() << v.id << " is decode-only: the library writes another length form";
    const bool uper = v.codec == Codec::Uper;

    std::vector<uint8_t> buf(kBufferOctets, 0);
    ASN1_Stream s{};
    bind(v.codec, s, buf.data());

    uint32_t pos = 0;  // bits for UPER, octets for OER
    for (size_t i = 0; i < v.ops.size(); ++i) {
        SCOPED_TRACE(where(v, i));
        const Op &op = v.ops[i];
        encode_op(v.codec, &s, op);
        expect_step(v.codec, s, op, false, pos);
        std::string diff;
        EXPECT_TRUE(same_bit_prefix(buf.data(), v.hex, uper ? pos : 8 * pos, diff)) << "written so far: " << diff;
        if (::testing::Test::HasFailure()) return;  // later operations only repeat this divergence
    }

    const size_t length = uper ? (pos + 7) / 8 : pos;
    EXPECT_EQ(length, v.hex.size()) << "encoding length in octets";
    EXPECT_EQ(hex_of(buf.data(), std::min(buf.size(), std::max(length, v.hex.size()))),
              hex_of(v.hex.data(), v.hex.size()))
        << "encoding";
    EXPECT_TRUE(std::all_of(buf.begin() + static_cast<std::ptrdiff_t>(length), buf.end(), [](uint8_t b) {
        return b == 0;
    })) << "octets written past the encoding";
}

// ---------------------------------------------------------------------------------------
// Decode: the peer's octets must read back as every value of the vector
// ---------------------------------------------------------------------------------------

void decode_ext(Codec codec, ASN1_Stream *s, const Op &op) {
    ASN1_Extension rec{};
    if (codec == Codec::Uper) {
        EXPECT_EQ(uper_get_extension(s, &rec, op.n, op.ellipses), op.n + op.ellipses) << "uper_get_extension result";
        EXPECT_EQ(rec.options, op.n) << "options";
        EXPECT_EQ(rec.value, op.value) << "bitmap: " << got_want(rec.value, op.value);
        EXPECT_EQ(rec.ellipses, 0) << "extension marker";
        EXPECT_EQ(rec.length, 0) << "extension length";
        EXPECT_EQ(uper_get_ext_ellipses(&rec), 0u);
        for (uint32_t i = 0; i <= op.n; ++i) {
            const uint32_t want = i < op.n && bit_set(op.value, op.n, i) ? option_report(weight(op.n, i)) : 0;
            EXPECT_EQ(uper_get_ext_optional(&rec, i), want) << "uper_get_ext_optional(" << i << ")";
        }
        return;
    }
    // OER: the extension bit is option 0 of N+1, read as a plain option.
    const uint32_t nb = op.n + op.ellipses;
    EXPECT_EQ(oer_get_extension(s, &rec, nb, 0), nb) << "oer_get_extension result";
    EXPECT_EQ(rec.options, nb) << "options";
    EXPECT_EQ(rec.value, op.value) << "bitmap: " << got_want(rec.value, op.value);
    EXPECT_EQ(rec.ellipses, 0) << "extension marker";
    EXPECT_EQ(rec.length, 0) << "extension length";
    EXPECT_EQ(oer_get_ext_ellipses(&rec), 0u);
    for (uint32_t k = 0; k <= nb; ++k) {
        const bool present = k < nb && k >= op.ellipses && bit_set(op.value, op.n, k - op.ellipses);
        const uint32_t want = present ? option_report(weight(nb, k)) : 0;
        EXPECT_EQ(oer_get_ext_optional(&rec, k), want) << "oer_get_ext_optional(" << k << ")";
    }
}

void decode_bitstring(Codec codec, ASN1_Stream *s, const Op &op) {
    ASN1_BitStream bs{};
    const bool uper = codec == Codec::Uper;
    EXPECT_EQ(uper ? uper_get_bitstream(s, &bs, op.n) : oer_get_bitstream(s, &bs, op.n), op.n)
        << "get_bitstream result";
    EXPECT_EQ(bs.value, op.value) << "bit string value: " << got_want(bs.value, op.value);
    EXPECT_EQ(bs.max, op.n) << "bit string size";
    for (uint32_t p = 0; p <= op.n; ++p) {
        const uint64_t want = p < op.n && bit_set(op.value, op.n, p) ? weight(op.n, p) : 0;
        EXPECT_EQ(uper ? uper_get_bit_bstream(&bs, p) : oer_get_bit_bstream(&bs, p), want)
            << "get_bit_bstream(" << p << ")";
    }
}

void decode_octets(Codec codec, ASN1_Stream *s, const Op &op) {
    constexpr uint8_t kFill = 0xee;
    std::vector<uint8_t> out(op.max + 16, kFill);  // room for `max`, and a guard after it
    const auto len = static_cast<uint32_t>(op.octets.size());
    const uint32_t got = codec == Codec::Uper ? uper_get_octet_stream(s, out.data(), op.min, op.max)
                                              : oer_get_octet_stream(s, out.data(), op.min, op.max);
    EXPECT_EQ(got, len) << "get_octet_stream result";
    EXPECT_EQ(hex_of(out.data(), len), hex_of(op.octets.data(), len)) << "octets";
    EXPECT_TRUE(std::all_of(out.begin() + len, out.end(), [](uint8_t b) { return b == kFill; }))
        << "octets written past the string's length";
}

void decode_op(Codec codec, ASN1_Stream *s, const Op &op) {
    switch (op.kind) {
        case OpKind::Ext:
            decode_ext(codec, s, op);
            break;
        case OpKind::Bits: {
            const uint64_t got = uper_get_bits_stream(s, op.n);
            EXPECT_EQ(got, op.value) << "uper_get_bits_stream: " << got_want(got, op.value);
            break;
        }
        case OpKind::BitString:
            decode_bitstring(codec, s, op);
            break;
        case OpKind::Value: {
            const uint64_t got = oer_get_value(s, op.n);
            EXPECT_EQ(got, op.value) << "oer_get_value: " << got_want(got, op.value);
            break;
        }
        case OpKind::Length: {
            uint32_t got = 0xdeadbeef;
            EXPECT_EQ(oer_get_length(s, &got), x696_length_octets(op.n)) << "oer_get_length result";
            EXPECT_EQ(got, op.n) << "length";
            break;
        }
        case OpKind::OctetsFixed:
        case OpKind::OctetsVar:
            decode_octets(codec, s, op);
            break;
    }
}

void run_decode(const Vector &v) {
    ASSERT_TRUE(v.problem.empty()) << v.problem;
    ASSERT_LE(v.hex.size(), kBufferOctets);
    const bool uper = v.codec == Codec::Uper;

    std::vector<uint8_t> buf(kBufferOctets, 0);
    std::copy(v.hex.begin(), v.hex.end(), buf.begin());
    const std::vector<uint8_t> before = buf;
    ASN1_Stream s{};
    bind(v.codec, s, buf.data());

    uint32_t pos = 0;  // bits for UPER, octets for OER
    for (size_t i = 0; i < v.ops.size(); ++i) {
        SCOPED_TRACE(where(v, i));
        const Op &op = v.ops[i];
        decode_op(v.codec, &s, op);
        expect_step(v.codec, s, op, true, pos);
        if (::testing::Test::HasFailure()) return;  // later operations would read out of step
    }
    EXPECT_EQ(uper ? (pos + 7) / 8 : pos, v.hex.size()) << "octets read, against the encoding's length";
    EXPECT_TRUE(buf == before) << "a reader wrote into the buffer it read";
}

// The peer files use neither `length`, `octets_fixed` nor `decode-only`, nor an extension
// marker without options; these hand-made X.691 / X.696 encodings keep those paths of
// the harness honest.
TEST(InteropHarness, OperationsTheFilesDoNotUse) {
    std::istringstream uper_text(
        "codec uper\n"
        "vector Self-001 Strings src=hand\n"
        "hex 80810180\n"
        "bits 1 0x1  # flag\n"
        "octets_fixed 3 010203  # body\n"
        "ext noptions=0 ellipses=1 value=0x0  # marker only\n"
        "end\n");
    const std::string many(400, 'a');  // 200 octets AA
    std::istringstream oer_text(
        "codec oer\n"
        "vector Self-002 Strings src=hand\n"
        "hex 058201000102030403aabbcc00\n"
        "length 5\n"
        "length 256\n"
        "octets_fixed 4 01020304\n"
        "octets_var min=1 max=7 aabbcc\n"
        "value 8 0x0\n"
        "end\n"
        "vector Self-003 Strings src=hand decode-only\n"
        "hex 81c881c8" +
        many +
        "\n"
        "length 200\n"
        "octets_var min=1 max=255 " +
        many +
        "\n"
        "end\n");
    std::vector<Vector> all = parse_vectors(uper_text, "inline-uper", Codec::Uper);
    for (const Vector &v : parse_vectors(oer_text, "inline-oer", Codec::Oer)) all.push_back(v);
    ASSERT_EQ(all.size(), 3u);
    for (const Vector &v : all) {
        SCOPED_TRACE(v.id);
        ASSERT_TRUE(v.problem.empty()) << v.problem;
        if (!v.decode_only) run_encode(v);
        run_decode(v);
    }
}

TEST(InteropHarness, MalformedFilesAreReported) {
    const char *bad[] = {
        "vector A T src=x\nhex 00\nbits 1 0\nend\n",                       // no codec line
        "codec uper\nvector A T src=x\nhex 00\nvalue 8 0\nend\n",          // OER op in UPER
        "codec uper\nvector A T src=x\nhex 00\nbits 2 0x7\nend\n",         // value wider than N
        "codec uper\nvector A T src=x\nhex 0\nbits 1 0\nend\n",            // odd hex
        "codec uper\nvector A T src=x\nhex 00\nbits 1 0\n",                // no end
        "codec uper\nvector A T src=x\nhex 00\nfrob 1\nend\n",             // unknown op
        "codec uper\nvector A T src=x\nhex 00\noctets_fixed 2 00\nend\n",  // N is not the HEX
        "codec uper\nvector A T src=x fast\nhex 00\nbits 1 0\nend\n",      // unknown flag
        "codec oer\n",                                                     // no vectors
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        std::istringstream in(text);
        const std::vector<Vector> got = parse_vectors(in, "inline", Codec::Uper);
        ASSERT_FALSE(got.empty());
        EXPECT_FALSE(got.front().problem.empty());
    }
}

class InteropVector : public ::testing::TestWithParam<Vector> {};

TEST_P(InteropVector, Encode) { run_encode(GetParam()); }
TEST_P(InteropVector, Decode) { run_decode(GetParam()); }

INSTANTIATE_TEST_SUITE_P(Uper, InteropVector, ::testing::ValuesIn(load_vectors("uper.vec", Codec::Uper)), vector_name);
INSTANTIATE_TEST_SUITE_P(Oer, InteropVector, ::testing::ValuesIn(load_vectors("oer.vec", Codec::Oer)), vector_name);

}  // namespace
