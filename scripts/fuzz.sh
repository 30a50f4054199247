#!/usr/bin/env bash
# Fuzzes the WAV reading (the RIFF reader, the engine's WAV source and the headless
# receiver's input) with libFuzzer under AddressSanitizer and UBSan.
# Usage: scripts/fuzz.sh [RUNS]   (default 10000000, spread over the machine's cores)
# Findings land in build-fuzz/findings/; the corpus grows in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000}

missing=()
for package in clang libclang-rt-14-dev cmake make; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTELVANE_FUZZ=ON -DTELVANE_BUILD_TESTS=OFF -DTELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_wav_input make_seed_corpus

mkdir -p build-fuzz/corpus build-fuzz/seeds build-fuzz/findings
build-fuzz/bin/make_seed_corpus build-fuzz/seeds
jobs=$(nproc)
cd build-fuzz/findings
../bin/fuzz_wav_input -runs=$((runs / jobs)) -jobs="$jobs" -workers="$jobs" \
    -max_len=65536 -print_final_stats=1 ../corpus ../seeds
