#include "stopwatch.h"

static const std::int32_t seconds_per_day = 24 * 60 * 60;

void fill_time_of_day(time_of_day *stamp, const local_time *now)
{
	stamp->hour = static_cast<std::uint8_t>(now->hour);
	stamp->minute = static_cast<std::uint8_t>(now->minute);
	stamp->second = static_cast<std::uint8_t>(now->second);
	stamp->hundredths = static_cast<std::uint8_t>(now->millisecond / 10);
}

void read_time_of_day(time_of_day *stamp)
{
	local_time now;
	read_local_time(&now);
	fill_time_of_day(stamp, &now);
}

double elapsed_seconds(time_of_day start, time_of_day end)
{
	// Every field is an unsigned byte, so each whole-second term fits easily in 32 bits.
	std::int32_t whole = (std::int32_t{end.hour} - std::int32_t{start.hour}) * 60;
	whole += end.minute;
	whole -= start.minute;
	whole *= 60;
	whole += end.second;
	whole -= start.second;
	std::int32_t hundredths = std::int32_t{end.hundredths} - std::int32_t{start.hundredths};
	// Decided on whole hundredths, so that no rounding can tip the sign.
	if (whole * 100 + hundredths < 0)
		whole += seconds_per_day;
	// Extended precision, rounded to a double once at the end.
	long double seconds = static_cast<long double>(whole) + hundredths * 0.01L;
	return static_cast<double>(seconds);
}
