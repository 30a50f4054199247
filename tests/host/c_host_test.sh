#!/usr/bin/env bash
# Builds tests/host/DecodeRecording.c as an outside host would, against the engine
# installed under PREFIX (headers and flags through pkg-config), and runs it on a
# recording of one known block made by quadrel-beacon.
# Usage: c_host_test.sh PREFIX BIN_DIR WORK_DIR   (CC and HOST_CFLAGS from the environment)
set -euo pipefail
prefix=$1 bin=$2 work=$3
source=$(dirname "$0")/DecodeRecording.c
rm -rf "$work" && mkdir -p "$work"

export PKG_CONFIG_PATH=$(dirname "$(find "$prefix" -name quadrel.pc | head -1)")
pkg-config --exists quadrel
# The block: the type letter, then bytes that are not the demo blocks'.
python3 -c 'import sys; sys.stdout.buffer.write(b"X" + bytes((n * 37 + 11) & 0xFF for n in range(1, 512)))' \
    >"$work/block.raw"
"$bin/quadrel-beacon" --blocks-file "$work/block.raw" --idle-before 40 --idle-between 8 \
    "$work/beacon.wav" 2>/dev/null

# shellcheck disable=SC2046,SC2086
"${CC:-cc}" -std=c11 -Wall -Wextra -Werror -pedantic ${HOST_CFLAGS:-} -o "$work/decode-recording" \
    "$source" $(pkg-config --cflags --libs quadrel)
cd "$work" # the engine writes its CorData.prn here
LD_LIBRARY_PATH=$(pkg-config --variable=libdir quadrel) ./decode-recording beacon.wav block.raw
