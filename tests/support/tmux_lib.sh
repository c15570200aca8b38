# Pane helpers for the tmux tests, sourced by each tests/smoke_*.sh after it
# sets NAME (the test's name in messages) and PANE (its tmux session name).
# Gives: a tmux server of its own, $work (a scratch directory, removed at the
# end), T, screen, fail, until_true, shows, shows_re, stop_server, keys.
# With PROGRAMS set (the binaries the test runs) and the test's arguments
# <bindir> <datadir> passed on, it also checks them: without tmux the test
# is skipped (exit status 77, which CTest counts as Skipped), without a
# program it fails; bindir and datadir become absolute. skip ends a test the
# machine cannot host the same way, with the reason.

skip() {
    echo "$NAME: skipped ($*)"
    exit 77
}

if [ -n "${PROGRAMS:-}" ]; then
    bindir=${1:?bindir}
    datadir=${2:?datadir}
    command -v tmux >/dev/null 2>&1 || skip "tmux is not installed"
    bindir=$(cd "$bindir" 2>/dev/null && pwd)
    datadir=$(cd "$datadir" 2>/dev/null && pwd)
    for prog in $PROGRAMS; do
        [ -x "$bindir/$prog" ] || { echo "$NAME: FAIL: $bindir/$prog is missing; build the $prog target first"; exit 1; }
    done
fi

unset TMUX  # a server of our own even when run from inside tmux
work=$(mktemp -d)
sock="torvela-$NAME-$$"
leftover=0  # set by stop_server when a pane's program outlived the server
cleanup() {
    local status=$?
    trap - EXIT
    stop_server
    [ "$leftover" -eq 0 ] || status=1
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"  # the server leaves its socket behind
    rm -rf "$work"
    exit $status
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
# True once no process of session $2 is left, polled every 0.1 s $1 times.
gone_within() {
    local i
    for ((i = 0; i < $1; i++)); do
        pgrep -s "$2" >/dev/null || return 0
        sleep 0.1
    done
    return 1
}
# Ends the tmux server and waits until it has gone, and with it every program
# its panes started: a new server on the same socket would otherwise meet
# the old one still shutting down, and a program that outlives its terminal
# is a fault (each pane is a session of its own, so its processes are those
# of the session).
stop_server() {
    local pid sids sid left
    pid=$(T display-message -p '#{pid}' 2>/dev/null)
    sids=$(T list-panes -a -F '#{pane_pid}' 2>/dev/null)
    T kill-server >/dev/null 2>&1
    [ -z "$pid" ] || until_true eval "! kill -0 $pid 2>/dev/null" || return 1
    # Up to 30 s each: a sanitizer build checks for leaks as it ends, slowly
    # on a loaded machine.
    for sid in $sids; do
        gone_within 300 "$sid" && continue
        left=$(pgrep -a -s "$sid")
        # shellcheck disable=SC2046 # one id a word
        kill -KILL $(pgrep -s "$sid") 2>/dev/null
        echo "$NAME: FAIL: still running after their terminal went away: $left"
        leftover=1
    done
    [ "$leftover" -eq 0 ]
}
# Keys as a person types them: a short pause after each batch.
keys() { T send-keys -t "$PANE" "$@"; sleep 0.15; }
