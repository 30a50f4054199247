#!/usr/bin/env bash
# The headless receiver on recordings at 48000 samples/s, converted to 8000 while read:
# a 10-minute stereo FLAC recording (speed against real time, peak memory) and a 2-hour
# mono WAV recording (peak memory stays the same whatever the length).
# Usage: bench/recording_rx.sh [BUILD_DIR]   (default build)
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bin/bench_make_recording" "$work/ten-minutes.flac" 10 2 flac
"$build/bin/bench_make_recording" "$work/two-hours.wav" 120 1 wav

measure() {
    local name=$1 seconds=$2
    /usr/bin/time -v "$build/bin/quadrel-rx" "$work/$name" >"$work/out.txt" 2>"$work/time.txt"
    local wall peak_kb wall_s blocks
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
    peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
    wall_s=$(echo "$wall" | awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    blocks=$(grep -c ' CRC OK ' "$work/out.txt" || true)
    echo "$name: $(du -h "$work/$name" | cut -f1), ${seconds} s of audio"
    echo "  blocks decoded: ${blocks} with a good CRC"
    echo "  wall clock:     ${wall_s} s"
    awk -v a="$seconds" -v w="$wall_s" 'BEGIN { printf "  speed:          %.0f x real time\n", a / w }'
    awk -v k="$peak_kb" 'BEGIN { printf "  peak memory:    %.1f MB (maximum resident set)\n", k / 1024 }'
}

measure ten-minutes.flac 600
measure two-hours.wav 7200
