#include "fib.h"

#include "keep.h"

// On a cache line of its own, as every room's form of the kernel and every floor: where the
// code falls moves the cost per call by a tenth or more, and at the start of a line it runs
// within a few percent of the hand-written floor.
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n)
{
	if (n < 2)
		return 1;
	std::uint32_t first = static_cast<std::uint32_t>(fib(n - 2));
	// Without keep_value the second call becomes a jump back to the top with a running sum.
	std::uint32_t second = keep_value(static_cast<std::uint32_t>(fib(n - 1)));
	// Unsigned, so that the sum wraps instead of overflowing from fib(46) on.
	return static_cast<std::int32_t>(first + second);
}
