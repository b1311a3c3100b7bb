#!/usr/bin/env bash
# Installs what is missing, builds, and runs the benchmark: the program's preview cost,
# start-up, snapshot, cut and memory next to their floors, printed as a table.
#   scripts/bench.sh            the full run (about eight minutes)
#   scripts/bench.sh --smoke    about a second of each figure, to see that it all runs
#   scripts/bench.sh --runs N   N runs a figure instead of 5
#   scripts/bench.sh --xvfb     paint on a virtual X server instead of the offscreen platform
# The machine should be otherwise idle: the figures are CPU and wall-clock times.
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
xvfb=0
for arg in "$@"; do
    if [ "$arg" = "--xvfb" ]; then xvfb=1; else args+=("$arg"); fi
done
scripts/deps.sh
scripts/build.sh
bench="${BUILD_DIR:-build}/bench/lanye-bench"
if [ $xvfb -eq 1 ]; then
    exec env QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x800x24" "$bench" "${args[@]}"
fi
exec env QT_QPA_PLATFORM=offscreen "$bench" "${args[@]}"
