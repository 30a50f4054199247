#!/usr/bin/env bash
# Screenshots of the desktop receiver for the README: telvane in a real X window under
# Xvfb, receiving a generated beacon live through ALSA (the `file` plugin reading a FIFO
# that is fed at the pace of the air), on the dark palette. Writes docs/telvane-signal.png
# (spectrum, waterfall, vector scope, axes, read-outs and messages, at 1600 x 1000),
# docs/telvane-rawdata.png (the Raw Data tab) and docs/telvane-menu.png (the toolbar, the
# View menu open, the status-bar clock).
# Its settings and single-instance lock stay in a scratch directory.
# Usage: scripts/screenshot.sh [BUILD_DIR]   (default build; about 40 s)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/alsa-fifo-device.sh
source scripts/telvane-window.sh
build=${1:-build}
docs=$PWD/docs
work=$(mktemp -d)
feed_pid=
cleanup() {
    kill "$feed_pid" 2>/dev/null || true
    close_telvane_window
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/bin/quadrel-beacon" --blocks 3 --idle-before 60 --idle-between 200 --offset 7 \
    --ebn0 16 --ssb --seed 5 "$work/beacon.wav" >/dev/null
make_alsa_fifo_device "$work"

start_xvfb
# The FIFO is held open for writing first, so the capture device opens at once.
exec 3<>"$work/capture.fifo"
ALSA_CONFIG_PATH="$work/asound.conf" open_telvane
"$build/bin/bench_paced_feed" "$work/beacon.wav" "$work/capture.fifo" &
feed_pid=$!

# Two blocks in, the third not begun: the spectrum, the waterfall's history and the scope on a locked beacon.
sleep 28
shoot_telvane "$docs/telvane-signal.png"

# The Raw Data tab, two before the Signal tab: Ctrl+PageUp twice.
key_telvane ctrl+Prior ctrl+Prior
sleep 1
shoot_telvane "$docs/telvane-rawdata.png"

# The View menu open shows its check marks; the toolbar is there from the first run.
key_telvane alt+v
sleep 1
shoot_telvane "$docs/telvane-menu.png"
xdotool key Escape
kill "$feed_pid" 2>/dev/null || true
echo "wrote $docs/telvane-signal.png, $docs/telvane-rawdata.png and $docs/telvane-menu.png"
