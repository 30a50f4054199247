#!/usr/bin/env bash
# Screenshot of the desktop receiver's Signal tab with the beacon panel for the README:
# telvane under Xvfb playing a generated recording of a beacon drifting upwards, with the
# beacon lock on against rigctld's dummy radio (which takes the corrections but, having no
# audio, cannot bring the beacon back). Writes docs/telvane-beacon-lock.png.
# Its settings stay in a scratch directory.
# Usage: scripts/screenshot-lock.sh [BUILD_DIR]   (default build; about 2 min)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/telvane-window.sh
build=${1:-build}
docs=$PWD/docs
work=$(mktemp -d)
rigctld_pid=
cleanup() {
    kill "$rigctld_pid" 2>/dev/null || true
    close_telvane_window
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

mkdir -p "$work/config/Brenvale Software"
cat >"$work/config/Brenvale Software/Telvane.conf" <<CONF
[Radio]
BeaconLock=true
UseRigctld=true
RigctldHost=127.0.0.1
RigctldPort=$port
TargetHz=1600
DeadbandHz=3
CONF

start_xvfb
open_telvane "$work/beacon.wav"

# Near the recording's end: two minutes of drift on the chart, several corrections made.
sleep "${SHOOT_AFTER:-100}"
shoot_telvane "$docs/telvane-beacon-lock.png"
echo "wrote $docs/telvane-beacon-lock.png (radio now at $(rigctl -m 2 -r "127.0.0.1:$port" f) Hz)"
