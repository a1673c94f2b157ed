# Reads a callgrind profile and prints what it counts of one function, by its symbol, as
# callgrind names it undemangled: with WHAT=calls the calls made of it, with
# WHAT=instructions the instructions executed in it, not in what it calls (its self cost).
# Levels of recursion, which callgrind keeps apart as SYMBOL'2 and so on, are folded in.
#
# usage: awk -v what=calls|instructions -v symbol=SYMBOL -f callgrind_count.awk PROFILE

# Callgrind names each function once and then by number only: map the numbers. Files and
# objects are numbered apart, and a file change (fl=, fi=, fe=) leaves the function as it is.
function name_of(field,   id, rest) {
	if (!match(field, /^\([0-9]+\)/))
		return field
	id = substr(field, 2, RLENGTH - 2)
	rest = substr(field, RLENGTH + 1)
	sub(/^ /, "", rest)
	if (rest != "")
		names[id] = rest
	return names[id]
}
function folded(name) {
	sub(/'[0-9]+$/, "", name)
	return name
}
# The line after calls= is the inclusive cost of that call, not the caller's own.
after_calls { after_calls = 0; next }
/^cfn=/ { callee = folded(name_of(substr($0, 5))); next }
/^fn=/ { function_name = folded(name_of(substr($0, 4))); next }
/^calls=/ {
	split(substr($0, 7), fields, " ")
	if (callee == symbol)
		calls += fields[1]
	after_calls = 1
	next
}
# A cost line: its position, then the count of the one event, instructions.
/^[0-9+*-]/ { if (function_name == symbol) instructions += $NF }
END { print (what == "calls" ? calls : instructions) + 0 }
