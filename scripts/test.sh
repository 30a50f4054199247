#!/usr/bin/env bash
# The test command. Builds three trees from their CMake presets (Ninja, through ccache)
# and runs:
#   build-asan/  every test, under AddressSanitizer with UndefinedBehaviorSanitizer (-O1)
#   build-tsan/  the tests of the modules that run threads, under ThreadSanitizer
#   build/       Release: everything but the tests, benchmarks included, and the main job,
#                scripts/demo.sh, which must print the seven demo blocks with good CRCs
# The sanitized tests mostly wait on the clock, so each tree's tests run while the next
# tree compiles at the lowest priority, on what the tests leave of the processors.
# --quick: the Release tree with its tests, and those tests only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
source scripts/configure-preset.sh
test_jobs=$(nproc)

if [ "${1:-}" = "--quick" ]; then
    configure_preset release -DTELVANE_BUILD_TESTS=ON
    cmake --build --preset release
    ctest --preset release -j"$test_jobs"
    exit 0
fi

for preset in asan tsan release; do
    configure_preset "$preset"
done

# Each tree's tests run in the background, into the tree's test-run.log, while the next
# tree builds; then they are waited for and shown. A failure is counted and the rest goes
# on, so that one run tells of every tree.
failed=0
tests_pid=
start_tests() {
    echo "== tests under the $1 preset, in the background"
    tests_preset=$1
    ctest --preset "$1" -j"$test_jobs" >"build-$1/test-run.log" 2>&1 &
    tests_pid=$!
}
finish_tests() {
    [ -n "$tests_pid" ] || return 0
    local result=0
    wait "$tests_pid" || result=$?
    tests_pid=
    echo "== tests under the $tests_preset preset"
    cat "build-$tests_preset/test-run.log"
    [ "$result" -eq 0 ] || failed=1
}

echo "== building build-asan/"
cmake --build --preset asan
start_tests asan
echo "== building build-tsan/"
tsan_built=1
nice -n 19 cmake --build --preset tsan || tsan_built=0 failed=1
finish_tests
[ "$tsan_built" -eq 0 ] || start_tests tsan
echo "== building build/"
nice -n 19 cmake --build --preset release || failed=1
finish_tests
if [ "$failed" -ne 0 ]; then
    echo "test.sh: a build or a test failed (above)" >&2
    exit 1
fi

# The demo recording's blocks are those of tools/beacongen/DemoBlocks.cpp.
echo "== the main job: scripts/demo.sh"
output=$(bash scripts/demo.sh 2>&1) || { echo "$output"; exit 1; }
echo "$output"
decoded=$(grep -oE "block '.'  CRC OK" <<<"$output" | cut -d"'" -f2 | tr -d '\n')
[ "$decoded" = AEKLMNX ] ||
    { echo "the demo gave blocks '$decoded' with a good CRC, not the seven AEKLMNX" >&2; exit 1; }
