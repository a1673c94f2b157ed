#include "stack_room.h"

#include <climits>
#include <cstring>
#include <sys/resource.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

extern char **environ;

// What the system puts at the top of the stack besides the strings: the auxiliary vector,
// the random start within 8 KiB, the rounding to a page and the C library's start-up frames.
static const std::uintmax_t start_up_bytes = 16 * 1024;

// The two numbers' strings count as this many bytes each, or as their own length when longer,
// so that the bound is the same for 1019, 01019, +1019 and " 1019".
static const std::uintmax_t number_allowance = 256;

// The bytes that a string of the argument or environment list takes, with its pointer.
static std::uintmax_t entry_bytes(const char *entry)
{
	return std::strlen(entry) + 1 + sizeof(char *);
}

// The bytes that the strings of `list` and its pointers take, the terminating pointer too;
// the entries numbered 1 and 2, the two numbers of the argument list, at least the allowance.
static std::uintmax_t list_bytes(char *const *list, bool holds_numbers)
{
	std::uintmax_t bytes = sizeof(char *);
	for (int i = 0; list != nullptr && list[i] != nullptr; i++) {
		std::uintmax_t entry = entry_bytes(list[i]);
		if (holds_numbers && (i == 1 || i == 2) && entry < number_allowance)
			entry = number_allowance;
		bytes += entry;
	}
	return bytes;
}

std::uintmax_t stack_room(char *argv[])
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
		return UINTMAX_MAX;
	// The soft limit counts the whole stack, what the program starts with included. Counted
	// from the strings rather than read off the stack pointer, whose start is random.
	std::uintmax_t used = start_up_bytes + list_bytes(argv, true) + list_bytes(environ, false);
#if defined(__linux__)
	const char *program_path = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
	used += program_path != nullptr ? std::strlen(program_path) + 1 : PATH_MAX;
#else
	used += PATH_MAX;
#endif
	return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}
