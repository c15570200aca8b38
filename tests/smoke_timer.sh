#!/usr/bin/env bash
# The timer in a real terminal (tmux, 80x25): with 10.00 s, F8 then Space
# counts down to 0.0 with ten bells and three at the end, on the wall clock.
# Usage: smoke_timer.sh <bindir> <datadir>
set -u
NAME=smoke_timer PANE=timer PROGRAMS=grayexp
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
bin="$bindir/grayexp"
cp "$datadir"/* "$work"/ 2>/dev/null

new_session -d -x 80 -y 25 -s timer "cd '$work' && '$bin'; sleep 600" || fail "tmux would not start"
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"
keys Down Enter
keys 0 1 0 0 0 Enter
until_true shows "Exposure Time: ------ 10.00  seconds" || fail "the time did not become 10.00"
keys F8
until_true shows "Space or Enter starts the count" || fail "F8 did not open the timer"

# Every byte the program writes from here on.
T pipe-pane -t timer -o "cat >> '$work/out'"
sleep 0.3
start=$(date +%s.%N)
T send-keys -t timer Space
until_true shows "Running: Space pauses" || fail "Space did not start the count"
for ((i = 0; i < 400; i++)); do
    shows "Ended" && break
    sleep 0.05
done
end=$(date +%s.%N)
shows "Ended" || fail "the count did not end"
took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
# The count itself is on the monotonic clock; this allows for tmux and polling.
awk -v t="$took" 'BEGIN { exit !(t >= 9.9 && t <= 10.6) }' || fail "10 s took ${took} s"
sleep 0.3
bells=$(tr -cd '\007' <"$work/out" | wc -c)
[ "$bells" -eq 13 ] || fail "$bells bells, not 10 ticks and 3 at the end"
echo "smoke_timer: ok (10 s in ${took} s, $bells bells)"
