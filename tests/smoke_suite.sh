#!/usr/bin/env bash
# The whole suite in a real terminal (tmux, 80x25), as a darkroom worker uses
# it: tvl2 starts grayexp, a negative is entered, saved and printed; the
# module is left and started again and the record read back; the editor
# changes the version text and the launcher shows it; slidexp takes a filter
# pack and returns. Then an installed copy runs from a bare working directory
# and finds its help files in the installed data directory.
# Usage: smoke_suite.sh <bindir> <datadir>
set -u
NAME=smoke_suite PANE=suite PROGRAMS="tvl2 grayexp slidexp negaexp"
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
builddir=$(cd "$bindir/.." && pwd)
start() {  # program, working directory
    printf 'cd "%s" || exit 1\n"%s"\necho "suite: status $?"\nexec sleep 600\n' "$2" "$1" >"$work/run.sh"
    new_session -d -x 80 -y 25 -s suite \
        "env TERM=xterm-256color TORVELA_PRINTER='$work/printer.out' sh '$work/run.sh'" ||
        fail "tmux would not start"
}

mkdir -p "$work/dark"
cp "$datadir"/* "$work/dark"/
start "$bindir/tvl2" "$work/dark"
until_true shows "MAIN MENU" || fail "the launcher did not start"
shows "PAPER DATA VERSION" || fail "no version text"

# --- a negative: identifier, time, lens opening; saved and printed
keys Enter
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "grayexp did not start"
keys Enter R O L L 1 2 Enter
keys Down Enter 0 1 2 5 0 Enter
keys Down Enter Down Down Down Down Enter
until_true shows "12.50" || fail "the time was not taken"
shows "f 8.0" || fail "the lens opening was not taken"
keys F6 Enter N E G S Enter
until_true test -s "$work/dark/NEGS.BWN" || fail "the record was not saved"
[ "$(stat -c %s "$work/dark/NEGS.BWN")" = 189 ] || fail "NEGS.BWN is not one record"
keys F3
until_true grep -q "ROLL12" "$work/printer.out" || fail "the report did not reach the printer"
grep -q "BLACK & WHITE PRINTING MODULE" "$work/printer.out" || fail "the report has no heading"

# --- leave, start again, read the record back
keys F2
until_true shows "MAIN MENU" || fail "F2 did not return to the launcher"
keys Enter
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "grayexp did not start again"
shows "12.50" && fail "the new run is not empty"
keys F5 Enter N E G S Enter R O L L 1 2 Enter
until_true shows "ROLL12" || fail "the record was not read back"
shows "12.50" || fail "the time did not come back"
screen | grep -q "f8 ----  12.50" || fail "the exposure table was not recomputed"
keys F2
until_true shows "MAIN MENU" || fail "F2 did not return to the launcher"

# --- the editor changes the version text; the launcher shows it
keys Down Down Down Enter
until_true shows "Parameter File Editor" || fail "the editor did not open"
keys Down End
keys Space E D I T E D
keys F2
until_true shows "MAIN MENU" || fail "the editor did not return to the menu"
until_true shows "DEC 2026 EDITED" || fail "the version window did not follow the edit"
[ $(( $(stat -c %s "$work/dark/tvl2.txt") % 70 )) = 0 ] || fail "tvl2.txt is not whole records"

# --- slidexp: a filter pack, then back
keys Down Down Enter
until_true shows "COLOR SLIDE PRINTING MODULE" || fail "slidexp did not start"
keys Down Enter 0 1 0 0 0 Enter
# Typing 30 fills magenta: the first Enter in cyan confirms it.
keys Down Down Down Down Down Enter 3 0 Enter Enter Enter Enter Enter Enter
until_true shows "Filter Pack Values" || fail "no filter pack window"
screen | grep -q "Magenta -- 30" || fail "the filter pack was not taken"
keys F2
until_true shows "MAIN MENU" || fail "slidexp did not return to the launcher"

# --- negaexp: a test print of 10 s at f 8.0 with 60Y 50M, "too magenta,
# moderate", a save, then back
keys Down Enter
until_true shows "COLOR NEGATIVE PRINTING MODULE" || fail "negaexp did not start"
keys Enter C 1 Enter
keys Down Enter 0 1 0 0 0 Enter
keys Down Enter Down Down Down Down Enter
keys Down Down Down Down Enter 0 6 0 Enter 0 5 0 Enter Enter
until_true shows "Magenta --  50" || fail "the filter pack was not taken"
keys F9 Down Enter Down Enter
until_true shows "Magenta --  60" || fail "the cast did not change the pack"
shows "13.00" || fail "the time did not follow the cast"
screen | grep -q "f8 ----  13.00" || fail "the exposure table did not follow the cast"
keys F6 Enter C O L O R Enter
until_true test -s "$work/dark/COLOR.CNG" || fail "the negative was not saved"
[ "$(stat -c %s "$work/dark/COLOR.CNG")" = 88 ] || fail "COLOR.CNG is not one record"
keys F2
until_true shows "MAIN MENU" || fail "negaexp did not return to the launcher"
# back again (the menu's second choice): the record read and printed
keys Down Enter
until_true shows "COLOR NEGATIVE PRINTING MODULE" || fail "negaexp did not start again"
shows "13.00" && fail "the new run is not empty"
keys F5 Enter C O L O R Enter C 1 Enter
until_true shows "Magenta --  60" || fail "the filter pack was not read back"
screen | grep -q "f8 ----  13.00" || fail "the exposure table was not recomputed after the read"
: >"$work/printer.out"
keys F3
until_true grep -q "COLOR NEGATIVE PRINTING MODULE" "$work/printer.out" || fail "the negaexp report did not reach the printer"
grep -q "C1" "$work/printer.out" || fail "the report lacks the identifier"
keys F2
until_true shows "MAIN MENU" || fail "negaexp did not return to the launcher the second time"
keys F2
until_true shows "suite: status 0" || fail "the launcher did not end with status 0"
stop_server

# --- an installed copy, run from a working directory without help files
prefix="$work/prefix"
cmake --install "$builddir" --prefix "$prefix" >/dev/null 2>&1 || fail "cmake --install failed"
for f in bin/tvl2 bin/grayexp bin/slidexp bin/negaexp share/torvela/tvl2.hlp share/torvela/grayexp.hlp \
         share/torvela/slidexp.hlp share/torvela/negaexp.hlp share/torvela/bwerr.hlp share/torvela/tvl2.txt; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
mkdir -p "$work/bare"
cp "$prefix/share/torvela/tvl2.txt" "$work/bare/"
start "$prefix/bin/tvl2" "$work/bare"
until_true shows "MAIN MENU" || fail "the installed launcher did not start"
keys F1
until_true shows "[F1] to exit from HELP" || fail "no help from the installed data directory"
keys F1
keys Enter
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the installed launcher did not find grayexp beside it"
keys F1
until_true shows "[F1] to exit from HELP" || fail "grayexp found no help in the installed data directory"
keys F1 F2
until_true shows "MAIN MENU" || fail "the installed grayexp did not return"
keys F2
until_true shows "suite: status 0" || fail "the installed launcher did not end with status 0"
echo "smoke_suite: ok"
