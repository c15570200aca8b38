#!/usr/bin/env bash
# The print program in a real terminal (tmux, 80x25): 12.50 s, F8 twice
# opens the program, Ins adds a burn of 1/3 stop named "sky" (3.25 s), and
# F8 there names the base as the first exposure; a short program timed to
# its end on the wall clock.
# Usage: smoke_program.sh <bindir> <datadir>
set -u
NAME=smoke_program PANE=program PROGRAMS=grayexp
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
bin="$bindir/grayexp"
cp "$datadir"/* "$work"/ 2>/dev/null

new_session -d -x 80 -y 25 -s program "cd '$work' && TORVELA_DRYDOWN= '$bin'; sleep 600" || fail "tmux would not start"
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"
keys Down Enter
keys 0 0 2 5 0 Enter
until_true shows "Exposure Time: ------ 2.50" || fail "the time did not become 2.50"
keys F8
until_true shows "Space or Enter starts the count" || fail "F8 did not open the timer"
keys F8
until_true shows "Print Program" || fail "F8 in the timer did not open the program"
keys IC
keys N s k y Enter
# 2.5 x (2^(1/3) - 1) = 0.65.
until_true shows_re "1  Burn  \+1/3 +0\.65  sky" || fail "Ins and N did not make the burn: $(screen)"
keys F8
until_true shows "Base: 2.50 s" || fail "F8 did not name the base: $(screen)"
start=$(date +%s.%N)
keys Space
until_true shows "Burn sky +1/3: 0.65 s" || fail "the burn was not named next: $(screen)"
keys Space
until_true shows "The program is given" || fail "the program did not end: $(screen)"
end=$(date +%s.%N)
took=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
# 2.50 + 0.65 s of exposure, and tmux's and the polling's time around it.
awk -v t="$took" 'BEGIN { exit !(t >= 3.1 && t <= 6.0) }' || fail "3.15 s took ${took} s"
keys Escape Escape Escape F2
echo "smoke_program: ok (3.15 s given in ${took} s)"
