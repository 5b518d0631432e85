// The program bench/callgrind_fields.sh runs under callgrind: each type of fields.asn encoded
// and decoded kCalls times with the code asn1gen generates (UPER), each type and direction in
// a function of its own (enc_<Type>, dec_<Type>), so that callgrind gives the instructions
// of one call. Ints is also written and read by the inline reference kernels (ref_enc_Ints,
// ref_dec_Ints, ref_enc_One, ref_dec_One) for the cost of a field at the limit. Not a
// benchmark: it times nothing.
#include <cstdio>
#include <cstring>

#include "BenchFields.h"
#include "bench_kernels.h"

namespace {

constexpr int kCalls = 1000;
alignas(8) uint8_t g_buf[4096];

bool g_ok = true;

void set(auto &s, const char *text) {
    s.count = static_cast<uint32_t>(std::strlen(text));
    std::memcpy(s.data, text, s.count);
}
// Each open type holds the encoding of an INTEGER (0..65535): two octets.
void set_open(auto &o) {
    o.count = 2;
    o.data[0] = 0x12;
    o.data[1] = 0x34;
}

// The values (pad is set by the caller).
void fill(BenchFields_One &v) { v.a = 1234; }
void fill(BenchFields_Ints &v) {
    uint16_t *f[] = {&v.a1,  &v.a2,  &v.a3,  &v.a4,  &v.a5,  &v.a6,  &v.a7,  &v.a8, &v.a9,
                     &v.a10, &v.a11, &v.a12, &v.a13, &v.a14, &v.a15, &v.a16, &v.a17};
    for (uint16_t k = 0; k < 17; ++k) *f[k] = static_cast<uint16_t>(1000 * k + 7);
}
// The eight nested SEQUENCEs have types of their own.
void fill(BenchFields_Opts &v) {
    uint8_t k = 0;
    auto opt = [&k](auto &s) {
        s.has_x = true;
        s.x = ++k;
    };
    opt(v.s1), opt(v.s2), opt(v.s3), opt(v.s4), opt(v.s5), opt(v.s6), opt(v.s7), opt(v.s8);
}
void fill(BenchFields_Exts &v) {
    uint8_t k = 0;
    auto ext = [&k](auto &s) { s.x = ++k; };
    ext(v.s1), ext(v.s2), ext(v.s3), ext(v.s4), ext(v.s5), ext(v.s6), ext(v.s7), ext(v.s8);
}
void fill(BenchFields_Enums &v) {
    BenchFields_E *e[] = {&v.e1, &v.e2, &v.e3, &v.e4, &v.e5, &v.e6, &v.e7, &v.e8};
    for (int k = 0; k < 8; ++k) *e[k] = static_cast<BenchFields_E>(k % 6);
}
void fill(BenchFields_Octs &v) { set(v.o1, "abc"), set(v.o2, "def"), set(v.o3, "ghi"), set(v.o4, "jkl"); }
void fill(BenchFields_Ia5 &v) { set(v.s1, "abcd"), set(v.s2, "efgh"), set(v.s3, "ijkl"), set(v.s4, "mnop"); }
void fill(BenchFields_List &v) {
    v.l.count = 16;
    for (uint8_t k = 0; k < 16; ++k) v.l.items[k] = k;
}
void fill(BenchFields_Big &v) {
    v.a = -5;
    v.b = 7;
    v.c = 4000000000u;
    v.d = -3;
}
void fill(BenchFields_Opens &v) { set_open(v.o1), set_open(v.o2), set_open(v.o3), set_open(v.o4); }

// One type's functions: its value written kCalls times, and read back kCalls times from its
// encoding.
#define BENCH_FIELDS_CASE(T)                                                                                        \
  BenchFields_##T v_##T;                                                                                            \
  [[gnu::noinline]] void enc_##T() {                                                                                \
    size_t len = 0;                                                                                                 \
    for (int i = 0; i < kCalls; ++i) {                                                                              \
      asm volatile("" ::: "memory");                                                                                \
      if (BenchFields_##T##_encode_uper(&v_##T, g_buf, sizeof g_buf, &len, nullptr) != ASN1_ACCEPTED) g_ok = false; \
    }                                                                                                               \
  }                                                                                                                 \
  [[gnu::noinline]] void dec_##T() {                                                                                \
    static BenchFields_##T out;                                                                                     \
    size_t len = 0, used = 0;                                                                                       \
    if (BenchFields_##T##_encode_uper(&v_##T, g_buf, sizeof g_buf, &len, nullptr) != ASN1_ACCEPTED) g_ok = false;   \
    for (int i = 0; i < kCalls; ++i) {                                                                              \
      asm volatile("" ::: "memory");                                                                                \
      if (BenchFields_##T##_decode_uper(&out, g_buf, len, &used, nullptr) != ASN1_ACCEPTED) g_ok = false;           \
    }                                                                                                               \
    if (!BenchFields_##T##_equal(&out, &v_##T)) g_ok = false;                                                       \
  }                                                                                                                 \
  void run_##T() {                                                                                                  \
    BenchFields_##T##_init(&v_##T);                                                                                 \
    v_##T.pad.count = 16;                                                                                           \
    fill(v_##T);                                                                                                    \
    enc_##T();                                                                                                      \
    dec_##T();                                                                                                      \
    if (!g_ok) std::fprintf(stderr, "%s refused\n", #T);                                                            \
  }

BENCH_FIELDS_CASE(One)
BENCH_FIELDS_CASE(Ints)
BENCH_FIELDS_CASE(Opts)
BENCH_FIELDS_CASE(Exts)
BENCH_FIELDS_CASE(Enums)
BENCH_FIELDS_CASE(Octs)
BENCH_FIELDS_CASE(Ia5)
BENCH_FIELDS_CASE(List)
BENCH_FIELDS_CASE(Big)
BENCH_FIELDS_CASE(Opens)

// The inline reference of One and Ints: the same bits with the register kernels.
[[gnu::noinline]] void ref_enc_One() {
    for (int i = 0; i < kCalls; ++i) {
        asm volatile("" ::: "memory");
        bench::BitWriter w(g_buf);
        w.put(v_One.a, 16);
        w.put_octets(v_One.pad.data, 16);
    }
}
// The fields of Ints, for the reference.
#define BENCH_FIELDS_INTS(op)                                                                                    \
  op(a1) op(a2) op(a3) op(a4) op(a5) op(a6) op(a7) op(a8) op(a9) op(a10) op(a11) op(a12) op(a13) op(a14) op(a15) \
      op(a16) op(a17)
[[gnu::noinline]] void ref_enc_Ints() {
    const BenchFields_Ints &v = v_Ints;
    for (int i = 0; i < kCalls; ++i) {
        asm volatile("" ::: "memory");
        bench::BitWriter w(g_buf);
#define BENCH_FIELDS_PUT(f) w.put(v.f, 16);
        BENCH_FIELDS_INTS(BENCH_FIELDS_PUT)
        w.put_octets(v.pad.data, 16);
    }
}
// (The readers' input is whatever the buffer holds: they do not look at the values.)
[[gnu::noinline]] void ref_dec_One() {
    static BenchFields_One out;
    for (int i = 0; i < kCalls; ++i) {
        asm volatile("" ::: "memory");
        bench::BitReader r(g_buf);
        out.a = static_cast<uint16_t>(r.get(16));
        r.get_octets(out.pad.data, 16);
    }
}
[[gnu::noinline]] void ref_dec_Ints() {
    static BenchFields_Ints out;
    for (int i = 0; i < kCalls; ++i) {
        asm volatile("" ::: "memory");
        bench::BitReader r(g_buf);
#define BENCH_FIELDS_GET(f) out.f = static_cast<uint16_t>(r.get(16));
        BENCH_FIELDS_INTS(BENCH_FIELDS_GET)
        r.get_octets(out.pad.data, 16);
    }
}

}  // namespace

int main() {
    run_One();
    run_Ints();
    run_Opts();
    run_Exts();
    run_Enums();
    run_Octs();
    run_Ia5();
    run_List();
    run_Big();
    run_Opens();
    ref_enc_One();
    ref_enc_Ints();
    ref_dec_One();
    ref_dec_Ints();
    return g_ok ? 0 : 1;
}
