#!/usr/bin/env bash
# The Coded tab's screenshot for the README: telvane in a real X window under Xvfb playing a
# generated beacon-mode recording (blocks and coded frames alternating) with the Coded tab
# open, once two frames are in, on the dark palette: docs/telvane-coded.png (1600 x 1000).
# Then the same recording's Signal tab at scale factor 2 on the same screen, as on a small
# high-density laptop: docs/telvane-scale2.png.
# Its settings, logs and single-instance lock stay in a scratch directory.
# Usage: scripts/screenshot-coded.sh [BUILD_DIR]   (default build; about 90 s)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/telvane-window.sh
build=${1:-build}
docs=$PWD/docs
work=$(mktemp -d)
cleanup() {
    close_telvane_window
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# The frames carry four lines of text, as an operator would find them on the air.
payload=$'TELVANE 2026-12-17  MODE 3  BATT 28.4 V  TEMP +12 C  ATTITUDE OK
SPIN 14.2 RPM  SUN ANGLE 43 DEG  TX 10 W  BEACON NOMINAL
MAILBOX: 3 MESSAGES WAITING  NEXT PASS 17:42 UTC
HELLO FROM ORBIT, 73 DE THE COMMAND TEAM'
"$build/bin/quadrel-beacon" --mode beacon --blocks 3 --idle-before 60 --idle-between 40 \
    --offset 7 --ebn0 12 --ssb --seed 5 --payload "$payload" "$work/beacon.wav" >/dev/null

start_xvfb
# No sound card here: the window opens all the same and plays the recording.
open_telvane beacon.wav
sleep 1
# The Coded tab, the one before the Signal tab.
key_telvane ctrl+Prior

# A block, a frame, a block, a frame: both frames in, the third block not yet.
sleep 55
shoot_telvane "$docs/telvane-coded.png"
close_telvane
QT_SCALE_FACTOR=2 open_telvane beacon.wav
# The first block in and the carrier locked.
sleep "${SCALE2_AFTER:-25}"
shoot_telvane "$docs/telvane-scale2.png"
echo "wrote $docs/telvane-coded.png and $docs/telvane-scale2.png"
