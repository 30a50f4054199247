#!/usr/bin/env bash
# Runs the Python example of README.md, exactly as it stands between its marker comments,
# with quadrel.py as installed under PREFIX (which finds the installed library itself), on
# a recording of one known block; passes when it prints that block with a good CRC.
# Usage: readme_python_test.sh README.md PREFIX BIN_DIR WORK_DIR
set -euo pipefail
readme=$1 prefix=$2 bin=$3 work=$4
rm -rf "$work" && mkdir -p "$work"

# The fenced code between the markers, without the fences.
sed -n '/<!-- python-example-begin -->/,/<!-- python-example-end -->/p' "$readme" |
    sed '1d;$d' | sed '/^```/d' >"$work/example.py"
[ -s "$work/example.py" ] || { echo "no Python example between the markers in $readme" >&2; exit 1; }

python3 -c 'import sys; sys.stdout.buffer.write(b"K" + bytes((n * 53 + 7) & 0xFF for n in range(1, 512)))' \
    >"$work/block.raw"
"$bin/quadrel-beacon" --blocks-file "$work/block.raw" --idle-before 40 --idle-between 8 \
    "$work/beacon.wav" 2>/dev/null
pattern="^ *[0-9]+\.[0-9]{2} s uncoded good $(od -An -tx1 -N16 "$work/block.raw" | xargs)\$"

module=$(find "$prefix" -name quadrel.py | head -1)
[ -n "$module" ] || { echo "quadrel.py is not installed under $prefix" >&2; exit 1; }
cd "$work"
output=$(PYTHONPATH=$(dirname "$module") python3 example.py beacon.wav)
echo "$output"
[ "$(echo "$output" | wc -l)" = 1 ] && echo "$output" | grep -Eq "$pattern" ||
    { echo "expected one line matching: $pattern" >&2; exit 1; }
