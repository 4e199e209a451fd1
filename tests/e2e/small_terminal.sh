#!/usr/bin/env bash
# In a terminal smaller than 80 x 25 the program says so plainly, draws its
# screen once the terminal is large enough, and while too small still ends
# on Ctrl-X, giving the terminal back.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
start_shell
tmx resize-window -t e2e -x 60 -y 20
start_program
wait_for "Please enlarge the terminal to at least 80 x 25."
wait_for "Ctrl-X ends the program."
tmx resize-window -t e2e -x 80 -y 25
wait_for "The Wavequillbook"
tmx resize-window -t e2e -x 70 -y 25
wait_for "Please enlarge the terminal"
keys C-x
wait_for_re "EXIT-STATUS=[0-9]+"
screen_text | grep -qF "EXIT-STATUS=0" || fail "Ctrl-X while too small did not end the program cleanly"
expect_terminal_restored
echo "PASS"
