#!/usr/bin/env bash
# No program or library of the project, in the build tree or installed, carries an empty
# run-path entry: the dynamic loader takes one for the current directory, so a library
# dropped beside a user's recordings would run inside the receiver.
# Usage: runpath_test.sh FILE...
set -euo pipefail
status=0
for file in "$@"; do
    [ -e "$file" ] || { echo "missing: $file"; status=1; continue; }
    path=$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]/\2/p')
    if [ -n "$path" ] && { [[ "$path" == :* ]] || [[ "$path" == *: ]] || [[ "$path" == *::* ]]; }; then
        echo "empty run-path entry in $file: [$path]"
        status=1
    fi
    echo "$file: [${path}]"
done
exit $status
