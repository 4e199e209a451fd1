#!/usr/bin/env bash
# Two programs on one book: while the first is adding a page, the second is
# refused with the book's name and the first program's process, and writes
# nothing; once the first is done, the second adds its own page, and both
# pages are in the book.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"
book="$E2E_DIR/QZ50BOOK.DEM"
count_of() { od -An -tu2 -j14 -N2 "$book" | tr -d ' '; }
before=$(count_of)

# The second program in a pane of its own.
other() { tmx "$1" -t two "${@:2}"; }
other_text() { tmx capture-pane -p -t two; }
other_wait_for() {
    local i
    for ((i = 0; i < E2E_WAIT * 10; i++)); do
        other_text | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    echo "---- second program ----"; other_text
    fail "second program: timed out waiting for: $1"
}
other_keys() { tmx send-keys -t two "$@"; }

# Adds one page typed as latitude and longitude with the name $2, in the
# pane whose key and wait functions are $1_keys / $1_wait_for.
add_page() {
    local k=$1_keys w=$1_wait_for
    $w "ADD NEW DATA RECORD"
    $k Enter
    $w "Are you entering LORAN or LAT/LON coordinates?"
    $k Tab Enter                    # LAT/LON
    $w "Add Data Record"
    $k -l "2930.00"
    $k Tab
    $k -l "8500.00"
    $k Tab
    $k -l "$2"
    $k BTab BTab BTab Enter         # back to field 1, then "ADD RECORD"
    $w "New Waypoint Saved... enter another?"
    $k Tab Enter                    # No More
    $w "awaiting your command"
}
first_keys() { keys "$@"; }
first_wait_for() { wait_for "$@"; }

start_shell
start_program
wait_for "Version 5.0"
first_pid=$(cat "$E2E_DIR/pid")

tmx new-session -d -s two -x 80 -y 25 -c "$E2E_DIR" \
    "env -i HOME=$E2E_DIR PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color SHELL=/bin/sh PS1='two\$ ' sh"
other_wait_for 'two$'
other_keys -l "exec \"$WQ_PROGRAM\""
other_keys Enter
other_wait_for "Version 5.0"
other_text | grep -qF "ADD NEW DATA RECORD" && fail "the refused program went on into Add"

# The first program opens Add and stays in its dialog.
keys F2
wait_for "ADD NEW DATA RECORD"

# The second is refused at once, naming the book and the first program.
other_keys F2
other_wait_for "QZ50BOOK.DEM is in use by another Wavequillbook"
other_wait_for "process $first_pid (wavequillbook)"
other_wait_for "try again when it is done"
other_keys Enter
other_wait_for "awaiting your command"
[ "$(count_of)" = "$before" ] || fail "the refused program changed the count"

# The first adds its page; then the second gets the book and adds its own.
add_page first "FIRST PROGRAM"
[ "$(count_of)" = $((before + 1)) ] || fail "count $(count_of) after the first page"
other_keys F2
add_page other "SECOND PROGRAM"
[ "$(count_of)" = $((before + 2)) ] || fail "count $(count_of) after the second page"

# Both pages are there, each in its own record after the sample pages.
name_of() { dd if="$book" bs=1 skip=$(( $1 * 128 + 32 )) count=20 2>/dev/null; }
[ "$(name_of "$before")" = "FIRST PROGRAM       " ] || fail "page $before is '$(name_of "$before")'"
[ "$(name_of $((before + 1)))" = "SECOND PROGRAM      " ] ||
    fail "page $((before + 1)) is '$(name_of $((before + 1)))'"
[ "$(stat -c %s "$book")" = $(( (before + 2) * 128 )) ] || fail "the book's size is $(stat -c %s "$book")"

other_keys C-x
keys C-x
wait_for "EXIT-STATUS=0"
echo "PASS"
