#!/usr/bin/env bash
# The developer's loop: rebuilds what a change touched in the shared code and runs the unit tests
# (label `unit`: the framework, the engine, the processor, the editor headless, the tools' code),
# two at a time. Needs a configured build folder (scripts/build.sh or scripts/test.sh made it).
# Extra arguments go to ctest, e.g. `-R PresetFile` to run only some.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_BUILD_DIR:-$root/build}"

[ -f "$build/CMakeCache.txt" ] || { echo "quick-test: no build in $build; run scripts/test.sh once" >&2; exit 1; }
cmake --build "$build" --target morvane-tests
ctest --test-dir "$build" -L unit -j2 --output-on-failure "$@"
