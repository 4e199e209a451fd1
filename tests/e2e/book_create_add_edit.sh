#!/usr/bin/env bash
# Making a book, adding a waypoint to it by its TDs and seeing it in the edit
# dialog, in the real program; then Ctrl-X.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"

start_program_at_title

# Config, Data File: the list, then "Make Another".
keys M-c
wait_for "Data File"
keys F
wait_for "Data Books"
wait_for "Make Another"
keys Down Enter                 # the list holds DEM and "Make Another"
wait_for "Enter a unique three character file SUFFIX"
keys -l "e2e"
keys Enter
wait_for "Loran Chains"
keys Enter                      # 7980, marked at the start
wait_for "Secondary Pairs"
keys Enter                      # W and Y
wait_for "REQUEST FOR MAGNETIC CORRECTION"
keys Enter                      # 0
wait_for "awaiting your command"
line1=$(screen_line 1)
grep -qF "E2E" <<<"$line1" || fail "new suffix missing from row 1: $line1"
grep -qF "7980WY" <<<"$line1" || fail "new triplet missing from row 1: $line1"
[ "$(stat -c %s "$E2E_DIR/QZ50BOOK.E2E")" = 128 ] || fail "the new book is not one record long"
[ "$(head -c 8 "$E2E_DIR/QZ50BOOK.E2E")" = "QZ50CTRL" ] || fail "the new book has no marker"

# F2: the explanation (expert mode 1), LORAN, the TDs and a name.
keys F2
wait_for "ADD NEW DATA RECORD"
keys Enter
wait_for "Are you entering LORAN or LAT/LON coordinates?"
keys Enter
wait_for "Add Data Record"
keys -l "14183.1"
keys Tab
keys -l "46488.3"
keys Tab
keys -l "E2E MARK"
keys BTab BTab BTab Enter       # back to field 1, then "ADD RECORD"
# The first page of a book: both crossings are within reach, so asked.
wait_for "fit two positions"
keys Enter                      # First
wait_for "New Waypoint Saved... enter another?"
keys Tab Enter                  # No More
wait_for "awaiting your command"
count=$(od -An -tu2 -j14 -N2 "$E2E_DIR/QZ50BOOK.E2E" | tr -d ' ')
[ "$count" = 2 ] || fail "record count is $count after one page, expected 2"
[ "$(stat -c %s "$E2E_DIR/QZ50BOOK.E2E")" = 256 ] || fail "the book is not two records long"
# Page 1 is record 2: the TDs as typed at offsets 0 and 8, the name at 32,
# the triplet at 52.
tds=$(od -An -tf8 -j128 -N16 "$E2E_DIR/QZ50BOOK.E2E" | tr -s ' ')
[ "$tds" = " 14183.1 46488.3" ] || fail "stored TDs are '$tds'"
[ "$(dd if="$E2E_DIR/QZ50BOOK.E2E" bs=1 skip=160 count=20 2>/dev/null)" = "E2E MARK            " ] ||
    fail "stored name differs"
[ "$(dd if="$E2E_DIR/QZ50BOOK.E2E" bs=1 skip=180 count=6 2>/dev/null)" = "7980WY" ] ||
    fail "stored triplet differs"

# F1: the one page is shown at once.
keys F1
wait_for "EDIT DATA RECORD"
keys Enter
wait_for "Edit Data"
wait_for "E2E MARK"
wait_for "Loran TD1: 14183.10"
wait_for "Loran TD2: 46488.30"
wait_for "Latitude:  2929.98"
wait_for "Longitude:  8500.00"
keys Escape
wait_for "awaiting your command"

keys C-x
wait_for "EXIT-STATUS=0"
expect_terminal_restored
echo "PASS"
