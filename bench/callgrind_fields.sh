#!/bin/sh
# Instructions per field of each kind in the generated UPER code (callgrind counts them
# exactly): runs asn1_fields_profile (fields_profile.cpp, the types of fields.asn) under
# callgrind and prints, per type and direction, the instructions of one call and what each
# field of its kind adds to One (a type with a single 16-bit INTEGER); the Ints rows also
# give the inline reference's cost of the same field.
#
#   bench/callgrind_fields.sh [build-dir]      (a build with -DLIBASN1_BUILD_BENCH=ON)
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build-bench}
prog=$build/bench/asn1_fields_profile
cmake --build "$build" --target asn1_fields_profile >/dev/null
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$tmp/out" "$prog" >/dev/null 2>&1
# inclusive instructions of each noinline function over its 1000 calls
callgrind_annotate --threshold=100 --inclusive=yes "$tmp/out" 2>/dev/null |
    sed -n -E 's/^ *([0-9,]+) .*[:]((ref_)?(enc|dec)_[A-Za-z0-9]+)\(\).*/\2 \1/p' | tr -d , | sort -u >"$tmp/counts"
per_call() { awk -v f="$1" '$1 == f && $2 > m { m = $2 } END { if (m) printf "%.1f", m / 1000 }' "$tmp/counts"; }

printf '%-50s %8s %8s %10s\n' "type (fields of its kind)" "enc" "dec" "enc/dec per field"
for row in "Ints:16:16-bit INTEGER" "Big:3:INTEGER of 18 to 32 bits" "Opts:8:SEQUENCE {OPTIONAL INTEGER (0..255)}" \
           "Exts:8:SEQUENCE {INTEGER (0..255), ...}" "Enums:8:ENUMERATED of 6, extensible" \
           "Octs:4:OCTET STRING of 3 octets" "Opens:4:open type of 2 octets" "Ia5:4:IA5String of 4" \
           "List:16:SEQUENCE OF INTEGER (0..255), element"; do
    t=${row%%:*}; rest=${row#*:}; n=${rest%%:*}; what=${rest#*:}
    e=$(per_call "enc_$t"); d=$(per_call "dec_$t"); e1=$(per_call enc_One); d1=$(per_call dec_One)
    [ -n "$e" ] && [ -n "$d" ] || continue
    printf '%-50s %8s %8s %6.1f / %.1f\n' "$t: $what x $n" "$e" "$d" \
        "$(echo "($e - $e1) / $n" | bc -l)" "$(echo "($d - $d1) / $n" | bc -l)"
done
printf '%-50s %8s %8s\n' "One (the base)" "$(per_call enc_One)" "$(per_call dec_One)"
re=$(per_call ref_enc_Ints); rd=$(per_call ref_dec_Ints); re1=$(per_call ref_enc_One); rd1=$(per_call ref_dec_One)
if [ -n "$re" ] && [ -n "$rd" ]; then
    printf '%-50s %8s %8s %6.1f / %.1f\n' "inline reference: Ints x 16" "$re" "$rd" \
        "$(echo "($re - $re1) / 16" | bc -l)" "$(echo "($rd - $rd1) / 16" | bc -l)"
fi
