// JER (JSON) of the v2x module's messages (tests/data/v2x/values.tab, type V2xMessage) through
// the generated code (asn1gen --jer-decode), beside the JSON library's own work on the same
// texts: reading a text into the C struct (parse, every rule and the check) against the
// library parsing it into its own document; printing the struct against the library writing
// its document out (dump). A third row shows the tree the reading rules build from the text
// (asn1::jer::parse alone) against the same parse by the library. All messages in turn.
#include <nlohmann/json.hpp>

#include <libasn1/asn1_jer_read.hpp>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "V2xMessages_jer.h"
#include "bench_support.h"
#include "common/vectors.hpp"

namespace {

struct Corpus {
    std::vector<std::unique_ptr<V2xMessages_V2xMessage>> values;
    std::vector<std::string> texts;
    std::vector<nlohmann::json> docs;
    std::size_t octets = 0;
};

const Corpus &corpus() {
    static const Corpus c = [] {
        Corpus k;
        for (const vectors::Row &r : vectors::load(LIBASN1_BENCH_V2X_VALUES, 2)) {
            if (r.type != "V2xMessage") continue;
            auto v = std::make_unique<V2xMessages_V2xMessage>();
            const std::vector<std::uint8_t> octets = vectors::unhex(r.cols[0]);
            if (V2xMessages_V2xMessage_decode_uper(v.get(), octets.data(), octets.size(), nullptr, nullptr) !=
                ASN1_ACCEPTED)
                continue;
            std::string text(V2xMessages_V2xMessage_print_jer(v.get(), nullptr, 0) + 1, '\0');
            V2xMessages_V2xMessage_print_jer(v.get(), text.data(), text.size());
            text.pop_back();
            k.octets += text.size();
            k.docs.push_back(nlohmann::json::parse(text));
            k.texts.push_back(std::move(text));
            k.values.push_back(std::move(v));
        }
        return k;
    }();
    return c;
}

void gen_parse(benchmark::State &st) {
    const Corpus &c = corpus();
    auto v = std::make_unique<V2xMessages_V2xMessage>();
    for (auto _ : st)
        for (const std::string &t : c.texts) {
            const ASN1_Refusal r = V2xMessages_V2xMessage_decode_jer(v.get(), t.data(), t.size(), nullptr);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(v.get());
        }
    bench::set_ns_per_unit(st, static_cast<double>(c.texts.size()));
}

void lib_parse(benchmark::State &st) {
    const Corpus &c = corpus();
    for (auto _ : st)
        for (const std::string &t : c.texts) {
            nlohmann::json d = nlohmann::json::parse(t, nullptr, false);
            benchmark::DoNotOptimize(d);
        }
    bench::set_ns_per_unit(st, static_cast<double>(c.texts.size()));
}

void tree_parse(benchmark::State &st) {
    const Corpus &c = corpus();
    for (auto _ : st)
        for (const std::string &t : c.texts) {
            asn1::jer::Node root;
            const ASN1_Refusal r = asn1::jer::parse(t.data(), t.size(), root, nullptr);
            benchmark::DoNotOptimize(r);
            benchmark::DoNotOptimize(root);
        }
    bench::set_ns_per_unit(st, static_cast<double>(c.texts.size()));
}

void gen_print(benchmark::State &st) {
    const Corpus &c = corpus();
    std::vector<char> out(1 << 16);
    for (auto _ : st)
        for (const auto &v : c.values) {
            const std::size_t n = V2xMessages_V2xMessage_print_jer(v.get(), out.data(), out.size());
            benchmark::DoNotOptimize(n);
            benchmark::DoNotOptimize(out.data());
        }
    bench::set_ns_per_unit(st, static_cast<double>(c.values.size()));
}

void lib_dump(benchmark::State &st) {
    const Corpus &c = corpus();
    for (auto _ : st)
        for (const nlohmann::json &d : c.docs) {
            std::string s = d.dump();
            benchmark::DoNotOptimize(s);
        }
    bench::set_ns_per_unit(st, static_cast<double>(c.docs.size()));
}

}  // namespace

void register_benchmarks() {
    bench::Row parse{"v2x JER read", "message"};
    parse.lib = "gen";
    parse.ref = "nlohmann";
    bench::register_pair(parse, gen_parse, lib_parse);
    bench::Row tree{"v2x JER tree", "message"};
    tree.lib = "rules";
    tree.ref = "nlohmann";
    bench::register_pair(tree, tree_parse, lib_parse);
    bench::Row print{"v2x JER print", "message"};
    print.lib = "gen";
    print.ref = "nlohmann";
    bench::register_pair(print, gen_print, lib_dump);
    const Corpus &c = corpus();
    char note[160];
    std::snprintf(note, sizeof note, "v2x JER: %zu messages, %zu octets of JSON in all (%.0f per message)",
                  c.texts.size(), c.octets, c.texts.empty() ? 0.0 : static_cast<double>(c.octets) / c.texts.size());
    bench::add_note(note);
}
