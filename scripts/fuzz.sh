#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (outside the CMake build)
# and runs each for a bounded time. Usage: scripts/fuzz.sh [SECONDS]
#   (default FUZZ_SECONDS or 60 per harness). Artifacts of any finding land
#   in build-fuzz/findings/; the script ends non-zero when one was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
out=build-fuzz
mkdir -p "$out/findings" "$out/tmp"
# The open-book harness keeps its scratch files under here.
export TMPDIR="$PWD/$out/tmp"
CXX="${FUZZ_CXX:-clang++}"
flags=(-std=c++20 -O1 -g -I. -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -fno-omit-frame-pointer)
# The libraries under test, as the CMake targets list them.
libs=(util/number.cpp platform/platform.cpp platform/printer.cpp settings/settings.cpp)
for dir in book engine; do
    for f in $(sed -n "s/^ *\([a-z_]*\.cpp\).*/\1/p" "$dir/CMakeLists.txt"); do libs+=("$dir/$f"); done
done

# A seed book: a control record for 7980WY with a count of 3, one page with
# a note link, and a notes file of one record.
seeds="$out/seeds"
mkdir -p "$seeds"
{
    printf 'QZ50CTRL7980WY\x03\x00\x00\x00\x01\x00'
    printf '\x00%.0s' {1..8}
    printf '12-22-26'
    printf ' %.0s' {1..92}
    printf '\x9a\x99\x99\x99\x99\xb3\xcb\x40'   # td1 14183.2
    printf '\x9a\x99\x99\x99\x19\xb3\xe6\x40'   # td2 46488.8
    printf '\x00%.0s' {1..16}
    printf 'SEED PAGE           7980WY     \x01\x00\x01\x00\x00\x00'
    printf ' %.0s' {1..30}
    printf '\x00%.0s' {1..16}
    printf ' %.0s' {1..13}
    printf 'NOTES!\x02\x00A NOTE'
} > "$seeds/book"

status=0
for harness in fuzz_records fuzz_open_book; do
    echo "== $harness: building"
    "$CXX" "${flags[@]}" "fuzz/$harness.cpp" "${libs[@]}" -o "$out/$harness"
    corpus="$out/corpus-$harness"
    mkdir -p "$corpus"
    cp -n "$seeds/book" "$corpus/seed-book" 2>/dev/null || true
    echo "== $harness: running for $seconds s"
    log="$out/$harness.log"
    if "$out/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$out/findings/$harness-" -print_final_stats=1 "$corpus" >"$log" 2>&1; then
        echo "   no findings"
    else
        echo "   FINDING: see $log and $out/findings/"
        status=1
    fi
    grep -E '^Done [0-9]+ runs|stat::number_of_executed_units|stat::new_units_added' "$log" | sed 's/^/   /'
done
rm -rf "$out/tmp"
exit $status
