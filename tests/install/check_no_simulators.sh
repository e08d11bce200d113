#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The shipped programs link no simulator: none of them holds a function that a simulator
# library defines. The control program (the virtual board's) must hold some, which shows
# that the check can see a simulator where there is one.
# Usage: check_no_simulators.sh SIMULATOR_LIBRARY... -- PROGRAM... -- CONTROL_PROGRAM
set -euo pipefail
libs=()
while [ "$1" != -- ]; do libs+=("$1"); shift; done
shift
programs=()
while [ "$1" != -- ]; do programs+=("$1"); shift; done
control=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# The functions a file defines (text symbols), mangled, one a line.
functions() { nm -P --defined-only "$1" | awk '$2 == "T" { print $1 }' | LC_ALL=C sort -u; }

for lib in "${libs[@]}"; do functions "$lib"; done | LC_ALL=C sort -u >"$work/sim"
count=$(wc -l <"$work/sim")
if [ "$count" -lt 10 ]; then
  echo "FAIL: only $count functions found in the simulator libraries" >&2
  exit 1
fi

for program in "${programs[@]}" "$control"; do
  functions "$program" >"$work/prog"
  if [ ! -s "$work/prog" ]; then
    echo "FAIL: $program has no symbols to check (stripped?)" >&2
    failures=$((failures + 1))
    continue
  fi
  LC_ALL=C comm -12 "$work/sim" "$work/prog" >"$work/both"
  name=$(basename "$program")
  if [ "$program" = "$control" ]; then
    [ -s "$work/both" ] || { echo "FAIL: $name holds no simulator function" >&2; failures=$((failures + 1)); }
    echo "$name: $(wc -l <"$work/both") simulator functions (control)"
  elif [ -s "$work/both" ]; then
    echo "FAIL: $name holds simulator functions:" >&2
    c++filt <"$work/both" | head -20 >&2
    failures=$((failures + 1))
  else
    echo "$name: no simulator function among $(wc -l <"$work/prog")"
  fi
done
echo "$count functions in the simulator libraries"
exit $((failures > 0))
