// test_crosscheck.cpp - the interpreter against the code asn1gen generates from the same
// schema, on every assigned type of the x691, interop and v2x modules. Messages come from the
// peer value tables and from random values (asn1interp::Random); each message, and every
// truncation and bit flip of it, goes through both decoders. They must agree: the same
// verdict (reason and component path of a refusal), the same octets taken, and on acceptance
// the same check verdict, the same UPER and OER octets from both encoders (or the same
// refusal), the same JER text, and each side decodes the other's octets to its own value.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "Interop.h"
#include "V2xMessages.h"
#include "X691Vectors.h"
#include "frontend.hpp"
#include "interp.hpp"
#include "random.hpp"
#include "tables.hpp"

namespace {

using asn1interp::Codec;
using asn1interp::Interp;
using asn1interp::Value;
using Octets = std::vector<std::uint8_t>;

struct Module {
    const char *name;  // the ASN.1 module
    std::vector<const char *> schemas;
    const ASN1_TypeEntry *types;
    std::size_t count;
    const char *table;  // values.tab under tests/data
    bool oer_column;    // the table has OER octets after the UPER ones
    // (writer, reader): later and earlier versions of one type, so that a reader meets
    // additions it does not know
    std::vector<std::pair<const char *, const char *>> versions;
};

const std::vector<Module> &modules() {
    static const std::vector<Module> m = {
        {"X691Vectors",
         {"x691/types.asn"},
         X691Vectors_types,
         X691Vectors_type_count,
         "x691/values.tab",
         true,
         {{"ExtV2", "ExtV1"}, {"ExtV1", "ExtV2"}, {"ExtMany", "Ext64"}, {"ExtMany", "Ext65"}, {"Ext65", "Ext64"}}},
        {"Interop", {"interop/types.asn"}, Interop_types, Interop_type_count, "interop/values.tab", true, {}},
        {"V2xMessages",
         {"v2x/V2xMessages.asn"},
         V2xMessages_types,
         V2xMessages_type_count,
         "v2x/values.tab",
         false,
         {}},
    };
    return m;
}

// A value of generated code, in storage of its type's size (taken from a pool: some types
// hold strings of 70000 units, and fresh storage for every message costs more than the rest).
struct Store {
    using Words = std::vector<std::max_align_t>;
    explicit Store(const ASN1_TypeEntry &g) {
        if (!pool().empty()) {
            words = std::move(pool().back());
            pool().pop_back();
        }
        words.resize(g.size / sizeof(std::max_align_t) + 1);
        g.init(get());
    }
    ~Store() { pool().push_back(std::move(words)); }
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;
    void *get() { return words.data(); }
    static std::vector<Words> &pool() {
        static std::vector<Words> p;
        return p;
    }
    Words words;
};

std::string jer(const ASN1_TypeEntry &g, const void *v) {
    std::string s(g.print_jer(v, nullptr, 0) + 1, '\0');
    g.print_jer(v, s.data(), s.size());
    s.pop_back();
    return s;
}

std::string text(const ASN1_Error &e) {
    char m[320];
    return asn1_error_format(&e, m, sizeof m);
}

const char *name(Codec c) { return c == Codec::uper ? "UPER" : "OER"; }

ASN1_Refusal gen_decode(const ASN1_TypeEntry &g, Codec c, void *v, const Octets &x, std::size_t *used,
                        ASN1_Error *err) {
    // the message in a buffer of its own size, so that a read past it is seen
    std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[x.empty() ? 1 : x.size()]);
    if (!x.empty()) std::memcpy(buf.get(), x.data(), x.size());
    return (c == Codec::uper ? g.decode_uper : g.decode_oer)(v, x.empty() ? nullptr : buf.get(), x.size(), used, err);
}

ASN1_Refusal gen_encode(const ASN1_TypeEntry &g, Codec c, const void *v, Octets &out, ASN1_Error *err) {
    for (std::size_t size = 1024;; size *= 8) {
        out.assign(size, 0);
        std::size_t len = 0;
        const ASN1_Refusal r = (c == Codec::uper ? g.encode_uper : g.encode_oer)(v, out.data(), size, &len, err);
        if (r == ASN1_OUT_OF_ROOM && size < (std::size_t{1} << 26)) continue;
        out.resize(r == ASN1_ACCEPTED ? len : 0);
        return r;
    }
}

// The two sides of one module: the model interpreted and the generated table.
struct Side {
    const Module &m;
    asn1gen::Model model;
    std::unique_ptr<Interp> in;

