// asn1_bench_its: the CAM vectors of tests/data/its (values.tab: Erlang's UPER octets of the
// published release-2 CAM module, CAM-PDU-Descriptions 2.1.1 over ETSI-ITS-CDD 2.2.1) through the
// code asn1gen generates and through the run-time interpreter.
//   its.cam.dec      UPER decode, interp / gen (target: the interpreter within 5x)
//   its.cam.convert  UPER octets to JER text, interp / gen: decode, then print. The interpreter
//                    path is the one `asn1tool convert --to jer` takes; its line against 6000 ns
//                    a message is the target of at least 10 million CAMs a minute on one core.
// With asn1c 0.9.28, its.cam.dec also has a peer row: asn1c's generated decoder of the same
// modules (the decoded structure freed after each message, as a caller of it must).
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CAM_PDU_Descriptions.h"
#include "bench_support.h"
#include "common/vectors.hpp"
#include "frontend.hpp"
#include "interp.hpp"

#ifdef LIBASN1_BENCH_ITS_PEER
// bench_asn1c_its.c: asn1c's decoder of a CAM (1 when it decodes the whole message)
extern "C" int asn1c_its_decode_cam(const unsigned char *buf, unsigned long len);
#endif

namespace {

using bench::Row;

struct Cams {
    std::vector<std::vector<std::uint8_t>> uper;
    std::size_t octets = 0;
};

Cams load_cams() {
    Cams c;
    for (const vectors::Row &r : vectors::load(LIBASN1_BENCH_ITS_DIR "/values.tab", 2)) {
        if (r.type != "CAM") continue;
        c.uper.push_back(vectors::unhex(r.cols[0]));
        c.octets += c.uper.back().size();
    }
    return c;
}

struct Interp {
    asn1gen::Model model;
    std::unique_ptr<asn1interp::Interp> in;
    asn1gen::TypeId cam = asn1gen::kNoType;
};

Interp *load_interp() {
    auto *p = new Interp;
    std::vector<asn1gen::Diagnostic> diags;
    const std::string dir = LIBASN1_BENCH_ITS_DIR "/";
    if (!asn1gen::load_files(
            {dir + "TS102894-2v221-CDD.asn", dir + "TS103900v211-CAM.asn", dir + "TS103831v211-DENM.asn"}, p->model,
            diags))
        return p;
    p->in = std::make_unique<asn1interp::Interp>(p->model);
    p->cam = p->in->find("CAM");
    return p;
}

}  // namespace

void register_benchmarks() {
    static const Cams cams = load_cams();
    static Interp *const interp = load_interp();
    if (cams.uper.empty() || !interp->in || interp->cam == asn1gen::kNoType) {
        std::fprintf(stderr, "bench_its: no CAM vectors or modules in %s\n", LIBASN1_BENCH_ITS_DIR);
        return;
    }
    const double count = static_cast<double>(cams.uper.size());

    bench::register_variant("its.cam.dec", "gen", [count](benchmark::State &st) {
        auto m = std::make_unique<CAM_PDU_Descriptions_CAM>();
        for (auto _ : st) {
            std::size_t ok = 0, used = 0;
            for (const auto &u : cams.uper)
                ok +=
                    CAM_PDU_Descriptions_CAM_decode_uper(m.get(), u.data(), u.size(), &used, nullptr) == ASN1_ACCEPTED;
            if (ok != cams.uper.size()) return st.SkipWithError("a CAM is refused");
            benchmark::DoNotOptimize(m.get());
        }
        bench::set_ns_per_unit(st, count);
    });
    bench::register_variant("its.cam.dec", "interp", [count](benchmark::State &st) {
        const asn1interp::Interp &in = *interp->in;
        asn1interp::Value v;
        for (auto _ : st) {
            std::size_t ok = 0, used = 0;
            for (const auto &u : cams.uper)
                ok += in.decode(asn1interp::Codec::uper, interp->cam, u.data(), u.size(), v, &used, nullptr) ==
                      ASN1_ACCEPTED;
            if (ok != cams.uper.size()) return st.SkipWithError("a CAM is refused");
            benchmark::DoNotOptimize(v);
        }
        bench::set_ns_per_unit(st, count);
    });
    Row dec{"its.cam.dec", "message", 5.0};
    dec.lib = "interp";
    dec.ref = "gen";
    bench::add_row(dec);
#ifdef LIBASN1_BENCH_ITS_PEER
    bench::register_variant("its.cam.dec", "asn1c", [count](benchmark::State &st) {
        for (auto _ : st) {
            std::size_t ok = 0;
            for (const auto &u : cams.uper) ok += static_cast<std::size_t>(asn1c_its_decode_cam(u.data(), u.size()));
            if (ok != cams.uper.size()) return st.SkipWithError("asn1c refuses a CAM");
        }
        bench::set_ns_per_unit(st, count);
    });
    Row peer{"its.cam.dec", "message"};
    peer.lib = "asn1c";
    peer.ref = "gen";
    bench::add_row(peer);
#endif

    bench::register_variant("its.cam.convert", "gen", [count](benchmark::State &st) {
        auto m = std::make_unique<CAM_PDU_Descriptions_CAM>();
        std::string text(1 << 16, '\0');
        for (auto _ : st) {
            std::size_t chars = 0, used = 0;
            for (const auto &u : cams.uper) {
                if (CAM_PDU_Descriptions_CAM_decode_uper(m.get(), u.data(), u.size(), &used, nullptr) != ASN1_ACCEPTED)
                    return st.SkipWithError("a CAM is refused");
                chars += CAM_PDU_Descriptions_CAM_print_jer(m.get(), text.data(), text.size());
            }
            benchmark::DoNotOptimize(chars);
            benchmark::ClobberMemory();
        }
        bench::set_ns_per_unit(st, count);
    });
    bench::register_variant("its.cam.convert", "interp", [count](benchmark::State &st) {
        const asn1interp::Interp &in = *interp->in;
        asn1interp::Value v;
        for (auto _ : st) {
            std::size_t chars = 0, used = 0;
            for (const auto &u : cams.uper) {
                if (in.decode(asn1interp::Codec::uper, interp->cam, u.data(), u.size(), v, &used, nullptr) !=
                    ASN1_ACCEPTED)
                    return st.SkipWithError("a CAM is refused");
                chars += in.jer(interp->cam, v).size();
            }
            benchmark::DoNotOptimize(chars);
        }
        bench::set_ns_per_unit(st, count);
    });
    Row conv{"its.cam.convert", "message"};
    conv.lib = "interp";
    conv.ref = "gen";
    conv.quoted_ns = 6000.0;  // 10 million messages a minute
    conv.quoted_min_speedup = 1.0;
    bench::add_row(conv);

    char line[256];
    std::snprintf(line, sizeof line,
                  "its.cam: %zu CAM vectors, UPER %.1f octets on average; 'vs quoted' of its.cam.convert: "
                  "the interpreter's ns a message against 6000 (10 million a minute)",
                  cams.uper.size(), static_cast<double>(cams.octets) / count);
    bench::add_note(line);
}
