#!/usr/bin/env bash
# End-to-end cases on the built program: the exact bytes it writes to standard output and
# standard error, and its exit status.
#
# usage: e2e.sh CASE | --list
# --list prints the name of every case, one a line, and fails on a malformed case.
# KELBO names the program; KELBO_EMULATOR, when set, the command that runs it (wine, or
# qemu-user); KELBO_SYSTEM the program's system, linux or windows.
# KELBO_CLOCK_LIB names the scripted clock (scripted_clock.cpp) built for the program's
# system: the clock then stands still, or reads what a case scripts, so that the figure is
# known to the byte; without it (Windows, or a static program) the figure is only checked
# for its form.
set -u

want=${1:?usage: e2e.sh CASE | --list}
read -r -a emulator <<<"${KELBO_EMULATOR:-}"
[ "$want" == --list ] || : "${KELBO:?KELBO must name the program}"
kelbo=("${emulator[@]}" "${KELBO:-}")
system=${KELBO_SYSTEM:-linux}
clock_lib=${KELBO_CLOCK_LIB:-}
[ "$system" == linux ] || clock_lib=
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
# The clock is preloaded ahead of the sanitizer runtime; that order is harmless here. Wine
# takes the arguments as UTF-8 only in a UTF-8 locale; the program itself reads no locale.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" TZ=UTC LC_ALL=C.UTF-8

# Scripted clocks: the time zone, then the readings in turn, as GNU date reads them, or
# "fail" for a reading that fails, or @ and the seconds as they stand. The zone leap_seconds is
# universal time counting the leap seconds, as right/UTC does, made by the case itself.
declare -A clocks=(
	[still]='UTC|2026-12-22 12:00:00 UTC'
	[set_back_10_s]='UTC|2026-12-22 12:00:10 UTC|2026-12-22 12:00:01.41 UTC'
	[set_back_an_hour]='UTC|2026-12-22 12:30:00 UTC|2026-12-22 11:30:01.20 UTC'
	[set_forward_10_s]='UTC|2026-12-22 12:00:00 UTC|2026-12-22 12:00:11.40 UTC'
	# 02:59:58 summer time, then 02:00:01.30 winter time: 3.30 s later.
	[summer_time_ends]='Europe/Warsaw|2026-10-25 00:59:58 UTC|2026-10-25 01:00:01.30 UTC'
	# 01:59:59 winter time, then 03:00:00.50 summer time: 1.50 s later.
	[summer_time_starts]='Europe/Warsaw|2026-03-29 00:59:59 UTC|2026-03-29 01:00:00.50 UTC'
	[across_midnight]='UTC|2026-12-22 23:59:59.50 UTC|2026-12-23 00:00:01.25 UTC'
	[two_midnights]='UTC|2026-12-22 23:00:00 UTC|2026-12-24 01:00:00 UTC'
	# Local midnight an hour ahead of universal time, the readings an hour apart.
	[local_midnight]='Europe/Warsaw|2026-12-22 22:30:00 UTC|2026-12-22 23:30:00 UTC'
	# The last second of 32-bit time is 03:14:07; the run ends past it.
	[past_2038]='UTC|2038-01-19 03:14:06 UTC|2038-01-19 03:14:08.25 UTC'
	[after_2038]='UTC|2038-01-19 03:14:08 UTC|2038-01-19 03:14:09.50 UTC'
	# 2100 is no leap year: 28 February is followed by 1 March.
	[in_2100]='UTC|2100-02-28 23:59:59 UTC|2100-03-01 00:00:00.50 UTC'
	# The last second of the year 2^31 - 1, then the first of 2^31, whose number a 32-bit
	# year would wrap.
	[year_2_to_the_31]='UTC|@67767976233532799.5|@67767976233532800.5'
	# 23:59:59.50 to 00:00:00.50 across the leap second 23:59:60 that a right/ zone shows: two
	# seconds, of which the stamps' fields count one.
	[across_a_leap_second]='leap_seconds|@1483228825.5|@1483228827.5'
	# 146097 days and 0.72 s: more seconds than a double holds with their hundredths exact.
	[four_centuries]='UTC|2026-12-22 12:00:00 UTC|2426-12-22 12:00:00.72 UTC'
	[first_reading_fails]='UTC|fail'
	[second_reading_fails]='UTC|2026-12-22 12:00:00 UTC|fail'
	# A time whose year does not fit the C library's: it has no local time.
	[no_local_time]='UTC|@67768036191676800'
)

