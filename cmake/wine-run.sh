#!/bin/sh
# Runs a Windows program under wine for the tests, in a wine prefix inside the build folder
# (never the user's own), with wine's debug chatter off: a 32-bit program in a 32-bit prefix,
# a 64-bit one in a 64-bit prefix beside it, as the program's own PE header says. A program
# outside any build folder, such as one unpacked from a package, runs in the prefix of its
# kind in the build folder that KELBO_WINE_BUILD names.
# usage: wine-run.sh PROGRAM [ARGUMENT...], or wine-run.sh --prefix PROGRAM, which only makes
# the prefix of PROGRAM's kind (the tests' fixture that makes it before they run).
set -u
prefix_only=""
if [ "${1:-}" = --prefix ]; then
	prefix_only=yes
	shift
fi
# The machine field of the PE header, whose offset the DOS header holds at 0x3c.
pe_offset=$(od -An -t u4 -j 60 -N 4 "$1" 2>/dev/null | tr -d ' ')
machine=$(od -An -t x2 -j $((${pe_offset:-0} + 4)) -N 2 "$1" 2>/dev/null | tr -d ' ')
case $machine in
8664) arch=win64 prefix=wine-prefix-win64 ;;
014c) arch=win32 prefix=wine-prefix ;;
*) echo "wine-run.sh: $1 is not a PE program for x86 or x86-64" >&2; exit 1 ;;
esac
if [ -n "${KELBO_WINE_BUILD:-}" ]; then
	build=$KELBO_WINE_BUILD
else
	build=$(cd "$(dirname "$1")" && pwd -P) || exit 1
	while [ ! -f "$build/CMakeCache.txt" ] && [ "$build" != / ]; do
		build=$(dirname "$build")
	done
	[ "$build" != / ] || { echo "wine-run.sh: $1 is not inside a build folder" >&2; exit 1; }
fi
export WINEPREFIX="$build/$prefix"
# Debian's wine keeps the wine server's folder in TMPDIR: in the build folder as well, so that
# the tests leave nothing in /tmp.
export TMPDIR="$build/wine-tmp"
mkdir -p "$TMPDIR" || exit 1
export WINEDEBUG=-all
# No Mono or Gecko installer: the console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=$arch
unset DISPLAY

# Tests start in parallel: the first one makes the prefix while the others wait.
if [ ! -f "$WINEPREFIX/.made" ]; then
	mkdir -p "$WINEPREFIX" || exit 1
	flock "$WINEPREFIX.lock" sh -c '
		[ -f "$WINEPREFIX/.made" ] && exit 0
		wineboot --init >/dev/null 2>&1 && wineserver --wait && touch "$WINEPREFIX/.made"' ||
		{ echo "wine-run.sh: could not make the wine prefix $WINEPREFIX" >&2; exit 1; }
fi
[ -z "$prefix_only" ] || { echo "wine-run.sh: the wine prefix $WINEPREFIX is made"; exit 0; }
# One wine server for a whole run of tests, kept 120 s after its last program: a program that
# starts while the server of the one before shuts down can fail to start at all (status 1 and
# no output, or CreateProcess's "Internal error"), and on a loaded machine a case can spend
# more than 20 s between its programs, making a large record, as can the step from a preset's
# suite to its package checks. It fails with status 2 when a server is running already,
# which is the usual case. A new server's first program starts wine's own services, which
# live as long as the server: that program runs here with no output, so that they hold no
# test's output open, and its reader (CTest, a $(...)) need not wait the 120 s for them.
if wineserver -p120 </dev/null >/dev/null 2>&1; then
	wine cmd /c exit </dev/null >/dev/null 2>&1
fi
exec wine "$@"
