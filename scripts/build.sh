#!/usr/bin/env bash
# Configures and builds (Release, Ninja) in build/ or $MORVANE_BUILD_DIR: everything (the
# plug-ins, the tools, the manual, the tests and the benchmark), or with `--demo` only what
# scripts/demo.sh uses (the plug-ins, the renderer, the analyser and the manual). A folder
# configured before keeps its choices, so the demo after the tests builds nothing again.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

if [ "${1:-}" = "--demo" ]; then
    options=()
    [ -f "$build/CMakeCache.txt" ] || options=(-DMORVANE_BUILD_TESTS=OFF -DMORVANE_BUILD_BENCHMARKS=OFF)
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${options[@]}"
    cmake --build "$build" --target morvane-demo
else
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVANE_BUILD_TESTS=ON -DMORVANE_BUILD_BENCHMARKS=ON
    cmake --build "$build"
fi
