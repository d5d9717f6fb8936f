#!/usr/bin/env bash
# Builds the libFuzzer targets (host state, settings file, user preset file) with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/, writes the seed corpora and runs
# each fuzzer for SECONDS (default 60) with a fixed
# seed, each with its dictionary of the format's words. Any crash, leak, sanitizer report or broken
# check fails the run. MORVANE_FUZZ_MAX_LEN raises the input limit (default 8192 bytes) for a run
# that looks for size-related faults.
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
max_len="${MORVANE_FUZZ_MAX_LEN:-8192}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVANE_FUZZ=ON > /dev/null
cmake --build "$build" --target morvane-fuzz-state morvane-fuzz-settings morvane-fuzz-preset morvane-fuzz-seeds

corpus="$build/corpus"
rm -rf "$corpus"
"$build/tests/fuzz/morvane-fuzz-seeds" "$corpus"
for target in state settings preset; do
    mkdir -p "$corpus/$target-found"
    dict=$target
    [ "$target" = preset ] && dict=state # a preset file holds a state's entries
    echo "fuzzing $target for $seconds s"
    "$build/tests/fuzz/morvane-fuzz-$target" -seed=1 -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -artifact_prefix="$build/" \
        -dict="$root/tests/fuzz/$dict/$dict.dict" \
        -print_final_stats=1 "$corpus/$target-found" "$corpus/$target" 2>&1 | tail -n 12
done
