#!/usr/bin/env bash
# scripts/build.sh [normal|asan|tsan]: configures and builds into build/, build-asan/ or build-tsan/.
set -euo pipefail
cd "$(dirname "$0")/.."
kind=${1:-normal}
jobs=${KX_JOBS:-$(nproc)}
target=()
case "$kind" in
  normal) dir=build;      extra=() ;;
  asan)   dir=build-asan; extra=(-DKX_SANITIZE=address -DKX_BUILD_BENCH=OFF) ;;
  # The ThreadSanitizer build runs only the tests labelled "threads": it builds just those.
  tsan)   dir=build-tsan; extra=(-DKX_SANITIZE=thread -DKX_BUILD_GUI=OFF -DKX_BUILD_BENCH=OFF); target=(--target kx_threads_tests) ;;
  *) echo "usage: $0 [normal|asan|tsan]" >&2; exit 2 ;;
esac
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$jobs" "${target[@]}"
