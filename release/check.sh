#!/usr/bin/env bash
# Runs the package checks of targets again, on the packages in dist/ that their builds made:
# the tests labelled "package" of each target's build (release/package_tests.cmake), which
# its workflow runs after its package step. Installing the .deb of this machine's architecture
# needs root: a normal user's check skips it, saying so.
#
# usage: check.sh [TARGET...], after release/build.sh; with no TARGET, every target.
set -u
cd "$(dirname "$0")/.." || exit 1
targets=${*:-$(cmake -D QUERY=targets -P cmake/presets.cmake)} || exit 1
failed=""
for target in $targets; do
	ctest --preset "$target-packages" || failed+=" $target"
	# Run with sudo, the check leaves the build folder to the user it belongs to, not to root.
	if [ -n "${SUDO_UID:-}" ] && [ "$(id -u)" -eq 0 ]; then
		chown -R "$SUDO_UID:$SUDO_GID" "build/$target"
	fi
done
[ -z "$failed" ] || { echo "check.sh: FAILED:$failed"; exit 1; }
echo "check.sh: every target passed: "$targets
