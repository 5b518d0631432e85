#!/bin/sh
# Builds the benchmarks with -O2 (Release) and prints the table of all programs: workload,
# library ns, reference ns, ratio, target (see bench/README.md); then, with the generated
# code's program, the code sizes of bench/code_size.sh.
#
#   bench/run.sh [build-dir] [benchmark options...]
#
# BENCH_REPS (default 7) sets the repetitions whose median makes the table, BENCH_MIN_TIME
# (default 0.2) the seconds each repetition runs at least; BENCH_CPU (default 2) the CPU
# the runs are pinned to with taskset (empty: no pinning). The full
# console output of each program is kept in <build-dir>/bench/<program>.txt.
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
[ $# -gt 0 ] && shift

cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DLIBASN1_BUILD_BENCH=ON -DLIBASN1_BUILD_TESTS=OFF -DLIBASN1_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --target asn1_bench_uper asn1_bench_oer asn1_bench_messages asn1_bench_schema asn1_bench_uper_x691
# The generated code's program exists when the schema compiler and the v2x module are there.
programs="uper oer messages schema uper_x691"
if cmake --build "$build" --target help 2>/dev/null | grep -q 'asn1_bench_generated'; then
    cmake --build "$build" --target asn1_bench_generated
    programs="$programs generated"
fi

pin=
cpu=${BENCH_CPU-2}
if [ -n "$cpu" ] && command -v taskset >/dev/null 2>&1; then pin="taskset -c $cpu"; fi

first=1
for prog in $programs; do
    out=$build/bench/$prog.txt
    $pin "$build/bench/asn1_bench_$prog" --benchmark_repetitions="${BENCH_REPS:-7}" \
        --benchmark_min_time="${BENCH_MIN_TIME:-0.2}" \
        --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
        --benchmark_color=false "$@" >"$out" 2>&1
    # A workload whose library and reference results differ is skipped; say so.
    grep -E "disagree|ERROR OCCURRED" "$out" >&2 || true
    # The table is what follows the "workload" header line; print the header once.
    if [ $first -eq 1 ]; then
        sed -n '/^workload /,$p' "$out"
        first=0
    else
        sed -n '/^workload /,$p' "$out" | tail -n +2
    fi
done

# The code size of the generated v2x codec beside asn1c's for the same module.
case $programs in
*generated*) echo; sh "$src/bench/code_size.sh" "$build" ;;
esac
