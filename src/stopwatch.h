#ifndef KELBO_STOPWATCH_H
#define KELBO_STOPWATCH_H

#include <cstddef>
#include <cstdint>

#include "local_clock.h"

// A stamp of the local time of day at a resolution of hundredths of a second; it knows no date.
struct time_of_day {
	std::uint8_t minute;     // 0 to 59
	std::uint8_t hour;       // 0 to 23
	std::uint8_t hundredths; // 0 to 99
	std::uint8_t second;     // 0 to 59
};

// Fills all four fields of `stamp`, and `date` with the number of the local date, from
// `reading`, one reading of the local clock. Date numbers count days: only their differences
// mean anything. False, with neither written, when the system cannot tell the reading's local
// time.
bool read_time_of_day(time_of_day *stamp, std::int64_t *date, const clock_reading *reading);

// Turns a reading of the local clock into a stamp and a date number: the hundredths are the
// milliseconds divided by 10, truncated.
void fill_time_of_day(time_of_day *stamp, std::int64_t *date, const local_time *now);

// The seconds from `start` to `end`, a whole number of hundredths rounded to a double, where
// `end` was read `days` dates after `start` (the difference of their date numbers). The
// figure is what the local clock shows: a clock set back or forward during the run, daylight
// saving included, enters it unchanged, and may make it negative.
double elapsed_seconds(time_of_day start, time_of_day end, std::int64_t days);

// The same span as a whole number of hundredths into `hundredths`; false when it does not fit
// in 64 bits, a span of billions of years that only a clock set across its calendar's ends gives.
bool elapsed_hundredths(time_of_day start, time_of_day end, std::int64_t days, std::int64_t *hundredths);

// Room for the longest text of write_seconds, its terminating zero included.
constexpr std::size_t seconds_text_size = 32;

// Writes a span of `hundredths` as the report shows seconds: the whole seconds, the point, two
// hundredths digits and four zeros ("1.230000", "-0.010000"). Exact for every span, where a
// double loses the hundredths past 2^33 s.
void write_seconds(char *text, std::int64_t hundredths);

#endif
