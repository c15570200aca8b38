#!/usr/bin/env bash
# tvl2 and grayexp in a real terminal (tmux, 80x25) whose locale is ISO-8859-1
# or ISO-8859-2, made here with localedef: the frames are DEC line drawing (or
# + - | on a terminal without it), no UTF-8 byte goes out, letters typed in the
# locale's set are letters (not Alt-D deleting the editor's line) and show as
# typed; and the same through luit, where it has the line-drawing set.
# Usage: smoke_locale.sh <bindir> <datadir>
set -u
NAME=smoke_locale PANE=locale PROGRAMS="tvl2 grayexp"
. "$(dirname "$0")/support/tmux_lib.sh" "$@"
for tool in localedef perl; do
    command -v $tool >/dev/null 2>&1 || skip "$tool is not installed"
done
mkdir "$work/run" "$work/locale"
cp "$datadir"/* "$work/run"/

# Locales of our own: LOCPATH finds them without touching the system's.
for def in de_DE:ISO-8859-1 pl_PL:ISO-8859-2; do
    if ! localedef -i "${def%:*}" -f "${def#*:}" "$work/locale/${def/:/.}" >"$work/localedef.log" 2>&1; then
        skip "localedef could not make ${def/:/.}; the locales package has its sources"
    fi
    [ "$(LOCPATH="$work/locale" LC_ALL=${def/:/.} locale charmap 2>/dev/null)" = "${def#*:}" ] ||
        fail "the generated locale ${def/:/.} is not ${def#*:}"
done
loc=de_DE.ISO-8859-1

# The pane's cells, with the cells tmux holds as line drawing (between SO and
# SI in its capture) turned into the box characters they show as.
lines() {
    T capture-pane -p -e -t locale | perl -CO -pe '
        s/\e\[[0-9;]*m//g;
        s{\x0e([^\x0f\n]*)\x0f?}{ my $s = $1; $s =~ tr/lqkxmjntuvw/\x{250c}\x{2500}\x{2510}\x{2502}\x{2514}\x{2518}\x{253c}\x{251c}\x{2524}\x{2534}\x{252c}/; $s }ge'
}
shows_line() { lines | grep -qF -- "$1"; }

# tvl2 on a terminal of type $1, through the command in $2 (luit) if any.
start() {
    printf 'cd "%s" || exit 1\n"%s"\necho "locale: status $?"\nexec sleep 600\n' "$work/run" "$bindir/tvl2" >"$work/run.sh"
    : >"$work/out"
    T -f /dev/null new-session -d -x 80 -y 25 -s locale \
        "env TERM=$1 LOCPATH='$work/locale' LANG=C.UTF-8 LC_CTYPE= LC_ALL=$loc ${2:-} sh '$work/run.sh'" ||
        fail "tmux would not start"
    T pipe-pane -o -t locale "cat >>'$work/out'"  # every byte the program writes
    until_true shows "MAIN MENU" || fail "the launcher did not start (TERM=$1)"
}
stop() {
    T send-keys -t locale F2
    until_true shows "locale: status 0" || fail "F2 did not end tvl2"
    T kill-session -t locale
}

# A terminal with the DEC set: frames are lines, and nothing goes out as UTF-8.
start xterm-256color
until_true shows_line "┌───────" || fail "the frames are not drawn as lines"
shows_line "│ BLACK AND WHITE PRINTING │" || fail "the menu's frame is not drawn as lines"
shows "â" && fail "a frame character shows as â"
LC_ALL=C grep -qaP '[\xc2-\xf4][\x80-\xbf]' "$work/out" && fail "UTF-8 sent to an ISO-8859-1 terminal"

# Latin-1 "ä" is 0xE4, which as the meta bit would be Alt-D. A paste goes to
# the program byte for byte.
latin1() {
    printf "$1" >"$work/paste"
    T load-buffer "$work/paste"
    T paste-buffer -d -t locale
    sleep 0.15
}
records() { echo $(($(stat -c %s "$work/run/tvl2.txt") / 70)); }

# A negative I.D. takes it, and shows it as the Latin-1 byte.
keys Enter  # BLACK AND WHITE PRINTING
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "grayexp did not start"
keys Enter
: >"$work/out"
latin1 'J\xe4\xdf'  # one paste: its three cells go out together
keys Enter
LC_ALL=C grep -qa $'J\xe4\xdf' "$work/out" || fail "the I.D. typed as J, a-umlaut, sharp s does not show as typed"
keys F2
until_true shows "MAIN MENU" || fail "F2 did not return to the launcher"

# The editor takes printable ASCII only: the ä is ignored, and no line goes.
before=$(records)
keys Down Down Down Enter  # EDIT PARAMETER FILE
until_true shows "Parameter File Editor" || fail "the editor did not open"
latin1 '\xe4'
keys Escape Escape
until_true shows "MAIN MENU" || fail "Esc Esc did not leave the editor"
[ "$(records)" = "$before" ] || fail "typing ä deleted a line: $before records, now $(records)"
stop

# A terminal without it: + - | instead.
start ansi
until_true shows "+---------" || fail "no ASCII frames on a terminal without line drawing"
shows "| BLACK AND WHITE PRINTING |" || fail "the menu's frame is not drawn in ASCII"
LC_ALL=C grep -qa $'\x0e' "$work/out" && fail "line drawing shifted in on a terminal without it"
stop

# ISO-8859-2, a set the C library knows and no table of ours: its ä and ß are
# the Latin-1 bytes, its a-ogonek (0xB1) is no code page 437 letter.
loc=pl_PL.ISO-8859-2
start xterm-256color
keys Enter  # BLACK AND WHITE PRINTING
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "grayexp did not start in ISO-8859-2"
keys Enter
: >"$work/out"
latin1 'J\xe4\xb1\xdf'
keys Enter
LC_ALL=C grep -qa $'J\xe4\xdf' "$work/out" || fail "the I.D. typed in ISO-8859-2 does not show as typed"
LC_ALL=C grep -qa $'\xb1' "$work/out" && fail "a-ogonek, not in code page 437, was taken"
keys F2
until_true shows "MAIN MENU" || fail "F2 did not return to the launcher"
stop
loc=de_DE.ISO-8859-1

# Through luit, as a UTF-8 terminal shows an ISO-8859-1 program: lines, and
# the letters typed (sent as UTF-8, passed on as Latin-1) shown as typed.
# Without luit the passes above still count, and the test ends as Skipped.
if ! command -v luit >/dev/null 2>&1; then
    skip "every pass held but the one through luit: luit is not installed"
elif ! ls /usr/share/fonts/X11/encodings/dec-special.enc* >/dev/null 2>&1; then
    skip "every pass held but the one through luit: it lacks the DEC line-drawing set (xfonts-encodings)"
else
    start xterm-256color "luit -encoding ISO8859-1 --"
    until_true shows "│ BLACK AND WHITE PRINTING │" || fail "the frames are not lines through luit"
    keys Enter  # BLACK AND WHITE PRINTING
    until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "grayexp did not start through luit"
    keys Enter
    T send-keys -t locale -l "Käß"
    keys Enter
    until_true shows_re "Negative ID: -+ Käß" || fail "the I.D. typed as Käß is not shown so through luit"
    keys F2
    until_true shows "MAIN MENU" || fail "F2 did not return to the launcher"
    stop
fi
echo "smoke_locale: ok"
