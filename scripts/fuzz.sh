#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs them side by side for a bounded time: scripts/fuzz.sh [seconds per target, default 30].
# Seeds come from tests/fuzz/corpus/<target>; new inputs, logs and any crashing input go to
# build-fuzz/. Exits non-zero when a target finds a crash, a leak, a time-out or a failed check.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
scripts/deps.sh clang-14 libclang-rt-14-dev
build_dir="${FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DLANYE_FUZZ=ON
fi
cmake --build "$build_dir" --target fuzz_targets
export QT_QPA_PLATFORM=offscreen
# The targets write a file or two per input: on a disk, syncing them is most of the time.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi

names=()
pids=()
for target in "$build_dir"/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    seeds="tests/fuzz/corpus/${name#fuzz_}"
    work="$build_dir/corpus/${name#fuzz_}"
    findings="$build_dir/findings/$name"
    mkdir -p "$work" "$findings" "$build_dir/logs"
    options=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048
        -print_final_stats=1 -artifact_prefix="$findings/")
    dict="tests/fuzz/${name#fuzz_}.dict"
    [ -f "$dict" ] && options+=(-dict="$dict")
    echo "== $name for ${seconds}s (log: $build_dir/logs/$name.log)"
    "$target" "${options[@]}" "$work" "$seeds" >"$build_dir/logs/$name.log" 2>&1 &
    names+=("$name")
    pids+=($!)
done
[ ${#names[@]} -gt 0 ] || { echo "fuzz: no targets were built" >&2; exit 1; }

failed=0
for i in "${!names[@]}"; do
    log="$build_dir/logs/${names[$i]}.log"
    if wait "${pids[$i]}"; then
        echo "== ${names[$i]}:"
        grep -E '^(Done|stat::)' "$log" || tail -n 5 "$log"
    else
        failed=1
        echo "== ${names[$i]} FAILED; the input that failed is in $build_dir/findings/${names[$i]}" >&2
        tail -n 60 "$log" >&2
    fi
done
[ $failed -eq 0 ] || exit 1
echo "fuzz: all targets ran without a finding"
