// The published ITS modules (tests/data/its) through generated code: every value of the set's
// table (drawn by Erlang, checked with asn1c) decodes from its UPER octets and encodes back to
// them; the JSON printed is Erlang's JER text (members in any order); OER carries the decoded
// value both ways; every cut of the octets is refused. Built twice: release 2 (ETSI-ITS-CDD,
// CAM-PDU-Descriptions, DENM-PDU-Description; values.tab) and, with ITS_RELEASE=1, release 1
// (ITS-Container, CAM-PDU-Descriptions, DENM-PDU-Descriptions; values_r1.tab).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CAM_PDU_Descriptions.h"
#include "common/vectors.hpp"
#include "its_jer.hpp"
#if ITS_RELEASE == 1
#  include "DENM_PDU_Descriptions.h"
#  include "ITS_Container.h"
// The path begins with a slash because it is joined to the data directory as one string literal.
#  define ITS_TABLE "/its/values_r1.tab"
// This macro puts in the underscore itself, while the one for DENM does not. That one is called
// with a leading underscore, as in ITS_DENM(_types), or with nothing, which leaves the bare module
// name for use as a namespace.
#  define ITS_CDD(x) ITS_Container_##x
#  define ITS_DENM(x) DENM_PDU_Descriptions##x
#else
#  include "DENM_PDU_Description.h"
#  include "ETSI_ITS_CDD.h"
// The same three macros with the names of release 2, so the tests below are written once for both
// builds.
#  define ITS_TABLE "/its/values.tab"
#  define ITS_CDD(x) ETSI_ITS_CDD_##x
#  define ITS_DENM(x) DENM_PDU_Description##x
#endif

namespace {

struct Row {
    std::string name, type, uper, jer;
};

std::vector<Row> read_tab() {
    std::vector<Row> rows;
    // Two columns are asked for after name and type: the UPER octets in hex and the JER text.
    for (const vectors::Row &r : vectors::load(LIBASN1_TEST_DATA_DIR ITS_TABLE, 2))
        rows.push_back({r.name, r.type, r.cols[0], r.cols[1]});
    return rows;
}

using vectors::jer;
using vectors::Slot;
using vectors::unhex;

// The tables are searched in the order CAM, DENM, common module, and the first match wins. The
// result points into the generated tables; a name found in none gives null, which callers check
// before use.
const ASN1_TypeEntry *find_type(const std::string &name) {
    const struct {
        const ASN1_TypeEntry *types;
        std::size_t count;
    } modules[] = {{CAM_PDU_Descriptions_types, CAM_PDU_Descriptions_type_count},
                   {ITS_DENM(_types), ITS_DENM(_type_count)},
                   {ITS_CDD(types), ITS_CDD(type_count)}};
    for (const auto &m : modules)
        for (std::size_t i = 0; i < m.count; ++i)
            if (name == m.types[i].name) return &m.types[i];
    return nullptr;
}

TEST(GeneratedIts, EveryPeerValueBothWays) {
    const std::vector<Row> rows = read_tab();
    // Without rows the loop would check nothing and the test would still pass.
    ASSERT_FALSE(rows.empty());
    std::size_t with_jer = 0;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name + " (" + r.type + ")");
        const ASN1_TypeEntry *found = find_type(r.type);
        ASSERT_NE(found, nullptr);
        const ASN1_TypeEntry &t = *found;
        const std::vector<std::uint8_t> octets = unhex(r.uper);
        Slot got(t.size);
        std::size_t used = 0;
        ASN1_Error err;
        ASSERT_EQ(t.decode_uper(got.get(), octets.data(), octets.size(), &used, &err), ASN1_ACCEPTED)
            << err.path << ": " << err.text;
        // The decoder must use all the octets; a value that ends early would otherwise go
        // unnoticed.
        EXPECT_EQ(used, octets.size());
        EXPECT_EQ(t.check(got.get(), &err), ASN1_ACCEPTED) << err.path << ": " << err.text;
        // The spare 16 octets let an encoding that is too long be written and compared, instead of
        // failing for lack of room.
        std::vector<std::uint8_t> out(octets.size() + 16);
        std::size_t len = 0;
        ASSERT_EQ(t.encode_uper(got.get(), out.data(), out.size(), &len, &err), ASN1_ACCEPTED) << err.path;
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(len)), octets);

        // A dash marks a row without JER text. The others are counted for the check at the end.
        if (r.jer != "-") {
            ++with_jer;
            const std::string erlang = its_jer::comparable(r.jer);
            // Two texts that both came out empty would compare as equal, so an empty one stops the
            // test here.
            ASSERT_FALSE(erlang.empty()) << r.jer;
            EXPECT_EQ(its_jer::comparable(jer(t, got.get())), erlang);
        }

        // OER works in whole octets and can be longer than UPER, hence the larger buffer.
        std::vector<std::uint8_t> oer(octets.size() * 4 + 64);
        std::size_t olen = 0;
        ASSERT_EQ(t.encode_oer(got.get(), oer.data(), oer.size(), &olen, &err), ASN1_ACCEPTED) << err.path;
        Slot back(t.size);
        ASSERT_EQ(t.decode_oer(back.get(), oer.data(), olen, &used, &err), ASN1_ACCEPTED) << err.path;
        EXPECT_EQ(used, olen);
        EXPECT_TRUE(t.equal(back.get(), got.get()));

        Slot cut(t.size);
        // n runs from 0 to one less than the full length, so every proper prefix is tried and the
        // whole encoding is not. The same is done for the OER octets.
        for (std::size_t n = 0; n < octets.size(); ++n)
            EXPECT_NE(t.decode_uper(cut.get(), octets.data(), n, &used, nullptr), ASN1_ACCEPTED) << n;
        for (std::size_t n = 0; n < olen; ++n)
            EXPECT_NE(t.decode_oer(cut.get(), oer.data(), n, &used, nullptr), ASN1_ACCEPTED) << n;
    }
    // More than half of the rows must have been compared as JSON, so a table full of dashes can't
    // pass.
    EXPECT_GT(with_jer, rows.size() / 2);
}