    explicit Side(const Module &mod) : m(mod) {
        std::vector<std::string> files;
        for (const char *s : m.schemas) files.push_back(std::string(LIBASN1_TEST_DATA_DIR "/") + s);
        std::vector<asn1gen::Diagnostic> diags;
        EXPECT_TRUE(asn1gen::load_files(files, model, diags));
        in = std::make_unique<Interp>(model);
    }
    asn1gen::TypeId type(const char *t) const { return in->find(std::string(m.name) + "." + t); }
    const ASN1_TypeEntry *entry(const std::string &t) const {
        for (std::size_t i = 0; i < m.count; ++i)
            if (t == m.types[i].name) return &m.types[i];
        return nullptr;
    }
};

// One message of type `t` (`g` in generated code) through both sides. `exact`: the message
// comes from a valid value (no excuse for the generated code's fixed capacities). Returns
// whether both accepted it.
bool agree(const Interp &in, asn1gen::TypeId t, const ASN1_TypeEntry &g, Codec c, const Octets &x, bool exact,
           const std::string &what) {
    Value v;
    Store s(g);
    ASN1_Error ei, eg;
    asn1_error_clear(&ei);
    asn1_error_clear(&eg);
    std::size_t ui = 0, ug = 0;
    const ASN1_Refusal ri = in.decode(c, t, x.empty() ? nullptr : x.data(), x.size(), v, &ui, &ei);
    const ASN1_Refusal rg = gen_decode(g, c, s.get(), x, &ug, &eg);
    const std::string at = what.substr(0, 200) + " " + name(c) + " " + tables::hex(x).substr(0, 4000);
    // Generated storage has fixed capacities (a count, a string, the unknown extensions'
    // record): a length above one is refused where the interpreter reads on, to a refusal
    // further on or to the end. Such a refusal is a constraint with no value in its text.
    const bool capacity = (rg == ASN1_CONSTRAINT && (std::strcmp(eg.text, "value outside its constraint") == 0 ||
                                                     std::strstr(eg.text, "at most") != nullptr));
    if (!exact && capacity && (ri == ASN1_ACCEPTED || ei.bit >= eg.bit) &&
        (ri != rg || std::strcmp(ei.path, eg.path) != 0))
        return false;
    EXPECT_EQ(ri, rg) << text(ei) << " / generated " << text(eg) << "\n  " << at;
    if (ri != rg) return false;
    if (ri != ASN1_ACCEPTED) {
        EXPECT_STREQ(ei.path, eg.path) << at << ": " << text(ei) << " / generated " << text(eg);
        return false;
    }
    EXPECT_EQ(ui, ug) << at;
    ASN1_Error ci, cg;
    asn1_error_clear(&ci);
    asn1_error_clear(&cg);
    const ASN1_Refusal ki = in.check(t, v, &ci), kg = g.check(s.get(), &cg);
    EXPECT_EQ(ki, kg) << at << ": check " << text(ci) << " / generated " << text(cg);
    EXPECT_STREQ(ci.path, cg.path) << at;
    EXPECT_EQ(in.jer(t, v), jer(g, s.get())) << at;
    for (const Codec c2 : {Codec::uper, Codec::oer}) {
        Octets mine, theirs;
        const ASN1_Refusal wi = in.encode(c2, t, v, mine, &ei);
        const ASN1_Refusal wg = gen_encode(g, c2, s.get(), theirs, &eg);
        EXPECT_EQ(wi, wg) << at << " to " << name(c2) << ": " << text(ei) << " / generated " << text(eg);
        if (wi != ASN1_ACCEPTED || wg != ASN1_ACCEPTED) continue;
        EXPECT_EQ(tables::hex(mine), tables::hex(theirs)) << at << " to " << name(c2);
        // each side reads the other's octets back to the value it holds
        Value back;
        Store s2(g);
        std::size_t used = 0;
        EXPECT_EQ(in.decode(c2, t, theirs.data(), theirs.size(), back, &used, &ei), ASN1_ACCEPTED)
            << at << " to " << name(c2) << ": " << text(ei);
        EXPECT_EQ(gen_decode(g, c2, s2.get(), mine, &used, &eg), ASN1_ACCEPTED)
            << at << " to " << name(c2) << ": " << text(eg);
        // (a value read from altered octets may not survive the other codec: an empty open
        // type, which UPER writes as one zero octet)
        if (c2 != c && !exact) continue;
        EXPECT_TRUE(in.equal(t, back, v)) << at << " to " << name(c2);
        EXPECT_TRUE(g.equal(s2.get(), s.get())) << at << " to " << name(c2);
    }
    return true;
}

