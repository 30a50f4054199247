#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, if any are missing.
set -euo pipefail

# time and procps: the benchmark scripts measure with /usr/bin/time and ps. gcc and
# python3: the tests build a C host of the installed engine and run the README's Python
# example. QtConcurrent comes with qt6-base-dev. libhamlib-dev: quadrel-rx and telvane
# keep the radio on frequency through Hamlib; libhamlib-utils: rigctld, which their tests
# start with the dummy radio. nlohmann-json3-dev: quadrel-rx reads and quadrel-beacon writes
# the metadata of SigMF I/Q recordings. ninja-build and ccache: the builds (CMakePresets.json), compiled
# objects kept in ~/.cache/ccache for the next tree or clone.
packages=(cmake g++ gcc python3 make ninja-build ccache pkg-config libgtest-dev libgmock-dev libbenchmark-dev libasound2-dev
          libcli11-dev libsndfile1-dev libsoxr-dev time procps qt6-base-dev xvfb xauth imagemagick
          xdotool locales dpkg-dev file
          libhamlib-dev libhamlib-utils nlohmann-json3-dev)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
