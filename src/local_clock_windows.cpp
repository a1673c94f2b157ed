#include "local_clock.h"

#include <windows.h>

void open_local_clock()
{
	// GetLocalTime needs nothing loaded first.
}

bool read_clock(clock_reading *reading)
{
	// One call gives the local time itself, so there is nothing left to convert afterwards.
	SYSTEMTIME local;
	GetLocalTime(&local); // cannot fail
	reading->seconds = 0;
	reading->nanoseconds = 0;
	reading->local.year = local.wYear;
	reading->local.month = local.wMonth;
	reading->local.day = local.wDay;
	reading->local.hour = local.wHour;
	reading->local.minute = local.wMinute;
	reading->local.second = local.wSecond;
	reading->local.millisecond = local.wMilliseconds;
	return true;
}

bool local_time_of(const clock_reading *reading, local_time *now)
{
	*now = reading->local;
	return true;
}
