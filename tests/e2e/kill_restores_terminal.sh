#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT end the program at once, give the terminal back
# in a usable state and leave the settings file as the start wrote it.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
start_shell
for sig in TERM HUP INT; do
    start_program
    wait_for "Version 5.0"
    before=$(cksum <"$E2E_DIR/QZ50CNFG.PMS")
    kill -s "$sig" "$(cat "$E2E_DIR/pid")"
    wait_for_re "EXIT-STATUS=[0-9]+"
    status=$(screen_text | grep -oE 'EXIT-STATUS=[0-9]+' | tail -1)
    [ "$status" != "EXIT-STATUS=0" ] || fail "SIG$sig ended with status 0"
    expect_terminal_restored
    after=$(cksum <"$E2E_DIR/QZ50CNFG.PMS")
    [ "$before" = "$after" ] || fail "SIG$sig: the settings file was written"
    run_line clear
    wait_gone "EXIT-STATUS="
done
echo "PASS"
