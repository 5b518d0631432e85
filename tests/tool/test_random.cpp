// test_random.cpp - asn1interp::Random and `asn1tool random`: a seed gives the same values on
// every platform, the values reach the edges of their constraints, and the program's lines
// are those values (its UPER lines converted back give its JER lines).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "frontend.hpp"
#include "interp.hpp"
#include "random.hpp"

namespace {

using asn1interp::Interp;
using asn1interp::Value;

// Members are built in the order declared and destroyed in reverse, so model exists before the
// interpreter made from it and is still there when the interpreter goes.
struct Loaded {
    asn1gen::Model model;
    std::unique_ptr<Interp> in;
    Loaded() {
        std::vector<asn1gen::Diagnostic> diags;
        // EXPECT and not ASSERT, since ASSERT returns from the function and a constructor cannot
        // do that: a schema that fails to load is recorded as a failure and construction goes on.
        EXPECT_TRUE(asn1gen::load_files({LIBASN1_TEST_DATA_DIR "/x691/types.asn"}, model, diags));
        in = std::make_unique<Interp>(model);
    }
    asn1gen::TypeId type(const char *t) const { return in->find(t); }
};

TEST(RandomValues, SeededAndReproducible) {
    const Loaded x;
    const Interp &in = *x.in;
    for (const char *type : {"Ints", "Strings", "Lists", "ExtV2", "ChBig", "Bits", "Uni"}) {
        const asn1gen::TypeId t = x.type(type);
        // a and b share a seed and c has another. All three draw one value a turn, so the i-th
        // values of the three streams are what is compared.
        asn1interp::Random a(in, 42), b(in, 42), c(in, 43);
        std::size_t same_as_other_seed = 0;
        for (int i = 0; i < 50; ++i) {
            const Value va = a.value(t), vb = b.value(t), vc = c.value(t);
            EXPECT_TRUE(in.equal(t, va, vb)) << type;
            same_as_other_seed += in.equal(t, va, vc) ? 1 : 0;
        }
        // Two seeds may give equal values by chance where a type has few values, so up to 9
        // matches in the 50 draws are let through.
        EXPECT_LT(same_as_other_seed, 10u) << type;
    }
    // the generator's numbers depend on its own arithmetic only (xoshiro256** seeded by
    // splitmix64, worked out apart from this code): the same on every platform
    asn1interp::Random r(in, 1);
    // The elements of a braced list are evaluated from left to right, so first[0] is the first
    // draw; as arguments of one function call the order would not be fixed.
    const std::uint64_t first[] = {r.next(), r.next(), r.next()};
    EXPECT_EQ(first[0], 0xb3f2af6d0fc710c5u);
    EXPECT_EQ(first[1], 0x853b559647364ceau);
    EXPECT_EQ(first[2], 0x92f89756082a4514u);
}

// Over many values every edge is reached: both bounds of a range, values outside an
// extensible range, sizes outside an extensible SIZE and an empty list, extension additions
// present and absent, extension alternatives; and every value passes the check.
TEST(RandomValues, ReachTheEdges) {
    const Loaded x;
    const Interp &in = *x.in;
    // The fixed seed makes the 400 rounds the same in each run, so an edge is either reached every
    // time or missed every time.
    asn1interp::Random rnd(in, 5);
    const asn1gen::TypeId ints = x.type("Ints"), ext = x.type("IntExt"), lists = x.type("Lists"), v2 = x.type("ExtV2"),
                          ch = x.type("ChExt"), semi = x.type("SemiNeg");
    // Each flag is set once its case has been seen and stays set; they are looked at only after
    // the loop.
    bool s8_low = false, s8_high = false, small_out = false, ext_list_out = false, unc_empty = false, v2_ext = false,
         v2_plain = false, ch_ext = false, semi_low = false, semi_far = false;
    for (int i = 0; i < 400; ++i) {
        const Value a = rnd.value(ints);
        s8_low = s8_low || a.items[2].integer == -128;
        s8_high = s8_high || a.items[2].integer == 127;
        const Value b = rnd.value(ext);
        small_out = small_out || b.items[0].integer > 7 || b.items[0].integer < 0;
        const Value l = rnd.value(lists);
        // A list of 1 or 2 elements does not count; one of 3, or an empty one, does.
        ext_list_out = ext_list_out || l.items[2].items.size() > 2 || l.items[2].items.empty();
        unc_empty = unc_empty || l.items[3].items.empty();
        const Value e = rnd.value(v2);
        bool any = false;
        // Components 0 and 1 do not count as additions. One present component from index 2 on
        // makes this an extended value, none makes it a plain one, and the matching flag is set
        // below.
        for (std::size_t k = 2; k < e.present.size(); ++k) any = any || e.present[k];
        (any ? v2_ext : v2_plain) = true;
        const Value c = rnd.value(ch);
        ch_ext = ch_ext || c.index >= 2;
        const Value s = rnd.value(semi);
        semi_low = semi_low || s.integer == -5;
        // The cast comes before the shift, so the shift is done in the wide type: 1 << 40 does not
        // fit a 32-bit int.
        semi_far = semi_far || s.integer > (static_cast<asn1gen::Int>(1) << 40);
        // The first element spells out std::pair because the list's type is deduced from it; the
        // other braces then convert to it. Pointers keep the values from being copied into the
        // list.
        for (const auto &[t, v] : {std::pair{ints, &a}, {ext, &b}, {lists, &l}, {v2, &e}, {ch, &c}, {semi, &s}}) {
            ASN1_Error err;
            EXPECT_EQ(in.check(t, *v, &err), ASN1_ACCEPTED) << in.jer(t, *v);
        }
    }
    EXPECT_TRUE(s8_low && s8_high);
    EXPECT_TRUE(small_out);
    EXPECT_TRUE(ext_list_out);
    EXPECT_TRUE(unc_empty);
    EXPECT_TRUE(v2_ext && v2_plain);
    EXPECT_TRUE(ch_ext);
    EXPECT_TRUE(semi_low && semi_far);
}

// ---- asn1tool random ----

struct Outcome {
    // The program's exit code, or -1 if it did not exit by itself, for instance when a signal
    // ended it.
    int status;
    std::string out, err;
};

// Gives the octets as they stand, and an empty string for a file that cannot be opened.
std::string slurp(const std::filesystem::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shell splits args, so a path with a space would need quotes. The directory belongs to this
// process and is made and removed by each call, so calls must follow one another.
Outcome run(const std::string &args) {
    const auto dir = std::filesystem::temp_directory_path() / ("asn1tool_random_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto out = dir / "out", err = dir / "err";
    const std::string cmd =
        std::string(ASN1TOOL_PROGRAM) + " " + args + " </dev/null >" + out.string() + " 2>" + err.string();
    const int rc = std::system(cmd.c_str());
    // Both files are read while the initializer is evaluated, which has to come before remove_all.
    Outcome o{WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, slurp(out), slurp(err)};
    std::filesystem::remove_all(dir);
    return o;
}

// A newline at the end adds no empty last line, so 20 lines of output count as 20; a blank line in
// between is kept as an empty string.
std::vector<std::string> lines(const std::string &s) {
    std::vector<std::string> v;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

TEST(AsnToolRandom, LinesAreTheSeedsValues) {
    const std::string m = "--schema " LIBASN1_TEST_DATA_DIR "/v2x/V2xMessages.asn --type V2xMessage ";
    // The reference for the rest of the test: the default output, which must equal that of --to
    // jer.
    const Outcome jer = run("random " + m + "--seed 9 --count 20");
    ASSERT_EQ(jer.status, 0) << jer.err;
    EXPECT_EQ(lines(jer.out).size(), 20u);
    EXPECT_EQ(run("random " + m + "--seed 9 --count 20 --to jer").out, jer.out);
    EXPECT_NE(run("random " + m + "--seed 10 --count 20").out, jer.out);
    for (const char *codec : {"uper", "oer"}) {
        const Outcome hex = run("random " + m + "--seed 9 --count 20 --to " + codec);
        ASSERT_EQ(hex.status, 0) << hex.err;
        std::string all;
        // Each hex line becomes one more argument of the convert command, in the same order, so
        // the converted text can be compared with the JER output as a whole.
        for (const std::string &l : lines(hex.out)) all += " " + l;
        const Outcome back = run("convert " + m + "--from " + codec + " --to jer" + all);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, jer.out) << codec;
    }
    struct Case {
        std::string args, err;
    };
    const Case refused[] = {
        {"random --type V2xMessage", "no --schema"},
        {"random --schema " LIBASN1_TEST_DATA_DIR "/v2x/V2xMessages.asn", "no --type"},
        {"random " + m + "--seed x", "--seed takes"},
        {"random " + m + "--to xer", "--to takes"},
        {"random --schema " LIBASN1_TEST_DATA_DIR "/v2x/V2xMessages.asn --type Nope", "no type 'Nope'"},
    };
    for (const Case &c : refused) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.status, 2) << c.args;
        EXPECT_NE(o.err.find(c.err), std::string::npos) << c.args << ": " << o.err;
    }
}

}  // namespace
