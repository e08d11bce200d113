#!/usr/bin/env bash
# Installs, builds and starts the window program (USB build; pass "lpt" for the
# printer-port build). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The programs only: the tests are built by scripts/test.sh.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
program=build/src/app/rq517
if [ "${1:-}" = "lpt" ]; then
  program=build/src/app/rq517-lpt
  shift
fi
exec "$program" "$@"
