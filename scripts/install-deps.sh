#!/usr/bin/env bash
# Installs what the build, the tests (also under the sanitizers and the fuzzer), the Debian
# package and the try-it-out need on Debian 12.
# Does nothing when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake
  qt6-base-dev qt6-serialport-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql postgresql
  xvfb xauth
  dpkg-dev file desktop-file-utils appstream shared-mime-info man-db
  clang libclang-rt-14-dev ninja-build ccache
  strace
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
