#!/usr/bin/env bash
# A terminal sends no lone Alt: Escape on the desktop opens the menu bar,
# Right moves to the next title, Escape closes, and a choice made from the
# keyboard alone runs its command.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"

start_shell
start_program
wait_for "Version 5.0"
pass_default_book_notice
wait_for "Or press Esc: it opens the menu bar"

keys Escape
wait_for "Edit a Waypoint"
keys Right
wait_for "Ptr Port"
wait_gone "Edit a Waypoint"
keys Escape
wait_gone "Ptr Port"
screen_text | grep -qF "Version 5.0" || fail "closing the menu ran a command"

# Left from Run goes round to Help, whose first item is the program box.
keys Escape
wait_for "Edit a Waypoint"
keys Left Enter
wait_for "About the Wavequillbook"
keys Enter
wait_for "awaiting your command"

keys C-x
wait_for "EXIT-STATUS=0"
expect_terminal_restored
echo "PASS"
