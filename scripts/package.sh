#!/usr/bin/env bash
# Builds the Debian packages out/telvane_<version>_<arch>.deb (the engine's runtime
# library and the programs) and out/telvane-dev_<version>_<arch>.deb (the engine's
# headers, libquadrel.so and quadrel.pc): a Release build installed under /usr (no tests,
# no benchmarks) into build-package/, packed by cpack with its dependencies found by
# dpkg-shlibdeps.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DTELVANE_BUILD_TESTS=OFF -DTELVANE_BUILD_BENCH=OFF
cmake --build build-package -j"$(nproc)"
rm -f build-package/telvane*.deb
(cd build-package && cpack -G DEB)
mkdir -p out
cp build-package/telvane_*.deb build-package/telvane-dev_*.deb out/
ls -l out/telvane_*.deb out/telvane-dev_*.deb
