#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time: scripts/fuzz.sh [seconds per target, default 30].
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
scripts/deps.sh clang-14 libclang-rt-14-dev
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DLANYE_FUZZ=ON
fi
cmake --build "$build_dir"
export QT_QPA_PLATFORM=offscreen
for target in "$build_dir"/tests/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="tests/fuzz/corpus/${name#fuzz_}"
    work="$build_dir/corpus/${name#fuzz_}"
    mkdir -p "$work"
    echo "== $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$work" "$corpus" 2>&1 | tail -n 12
done
echo "fuzz: all targets ran without a finding"
