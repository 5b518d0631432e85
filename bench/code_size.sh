#!/bin/sh
# Prints the code size (text, data, bss in octets, from `size`) of the v2x codecs of a
# benchmark build: the object asn1gen's code for tests/data/v2x/V2xMessages.asn compiles to,
# beside asn1c's objects for the same module (its type files, then its runtime: the files
# asn1c copies from its skeleton directory). Measure a Release build (bench/run.sh makes one).
#
#   bench/code_size.sh [build-dir]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
objs=$build/bench/CMakeFiles

# size's Berkeley totals of the files given: "text data bss".
total() {
    [ $# -gt 0 ] || { echo "0 0 0"; return; }
    size -t "$@" | tail -n 1 | awk '{print $1, $2, $3}'
}
row() {
    set -- "$1" $2
    printf '%-50s %10s %8s %8s\n' "$1" "$2" "$3" "$4"
}

gen=$(find "$objs/asn1_bench_v2x_gen.dir" -name '*.o' 2>/dev/null | sort)
if [ -z "$gen" ]; then
    echo "no generated v2x object in $build (configure with -DLIBASN1_BUILD_BENCH=ON and build asn1_bench_generated)" >&2
    exit 1
fi
printf '%-50s %10s %8s %8s\n' "code (Release objects)" "text" "data" "bss"
# shellcheck disable=SC2086
row "generated V2xMessages (asn1gen)" "$(total $gen)"
# The generated object with the library members it calls (a relocatable link pulls from
# the archives only what is referenced).
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck disable=SC2086
if ld -r -o "$tmp/gen.o" $gen --start-group "$build"/libasn1_uper.a "$build"/libasn1_oer.a "$build"/libasn1_core.a \
        --end-group 2>/dev/null; then
    row "generated V2xMessages + the libasn1 code it uses" "$(total "$tmp/gen.o")"
fi

peer=$objs/asn1_bench_v2x_peer.dir/asn1c_v2x
if [ -d "$peer" ]; then
    asn1c=$(command -v asn1c || true)
    skel=${asn1c:+$(dirname "$asn1c")/../share/asn1c}
    types=
    runtime=
    for o in "$peer"/*.o; do
        base=$(basename "$o" .c.o)
        if [ -n "$skel" ] && [ -f "$skel/$base.c" ]; then runtime="$runtime $o"; else types="$types $o"; fi
    done
    # shellcheck disable=SC2086
    row "asn1c: the module's types" "$(total $types)"
    # shellcheck disable=SC2086
    row "asn1c: its runtime" "$(total $runtime)"
    # shellcheck disable=SC2086
    row "asn1c: types and runtime, all" "$(total $types $runtime)"
    archive=$build/bench/libasn1_bench_v2x_peer.a
    if [ -f "$archive" ] && ld -r -o "$tmp/peer.o" "$peer/V2xMessage.c.o" "$archive" 2>/dev/null; then
        row "asn1c: V2xMessage + the code it uses" "$(total "$tmp/peer.o")"
    fi
fi