# The texts the program writes; the report line for its fields comes from report_line.
. "$(dirname "${BASH_SOURCE[0]}")/report_line.sh" || exit 1
usage=' za malo parametrow\r\n usage kelbo fib_arg repets\r\n'
too_large=' fib_arg za duzy, najwyzej 10000\r\n'
write_failed=' blad zapisu na standardowe wyjscie\r\n'
clock_failed=' nie mozna odczytac zegara\r\n'
zeros_32766=$(printf '%032766d' 0)

# The figure's form: whole seconds, the point, two hundredths digits and four zeros.
figure_form='^[0-9]+\.[0-9][0-9]0000$'

fail() {
	printf 'FAIL %s: %s\n' "$want" "$*"
	exit 1
}

skip() {
	printf 'SKIP %s: %s\n' "$want" "$*"
	exit 77
}

# Runs the program on the arguments, its output going where HOW says, and leaves
# status, out and err behind. HOW may be clock:NAME, to a file with a scripted clock; else the
# clock stands still. The clock is preloaded into the program alone. HOW call_order also
# logs the clock's readings and conversions, and fails unless both readings come first.
run() {
	local how=$1 name=still
	shift
	local clock=()
	frozen=0 figure_below=
	local logged=0
	case $how in
	clock:*) name=${how#clock:} how=file ;;
	call_order) logged=1 how=file ;;
	esac
	# The slow zone is read by the system's own clock: a scripted one would hide the wait.
	if [ -n "$clock_lib" ] && [ "$how" != slow_zone ]; then
		local script=${clocks[$name]:?no clock $name} zone readings=() reading
		IFS='|' read -r zone script <<<"$script"
		if [ "$zone" == leap_seconds ]; then
			make_leap_second_zone
		else
			[ -e "/usr/share/zoneinfo/$zone" ] || skip "no time zone $zone here (Debian's tzdata)"
		fi
		IFS='|' read -r -a readings <<<"$script"
		script=
		for reading in "${readings[@]}"; do
			case $reading in
			fail) ;;
			@*) reading=${reading#@} ;;
			*) reading=$(date -d "$reading" +%s.%N) || fail "bad reading $reading" ;;
			esac
			script+=${script:+,}$reading
		done
		clock=(LD_PRELOAD="$clock_lib" KELBO_CLOCK="$script" TZ="$zone")
		[ "$logged" -eq 0 ] || clock+=(KELBO_CLOCK_LOG="$work/calls")
		[ "$name" != still ] || frozen=1
	fi
	local cmd=("${kelbo[@]}" "$@")
	: >"$work/out"
	case $how in
	file) (start "${cmd[@]}") >"$work/out" 2>"$work/err"; status=$? ;;
	pipe) (start "${cmd[@]}") 2>"$work/err" | cat >"$work/out"; status=${PIPESTATUS[0]} ;;
	full) (start "${cmd[@]}") >/dev/full 2>"$work/err"; status=$? ;;
	closed) (start "${cmd[@]}") >&- 2>"$work/err"; status=$? ;;
	broken_pipe)
		# The reader is gone before the program starts: a FIFO opened for reading and writing
		# by the shell itself, then for writing, and its only read end closed, so no speed of
		# the machine lets the report into the pipe, and no reader's exit is waited for.
		local pipe reader
		mkfifo "$work/pipe" || fail "cannot make a FIFO in $work"
		exec {reader}<>"$work/pipe" {pipe}>"$work/pipe"
		exec {reader}<&-
		(start "${cmd[@]}") >&"$pipe" 2>"$work/err"
		status=$?
		exec {pipe}>&-
		rm -f "$work/pipe"
		;;
	slow_zone)
		# The zone file comes through a FIFO whose writer, once the program has opened it, waits
		# 1.5 s before it writes, as a slow filesystem would: the wait must fall outside the
		# figure, and the run must show that it happened. A slow machine only lengthens the run,
		# which must last the wait; the figure spans two readings one call of fib(1) apart, which
		# reach the wait only in a program that reads the zone between them.
		mkfifo "$work/zone" || fail "mkfifo"
		local began=${EPOCHREALTIME/[^0-9]/}
		sh -c 'exec 3>"$1" && : >"$2" && sleep 1.5 && exec cat /usr/share/zoneinfo/UTC >&3' sh \
			"$work/zone" "$work/zone_opened" &
		local writer=$!
		(start env TZ="$work/zone" "${cmd[@]}") >"$work/out" 2>"$work/err"
		status=$?
		local took=$(((${EPOCHREALTIME/[^0-9]/} - began) / 10000))
		kill "$writer" 2>/dev/null
		wait "$writer" 2>/dev/null
		[ -e "$work/zone_opened" ] || fail "the program never opened its zone file"
		[ "$took" -ge 150 ] ||
			fail "the run took $took hundredths, less than the writer's wait: the zone file was never waited for"
		# A figure of the wait or more is what a zone read between the readings gives.
		figure_below=1.49
		;;
	tty)
		# A terminal of its own; with output processing off the bytes pass unchanged.
		local setup="stty -opost;"
		[ ${#clock[@]} -eq 0 ] || setup+=" export $(printf '%q ' "${clock[@]}");"
		script -q -e -c "$setup exec $(printf '%q ' "${cmd[@]}") 2>$(printf '%q' "$work/err")" \
			/dev/null </dev/null >"$work/out"
		status=$?
		;;
	*) fail "unknown way to run: $how" ;;
	esac
	if [ "$logged" -eq 1 ]; then
		# The two readings bracket the loop alone: both are converted after the second.
		local order
		order=$(awk '{ printf "%s ", $1 }' "$work/calls" 2>/dev/null)
		[ "$order" == "reading reading conversion conversion " ] ||
			fail "the clock's calls came in the order: ${order:-none}"
	fi
	out=$(cat "$work/out"; printf x)
	out=${out%x}
	err=$(cat "$work/err"; printf x)
	err=${err%x}
}

