#!/bin/bash
# Runs every benchmark program of a build tree briefly, once in its registered
# order and once with its benchmarks interleaved at random (with --alone, also
# each benchmark in a process of its own), and fails when a program stops or
# logs an assertion: a benchmark that leaves state behind for the next one
# spoils the figures of every benchmark after it.
# Usage: scripts/check-bench-order.sh [--alone] [build folder, default build-rel]
set -u
alone=0
if [ "${1:-}" = "--alone" ]; then
    alone=1
    shift
fi
build=${1:-build-rel}
export QT_QPA_PLATFORM=offscreen
# The programs write preferences and notebooks: into a home of their own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$scratch/data
export XDG_CACHE_HOME=$scratch/cache XDG_STATE_HOME=$scratch/state
brief=(--benchmark_min_time=0.001)
failures=0

# Runs one program with the given arguments; a failure names the program and
# shows the first of what it wrote about it.
check() {
    local program=$1
    shift
    local output=$scratch/output
    "$program" "${brief[@]}" "$@" >"$output" 2>&1
    local status=$?
    if [ $status -ne 0 ] || grep -q '^Assert' "$output"; then
        echo "FAILED: $(basename "$program") $* (exit status $status)"
        grep -m 5 -A 2 '^Assert\|^bench_' "$output"
        failures=$((failures + 1))
    else
        echo "ok: $(basename "$program") $*"
    fi
}

shopt -s nullglob
programs=("$build"/bench/bench_*)
[ ${#programs[@]} -gt 0 ] || { echo "no benchmark programs in $build/bench"; exit 2; }
for program in "${programs[@]}"; do
    # The launch notebook maker is a helper of quilo_launch.sh, not a benchmark.
    [ -x "$program" ] && [ -f "$program" ] && [ "$(basename "$program")" != bench_quilo_launch_notebooks ] || continue
    names=$("$program" --benchmark_list_tests 2>/dev/null | grep '^BM_')
    check "$program"
    check "$program" --benchmark_enable_random_interleaving=true
    if [ $alone -eq 1 ]; then
        while read -r name; do
            check "$program" "--benchmark_filter=^$(sed 's/[][()*+?.^$|\\]/\\&/g' <<<"$name")\$"
        done <<<"$names"
    fi
done
[ $failures -eq 0 ] && echo "all benchmark programs ran cleanly" || echo "$failures failed run(s)"
[ $failures -eq 0 ]
