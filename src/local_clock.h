#ifndef KELBO_LOCAL_CLOCK_H
#define KELBO_LOCAL_CLOCK_H

#include <cstdint>

// What one reading of the local wall clock gives: the date and the time of day in the local
// time zone.
struct local_time {
	std::int32_t year;         // the year of the Gregorian calendar, 2026 for 2026
	std::uint16_t month;       // 1 to 12
	std::uint16_t day;         // 1 to 31
	std::uint16_t hour;        // 0 to 23
	std::uint16_t minute;      // 0 to 59
	std::uint16_t second;      // 0 to 59 (60 during a leap second where the clock shows one)
	std::uint16_t millisecond; // 0 to 999
};

// Loads what turning the clock into local time needs, the time zone above all, so that
// neither reading has to: called once, before the first.
void open_local_clock();

// Reads the local clock once; false when the system cannot tell the local time.
bool read_local_time(local_time *now);

#endif
