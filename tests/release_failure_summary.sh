#!/usr/bin/env bash
# The last lines of a failed release name the first failing test and its own message: a
# throwaway CTest project with a passing test and two failing ones, whose run is the log of a
# failed test step, given to release/failure_summary.sh as release/build.sh gives it; and a
# failed build step, whose last log lines are shown.
#
# usage: release_failure_summary.sh, with CMAKE and CTEST the tools to make the project with,
# and CMAKE_GENERATOR and CMAKE_MAKE_PROGRAM the suite's own: a minimal root may have no make.
set -euo pipefail
: "${CMAKE:?}" "${CTEST:?}" "${CMAKE_GENERATOR:?}" "${CMAKE_MAKE_PROGRAM:?}"
summary=$(dirname "$0")/../release/failure_summary.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/source"
cat >"$work/source/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.25)
project(throwaway NONE)
enable_testing()
add_test(NAME suite.passes COMMAND sh -c "echo all is well")
add_test(NAME package.install COMMAND sh -c "for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do echo apt line \$i; done; echo 'FAIL: apt-get install kelbo_1.0.0_amd64.deb'; exit 1")
add_test(NAME package.remove COMMAND sh -c "echo 'FAIL: the second failure'; exit 1")
CMAKE
"$CMAKE" -G "$CMAKE_GENERATOR" -D "CMAKE_MAKE_PROGRAM=$CMAKE_MAKE_PROGRAM" -S "$work/source" -B "$work/build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
! "$CTEST" --test-dir "$work/build" -j 2 >"$work/test.log" 2>&1 || { echo "FAIL: the throwaway tests passed"; exit 1; }
printf '%s\n' "[3/4] Building CXX object kelbo.cpp.o" "FAILED: kelbo.cpp.o" "kelbo.cpp:12:1: error: expected ';'" \
	"ninja: build stopped: subcommand failed." >"$work/build.log"

failed=0
# check NAME STEP LOG EXPECTED...: the summary's lines hold each EXPECTED line, in order.
check() {
	local name=$1 step=$2 log=$3 out
	shift 3
	out=$(bash "$summary" throwaway "$work/build" "$log" "$step") || { echo "FAIL: $name: the summary failed"; failed=1; return; }
	local expected position=0 line
	for expected in "$@"; do
		line=$(awk -v from="$position" -v want="$expected" 'NR > from && $0 == want { print NR; exit }' <<<"$out")
		if [ -z "$line" ]; then
			echo "FAIL: $name: no line \"$expected\" (after line $position) in:"
			echo "$out"
			failed=1
			return
		fi
		position=$line
	done
	if [[ $name == test* ]] && grep -q 'the second failure' <<<"$out"; then
		echo "FAIL: $name: the summary names the second failure too:"
		echo "$out"
		failed=1
		return
	fi
	echo "ok: $name"
}

check "test step: the first failing test and the end of its output" "test throwaway-packages" "$work/test.log" \
	"  the first failing test: package.install; the end of its output:" \
	"    apt line 20" \
	"    FAIL: apt-get install kelbo_1.0.0_amd64.deb" \
	"  run it alone: ctest --test-dir $work/build -R '^package\\.install\$' --output-on-failure"
check "build step: the end of the log" "build throwaway" "$work/build.log" \
	"  throwaway failed at its build step throwaway; its log: $work/build.log" \
	"    kelbo.cpp:12:1: error: expected ';'" \
	"    ninja: build stopped: subcommand failed."
exit "$failed"
