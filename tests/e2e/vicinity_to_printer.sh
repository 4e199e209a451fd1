#!/usr/bin/env bash
# F4 in the real program: the vicinity sheet of the sample book's first page
# sent to the printer LPT1:, which appends to LPT1.PRN; then Ctrl-X, and the
# printer stream rendered as a PDF whose first page carries the sheet.
source "$(dirname "$0")/lib.sh" "$@"

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"

start_program_at_title

keys F4
wait_for "Show Vicinity Information"
keys Enter                      # Continue
wait_for "SELECT RECORD"
keys -l "1"
keys Enter
wait_for "SCREEN or PRINTER?"
keys Tab Enter                  # Printer
wait_for "Adjust paper to top of form"
keys Enter                      # OK
wait_for "awaiting your command"
keys C-x
wait_for "EXIT-STATUS=0"

prn="$E2E_DIR/LPT1.PRN"
[ -f "$prn" ] || fail "nothing reached LPT1.PRN"
[ ! -e "$E2E_DIR/QZ50RELA.DAT" ] || fail "the scratch file was left behind"
# The printer reset as a line of its own, then the title line of the sheet.
[ "$(head -c 4 "$prn" | od -An -tu1 | tr -s ' ')" = " 27 64 13 10" ] || fail "no printer reset first"
head -c 200 "$prn" | tr -d '\033' | sed -n 2p | grep -qE '^THE WAVEQUILLBOOK +WAYPOINT VICINITY INFO' ||
    fail "no sheet title in LPT1.PRN"
grep -qaF "NEAREST RECORDED POSITIONS" "$prn" || fail "no neighbour block"
# The sheet ends with the page eject 140 and no line end after it.
[ "$(tail -c 1 "$prn" | od -An -tu1 | tr -d ' ')" = 140 ] || fail "the sheet does not end with a page eject"

# What a user prints: the stream as PDF pages.
"$WQ_TOOL" render "$prn" --pdf "$E2E_DIR/sheet.pdf" || fail "wqbook render failed"
command -v pdftotext >/dev/null 2>&1 || { echo "SKIP: pdftotext is not installed"; exit 77; }
pdftotext -layout -f 1 -l 1 "$E2E_DIR/sheet.pdf" "$E2E_DIR/page1.txt" || fail "pdftotext failed"
grep -qE 'THE WAVEQUILLBOOK +WAYPOINT VICINITY INFO' "$E2E_DIR/page1.txt" ||
    fail "page 1 of the PDF lacks the sheet's title: $(head -3 "$E2E_DIR/page1.txt")"
grep -qF "NEAREST RECORDED POSITIONS" "$E2E_DIR/page1.txt" || fail "page 1 lacks the neighbour block"
pages=$(pdfinfo "$E2E_DIR/sheet.pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
[ -z "$pages" ] || [ "$pages" = 1 ] || fail "the one-page sheet became $pages pages"
echo "PASS"
