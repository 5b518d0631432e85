// Entry point of the benchmark programs: runs the registered benchmarks with the usual
// console output, then prints one table row per comparison from the medians (or the single
// run when there are no repetitions): ns of the two variants, their ratio and the target.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"

namespace bench {

namespace {

std::vector<Row> &rows() {
    static std::vector<Row> r;
    return r;
}

std::vector<std::string> &notes() {
    static std::vector<std::string> n;
    return n;
}

class TableReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred) continue;
            const bool aggregate = run.run_type == Run::RT_Aggregate;
            if (aggregate ? run.aggregate_name != "median" : run.repetitions > 1) continue;
            const auto it = run.counters.find("ns");
            if (it != run.counters.end()) ns_[run.run_name.function_name] = it->second.value * 1e9;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%-34s %-10s %10s %10s %8s %8s  %s\n", "workload", "unit", "lib ns", "ref ns", "ratio", "target",
                    "");
        for (const Row &row : rows()) {
            const double lib = lookup(row.name + "/" + row.lib), ref = lookup(row.name + "/" + row.ref);
            if (lib <= 0 || ref <= 0) continue;  // filtered out or failed
            const double ratio = lib / ref;
            char target[16] = "-";
            const char *verdict = "";
            if (row.max_ratio > 0) {
                std::snprintf(target, sizeof target, "<=%.2f", row.max_ratio);
                verdict = ratio <= row.max_ratio ? "met" : "NOT met";
            } else if (row.min_ratio > 0) {
                std::snprintf(target, sizeof target, ">=%.2f", row.min_ratio);
                verdict = ratio >= row.min_ratio ? "met" : "NOT met";
            }
            // The usual lib/ref pair shows the workload alone; other pairs name their variants.
            const std::string label =
                row.lib == "lib" && row.ref == "ref" ? row.name : row.name + " " + row.lib + "/" + row.ref;
            std::printf("%-34s %-10s %10.2f %10.2f %7.2fx %8s  %s", label.c_str(), row.unit.c_str(), lib, ref, ratio,
                        target, verdict);
            if (row.bytes_per_unit > 0)
                std::printf("  (lib %.2f GB/s, ref %.2f GB/s)", row.bytes_per_unit / lib, row.bytes_per_unit / ref);
            std::printf("\n");
            if (row.quoted_ns > 0) {
                // The quoted figure is not measured here; the row only places the library
                // against it. Target: at least quoted_min_speedup times faster.
                const double q = lib / row.quoted_ns, limit = 1.0 / row.quoted_min_speedup;
                std::snprintf(target, sizeof target, "<=%.2f", limit);
                std::printf("%-34s %-10s %10.2f %10.2f %7.2fx %8s  %s\n", (row.name + " vs quoted").c_str(),
                            row.unit.c_str(), lib, row.quoted_ns, q, target, q <= limit ? "met" : "NOT met");
            }
        }
        if (!notes().empty()) std::printf("\n");
        for (const std::string &line : notes()) std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    double lookup(const std::string &name) const {
        const auto it = ns_.find(name);
        return it == ns_.end() ? 0 : it->second;
    }

    std::map<std::string, double> ns_;
};

}  // namespace

void add_row(const Row &row) { rows().push_back(row); }
void add_note(const std::string &line) { notes().push_back(line); }

}  // namespace bench

// Each program defines this to register its benchmarks (bench_*.cpp).
void register_benchmarks();

int main(int argc, char **argv) {
    register_benchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    bench::TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
