# The report line's wording, held once for every test that reads it: e2e.sh's table and
# release/package_check.sh source this file.

# Prints the report line for REPETS repetitions of fib(FIB_ARG) that took FIGURE seconds, with
# backslash escapes for its CR LF; without FIGURE, the word FIGURE, which stands for any figure.
# usage: report_line REPETS FIB_ARG [FIGURE]
report_line() {
	printf ' %s iteracji fib(%s) trwalo %s sek. \\r\\n' "$1" "$2" "${3:-FIGURE}"
}

# Prints the figure of TEXT when TEXT is the report line for REPETS repetitions of fib(FIB_ARG);
# fails, printing nothing, when it is not.
# usage: report_figure REPETS FIB_ARG TEXT
report_figure() {
	local line before after figure
	line=$(printf '%bx' "$(report_line "$1" "$2")")
	line=${line%x}
	before=${line%%FIGURE*} after=${line#*FIGURE}
	figure=${3#"$before"}
	figure=${figure%"$after"}
	[ "$3" == "$before$figure$after" ] && [ -n "$figure" ] || return 1
	printf '%s\n' "$figure"
}
