#!/usr/bin/env bash
# In a directory without QZ50CNFG.PMS the program shows its refusal, ends
# after "Exit" with a non-zero status, gives the terminal back and makes no
# settings file.
source "$(dirname "$0")/lib.sh" "$@"

start_shell
start_program
wait_for "The parameter file QZ50CNFG.PMS is not present on the"
wait_for "file available to the program before you can continue."
wait_for "Exit"
keys Enter
wait_for_re "EXIT-STATUS=[0-9]+"
status=$(screen_text | grep -oE 'EXIT-STATUS=[0-9]+' | tail -1)
[ "$status" = "EXIT-STATUS=1" ] || fail "refusal ended with $status, expected 1"
expect_terminal_restored
[ ! -e "$E2E_DIR/QZ50CNFG.PMS" ] || fail "a settings file was made"
echo "PASS"
