#!/usr/bin/env bash
# The Debian package as a user gets it: its control fields and contents,
# unpacked into a temporary root, the unpacked tvl2 --version, and the
# unpacked tvl2 started in tmux from an empty home: the main menu opens,
# ~/torvela is made with the shipped tvl2.txt, help is found, grayexp starts
# beside it, and the manual page renders. Then lintian, where it is installed.
# Usage: package_test.sh <package.deb> <datadir>
set -u
deb=${1:?package}
datadir=${2:?datadir}

NAME=package_test PANE=pkg
. "$(dirname "$0")/support/tmux_lib.sh"

[ -s "$deb" ] || fail "no package $deb"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = torvela ] || fail "package name: $(field Package)"
[[ "$(field Suggests)" == *cups-client* ]] || fail "Suggests lacks cups-client: $(field Suggests)"
depends=$(field Depends)
# The programs link the shared runtimes: the package depends on them.
for lib in libc6 libstdc++6 libgcc-s1; do
    [[ $depends == *"$lib "* || $depends == *"$lib" || $depends == *"$lib,"* ]] ||
        fail "Depends lacks $lib, whose library the programs load: $depends"
done
for f in usr/bin/tvl2 usr/bin/grayexp usr/bin/slidexp usr/bin/negaexp; do
    dpkg-deb --fsys-tarfile "$deb" | tar -xO "./$f" >"$work/prog" && chmod +x "$work/prog"
    needed=$(objdump -p "$work/prog" | awk '/NEEDED/ {print $2}' | sort | tr '\n' ' ')
    [[ $needed == *libc.so.6* && $needed == *libstdc++.so.6* ]] ||
        fail "$f does not load the shared C and C++ runtimes: $needed"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for f in usr/bin/tvl2 usr/bin/grayexp usr/bin/slidexp usr/bin/negaexp \
         usr/share/torvela/tvl2.txt usr/share/torvela/tvl2.hlp usr/share/torvela/grayexp.hlp \
         usr/share/torvela/slidexp.hlp usr/share/torvela/negaexp.hlp usr/share/torvela/bwerr.hlp \
         usr/share/man/man1/tvl2.1.gz usr/share/man/man1/grayexp.1.gz usr/share/man/man1/slidexp.1.gz \
         usr/share/man/man1/negaexp.1.gz usr/share/doc/torvela/copyright usr/share/doc/torvela/changelog.gz; do
    grep -qx "\./$f" <<<"$contents" || fail "the package lacks $f"
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
copyright="$root/usr/share/doc/torvela/copyright"
head -n 1 "$copyright" | grep -qx "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ||
    fail "the copyright file is not in the machine-readable format"
grep -qx "License: Expat" "$copyright" && grep -q "Permission is hereby granted" "$copyright" ||
    fail "the copyright file does not name and hold the license"
version=$("$root/usr/bin/tvl2" --version </dev/null | head -n 1)
[ "$version" = "tvl2 (TORVELA) $(field Version | sed 's/-[^-]*$//')" ] ||
    fail "the unpacked tvl2 --version says '$version', the package is $(field Version)"
MANWIDTH=80 man -l "$root/usr/share/man/man1/tvl2.1.gz" 2>"$work/man.err" | grep -q "^NAME" ||
    fail "man tvl2 does not render"
[ ! -s "$work/man.err" ] || fail "man tvl2: $(cat "$work/man.err")"

# --- the unpacked launcher from an empty home
mkdir -p "$work/home" "$work/start"
printf 'cd "%s" || exit 1\n"%s"\necho "pkg: status $?"\nexec sleep 600\n' "$work/start" "$root/usr/bin/tvl2" \
    >"$work/run.sh"
T -f /dev/null new-session -d -x 80 -y 25 -s pkg \
    "env -u TORVELA_HOME HOME='$work/home' TERM=xterm-256color TORVELA_PRINTER='$work/printer.out' sh '$work/run.sh'" ||
    fail "tmux would not start"
until_true shows "MAIN MENU" || fail "the unpacked tvl2 did not open its main menu"
until_true shows "PAPER DATA VERSION" || fail "no version text"
cmp -s "$datadir/tvl2.txt" "$work/home/torvela/tvl2.txt" || fail "~/torvela was not made with the shipped tvl2.txt"
keys F1
until_true shows "[F1] to exit from HELP" || fail "no help from the unpacked share/torvela"
keys F1 Enter
until_true shows "BLACK AND WHITE PRINTING MODULE" || fail "the unpacked grayexp did not start"
keys F2
until_true shows "MAIN MENU" || fail "grayexp did not return"
keys F2
until_true shows "pkg: status 0" || fail "the launcher did not end with status 0"
stop_server

if command -v lintian >/dev/null; then
    # Info and pedantic tags fail too: the package is clean at every level.
    lintian --fail-on error,warning,info,pedantic -I --pedantic "$deb" >"$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
    grep -v "running with root privileges" "$work/lintian"
else
    echo "package_test: lintian is not installed, not run"
fi
echo "package_test: ok"
