#include "fib.h"

#include "keep.h"

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n)
{
	// One subtraction gives n - 2 and, in its flags, whether n < 2, signed and with overflow
	// taken in. GCC compares n with 1 and subtracts apart: an instruction more on every call.
	std::uint32_t less;
	bool leaf;
	asm("subs %0, %2, #2" : "=r"(less), "=@cclt"(leaf) : "r"(n));
	if (leaf)
		return 1;
	// n - 1, made opaque before the first call, lives across both calls beside fib(n - 2):
	// two saved registers and two moves, where n alone would be swapped through a third.
	std::uint32_t held = keep_value(less + 1u);
	std::uint32_t first = static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(less)));
	std::uint32_t second = keep_value(static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(held))));
	return static_cast<std::int32_t>(first + second);
}
