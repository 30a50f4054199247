#!/usr/bin/env bash
# Screenshot of the desktop receiver's Signal tab with the beacon panel for the README:
# telvane under Xvfb playing a generated recording of a beacon drifting upwards, with the
# beacon lock on against rigctld's dummy radio (which takes the corrections but, having no
# audio, cannot bring the beacon back). Writes docs/telvane-beacon-lock.png.
# Its settings stay in a scratch directory.
# Usage: scripts/screenshot-lock.sh [BUILD_DIR]   (default build; about 2 min 30 s)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
docs=$PWD/docs
work=$(mktemp -d)
xvfb_pid= telvane_pid= rigctld_pid=
cleanup() {
    for pid in $telvane_pid $rigctld_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Ten blocks, two and a half minutes, the carrier from 1585 Hz up by 0.25 Hz a second.
"$build/bin/quadrel-beacon" --blocks 10 --freq 1585 --drift 0.25 --ebn0 14 --ssb --seed 7 \
    "$work/beacon.wav" >/dev/null

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
rigctld -m 1 -T 127.0.0.1 -t "$port" >/dev/null 2>&1 &
rigctld_pid=$!
for _ in $(seq 50); do rigctl -m 2 -r "127.0.0.1:$port" f >/dev/null 2>&1 && break; sleep 0.1; done
rigctl -m 2 -r "127.0.0.1:$port" M USB 2400 F 145950000

mkdir -p "$work/config/Brenvale Software" && mkdir -m 700 "$work/runtime"
cat >"$work/config/Brenvale Software/Telvane.conf" <<CONF
[Radio]
BeaconLock=true
UseRigctld=true
RigctldHost=127.0.0.1
RigctldPort=$port
TargetHz=1600
DeadbandHz=3
CONF

display=${DISPLAY_NUMBER:-:58}
Xvfb "$display" -screen 0 1280x900x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

(cd "$work" && QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" "$OLDPWD/$build/bin/telvane" "$work/beacon.wav" \
    >"$work/telvane.log" 2>&1) &
telvane_pid=$!
window=
for _ in $(seq 100); do
    window=$(xdotool search --name '^Telvane$' 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "telvane did not open its window" >&2; cat "$work/telvane.log" >&2; exit 1; }
xdotool windowmove "$window" 0 0
xdotool windowsize "$window" 1200 820

# Near the recording's end: two minutes of drift on the chart, several corrections made.
sleep "${SHOOT_AFTER:-140}"
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+0+0" +repage "$docs/telvane-beacon-lock.png"
echo "wrote $docs/telvane-beacon-lock.png (radio now at $(rigctl -m 2 -r "127.0.0.1:$port" f) Hz)"
