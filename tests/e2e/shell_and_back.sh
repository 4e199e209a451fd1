#!/usr/bin/env bash
# F10 hands the terminal to the shell; "exit" brings the program back with
# its screen (Ctrl-C typed in the shell does not end it), then Ctrl-X ends it.
source "$(dirname "$0")/lib.sh" "$@"

start_program_then_shell
run_line 'echo in-shell-$((2+3))'
wait_for "in-shell-5"
# Ctrl-C in the shell is for the shell, not for the program waiting behind it.
keys C-c
wait_still
run_line 'echo still-$((3+4))'
wait_for "still-7"
run_line exit
wait_for "awaiting your command"
screen_line 1 | grep -qF "Config" || fail "menu bar not back after the shell"
screen_line 1 | grep -qF "7980WY  LPT1: C: DEM" || fail "status fields not back: $(screen_line 1)"
keys C-x
wait_for "EXIT-STATUS=0"
expect_terminal_restored
echo "PASS"
