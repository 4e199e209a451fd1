#!/usr/bin/env bash
# Files, Convert in the real program: an old-layout book of three records,
# written byte by byte, comes out as QZ50BOOK.NEW of four records, with the
# two TDs changed places, the chosen triplet and magnetic correction, and the
# current book's triplet back on row 1. A wildcard name is refused first.
source "$(dirname "$0")/lib.sh" "$@"
command -v perl >/dev/null 2>&1 || { echo "SKIP: perl is not installed"; exit 77; }

"$WQ_TOOL" init "$E2E_DIR" >/dev/null || fail "wqbook init failed"

# Old record: TD (goes to TD2), TD (goes to TD1), latitude and longitude in
# DMS form, name 20, five flags, structure type, comments 30, memory, 37
# unused bytes.
perl -e '
  sub rec { my ($a, $b, $lat, $lon, $name, $flags, $type, $comm, $mem) = @_;
    pack("d<d<d<d<A20A5s<A30s<", $a, $b, $lat, $lon, $name, $flags, $type, $comm, $mem)
      . (" " x 37) }
  print rec(46488.3, 14183.1, 29.3, 85.0, "FIRST WRECK", "ab  z", 9, "SAND, 40 FT", 12);
  print rec(46995.98, 13661.04, 0, 86.3, "NO POSITION", "", 0, "", 0);
  print rec(46975.78, 14070.78, 30.0458, 85.4501, "LAST", "XXXXX", 3, "", 99);
' > "$E2E_DIR/location.dat"
[ "$(stat -c %s "$E2E_DIR/location.dat")" = 384 ] || fail "the old book is not 384 bytes"

start_program_at_title

keys M-f
wait_for "Convert"
keys Enter
wait_for "CONVERT DATA FILE TO V5 FORMAT"
keys Enter                      # Continue
wait_for "REQUEST FOR FILENAME"
keys -l "location.*"
keys Enter
wait_for "Is not on drive and directory specified."
screen_text | grep -qF "LOCATION.*" || fail "the refused name is not shown in capitals"
keys Enter                      # Retry
wait_for "REQUEST FOR FILENAME"
keys -l "location.dat"
keys Enter
wait_for "REQUEST FOR MAGNETIC CORRECTION"
keys -l -- "-4.5"
keys Enter
wait_for "Loran Chains"
keys Down Down Down             # from 7980 to 9940
keys Enter
wait_for "Secondary Pairs"
keys Down Down                  # X and Y
keys Enter
wait_for "File conversion complete."
grep -qF "7980WY" <<<"$(screen_line 1)" || fail "the current book's triplet is not back: $(screen_line 1)"
keys Enter
wait_for "awaiting your command"

new="$E2E_DIR/QZ50BOOK.NEW"
[ "$(stat -c %s "$new")" = 512 ] || fail "QZ50BOOK.NEW is not four records long"
perl -e '
  open(my $f, "<:raw", $ARGV[0]) or die; local $/; my $b = <$f>;
  my @bad;
  my ($marker, $chain, $s1, $s2, $count, $res, $notes, $mag, $date, $rest) =
    unpack("A8A4aas<s<s<d<a8a92", substr($b, 0, 128));
  push @bad, "control $marker $chain$s1$s2 $count $res $notes $mag"
    unless $marker eq "QZ50CTRL" && "$chain$s1$s2" eq "9940XY" && $count == 4 && $res == 0
        && $notes == 0 && $mag == -4.5 && $rest eq (" " x 92);
  my @want = ([14183.1, 46488.3, 29.3, 85.0, "FIRST WRECK", "ab  z", 12, 9, 2930, 8500],
              [13661.04, 46995.98, 0, 86.3, "NO POSITION", "     ", 0, 0, 0, 0],
              [14070.78, 46975.78, 30.0458, 85.4501, "LAST", "XXXXX", 99, 3, 3004.9667, 8545.0167]);
  for my $i (0 .. 2) {
    my $r = substr($b, 128 * ($i + 1), 128);
    my ($td1, $td2, $lat, $lon, $name, $trip, $flags, $mem, $note, $type, $comm, $lm, $om, $tail) =
      unpack("d<d<d<d<A20a6a5s<s<s<a30d<d<a13", $r);
    my $w = $want[$i];
    # The flags are copied as they are, lower case included.
    push @bad, "page " . ($i + 1) . ": $td1 $td2 $lat $lon <$name> $trip <$flags> $mem $note $type $lm $om"
      unless $td1 == $w->[0] && $td2 == $w->[1] && $lat == $w->[2] && $lon == $w->[3]
        && $name eq $w->[4] && $trip eq "9940XY" && $flags eq $w->[5] && $mem == $w->[6]
        && $note == 0 && $type == $w->[7] && abs($lm - $w->[8]) < 1e-3
        && abs($om - $w->[9]) < 1e-3 && $tail eq (" " x 13);
  }
  print join("\n", @bad);
  exit(@bad ? 1 : 0);
' "$new" > "$E2E_DIR/check.txt" || fail "QZ50BOOK.NEW: $(cat "$E2E_DIR/check.txt")"

keys C-x
wait_for "EXIT-STATUS=0"
expect_terminal_restored
echo "PASS"
