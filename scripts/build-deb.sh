#!/usr/bin/env bash
# Builds the Debian package (build-deb/rq517_VERSION_ARCH.deb): a release build without
# the tests, installed under /usr, its dependencies taken from the libraries it links.
# Install it with: sudo apt-get install ./build-deb/rq517_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
rm -f build-deb/rq517_*.deb
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-deb -j"$(nproc)"
(cd build-deb && cpack -G DEB)
ls build-deb/rq517_*.deb
