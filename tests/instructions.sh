#!/usr/bin/env bash
# Counts the instructions that one evaluation of fib(N) executes in the shipped kernel and in
# the hand-written floor, and prints them per call of the call tree: natively by callgrind,
# or under qemu-user for a program of another architecture. Both counts are exact and
# repeatable, where an emulator's time means nothing.
#
# usage: instructions.sh LIMIT N..., with KELBO_PROBE naming the instruction probe,
# KELBO_KERNEL_SYMBOL and KELBO_FLOOR_SYMBOL the symbols of the kernel and the floor in it,
# NM the nm of its architecture, and either VALGRIND valgrind or KELBO_EMULATOR qemu with its
# options; fails when the kernel's figure is above LIMIT times the floor's for any N, or when
# the two give different values.
set -u
limit=${1:?usage: instructions.sh LIMIT N...}
shift
[ -n "${VALGRIND:-}${KELBO_EMULATOR:-}" ] || { echo "FAIL: neither VALGRIND nor KELBO_EMULATOR is set"; exit 1; }
read -r -a emulator <<<"${KELBO_EMULATOR:-}"
# One instruction to a block: qemu 8.1 named the option -one-insn-per-tb, and later dropped
# the older -singlestep, which qemu 7.2 (Debian 12's) alone knows.
one_instruction=-singlestep
if [ -n "${KELBO_EMULATOR:-}" ] && "${emulator[0]}" -h 2>/dev/null | grep -q -- '-one-insn-per-tb'; then
	one_instruction=-one-insn-per-tb
fi
probe=${KELBO_PROBE:?KELBO_PROBE must name the instruction probe}
kernel_symbol=${KELBO_KERNEL_SYMBOL:?KELBO_KERNEL_SYMBOL must name the kernel symbol}
floor_symbol=${KELBO_FLOOR_SYMBOL:?KELBO_FLOOR_SYMBOL must name the floor symbol}
nm=${NM:?NM must name nm}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# A symbol that is not in the probe would count 0 instructions, which is below any limit.
bash "$(dirname "$0")/require_symbols.sh" "$nm" "$probe" "$kernel_symbol" "$floor_symbol" || exit 1

# The instructions executed in SYMBOL by `probe WHICH N`: its self cost in callgrind's
# profile or, with one instruction to a block and no chaining, every instruction that qemu
# logs with the symbol it lies in. The value that the probe prints is left in $work/WHICH.
count() {
	local which=$1 n=$2 symbol=$3 counted
	if [ -n "${VALGRIND:-}" ]; then
		"$VALGRIND" --tool=callgrind --demangle=no --callgrind-out-file="$work/profile" \
			"$probe" "$which" "$n" >"$work/$which" 2>"$work/log" ||
			{ cat "$work/log" >&2; echo "FAIL: the probe did not run" >&2; exit 1; }
		counted=$(awk -v what=instructions -v symbol="$symbol" \
			-f "$(dirname "$0")/callgrind_count.awk" "$work/profile")
	else
		"${emulator[@]}" "$one_instruction" -d exec,nochain -D "$work/trace" "$probe" "$which" "$n" >"$work/$which" ||
			{ echo "FAIL: the probe did not run" >&2; exit 1; }
		counted=$(awk -v symbol="$symbol" '$1 == "Trace" && $NF == symbol { count++ }
			END { print count + 0 }' "$work/trace")
	fi
	[ "$counted" -gt 0 ] || { echo "FAIL: no instruction of $symbol counted in $which $n" >&2; exit 1; }
	echo "$counted"
}

status=0
printf '%6s %8s %14s %14s %8s\n' "fib(N)" calls "kernel/call" "floor/call" ratio
for n in "$@"; do
	value=1 previous=1
	for ((i = 2; i <= n; i++)); do ((next = value + previous, previous = value, value = next)); done
	calls=$((2 * value - 1))
	kernel=$(count kernel "$n" "$kernel_symbol") || exit 1
	floor=$(count floor "$n" "$floor_symbol") || exit 1
	cmp -s "$work/kernel" "$work/floor" ||
		{ echo "FAIL: fib($n) is $(cat "$work/kernel") by the kernel, $(cat "$work/floor") by the floor"; exit 1; }
	line=$(awk -v n="$n" -v c="$calls" -v k="$kernel" -v f="$floor" -v limit="$limit" 'BEGIN {
		printf "%6d %8d %14.4f %14.4f %8.4f", n, c, k / c, f / c, k / f
		exit !(f > 0 && k / f <= limit) }')
	[ $? -eq 0 ] || status=1
	echo "$line"
done
[ "$status" -eq 0 ] || echo "FAIL: the kernel executes more than $limit times the floor's instructions"
exit $status
