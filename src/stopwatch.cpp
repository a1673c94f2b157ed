#include "stopwatch.h"

#include <cinttypes>
#include <cstdio>

static const std::int64_t seconds_per_day = 24 * 60 * 60;

// The days from a fixed origin to a date of the proleptic Gregorian calendar. The year is
// counted from March, so that a leap day falls at its end and every month before it has a
// fixed place; eras of 400 years repeat exactly.
static std::int64_t date_number(std::int64_t year, unsigned month, unsigned day)
{
	std::int64_t march_year = year - (month <= 2 ? 1 : 0);
	std::int64_t era = (march_year >= 0 ? march_year : march_year - 399) / 400;
	std::int64_t year_of_era = march_year - era * 400;
	std::int64_t month_from_march = (month + 9) % 12;
	std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
	std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
	return era * 146097 + day_of_era;
}

void fill_time_of_day(time_of_day *stamp, std::int64_t *date, const local_time *now)
{
	stamp->hour = static_cast<std::uint8_t>(now->hour);
	stamp->minute = static_cast<std::uint8_t>(now->minute);
	stamp->second = static_cast<std::uint8_t>(now->second);
	stamp->hundredths = static_cast<std::uint8_t>(now->millisecond / 10);
	*date = date_number(now->year, now->month, now->day);
}

bool read_time_of_day(time_of_day *stamp, std::int64_t *date, const clock_reading *reading)
{
	local_time now;
	if (!local_time_of(reading, &now))
		return false;
	fill_time_of_day(stamp, date, &now);
	return true;
}

// The whole seconds from `start` to `end`, `days` dates apart. Every field is an unsigned byte,
// and the days between two years that the C library's calendar holds stay below 2^41, so each
// term fits easily in 64 bits.
static std::int64_t whole_seconds(time_of_day start, time_of_day end, std::int64_t days)
{
	std::int64_t whole = (std::int64_t{end.hour} - std::int64_t{start.hour}) * 60;
	whole += end.minute;
	whole -= start.minute;
	whole *= 60;
	whole += end.second;
	whole -= start.second;
	return whole + days * seconds_per_day;
}

double elapsed_seconds(time_of_day start, time_of_day end, std::int64_t days)
{
	std::int32_t hundredths = std::int32_t{end.hundredths} - std::int32_t{start.hundredths};
	// Extended precision, rounded to a double once at the end.
	long double seconds = static_cast<long double>(whole_seconds(start, end, days)) + hundredths * 0.01L;
	return static_cast<double>(seconds);
}

bool elapsed_hundredths(time_of_day start, time_of_day end, std::int64_t days, std::int64_t *hundredths)
{
	std::int64_t span;
	if (__builtin_mul_overflow(whole_seconds(start, end, days), std::int64_t{100}, &span))
		return false;
	if (__builtin_add_overflow(span, std::int64_t{end.hundredths} - std::int64_t{start.hundredths}, &span))
		return false;
	*hundredths = span;
	return true;
}

void write_seconds(char *text, std::int64_t hundredths)
{
	// The magnitude in unsigned arithmetic, where the most negative span has one too.
	std::uint64_t magnitude = static_cast<std::uint64_t>(hundredths);
	if (hundredths < 0)
		magnitude = 0u - magnitude;
	std::snprintf(text, seconds_text_size, "%s%" PRIu64 ".%02u0000", hundredths < 0 ? "-" : "", magnitude / 100,
		static_cast<unsigned>(magnitude % 100));
}
