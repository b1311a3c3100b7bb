#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program from its build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: start this from a desktop session (or set DISPLAY) to see the program's window." >&2
    exit 1
fi
exec "${BUILD_DIR:-build}/lanye-camera"
