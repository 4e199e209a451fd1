#!/usr/bin/env bash
# A start in a directory made by `wqbook init`, a Config command, Ctrl-X.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
[ -f "$E2E_DIR/QZ50CNFG.PMS" ] || fail "wqbook init wrote no settings file"

start_shell
start_program
wait_for "The Wavequillbook"
wait_for "Version 5.0"
# Without a sample book the start shows the book alert first.
pass_default_book_notice

line1=$(screen_line 1)
for title in Run Config Files Help; do
    grep -qF -- "$title" <<<"$line1" || fail "menu title $title missing from row 1: $line1"
done
grep -qF "LPT1:" <<<"$line1" || fail "printer port missing from the status fields: $line1"

# Config, Ptr Port: choose LPT2: with Tab and Enter.
keys M-c
wait_for "Ptr Port"
keys P
wait_for "PRINTER PORT SELECTION"
keys Tab Enter
wait_for "awaiting your command"
screen_line 1 | grep -qF "LPT2:" || fail "LPT2: not shown on row 1"
port=$(dd if="$E2E_DIR/QZ50CNFG.PMS" bs=1 skip=146 count=5 2>/dev/null)
[ "$port" = "LPT2:" ] || fail "settings file holds printer port '$port', expected LPT2:"

keys C-x
wait_for "EXIT-STATUS=0"
screen_text | grep -qF "awaiting your command" && fail "the program's screen is still shown"
# Exit leaves a cleared screen: the shell's status line is the first line.
screen_line 1 | grep -qF "EXIT-STATUS=0" || fail "the screen was not cleared at exit"
expect_terminal_restored
port=$(dd if="$E2E_DIR/QZ50CNFG.PMS" bs=1 skip=146 count=5 2>/dev/null)
[ "$port" = "LPT2:" ] || fail "the choice was lost at exit: '$port'"
echo "PASS"
