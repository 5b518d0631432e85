// The interpreter against generated code on hostile input. The first octet picks a type of
// the module's table (bits 1..7, as the seeds of fuzz_generated), the rest is the message,
// read as UPER and as OER by both. For each codec:
// - both accept or both refuse, with the same reason and component path; a refusal of the
//   generated code's fixed capacities (a length above one, the interpreter reading on to
//   a refusal further on or to the end) is the one difference allowed;
// - on acceptance: the same octets taken, the same check verdict, the same JER text, and
//   from both encoders of both codecs the same octets or the same refusal.
// FUZZ_TYPES / FUZZ_TYPE_COUNT name the module's table, FUZZ_HEADER its header,
// FUZZ_SCHEMA the schema file the interpreter loads and FUZZ_MODULE its module name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include FUZZ_HEADER
#include "frontend.hpp"
#include "interp.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;

struct World {
    asn1gen::Model model;
    std::unique_ptr<Interp> in;
    std::vector<asn1gen::TypeId> ids;  // of FUZZ_TYPES[i]
};

[[noreturn]] void fail(const char *what, const char *type, Codec c) {
    std::fprintf(stderr, "fuzz_crosscheck: %s as %s: %s\n", type, c == Codec::uper ? "UPER" : "OER", what);
    std::abort();
}

const World &world() {
    static const World *w = [] {
        auto *x = new World;
        std::vector<asn1gen::Diagnostic> diags;
        if (!asn1gen::load_files({FUZZ_SCHEMA}, x->model, diags)) {
            std::fprintf(stderr, "fuzz_crosscheck: cannot load %s\n", FUZZ_SCHEMA);
            std::abort();
        }
        x->in = std::make_unique<Interp>(x->model);
        for (std::size_t i = 0; i < FUZZ_TYPE_COUNT; ++i) {
            x->ids.push_back(x->in->find(std::string(FUZZ_MODULE) + "." + FUZZ_TYPES[i].name));
            if (x->ids.back() == asn1gen::kNoType) {
                std::fprintf(stderr, "fuzz_crosscheck: no type %s\n", FUZZ_TYPES[i].name);
                std::abort();
            }
        }
        return x;
    }();
    return *w;
}

struct Buffer {
    explicit Buffer(std::size_t n) : words(n / sizeof(std::max_align_t) + 1) {}
    void *data() { return words.data(); }
    std::vector<std::max_align_t> words;
};

ASN1_Refusal gen_encode(const ASN1_TypeEntry &g, Codec c, const void *v, std::vector<std::uint8_t> &out,
                        ASN1_Error *err) {
    for (std::size_t size = 1024;; size *= 8) {
        out.assign(size, 0);
        std::size_t len = 0;
        const ASN1_Refusal r = (c == Codec::uper ? g.encode_uper : g.encode_oer)(v, out.data(), size, &len, err);
        if (r == ASN1_OUT_OF_ROOM && size < (std::size_t{1} << 24)) continue;
        out.resize(r == ASN1_ACCEPTED ? len : 0);
        return r;
    }
}

void one(const Interp &in, asn1gen::TypeId t, const ASN1_TypeEntry &g, Codec c, const std::uint8_t *msg,
         std::size_t len) {
    Value v;
    Buffer s(g.size);
    g.init(s.data());
    ASN1_Error ei, eg;
    asn1_error_clear(&ei);
    asn1_error_clear(&eg);
    std::size_t ui = 0, ug = 0;
    const ASN1_Refusal ri = in.decode(c, t, msg, len, v, &ui, &ei);
    const ASN1_Refusal rg = (c == Codec::uper ? g.decode_uper : g.decode_oer)(s.data(), msg, len, &ug, &eg);
    // (a capacity refusal is a constraint with no value in its text)
    const bool capacity = (rg == ASN1_CONSTRAINT && (std::strcmp(eg.text, "value outside its constraint") == 0 ||
                                                     std::strstr(eg.text, "at most") != nullptr));
    if (capacity && (ri == ASN1_ACCEPTED || ei.bit >= eg.bit) && (ri != rg || std::strcmp(ei.path, eg.path) != 0))
        return;
    if (ri != rg) {
        std::fprintf(stderr, "interpreter %s: %s / generated %s: %s\n", ei.path, ei.text, eg.path, eg.text);
        fail("the decoders' verdicts differ", g.name, c);
    }
    if (ri != ASN1_ACCEPTED) {
        if (std::strcmp(ei.path, eg.path) != 0) {
            std::fprintf(stderr, "interpreter %s / generated %s\n", ei.path, eg.path);
            fail("the refusals' paths differ", g.name, c);
        }
        return;
    }
    if (ui != ug) fail("the decoders took different octets", g.name, c);
    ASN1_Error ci, cg;
    asn1_error_clear(&ci);
    asn1_error_clear(&cg);
    if (in.check(t, v, &ci) != g.check(s.data(), &cg) || std::strcmp(ci.path, cg.path) != 0)
        fail("the checks differ", g.name, c);
    std::string text(g.print_jer(s.data(), nullptr, 0) + 1, '\0');
    g.print_jer(s.data(), text.data(), text.size());
    text.pop_back();
    if (in.jer(t, v) != text) fail("the JER texts differ", g.name, c);
    for (const Codec c2 : {Codec::uper, Codec::oer}) {
        std::vector<std::uint8_t> mine, theirs;
        const ASN1_Refusal wi = in.encode(c2, t, v, mine, &ei);
        const ASN1_Refusal wg = gen_encode(g, c2, s.data(), theirs, &eg);
        if (wi != wg) {
            std::fprintf(stderr, "to %s: interpreter %s: %s / generated %s: %s\n", c2 == Codec::uper ? "UPER" : "OER",
                         wi == ASN1_ACCEPTED ? "" : ei.path, wi == ASN1_ACCEPTED ? "accepted" : ei.text,
                         wg == ASN1_ACCEPTED ? "" : eg.path, wg == ASN1_ACCEPTED ? "accepted" : eg.text);
            fail("the encoders' verdicts differ", g.name, c);
        }
        if (wi == ASN1_ACCEPTED && mine != theirs) fail("the encoders wrote different octets", g.name, c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || FUZZ_TYPE_COUNT == 0) return 0;
    const World &w = world();
    const std::size_t k = (data[0] >> 1) % FUZZ_TYPE_COUNT;
    const std::size_t len = size - 1;
    // The message in a buffer of its own size, so that a read past it is seen.
    std::unique_ptr<std::uint8_t[]> msg(new std::uint8_t[len == 0 ? 1 : len]);
    if (len != 0) std::memcpy(msg.get(), data + 1, len);
    for (const Codec c : {Codec::uper, Codec::oer})
        one(*w.in, w.ids[k], FUZZ_TYPES[k], c, len == 0 ? nullptr : msg.get(), len);
    return 0;
}
