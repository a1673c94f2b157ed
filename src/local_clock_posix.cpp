#include "local_clock.h"

#include <ctime>

void open_local_clock()
{
	// The first localtime_r would otherwise read the zone file, inside the timed region.
	tzset();
}

bool read_local_time(local_time *now)
{
	struct timespec clock_now;
	struct tm local;
	if (clock_gettime(CLOCK_REALTIME, &clock_now) != 0)
		return false;
	// localtime_r, not localtime: no shared buffer; it also reads TZ as localtime does.
	if (localtime_r(&clock_now.tv_sec, &local) == nullptr)
		return false;
	// tm_year counts from 1900; in 64 bits, so that no year the system can give overflows.
	now->year = static_cast<std::int32_t>(std::int64_t{local.tm_year} + 1900);
	now->month = static_cast<std::uint16_t>(local.tm_mon + 1);
	now->day = static_cast<std::uint16_t>(local.tm_mday);
	now->hour = static_cast<std::uint16_t>(local.tm_hour);
	now->minute = static_cast<std::uint16_t>(local.tm_min);
	now->second = static_cast<std::uint16_t>(local.tm_sec);
	now->millisecond = static_cast<std::uint16_t>(clock_now.tv_nsec / 1000000);
	return true;
}
