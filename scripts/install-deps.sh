#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages the project needs; does nothing when they are there.
#   scripts/install-deps.sh           everything: the build, the tests (also under the
#                                     sanitizers and the fuzzer), the package checks, CI
#   scripts/install-deps.sh --build   only what building the programs and the Debian
#                                     packages needs (scripts/build-deb.sh)
# Uses sudo when not run as root. When another apt holds its lock (a second session,
# unattended-upgrades), it says so and waits for it instead of failing.
set -euo pipefail

# Building the programs, their manual pages and the .deb (dpkg-shlibdeps, file).
build_packages=(
  build-essential cmake
  qt6-base-dev qt6-serialport-dev libgl-dev
  libqt6sql6-sqlite
  help2man dpkg-dev file
)
# The tests, the sanitizer and fuzz builds, the package checks (lintian) and CI.
check_packages=(
  ninja-build ccache clang libclang-rt-14-dev
  xvfb xauth strace
  dbus at-spi2-core python3-gi gir1.2-atspi-2.0
  attr acl
  libqt6sql6-psql postgresql
  desktop-file-utils appstream shared-mime-info man-db libxml2-utils
  lintian
)

packages=("${build_packages[@]}")
case "${1:-}" in
--build) ;;
"") packages+=("${check_packages[@]}") ;;
*)
  echo "usage: scripts/install-deps.sh [--build]" >&2
  exit 2
  ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

# apt-get waits up to 10 minutes for dpkg's lock on its own; the lists lock of an update and
# a lock taken between our steps are retried here, with a word on what is happening.
apt_get() {
  local attempt err
  err=$(mktemp)
  for attempt in $(seq 1 40); do
    if $SUDO apt-get -o DPkg::Lock::Timeout=600 "$@" 2>"$err"; then
      cat "$err" >&2
      rm -f "$err"
      return 0
    fi
    cat "$err" >&2
    if ! grep -Eqi 'could not get lock|unable to (acquire|lock)|is another process using it' "$err"; then
      rm -f "$err"
      return 1
    fi
    echo "install-deps.sh: another apt or dpkg holds its lock (attempt $attempt of 40);" \
      "waiting ${RQ517_APT_RETRY_SECONDS:-15} s for it to finish..." >&2
    sleep "${RQ517_APT_RETRY_SECONDS:-15}"
  done
  rm -f "$err"
  echo "install-deps.sh: apt's lock was held for 10 minutes; run this again when the" \
    "other installation has finished." >&2
  return 1
}

echo "install-deps.sh: installing ${missing[*]}"
apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
