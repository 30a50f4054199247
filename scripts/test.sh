#!/usr/bin/env bash
# Builds and runs the whole test suite three times: the Release build, then under
# AddressSanitizer with UndefinedBehaviorSanitizer, then under ThreadSanitizer.
# --quick runs the Release build's tests only.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
[ "${1:-}" = "--quick" ] && exit 0

export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/sanitizers/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
# The ThreadSanitizer preset builds no widget tests (see TELVANE_BUILD_WIDGET_TESTS).
for preset in asan tsan; do
    echo "== tests under the $preset preset"
    cmake --preset "$preset" >/dev/null
    cmake --build "build-$preset" -j"$(nproc)"
    ctest --test-dir "build-$preset" --output-on-failure -j"$(nproc)"
done
