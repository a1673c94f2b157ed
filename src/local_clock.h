#ifndef KELBO_LOCAL_CLOCK_H
#define KELBO_LOCAL_CLOCK_H

#include <cstdint>

// What one reading of the local wall clock gives: the date and the time of day in the local
// time zone.
struct local_time {
	std::int64_t year;         // the year of the Gregorian calendar, 2026 for 2026
	std::uint16_t month;       // 1 to 12
	std::uint16_t day;         // 1 to 31
	std::uint16_t hour;        // 0 to 23
	std::uint16_t minute;      // 0 to 59
	std::uint16_t second;      // 0 to 59 (60 during a leap second where the clock shows one)
	std::uint16_t millisecond; // 0 to 999
};

// One reading of the clock as the system's cheapest call gives it, so that the two readings
// hold the repetitions and nothing else; local_time_of turns it into local time afterwards.
struct clock_reading {
	std::int64_t seconds;     // since the epoch, where the system counts so
	std::int32_t nanoseconds; // 0 to 999999999, beside them
	local_time local;         // where the system reads the local time at once
};

// Loads what turning the clock into local time needs, the time zone above all: called once,
// before the first reading.
void open_local_clock();

// Reads the clock once; false when the system cannot read it.
bool read_clock(clock_reading *reading);

// The local time of `reading`; false when the system cannot tell it, as for a year that its
// calendar does not hold.
bool local_time_of(const clock_reading *reading, local_time *now);

#endif
