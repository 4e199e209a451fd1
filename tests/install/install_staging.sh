#!/bin/bash
# make install into staging directories (DESTDIR), with the default prefix
# and with another one: both programs and both manual pages land where they
# belong, the installed tool runs, and each page formats without a warning
# and carries the sections a user looks for.
# Arguments: the source tree and the build tree.
set -u
src=$1
build=$2
fail=0
say() { echo "install_staging: $*" >&2; fail=1; }

stage=$(mktemp -d "${TMPDIR:-/tmp}/wq-stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT

check_tree() {  # root, where make install was told to put things
    local root=$1 what=$2
    for prog in wavequillbook wqbook; do
        [ -x "$root/bin/$prog" ] || say "$what: $root/bin/$prog missing or not executable"
        cmp -s "$root/bin/$prog" "$build/$prog" || say "$what: $root/bin/$prog differs from the build"
    done
    for page in wavequillbook wqbook; do
        [ -f "$root/share/man/man1/$page.1" ] || say "$what: manual page $page.1 missing"
    done
}

# The default prefix is /usr/local, under DESTDIR.
make -s -C "$src" install-files BUILD="$build" DESTDIR="$stage/a" >/dev/null ||
    say "make install-files with DESTDIR failed"
check_tree "$stage/a/usr/local" "default prefix"

# PREFIX honoured, and nothing put beside it.
make -s -C "$src" install-files BUILD="$build" DESTDIR="$stage/b" PREFIX=/opt/wq >/dev/null ||
    say "make install-files with PREFIX failed"
check_tree "$stage/b/opt/wq" "PREFIX=/opt/wq"
extra=$(cd "$stage/b" && find . -mindepth 1 -maxdepth 2 ! -path ./opt ! -path ./opt/wq)
[ -z "$extra" ] || say "PREFIX=/opt/wq installed elsewhere too: $extra"

# The installed tool works.
out=$("$stage/b/opt/wq/bin/wqbook" ll2td 7980WY 29.2959 85.0000 --dms-form 2>&1) ||
    say "installed wqbook ll2td failed: $out"

man1=$stage/b/opt/wq/share/man/man1
for page in wavequillbook wqbook; do
    file=$man1/$page.1
    [ -f "$file" ] || continue
    warnings=$(groff -man -Tutf8 -ww -z "$file" 2>&1)
    [ -z "$warnings" ] || say "$page.1: groff warns: $warnings"
    text=$(MANWIDTH=80 man --warnings -l "$file" 2>"$stage/man.err")
    [ -s "$stage/man.err" ] && say "$page.1: man -l warns: $(cat "$stage/man.err")"
    for s in NAME SYNOPSIS DESCRIPTION ENVIRONMENT "EXIT STATUS" EXAMPLES; do
        grep -q "^$s\$" <<<"$text" || say "$page.1: no $s section"
    done
    if [ "$page" = wavequillbook ]; then
        for s in KEYS FILES; do grep -q "^$s\$" <<<"$text" || say "$page.1: no $s section"; done
        for w in QZ50CNFG.PMS WAVEQUILLBOOK_DRIVE_x WAVEQUILLBOOK_LPTn F10 Ctrl-X; do
            grep -q -- "$w" <<<"$text" || say "$page.1: $w not described"
        done
    else
        # Every subcommand the tool offers is described on its page.
        subs=$("$build/wqbook" --help | sed -n '/^Subcommands:/,$p' | awk 'NR > 1 && NF { print $1 }')
        [ -n "$subs" ] || say "wqbook --help lists no subcommands"
        for sub in $subs; do
            grep -Eq "^ +$sub( |\$)" <<<"$text" ||
                say "wqbook.1: subcommand $sub not described (add it under COMMANDS)"
        done
        grep -q WAVEQUILLBOOK_DRIVE_x <<<"$text" || say "wqbook.1: drive mapping not described"
    fi
done
exit $fail
