#!/usr/bin/env bash
# Builds the unit tests with ThreadSanitizer in build-tsan/ and runs the ones where threads meet:
# automation and state changes from other threads while audio runs, the gain-trim link, and the
# editor's lamp reading the meter while blocks are processed. Any data race fails the run.
#   bash scripts/tsan.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_TSAN_BUILD_DIR:-$root/build-tsan}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMORVANE_SANITIZERS=thread \
    -DMORVANE_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$build" --target morvane-tests
# halt_on_error: the first race ends the run with a failure. The two listener locks of the linked
# parameters are taken in both orders, but only ever on the message thread (see ParameterLink).
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 report_signal_unsafe=0 detect_deadlocks=0" \
    "$root/scripts/with-display.sh" "$build/tests/morvane-tests" \
    --gtest_filter='HardConditions.*:ParameterLink*:*LampReads*:BaseProcessor*:StateFixture.*:SyncFixture.*'
