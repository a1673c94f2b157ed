#include "stack_room.h"

// The main thread's stack is the reservation that the program's link states; the command
// line and the environment live elsewhere.
std::uintmax_t stack_room(char *[])
{
	return KELBO_STACK_RESERVE;
}
