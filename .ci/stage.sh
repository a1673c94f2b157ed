#!/usr/bin/env bash
# Runs one stage of CI for make (.ci/stages.mk): COMMAND by bash, with no terminal, its output
# into build/ci/NAME.log and its seconds and result beside it (NAME.seconds, NAME.state). While
# it runs, a line a minute tells how far it is: its step (a workflow's, or the one its script
# marks with a line "== step: WHAT") and the tests of that step done out of their total. The
# log ends with the stage's skipped tests, grouped by reason (.ci/skips.sh, which also leaves
# them in NAME.skipped and the stage's totals in NAME.results for .ci/run's sums). A failed
# stage's log is printed as soon as it fails; .ci/run prints the others at the end.
#
# usage: stage.sh NAME COMMAND, from the top of the tree.
set -u
name=$1 command=$2 logs=build/ci
log=$logs/$name.log
start=$SECONDS
echo "CI: stage $name started"
: >"$logs/$name.start"
# The JUnit files of builds that are gone before the stage ends, for .ci/skips.sh.
export KELBO_JUNIT_DIR=$PWD/$logs/$name.junit
mkdir -p "$KELBO_JUNIT_DIR"

# Where the stage is: the last step that a script of the stage marks in its log ("== step:
# WHAT", as .ci/fresh_root.sh, .ci/debian_package.sh and release/reproducible.sh print them),
# the last workflow step after it, and the last line of CTest's progress ("12/246 Test #40:
# ...") or Ninja's ("[12/40] ...") after that; else its last line.
progress() {
	awk '
		/[^ \t]/ { last = substr($0, 1, 100) }
		/^== step: / { mark = substr($0, 10, 100); step = ""; at = "" }
		/^Executing workflow step [0-9]+ of [0-9]+:/ { step = $0; sub(/^Executing workflow /, "", step); sub(/:/, ",", step); at = "" }
		/^Test project / { at = "" }
		/^ *[0-9]+\/[0-9]+ Test +#/ { split($1, n, "/"); at = n[1] " of " n[2] " tests done" }
		/^\[[0-9]+\/[0-9]+\] / { s = $1; gsub(/[][]/, "", s); split(s, n, "/"); at = n[1] " of " n[2] " build steps done" }
		END {
			line = mark
			if (step != "") line = line (line != "" ? "; " : "") step
			if (at != "") line = line (line != "" ? ": " : "") at
			print (line != "" ? line : "its last line: " last)
		}' "$log"
}

# A line a minute, until the stage ends.
report_progress() {
	local minutes=0 where pause
	# The pause is ended with the reporter, and holds none of its output open.
	trap 'kill "$pause" 2>/dev/null; exit 0' TERM
	while :; do
		sleep 60 >/dev/null 2>&1 </dev/null &
		pause=$!
		wait "$pause"
		minutes=$((minutes + 1))
		where=$(progress)
		echo "CI: stage $name, $minutes min: ${where:-started}"
	done
}

echo "== stage $name: $command" >"$log"
report_progress &
reporter=$!
trap 'kill "$reporter" 2>/dev/null' EXIT
bash -euo pipefail -c "$command" >>"$log" 2>&1 </dev/null
status=$?
kill "$reporter" 2>/dev/null
wait "$reporter" 2>/dev/null
seconds=$((SECONDS - start))
echo "$seconds" >"$logs/$name.seconds"
bash .ci/skips.sh "$log" "$logs/$name.start" "$logs/$name.skipped" "$logs/$name.results" >>"$log" 2>&1 ||
	echo "== the skipped tests of stage $name could not be listed" >>"$log"
skipped=$(wc -l <"$logs/$name.skipped" 2>/dev/null || echo "?")
if [ "$status" -eq 0 ]; then
	echo passed >"$logs/$name.state"
	echo "CI: stage $name passed ($seconds s, $skipped tests skipped)"
else
	echo failed >"$logs/$name.state"
	echo "CI: stage $name FAILED with status $status ($seconds s); its log:"
	cat "$log"
	echo "CI: end of the log of $name"
fi
exit "$status"
