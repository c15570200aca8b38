# Pane helpers for the tmux tests, sourced by each tests/smoke_*.sh after it
# sets NAME (the test's name in messages) and PANE (its tmux session name).
# Gives: a tmux server of its own, $work (a scratch directory, removed at the
# end), T, screen, fail, until_true, shows, shows_re, stop_server, keys.
# With PROGRAMS set (the binaries the test runs) and the test's arguments
# <bindir> <datadir> passed on, it also checks them: without tmux the test
# is skipped, without a program it fails; bindir and datadir become absolute.

if [ -n "${PROGRAMS:-}" ]; then
    bindir=${1:?bindir}
    datadir=${2:?datadir}
    if ! command -v tmux >/dev/null 2>&1; then
        echo "$NAME: skipped (tmux is not installed)"
        exit 0
    fi
    bindir=$(cd "$bindir" 2>/dev/null && pwd)
    datadir=$(cd "$datadir" 2>/dev/null && pwd)
    for prog in $PROGRAMS; do
        [ -x "$bindir/$prog" ] || { echo "$NAME: FAIL: $bindir/$prog is missing; build the $prog target first"; exit 1; }
    done
fi

unset TMUX  # a server of our own even when run from inside tmux
work=$(mktemp -d)
sock="torvela-$NAME-$$"
cleanup() {
    tmux -L "$sock" kill-server >/dev/null 2>&1
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"  # the server leaves its socket behind
    rm -rf "$work"
}
trap cleanup EXIT

T() { tmux -L "$sock" "$@"; }
# new-session, tried again while a server killed just before is still going
# away (tmux then says "server exited unexpectedly").
new_session() {
    local i
    for ((i = 0; i < 5; i++)); do
        T -f /dev/null new-session "$@" && return 0
        sleep 0.2
    done
    return 1
}
screen() { T capture-pane -p -t "$PANE" 2>/dev/null; }
fail() {
    echo "$NAME: FAIL: $*"
    echo "--- screen ---"
    screen
    exit 1
}
# Polls the pane (every 0.1 s, up to 10 s) until the test in "$@" holds.
until_true() {
    local i
    for ((i = 0; i < 100; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
shows() { screen | grep -qF -- "$1"; }
shows_re() { screen | grep -qE -- "$1"; }
# Ends the tmux server and waits until it has gone: a new server on the same
# socket would otherwise meet the old one still shutting down.
stop_server() {
    local pid
    pid=$(T display-message -p '#{pid}' 2>/dev/null)
    T kill-server >/dev/null 2>&1
    [ -z "$pid" ] || until_true eval "! kill -0 $pid 2>/dev/null"
}
# Keys as a person types them: a short pause after each batch.
keys() { T send-keys -t "$PANE" "$@"; sleep 0.15; }
