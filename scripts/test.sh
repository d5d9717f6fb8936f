#!/usr/bin/env bash
# Sets everything up from nothing, builds, and runs every test, two at a time (the machines this
# runs on have two cores; the tests that must run alone say so).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
"$root/scripts/with-display.sh" ctest --test-dir "$build" --output-on-failure -j2
