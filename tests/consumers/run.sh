#!/usr/bin/env bash
# Installs libasn1 into a temporary prefix, static and then shared, and builds and runs
# consumers against the installed package: a C99 program through pkg-config, a C++
# program and a one-codec C program through find_package, and the examples directory as
# a project of its own. Then a project that takes the
# source tree in with add_subdirectory. Checks on the way that the private headers are
# not installed, that a shared library exports the public API only, and that every
# installed header compiles alone without a warning under strict flags with g++ and clang
# (the C headers as C99 and as C++20, the C++ headers as C++20).
#
# Usage: tests/consumers/run.sh        (CC, CXX and CMAKE_GENERATOR are honoured)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/libasn1-consumers.XXXXXX")
trap 'rm -rf "$work"' EXIT

gen=()
if [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then gen=(-G Ninja); fi
cc=${CC:-cc}
passed=0

step() { echo "-- consumers: $*"; }
ok() { passed=$((passed + 1)); }

for kind in static shared; do
    shared=OFF
    if [ "$kind" = shared ]; then shared=ON; fi
    build=$work/$kind/build
    prefix=$work/$kind/prefix

    step "$kind: build and install into a temporary prefix"
    cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=$shared \
        -DLIBASN1_BUILD_TESTS=OFF -DLIBASN1_BUILD_EXAMPLES=OFF -DLIBASN1_BUILD_PROGRAMS=OFF \
        -DLIBASN1_WERROR=ON >/dev/null
    cmake --build "$build" >/dev/null
    cmake --install "$build" --prefix "$prefix" >/dev/null

    for h in asn1common.h uper.h oer.h uper_x691.h oer_x696.h asn1version.h asn1.hpp asn1_oer.hpp oer_rules.hpp; do
        test -f "$prefix/include/libasn1/$h" || { echo "missing installed header $h"; exit 1; }
    done
    for h in asn1_internal.h uper_bits.h; do
        if [ -e "$prefix/include/libasn1/$h" ]; then echo "private header $h installed"; exit 1; fi
    done
    pc=$(find "$prefix" -name libasn1.pc -print -quit)
    test -n "$pc" || { echo "libasn1.pc not installed"; exit 1; }
    libdir=$(dirname "$(dirname "$pc")")
    ok

    if [ "$kind" = static ]; then
        step "static: every installed header alone, warning-free under strict flags"
        strict=(-Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror)
        headers=$(cd "$prefix/include/libasn1" && ls)
        for pair in gcc:g++ clang:clang++; do
            c_compiler=${pair%%:*}
            cxx_compiler=${pair##*:}
            command -v "$c_compiler" >/dev/null && command -v "$cxx_compiler" >/dev/null ||
                { echo "$c_compiler or $cxx_compiler not found"; exit 1; }
            for h in $headers; do
                # One declaration of its own, so that a header of macros alone is a valid unit.
                printf '#include <libasn1/%s>\ntypedef int header_consumer_unit;\n' "$h" >"$work/header.cpp"
                "$cxx_compiler" -std=c++20 "${strict[@]}" -I"$prefix/include" -c "$work/header.cpp" -o "$work/header.o" ||
                    { echo "$h does not compile cleanly as C++20 with $cxx_compiler"; exit 1; }
                case $h in
                    *.h)
                        cp "$work/header.cpp" "$work/header.c"
                        "$c_compiler" -std=c99 "${strict[@]}" -I"$prefix/include" -c "$work/header.c" -o "$work/header.o" ||
                            { echo "$h does not compile cleanly as C99 with $c_compiler"; exit 1; }
                        ;;
                esac
            done
        done
        ok
    fi

    if [ "$kind" = shared ]; then
        step "shared: only the public API is exported"
        # The C API, the alphabets, and the compiled rules and kernel helpers (the UPER tracer,
        # the out-of-line cursor paths) that the
        # inline C++ layer calls.
        for lib in core uper oer; do
            so="$libdir/libasn1_$lib.so"
            test -e "$so" || { echo "missing $so"; exit 1; }
            extra=$(nm -D --defined-only "$so" | awk '{print $3}' |
                grep -Ev '^(uper_|oer_|asn1_set_debug$|_asn1_debug_on_$|asn1_set_lenient$|_asn1_lenient_$|asn1_refusal_text$|asn1_alphabet_|asn1_error_|asn1_jer_|_ZN4asn19oer_rules|_ZN4asn110uper_rules|_ZN4asn16kernel)' ||
                true)
            if [ -n "$extra" ]; then echo "$so exports more than the public API:"; echo "$extra"; exit 1; fi
            if ! readelf -d "$so" | grep -q "SONAME.*libasn1_$lib\.so\.[0-9]"; then
                echo "$so has no versioned SONAME"; exit 1
            fi
        done
        ok
    fi

    step "$kind: C99 program through pkg-config, run without LD_LIBRARY_PATH"
    flags=$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs libasn1)
    # The prefix is not one the loader searches: the program records it as its rpath, as
    # the README shows.
    pc_libdir=$(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --variable=libdir libasn1)
    # shellcheck disable=SC2086 # the flags are words
    "$cc" -std=c99 -Wall -Wextra -Wpedantic -Werror "$here/consumer.c" $flags -Wl,-rpath,"$pc_libdir" \
        -o "$work/$kind/c_consumer"
    env -u LD_LIBRARY_PATH "$work/$kind/c_consumer"
    ok

    step "$kind: C++ and C programs through find_package"
    cmake -S "$here" -B "$work/$kind/cmake" "${gen[@]}" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/$kind/cmake" >/dev/null
    "$work/$kind/cmake/cpp_consumer"
    "$work/$kind/cmake/uper_consumer"
    if [ -x "$work/$kind/cmake/jer_consumer" ]; then "$work/$kind/cmake/jer_consumer" >/dev/null; fi
    ok

    step "$kind: the examples on their own, against the installed package"
    cmake -S "$root/examples" -B "$work/$kind/examples" "${gen[@]}" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
    cmake --build "$work/$kind/examples" >/dev/null
    ctest --test-dir "$work/$kind/examples" -R example_ --output-on-failure >/dev/null
    ok
done

step "the C++ layer straight from the source tree (no build step for the headers)"
# shellcheck disable=SC2086 # the flags are words
${CXX:-c++} -std=c++20 -Wall -Wextra -Wpedantic -Werror -I"$root/src" "$here/consumer.cpp" \
    "$work/static/build/libasn1_uper.a" "$work/static/build/libasn1_oer.a" "$work/static/build/libasn1_core.a" \
    -o "$work/source_tree_cpp"
"$work/source_tree_cpp"
ok

step "add_subdirectory of the source tree"
cmake -S "$here/subdir" -B "$work/subdir" "${gen[@]}" -DLIBASN1_SOURCE_DIR="$root" >/dev/null
cmake --build "$work/subdir" --target c_consumer cpp_consumer >/dev/null
"$work/subdir/c_consumer"
"$work/subdir/cpp_consumer"
ok

echo "consumers: $passed passed, 0 failed"
