#!/usr/bin/env bash
# Runs one stage of CI for make (.ci/stages.mk): COMMAND by bash, with no terminal, its output
# into build/ci/NAME.log and its seconds and result beside it (NAME.seconds, NAME.state). A
# failed stage's log is printed as soon as it fails; .ci/run prints the others at the end.
#
# usage: stage.sh NAME COMMAND, from the top of the tree.
set -u
name=$1 command=$2 logs=build/ci
start=$SECONDS
echo "CI: stage $name started"
{
	echo "== stage $name: $command"
	bash -euo pipefail -c "$command"
} >"$logs/$name.log" 2>&1 </dev/null
status=$?
seconds=$((SECONDS - start))
echo "$seconds" >"$logs/$name.seconds"
if [ "$status" -eq 0 ]; then
	echo passed >"$logs/$name.state"
	echo "CI: stage $name passed ($seconds s)"
else
	echo failed >"$logs/$name.state"
	echo "CI: stage $name FAILED with status $status ($seconds s); its log:"
	cat "$logs/$name.log"
	echo "CI: end of the log of $name"
fi
exit "$status"
