#include "local_clock.h"

#include <ctime>

void open_local_clock()
{
	// The first localtime_r would otherwise read the zone file.
	tzset();
}

bool read_clock(clock_reading *reading)
{
	struct timespec now;
	if (clock_gettime(CLOCK_REALTIME, &now) != 0)
		return false;
	reading->seconds = now.tv_sec;
	reading->nanoseconds = static_cast<std::int32_t>(now.tv_nsec);
	return true;
}

bool local_time_of(const clock_reading *reading, local_time *now)
{
	std::time_t seconds = static_cast<std::time_t>(reading->seconds);
	struct tm local;
	// localtime_r, not localtime: no shared buffer; it also reads TZ as localtime does.
	if (localtime_r(&seconds, &local) == nullptr)
		return false;
	// tm_year counts from 1900 and may be INT_MAX itself, so the year takes 64 bits.
	now->year = std::int64_t{local.tm_year} + 1900;
	now->month = static_cast<std::uint16_t>(local.tm_mon + 1);
	now->day = static_cast<std::uint16_t>(local.tm_mday);
	now->hour = static_cast<std::uint16_t>(local.tm_hour);
	now->minute = static_cast<std::uint16_t>(local.tm_min);
	now->second = static_cast<std::uint16_t>(local.tm_sec);
	now->millisecond = static_cast<std::uint16_t>(reading->nanoseconds / 1000000);
	return true;
}
