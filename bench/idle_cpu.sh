#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Idle cost of the window program's presence tick: the share of one core the window uses
# over a window of SECONDS with 1 and with 8 virtual boards added to the machine's own
# serial ports, and the openat calls of one tick (strace, averaged over the ticks of a
# 63-second trace, which holds the once-a-minute walk made without a change in /dev).
# Runs on Qt's offscreen platform.
#
#   bench/idle_cpu.sh [BUILD_DIR] [SECONDS]      (defaults: build 60)
set -euo pipefail

build=${1:-build}
seconds=${2:-60}
app=$build/src/app/rq517
sim=$build/tools/boardsim/rq517-boardsim
cli=$build/tools/cli/rq517-cli
hz=$(getconf CLK_TCK)
tick_s=3
trace_s=63

command -v strace >/dev/null || { echo "strace is needed (scripts/install-deps.sh)"; exit 1; }
[ -x "$app" ] && [ -x "$sim" ] && [ -x "$cli" ] || { echo "build $app, $sim and $cli first"; exit 1; }

work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

measure() {
  local boards=$1 extra="" i
  local sims=()
  for ((i = 0; i < boards; i++)); do
    "$sim" --fast >"$work/sim$i" &
    sims+=($!)
    pids+=($!)
  done
  for ((i = 0; i < boards; i++)); do
    for _ in $(seq 50); do grep -q '^PORT ' "$work/sim$i" 2>/dev/null && break; sleep 0.1; done
    extra="$extra${extra:+:}$(awk '/^PORT /{print $2}' "$work/sim$i")"
  done
  local listed
  listed=$(RQ517_EXTRA_PORTS=$extra "$cli" ports | wc -l)

  RQ517_EXTRA_PORTS=$extra QT_QPA_PLATFORM=offscreen "$app" >"$work/app.log" 2>&1 &
  local app_pid=$!
  pids+=($app_pid)
  sleep 5 # start-up check and first ticks

  local t0 t1
  t0=$(cpu_ticks $app_pid)
  sleep "$seconds"
  t1=$(cpu_ticks $app_pid)
  awk -v d=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v b="$boards" -v l="$listed" \
    'BEGIN { printf "boards %d, listed ports %d: idle CPU %.2f %% of one core over %d s (%d ms)\n", b, l, 100 * d / hz / s, s, 1000 * d / hz }'

  timeout -s INT "$trace_s" strace -f -c -e trace=openat -p "$app_pid" -o "$work/strace" || true
  local calls
  calls=$(awk '$NF == "openat" { print $4 }' "$work/strace")
  awk -v c="${calls:-0}" -v t="$trace_s" -v k="$tick_s" -v l="$listed" \
    'BEGIN { printf "listed ports %d: openat %d in %d s = %.0f per presence tick\n", l, c, t, c / (t / k) }'

  kill "$app_pid" "${sims[@]}" 2>/dev/null || true
  wait "$app_pid" "${sims[@]}" 2>/dev/null || true
}

measure 1
measure 8
