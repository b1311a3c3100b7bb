#!/usr/bin/env bash
# Builds the Debian package build-deb/lanye-camera_<version>_<arch>.deb with CPack: a release
# build of the program alone, installed under /usr. Install it with
#   sudo apt-get install ./build-deb/lanye-camera_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --for build --for package
build_dir="${PACKAGE_BUILD_DIR:-build-deb}"
# Installing builds only what is installed, not the tests and the benchmark.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
cmake --build "$build_dir" --target lanye-camera lanye-face lanye-segment lanye-camera-man
rm -f "$build_dir"/lanye-camera_*.deb
(cd "$build_dir" && cpack -G DEB)
ls "$build_dir"/lanye-camera_*.deb
