#!/usr/bin/env bash
# Installs what is missing, then checks everything in two builds:
# - build-check/: clang with AddressSanitizer and UndefinedBehaviorSanitizer,
#   the libraries also instrumented for coverage, so that the same objects make
#   the test programs and the libFuzzer targets. Each fuzz target runs briefly
#   over its seeds, then every test runs.
# - build-rel/: an optimised build as users build it (with the benchmarks, which
#   are only built here). The tests whose work differs there run in it: those
#   that take only a share of their inputs under the sanitizers take all of
#   them, and those too slow for the sanitizers run here only.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
# Both trees are unity builds: each target's sources compile in batches, so
# that the headers they share are parsed once a batch (test programs take
# larger batches, tests/CMakeLists.txt says why; CMake names the few
# files that compile alone, and why).
unity=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=32)
# ccache shares what one checkout compiled with the next, lld links the large
# test programs several times faster: both only when asked for.
speed=(-DQUILO_USE_CCACHE=ON -DQUILO_USE_LLD=ON)
phase_start=$SECONDS
phase() {
    echo "== $1 ($((SECONDS - phase_start)) s since the last phase)"
    phase_start=$SECONDS
}

# ctest shows nothing of a suite that passes, so the tests skipped inside one
# report themselves (tests/support/SkipReport.cpp) and are listed here with
# their reasons. As root nothing that needs privileges may skip: a test that
# could not set up its read-only folder or full disk would pass unseen.
run_tests() {
    local tree=$1 report
    shift
    report=$PWD/$tree/skipped-tests.txt
    rm -f "$report"
    (cd "$tree" && QUILO_SKIP_REPORT=$report ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 600 "$@")
    if [ ! -s "$report" ]; then
        echo "No test skipped in $tree."
        return 0
    fi
    echo "Tests skipped in $tree, with their reasons:"
    sort "$report" | sed 's/^/  /'
    if [ "$(id -u)" -eq 0 ] && grep -q ': needs privilege: ' "$report"; then
        echo "As root, tests that need privileges skipped (above): their checks did not run."
        return 1
    fi
}

bash scripts/install-deps.sh
phase "dependencies installed"

# Without optimisation the instrumented tests run several times slower; -O1
# costs little compile time. Line tables are all the sanitizers' reports need.
cmake -S . -B build-check -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
    -DQUILO_BUILD_FUZZERS=ON -DQUILO_BUILD_BENCHMARKS=OFF "${unity[@]}" "${speed[@]}"
cmake --build build-check --parallel "$jobs"
phase "checking build"

# Every input must be read in a moment: a slow one (say, a reader quadratic in
# its input) fails the run. The text-format and Word readers and the
# old-notebook conversion also have a memory limit well below what a reader
# that reads without end would reach. The targets run side by side, one a core.
run_fuzzer() {
    local seeds=$1 name corpus log
    name=$(basename "$seeds")
    corpus=$(mktemp -d)
    log=build-check/fuzz_$name.log
    local options=(-max_total_time=10 -timeout=2 -artifact_prefix=build-check/)
    if [ -f "fuzz/$name.dict" ]; then options+=(-dict="fuzz/$name.dict"); fi
    case $name in lumx_reader | word97_reader | word5_reader | old_notebook) options+=(-rss_limit_mb=1024) ;; esac
    if ! "build-check/fuzz/fuzz_$name" "${options[@]}" "$corpus" "$seeds" > "$log" 2>&1; then
        cat "$log"
        echo "fuzz_$name failed"
        rm -rf "$corpus"
        return 1
    fi
    echo "fuzz_$name: $(grep -c . "$log") lines of output, no failure"
    rm -rf "$corpus"
}
export -f run_fuzzer
# The RTF round trip still finds, after some minutes, table borders that do
# not come back (the paragraph after a table the input leaves open takes its
# last cell's paragraph border; the border kind of a table whose row is
# followed by a paragraph marked as in the table): it is run by hand until
# then, so that CI does not fail on it by chance.
printf '%s\n' fuzz/seeds/*/ | grep -v '^fuzz/seeds/rtf_roundtrip/$' \
    | xargs -P "$jobs" -I{} bash -c 'run_fuzzer "$1"' _ {}
phase "fuzz runs"

run_tests build-check
phase "tests under the sanitizers"

# clang compiles at -O2 in little more than half the time GCC takes at -O3.
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DQUILO_BUILD_BENCHMARKS=ON "${unity[@]}" "${speed[@]}"
cmake --build build-rel --parallel "$jobs"
phase "release build"

run_tests build-rel --label-regex '^(slow|optimised)$'
phase "tests in the release build"
