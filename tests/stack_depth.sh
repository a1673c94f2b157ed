#!/usr/bin/env bash
# Shows that the deepest recursion the program accepts, fib(10000), fits half of a 1 MiB
# stack. Because fib(n - 2) is evaluated first, fib(n) reaches a depth of n / 2 calls at
# once, and a run that is still going when a timeout ends it has held that depth. Each
# probe is paired with one that must overflow, to show that the probe would see it: there a
# frame of 8 bytes (a return address and one saved register) would already be too much.
#
# usage: stack_depth.sh limited | reserved
#  limited:  KELBO is the program itself, run with a stack limit of its process: fib(10000)
#            on 256 KiB, a depth of 5000, holds the full depth in 512 KiB.
#  reserved: KELBO is a probe that evaluates fib of its argument on a stack of 1 MiB
#            reserved by its link (the program's own reservation), run under KELBO_EMULATOR:
#            fib(40000), a depth of 20000, is twice the full depth of fib(10000).
set -u
mode=${1:?usage: stack_depth.sh limited | reserved}
read -r -a emulator <<<"${KELBO_EMULATOR:-}"
kelbo=("${emulator[@]}" "${KELBO:?KELBO must name the program}")

# Runs the program with a stack limit (KiB) and the arguments; leaves its status.
probe() {
	local limit=$1
	shift
	if [ "$limit" == reserved ]; then
		timeout 3 "${kelbo[@]}" "$@" </dev/null >/dev/null 2>&1
	else
		(ulimit -s "$limit" && exec timeout 3 "${kelbo[@]}" "$@") </dev/null >/dev/null 2>&1
	fi
}

expect() {
	local want=$1 what=$2
	shift 2
	probe "$@" 2>/dev/null
	local status=$?
	if [ "$want" == survives ] && [ "$status" -ne 124 ]; then
		echo "FAIL: $what ended with status $status before the timeout"
		exit 1
	elif [ "$want" == overflows ] && { [ "$status" -eq 124 ] || [ "$status" -eq 0 ]; }; then
		echo "FAIL: $what did not overflow (status $status)"
		exit 1
	fi
	echo "$what: $want"
}

case $mode in
limited)
	expect overflows "fib(10000) on a 32 KiB stack" 32 10000 1
	expect survives "fib(10000) on a 256 KiB stack" 256 10000 1
	;;
reserved)
	expect overflows "fib(300000) on the reserved stack" reserved 300000
	expect survives "fib(40000) on the reserved stack" reserved 40000
	;;
*)
	echo "usage: stack_depth.sh limited | reserved"
	exit 2
	;;
esac
