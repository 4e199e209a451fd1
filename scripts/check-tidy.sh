#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy (bugprone and performance)
# over every C++ source of the programs, the tests, the benchmarks and the
# fuzz harnesses, and fails on any finding. The compile commands come from
# configurations of their own in build-tidy/ and, for the harnesses, which
# only a clang build has, build-tidy-fuzz/ (nothing is built there).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-tidy -DWQ_BUILD_TESTS=ON -DWQ_BUILD_BENCH=ON \
      -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake -S . -B build-tidy-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
      -DWQ_BUILD_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
mapfile -t files < <(git ls-files '*.cpp' ':!fuzz/' | while read -r f; do
    grep -q "\"file\": \"$PWD/$f\"" build-tidy/compile_commands.json && echo "$PWD/$f"
done)
mapfile -t harnesses < <(git ls-files 'fuzz/*.cpp' | sed "s|^|$PWD/|")
jobs="${JOBS:-$(nproc)}"
# The compile commands are the GNU compiler's; an option clang does not know
# (-Wno-restrict) is no finding.
if ! out=$(run-clang-tidy -p build-tidy -j "$jobs" -quiet -extra-arg=-Wno-unknown-warning-option \
           "${files[@]}" 2>&1) ||
   ! fuzz_out=$(run-clang-tidy -p build-tidy-fuzz -j "$jobs" -quiet "${harnesses[@]}" 2>&1); then
    printf '%s\n' "$out" "${fuzz_out:-}" | grep -E 'warning:|error:' -A3 | grep -v '^--$'
    echo "tidy: findings above (checks in .clang-tidy)"
    exit 1
fi
echo "tidy: $((${#files[@]} + ${#harnesses[@]})) files clean of the .clang-tidy checks"
