#!/usr/bin/env bash
# Installs what is missing, builds the libFuzzer targets with clang (build-fuzz/)
# and runs each briefly over its seeds, then builds everything under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs every test;
# last, the one test too slow for the sanitizers runs in a release build (build-rel/).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DQUILO_BUILD_FUZZERS=ON -DQUILO_BUILD_TESTS=OFF -DQUILO_BUILD_BENCHMARKS=OFF
cmake --build build-fuzz --parallel "$(nproc)" --target fuzzers
# Every input must be read in a moment: a slow one (say, a reader quadratic in
# its input) fails the run. The text-format reader also has a memory limit
# well below what a reader that reads without end would reach.
for seeds in fuzz/seeds/*/; do
    name=$(basename "$seeds")
    corpus=$(mktemp -d)
    log=build-fuzz/fuzz_$name.log
    options=(-max_total_time=10 -timeout=2 -artifact_prefix=build-fuzz/)
    if [ -f "fuzz/$name.dict" ]; then options+=(-dict="fuzz/$name.dict"); fi
    if [ "$name" = lumx_reader ]; then options+=(-rss_limit_mb=1024); fi
    if ! "build-fuzz/fuzz/fuzz_$name" "${options[@]}" "$corpus" "$seeds" > "$log" 2>&1; then
        cat "$log"
        echo "fuzz_$name failed"
        exit 1
    fi
    echo "fuzz_$name: $(grep -c . "$log") lines of output, no failure"
    rm -rf "$corpus"
done

# Zipping and checking a 5 GiB file takes over a minute under the sanitizers:
# that test is disabled there and runs here, in a release build, alone.
cmake -S . -B build-rel -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build-rel --parallel "$(nproc)" --target bramwick_tests
build-rel/tests/common/bramwick_tests --gtest_also_run_disabled_tests \
    --gtest_filter='ZipperLargeFileTest.*'

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILO_SANITIZE=ON
cmake --build build-asan --parallel "$(nproc)"
cd build-asan
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
