// The kernel's recursion as plain source, built without optimisation: what the call tree
// costs when the compiler does nothing clever and nothing wrong.

#include "references.h"

std::int32_t fib_unoptimised(std::int32_t n)
{
	if (n < 2)
		return 1;
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(fib_unoptimised(n - 2)) +
					 static_cast<std::uint32_t>(fib_unoptimised(n - 1)));
}
