#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the whole tree a second time with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer in its own folder and runs every test there. Any report
# ends the test that made it with a non-zero status, so ctest fails.
#   scripts/test-sanitizers.sh [BUILD_DIR]   (default: build-asan)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build-asan}

compiler=()
if command -v clang++ >/dev/null; then
  compiler=(-DCMAKE_CXX_COMPILER=clang++)
fi
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# -O1 with line tables only: reports keep file and line, the build stays short.
flags="-O1 -g1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
start=$(date +%s)
cmake -S . -B "$dir" "${generator[@]}" "${compiler[@]}" "${launcher[@]}" \
  -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
cmake --build "$dir" -j"$(nproc)"
built=$(date +%s)

# Qt itself is not instrumented; the suppressions name only what system libraries keep
# until exit, never the project's own code. Reports go to files, so that one made
# by a program a test starts (the command line, the virtual board) fails the run even
# where the test does not look at that program's exit status.
reports=$root/$dir/sanitizer-reports
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$reports/asan"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:log_path=$reports/ubsan"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$dir" --output-on-failure -j1 || status=1
if [ -n "$(ls -A "$reports")" ]; then
  echo "sanitizer reports:"
  for f in "$reports"/*; do
    echo "=== $f"
    cat "$f"
  done
  status=1
fi
done_at=$(date +%s)
echo "sanitizer build: $((built - start)) s, sanitizer tests: $((done_at - built)) s (wall clock)"
echo "CPU time of this script and its children (user, system):"
times
exit "$status"
