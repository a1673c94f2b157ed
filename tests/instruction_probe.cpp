// Evaluates fib of N once, by the shipped kernel or by the hand-written floor, so that an
// emulator's trace can count the instructions that one evaluation executes.
// usage: kelbo_instruction_probe kernel|floor N

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "decimal_conversion.h"
#include "fib.h"
#include "fib_floor.h"

int main(int argc, char *argv[])
{
	std::int32_t n = 0;
	if (argc != 3 || (std::strcmp(argv[1], "kernel") != 0 && std::strcmp(argv[1], "floor") != 0)) {
		std::fputs("usage: kelbo_instruction_probe kernel|floor N\n", stderr);
		return 2;
	}
	convert_decimal(argv[2], &n);
	std::int32_t value = std::strcmp(argv[1], "kernel") == 0 ? fib(n) : fib_floor(n);
	std::printf("%d\n", value);
	return 0;
}
