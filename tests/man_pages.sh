#!/usr/bin/env bash
# The manual pages: clean for a roff linter (mandoc -T lint and groff -ww,
# whichever are installed; at least one must be), rendered by man without a
# word on standard error, and in step with the programs: the version that
# --version prints and every option that --help lists.
# Usage: man_pages.sh <mandir> <bindir>
set -u
mandir=${1:?mandir}
bindir=${2:?bindir}
fail() {
    echo "man_pages: FAIL: $*"
    exit 1
}
linters=0
command -v mandoc >/dev/null && linters=$((linters + 1))
command -v groff >/dev/null && linters=$((linters + 1))
[ "$linters" -gt 0 ] || fail "no roff linter: install mandoc (apt-get install mandoc) or groff"
for prog in tvl2 grayexp slidexp negaexp; do
    page="$mandir/$prog.1"
    [ -s "$page" ] && [ -s "$page.gz" ] || fail "$prog: no page $page(.gz)"
    if command -v mandoc >/dev/null; then
        out=$(mandoc -T lint -W warning "$page" 2>&1) || fail "$prog: mandoc -T lint: $out"
        [ -z "$out" ] || fail "$prog: mandoc -T lint: $out"
    fi
    if command -v groff >/dev/null; then
        out=$(groff -t -man -ww -z "$page" 2>&1)
        [ -z "$out" ] || fail "$prog: groff -ww: $out"
    fi
    if command -v man >/dev/null; then
        text=$(MANWIDTH=80 man -l "$page.gz" 2>"$mandir/$prog.err") || fail "$prog: man -l failed"
        [ ! -s "$mandir/$prog.err" ] || fail "$prog: man -l: $(cat "$mandir/$prog.err")"
        rm -f "$mandir/$prog.err"
        for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES ENVIRONMENT "EXIT STATUS" "SEE ALSO"; do
            grep -q "^$section\$" <<<"$text" || fail "$prog: no section $section"
        done
    else
        text=$(groff -t -man -Tutf8 "$page" 2>/dev/null | sed 's/.\x08//g')
    fi
    version=$("$bindir/$prog" --version | sed -n '1s/.*(TORVELA) //p')
    [ -n "$version" ] || fail "$prog: --version printed no version"
    grep -qE "TORVELA $version +" <<<"$text" || fail "$prog: the page is not of version $version"
    for opt in $("$bindir/$prog" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
        grep -qE "^ +$opt( |\$)" <<<"$text" || fail "$prog: --help lists $opt, the page does not"
    done
    # No source line longer than 80 columns, and none rendered so.
    long=$(awk 'length > 80 {print FNR": "length" columns"}' "$page")
    [ -z "$long" ] || fail "$prog: source lines over 80 columns: $long"
    long=$(perl -CSD -ne 'print "$.: $_" if length($_) > 81' <<<"$text")
    [ -z "$long" ] || fail "$prog: rendered lines over 80 columns: $long"
    # A program with --csv says under EXIT STATUS when it ends with 1.
    if "$bindir/$prog" --help | grep -q -- "--csv"; then
        status=$(sed -n '/^EXIT STATUS$/,/^[A-Z][A-Z ]*$/p' <<<"$text" | sed '$d')
        grep -q -- "--csv" <<<"$status" || fail "$prog: EXIT STATUS does not say when --csv ends with 1"
    fi
    for var in TORVELA_HOME TORVELA_PRINTER TORVELA_NOMOUSE TORVELA_DISPLAY ESCDELAY NO_COLOR TERM TMUX LC_ALL; do
        grep -qE "^ +$var" <<<"$text" || fail "$prog: $var is not described"
    done
done
echo "man_pages: ok"
