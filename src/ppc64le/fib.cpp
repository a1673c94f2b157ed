#include "fib.h"

#include "fib_in_register.h"
#include "keep.h"

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE std::int64_t fib_in_register(std::int64_t n)
{
	// The add that makes the first sub-call's argument is the test, recorded as it adds.
	std::int64_t rest = n - 2;
	if (rest < 0)
		return 1;
	// Opaque after the test, so that n - 1 is made from n - 2 and n itself is not kept.
	rest = keep_value(rest);
	// n - 1 and fib(n - 2) wait in the frame, a store and a load each, where a saved register
	// would cost its save and restore besides the moves.
	std::int64_t less = rest + 1;
	keep_in_frame(less);
	std::int64_t first = fib_in_register(rest);
	keep_in_frame(first);
	std::int64_t second = fib_in_register(less);
	// The low halves' sum wraps modulo 2^32 and is returned sign-extended.
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(second));
}
