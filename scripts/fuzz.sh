#!/usr/bin/env bash
# Fuzzes the WAV reading (the RIFF reader, the engine's WAV source and the headless
# receiver's input) and the coded frames' stream receiver with libFuzzer under
# AddressSanitizer and UBSan, each half of the runs.
# Usage: scripts/fuzz.sh [RUNS]   (default 10000000, spread over the machine's cores)
# Findings land in build-fuzz/findings/; the corpus grows in build-fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-10000000}

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
install() {
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "$@"
}

missing=()
for package in cmake make; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -gt 0 ] && install "${missing[@]}"

# Whichever clang is installed: plain clang++ first, else the newest versioned one;
# with none, the distribution's default clang and its runtimes.
find_clang() {
    if command -v clang++ >/dev/null; then
        echo clang++
        return
    fi
    compgen -c | grep -E '^clang\+\+-[0-9]+$' | sort -t- -k2 -n | tail -1
}
cxx=$(find_clang)
if [ -z "$cxx" ]; then
    install clang libclang-rt-dev
    cxx=$(find_clang)
fi
cc=${cxx/clang++/clang}

# libFuzzer lives in the compiler-rt package of the compiler's own version.
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
fuzzer_links() {
    echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
        "$cxx" -x c++ -fsanitize=fuzzer,address - -o "$probe_dir/probe" 2>/dev/null
}
if ! fuzzer_links; then
    major=$("$cxx" -dumpversion | cut -d. -f1)
    if apt-cache show "libclang-rt-$major-dev" >/dev/null 2>&1; then
        install "libclang-rt-$major-dev"
    else
        install libclang-rt-dev
    fi
    fuzzer_links || { echo "$cxx cannot link libFuzzer" >&2; exit 1; }
fi
echo "Fuzzing with $cxx ($("$cxx" -dumpversion))"

CC=$cc CXX=$cxx cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTELVANE_FUZZ=ON -DTELVANE_BUILD_TESTS=OFF -DTELVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_wav_input fuzz_coded_receiver \
    make_seed_corpus

mkdir -p build-fuzz/corpus build-fuzz/corpus-coded build-fuzz/seeds build-fuzz/findings
build-fuzz/bin/make_seed_corpus build-fuzz/seeds
jobs=$(nproc)
cd build-fuzz/findings
../bin/fuzz_wav_input -runs=$((runs / 2 / jobs)) -jobs="$jobs" -workers="$jobs" \
    -max_len=65536 -print_final_stats=1 ../corpus ../seeds
# Its input is a program of pushes, so a short one already makes whole frames.
../bin/fuzz_coded_receiver -runs=$((runs / 2 / jobs)) -jobs="$jobs" -workers="$jobs" \
    -max_len=8192 -print_final_stats=1 ../corpus-coded
