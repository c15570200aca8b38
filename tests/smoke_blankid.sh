#!/usr/bin/env bash
# Identifiers with blanks in a real terminal (tmux, 80x25), as the headless
# tests have them: three blanks as the Negative ID are no identifier, so F6
# refuses them (error 3) and writes nothing, as F5 refuses them (error 7);
# an identifier with a leading blank is saved and read back by the same keys.
# Usage: smoke_blankid.sh <bindir> <datadir>
set -u
NAME=smoke_blankid PANE=blank PROGRAMS=grayexp
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
cp "$datadir"/* "$work"/
bin="$bindir/grayexp"

new_session -d -x 80 -y 25 -s blank "cd '$work' && TERM=xterm-256color LC_ALL=C.UTF-8 '$bin'; sleep 600" ||
    fail "tmux would not start"
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"

# Three blanks as the identifier, a time, then F6: error 3, no file dialog, no file.
keys Enter Space Space Space Enter
keys Down Enter 0 1 0 0 0 Enter
keys F6
until_true shows "Exposure Time or Negative I.D. Missing." || fail "three blanks were saved (no error 3)"
shows "File Name Entry" && fail "the save dialog opened for a blank identifier"
keys Enter
[ -e "$work/ROLL.BWN" ] && fail "a file was written for a blank identifier"

# An identifier with a leading blank saves.
keys Up Enter Space A 1 Enter Down
keys F6
until_true shows "File Name Entry" || fail "no save dialog for \" A1\""
keys Enter R O L L Enter
until_true test -s "$work/ROLL.BWN" || fail "\" A1\" was not saved"
[ "$(head -c 3 "$work/ROLL.BWN")" = " A1" ] || fail "the record does not begin with \" A1\""

# F5 with three blanks: error 7 (no identifier), as the save said.
keys F5 Enter R O L L Enter Space Space Space Enter
until_true shows "No Negative I.D. Entry." || fail "F5 with three blanks gave no error 7"
keys Enter F2
# The form blanked (F4), the same keys as the save read the record back.
keys F4
until_true sh -c "! tmux -L '$sock' capture-pane -p -t blank | grep -qE 'Negative ID: -+  A1 '" ||
    fail "F4 BLANK did not clear the form"
keys F5 Enter R O L L Enter Space A 1 Enter
until_true shows_re "Negative ID: -+  A1 " || fail "F5 with \" A1\" did not read the saved record back"
shows "Can Not Open" && fail "F5 with \" A1\" gave error 4"
echo "smoke_blankid: ok"
