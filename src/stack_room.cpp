#include "stack_room.h"

#include "fib.h"

std::int32_t fib_arg_bound(std::uintmax_t room)
{
	if (room <= stack_margin + fib_frame_bytes)
		return 1;
	std::uintmax_t levels = (room - stack_margin) / fib_frame_bytes;
	return levels < static_cast<std::uintmax_t>(max_fib_arg) ? static_cast<std::int32_t>(levels) : max_fib_arg;
}
