#!/usr/bin/env bash
# The shell's first line says "Enter EXIT to return to program": typed as it
# stands, in capitals, EXIT must bring the program back under bash too.
source "$(dirname "$0")/lib.sh" "$@"
command -v bash >/dev/null 2>&1 || { echo "SKIP: bash is not installed"; exit 77; }

start_program_then_shell bash
# The shell's screen starts cleared, with that line at the top.
screen_line 1 | grep -qF "Enter EXIT to return to program" || fail "the shell's screen was not cleared"
run_line 'echo in-bash-$((2+3))'
wait_for "in-bash-5"
run_line EXIT
wait_for "awaiting your command"
screen_line 1 | grep -qF "7980WY  LPT1: C: DEM" || fail "status fields not back: $(screen_line 1)"
keys C-x
wait_for "EXIT-STATUS=0"
expect_terminal_restored
echo "PASS"
