#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in a fresh folder and
# runs every test.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
tools/check_crt.sh
build=build-test
rm -rf "$build"
# The benchmarks are built too (not run), so that they keep up with the code.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DENABLE_SANITIZERS=ON -DBUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"
export PLATFORM_BACKEND=headless
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
python3 -m unittest discover -s tools/matchserver -p 'test_*.py'

