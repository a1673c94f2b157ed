#include "fib.h"

#include "fib_in_register.h"
#include "keep.h"

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE std::int64_t fib_in_register(std::int64_t n)
{
	// The add that makes the first sub-call's argument is the test, by its condition code.
	std::int64_t rest = n - 2;
	if (rest < 0)
		return 1;
	// Opaque after the test, so that n - 1 is made from n - 2 and n itself is not kept.
	rest = keep_value(rest);
	std::int64_t less = rest + 1;
	std::uint32_t first = static_cast<std::uint32_t>(fib_in_register(rest));
	std::uint32_t second = static_cast<std::uint32_t>(fib_in_register(less));
	// Still wanted here, n - 1 stays in a saved register of its own across the second
	// sub-call, beside fib(n - 2), where GCC would otherwise swap the two through a third.
	keep_value(less);
	// Wraps modulo 2^32 and is returned sign-extended.
	return static_cast<std::int32_t>(first + second);
}
