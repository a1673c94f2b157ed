#include "stopwatch.h"

static const std::int64_t seconds_per_day = 24 * 60 * 60;

// The days from a fixed origin to a date of the proleptic Gregorian calendar. The year is
// counted from March, so that a leap day falls at its end and every month before it has a
// fixed place; eras of 400 years repeat exactly.
static std::int64_t date_number(std::int32_t year, unsigned month, unsigned day)
{
	std::int64_t march_year = std::int64_t{year} - (month <= 2 ? 1 : 0);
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

bool read_time_of_day(time_of_day *stamp, std::int64_t *date)
{
	local_time now;
	if (!read_local_time(&now))
		return false;
	fill_time_of_day(stamp, date, &now);
	return true;
}

double elapsed_seconds(time_of_day start, time_of_day end, std::int64_t days)
{
	// Every field is an unsigned byte and a date number stays far below 2^40, so each
	// whole-second term fits easily in 64 bits.
	std::int64_t whole = (std::int64_t{end.hour} - std::int64_t{start.hour}) * 60;
	whole += end.minute;
	whole -= start.minute;
	whole *= 60;
	whole += end.second;
	whole -= start.second;
	whole += days * seconds_per_day;
	std::int32_t hundredths = std::int32_t{end.hundredths} - std::int32_t{start.hundredths};
	// Extended precision, rounded to a double once at the end.
	long double seconds = static_cast<long double>(whole) + hundredths * 0.01L;
	return static_cast<double>(seconds);
}
