#!/usr/bin/env bash
# The main job: decode the demo beacon recording (generated on first use) and print
# every block received.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
recording=out/demo-beacon.wav
if [ ! -f "$recording" ]; then
    mkdir -p out
    # A beacon 7 Hz off the tuned frequency, in noise at 14 dB Eb/N0, through an
    # SSB receiver's passband.
    build/bin/quadrel-beacon --offset 7 --ebn0 14 --ssb --seed 2026 "$recording"
fi
build/bin/quadrel-rx "$recording"
