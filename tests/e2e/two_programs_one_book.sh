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

# Runs the rest of its arguments with the waits and keys on pane $1.
on() {
    local pane=$1
    shift
    E2E_PANE=$pane
    "$@"
    E2E_PANE=e2e
}

# Adds one page typed as latitude and longitude with the name $1.
add_page() {
    wait_for "ADD NEW DATA RECORD"
    keys Enter
    wait_for "Are you entering LORAN or LAT/LON coordinates?"
    keys Tab Enter                  # LAT/LON
    wait_for "Add Data Record"
    keys -l "2930.00"
    keys Tab
    keys -l "8500.00"
    keys Tab
    keys -l "$1"
    keys BTab BTab BTab Enter       # back to field 1, then "ADD RECORD"
    wait_for "New Waypoint Saved... enter another?"
    keys Tab Enter                  # No More
    wait_for "awaiting your command"
}

start_shell
start_program
wait_for "Version 5.0"
first_pid=$(cat "$E2E_DIR/pid")

# The second program in a session of its own.
tmx new-session -d -s two -x 80 -y 25 -c "$E2E_DIR" \
    "env -i HOME=$E2E_DIR PATH=/usr/bin:/bin LANG=C.UTF-8 TERM=xterm-256color SHELL=/bin/sh PS1='two\$ ' sh"
on two wait_for 'two$'
on two run_line "exec \"$WQ_PROGRAM\""
on two wait_for "Version 5.0"

# The first program opens Add and stays in its dialog.
keys F2
wait_for "ADD NEW DATA RECORD"

# The second is refused at once, naming the book and the first program.
on two keys F2
on two wait_for "QZ50BOOK.DEM is in use by another Wavequillbook"
on two wait_for "process $first_pid (wavequillbook)"
on two wait_for "try again when it is done"
on two keys Enter
on two wait_for "awaiting your command"
on two screen_text | grep -qF "ADD NEW DATA RECORD" && fail "the refused program went on into Add"
[ "$(count_of)" = "$before" ] || fail "the refused program changed the count"

# The first adds its page; then the second gets the book and adds its own.
add_page "FIRST PROGRAM"
[ "$(count_of)" = $((before + 1)) ] || fail "count $(count_of) after the first page"
on two keys F2
on two add_page "SECOND PROGRAM"
[ "$(count_of)" = $((before + 2)) ] || fail "count $(count_of) after the second page"

# Both pages are there, each in its own record after the sample pages.
name_of() { dd if="$book" bs=1 skip=$(( $1 * 128 + 32 )) count=20 2>/dev/null; }
[ "$(name_of "$before")" = "FIRST PROGRAM       " ] || fail "page $before is '$(name_of "$before")'"
[ "$(name_of $((before + 1)))" = "SECOND PROGRAM      " ] ||
    fail "page $((before + 1)) is '$(name_of $((before + 1)))'"
[ "$(stat -c %s "$book")" = $(( (before + 2) * 128 )) ] || fail "the book's size is $(stat -c %s "$book")"

on two keys C-x
keys C-x
wait_for "EXIT-STATUS=0"
echo "PASS"
