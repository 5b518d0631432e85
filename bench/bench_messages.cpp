// The five message shapes of the round-trip programs (options preamble, extension
// preamble, both, octet string of 16, bit string of 24), per codec, encoded and decoded
// through the library's composite operations, beside the same octets written and read
// with the reference kernels.
#include <libasn1/oer.h>
#include <libasn1/uper.h>

#include <cstdio>
#include <cstring>

#include <libasn1/oer.h>
#include <libasn1/uper.h>
#include "bench_support.h"

using namespace bench;

namespace {

constexpr uint32_t kMax = 1500;
// Only this many octets are cleared before each UPER encoding, so a message must fit in them. The
// longest, octet16, takes 6 + 128 = 134 bits, or 17 octets.
constexpr size_t kZeroed = 32;  // UPER writers OR: each encoding starts on zeroed octets

// The source of the octet16 messages on both sides, filled in register_benchmarks before the first
// encoding.
uint8_t din[16];

// Decoded fields folded into one number, the same way on both sides.
inline uint64_t fold(uint64_t value, uint32_t ellipses, uint32_t length) {
    // The different weights keep a value that lands in the wrong field from giving the same sum.
    // Value 4, marker 1 and length 257 fold to 4000012 + 7 + 257 = 4000276.
    return value * 1000003u + ellipses * 7u + length;
}
// Reads d[15], so at least 16 octets must have been decoded. Sixteen octets of 0x5a fold to 496 +
// 90 + 90 = 676.
inline uint64_t fold_octets(uint32_t n, const uint8_t *d) { return n * 31u + d[0] + d[15]; }

// One message shape with its four functions. Library and reference are both called through plain
// pointers, so each side pays for the same indirect call; the reference lambdas convert to such
// pointers because they capture nothing.
struct Shape {
    const char *name;
    void (*lib_enc)(uint8_t *);
    size_t (*ref_enc)(uint8_t *);  // returns the octets the message occupies
    uint64_t (*lib_dec)(uint8_t *);
    uint64_t (*ref_dec)(uint8_t *);
};

// A partly filled last octet counts as whole: 5 bits give 1 octet, 17 bits give 3.
size_t octets_of(const BitWriter &w, const uint8_t *base) { return static_cast<size_t>((w.bits(base) + 7) / 8); }
size_t octets_of(const OctetWriter &w, const uint8_t *base) { return static_cast<size_t>(w.p - base); }

// The library's composite operations of one codec, so that each message shape is
// written once for both; the calls through them stay direct calls.
struct UperLib {
    static constexpr auto init = uper_init_stream;
    static constexpr auto set_ext_optional = uper_set_ext_optional;
    static constexpr auto set_ext_ellipses = uper_set_ext_ellipses;
    static constexpr auto set_ext_length = uper_set_ext_length;
    static constexpr auto put_extension = uper_put_extension;
    static constexpr auto get_extension = uper_get_extension;
    static constexpr auto put_octet_stream = uper_put_octet_stream;
    static constexpr auto get_octet_stream = uper_get_octet_stream;
    static constexpr auto set_bits_bitstream = uper_set_bits_bitstream;
    static constexpr auto put_bitstream = uper_put_bitstream;
    static constexpr auto get_bitstream = uper_get_bitstream;
};

// The member names must match those of UperLib one for one, because the message templates reach
// either codec only through these names.
struct OerLib {
    static constexpr auto init = oer_init_stream;
    static constexpr auto set_ext_optional = oer_set_ext_optional;
    static constexpr auto set_ext_ellipses = oer_set_ext_ellipses;
    static constexpr auto set_ext_length = oer_set_ext_length;
    static constexpr auto put_extension = oer_put_extension;
    static constexpr auto get_extension = oer_get_extension;
    static constexpr auto put_octet_stream = oer_put_octet_stream;
    static constexpr auto get_octet_stream = oer_get_octet_stream;
    static constexpr auto set_bits_bitstream = oer_set_bits_bitstream;
    static constexpr auto put_bitstream = oer_put_bitstream;
    static constexpr auto get_bitstream = oer_get_bitstream;
};

// A preamble of five options (option 2 present), an extension marker with an extension
// length of 257, or both.
template <class L, bool Options, bool Extension>
void enc_preamble(uint8_t *b) {
    ASN1_Stream s;
    L::init(&s, b, kMax);
    // Starts zeroed, so a part that the template arguments leave out stays absent.
    ASN1_Extension e{};
    if constexpr (Extension) {
        L::set_ext_ellipses(&e);
        L::set_ext_length(&e, 257);
    }
    // Option 2 of five sets the bitmap 00100, which is the value 4 that the reference encoders
    // write.
    if constexpr (Options) L::set_ext_optional(&e, 2, 1, 5);
    L::put_extension(&s, &e);
}

template <class L, bool Options, bool Extension>
uint64_t dec_preamble(uint8_t *b) {
    ASN1_Stream s;
    L::init(&s, b, kMax);
    ASN1_Extension e{};
    // The number of options and the presence of a marker come from the caller, because the message
    // itself does not describe its layout. They must match what enc_preamble wrote.
    L::get_extension(&s, &e, Options ? 5 : 0, Extension ? 1 : 0);
    return fold(e.value, e.ellipses, e.length);
}

template <class L>
void enc_octet16(uint8_t *b) {
    ASN1_Stream s;
    L::init(&s, b, kMax);
    // Sixteen octets with a permitted length of 16 to 32. The decoder must be given the same
    // limits, since they can decide how the length is coded.
    L::put_octet_stream(&s, din, 16, 16, 32);
}

template <class L>
uint64_t dec_octet16(uint8_t *b) {
    ASN1_Stream s;
    L::init(&s, b, kMax);
    // Holds the upper limit of 32 octets that is passed to the decoder, not just the 16 that are
    // sent.
    uint8_t dout[32];
    const uint32_t n = L::get_octet_stream(&s, dout, 16, 32);
    return fold_octets(n, dout);
}

template <class L>
void enc_bits24(uint8_t *b) {
    ASN1_Stream s;
    L::init(&s, b, kMax);
    ASN1_BitStream bs{};
    // The constant is wider than the field: its low 24 bits are 0x005a5a. The reference gets the
    // same constant, and agree checks that both sides write the same octets.
    L::set_bits_bitstream(&bs, UINT64_C(0xa5a500005a5a), 24);
    L::put_bitstream(&s, &bs);
}

template <class L>
uint64_t dec_bits24(uint8_t *b) {
    ASN1_Stream s;
    L::init(&s, b, kMax);
    ASN1_BitStream bs{};
    L::get_bitstream(&s, &bs, 24);
    // The reference folds a literal 24 here, so the two sums match only if the library leaves the
    // bit count in max.
    return fold(bs.value, 0, bs.max);
}

// ---- UPER ------------------------------------------------------------------------------

// The extension length after a marker of 1: one octet, or two when its top bit is set.
inline uint32_t ref_ext_length(BitReader *c) {
    const uint32_t len = static_cast<uint32_t>(ref_get_bits(c, 8));
    return (len & 0x80u) ? ((len & 0x7fu) << 8) | static_cast<uint32_t>(ref_get_bits(c, 8)) : len;
}

// The rows are plain function pointers, built at compile time or at start-up, and register_shapes
// keeps pointers to them. It walks exactly five rows, so a shape added here needs its counterpart
// in kOer and a new loop bound.
const Shape kUper[] = {
    {"opt", enc_preamble<UperLib, true, false>,
     [](uint8_t *b) {
         BitWriter c(b);
         // 00100 at the top of the octet gives 0x20.
         ref_put_bits(&c, 4, 5);
         return octets_of(c, b);
     },
     dec_preamble<UperLib, true, false>,
     [](uint8_t *b) {
         BitReader c(b);
         return fold(ref_get_bits(&c, 5), 0, 0);
     }},
    {"ext", enc_preamble<UperLib, false, true>,
     [](uint8_t *b) {
         BitWriter c(b);
         ref_put_bits(&c, 1, 1);
         // With the marker before it the length starts at bit 1, so the 17 bits become the octets
         // 0xc0 0x80 0x80.
         ref_put_bits(&c, 0x8000u | 257u, 16);
         return octets_of(c, b);
     },
     dec_preamble<UperLib, false, true>,
     [](uint8_t *b) {
         BitReader c(b);
         const uint32_t marker = static_cast<uint32_t>(ref_get_bits(&c, 1));
         const uint32_t len = marker != 0 ? ref_ext_length(&c) : 0;
         return fold(0, marker, len);
     }},
    {"opt_ext", enc_preamble<UperLib, true, true>,
     [](uint8_t *b) {
         BitWriter c(b);
         // The marker comes first, then the options, then the length: 1 + 5 + 16 = 22 bits in 3
         // octets. The decoder below has to read them in this order.
         ref_put_bits(&c, 1, 1);
         ref_put_bits(&c, 4, 5);
         ref_put_bits(&c, 0x8000u | 257u, 16);
         return octets_of(c, b);
     },
     dec_preamble<UperLib, true, true>,
     [](uint8_t *b) {
         BitReader c(b);
         const uint32_t marker = static_cast<uint32_t>(ref_get_bits(&c, 1));
         const uint64_t value = ref_get_bits(&c, 5);
         const uint32_t len = marker != 0 ? ref_ext_length(&c) : 0;
         return fold(value, marker, len);
     }},
    {"octet16", enc_octet16<UperLib>,
     [](uint8_t *b) {
         BitWriter c(b);
         // The 6-bit count holds the length less one, 15 for 16 octets, and the decoder adds the 1
         // back. The octets that follow start at bit 6, so none of them is aligned.
         ref_put_bits(&c, 15, 6);
         ref_put_bit_octets(&c, din, 16);
         return octets_of(c, b);
     },
     dec_octet16<UperLib>,
     [](uint8_t *b) {
         BitReader c(b);
         uint8_t dout[32];
         const uint32_t n = static_cast<uint32_t>(ref_get_bits(&c, 6)) + 1;
         ref_get_bit_octets(&c, dout, n);
         return fold_octets(n, dout);
     }},
    {"bits24", enc_bits24<UperLib>,
     [](uint8_t *b) {
         BitWriter c(b);
         ref_put_bits(&c, UINT64_C(0xa5a500005a5a), 24);
         return octets_of(c, b);
     },
     dec_bits24<UperLib>,
     [](uint8_t *b) {
         BitReader c(b);
         return fold(ref_get_bits(&c, 24), 0, 24);
     }},
};

// ---- OER -------------------------------------------------------------------------------

const Shape kOer[] = {
    {"opt", enc_preamble<OerLib, true, false>,
     [](uint8_t *b) {
         OctetWriter c(b);
         // Five option bits sit at the top of the octet above 3 fill bits: 4 << 3 is 0x20. The
         // decoder shifts by 3 to get 4 back.
         ref_put_value(&c, 4u << 3, 5);
         return octets_of(c, b);
     },
     dec_preamble<OerLib, true, false>,
     [](uint8_t *b) {
         OctetReader c(b);
         return fold((ref_get_value(&c, 5) >> 3) & 0x1f, 0, 0);
     }},
    {"ext", enc_preamble<OerLib, false, true>,
     [](uint8_t *b) {
         OctetWriter c(b);
         ref_put_value(&c, 1u << 7, 1);  // the marker, then 7 fill bits
         ref_put_length(&c, 257);
         return octets_of(c, b);
     },
     dec_preamble<OerLib, false, true>,
     [](uint8_t *b) {
         OctetReader c(b);
         // The marker is folded both as the value and as the ellipses, where the UPER row folds a
         // value of 0. The sum is 1000003 + 7 + 257 = 1000267, and agree demands the same from the
         // library's decoder.
         const uint64_t v = (ref_get_value(&c, 1) >> 7) & 1;
         const uint32_t len = ref_get_length(&c);
         return fold(v, static_cast<uint32_t>(v), len);
     }},
    {"opt_ext", enc_preamble<OerLib, true, true>,
     [](uint8_t *b) {
         OctetWriter c(b);
         // (4 | 32) << 2 is 0x90, the bits 100100 and two zeros.
         ref_put_value(&c, (4u | 1u << 5) << 2, 6);  // bitmap with the marker above it, 2 fill bits
         ref_put_length(&c, 257);
         return octets_of(c, b);
     },
     dec_preamble<OerLib, true, true>,
     [](uint8_t *b) {
         OctetReader c(b);
         // 0x90 >> 2 gives 36, marker included, and 36 >> 5 gives the marker 1. The folded value
         // is thus 36, while the UPER row reads the two separately and folds 4.
         const uint64_t v = (ref_get_value(&c, 6) >> 2) & 0x3f;
         const uint32_t len = ref_get_length(&c);
         return fold(v, static_cast<uint32_t>(v >> 5) & 1u, len);
     }},
    {"octet16", enc_octet16<OerLib>,
     [](uint8_t *b) {
         OctetWriter c(b);
         // One octet run after a length determinant, with no use of the 16 to 32 limits, so the
         // data starts on the second octet.
         ref_put_length(&c, 16);
         ref_put_data(&c, din, 16);
         return octets_of(c, b);
     },
     dec_octet16<OerLib>,
     [](uint8_t *b) {
         OctetReader c(b);
         uint8_t dout[32];
         const uint32_t n = ref_get_length(&c);
         ref_get_data(&c, dout, n);
         return fold_octets(n, dout);
     }},
    {"bits24", enc_bits24<OerLib>,
     [](uint8_t *b) {
         OctetWriter c(b);
         ref_put_value(&c, UINT64_C(0xa5a500005a5a), 24);
         return octets_of(c, b);
     },
     dec_bits24<OerLib>,
     [](uint8_t *b) {
         OctetReader c(b);
         return fold(ref_get_value(&c, 24), 0, 24);
     }},
};

// Both sides must write the same octets and decode the same fields.
bool agree(const Shape &sh) {
    // Both buffers start at zero because the UPER writers OR into them, and leftover bits would
    // spoil the comparison.
    uint8_t a[kZeroed + kSlack] = {}, b[kZeroed + kSlack] = {};
    sh.lib_enc(a);
    const size_t n = sh.ref_enc(b);
    // Only the octets of the message are compared, since the reference writers may leave scratch
    // behind it.
    if (std::memcmp(a, b, n) != 0) return false;
    // Each decoder reads both encodings, so a decoder that only understands its own side's output
    // is caught.
    return sh.lib_dec(a) == sh.ref_dec(a) && sh.lib_dec(b) == sh.ref_dec(b);
}

// Checks each shape once at registration and hands the result to its four benchmarks by value.
// After a mismatch they still appear but are skipped with an error, so no time is reported for
// unequal work.
void register_shapes(const char *codec, const Shape *shapes, bool uper) {
    for (int k = 0; k < 5; ++k) {
        // Points into a table with static lifetime, so the closures may keep it after this
        // function returns.
        const Shape *sh = &shapes[k];
        const std::string tag = std::string(codec) + ".msg_" + sh->name;
        const bool ok = agree(*sh);
        if (!ok) std::fprintf(stderr, "%s: library and reference disagree\n", tag.c_str());
        register_pair(
            Row{tag + ".enc", "message"},
            [sh, ok, uper](benchmark::State &st) {
                if (!ok) return st.SkipWithError("encoding mismatch");
                uint8_t buf[kZeroed + kSlack] = {};
                for (auto _ : st) {
                    // Clearing is part of the timed loop because every UPER pass needs zeroed
                    // octets. The reference loop does the same, so the cost is in both figures and
                    // pulls their ratio towards 1.
                    if (uper) std::memset(buf, 0, kZeroed);
                    sh->lib_enc(buf);
                    // Makes the compiler treat the buffer as read, so the stores of one pass
                    // cannot be dropped in favour of the next.
                    benchmark::ClobberMemory();
                }
                set_ns_per_unit(st, 1);
            },
            [sh, ok, uper](benchmark::State &st) {
                if (!ok) return st.SkipWithError("encoding mismatch");
                uint8_t buf[kZeroed + kSlack] = {};
                for (auto _ : st) {
                    if (uper) std::memset(buf, 0, kZeroed);
                    benchmark::DoNotOptimize(sh->ref_enc(buf));
                    benchmark::ClobberMemory();
                }
                set_ns_per_unit(st, 1);
            });
        // Both decoders read the library's encoding.
        const auto decode = [sh, ok](uint64_t (*dec)(uint8_t *)) {
            // A factory for the two decode benchmarks, which differ only in the function pointer.
            // It is captured by value, as the returned closure runs after the factory has ended.
            return [sh, ok, dec](benchmark::State &st) {
                if (!ok) return st.SkipWithError("encoding mismatch");
                uint8_t buf[kZeroed + kSlack] = {};
                // Encoded once outside the timed loop; the passes then decode the same octets
                // again and again.
                sh->lib_enc(buf);
                for (auto _ : st) benchmark::DoNotOptimize(dec(buf));
                set_ns_per_unit(st, 1);
            };
        };
        register_pair(Row{tag + ".dec", "message"}, decode(sh->lib_dec), decode(sh->ref_dec));
    }
}

}  // namespace

void register_benchmarks() {
    // Must precede register_shapes, which encodes din at once. With zeros in it, a side that
    // copied nothing into the zeroed buffer would still compare equal.
    std::memset(din, 0x5a, sizeof din);
    register_shapes("uper", kUper, true);
    register_shapes("oer", kOer, false);
}
