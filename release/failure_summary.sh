#!/usr/bin/env bash
# What a failed target's end says of why it failed, for the last lines of release/build.sh:
# for a failed test step, the first test that CTest lists as failed and the end of that test's
# own output, from the build's Testing/Temporary/LastTest.log (the failing step's, which was
# the build's last CTest run) and how to run it alone; for another step, the log's last lines.
#
# usage: failure_summary.sh TARGET BUILD_FOLDER LOG STEP, STEP as "TYPE PRESET" (test linux-x86_64).
set -euo pipefail
(($# == 4)) || { echo "usage: failure_summary.sh TARGET BUILD_FOLDER LOG STEP" >&2; exit 2; }
target=$1 build=$2 log=$3 step=$4
[ -f "$log" ] || { echo "failure_summary.sh: no log $log" >&2; exit 2; }
lines=15

echo "  $target failed at its ${step%% *} step ${step#* }; its log: $log"
test=$(awk '/^The following tests FAILED:/ {
	getline; sub(/^[ \t]*[0-9]+ - /, ""); sub(/ \([^()]*\)$/, ""); print; exit }' "$log")
if [ "${step%% *}" == test ] && [ -n "$test" ]; then
	echo "  the first failing test: $test; the end of its output:"
	# LastTest.log holds each test's output between "Output:" and its dashes, and "<end of output>".
	awk -v test="$test" '
		/^[0-9]+\/[0-9]+ Testing: / { name = $0; sub(/^[0-9]+\/[0-9]+ Testing: /, "", name); inside = 0 }
		name == test && /^<end of output>$/ { inside = 0 }
		inside { print }
		name == test && /^Output:$/ { getline; inside = 1 }' "$build/Testing/Temporary/LastTest.log" 2>/dev/null |
		tail -n "$lines" | sed 's/^/    /'
	echo "  run it alone: ctest --test-dir $build -R '^${test//./\\.}\$' --output-on-failure"
else
	echo "  the end of its log:"
	tail -n "$lines" "$log" | sed 's/^/    /'
fi
