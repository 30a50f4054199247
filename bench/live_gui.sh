#!/usr/bin/env bash
# Processor time of the desktop receiver per second of audio: telvane (offscreen, its
# window drawing every update) captures through real ALSA from a FIFO fed at the pace of
# the air for about 70 s, receiving six blocks.
# Usage: bench/live_gui.sh [BUILD_DIR]   (default build)
set -euo pipefail
source "$(dirname "$0")/../scripts/alsa-fifo-device.sh"
build=$(realpath "${1:-build}")
work=$(mktemp -d)
gui_pid=
cleanup() {
    [ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/quadrel-beacon" --blocks 6 --idle-between 20 --offset 4 --ebn0 15 --ssb \
    --seed 9 "$work/beacon.wav" >/dev/null
seconds=$(awk -v b="$(stat -c %s "$work/beacon.wav")" 'BEGIN { printf "%.1f", (b - 44) / 16000 }')
make_alsa_fifo_device "$work"

# The FIFO is held open for writing, so the capture device opens before the feed starts.
exec 3<>"$work/capture.fifo"
cd "$work"
ALSA_CONFIG_PATH="$work/asound.conf" QT_QPA_PLATFORM=offscreen \
    /usr/bin/time -v "$build/bin/telvane" >"$work/out.txt" 2>"$work/err.txt" &
time_pid=$!
sleep 1
"$build/bin/bench_paced_feed" "$work/beacon.wav" "$work/capture.fifo"
gui_pid=$(pgrep -P "$time_pid" || true)
sleep 0.5
# SIGTERM closes the window as its close box does: the engine stops and writes its table.
[ -n "$gui_pid" ] && kill -TERM "$gui_pid"
wait "$time_pid" || true
gui_pid=
[ -f "$work/CorData.prn" ] || { echo "telvane did not stop its engine cleanly" >&2; exit 1; }

user=$(sed -n 's/.*User time (seconds): //p' "$work/err.txt")
system=$(sed -n 's/.*System time (seconds): //p' "$work/err.txt")
resident=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/err.txt")
echo "audio fed:      ${seconds} s at real-time pace, 6 blocks sent"
echo "processor time: ${user} s user + ${system} s system (start-up included)"
echo "peak memory:    ${resident} kB resident"
awk -v u="$user" -v s="$system" -v a="$seconds" \
    'BEGIN { printf "load:           %.2f %% of one core per second of audio\n", 100 * (u + s) / a }'
