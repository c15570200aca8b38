#!/usr/bin/env bash
# The darkroom palette in a real terminal (tmux, 80x25): Ctrl-R turns the
# launcher red on black, the module it starts is red from its first frame,
# F2 brings the launcher back still red, and Ctrl-R gives the normal colours
# again. TORVELA_DISPLAY=darkroom starts red, on an 8-colour terminal too.
# Usage: smoke_darkroom.sh <bindir> <datadir>
set -u
NAME=smoke_darkroom PANE=dark PROGRAMS="tvl2 grayexp"
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
cp "$datadir"/* "$work"/

start() {  # extra environment for tvl2
    printf 'cd "%s" || exit 1\n"%s"\necho "darkroom: status $?"\nexec sleep 600\n' "$work" "$bindir/tvl2" \
        >"$work/run.sh"
    T -f /dev/null new-session -d -x 80 -y 25 -s dark "env $1 sh '$work/run.sh'" || fail "tmux would not start"
    until_true shows "MAIN MENU" || fail "the launcher did not start"
}
# The parameters of every SGR sequence in the pane's cells, one a line.
sgr() { T capture-pane -p -e -t dark | grep -oE $'\e\\[[0-9;]*m' | grep -oE '[0-9]+'; }
# Red and black only: no colour code but black and red (30/31, 40/41, bright
# red 91) and the default foreground of blanks; and red is there.
red_only() {
    local codes
    codes=$(sgr)
    ! printf '%s\n' "$codes" | grep -qE '^(3[2-8]|4[2-9]|9[02-7]|10[0-7])$' &&
        printf '%s\n' "$codes" | grep -qE '^(31|41|91)$'
}
blue_there() { sgr | grep -qx 44; }

start "TERM=xterm-256color TORVELA_PRINTER=/dev/null"
blue_there || fail "the launcher did not start in its normal colours"
keys C-r
until_true red_only || fail "Ctrl-R did not turn the launcher red on black"
keys Enter
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "grayexp did not start"
until_true red_only || fail "the module did not start red on black"
keys F2
until_true shows "MAIN MENU" || fail "F2 did not return to the launcher"
until_true red_only || fail "the launcher came back in other colours than red and black"
keys C-r
until_true blue_there || fail "Ctrl-R did not bring the normal colours back"
keys F2
until_true shows "darkroom: status 0" || fail "the launcher did not end with status 0"
stop_server || fail "the tmux server did not end"

# The default from the environment; 8 colours show bright red as bold red.
start "TERM=xterm-8color TORVELA_DISPLAY=darkroom TORVELA_PRINTER=/dev/null"
until_true red_only || fail "TORVELA_DISPLAY=darkroom did not start red on black"
sgr | grep -qx 91 && fail "an 8-colour terminal got bright red as a colour of its own"
sgr | grep -qx 1 || fail "no bold: bright red is not shown on 8 colours"
keys F2
until_true shows "darkroom: status 0" || fail "the launcher did not end with status 0"
echo "smoke_darkroom: ok"
