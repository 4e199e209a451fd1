#!/usr/bin/env bash
# The terminal goes away while Shell to DOS has it: the hangup reaches the
# shell only, so the program must notice the dead terminal when the shell
# ends and stop at once, without writing the settings, instead of polling a
# terminal that can no longer be read.
source "$(dirname "$0")/lib.sh" "$@"
command -v bash >/dev/null 2>&1 || { echo "SKIP: bash is not installed"; exit 77; }

start_program_then_shell bash
pid=$(cat "$E2E_DIR/pid")
before=$(cksum <"$E2E_DIR/QZ50CNFG.PMS")
tmx kill-server
# Gone, or a zombie nobody has reaped yet: either way it has ended.
ended() {
    local state
    state=$(ps -o stat= -p "$pid" 2>/dev/null)
    [ -z "$state" ] || [ "${state#Z}" != "$state" ]
}
if ! poll ended; then
    kill -9 "$pid" 2>/dev/null
    echo "FAIL: the program still ran after its terminal hung up"
    exit 1
fi
after=$(cksum <"$E2E_DIR/QZ50CNFG.PMS")
[ "$before" = "$after" ] || { echo "FAIL: the settings file was written"; exit 1; }
echo "PASS"
