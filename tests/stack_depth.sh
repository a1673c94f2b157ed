#!/usr/bin/env bash
# Shows that the deepest recursion the program accepts fits half of a 1 MiB stack.
# Because fib(n - 2) is evaluated first, a run of fib(10000) reaches a depth of 5000 calls
# at once; surviving that on a 256 KiB stack until the timeout ends it means that the
# full depth of 10000 needs at most 512 KiB. A run on a 64 KiB stack, which cannot hold
# the chain, proves that the probe sees a stack overflow when there is one.
#
# usage: stack_depth.sh, with KELBO naming the program.
set -u
kelbo=${KELBO:?KELBO must name the program}

probe() {
	(ulimit -s "$1" && exec timeout 2 "$kelbo" 10000 1) >/dev/null 2>&1
}

probe 64 2>/dev/null
status=$?
[ "$status" -ne 124 ] || { echo "FAIL: fib(10000) did not overflow a 64 KiB stack"; exit 1; }
echo "64 KiB stack: overflowed as it should (status $status)"

probe 256 2>/dev/null
status=$?
[ "$status" -eq 124 ] || { echo "FAIL: fib(10000) overflowed a 256 KiB stack (status $status)"; exit 1; }
echo "256 KiB stack: still running when the timeout ended it"
