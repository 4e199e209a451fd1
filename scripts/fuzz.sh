#!/usr/bin/env bash
# Builds the libFuzzer harnesses of fuzz/ with clang (the CMake targets of
# the fuzz build, in build-fuzz/) and runs each for a bounded time.
# Usage: scripts/fuzz.sh [SECONDS [HARNESS...]]
#   SECONDS per harness: default FUZZ_SECONDS or 60. Without names every
#   harness runs. Artifacts of any finding land in build-fuzz/findings/;
#   the script ends non-zero when one was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${FUZZ_SECONDS:-60}}"
shift || true
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(fuzz_records fuzz_open_book fuzz_csv fuzz_printer_pages fuzz_gpx fuzz_export)
out=build-fuzz
jobs="${JOBS:-$(nproc)}"

cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" \
    -DWQ_BUILD_FUZZ=ON ${FUZZ_CMAKE_ARGS:-} >/dev/null
cmake --build "$out" -j "$jobs" --target fuzzers

mkdir -p "$out/findings" "$out/tmp"
# The open-book harness keeps its scratch files under here.
export TMPDIR="$PWD/$out/tmp"

# One seed per harness, so that each starts from a well-formed input.
seeds="$out/seeds"
mkdir -p "$seeds"
# A book: a control record for 7980WY with a count of 3, one page with a
# note link, and a notes file of one record.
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
} > "$seeds/fuzz_records"
cp "$seeds/fuzz_records" "$seeds/fuzz_open_book"
cp "$seeds/fuzz_records" "$seeds/fuzz_export"
printf '\xef\xbb\xbfname,td1,td2,note\r\nREEF,14183.2,46488.8,"a ""quoted"", note"\n\nWRECK,1.4e4,-2,\n"open' \
    > "$seeds/fuzz_csv"
printf '\x1b@\x0fREGISTER  PAGE 1\r\n  14183.2  46488.8 \xf8\r____\n\x8c\x14VICINITY\r\n\x8c' \
    > "$seeds/fuzz_printer_pages"
printf 'SEED BOOK\n\x00\x00\x00\x40\x00\x00\x00\xa0REEF \x81\nA NOTE & <MORE>\n\n\xdb\xdb\n' \
    > "$seeds/fuzz_gpx"

status=0
for harness in "${harnesses[@]}"; do
    corpus="$out/corpus-$harness"
    mkdir -p "$corpus"
    cp -n "$seeds/$harness" "$corpus/seed" 2>/dev/null || true
    echo "== $harness: running for $seconds s"
    log="$out/$harness.log"
    if "$out/fuzz/$harness" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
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
