#!/bin/sh
# lumaret_tryview refuses what it cannot show with a message and an exit code,
# before it opens a window: no file named, a missing file, a damaged one.
# Usage: tryview_errors.sh PROGRAM FIXTURE_XML
program=$1
fixture=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
head -c 300 "$fixture" > "$folder/truncated.xml"
printf 'not a document' > "$folder/garbage.HFscrivo2"
mkdir "$folder/broken.HFscrivo"
printf '<lumaret>' > "$folder/broken.HFscrivo/structure.xml"
status=0

expect() {  # CODE PATTERN ARGS...
    code=$1 pattern=$2
    shift 2
    output=$(QT_QPA_PLATFORM=offscreen "$program" "$@" 2>&1)
    actual=$?
    if [ "$actual" -ne "$code" ] || ! printf '%s\n' "$output" | grep -q "$pattern"; then
        echo "FAIL: $* gave exit $actual (expected $code) and: $output (expected /$pattern/)"
        status=1
    fi
}

expect 2 'usage: lumaret_tryview FILE'
expect 1 'no such file or folder' "$folder/missing.xml"
expect 1 'truncated.xml: this is not a valid XML file' "$folder/truncated.xml"
expect 1 "garbage.HFscrivo2: I don't understand the file format" "$folder/garbage.HFscrivo2"
expect 1 'broken.HFscrivo: .' "$folder/broken.HFscrivo"
exit $status
