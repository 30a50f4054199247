#!/usr/bin/env bash
# Builds the C hosts of tests/host as an outside host would, against the engine installed
# under PREFIX (headers and flags through pkg-config), and runs them:
# - DecodeRecording.c on a recording of one known block made by quadrel-beacon, through
#   the engine's worker and a message window;
# - DecodeWithDecoder.c through a decoder of its own, on weak recordings of blocks and of
#   coded frames, with each detector and repair: it must report exactly what the installed
#   quadrel-rx prints, and the coherent detector more good blocks than the differential one.
# Also: the installed version header, quadrel.pc and the library's soname tell one version.
# Usage: c_host_test.sh PREFIX BIN_DIR WORK_DIR   (CC and HOST_CFLAGS from the environment)
set -euo pipefail
prefix=$1 bin=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"

export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name quadrel.pc | head -1)")
pkg-config --exists quadrel
libdir=$(pkg-config --variable=libdir quadrel)
includedir=$(pkg-config --variable=includedir quadrel)

version=$(sed -n 's/^#define QUADREL_VERSION_STRING "\(.*\)"$/\1/p' "$includedir/quadrel/quadrel_version.h")
major=$(sed -n 's/^#define QUADREL_VERSION_MAJOR \([0-9]*\)$/\1/p' "$includedir/quadrel/quadrel_version.h")
[ "$(pkg-config --modversion quadrel)" = "$version" ] ||
    { echo "quadrel.pc says $(pkg-config --modversion quadrel), the header $version" >&2; exit 1; }
[ "$(readlink "$libdir/libquadrel.so.$major")" = "libquadrel.so.$version" ] ||
    { echo "libquadrel.so.$major does not lead to libquadrel.so.$version" >&2; exit 1; }

# The block: the type letter, then bytes that are not the demo blocks'.
python3 -c 'import sys; sys.stdout.buffer.write(b"X" + bytes((n * 37 + 11) & 0xFF for n in range(1, 512)))' \
    >"$work/block.raw"
"$bin/quadrel-beacon" --blocks-file "$work/block.raw" --idle-before 40 --idle-between 8 \
    "$work/beacon.wav" 2>/dev/null

for host in DecodeRecording DecodeWithDecoder; do
    # shellcheck disable=SC2046,SC2086
    "${CC:-cc}" -std=c11 -Wall -Wextra -Werror -pedantic ${HOST_CFLAGS:-} -o "$work/$host" \
        "$here/$host.c" $(pkg-config --cflags --libs quadrel) -lm
done
# The installed quadrel-rx; the ThreadSanitizer tree installs the library alone, and its
# quadrel-rx is the build tree's.
rx=$prefix/bin/quadrel-rx
[ -x "$rx" ] || rx=$bin/quadrel-rx
cd "$work" # the engine writes its correlation table here
export LD_LIBRARY_PATH=$libdir
./DecodeRecording beacon.wav block.raw

# quadrel-rx's JSON lines as DecodeWithDecoder prints its reports.
as_reports() {
    python3 -c '
import json, sys
for line in sys.stdin:
    r = json.loads(line)
    good = r["crc_ok"] if r["kind"] == "uncoded" else r["rs_ok"]
    def text(value, form):
        return "null" if value is None else form % value
    print(r["kind"], "%.2f" % r["offset_s"], "good" if good else "bad",
          text(r["frequency_hz"], "%.4f"), text(r["ebn0_db"], "%.2f"), r["bytes"])'
}
"$bin/quadrel-beacon" --blocks 12 --ebn0 9.5 --ssb --seed 21 blocks.wav 2>/dev/null
"$bin/quadrel-beacon" --mode beacon --blocks 4 --esn0 2 --phase-noise 3 --seed 5 frames.wav \
    2>/dev/null
for recording in blocks frames; do
    for settings in "differential 0" "coherent 2" "coherent 0 1640"; do
        read -r detector repair hz <<<"$settings"
        ./DecodeWithDecoder $recording.wav $detector $repair $hz >host.txt
        options=(--detector "$detector")
        [ "$repair" = 0 ] || options+=(--repair "$repair")
        [ -z "$hz" ] || options+=(--freq "$hz")
        "$rx" --json --keep-bad "${options[@]}" $recording.wav 2>/dev/null |
            as_reports >rx.txt
        grep -v '^track ' host.txt >reports.txt
        [ -s rx.txt ] || { echo "quadrel-rx found nothing in $recording.wav" >&2; exit 1; }
        diff rx.txt reports.txt ||
            { echo "$recording.wav, $settings: the C host's decoder and quadrel-rx differ" >&2; exit 1; }
        grep -q '^track ' host.txt || { echo "no second measured in $recording.wav" >&2; exit 1; }
        echo "$recording.wav, $settings: $(grep -c ' good ' reports.txt) good of $(wc -l <reports.txt)"
    done
done
good() { ./DecodeWithDecoder blocks.wav "$1" 0 | grep -c '^uncoded [0-9.]* good' || true; }
[ "$(good differential)" -lt "$(good coherent)" ] ||
    { echo "the coherent detector did not keep more blocks than the differential one" >&2; exit 1; }
