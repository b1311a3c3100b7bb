#!/usr/bin/env bash
# Starts the program from source: checks for a display, installs what building and running
# need, builds the program alone into build/ and starts it from there. Run it as yourself:
# it asks for sudo only to install packages, and build/ stays yours.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start this from a desktop session (or set DISPLAY) to see the program's window." >&2
    exit 1
fi
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ]; then
    echo "Run scripts/run.sh as yourself, without sudo: it calls sudo itself to install packages." >&2
    exit 1
fi
build_dir="${BUILD_DIR:-build}"
if [ -e "$build_dir" ] && [ ! -w "$build_dir" ]; then
    echo "$build_dir/ is not yours to write (made with sudo?): sudo chown -R $(id -un) $build_dir" >&2
    exit 1
fi
scripts/deps.sh --for build --for run
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}"
fi
cmake --build "$build_dir" --target lanye-camera
exec "$build_dir/lanye-camera" "$@"
