#ifndef KELBO_STACK_ROOM_H
#define KELBO_STACK_ROOM_H

#include <cstdint>

// How many bytes of the main thread's stack are left for main and what it calls, given the
// argument vector main received; UINTMAX_MAX when nothing sets a bound. The same command line
// and environment give the same answer on every run.
std::uintmax_t stack_room(char *argv[]);

#endif
