#!/usr/bin/env bash
# grayexp's F3 in a real terminal (tmux, 80x25): with no setting the spooler's
# default printer gets the report as UTF-8 text; a FIFO that nobody reads
# shows error 2, and F2 leaves it; SIGTERM, SIGINT or SIGHUP while a printer
# command hangs ends the program at once with the terminal restored.
# Usage: smoke_printer.sh <bindir> <datadir>
set -u
NAME=smoke_printer PANE=printer PROGRAMS=grayexp
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
bin="$bindir/grayexp"
cp "$datadir"/* "$work"/ 2>/dev/null

modes() { T display -p -t printer '#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{keypad_cursor_flag} #{wrap_flag}'; }

# A stand-in spooler: lpstat names a default printer, lp keeps what it gets.
mkdir -p "$work/bin"
cat >"$work/bin/lpstat" <<'EOF'
#!/bin/sh
echo 'system default destination: office'
EOF
cat >"$work/bin/lp" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$work/lp.args"
cat > "$work/lp.tmp" && mv "$work/lp.tmp" "$work/lp.in"
EOF
chmod 755 "$work/bin/lpstat" "$work/bin/lp"

# grayexp under a shell that prints its status after it; $1 is the value of
# TORVELA_PRINTER ("-" for unset).
start() {
    local setting=$1
    {
        echo "cd '$work' || exit 1"
        echo "export PATH='$work/bin':\"\$PATH\""
        if [ "$setting" = - ]; then echo "unset TORVELA_PRINTER"; else printf 'export TORVELA_PRINTER=%q\n' "$setting"; fi
        echo "printf 'smoke: shell screen\\n'"
        echo "sh -c 'echo \$\$ > \"$work/pid\"; exec \"$bin\"'"
        echo "echo \"smoke: status \$?\""
        echo "exec sleep 600"
    } >"$work/run.sh"
    rm -f "$work/pid"
    new_session -d -x 80 -y 25 -s printer "bash '$work/run.sh'" || fail "tmux would not start"
    until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen did not appear"
    until_true test -s "$work/pid" || fail "no process id"
}

stop() {
    kill -TERM "$(cat "$work/pid")" 2>/dev/null
    until_true shows "smoke: status 143" || fail "SIGTERM did not end the program"
    stop_server
}

# --- no setting, a spooler default: UTF-8 text to lp, no raw mode
start -
keys F3
until_true test -s "$work/lp.in" || fail "lp got no report"
[ "$(cat "$work/lp.args")" = "$(printf -- '-o\ndocument-format=text/plain')" ] ||
    fail "lp was called with: $(tr '\n' ' ' <"$work/lp.args")"
grep -qF '    ┌ Exposure Times ┐' "$work/lp.in" || fail "no box-drawing frame in the text: $(head -c 400 "$work/lp.in")"
grep -qF 'BLACK & WHITE PRINTING MODULE' "$work/lp.in" || fail "no title in the text"
[ "$(tail -c 1 "$work/lp.in" | od -An -tx1 | tr -d ' ')" = 0c ] || fail "the text does not end with its form feed"
[ -e "$work/TVL2.PRN" ] && fail "the report went to TVL2.PRN as well"
shows "ERROR CONDITION" && fail "an error window is shown"
stop

# --- a FIFO that nobody reads: error 2 at once, F2 gives the report up
mkfifo "$work/printer.fifo"
start "$work/printer.fifo"
keys F3
until_true shows "Printer Not Ready. [ENTER] to Try Again." || fail "no error 2 for a FIFO without a reader"
keys Enter
until_true shows "Printer Not Ready. [ENTER] to Try Again." || fail "Enter did not test again"
keys F2
until_true eval '! shows "ERROR CONDITION"' || fail "F2 did not leave the error window"
shows "BLACK AND WHITE PRINTING MODULE" || fail "the main screen is not back"
stop

# --- SIGTERM, SIGINT, SIGHUP while a printer command hangs: the program ends at once
for sig in TERM:143 INT:130 HUP:129; do
    rm -f "$work/sleeper"
    start "|echo \$\$ > '$work/sleeper'; exec sleep 60"
    keys F3
    until_true test -s "$work/sleeper" || fail "the printer command did not start"
    kill -"${sig%:*}" "$(cat "$work/pid")"
    # Within 5 s: the job's own bound (8 s) must not be what ends the wait.
    for ((i = 0; i < 50; i++)); do
        shows "smoke: status ${sig#*:}" && break
        sleep 0.1
    done
    shows "smoke: status ${sig#*:}" || fail "SIG${sig%:*} during a print did not end the program at once"
    [ "$(modes)" = "0 1 0 0 1" ] || fail "SIG${sig%:*}: terminal modes not restored: $(modes) (alternate cursor mouse keypad wrap)"
    shows "smoke: shell screen" || fail "SIG${sig%:*}: the normal screen did not come back"
    kill -KILL "$(cat "$work/sleeper")" 2>/dev/null
    stop_server
done

echo "smoke_printer: ok"
