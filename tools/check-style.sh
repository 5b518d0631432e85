#!/usr/bin/env bash
# Checks formatting (.clang-format) and static analysis (.clang-tidy) of the tree.
#
#   tools/check-style.sh            check both; exit 1 on any finding
#   tools/check-style.sh --fix      reformat the files in place, then run clang-tidy
#
# clang-tidy needs a compile_commands.json: BUILD_DIR (default build-style) is configured
# for it when it has none. CLANG_FORMAT and CLANG_TIDY pick other binaries.
set -euo pipefail
cd "$(dirname "$0")/.."

clang_format=${CLANG_FORMAT:-clang-format}
clang_tidy=${CLANG_TIDY:-clang-tidy}
build=${BUILD_DIR:-build-style}
fix=0
if [ "${1:-}" = "--fix" ]; then fix=1; fi

mapfile -t files < <(find src tests bench fuzz examples compiler tool -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \) 2>/dev/null | sort)
status=0

echo "-- clang-format: ${#files[@]} files"
if [ "$fix" = 1 ]; then
    "$clang_format" -i "${files[@]}"
elif ! "$clang_format" --dry-run -Werror "${files[@]}"; then
    echo "formatting differs: run tools/check-style.sh --fix"
    status=1
fi

if [ ! -f "$build/compile_commands.json" ]; then
    gen=()
    if command -v ninja >/dev/null; then gen=(-G Ninja); fi
    cmake -S . -B "$build" "${gen[@]}" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DLIBASN1_BUILD_TESTS=OFF \
        -DLIBASN1_BUILD_EXAMPLES=OFF >/dev/null
fi
# The generated version header must exist for the sources that include it.
cmake --build "$build" --target asn1_core >/dev/null

mapfile -t sources < <(ls src/libasn1/*.cpp)
echo "-- clang-tidy: ${#sources[@]} files"
jobs=$(nproc 2>/dev/null || echo 2)
if ! printf '%s\n' "${sources[@]}" |
    xargs -P "$jobs" -n 1 "$clang_tidy" -p "$build" --quiet --warnings-as-errors='*' 2>/dev/null; then
    echo "clang-tidy found problems (above)"
    status=1
fi

if [ "$status" = 0 ]; then echo "-- style: clean"; fi
exit "$status"
