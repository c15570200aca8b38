#!/usr/bin/env bash
# Esc as a person types it, in a real terminal (tmux, 80x25), in the editor of
# tvl2: Esc and then a digit is a function key, Esc and then d is Alt-D, each
# typed 0.3 s apart; a lone Esc acts after about a second, and Esc Esc at once.
# Usage: smoke_typing.sh <bindir> <datadir>
set -u
NAME=smoke_typing PANE=typing PROGRAMS=tvl2
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
cp "$datadir"/* "$work"/

printf 'cd "%s" || exit 1\n"%s"\necho "typing: status $?"\nexec sleep 600\n' "$work" "$bindir/tvl2" >"$work/run.sh"
T -f /dev/null new-session -d -x 80 -y 25 -s typing "env TERM=xterm-256color LC_ALL=C.UTF-8 sh '$work/run.sh'" ||
    fail "tmux would not start"
until_true shows "MAIN MENU" || fail "the launcher did not start"

# Esc, a pause, then the key: what a person's fingers do.
typed() {
    T send-keys -t typing Escape
    sleep 0.3
    T send-keys -t typing "$1"
}
editor_open() { shows "Parameter File Editor"; }
records() { echo $(($(stat -c %s "$work/tvl2.txt") / 70)); }

T send-keys -t typing Down Down Down Enter  # EDIT PARAMETER FILE
until_true editor_open || fail "the editor did not open"
first=$(head -c 70 "$work/tvl2.txt")
before=$(records)

# Esc, then 1: F1, the editor's help.
typed 1
until_true shows "PARAMETER FILE EDITOR - tvl2.txt" || fail "Esc then 1 opened no help"
T send-keys -t typing F1
until_true editor_open || fail "F1 did not close the help, or Esc then 1 closed the editor"

# Esc, then d: Alt-D deletes the cursor line (the first); the editor stays open.
typed d
sleep 1.5  # longer than a lone Esc waits
editor_open || fail "Esc then d closed the editor (a lone Esc)"

# A lone Esc leaves the editor (saving), after about a second, not at once.
T send-keys -t typing Escape
sleep 0.3
editor_open || fail "a lone Esc acted before the second was over"
until_true shows "MAIN MENU" || fail "a lone Esc did not leave the editor"
[ "$(records)" = $((before - 1)) ] || fail "Esc then d did not delete one line: $before records, now $(records)"
[ "$(head -c 70 "$work/tvl2.txt")" != "$first" ] || fail "the first line was not the one deleted"

# Esc Esc leaves it at once; the second Esc is not a key of its own.
T send-keys -t typing Down Down Down Enter
until_true editor_open || fail "the editor did not open again"
typed Escape
until_true shows "MAIN MENU" || fail "Esc Esc did not leave the editor"
shows "typing: status" && fail "the second Esc ended tvl2"

T send-keys -t typing F2
until_true shows "typing: status 0" || fail "F2 did not end tvl2"
echo "smoke_typing: ok"
