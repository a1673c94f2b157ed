#!/usr/bin/env bash
# Fails unless PROGRAM defines every SYMBOL: a count of calls or instructions of a function
# that is not found by its name would be 0, which no check could tell from a real count.
#
# usage: require_symbols.sh NM PROGRAM SYMBOL..., NM being the nm of PROGRAM's architecture.
set -u
nm=${1:?usage: require_symbols.sh NM PROGRAM SYMBOL...}
program=${2:?usage: require_symbols.sh NM PROGRAM SYMBOL...}
shift 2
symbols=$("$nm" --defined-only "$program") || { echo "FAIL: $nm cannot read $program"; exit 1; }
for symbol in "$@"; do
	awk -v symbol="$symbol" '$NF == symbol { found = 1 } END { exit !found }' <<<"$symbols" ||
		{ echo "FAIL: $program has no symbol $symbol"; exit 1; }
done
