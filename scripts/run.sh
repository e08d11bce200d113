#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs, builds and starts the window program (USB build; pass "lpt" for the
# printer-port build). Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The programs only: the tests are built by scripts/test.sh.
# Ninja and ccache (both installed by install-deps.sh) keep rebuilds short.
generator=()
command -v ninja >/dev/null && [ ! -f build/Makefile ] && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBUILD_TESTING=OFF
cmake --build build -j"$(nproc)"
program=build/src/app/rq517
if [ "${1:-}" = "lpt" ]; then
  program=build/src/app/rq517-lpt
  shift
fi
exec "$program" "$@"
