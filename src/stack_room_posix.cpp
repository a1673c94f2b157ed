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

// The bytes that the strings of `list` and its pointers take, the terminating pointer too.
static std::uintmax_t list_bytes(char *const *list)
{
	std::uintmax_t bytes = sizeof(char *);
	for (; list != nullptr && *list != nullptr; list++)
		bytes += std::strlen(*list) + 1 + sizeof(char *);
	return bytes;
}

std::uintmax_t stack_room(char *argv[])
{
	struct rlimit limit;
	if (getrlimit(RLIMIT_STACK, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
		return UINTMAX_MAX;
	// The soft limit counts the whole stack, what the program starts with included. Counted
	// from the strings rather than read off the stack pointer, whose start is random.
	std::uintmax_t used = start_up_bytes + list_bytes(argv) + list_bytes(environ);
#if defined(__linux__)
	const char *program_path = reinterpret_cast<const char *>(getauxval(AT_EXECFN));
	used += program_path != nullptr ? std::strlen(program_path) + 1 : PATH_MAX;
#else
	used += PATH_MAX;
#endif
	return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}
