#!/usr/bin/env bash
# Checks that every C++ source follows the house formatting (.clang-format); prints the first
# differences and exits 1 otherwise. To reformat: the same files through `clang-format -i`.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
    mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t sources < <(find framework product resources tools tests bench -name '*.cpp' -o -name '*.h' | sort)
fi
clang-format --dry-run --Werror "${sources[@]}"
echo "${#sources[@]} sources follow .clang-format"
