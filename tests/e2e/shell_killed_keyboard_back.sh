#!/usr/bin/env bash
# A shell killed outright from elsewhere cannot hand the keyboard back: the
# program must take it back itself and answer keys again (Ctrl-X ends it).
source "$(dirname "$0")/lib.sh" "$@"

start_program_then_shell
pid=$(cat "$E2E_DIR/pid")
shell=$(ps -o pid= --ppid "$pid" | tr -d ' ' | head -1)
[ -n "$shell" ] || fail "no shell runs under the program"
kill -9 "$shell"
wait_for "awaiting your command"
keys M-h
wait_for "About This Program"
keys Escape
wait_gone "About This Program"
keys C-x
wait_for "EXIT-STATUS=0"
expect_terminal_restored
echo "PASS"
