// Evaluates fib of its argument on the main thread, whose stack is reserved as the
// program's is. Because fib(n - 2) is evaluated first, fib(n) reaches a depth of n / 2
// calls at once: run under a timeout, surviving means that depth fits the stack.

#include <cstdint>
#include <cstdio>

#include "decimal_conversion.h"
#include "fib.h"

int main(int argc, char *argv[])
{
	std::int32_t n = 0;
	if (argc > 1)
		convert_decimal(argv[1], &n);
	std::printf("%d\n", fib(n));
	return 0;
}
