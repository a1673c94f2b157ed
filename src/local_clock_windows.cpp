#include "local_clock.h"

#include <windows.h>

void open_local_clock()
{
	// GetLocalTime needs nothing loaded first.
}

bool read_local_time(local_time *now)
{
	SYSTEMTIME local;
	GetLocalTime(&local); // cannot fail
	now->year = local.wYear;
	now->month = local.wMonth;
	now->day = local.wDay;
	now->hour = local.wHour;
	now->minute = local.wMinute;
	now->second = local.wSecond;
	now->millisecond = local.wMilliseconds;
	return true;
}
