#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh --for build --for run --for test
build_dir="${BUILD_DIR:-build}"
# The icon and glyph generators are built and checked too; an existing build folder
# keeps its other settings.
if [ -f "$build_dir/CMakeCache.txt" ]; then
    cmake "$build_dir" -DLANYE_RESOURCE_TOOLS=ON >/dev/null
fi
scripts/build.sh -DLANYE_RESOURCE_TOOLS=ON
cd "$build_dir"
ctest --output-on-failure --timeout 300
