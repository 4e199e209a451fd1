#!/usr/bin/env bash
# F7 in the real program: the waypoint register of a 40-page book to the
# screen in page order, a page down and back up in the browse display, and
# Escape with the screen as it was before the command.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
# The sample book's pages six times over, cut to 40 pages, with the record
# count (offset 14, 16-bit little-endian) set to 41.
book="$E2E_DIR/QZ50BOOK.DEM"
head -c 128 "$book" > "$E2E_DIR/big"
for _ in 1 2 3 4 5 6; do tail -c +129 "$book" >> "$E2E_DIR/pages"; done
head -c $((40 * 128)) "$E2E_DIR/pages" >> "$E2E_DIR/big"
printf '\051\000' | dd of="$E2E_DIR/big" bs=1 seek=14 conv=notrunc 2>/dev/null
mv "$E2E_DIR/big" "$book"

start_program_at_title

# Runs the register to the screen in page order, up to the browse display.
open_register() {
    keys F7
    wait_for "WAYPOINT REGISTER"
    if screen_text | grep -qF "Continue"; then keys Enter; fi   # the explanation
    wait_for "SCREEN or PRINTER?"
    keys Enter                                                   # Screen
    wait_for "SORT SEQUENCE SELECTION"
    keys End Enter                                               # by page number
    wait_for "WAYPOINT REGISTER DISPLAY"
    wait_for "Browse Commands"
}
# The page number on list line $1 (screen rows 5..19): the four columns
# after the frame character.
page_on() { screen_line "$1" | sed 's/^[^ ]*//' | cut -c1-5 | tr -d ' '; }
shows_page() { [ "$(page_on "$1")" = "$2" ]; }
# Waits until list line $1 shows page $2.
wait_page() { poll shows_page "$1" "$2" || fail "line $1 does not show page $2"; }

open_register
keys Escape
wait_gone "WAYPOINT REGISTER DISPLAY"
wait_for "awaiting your command"
wait_still
before=$(screen_text)

open_register
wait_page 5 1
wait_page 19 15
keys NPage                          # Dn 15: the cursor to entry 16
wait_page 19 16
wait_page 5 2
keys PPage                          # UP 15: back to entry 1
wait_page 5 1
wait_page 19 15
keys Escape
wait_gone "WAYPOINT REGISTER DISPLAY"
wait_for "awaiting your command"
wait_still
after=$(screen_text)
[ "$before" = "$after" ] || fail "the screen was not put back: $(diff <(echo "$before") <(echo "$after"))"

keys C-x
wait_for "EXIT-STATUS=0"
echo "PASS"
