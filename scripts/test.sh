#!/bin/sh
# Installs what is missing, builds, and runs every test: the Release build
# (the one players and packagers make), then a clang build with
# AddressSanitizer and UndefinedBehaviorSanitizer (which also runs the
# fuzzers for a bounded time).  Both treat compiler warnings as errors; the
# Release pass also makes the Debian packages and plays the unpacked demo.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/deps.sh"

cmake -S "$root" -B "$root/build-release" -DCMAKE_BUILD_TYPE=Release -DKB_WERROR=ON -DKB_PACKAGE_TEST=ON
cmake --build "$root/build-release" -j"$jobs"
ctest --test-dir "$root/build-release" -j"$jobs" --output-on-failure

CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKB_WERROR=ON \
  -DKB_SANITIZE=ON -DKB_FUZZ=ON -DKB_BENCHMARKS=OFF
cmake --build "$root/build-asan" -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" -j"$jobs" --output-on-failure
