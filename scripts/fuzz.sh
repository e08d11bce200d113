#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets (clang, libFuzzer) and runs each for SECONDS, starting from its
# seed corpus in fuzz/corpus/<target>; prints executions and findings per target.
# New inputs go to the build folder, findings to build-fuzz/findings/<target>/. Exits 1
# when any target found something (a crash, a broken invariant, a leak or a time-out).
# Copy a finding's input into fuzz/corpus/<target>/ (named for what it shows): every later
# run then replays it first.
#   scripts/fuzz.sh SECONDS [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET...]}
shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_table_file fuzz_reply_checks fuzz_probe_stream
  fuzz_registry_listing fuzz_field_text)
dir=build-fuzz

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRQ517_FUZZ=ON >/dev/null
cmake --build "$dir" -j"$(nproc)" --target rq517_fuzz_all

export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
failed=0
summary=()
for t in "${targets[@]}"; do
  seeds=fuzz/corpus/$t
  work=$dir/corpus/$t
  findings=$dir/findings/$t
  log=$dir/findings/$t.log
  mkdir -p "$work" "$findings" "$seeds"
  rm -f "$findings"/*
  set +e
  "$dir/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$work" "$seeds" >"$log" 2>&1
  rc=$?
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  [ -z "$execs" ] && execs=$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#')
  found=$(find "$findings" -type f | wc -l)
  if [ "$rc" -ne 0 ] && [ "$found" -eq 0 ]; then
    found=1 # stopped by a report that left no input behind
  fi
  line=$(printf '%-22s executions %10s  findings %d' "$t" "${execs:-0}" "$found")
  summary+=("$line")
  echo "$line"
  if [ "$found" -ne 0 ]; then
    failed=1
    grep -m3 -E 'invariant broken|ERROR: |runtime error' "$log" | sed 's/^/    /' || true
    find "$findings" -type f | sed 's/^/    input: /'
  fi
done
echo "--- fuzz, $seconds s per target"
printf '%s\n' "${summary[@]}"
exit "$failed"
