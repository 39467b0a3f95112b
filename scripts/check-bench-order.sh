#!/bin/bash
# Runs every benchmark program of a build tree briefly, once in its registered
# order and once with its benchmarks interleaved at random (with --alone, also
# each benchmark in a process of its own), and fails when a program stops or
# logs an assertion: a benchmark that leaves state behind for the next one
# spoils the figures of every benchmark after it.
# With --figures, it also runs each program in full, in order and then one
# benchmark per process, three times each, and fails where a benchmark's
# median CPU time alone is more than a quarter above or below the one in order.
# Pin it to one core (taskset -c N) on a quiet machine: it takes as long as
# every benchmark run twice over.
# Usage: scripts/check-bench-order.sh [--alone] [--figures] [build folder, default build-rel]
set -u
alone=0
figures=0
while [ $# -gt 0 ]; do
    case $1 in
        --alone) alone=1 ;;
        --figures) figures=1 ;;
        *) break ;;
    esac
    shift
done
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

# The filter that selects exactly the named benchmark.
only() {
    echo "--benchmark_filter=^$(sed 's/[][()*+?.^$|\\]/\\&/g' <<<"$1")\$"
}

# The median CPU time of each benchmark in a CSV file of a run's aggregates,
# as "name time" lines.
medians() {
    awk -F, '$1 ~ /_median"$/ { name = $1; gsub(/"/, "", name); sub(/_median$/, "", name); print name, $4 }' "$1"
}

# Runs one program in full in order and then each of the named benchmarks in a
# process of its own, and names every benchmark whose figures differ.
compare_figures() {
    local program=$1 names=$2
    local runs=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=csv)
    "$program" "${runs[@]}" --benchmark_out="$scratch/order.csv" >/dev/null 2>&1
    : >"$scratch/alone.times"
    while read -r name; do
        "$program" "${runs[@]}" --benchmark_out="$scratch/alone.csv" \
            "$(only "$name")" >/dev/null 2>&1
        medians "$scratch/alone.csv" >>"$scratch/alone.times"
    done <<<"$names"
    local differing
    differing=$(awk 'NR == FNR { order[$1] = $2; next }
        ($1 in order) && order[$1] > 0 && ($2 / order[$1] > 1.25 || $2 / order[$1] < 0.8) {
            printf "  %s: %s in order, %s alone\n", $1, order[$1], $2 }' \
        <(medians "$scratch/order.csv") "$scratch/alone.times")
    if [ -n "$differing" ]; then
        echo "FIGURES DIFFER: $(basename "$program")"
        echo "$differing"
        failures=$((failures + 1))
    else
        echo "same figures: $(basename "$program")"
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
            check "$program" "$(only "$name")"
        done <<<"$names"
    fi
    [ $figures -eq 1 ] && compare_figures "$program" "$names"
done
[ $failures -eq 0 ] && echo "all benchmark programs ran cleanly" || echo "$failures failed run(s)"
[ $failures -eq 0 ]
