#!/bin/sh
# Instructions per message of the v2x variants (callgrind counts them exactly), for finding
# where the generated code's time goes:
#
#   bench/callgrind_v2x.sh [build-dir] [workload]     e.g. build-bench v2x.typical
#
# Runs asn1_bench_generated under callgrind once per variant (generated UPER and OER, the
# inline reference) and direction, collecting only inside that variant's function, and
# prints its inclusive instruction count per call. With
# ANNOTATE=1, also the generated source annotated line by line (build with -g for that:
# CMAKE_CXX_FLAGS_RELEASE="-O2 -g -DNDEBUG").
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
workload=${2:-v2x.typical}
prog=$build/bench/asn1_bench_generated
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%-28s %12s %10s %12s\n' "variant" "instructions" "calls" "per message"
for dir in enc dec; do
    for variant in gen inl oer; do
        fn="${dir}_${variant}"
        out=$tmp/$variant.$dir.out
        valgrind --tool=callgrind --callgrind-out-file="$out" --toggle-collect="*${fn}(*" \
            "$prog" --benchmark_filter="^$workload\.$dir/$variant\$" --benchmark_min_time=0.01 \
            >/dev/null 2>&1 || continue
        # The callers' lines of the function give its calls ("(1,234x)"), its own line the
        # inclusive count.
        callgrind_annotate --inclusive=yes --tree=caller "$out" 2>/dev/null >"$tmp/ann" || continue
        calls=$(grep -E "^ *[0-9,]+ .*< .*\(anonymous namespace\)::(register_set|build_set|.*LambdaBenchmark)" "$tmp/ann" \
                | sed -n 's/.*(\([0-9,]*\)x).*/\1/p' | tr -d , | awk '{s+=$1} END{print s+0}')
        ir=$(grep -E "^ *[0-9,]+ .*\* .*${fn}\(" "$tmp/ann" | head -n 1 | awk '{print $1}' | tr -d ,)
        [ -n "$ir" ] && [ "$calls" -gt 0 ] || continue
        printf '%-28s %12s %10s %12.0f\n' "$workload.$dir/$variant" "$ir" "$calls" "$(echo "$ir / $calls" | bc -l)"
        if [ "${ANNOTATE:-0}" = 1 ] && [ "$variant" != inl ]; then
            callgrind_annotate --auto=yes --show-percs=no "$out" 2>/dev/null | sed -n '/V2xMessages.cpp/,/^-- /p' | head -n 400
        fi
    done
done
