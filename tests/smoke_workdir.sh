#!/usr/bin/env bash
# The built programs as a user starts them: --help and --version answer
# without a terminal, a bad command line is refused with status 2; started from
# a directory without tvl2.txt and an empty home, tvl2 makes ~/torvela with the
# shipped tvl2.txt (from build/share/torvela) and finds its help there; a suite
# directory that cannot be made is told in one line with status 1.
# Usage: smoke_workdir.sh <bindir> <datadir>
set -u
NAME=smoke_workdir PANE=workdir PROGRAMS="tvl2 grayexp slidexp negaexp"
. "$(dirname "$0")/support/tmux_lib.sh"

# --- options, with no terminal at all (no TERM, no tty on any stream)
for prog in tvl2 grayexp slidexp negaexp; do
    out=$(env -u TERM "$bindir/$prog" --version 2>"$work/err" </dev/null)
    status=$?
    [ "$status" = 0 ] || fail "$prog --version: status $status"
    [ ! -s "$work/err" ] || fail "$prog --version wrote to standard error: $(cat "$work/err")"
    [[ $out == "$prog (TORVELA) "[0-9]*.[0-9]*.[0-9]* ]] || fail "$prog --version: $out"
    out=$(env -u TERM "$bindir/$prog" --help 2>"$work/err" </dev/null)
    status=$?
    [ "$status" = 0 ] && [ ! -s "$work/err" ] || fail "$prog --help: status $status, $(cat "$work/err")"
    [[ $out == "Usage: $prog "* ]] || fail "$prog --help: $out"
    grep -q -- "--version" <<<"$out" || fail "$prog --help does not list --version"
    for bad in --bogus extra -x; do
        out=$(env -u TERM "$bindir/$prog" $bad 2>"$work/err" </dev/null)
        status=$?
        [ "$status" = 2 ] || fail "$prog $bad: status $status, not 2"
        [ -z "$out" ] || fail "$prog $bad wrote to standard output"
        grep -q "^Usage: $prog " "$work/err" || fail "$prog $bad: no usage on standard error"
    done
    "$bindir/$prog" --help >/dev/full 2>"$work/err"
    [ $? = 1 ] || fail "$prog --help >/dev/full did not fail"
done
[ ! -e "$work/torvela" ] || fail "an option made a suite directory"

start() {  # working directory, then env settings
    local dir=$1
    shift
    printf 'cd "%s" || exit 1\n"%s" 2>"%s"\necho "workdir: status $?"\nexec sleep 600\n' \
        "$dir" "$bindir/tvl2" "$work/stderr" >"$work/run.sh"
    # The server of the run before may still be going away: tried again.
    local i
    for ((i = 0; i < 50; i++)); do
        T -f /dev/null new-session -d -x 80 -y 25 -s workdir \
            "env -u TORVELA_HOME TERM=xterm-256color $* sh '$work/run.sh'" 2>"$work/tmux.err" && return 0
        sleep 0.1
    done
    fail "tmux would not start: $(cat "$work/tmux.err")"
}

# --- first start from an empty home, in a directory without tvl2.txt
mkdir -p "$work/home" "$work/elsewhere"
start "$work/elsewhere" HOME="$work/home"
until_true shows "MAIN MENU" || fail "the launcher did not start"
until_true shows "PAPER DATA VERSION" || fail "no version text from the seeded tvl2.txt"
cmp -s "$datadir/tvl2.txt" "$work/home/torvela/tvl2.txt" || fail "~/torvela/tvl2.txt is not the shipped file"
[ "$(ls "$work/home/torvela")" = tvl2.txt ] || fail "~/torvela holds more than tvl2.txt: $(ls "$work/home/torvela")"
[ -z "$(ls "$work/elsewhere")" ] || fail "files were put into the start directory"
keys F1
until_true shows "[F1] to exit from HELP" || fail "no help from build/share/torvela"
keys F1 F2
until_true shows "workdir: status 0" || fail "the launcher did not end with status 0"
stop_server

# --- started again: the user's own version text (record 2) is kept
printf '%-70s' "MY OWN PAPERS" | dd of="$work/home/torvela/tvl2.txt" bs=70 seek=1 conv=notrunc 2>/dev/null
start "$work/elsewhere" HOME="$work/home"
until_true shows "MY OWN PAPERS" || fail "the user's tvl2.txt was not kept"
keys F2
until_true shows "workdir: status 0" || fail "the launcher did not end with status 0"
stop_server

# --- a suite directory that cannot be made: one line, status 1, terminal untouched
: >"$work/plainfile"
start "$work/elsewhere" HOME="$work/home" TORVELA_HOME="$work/plainfile/suite"
until_true shows "workdir: status 1" || fail "no status 1 when the suite directory cannot be made"
[ "$(wc -l <"$work/stderr")" = 1 ] && grep -q "^tvl2: cannot make the directory $work/plainfile/suite: " "$work/stderr" ||
    fail "no one-line message: $(cat "$work/stderr")"
[ "$(T display -p -t workdir '#{alternate_on}')" = 0 ] || fail "the terminal was set up"
echo "smoke_workdir: ok"
