#!/usr/bin/env bash
# Builds what is missing (as scripts/build.sh does) and starts the desktop receiver from
# the source tree; it writes its logs and CorData.prn in the current directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/build.sh" >/dev/null
exec "$root/build/bin/telvane" "$@"
