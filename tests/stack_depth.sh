#!/usr/bin/env bash
# Shows that the program refuses every fib_arg whose recursion would not fit its stack, and
# that what it accepts fits. Because fib(n - 2) is evaluated first, fib(n) reaches a depth of
# n / 2 calls at once, and a run that is still going when a timeout ends it has held that
# depth. A probe that evaluates fib without any bound shows the depths themselves; each
# probe that must survive is paired with one that must overflow, to show that the probe
# would see it: there a frame of 8 bytes (a return address and one saved register) would
# already be too much.
#
# usage: stack_depth.sh limited KIB | reserved
#  limited:  KELBO is the program, KELBO_PROBE the probe. Under a stack limit of KIB (or
#            unlimited) the program names its bound K in the refusal of fib(10001); it accepts
#            K, and below 10000 refuses K + 1 and 10000 with the same line while the probe
#            survives fib(2K), a depth of K. The bound named is the bound kept, however the
#            numbers are spelled: K with a sign and zeros or with blanks runs, K + 1 with zeros
#            is refused with the same line; a third argument gets a bound of its own, kept
#            the same way. No run dies of a signal.
#  reserved: KELBO is the probe linked with the program's 1 MiB reservation, run under
#            KELBO_EMULATOR: fib(40000), a depth of 20000, is twice the full depth of
#            fib(10000), the program's bound there.
set -u
mode=${1:?usage: stack_depth.sh limited KIB | reserved}
shift
read -r -a emulator <<<"${KELBO_EMULATOR:-}"
out_file=$(mktemp) || exit 1
trap 'rm -f "$out_file"' EXIT

# Runs PROGRAM with a stack limit (KiB, or "reserved" for the link's) and the arguments;
# leaves status, out and err.
probe() {
	local limit=$1 program=$2
	shift 2
	local cmd=("${emulator[@]}" "$program" "$@")
	if [ "$limit" == reserved ]; then
		err=$(timeout 3 "${cmd[@]}" </dev/null 2>&1 >"$out_file")
	else
		# qemu-user gives its guest a stack of 8 MiB or the limit, whichever is more, unless
		# told its size: the guest's stack is then the limit, as the kernel's would be.
		local size=()
		[ "$limit" == unlimited ] || size=(QEMU_STACK_SIZE=$((limit * 1024)))
		err=$( (ulimit -s "$limit" && exec env "${size[@]}" timeout 3 "${cmd[@]}") </dev/null 2>&1 >"$out_file")
	fi
	status=$?
	out=$(cat "$out_file")
}

fail() {
	echo "FAIL: $*"
	exit 1
}

# expect survives|overflows|refused WHAT LIMIT PROGRAM ARGUMENT...
expect() {
	local want=$1 what=$2
	shift 2
	probe "$@"
	case $want in
	survives) [ "$status" -eq 124 ] || fail "$what ended with status $status before the timeout" ;;
	# The probe prints its value only when the recursion ended; wine ends a 64-bit program
	# whose stack overflowed with status 0.
	overflows) [ "$status" -ne 124 ] && { [ "$status" -ne 0 ] || [ -z "$out" ]; } ||
		fail "$what did not overflow (status $status, output $(printf %q "$out"))" ;;
	refused)
		[ "$status" -eq 1 ] || fail "$what: status $status, want the refusal"
		[ "$err" == "$refusal" ] || fail "$what: refused with $(printf %q "$err"), want $(printf %q "$refusal")"
		;;
	esac
	echo "$what: $want"
}

# The bound K that the program names, under LIMIT, in its refusal of fib(10001) with the
# arguments after it, into bound; the refusal itself into refusal.
named_bound() {
	local limit=$1
	shift
	probe "$limit" "$kelbo" 10001 "$@"
	[[ $status -eq 1 && $err =~ ^\ fib_arg\ za\ duzy,\ najwyzej\ ([0-9]+)$'\r'$ ]] ||
		fail "$limit KiB: fib(10001) $* gave status $status and $(printf %q "$err")"
	bound=${BASH_REMATCH[1]} refusal=$err
}

case $mode in
limited)
	kelbo=${KELBO:?KELBO must name the program}
	stack_probe=${KELBO_PROBE:?KELBO_PROBE must name the probe}
	limit=${1:?no stack limit given}
	hard=$(ulimit -Hs)
	if [ "$hard" != unlimited ] && { [ "$limit" == unlimited ] || [ "$limit" -gt "$hard" ]; }; then
		echo "SKIP: the hard stack limit of $hard KiB is below $limit"
		exit 77
	fi
	named_bound "$limit" 1
	echo "$limit KiB: bound $bound"
	expect survives "fib($bound) on $limit KiB" "$limit" "$kelbo" "$bound" 1
	if [ "$bound" -lt 10000 ]; then
		expect refused "fib($((bound + 1))) on $limit KiB" "$limit" "$kelbo" $((bound + 1)) 3
		expect refused "fib(10000) on $limit KiB" "$limit" "$kelbo" 10000 1
		expect survives "+0$bound on $limit KiB" "$limit" "$kelbo" "+0$bound" 1
		expect survives "'  $bound' on $limit KiB" "$limit" "$kelbo" "  $bound" " 1"
		expect refused "000$((bound + 1)) on $limit KiB" "$limit" "$kelbo" "000$((bound + 1))" 1
		expect survives "the probe's fib($((2 * bound))) on $limit KiB" "$limit" "$stack_probe" $((2 * bound))
		expect overflows "the probe's fib($((limit * 256))) on $limit KiB" "$limit" "$stack_probe" $((limit * 256))
		named_bound "$limit" 1 extra
		expect survives "fib($bound) with a third argument on $limit KiB" "$limit" "$kelbo" "$bound" 1 extra
		expect refused "fib($((bound + 1))) with a third argument on $limit KiB" "$limit" "$kelbo" $((bound + 1)) 1 extra
	fi
	;;
reserved)
	stack_probe=${KELBO:?KELBO must name the probe}
	expect overflows "fib(300000) on the reserved stack" reserved "$stack_probe" 300000
	expect survives "fib(40000) on the reserved stack" reserved "$stack_probe" 40000
	;;
*)
	fail "usage: stack_depth.sh limited KIB | reserved"
	;;
esac