# Compiles universal time with tzdata's leap seconds into the case's folder and names it in
# zone: Debian 13 keeps the right/ zones in tzdata-legacy, which Debian 12 has not.
make_leap_second_zone() {
	local leaps=/usr/share/zoneinfo/leapseconds zic
	# Debian puts zic in /usr/sbin, which a normal user's PATH lacks.
	zic=$(PATH=$PATH:/usr/sbin:/sbin; command -v zic) || skip "no zic here (Debian's libc-bin)"
	[ -f "$leaps" ] || skip "no leap-second list $leaps here (Debian's tzdata)"
	echo 'Zone UTC 0 - UTC' >"$work/leap_zone.txt"
	"$zic" -d "$work/zones" -L "$leaps" "$work/leap_zone.txt" 2>"$work/zic" ||
		fail "zic -L $leaps: $(cat "$work/zic")"
	zone=$work/zones/UTC
	[ "$(TZ=$zone date -d @1483228826 +%T)" == 23:59:60 ] ||
		fail "the zone that zic made from $leaps shows no leap second at the end of 2016"
}

# Whether script can give a program a terminal: a root without /dev/pts has no
# pseudo-terminal, and that alone is skipped; any other failure of script fails.
need_terminal() {
	script -q -e -c true /dev/null </dev/null >/dev/null 2>"$work/script" && return
	grep -q pseudo-terminal "$work/script" || fail "script cannot run true: $(cat "$work/script")"
	skip "no pseudo-terminal here (is /dev/pts mounted?): $(cat "$work/script")"
}

