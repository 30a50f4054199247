#!/usr/bin/env bash
# The Coded tab's screenshot for the README: telvane in a real X window under Xvfb playing a
# generated beacon-mode recording (blocks and coded frames alternating) with the Coded tab
# open, once two frames are in. Writes docs/telvane-coded.png (1200 x 820).
# Its settings, logs and single-instance lock stay in a scratch directory.
# Usage: scripts/screenshot-coded.sh [BUILD_DIR]   (default build; about 60 s)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/telvane-window.sh
build=${1:-build}
# Where the Coded tab lies in the 1200 x 820 window.
CODED_TAB_X=${CODED_TAB_X:-575}
CODED_TAB_Y=${CODED_TAB_Y:-632}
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
click_telvane "$CODED_TAB_X" "$CODED_TAB_Y"

# A block, a frame, a block, a frame: both frames in, the third block not yet.
sleep 55
shoot_telvane "$docs/telvane-coded.png"
echo "wrote $docs/telvane-coded.png"
