// A stand-in for the system's wall clock in the end-to-end cases, preloaded into the program:
// its readings of CLOCK_REALTIME come from KELBO_CLOCK, a comma-separated list of readings, one
// reading each, the last repeated from then on. A reading is seconds since the epoch with up to
// nine decimals ("1798026000.50"), or "fail" for a clock that cannot be read. Every other
// clock, and a program without KELBO_CLOCK, reads the system's.
//
// With KELBO_CLOCK_LOG naming a file, every reading of CLOCK_REALTIME and every conversion to
// local time is logged, "reading" or "conversion" and the monotonic clock's nanoseconds at that
// moment, and the log is written there as the program ends: the order says what the timed
// region holds, the times how long.
//
// On 32-bit Linux glibc has two calls: clock_gettime, whose 32-bit seconds end in January
// 2038 (then it fails with EOVERFLOW, as glibc's does), and __clock_gettime64, which a program
// built for 64-bit time calls instead. This library is built for 32-bit time, so that it can
// define both.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>

namespace {

struct reading {
	bool fails;
	std::int64_t seconds;
	long nanoseconds;
};

int readings_taken;

// Parses the reading at `text` into `when`; returns the text after it.
const char *parse_reading(const char *text, reading *when)
{
	*when = reading{};
	if (std::strncmp(text, "fail", 4) == 0) {
		when->fails = true;
		return text + 4;
	}
	char *end = nullptr;
	when->seconds = std::strtoll(text, &end, 10);
	long scale = 100000000;
	if (*end == '.') {
		for (end++; *end >= '0' && *end <= '9'; end++, scale /= 10)
			when->nanoseconds += (*end - '0') * scale;
	}
	return end;
}

// The next scripted reading, or false when the program reads the system's clock.
bool scripted(clockid_t id, reading *when)
{
	const char *script = std::getenv("KELBO_CLOCK");
	if (id != CLOCK_REALTIME || script == nullptr || *script == '\0')
		return false;
	const char *p = parse_reading(script, when);
	for (int i = 0; i < readings_taken && *p == ','; i++)
		p = parse_reading(p + 1, when);
	readings_taken++;
	return true;
}

template <class function> function next_of(const char *name)
{
	return reinterpret_cast<function>(dlsym(RTLD_NEXT, name));
}

// The system's own calls, looked up as the library loads: a lookup during the run would stand
// between the readings that a log times.
using clock_call = int (*)(clockid_t, struct timespec *);
using conversion_call = struct tm *(*)(const std::time_t *, struct tm *);
clock_call system_clock;
conversion_call system_conversion;

__attribute__((constructor)) void find_system_calls()
{
	system_clock = next_of<clock_call>("clock_gettime");
	system_conversion = next_of<conversion_call>("localtime_r");
}

// The events of the run, kept in memory, so that logging adds no system call between them.
struct event {
	const char *name;
	long long nanoseconds;
};
event events[64];
int events_logged;

void log_event(const char *name)
{
	const char *log = std::getenv("KELBO_CLOCK_LOG");
	if (log == nullptr || *log == '\0' || events_logged == sizeof events / sizeof events[0])
		return;
	struct timespec now {};
	system_clock(CLOCK_MONOTONIC, &now);
	events[events_logged++] = event{name, static_cast<long long>(now.tv_sec) * 1000000000 + now.tv_nsec};
}

// Writes the log as the program ends, one line an event; a lost line would make a wrong
// order look right, so a failed write ends the program abnormally.
__attribute__((destructor)) void write_log()
{
	const char *log = std::getenv("KELBO_CLOCK_LOG");
	if (log == nullptr || *log == '\0')
		return;
	std::FILE *file = std::fopen(log, "w");
	if (file == nullptr)
		std::abort();
	for (int i = 0; i < events_logged; i++)
		std::fprintf(file, "%s %lld\n", events[i].name, events[i].nanoseconds);
	if (std::fclose(file) != 0)
		std::abort();
}

} // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec *when)
{
	if (id == CLOCK_REALTIME)
		log_event("reading");
	reading now;
	if (!scripted(id, &now))
		return system_clock(id, when);
	if (now.fails) {
		errno = EINVAL;
		return -1;
	}
	if (sizeof(std::time_t) < sizeof(std::int64_t) && (now.seconds > INT32_MAX || now.seconds < INT32_MIN)) {
		errno = EOVERFLOW;
		return -1;
	}
	when->tv_sec = static_cast<std::time_t>(now.seconds);
	when->tv_nsec = now.nanoseconds;
	return 0;
}

extern "C" struct tm *localtime_r(const std::time_t *seconds, struct tm *local)
{
	log_event("conversion");
	return system_conversion(seconds, local);
}

#if defined(__TIMESIZE) && __TIMESIZE == 32
// glibc's struct __timespec64 on a 32-bit little-endian machine.
struct timespec64 {
	std::int64_t tv_sec;
	std::int32_t tv_nsec;
	std::int32_t padding;
};

using clock_call64 = int (*)(clockid_t, timespec64 *);
using conversion_call64 = struct tm *(*)(const std::int64_t *, struct tm *);
static clock_call64 system_clock64;
static conversion_call64 system_conversion64;

__attribute__((constructor)) static void find_system_calls64()
{
	system_clock64 = next_of<clock_call64>("__clock_gettime64");
	system_conversion64 = next_of<conversion_call64>("__localtime64_r");
}

extern "C" int __clock_gettime64(clockid_t id, timespec64 *when)
{
	if (id == CLOCK_REALTIME)
		log_event("reading");
	reading now;
	if (!scripted(id, &now))
		return system_clock64(id, when);
	if (now.fails) {
		errno = EINVAL;
		return -1;
	}
	when->tv_sec = now.seconds;
	when->tv_nsec = static_cast<std::int32_t>(now.nanoseconds);
	when->padding = 0;
	return 0;
}

extern "C" struct tm *__localtime64_r(const std::int64_t *seconds, struct tm *local)
{
	log_event("conversion");
	return system_conversion64(seconds, local);
}
#endif
