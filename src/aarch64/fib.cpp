#include "fib.h"

#include "keep.h"

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n)
{
	if (n < 2)
		return 1;
	// The result and the argument share w0 here, so n - 1 and fib(n - 2) are kept in one
	// register, a half each, instead of two: one register fewer to save, and no swap.
	std::uint64_t held = static_cast<std::uint32_t>(n) - 1u;
	held |= std::uint64_t{static_cast<std::uint32_t>(fib(n - 2))} << 32;
	std::uint64_t second = keep_widened(static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(held))));
	// Added in 64 bits, so that the shift of fib(n - 2) out of its half joins the addition;
	// only the low half is the value, and the sum wraps modulo 2^32.
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(keep_value(second + (held >> 32))));
}
