#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages from one cpack run, in build-deb/:
#   rq517-cli_VERSION-1_ARCH.deb   the command line and the virtual board (Qt Core and
#                                  SerialPort only)
#   rq517_VERSION-1_ARCH.deb       the window programs; depends on rq517-cli of its version
# A release build with Debian's compiler and linker flags, without the tests and the
# benches, installed under /usr; each package's dependencies come from the libraries its own
# programs link. Only the build's own dependencies are installed for it.
# Install both with: sudo apt-get install ./build-deb/rq517-cli_*.deb ./build-deb/rq517_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --build
rm -f build-deb/*.deb
# Debian's hardening flags (fortified functions, stack protector, relro), as its own packages
# are built.
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CXXFLAGS LDFLAGS
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-deb "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DRQ517_BUILD_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
ls build-deb/*.deb
