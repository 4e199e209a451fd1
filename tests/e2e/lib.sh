# Helpers for the end-to-end tests: the real programs in a tmux pane of
# 80 x 25, each test with its own tmux server socket and its own temporary
# directory, both removed at the end whatever happens.
#
# A test script starts with:  source "$(dirname "$0")/lib.sh" "$@"
# Its arguments are the paths of wavequillbook and wqbook.
set -u

WQ_PROGRAM=$(realpath "$1")
WQ_TOOL=$(realpath "$2")
command -v tmux >/dev/null 2>&1 || { echo "SKIP: tmux is not installed"; exit 77; }

E2E_SOCKET="wq-e2e-$$-${RANDOM}"
E2E_DIR=$(mktemp -d /tmp/wq-e2e-XXXXXX)
E2E_WAIT=${E2E_WAIT:-15}  # seconds a wait may take at most

e2e_cleanup() {
    tmux -L "$E2E_SOCKET" kill-server >/dev/null 2>&1
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

tmx() { tmux -L "$E2E_SOCKET" "$@"; }

# The pane the waits read and the keys go to; a test with two programs
# sets it to the other session's name and back.
E2E_PANE=e2e

fail() {
    echo "FAIL: $*"
    echo "---- screen ($E2E_PANE) ----"
    tmx capture-pane -p -t "$E2E_PANE" 2>/dev/null
    echo "----------------"
    exit 1
}

# A plain shell in the pane, in the test directory, with a prompt that a
# wait can find.
start_shell() {
    tmx -f /dev/null new-session -d -s e2e -x 80 -y 25 -c "$E2E_DIR" \
        "env -i HOME=$E2E_DIR PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color SHELL=/bin/sh PS1='e2e\$ ' sh"
    tmx set-option -t e2e status off >/dev/null
    wait_for 'e2e$'
}

screen_text() { tmx capture-pane -p -t "$E2E_PANE"; }

# Runs "$@" every 0.1 s until it succeeds, at most E2E_WAIT seconds;
# false when it never does.
poll() {
    local i
    for ((i = 0; i < E2E_WAIT * 10; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

shows() { screen_text | grep -qF -- "$1"; }
shows_re() { screen_text | grep -qE -- "$1"; }
shows_not() { ! shows "$1"; }

# Waits until the pane shows the fixed text $1.
wait_for() { poll shows "$1" || fail "timed out waiting for: $1"; }

# Waits until the pane shows a line matching the extended regular
# expression $1.
wait_for_re() { poll shows_re "$1" || fail "timed out waiting for /$1/"; }

# Waits until the pane no longer shows $1.
wait_gone() { poll shows_not "$1" || fail "still on screen: $1"; }

# Waits until the screen is still: the pane's text and cursor the same for
# $1 polls of 0.1 s in a row (3 unless given) while the program, when it
# runs, sleeps (waiting for a key or for its shell) on every one of them; at
# most E2E_WAIT seconds. For the moments when nothing new is to be awaited
# on the screen, only the end of what the last key started.
wait_still() {
    local polls=${1:-3} i same=0 last="" now pid=""
    for ((i = 0; i < E2E_WAIT * 10; i++)); do
        now="$(screen_text; tmx display-message -p -t "$E2E_PANE" '#{cursor_x},#{cursor_y}')"
        [ -f "$E2E_DIR/pid" ] && pid=$(cat "$E2E_DIR/pid" 2>/dev/null)
        if [ -n "$pid" ] && [ -r "/proc/$pid/stat" ] &&
            [ "$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null | cut -c1)" != S ]; then
            now="busy $i"  # running, or in the middle of a write: not still yet
        fi
        if [ "$now" = "$last" ]; then
            ((++same >= polls)) && return 0
        else
            same=0
            last=$now
        fi
        sleep 0.1
    done
    fail "the screen did not come to rest"
}

# On a directory made by `wqbook init` the program may first say that it
# made the default data file: that notice is passed by with Enter.
pass_default_book_notice() {
    if screen_text | grep -qF "default data file"; then
        keys Enter
        wait_gone "default data file"
    fi
}

# The shell, then the program in the test directory up to its title box,
# past the default data file notice when there is one.
start_program_at_title() {
    start_shell
    start_program
    wait_for "The Wavequillbook"
    pass_default_book_notice
}

# Line $1 (1-25) of the pane.
screen_line() { screen_text | sed -n "${1}p"; }

keys() { tmx send-keys -t "$E2E_PANE" "$@"; }

# Types a command line into the shell and presses Enter.
run_line() { keys -l "$1"; keys Enter; }

# Starts the program in the pane; its process id lands in $E2E_DIR/pid and
# its exit status is shown as "EXIT-STATUS=n" when it ends.
start_program() {
    run_line "stty -g > stty.before; sh -c 'echo \$\$ > pid; exec \"$WQ_PROGRAM\"'; echo EXIT-STATUS=\$?"
}

# The terminal modes after the program must be those before it.
expect_terminal_restored() {
    run_line "stty -g > stty.after; cmp -s stty.before stty.after && echo TTY-SAME || echo TTY-CHANGED"
    # The answer on a line of its own: the command line typed holds the
    # same words, and on a narrow pane wraps them.
    wait_for_re "^TTY-(SAME|CHANGED) *$"
    screen_text | grep -qF "TTY-SAME" || fail "terminal modes changed: $(diff "$E2E_DIR/stty.before" "$E2E_DIR/stty.after")"
    run_line 'echo usable-$((6*7))'
    wait_for "usable-42"
}

# The program started on a directory made by `wqbook init`, then F10: waits
# until the shell has the terminal. With "bash" the shell is bash.
start_program_then_shell() {
    "$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
    start_shell
    if [ "${1:-}" = bash ]; then run_line "export SHELL=$(command -v bash)"; fi
    start_program
    wait_for "Version 5.0"
    keys F10
    wait_for "Enter EXIT to return to program"
}