// Truncations and bit flips of a message: both sides give the same verdict.
void perturb(const Interp &in, asn1gen::TypeId t, const ASN1_TypeEntry &g, Codec c, const Octets &x,
             asn1interp::Random &rnd, const std::string &what) {
    std::vector<std::size_t> cuts = {0, x.size() / 2};
    if (x.size() >= 1) cuts.push_back(x.size() - 1);
    if (x.size() >= 2) cuts.push_back(x.size() - 2);
    for (const std::size_t k : cuts) {
        const Octets cut(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(k));
        agree(in, t, g, c, cut, false, what + " cut to " + std::to_string(k));
    }
    if (x.empty()) return;
    for (int i = 0; i < 6; ++i) {
        Octets y = x;
        const std::uint64_t bit = rnd.below(std::min<std::uint64_t>(8 * y.size(), 8 * 64));
        y[bit / 8] = static_cast<std::uint8_t>(y[bit / 8] ^ (0x80u >> (bit % 8)));
        if (i >= 3) y[rnd.below(y.size())] ^= static_cast<std::uint8_t>(rnd.next() | 1);
        agree(in, t, g, c, y, false, what + " flipped");
    }
}

// Failures of the running test so far (a type stops after a few, not after every value).
int failures() {
    const testing::TestResult *r = testing::UnitTest::GetInstance()->current_test_info()->result();
    int n = 0;
    for (int i = 0; i < r->total_part_count(); ++i) n += r->GetTestPartResult(i).failed() ? 1 : 0;
    return n;
}

class CrossCheck : public testing::TestWithParam<std::size_t> {};

std::string module_name(const testing::TestParamInfo<std::size_t> &i) { return modules()[i.param].name; }

// (a) every vector of the module's table, as it is and altered
TEST_P(CrossCheck, Vectors) {
    const Side side(modules()[GetParam()]);
    const Interp &in = *side.in;
    asn1interp::Random rnd(in, 7);
    const auto rows = tables::load(std::string(LIBASN1_TEST_DATA_DIR "/") + side.m.table, side.m.oer_column ? 3 : 2);
    ASSERT_FALSE(rows.empty());
    std::size_t checked = 0;
    for (const tables::Row &r : rows) {
        const asn1gen::TypeId t = side.type(r.type.c_str());
        const ASN1_TypeEntry *g = side.entry(r.type);
        ASSERT_NE(t, asn1gen::kNoType) << r.type;
        ASSERT_NE(g, nullptr) << r.type;
        for (const Codec c : {Codec::uper, Codec::oer}) {
            if (c == Codec::oer && !side.m.oer_column) continue;
            std::string h = r.cols[c == Codec::uper ? 0 : 1];
            if (h == "-") continue;
            if (h == "empty") h.clear();
            const Octets x = tables::unhex(h);
            agree(in, t, *g, c, x, true, r.name);
            perturb(in, t, *g, c, x, rnd, r.name);
            ++checked;
        }
    }
    EXPECT_GT(checked, rows.size() / 2);
}

