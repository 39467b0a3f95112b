#!/bin/bash
# Runs every benchmark program of a build tree briefly, once in its registered
# order and once with its benchmarks interleaved at random (with --alone, also
# each benchmark in a process of its own), and fails when a program stops or
# logs an assertion: a benchmark that leaves state behind for the next one
# spoils the figures of every benchmark after it.
# With --figures, it also runs each program in full, in order and then one
# benchmark per process, three times each, prints a table of every
# benchmark's median time in order and alone with their ratio, and fails
# where the time alone is more than a quarter above or below the one in order.
# Pin it to one core (taskset -c N) on a quiet machine: it takes as long as
# every benchmark run twice over. Naming programs checks only those.
# Usage: scripts/check-bench-order.sh [--alone] [--figures] [build folder, default build-rel] [program...]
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
[ $# -gt 0 ] && shift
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

# The median time of each benchmark in a JSON file of a run's aggregates, as
# "name time" lines: CPU time, or wall-clock time for a benchmark measured so
# (one that waits on another process). The CSV reporter stops a program whose
# benchmarks report different counters.
medians() {
    python3 -c 'import json, sys
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") == "median":
        name = run["run_name"].replace(" ", "_")
        print(name, run["real_time" if name.endswith("/real_time") else "cpu_time"])' "$1"
}

# Runs one program in full in order and then each of the named benchmarks in a
# process of its own, prints both figures of every benchmark, and marks those
# that differ.
compare_figures() {
    local program=$1 names=$2
    local runs=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_out_format=json)
    if ! "$program" "${runs[@]}" --benchmark_out="$scratch/order.json" >/dev/null 2>&1; then
        echo "FAILED: $(basename "$program") in order, three times each"
        failures=$((failures + 1))
        return
    fi
    : >"$scratch/alone.times"
    while read -r name; do
        if "$program" "${runs[@]}" --benchmark_out="$scratch/alone.json" "$(only "$name")" >/dev/null 2>&1; then
            medians "$scratch/alone.json" >>"$scratch/alone.times"
        else
            echo "FAILED: $(basename "$program") $name alone"
            failures=$((failures + 1))
        fi
    done <<<"$names"
    local table
    table=$(awk 'NR == FNR { order[$1] = $2; next }
        ($1 in order) && order[$1] > 0 {
            ratio = $2 / order[$1]
            printf "  %-60s %12.4g %12.4g %6.2f%s\n", $1, order[$1], $2, ratio,
                (ratio > 1.25 || ratio < 0.8) ? "  DIFFERS" : "" }' \
        <(medians "$scratch/order.json") "$scratch/alone.times")
    printf '%s\n  %-60s %12s %12s %6s\n%s\n' "$(basename "$program") (median time per iteration, in its unit):" \
        benchmark "in order" alone ratio "$table"
    if grep -q 'DIFFERS$' <<<"$table"; then
        echo "FIGURES DIFFER: $(basename "$program")"
        failures=$((failures + 1))
    else
        echo "same figures: $(basename "$program")"
    fi
}

shopt -s nullglob
if [ $# -gt 0 ]; then
    programs=()
    for name in "$@"; do programs+=("$build/bench/$name"); done
else
    programs=("$build"/bench/bench_*)
fi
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
