#!/usr/bin/env bash
# A roll saved and found again in a real terminal (tmux, 80x25): frames 1 to 5
# saved into one file with F4 LAST instead of retyping it, F5 then F3 lists
# the five, frame 3 picked from the list becomes the working record, and
# grayexp --csv writes the header and five rows.
# Usage: smoke_findrec.sh <bindir> <datadir>
set -u
bindir=${1:?bindir}
datadir=${2:?datadir}

if ! command -v tmux >/dev/null 2>&1; then
    echo "smoke_findrec: skipped (tmux is not installed)"
    exit 77
fi
bindir=$(cd "$bindir" 2>/dev/null && pwd)
bin="$bindir/grayexp"
[ -x "$bin" ] || { echo "smoke_findrec: FAIL: $bin is missing; build the grayexp target first"; exit 1; }

NAME=smoke_findrec PANE=find
. "$(dirname "$0")/support/tmux_lib.sh"
cp "$datadir"/* "$work"/ 2>/dev/null

T -f /dev/null new-session -d -x 80 -y 25 -s find "cd '$work' && TERM=xterm-256color '$bin'; sleep 600" ||
    fail "tmux would not start"
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"

# Frame 1: identifier and time, then the first save names the file.
keys Enter F R A M E Space 1 Enter
keys Down Enter 0 1 0 0 0 Enter
keys F6
until_true shows "File Name Entry" || fail "no save dialog"
shows "LAST" || fail "no F4 LAST box in the save dialog"
keys Enter R O L L Enter
until_true test -s "$work/ROLL.BWN" || fail "frame 1 was not saved"
# Frames 2 to 5: a new identifier, then F6, F4 LAST and Enter.
for n in 2 3 4 5; do
    keys Up Enter F R A M E Space "$n" Enter Down
    keys F6 F4 Enter
    until_true test "$(stat -c %s "$work/ROLL.BWN")" -eq $((189 * n)) || fail "frame $n was not saved with F4 LAST"
done

keys F5 F4 F3
until_true shows "Record List" || fail "F5 then F3 showed no list"
for n in 1 2 3 4 5; do
    shows "FRAME $n " || fail "the list does not show frame $n"
done
[ "$(screen | grep -c 'FRAME [1-5] ')" -eq 5 ] || fail "the list does not show five lines"
keys Down Down Enter
until_true sh -c "! tmux -L '$sock' capture-pane -p -t find | grep -qF 'Record List'" || fail "Enter did not close the list"
screen | grep -qE "Negative ID: -+ *FRAME 3 " || fail "frame 3 is not the working record"

csv=$("$bin" --csv "$work/ROLL.BWN" 2>"$work/csv.err") || fail "--csv failed: $(cat "$work/csv.err")"
[ ! -s "$work/csv.err" ] || fail "--csv wrote to standard error: $(cat "$work/csv.err")"
[ "$(printf '%s\n' "$csv" | wc -l)" -eq 6 ] || fail "--csv did not give a header and five rows: $csv"
printf '%s\n' "$csv" | sed -n 4p | grep -q '^FRAME 3,' || fail "--csv row 3 is not frame 3: $csv"
echo "smoke_findrec: ok"
