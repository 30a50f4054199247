#!/usr/bin/env bash
# The desktop receiver's user-interface thread while it converts and plays a 2-hour
# 48 kHz recording and while Start and Stop are pressed: the longest time it spends away
# from its event loop (target under 50 ms). The recording (660 MB) is made once and kept
# in /tmp/telvane-bench/.
# Usage: bench/gui_responsiveness.sh [BUILD_DIR] [START_STOP_CYCLES]   (default build, 10)
set -euo pipefail
build=$(realpath "${1:-build}")
cycles=${2:-10}
kept=/tmp/telvane-bench
mkdir -p "$kept"
recording=$kept/two-hours-48k.wav
[ -f "$recording" ] || "$build/bin/bench_make_recording" "$recording" 120 1 wav
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" # the engine writes CorData.prn here
QT_QPA_PLATFORM=offscreen "$build/bin/bench_gui_responsiveness" "$recording" "$cycles"
