#!/usr/bin/env bash
# Installs what is missing, then configures and builds in Release into build/ (the
# programs, the engine and the benchmarks; scripts/test.sh --quick adds the tests).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
source scripts/configure-preset.sh
configure_preset release
cmake --build --preset release
