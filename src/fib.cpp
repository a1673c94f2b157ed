#include "fib.h"

#include "keep.h"

// On a cache line of its own: where the code falls moves the cost per call by a tenth or
// more, and at the start of a line it runs within a few percent of the hand-written floor.
__attribute__((aligned(64))) KEEP_CALLS FIB_CALL std::int32_t fib(std::int32_t n)
{
	if (n < 2)
		return 1;
#if defined(__aarch64__)
	// The result and the argument share w0 here, so n - 1 and fib(n - 2) are kept in one
	// register, a half each, instead of two: one register fewer to save, and no swap.
	std::uint64_t held = static_cast<std::uint32_t>(n) - 1u;
	held |= std::uint64_t{static_cast<std::uint32_t>(fib(n - 2))} << 32;
	std::uint64_t second = keep_widened(static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(held))));
	// Added in 64 bits, so that the shift of fib(n - 2) out of its half joins the addition;
	// only the low half is the value, and the sum wraps modulo 2^32.
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(keep_value(second + (held >> 32))));
#elif defined(__arm__)
	// n - 1, made opaque before the first call, lives across both calls beside fib(n - 2):
	// two saved registers and two moves, where n alone would be swapped through a third.
	std::uint32_t less = keep_value(static_cast<std::uint32_t>(n) - 1u);
	std::uint32_t first = static_cast<std::uint32_t>(fib(n - 2));
	std::uint32_t second = keep_value(static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(less))));
	return static_cast<std::int32_t>(first + second);
#else
	std::uint32_t first = static_cast<std::uint32_t>(fib(n - 2));
	// Without keep_value the second call becomes a jump back to the top with a running sum.
	std::uint32_t second = keep_value(static_cast<std::uint32_t>(fib(n - 1)));
	// Unsigned, so that the sum wraps instead of overflowing from fib(46) on.
	return static_cast<std::int32_t>(first + second);
#endif
}
