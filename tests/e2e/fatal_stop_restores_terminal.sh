#!/usr/bin/env bash
# A book whose triplet the engine cannot set up (both secondaries the same
# letter, as only a damaged or hand-made control record can hold) ends the
# program when the book is opened: the terminal comes back usable, the stop
# report is readable on it, the status is non-zero and nothing is written.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
# Control record of QZ50BOOK.BAD: marker, chain 7980, secondaries W and W,
# record count 1; the rest zero.
{
    printf 'QZ50CTRL7980WW\001\000'
    head -c 112 /dev/zero
} >"$E2E_DIR/QZ50BOOK.BAD"
# The settings name that book (suffix at offset 24).
printf 'BAD' | dd of="$E2E_DIR/QZ50CNFG.PMS" bs=1 seek=24 conv=notrunc 2>/dev/null

start_shell
start_program
wait_for "Version 5.0"
wait_still
before=$(cksum <"$E2E_DIR/QZ50CNFG.PMS")
before_book=$(cksum <"$E2E_DIR/QZ50BOOK.BAD")
keys F1
wait_for_re "EXIT-STATUS=[0-9]+"
status=$(screen_text | grep -oE 'EXIT-STATUS=[0-9]+' | tail -1)
[ "$status" != "EXIT-STATUS=0" ] || fail "the fatal stop ended with status 0"
screen_text | grep -qF "ERROR: 40560-NO TRIPLET." || fail "the stop report is not on the terminal"
screen_text | grep -qF "awaiting your command" && fail "the program's screen is still shown"
expect_terminal_restored
[ "$before" = "$(cksum <"$E2E_DIR/QZ50CNFG.PMS")" ] || fail "the settings file was written"
[ "$before_book" = "$(cksum <"$E2E_DIR/QZ50BOOK.BAD")" ] || fail "the book was written"
echo "PASS"
