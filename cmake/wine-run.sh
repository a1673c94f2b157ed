#!/bin/sh
# Runs a Windows program under wine for the tests, in a wine prefix inside the build folder
# (never the user's own), with wine's debug chatter off. A program outside any build folder,
# such as one unpacked from a package, runs in the prefix that KELBO_WINEPREFIX names.
# usage: wine-run.sh PROGRAM [ARGUMENT...]
set -u
if [ -n "${KELBO_WINEPREFIX:-}" ]; then
	export WINEPREFIX="$KELBO_WINEPREFIX"
else
	build=$(cd "$(dirname "$1")" && pwd -P) || exit 1
	while [ ! -f "$build/CMakeCache.txt" ] && [ "$build" != / ]; do
		build=$(dirname "$build")
	done
	[ "$build" != / ] || { echo "wine-run.sh: $1 is not inside a build folder" >&2; exit 1; }
	export WINEPREFIX="$build/wine-prefix"
fi
export WINEDEBUG=-all
# No Mono or Gecko installer: the console programs need neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
unset DISPLAY

# Tests start in parallel: the first one makes the prefix while the others wait.
if [ ! -f "$WINEPREFIX/.made" ]; then
	mkdir -p "$WINEPREFIX" || exit 1
	flock "$WINEPREFIX.lock" sh -c '
		[ -f "$WINEPREFIX/.made" ] && exit 0
		wineboot --init >/dev/null 2>&1 && wineserver --wait && touch "$WINEPREFIX/.made"' ||
		{ echo "wine-run.sh: could not make the wine prefix $WINEPREFIX" >&2; exit 1; }
fi
exec wine "$@"
