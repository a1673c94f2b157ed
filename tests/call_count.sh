#!/usr/bin/env bash
# Counts the calls of the kernel that one run of the program makes, under callgrind or, for
# a program of another architecture, from qemu-user's trace, and checks that every call of
# the full tree is there: R * (2 * fib(N) - 1) for R above 0.
#
# usage: call_count.sh N R, with KELBO naming the program, KELBO_KERNEL_SYMBOL the kernel's
# symbol, NM the nm of the program's architecture, and either VALGRIND valgrind or
# KELBO_EMULATOR qemu with its options and READELF the readelf of the program's architecture.
set -u
n=${1:?usage: call_count.sh N R}
r=${2:?usage: call_count.sh N R}
program=${KELBO:?KELBO must name the program}
symbol=${KELBO_KERNEL_SYMBOL:?KELBO_KERNEL_SYMBOL must name the kernel symbol}
nm=${NM:?NM must name nm}
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT

# Some runs expect no call at all, so a kernel that is not found by its name must fail here
# rather than count 0.
bash "$(dirname "$0")/require_symbols.sh" "$nm" "$program" "$symbol" || exit 1

# fib(N) without wrapping, as the kernel's values are defined: 1 below 2.
value=1 previous=1
for ((i = 2; i <= n; i++)); do
	((next = value + previous, previous = value, value = next))
done
expected=0
((r <= 0)) || ((expected = r * (2 * value - 1)))

if [ -n "${KELBO_EMULATOR:-}" ]; then
	# Without chaining qemu logs every block it executes, with the symbol the block lies in.
	# A call of the kernel is a block at one of its entry points: its symbol's address and,
	# where the ABI gives the symbol a local entry point (64-bit POWER's ELFv2), that one too,
	# which every call from code sharing its TOC takes, the recursion's own included.
	readelf=${READELF:?READELF must name readelf for a program run under qemu}
	entry=$("$readelf" -sW "$program" | awk -v symbol="$symbol" '$NF == symbol {
		local = 0
		if (match($0, /<localentry>: [0-9]+/))
			local = substr($0, RSTART + 14, RLENGTH - 14)
		print $2, local
		exit
	}')
	read -r address local_entry <<<"$entry"
	[ -n "$address" ] || { echo "FAIL: $readelf finds no $symbol in $program"; exit 1; }
	# The blocks of the kernel and how often each ran, counted as the trace comes, through a pipe.
	read -r -a emulator <<<"$KELBO_EMULATOR"
	mkfifo "$work/trace" || exit 1
	awk -v symbol="$symbol" '$1 == "Trace" && $NF == symbol {
		split($4, fields, "/"); blocks[fields[2]]++
	} END {
		for (pc in blocks) print pc, blocks[pc]
	}' "$work/trace" >"$work/blocks" &
	counter=$!
	"${emulator[@]}" -d exec,nochain -D "$work/trace" "$program" "$n" "$r" \
		>/dev/null 2>"$work/log" || { cat "$work/log"; exit 1; }
	wait "$counter"
	# The program is loaded at a multiple of the page size and the kernel is smaller than a
	# page: its lowest block, at one of its entry points, gives where the symbol was loaded.
	# The symbol's lowest bit is dropped: on 32-bit ARM it marks Thumb code, and every
	# processor run under qemu here starts its instructions at even addresses.
	counted=0
	if [ -s "$work/blocks" ]; then
		lowest=$(LC_ALL=C sort "$work/blocks" | head -n 1 | cut -d' ' -f1)
		start=$((16#$lowest - (16#$lowest - (16#$address & ~1)) % 4096))
		while read -r pc count; do
			offset=$((16#$pc - start))
			((offset == 0 || offset == local_entry)) && counted=$((counted + count))
		done <"$work/blocks"
	fi
else
	# Undemangled, callgrind names the kernel by its symbol, as qemu's trace does.
	"${VALGRIND:-valgrind}" --tool=callgrind --demangle=no --callgrind-out-file="$work/calls" \
		"$program" "$n" "$r" >/dev/null 2>"$work/log" ||
		{ cat "$work/log"; exit 1; }

	counted=$(awk -v what=calls -v symbol="$symbol" -f "$(dirname "$0")/callgrind_count.awk" "$work/calls")
fi

echo "fib($n) x $r: $counted calls of the kernel, expected $expected"
[ "$counted" -eq "$expected" ]
