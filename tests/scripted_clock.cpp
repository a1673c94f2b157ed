// A stand-in for the system's wall clock in the end-to-end cases, preloaded into the program:
// its readings of CLOCK_REALTIME come from KELBO_CLOCK, a comma-separated list of seconds
// since the epoch with up to nine decimals ("1798026000.50,1798026001.75"), one reading each,
// the last repeated from then on. Every other clock, and a program without KELBO_CLOCK,
// reads the system's.

#include <cstdlib>
#include <ctime>
#include <dlfcn.h>

namespace {

using clock_reader = int (*)(clockid_t, struct timespec *);

int readings_taken;

// Parses the reading at `text` into `when`; returns the text after it.
const char *parse_reading(const char *text, struct timespec *when)
{
	char *end = nullptr;
	when->tv_sec = static_cast<std::time_t>(std::strtoll(text, &end, 10));
	long nanoseconds = 0;
	long scale = 100000000;
	if (*end == '.') {
		for (end++; *end >= '0' && *end <= '9'; end++, scale /= 10)
			nanoseconds += (*end - '0') * scale;
	}
	when->tv_nsec = nanoseconds;
	return end;
}

} // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec *when)
{
	const char *script = std::getenv("KELBO_CLOCK");
	if (id != CLOCK_REALTIME || script == nullptr || *script == '\0') {
		static clock_reader system_clock = reinterpret_cast<clock_reader>(dlsym(RTLD_NEXT, "clock_gettime"));
		return system_clock(id, when);
	}
	const char *p = parse_reading(script, when);
	for (int i = 0; i < readings_taken && *p == ','; i++)
		p = parse_reading(p + 1, when);
	readings_taken++;
	return 0;
}
