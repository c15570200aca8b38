#!/usr/bin/env bash
# grayexp in a real terminal (tmux, 80x25): the framed screen is drawn, keys
# and the mouse arrive, a small terminal shows the notice and a resize
# redraws; SIGTERM, Ctrl-C, crashes, Ctrl-Z and SIGTSTP leave the terminal as
# it was; and tvl2 -> grayexp -> tvl2 replaces the program in place.
# Usage: smoke_terminal.sh <bindir> <datadir>
set -u
NAME=smoke_terminal PANE=smoke PROGRAMS="grayexp tvl2"
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
bin="$bindir/grayexp"
cp "$datadir"/* "$work"/ 2>/dev/null

is_screen() { [ "$(screen)" = "$1" ]; }
not_screen() { [ "$(screen)" != "$1" ]; }
# Any colour in the pane's cells (SGR foreground or background codes; 39 and
# 49 are the defaults).
coloured() { T capture-pane -p -e -t smoke | grep -qE $'\e\\[([0-9]*;)*(3[0-8]|4[0-8]|9[0-7]|10[0-7])(;[0-9]*)*m'; }
# Terminal modes as tmux sees them: alternate screen, cursor shown, mouse
# reporting, application cursor keys, autowrap.
modes() { T display -p -t smoke '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_cursor_flag} #{wrap_flag}'; }

# The program (grayexp, or the one named) runs under a shell that prints a
# line first and its status after, so the pane shows whether the normal
# screen came back.
start() {
    local prog=${1:-$bin}
    cat >"$work/run.sh" <<EOF
cd "$work" || exit 1
printf 'smoke: shell screen\n'
sh -c 'echo \$\$ > "$work/pid"; exec "$prog"'
echo "smoke: status \$?"
exec sleep 600
EOF
    rm -f "$work/pid"
    new_session -d -x 80 -y 25 -s smoke "env ${start_env:-} sh '$work/run.sh'" || fail "tmux would not start"
    until_true shows_re "BLACK AND WHITE PRINTING MODULE|MAIN MENU|smoke: status" || fail "the main screen did not appear"
    shows "smoke: status" && fail "the program ended at once"
    until_true test -s "$work/pid" || fail "no process id"
}

expect_restored() {
    local status=$1
    until_true shows "smoke: status $status" || fail "the program did not end with status $status"
    [ "$(modes)" = "0 1 0 0 1" ] || fail "terminal modes not restored: $(modes) (alternate cursor mouse keypad wrap)"
    shows "smoke: shell screen" || fail "the normal screen did not come back"
    shows "BLACK AND WHITE" && fail "the program's screen is still shown"
    return 0
}

# --- a terminal that cannot show the screen is refused with one line, untouched
for term in dumb ""; do
    out=$(cd "$work" && TERM=$term "$bin" 2>"$work/err" </dev/null)
    status=$?
    [ "$status" = 1 ] || fail "TERM='$term': status $status, not 1"
    [ -z "$out" ] || fail "TERM='$term': the terminal was written to"
    [ "$(wc -l <"$work/err")" = 1 ] && grep -q 'TERM is unset or "dumb"' "$work/err" ||
        fail "TERM='$term': no one-line message: $(cat "$work/err")"
done

# --- first run: drawing, keys, resize, SIGTERM
start
first=$(screen | head -n 1)
last=$(screen | sed -n 22p)
[[ $first == ╔*"BLACK AND WHITE PRINTING MODULE"*╗ ]] || fail "top frame line: $first"
[[ $last == ╚*╝ ]] || fail "bottom frame line: $last"
shows_re '║ +HELP +║' || fail "no function-key box"
[ "$(modes)" = "1 0 1 1 0" ] || fail "set-up modes: $(modes) (alternate cursor mouse keypad wrap)"
# The numeric keypad stays numeric: in application mode some terminals send
# PF1-PF4 (read as F1-F4) for Num Lock, "/", "*" and "-".
[ "$(T display -p -t smoke '#{keypad_flag}')" = 0 ] || fail "numeric keypad put in application mode"
coloured || fail "no colours on a colour terminal"
main=$(screen)

T send-keys -t smoke Down
until_true shows_re '█.*Exposure Time' || fail "Down did not move the marker to Exposure Time"
T send-keys -t smoke Up
until_true is_screen "$main" || fail "Up did not bring the marker back"

T send-keys -t smoke F1
until_true not_screen "$main" || fail "F1 opened nothing"
T send-keys -t smoke F1
until_true is_screen "$main" || fail "the second F1 did not restore the screen"

T send-keys -t smoke Escape 1  # Esc then 1 stands for F1
until_true not_screen "$main" || fail "Esc 1 opened nothing"
T send-keys -t smoke F1
until_true is_screen "$main" || fail "F1 after Esc 1 did not restore the screen"

# The mouse (SGR reports, as the terminal sends them): both buttons are the
# help key, a move of more than 5 cells an arrow, left click Enter, right click F2.
mouse() { T send-keys -t smoke -l "$1"; }
mouse $'\e[<0;10;10M\e[<2;10;10M\e[<0;10;10m\e[<2;10;10m'
until_true not_screen "$main" || fail "both buttons opened no help"
mouse $'\e[<0;10;10M\e[<2;10;10M\e[<0;10;10m\e[<2;10;10m'
until_true is_screen "$main" || fail "both buttons again did not close the help"
mouse $'\e[<35;10;13M\e[<35;10;16M'
until_true shows_re '█.*Exposure Time' || fail "moving the mouse 6 rows down did not move the marker"
moved=$(screen)
mouse $'\e[<0;10;16M\e[<0;10;16m'
until_true not_screen "$moved" || fail "a left click opened no dialog"
mouse $'\e[<2;10;16M\e[<2;10;16m'
until_true is_screen "$moved" || fail "a right click did not leave the dialog"
mouse $'\e[<35;10;10M'
until_true is_screen "$main" || fail "moving the mouse 6 rows up did not move the marker back"

T resize-window -t smoke -x 60 -y 20
until_true shows "Please enlarge the terminal" || fail "a 60x20 terminal shows no notice"
T resize-window -t smoke -x 100 -y 30
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "no redraw after growing to 100x30"
wide_top=$(screen | head -n 1)
[ "$wide_top" = "$first" ] || fail "a larger terminal does not show the screen at the top left: $wide_top"
[ -z "$(screen | sed -n '26,30p' | tr -d ' \n')" ] || fail "rows below the screen are not blank"
T resize-window -t smoke -x 80 -y 25
until_true is_screen "$main" || fail "no full redraw back at 80x25"

kill -TERM "$(cat "$work/pid")"
expect_restored 143
stop_server

# --- second run: Ctrl-C ends the program as Ctrl-Break did
start
T send-keys -t smoke C-c
expect_restored 130
stop_server

# --- SIGINT and SIGHUP from outside end it as SIGTERM does (128 + signal)
for sig in INT:130 HUP:129; do
    start
    kill -"${sig%:*}" "$(cat "$work/pid")"
    expect_restored "${sig#*:}"
    stop_server
done

# --- a crash: the terminal comes back and the signal has its usual effect
for sig in SEGV ABRT; do
    start
    kill -"$sig" "$(cat "$work/pid")"
    until_true shows_re "smoke: status [1-9]" || fail "SIG$sig did not end the program"
    [ "$(modes)" = "0 1 0 0 1" ] || fail "terminal modes not restored after SIG$sig: $(modes)"
    shows "smoke: status 0" && fail "SIG$sig ended the program with status 0"
    stop_server
done

# --- NO_COLOR: the monochrome adapter's renditions, no colour at all
start_env=NO_COLOR=1 start
coloured && fail "colours shown although NO_COLOR is set"
T capture-pane -p -e -t smoke | grep -qF $'\e[1m' || fail "no bright (bold) text in monochrome"
T send-keys -t smoke C-c
expect_restored 130
stop_server

# --- program replacement: the launcher starts the module, the module (F2)
# the launcher again, each setting the terminal up anew; F2 then ends it.
start "$bindir/tvl2"
shows "MAIN MENU" || fail "tvl2 did not start"
T send-keys -t smoke Enter  # BLACK AND WHITE PRINTING, the first choice
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the launcher did not start grayexp"
[ "$(modes)" = "1 0 1 1 0" ] || fail "modes after the launcher started grayexp: $(modes)"
T send-keys -t smoke F2
until_true shows "MAIN MENU" || fail "grayexp did not start the launcher again"
shows "PRINTING MODULE" && fail "the module's screen is left behind"
[ "$(modes)" = "1 0 1 1 0" ] || fail "modes after grayexp started the launcher: $(modes)"
T send-keys -t smoke F2
expect_restored 0
stop_server

# --- a module that cannot be started (its exec fails): the launcher's screen
# and the terminal's modes come back, keys still arrive, and the end restores.
# It is installed beside a copy of the launcher, where the launcher looks first.
mkdir "$work/alone"
cp "$bindir/tvl2" "$work/alone/tvl2"
printf '#!/nonexistent/interpreter\n' >"$work/alone/grayexp"
chmod +x "$work/alone/grayexp"
start "$work/alone/tvl2"
# The menu bar is told by its colours only.
painted() { T capture-pane -p -e -t smoke; }
moved_from() { [ "$(painted)" != "$1" ]; }
menu=$(painted)
T send-keys -t smoke Enter Down  # BLACK AND WHITE PRINTING, then the next choice
until_true moved_from "$menu" || fail "no key arrived after the failed start"
until_true shows "MAIN MENU" || fail "the launcher's screen did not come back after the failed start"
[ "$(modes)" = "1 0 1 1 0" ] || fail "modes after the failed start: $(modes)"
T send-keys -t smoke F2
expect_restored 0
stop_server
rm -f "$work/grayexp"

# --- third run, at an interactive shell with job control: Ctrl-Z and SIGTSTP
# stop the program with the terminal restored; after fg it sets the terminal
# up again and repaints.
rm -f "$work/pid"
new_session -d -x 80 -y 25 -s smoke -c "$work" "env PS1='smoke\$ ' HISTFILE= bash --norc --noprofile -i" ||
    fail "tmux would not start"
until_true shows 'smoke$' || fail "no shell prompt"
T send-keys -t smoke "printf 'smoke: shell screen\\n'; sh -c 'echo \$\$ > pid; exec \"$bin\"'; echo \"smoke: status \$?\"" Enter
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"
until_true test -s "$work/pid" || fail "no process id"
T send-keys -t smoke Down
until_true shows_re '█.*Exposure Time' || fail "Down did not move the marker"
moved=$(screen)
T send-keys -t smoke C-z
expect_restored 148
T send-keys -t smoke "fg" Enter
until_true is_screen "$moved" || fail "no repaint after fg from Ctrl-Z"
[ "$(modes)" = "1 0 1 1 0" ] || fail "modes not set up again after Ctrl-Z: $(modes)"
kill -TSTP "$(cat "$work/pid")"
until_true test "$(screen | grep -c 'Stopped')" -ge 2 || fail "SIGTSTP did not stop the program"
[ "$(modes)" = "0 1 0 0 1" ] || fail "terminal modes not restored on SIGTSTP: $(modes)"
T send-keys -t smoke "fg; echo \"smoke: again \$?\"" Enter
until_true is_screen "$moved" || fail "no repaint after fg from SIGTSTP"
T send-keys -t smoke Up
until_true is_screen "$main" || fail "keys do not arrive after fg"
T send-keys -t smoke C-c
until_true shows "smoke: again 130" || fail "Ctrl-C after fg did not end the program with status 130"
[ "$(modes)" = "0 1 0 0 1" ] || fail "terminal modes not restored at the end: $(modes)"

echo "smoke_terminal: ok"
