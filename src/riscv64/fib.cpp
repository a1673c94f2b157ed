#include "fib.h"

#include "keep.h"

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n)
{
	// Tested in 64 bits, where n - 1 cannot wrap, so one instruction makes n - 1 and the
	// branch reads it; n - 1 of an n from 2 up is again a valid argument.
	std::int64_t less = std::int64_t{n} - 1;
	if (less <= 0)
		return 1;
	// Nothing callee-saved: n - 1 and fib(n - 2) wait in the frame, stored as 32 bits and
	// loaded sign-extended, as an argument must be. A saved register would cost its own store
	// and load, and a swap.
	std::int32_t held = static_cast<std::int32_t>(less);
	keep_in_frame(held);
	std::uint32_t first = static_cast<std::uint32_t>(fib(n - 2));
	keep_in_frame(first);
	// Without keep_value the second call becomes a jump back to the top with a running sum.
	std::uint32_t second = keep_value(static_cast<std::uint32_t>(fib(held)));
	// Unsigned, so that the sum wraps instead of overflowing from fib(46) on.
	return static_cast<std::int32_t>(first + second);
}
