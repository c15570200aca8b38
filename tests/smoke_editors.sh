#!/usr/bin/env bash
# Two editors on one tvl2.txt, each tvl2 in a terminal of its own (tmux,
# 80x25): one that leaves without typing writes nothing, so the other's save
# stays; one that saves over a file changed meanwhile asks first, and does
# what it is told.
# Usage: smoke_editors.sh <bindir> <datadir>
set -u
NAME=smoke_editors PANE=a PROGRAMS=tvl2
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
cp "$datadir"/* "$work"/
printf '%-70s%-70s' "PARAMETER FILE" "VERSION 2.0" >"$work/tvl2.txt"

for who in a b; do
    printf 'cd "%s" || exit 1\n"%s"\necho "%s: status $?"\nexec sleep 600\n' "$work" "$bindir/tvl2" "$who" \
        >"$work/run_$who.sh"
    T -f /dev/null new-session -d -x 80 -y 25 -s "$who" "env TERM=xterm-256color LC_ALL=C.UTF-8 sh '$work/run_$who.sh'" ||
        fail "tmux would not start $who"
done
on() { PANE=$1; }
first_line() { head -c 70 "$work/tvl2.txt" | sed 's/ *$//'; }
open_editor() {
    on "$1"
    until_true shows "MAIN MENU" || fail "$1: no main menu"
    T send-keys -t "$1" Down Down Down Enter
    until_true shows "Parameter File Editor" || fail "$1: the editor did not open"
}
leave() {  # a lone Esc, which acts after about a second
    on "$1"
    T send-keys -t "$1" Escape
}

# --- A saves an edit, then B leaves without typing: A's edit stays.
open_editor a
open_editor b
on a
T send-keys -t a "A"
leave a
until_true shows "MAIN MENU" || fail "a did not leave the editor"
[ "$(first_line)" = "AARAMETER FILE" ] || fail "a's edit was not saved: $(first_line)"
leave b
on b
until_true shows "MAIN MENU" || fail "b did not leave the editor"
shows "changed by another program" && fail "b asked though it had no edit"
[ "$(first_line)" = "AARAMETER FILE" ] || fail "b, leaving without an edit, undid a's save: $(first_line)"

# --- Both edit; B saves first. A is asked, and leaves without saving.
open_editor a
open_editor b
T send-keys -t b "B"
leave b
on b
until_true shows "MAIN MENU" || fail "b did not leave the editor"
[ "$(first_line)" = "BARAMETER FILE" ] || fail "b's edit was not saved: $(first_line)"
on a
T send-keys -t a "C"
leave a
until_true shows "tvl2.txt was changed by another program" || fail "a did not ask before saving over b's save"
shows "Save Over It." && shows "Leave Without Saving." || fail "the menu lacks its choices"
T send-keys -t a Down Enter
until_true shows "MAIN MENU" || fail "a did not come back to the menu"
[ "$(first_line)" = "BARAMETER FILE" ] || fail "leaving without saving wrote a's text: $(first_line)"

# --- The same, and A saves over it.
open_editor a
open_editor b
T send-keys -t b "D"
leave b
on b
until_true shows "MAIN MENU" || fail "b did not leave the editor"
on a
T send-keys -t a "E"
leave a
until_true shows "tvl2.txt was changed by another program" || fail "a did not ask the second time"
T send-keys -t a Enter
until_true shows "MAIN MENU" || fail "a did not come back to the menu"
[ "$(first_line)" = "EARAMETER FILE" ] || fail "saving over did not write a's text: $(first_line)"
[ "$(stat -c %s "$work/tvl2.txt")" = 140 ] || fail "the saved file is $(stat -c %s "$work/tvl2.txt") bytes"

for who in a b; do
    on "$who"
    T send-keys -t "$who" F2
    until_true shows "$who: status 0" || fail "F2 did not end $who's tvl2"
done
stop_server
echo "smoke_editors: ok"
