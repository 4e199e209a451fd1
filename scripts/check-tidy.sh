#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (bugprone and performance)
# over every C++ source of the programs, the tests and the benchmarks, and
# fails on any finding. The compile commands come from a configuration of
# their own in build-tidy/ (nothing is built there).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tidy -DWQ_BUILD_TESTS=ON -DWQ_BUILD_BENCH=ON \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t files < <(git ls-files '*.cpp' | while read -r f; do
    grep -q "\"file\": \"$PWD/$f\"" build-tidy/compile_commands.json && echo "$PWD/$f"
done)
jobs="${JOBS:-$(nproc)}"
# The compile commands are the GNU compiler's; an option clang does not know
# (-Wno-restrict) is no finding.
if ! out=$(run-clang-tidy -p build-tidy -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
           "${files[@]}" 2>&1); then
    printf '%s\n' "$out" | grep -E 'warning:|error:' -A3 | grep -v '^--$'
    echo "tidy: findings above (checks in .clang-tidy)"
    exit 1
fi
echo "tidy: ${#files[@]} files clean of the .clang-tidy checks"
