#!/usr/bin/env bash
# Processor time of the live receiver per second of audio: quadrel-rx --live captures
# through real ALSA from a FIFO fed at the pace of the air for about 70 s.
# Usage: bench/live_rx.sh [BUILD_DIR]   (default build)
set -euo pipefail
source "$(dirname "$0")/../scripts/alsa-fifo-device.sh"
build=${1:-build}
work=$(mktemp -d)
rx_pid=
cleanup() {
    [ -n "$rx_pid" ] && kill "$rx_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/quadrel-beacon" --blocks 6 --idle-between 20 --offset 4 --ebn0 15 --ssb \
    --seed 9 "$work/beacon.wav" >/dev/null
seconds=$(awk -v b="$(stat -c %s "$work/beacon.wav")" 'BEGIN { printf "%.1f", (b - 44) / 16000 }')
make_alsa_fifo_device "$work"

ALSA_CONFIG_PATH="$work/asound.conf" /usr/bin/time -v "$build/bin/quadrel-rx" --live \
    >"$work/out.txt" 2>"$work/err.txt" &
time_pid=$!
"$build/bin/bench_paced_feed" "$work/beacon.wav" "$work/capture.fifo"
rx_pid=$(pgrep -P "$time_pid" || true)
sleep 0.5
[ -n "$rx_pid" ] && kill -INT "$rx_pid"
wait "$time_pid" || true
rx_pid=

user=$(sed -n 's/.*User time (seconds): //p' "$work/err.txt")
system=$(sed -n 's/.*System time (seconds): //p' "$work/err.txt")
blocks=$(grep -c ' CRC OK ' "$work/out.txt" || true)
echo "audio fed:      ${seconds} s at real-time pace, 6 blocks sent"
echo "blocks decoded: ${blocks} with a good CRC"
echo "processor time: ${user} s user + ${system} s system"
awk -v u="$user" -v s="$system" -v a="$seconds" \
    'BEGIN { printf "load:           %.2f %% of one core per second of audio\n", 100 * (u + s) / a }'
