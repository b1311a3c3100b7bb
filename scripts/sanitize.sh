#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs the whole test suite once. Any finding (memory error, leak, undefined
# behaviour) ends the test that made it with a failure, and so this script.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build_dir="${SANITIZE_BUILD_DIR:-build-asan}"
if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLANYE_SANITIZE=ON
fi
cmake --build "$build_dir"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Third-party libraries are built without frame pointers: full stacks make leaks inside them
# recognisable, and the suppressions name those libraries only.
export LSAN_OPTIONS="fast_unwind_on_malloc=0:suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
cd "$build_dir"
# The benchmark's smoke run is left out: in this Debug build its scripted drag in the cut
# dialog, opened from within the snapshot click, does not reach the picture (the dialog's own
# tests drag it under the sanitizers); it runs in scripts/test.sh.
ctest --output-on-failure --timeout 1200 -E '^bench_smoke$'
