#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Times `rq517-cli ports --probe` over four silent virtual boards and one that answers,
# listed through RQ517_EXTRA_PORTS. Prints the elapsed seconds; one probe time is 0.5 s.
# usage: bench/ports_probe.sh [BUILD_DIR]
set -euo pipefail
B=${1:-build}
dir=$(mktemp -d)
pids=()
trap 'kill "${pids[@]}" 2>/dev/null; wait 2>/dev/null; rm -rf "$dir"' EXIT
ports=()
for k in 1 2 3 4 5; do
  if [ "$k" = 3 ]; then
    "$B/tools/boardsim/rq517-boardsim" > "$dir/sim$k" 2>&1 &
  else
    "$B/tools/boardsim/rq517-boardsim" --fault silent > "$dir/sim$k" 2>&1 &
  fi
  pids+=($!)
done
for k in 1 2 3 4 5; do
  for _ in $(seq 50); do grep -q PORT "$dir/sim$k" && break; sleep 0.1; done
  ports+=("$(awk '/PORT/{print $2}' "$dir/sim$k")")
done
extra=$(IFS=:; echo "${ports[*]}")
start=$(date +%s%N)
RQ517_EXTRA_PORTS=$extra "$B/tools/cli/rq517-cli" ports --probe
end=$(date +%s%N)
echo "ports --probe over ${#ports[@]} virtual ports (4 silent): $(( (end - start) / 1000000 )) ms"
