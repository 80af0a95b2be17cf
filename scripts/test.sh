#!/usr/bin/env bash
# Builds and runs every test three ways: g++ optimised, g++ with AddressSanitizer and
# UndefinedBehaviorSanitizer, and clang as a cross-check of the same sources.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
# The three builds take about 3.3 GB; say so up front rather than fail in the middle of a link.
free_mb=$(( $(df -Pk . | awk 'NR == 2 {print $4}') / 1024 ))
if [ "$free_mb" -lt 4096 ]; then
  echo "scripts/test.sh: warning: only ${free_mb} MB free here; the three builds need about 3.3 GB" >&2
fi
run() {  # name, extra cmake arguments...
  local dir=build/$1; shift
  echo "== $dir" >&2
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

run release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRM_BENCH=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run asan -DCMAKE_BUILD_TYPE=Debug -DRM_SANITIZE=ON -DRM_BENCH=OFF
CXX=clang++ run clang -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRM_BENCH=OFF
