// A stand-in for the system's wall clock in the end-to-end cases, preloaded into the program:
// its readings of CLOCK_REALTIME come from KELBO_CLOCK, a comma-separated list of readings, one
// reading each, the last repeated from then on. A reading is seconds since the epoch with up to
// nine decimals ("1798026000.50"), or "fail" for a clock that cannot be read. Every other
// clock, and a program without KELBO_CLOCK, reads the system's.
//
// On 32-bit Linux glibc has two calls: clock_gettime, whose 32-bit seconds end in January
// 2038 (then it fails with EOVERFLOW, as glibc's does), and __clock_gettime64, which a program
// built for 64-bit time calls instead. This library is built for 32-bit time, so that it can
// define both.

#include <cerrno>
#include <cstdint>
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

} // namespace

extern "C" int clock_gettime(clockid_t id, struct timespec *when)
{
	reading now;
	if (!scripted(id, &now)) {
		static auto system_clock = next_of<int (*)(clockid_t, struct timespec *)>("clock_gettime");
		return system_clock(id, when);
	}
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

#if defined(__TIMESIZE) && __TIMESIZE == 32
// glibc's struct __timespec64 on a 32-bit little-endian machine.
struct timespec64 {
	std::int64_t tv_sec;
	std::int32_t tv_nsec;
	std::int32_t padding;
};

extern "C" int __clock_gettime64(clockid_t id, timespec64 *when)
{
	reading now;
	if (!scripted(id, &now)) {
		static auto system_clock = next_of<int (*)(clockid_t, timespec64 *)>("__clock_gettime64");
		return system_clock(id, when);
	}
	if (now.fails) {
		errno = EINVAL;
		return -1;
	}
	when->tv_sec = now.seconds;
	when->tv_nsec = static_cast<std::int32_t>(now.nanoseconds);
	when->padding = 0;
	return 0;
}
#endif