# Starts the command, in a subshell of its own, with the clock of run's caller.
start() {
	[ ${#clock[@]} -eq 0 ] || export "${clock[@]}"
	exec "$@"
}

# Checks that TEXT is EXPECTED, given with backslash escapes, where the word FIGURE stands
# for the elapsed seconds.
expect_text() {
	local what=$1 text=$2 expected
	expected=$(printf '%bx' "$3")
	expected=${expected%x}
	if [[ $expected != *FIGURE* ]]; then
		[ "$text" == "$expected" ] || fail "$what: got $(printf %q "$text"), want $(printf %q "$expected")"
		return
	fi
	local before=${expected%%FIGURE*} after=${expected#*FIGURE}
	local figure=${text#"$before"}
	figure=${figure%"$after"}
	if [ "$text" != "$before$figure$after" ]; then
		fail "$what: got $(printf %q "$text"), want $(printf %q "$expected")"
	elif [ "$frozen" -eq 1 ] && [ "$figure" != 0.000000 ]; then
		fail "$what: figure $figure on a frozen clock"
	elif [ -n "$figure_below" ] && ! awk -v f="$figure" -v b="$figure_below" 'BEGIN { exit !(f < b) }'; then
		fail "$what: figure $figure, want it below $figure_below"
	elif ! [[ $figure =~ $figure_form ]]; then
		fail "$what: figure $(printf %q "$figure") is not of the form 1.230000"
	fi
}

# One case: check NAME HOW STATUS STDOUT STDERR -- ARGUMENTS...
check() {
	local name=$1 how=${2:-} want_status=${3:-} want_out=${4:-} want_err=${5:-}
	# A malformed case fails every run, the listing included, so that none drops out unseen.
	[[ $name =~ ^[a-z0-9_]+$ ]] || fail "malformed case name $(printf %q "$name")"
	[ "${6:-}" == -- ] || fail "case $name: no -- before its arguments"
	[[ $want_status =~ ^[0-9]+$ ]] || fail "case $name: status $(printf %q "$want_status")"
	case $how in file | pipe | full | closed | broken_pipe | tty | slow_zone | call_order | clock:*) ;; *) fail "case $name: unknown way to run $how" ;; esac
	[ -z "${names[$name]:-}" ] || fail "case $name is listed twice"
	names[$name]=1
	shift 6
	if [ "$want" == --list ]; then
		echo "$name"
		return 0
	fi
	[ "$name" == "$want" ] || return 0
	found=1
	if [ "$system" == windows ]; then
		# A POSIX terminal has no like under wine; /dev/full and a closed descriptor do.
		[ "$how" != tty ] || skip "a POSIX terminal has no like under wine"
		[ "$how" != slow_zone ] || skip "Windows reads no zone file"
		[ "$how" != broken_pipe ] ||
			skip "Windows has no SIGPIPE: kelbo.exe reports the write error, as report_output_closed shows"
		# A Windows command line holds at most 32767 characters in all.
		[ "$(printf '%s ' "$@" | wc -c)" -lt 32000 ] || skip "longer than a Windows command line"
	fi
	case $how in
	clock:* | call_order) [ -n "$clock_lib" ] || skip "no scripted clock for this program (Windows, or static)" ;;
	tty) need_terminal ;;
	esac
	run "$how" "$@"
	[ "$status" -eq "$want_status" ] || fail "exit status $status, want $want_status"
	expect_text "standard output" "$out" "$want_out"
	expect_text "standard error" "$err" "$want_err"
}

found=0
declare -A names=()

