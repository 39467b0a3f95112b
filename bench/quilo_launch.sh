#!/usr/bin/env bash
# The program's start under Xvfb: the time from starting it to its first window
# shown, and its resident memory a second later, with an empty configuration
# and with 5 remembered notebooks of 1,000 pages; beside it the peer
# lumaret_tryview (a window of this project's text view on a small file) in
# the same run. Each figure is the median of RUNS starts.
#   bench/quilo_launch.sh [BUILD_DIR]   (default build-rel, built with the tests)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-rel}
runs=${RUNS:-5}
quilo=$build/app/quilo
maker=$build/bench/bench_quilo_launch_notebooks
peer=$build/tests/draftview/lumaret_tryview
peer_file=tests/fixtures/lumx/formatted_note.xml
for program in "$quilo" "$maker" "$peer"; do
    [ -x "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi

# One start: prints "milliseconds-to-window resident-kB"; the window is found
# by its title.
measure() {
    local title=$1
    shift
    local start end pid
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    xdotool search --sync --onlyvisible --name "$title" >/dev/null
    end=$(date +%s%N)
    sleep 1
    local rss
    rss=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
    kill -TERM "$pid"
    wait "$pid" || true
    echo "$(((end - start) / 1000000)) $rss"
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

# A fresh home for each configuration; the notebooks are made once in it.
run_config() {
    local name=$1 count=$2
    local home
    home=$(mktemp -d)
    export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
        XDG_STATE_HOME=$home/state XDG_RUNTIME_DIR=$home/run
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
    "$maker" "$count"
    # The first start settles the folders and the help; the figures come after.
    measure Scratchpad3 "$quilo" >/dev/null
    local results=() peers=()
    for _ in $(seq "$runs"); do
        results+=("$(measure Scratchpad3 "$quilo")")
        peers+=("$(measure formatted_note.xml "$peer" "$peer_file")")
    done
    printf '%-28s quilo %5s ms %7s kB   lumaret_tryview %5s ms %7s kB\n' "$name" \
        "$(printf '%s\n' "${results[@]}" | cut -d' ' -f1 | median)" \
        "$(printf '%s\n' "${results[@]}" | cut -d' ' -f2 | median)" \
        "$(printf '%s\n' "${peers[@]}" | cut -d' ' -f1 | median)" \
        "$(printf '%s\n' "${peers[@]}" | cut -d' ' -f2 | median)"
    rm -rf "$home"
}

run_config "empty configuration" 0
run_config "5 notebooks of 1,000 pages" 5