// (b) random values of every assigned type: valid, encoded alike by both sides, and read
// alike when cut or altered; and the messages of a later version read by an earlier one.
TEST_P(CrossCheck, RandomValues) {
    const Side side(modules()[GetParam()]);
    const Interp &in = *side.in;
    for (std::size_t k = 0; k < side.m.count; ++k) {
        const ASN1_TypeEntry &g = side.m.types[k];
        const asn1gen::TypeId t = side.type(g.name);
        ASSERT_NE(t, asn1gen::kNoType) << g.name;
        asn1interp::Random rnd(in, 1000 + k);
        const int before = failures();
        for (int i = 0; i < 300 && failures() < before + 5; ++i) {
            const Value v = rnd.value(t);
            const std::string what = std::string(g.name) + " #" + std::to_string(i) + " " + in.jer(t, v);
            ASN1_Error err;
            ASSERT_EQ(in.check(t, v, &err), ASN1_ACCEPTED) << what << ": " << text(err);
            std::size_t size = 0;
            for (const Codec c : {Codec::uper, Codec::oer}) {
                Octets x;
                ASSERT_EQ(in.encode(c, t, v, x, &err), ASN1_ACCEPTED) << what << " " << name(c) << ": " << text(err);
                size = x.size();
                Value back;
                std::size_t used = 0;
                EXPECT_EQ(in.decode(c, t, x.data(), x.size(), back, &used, &err), ASN1_ACCEPTED) << what;
                EXPECT_TRUE(in.equal(t, back, v)) << what << " " << name(c) << " " << tables::hex(x);
                EXPECT_TRUE(agree(in, t, g, c, x, true, what)) << what;
                perturb(in, t, g, c, x, rnd, what);
            }
            // a large value counts as several (its perturbations cost the most)
            i += static_cast<int>(std::min<std::size_t>(size / 256, 30));
        }
    }
    for (const auto &[writer, reader] : side.m.versions) {
        const asn1gen::TypeId tw = side.type(writer), tr = side.type(reader);
        const ASN1_TypeEntry *gr = side.entry(reader);
        ASSERT_NE(gr, nullptr);
        asn1interp::Random rnd(in, 99);
        for (int i = 0; i < 300; ++i) {
            const Value v = rnd.value(tw);
            for (const Codec c : {Codec::uper, Codec::oer}) {
                Octets x;
                ASN1_Error err;
                ASSERT_EQ(in.encode(c, tw, v, x, &err), ASN1_ACCEPTED) << text(err);
                const std::string what = std::string(writer) + " read as " + reader;
                agree(in, tr, *gr, c, x, true, what);
                perturb(in, tr, *gr, c, x, rnd, what);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, CrossCheck, testing::Range<std::size_t>(0, 3), module_name);

// Lengths past the interpreter's first room (4096 units) and past the message: an open type
// and an unknown addition of 5000 octets are read back in both codecs, and the same message
// cut short is truncated input, not a constraint. The generated code (capacity 256 for the open
// type, 2048 for unknown extensions) refuses the whole message in both codecs the same way, as
// a value above its capacity, not as truncated input.
TEST(CrossCheckInterp, LongOpenTypesAndAdditions) {
    const Side v2x(modules()[2]), x691(modules()[0]);
    const asn1gen::TypeId reg = v2x.type("RegionalExtension_Reg_PathPoint");
    Value open;
    open.items.resize(2);
    open.present.assign(2, true);
    open.items[0].integer = 1;
    open.items[1].octets.assign(5000, 0x5a);
    const asn1gen::TypeId v2 = x691.type("ExtV2"), v1 = x691.type("ExtV1");
    Value later;
    later.items.resize(x691.in->slots(v2).size());
    later.present.assign(later.items.size(), false);
    later.present[0] = true;  // a
    later.present[4] = true;  // e, an addition ExtV1 does not know
    later.items[4].chars.assign(5000, 'q');
    const struct {
        const Side &side;
        asn1gen::TypeId write, read;
        const Value &v;
    } cases[] = {{v2x, reg, reg, open}, {x691, v2, v1, later}};
    for (const auto &k : cases) {
        const Interp &in = *k.side.in;
        for (const Codec c : {Codec::uper, Codec::oer}) {
            Octets x;
            ASN1_Error err;
            ASSERT_EQ(in.encode(c, k.write, k.v, x, &err), ASN1_ACCEPTED) << text(err);
            Value back;
            std::size_t used = 0;
            EXPECT_EQ(in.decode(c, k.read, x.data(), x.size(), back, &used, &err), ASN1_ACCEPTED)
                << name(c) << ": " << text(err);
            EXPECT_EQ(used, x.size()) << name(c);
            const ASN1_TypeEntry *g = k.side.entry(k.read == reg ? "RegionalExtension_Reg_PathPoint" : "ExtV1");
            ASSERT_NE(g, nullptr);
            Store s(*g);
            ASN1_Error eg;
            asn1_error_clear(&eg);
            EXPECT_EQ(gen_decode(*g, c, s.get(), x, &used, &eg), ASN1_CONSTRAINT) << name(c) << ": " << text(eg);
            Octets again;
            EXPECT_EQ(in.encode(c, k.read, back, again, &err), ASN1_ACCEPTED) << name(c);
            EXPECT_EQ(tables::hex(again), tables::hex(x)) << name(c);
            x.resize(x.size() - 100);
            EXPECT_EQ(in.decode(c, k.read, x.data(), x.size(), back, &used, &err), ASN1_OUT_OF_ROOM)
                << name(c) << ": " << text(err);
        }
    }
}

}  // namespace
