#ifndef KELBO_STACK_ROOM_H
#define KELBO_STACK_ROOM_H

#include <cstdint>

// The largest fib_arg that the program accepts, where the stack leaves room for it; beyond it
// no evaluation could end in a lifetime anyway. The rule that bounds fib_arg below it, and why,
// is doc/stack-bound.md's.
constexpr std::int32_t max_fib_arg = 10000;

// What main needs of the stack besides the recursion: the driver's own frame, the C library's
// calls and the dynamic linker's first resolution of a symbol, which saves the vector registers.
constexpr std::uintmax_t stack_margin = 16 * 1024;

// How many bytes of the main thread's stack are left for main and what it calls, given the
// argument vector main received; UINTMAX_MAX when nothing sets a bound. The same command line
// and environment give the same answer on every run, and so does every spelling of the two
// numbers (leading zeros, a sign, blanks) up to a length that nobody types.
std::uintmax_t stack_room(char *argv[]);

// The largest fib_arg whose deepest chain of calls, with the margin, fits in `room` bytes of
// stack; at most max_fib_arg, and at least 1, a single call, which the margin holds from a
// limit of 16 KiB on: below it a static program can die in the C library's start-up, before
// main.
std::int32_t fib_arg_bound(std::uintmax_t room);

#endif