#     case                  how    status, standard output, standard error, -- and the arguments
# Fewer than two arguments: the usage text and nothing else.
check usage_no_arguments    file   0 "$usage"                                 ''              --
check usage_one_argument    file   0 "$usage"                                 ''              -- 30
check usage_empty_argument  file   0 "$usage"                                 ''              -- ''
check usage_to_a_pipe       pipe   0 "$usage"                                 ''              --
check usage_to_a_terminal   tty    0 "$usage"                                 ''              -- 30
# The report line, the same bytes to a file, a pipe and a terminal.
check report_to_a_file      file   0 "$(report_line 10 20)"                   ''              -- 20 10
check report_to_a_pipe      pipe   0 "$(report_line 10 20)"                   ''              -- 20 10
check report_to_a_terminal  tty    0 "$(report_line 10 20)"                   ''              -- 20 10
check extra_arguments       file   0 "$(report_line 3 12)"                    ''              -- 12 3 99 x
# No repetition at all for a count of zero or less; the count is shown as given.
check zero_repetitions      file   0 "$(report_line 0 40)"                    ''              -- 40 0
check negative_repetitions  file   0 "$(report_line -7 40)"                   ''              -- 40 -7
check count_not_a_number    file   0 "$(report_line 0 40)"                    ''              -- 40 abc
# An argument without a number leaves its variable at 0.
check argument_letters      file   0 "$(report_line 2 0)"                     ''              -- abc 2
check argument_empty        file   0 "$(report_line 2 0)"                     ''              -- '' 2
check argument_lone_minus   file   0 "$(report_line 2 0)"                     ''              -- - 2
check argument_sign_blank   file   0 "$(report_line 2 0)"                     ''              -- '- 5' 2
check argument_two_signs    file   0 "$(report_line 2 0)"                     ''              -- +-5 2
check argument_hexadecimal  file   0 "$(report_line 2 0)"                     ''              -- 0x1F 2
check argument_other_blank  file   0 "$(report_line 2 0)"                     ''              -- $'\x1c5' 2
# A character beyond ASCII is neither a digit, a sign nor a blank, whatever it looks like:
# fullwidth digits, em spaces, the minus sign U+2212 (written as their UTF-8 bytes).
fullwidth_10001=$'\xef\xbc\x91\xef\xbc\x90\xef\xbc\x90\xef\xbc\x90\xef\xbc\x91'
em_spaces=$'\xe2\x80\x83\xe2\x80\x83'
check argument_fullwidth     file   0 "$(report_line 1 0)"                     ''              -- "$fullwidth_10001" 1
check argument_em_spaces     file   0 "$(report_line 1 0)"                     ''              -- "${em_spaces}42" 1
check argument_minus_sign    file   0 "$(report_line 1 0)"                     ''              -- $'\xe2\x88\x925' 1
check count_fullwidth        file   0 "$(report_line 0 5)"                     ''              -- 5 "$fullwidth_10001"
# Blanks, a plus sign, leading zeros and trailing letters around a number.
check argument_decorated    file   0 "$(report_line 3 7)"                     ''              -- '  007x' +3
check argument_all_blanks   file   0 "$(report_line 1 5)"                     ''              -- $' \t\n\v\f\r5' 1
check argument_fraction     file   0 "$(report_line 2 3)"                     ''              -- 3.9 2
# Numbers beyond 32 bits wrap; from 2^64 on they read as -1, or 0 after a minus sign.
check wrap_above_int_max    file   0 "$(report_line 0 -2147483648)"           ''              -- 2147483648 0
check wrap_2_to_the_32      file   0 "$(report_line 1 12)"                    ''              -- 4294967308 4294967297
check wrap_below_2_to_64    file   0 "$(report_line 0 -2)"                    ''              -- 18446744073709551614 0
check at_2_to_the_64        file   0 "$(report_line 0 -1)"                    ''              -- 18446744073709551616 0
check at_minus_2_to_the_64  file   0 "$(report_line 0 0)"                     ''              -- -18446744073709551616 0
# Only 32767 characters after the blanks are examined, the sign and leading zeros included.
check window_last_digit     file   0 "$(report_line 0 7)"                     ''              -- "   ${zeros_32766}7" 0
check window_past_digit     file   0 "$(report_line 0 0)"                     ''              -- "${zeros_32766}07" 0
check window_sign_counts    file   0 "$(report_line 0 0)"                     ''              -- "+${zeros_32766}7" 0
# The largest count ends after exactly that many repetitions.
check largest_count         file   0 "$(report_line 2147483647 -1)"           ''              -- -1 2147483647
# A fib_arg too deep for the stack is refused before anything runs, unless nothing would.
check refused_above_limit   file   1 ''                                       "$too_large"    -- 10001 1
check refused_far_above     file   1 ''                                       "$too_large"    -- 2147483647 2147483647
check not_refused_at_limit  file   0 "$(report_line 0 10000)"                 ''              -- 10000 0
check not_refused_no_runs   file   0 "$(report_line -1 2147483647)"           ''              -- 2147483647 -1
# Output that cannot be written is an error, not a success.
check report_disk_full      full   1 ''                                       "$write_failed" -- 20 3
check usage_disk_full       full   1 ''                                       "$write_failed" --
check report_output_closed  closed 1 ''                                       "$write_failed" -- 20 3
# Into a pipe whose reader is gone the program dies of SIGPIPE, as Unix programs do (128 + 13).
check report_pipe_gone      broken_pipe 141 ''                                       ''              -- 20 1
# The time zone is loaded before the first reading: a slow zone file stays out of the figure.
check slow_zone_file        slow_zone 0 "$(report_line 1 1)"                     ''              -- 1 1
# Nothing but the repetitions lies between the two readings, not even turning the first
# into local time: for no repetitions as for some.
check readings_bracket_the_loop   call_order 0 "$(report_line 0 1 0.000000)"            ''              -- 1 0
check readings_bracket_repetitions call_order 0 "$(report_line 3 10 0.000000)"           ''              -- 10 3
# The figure is what the local clock shows between the readings: a clock set back or forward
# enters it unchanged, and every midnight crossed counts a day.
check clock_set_back_10_s   clock:set_back_10_s      0 "$(report_line 1 20 -8.590000)"          ''              -- 20 1
check clock_set_back_1_h    clock:set_back_an_hour   0 "$(report_line 1 20 -3598.800000)"       ''              -- 20 1
check clock_set_forward     clock:set_forward_10_s   0 "$(report_line 1 20 11.400000)"          ''              -- 20 1
check summer_time_ends      clock:summer_time_ends   0 "$(report_line 1 20 -3596.700000)"       ''              -- 20 1
check summer_time_starts    clock:summer_time_starts 0 "$(report_line 1 20 3601.500000)"        ''              -- 20 1
check across_midnight       clock:across_midnight    0 "$(report_line 40 20 1.750000)"          ''              -- 20 40
check across_two_midnights  clock:two_midnights      0 "$(report_line 1 20 93600.000000)"       ''              -- 20 1
check across_local_midnight clock:local_midnight     0 "$(report_line 1 20 3600.000000)"        ''              -- 20 1
check across_leap_second    clock:across_a_leap_second 0 "$(report_line 1 20 1.000000)"           ''              -- 20 1

# A clock that cannot be read, or gives no local time, makes no figure: no report, an error.
check first_reading_fails   clock:first_reading_fails  1 ''                                       "$clock_failed" -- 20 1
check second_reading_fails  clock:second_reading_fails 1 ''                                       "$clock_failed" -- 20 1
check no_local_time         clock:no_local_time        1 ''                                       "$clock_failed" -- 20 1
# 32-bit Linux included, the clock reads past January 2038 and in 2100.
check clock_past_2038       clock:past_2038      0 "$(report_line 1 20 2.250000)"           ''              -- 20 1
check clock_after_2038      clock:after_2038     0 "$(report_line 1 20 1.500000)"           ''              -- 20 1
check clock_in_2100         clock:in_2100        0 "$(report_line 1 20 1.500000)"           ''              -- 20 1
# At the far ends of the clock the figure keeps its form and its value to the hundredth.
check clock_in_year_2_to_31 clock:year_2_to_the_31 0 "$(report_line 1 20 1.000000)"           ''              -- 20 1
check clock_four_centuries  clock:four_centuries   0 "$(report_line 1 20 12622780800.720000)" ''              -- 20 1

[ "$want" == --list ] || [ "$found" -eq 1 ] || fail "no such case"
exit 0
