// kelbo: times repeated evaluations of a doubly recursive Fibonacci function and prints
// one report line.

#include <cstdint>
#include <cstdio>

#include "command_line.h"
#include "decimal_conversion.h"
#include "fib.h"
#include "stack_room.h"
#include "stopwatch.h"
#include "text_output.h"

// The run's whole state, program-wide, of static storage and zero at the start. The kernel is
// a call that the optimiser cannot see into, so the loop must read fib_arg afresh and store
// fib_result at every repetition: every evaluation stays in it. Nothing is allocated.
std::int32_t fib_arg;
std::int32_t iteration;
std::int32_t repets;
std::int32_t fib_result;
// The two readings of the clock, taken right before and after the loop and turned into
// stamps of the local time of day, with their dates, only after the second.
clock_reading clock_start;
clock_reading clock_end;
time_of_day time_start;
time_of_day time_end;
std::int64_t date_start;
std::int64_t date_end;
// The seconds between the stamps, and the same span in whole hundredths, from which the
// report's figure is written.
double elapsed;
std::int64_t elapsed_in_hundredths;

static const char usage_text[] = " za malo parametrow\n usage kelbo fib_arg repets\n";
static const char report_format[] = " %d iteracji fib(%d) trwalo %s sek. \n";
static const char too_large_format[] = " fib_arg za duzy, najwyzej %d\n";
static const char write_failed_text[] = " blad zapisu na standardowe wyjscie\n";
static const char clock_failed_text[] = " nie mozna odczytac zegara\n";

// The exit status once everything is written: 1 if standard output lost any of it.
static int finish()
{
	if (flush_text_output())
		return 0;
	write_text(stderr, write_failed_text);
	return 1;
}

// A reading that failed would make a figure of nothing: no report, an error instead.
static int clock_failed()
{
	write_text(stderr, clock_failed_text);
	return 1;
}

int main(int argc, char *argv[])
{
	take_arguments(&argc, &argv);
	open_text_output();
	if (argc < 3) {
		write_text(stdout, usage_text);
		return finish();
	}

	convert_decimal(argv[1], &fib_arg);
	convert_decimal(argv[2], &repets);
	if (repets >= 1) {
		std::int32_t bound = fib_arg_bound(stack_room(argv));
		if (fib_arg > bound) {
			char refusal[64];
			std::snprintf(refusal, sizeof refusal, too_large_format, bound);
			write_text(stderr, refusal);
			return 1;
		}
	}

	open_local_clock();
	if (!read_clock(&clock_start))
		return clock_failed();
	iteration = 1;
	while (iteration <= repets) {
		fib_result = fib(fib_arg);
		// Stops on the last repetition, so that the counter never passes the largest value.
		if (iteration == repets)
			break;
		iteration++;
	}
	if (!read_clock(&clock_end))
		return clock_failed();

	if (!read_time_of_day(&time_start, &date_start, &clock_start) ||
		!read_time_of_day(&time_end, &date_end, &clock_end))
		return clock_failed();
	std::int64_t days = date_end - date_start;
	elapsed = elapsed_seconds(time_start, time_end, days);
	if (!elapsed_hundredths(time_start, time_end, days, &elapsed_in_hundredths))
		return clock_failed();

	char figure[seconds_text_size];
	write_seconds(figure, elapsed_in_hundredths);
	// Wide enough for the longest report: two signed 32-bit values and the longest figure.
	char report[128];
	std::snprintf(report, sizeof report, report_format, repets, fib_arg, figure);
	write_text(stdout, report);
	return finish();
}
