#!/usr/bin/env bash
# Printing in stops in a real terminal (tmux, 80x25): "12.5" typed in the
# time dialog is 12.50 s; F7 shows the strip around 10 s; +1/3 taken from it
# and "-" pressed twice give 7.94 s.
# Usage: smoke_stops.sh <bindir> <datadir>
set -u
NAME=smoke_stops PANE=stops PROGRAMS=grayexp
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
bin="$bindir/grayexp"
cp "$datadir"/* "$work"/ 2>/dev/null

new_session -d -x 80 -y 25 -s stops "cd '$work' && '$bin'; sleep 600" || fail "tmux would not start"
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"

# The marker starts on the negative I.D.; the time is the next entry.
keys Down Enter
keys 1 2 . 5 Enter
until_true shows "Exposure Time: ------ 12.50  seconds" || fail "12.5 did not give 12.50 seconds"

keys Enter
keys 0 1 0 0 0 Enter
until_true shows "Exposure Time: ------ 10.00  seconds" || fail "the time did not become 10.00"
keys F7
until_true shows "Test Strip" || fail "F7 did not open the strip"
for row in "-1           5.00       5.00" "0           10.00       2.06" "+1/3        12.60       2.60" \
    "+1          20.00       4.13"; do
    shows "$row" || fail "the strip lacks \"$row\""
done
keys Down Enter
until_true shows "Exposure Time: ------ 12.60  seconds" || fail "+1/3 was not taken"
keys -
keys -
until_true shows "Exposure Time: ------ 7.94   seconds" || fail "two steps down did not give 7.94"
echo "smoke_stops: ok"