#if ITS_RELEASE != 1
// Where the peers part, generated code reads the encodings X.691 gives and writes them again.
TEST(GeneratedIts, ReadingsThePeersDisagreeOn) {
    // Each reading gives its encoding as bits and the expected value as JER. Both JSON texts go
    // through comparable(), so the order of members makes no difference.
    for (const its_jer::Reading &r : its_jer::kReadings) {
        SCOPED_TRACE(r.what);
        const ASN1_TypeEntry *t = find_type(r.type);
        ASSERT_NE(t, nullptr) << r.type;
        const std::vector<std::uint8_t> octets = its_jer::octets_of(r.bits);
        Slot got(t->size);
        std::size_t used = 0;
        ASN1_Error err;
        ASSERT_EQ(t->decode_uper(got.get(), octets.data(), octets.size(), &used, &err), ASN1_ACCEPTED)
            << err.path << ": " << err.text;
        EXPECT_EQ(used, octets.size());
        EXPECT_EQ(its_jer::comparable(jer(*t, got.get())), its_jer::comparable(r.jer));
        std::vector<std::uint8_t> out(octets.size() + 8);
        std::size_t len = 0;
        ASSERT_EQ(t->encode_uper(got.get(), out.data(), out.size(), &len, &err), ASN1_ACCEPTED) << err.path;
        // The buffer is cut to the octets written, so the comparison covers the length too.
        out.resize(len);
        EXPECT_EQ(out, octets);
    }
}
#endif

// The C++ overloads of the message types give the C functions' octets.
TEST(GeneratedIts, CppOverloadsOfTheMessages) {
    int cams = 0, denms = 0;
    // The table holds other types as well; those rows are skipped, and the counters show at the
    // end that both messages did occur.
    for (const Row &r : read_tab()) {
        SCOPED_TRACE(r.name);
        const std::vector<std::uint8_t> octets = unhex(r.uper);
        std::vector<std::uint8_t> out(octets.size() + 8);
        std::size_t used = 0, len = 0;
        if (r.type == "CAM") {
            auto m = std::make_unique<CAM_PDU_Descriptions_CAM>();
            ASSERT_EQ(CAM_PDU_Descriptions::decode_uper(*m, std::span<const std::uint8_t>(octets), &used),
                      ASN1_ACCEPTED);
            // The overload takes the length by reference, where the C function takes a pointer,
            // and gets the buffer's room from the span.
            ASSERT_EQ(CAM_PDU_Descriptions::encode_uper(*m, std::span<std::uint8_t>(out), len), ASN1_ACCEPTED);
            ++cams;
        } else if (r.type == "DENM") {
            auto m = std::make_unique<ITS_DENM(_DENM)>();
            // With an empty argument the macro is just the module name, here the namespace of the
            // overloads.
            ASSERT_EQ(ITS_DENM()::decode_uper(*m, std::span<const std::uint8_t>(octets), &used), ASN1_ACCEPTED);
            ASSERT_EQ(ITS_DENM()::encode_uper(*m, std::span<std::uint8_t>(out), len), ASN1_ACCEPTED);
            ++denms;
        } else {
            continue;
        }
        out.resize(len);
        EXPECT_EQ(out, octets);
    }
    EXPECT_GT(cams, 0);
    EXPECT_GT(denms, 0);
}

}  // namespace
