#!/usr/bin/env bash
# The Coded tab's screenshot for the README: telvane in a real X window under Xvfb playing a
# generated beacon-mode recording (blocks and coded frames alternating) with the Coded tab
# open, once two frames are in. Writes docs/telvane-coded.png (1200 x 820).
# Its settings, logs and single-instance lock stay in a scratch directory.
# Usage: scripts/screenshot-coded.sh [BUILD_DIR]   (default build; about 60 s)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
# Where the Coded tab lies in the 1200 x 820 window.
CODED_TAB_X=${CODED_TAB_X:-575}
CODED_TAB_Y=${CODED_TAB_Y:-632}
docs=$PWD/docs
work=$(mktemp -d)
xvfb_pid= telvane_pid=
cleanup() {
    for pid in $telvane_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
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

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x900x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

mkdir -m 700 "$work/runtime"
# No sound card here: the window opens all the same and plays the recording.
(cd "$work" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" "$OLDPWD/$build/bin/telvane" beacon.wav \
    >"$work/telvane.log" 2>&1) &
telvane_pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Telvane$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "telvane did not open its window" >&2; cat "$work/telvane.log" >&2; exit 1; }
# Placed and sized again until it holds: the window may still be settling.
for _ in $(seq 50); do
    xdotool windowmove "$window" 0 0
    xdotool windowsize "$window" 1200 820
    sleep 0.2
    eval "$(xdotool getwindowgeometry --shell "$window")"
    [ "$WIDTH" = 1200 ] && [ "$HEIGHT" = 820 ] && break
done
sleep 1
xdotool mousemove --window "$window" "$CODED_TAB_X" "$CODED_TAB_Y" click 1

# A block, a frame, a block, a frame: both frames in, the third block not yet.
sleep 55
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$docs/telvane-coded.png"
echo "wrote $docs/telvane-coded.png"
