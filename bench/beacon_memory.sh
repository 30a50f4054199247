#!/usr/bin/env bash
# quadrel-beacon's peak memory against the length of the recording it writes: a
# 2-minute, a 25-minute and a 5-hour recording of the beacon (blocks and coded frames in
# turn) at 48000 samples/s in noise, to a file and to standard output. The recording is
# written as it is made, so the peak should not grow with the length.
# Usage: bench/beacon_memory.sh [BUILD_DIR]   (default build; writes up to 1.7 GB to a
# temporary folder, one recording at a time)
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {
    local blocks=$1 target=$2
    /usr/bin/time -f %M -o "$work/peak.txt" "$build/bin/quadrel-beacon" --mode beacon \
        --blocks "$blocks" --rate 48000 --ebn0 20 --ssb "$target" 2>"$work/said.txt" \
        >"$work/stdout.wav"
    local size
    size=$(stat -c %s "$([ "$target" = - ] && echo "$work/stdout.wav" || echo "$target")")
    awk -v b="$blocks" -v s="$size" -v k="$(cat "$work/peak.txt")" -v t="$target" 'BEGIN {
        printf "%4d blocks, %7.1f MB to %-15s peak memory %5.1f MB\n", b, s / 1048576,
            t == "-" ? "standard output" : "a file", k / 1024 }'
    rm -f "$work/out.wav" "$work/stdout.wav"
}

for blocks in 5 60 720; do
    measure "$blocks" "$work/out.wav"
    measure "$blocks" -
done
