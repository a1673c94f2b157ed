#ifndef KELBO_STOPWATCH_H
#define KELBO_STOPWATCH_H

#include <cstdint>

#include "local_clock.h"

// A stamp of the local time of day at a resolution of hundredths of a second; it knows no date.
struct time_of_day {
	std::uint8_t minute;     // 0 to 59
	std::uint8_t hour;       // 0 to 23
	std::uint8_t hundredths; // 0 to 99
	std::uint8_t second;     // 0 to 59
};

// Fills all four fields of `stamp` from one reading of the local clock.
void read_time_of_day(time_of_day *stamp);

// Turns a reading of the local clock into a stamp: the hundredths are the milliseconds
// divided by 10, truncated.
void fill_time_of_day(time_of_day *stamp, const local_time *now);

// The seconds from `start` to `end`, a whole number of hundredths rounded to a double.
// A span that comes out negative can only mean that the date changed during the run, so it
// is taken to have crossed midnight once and a day is added.
double elapsed_seconds(time_of_day start, time_of_day end);

#endif
