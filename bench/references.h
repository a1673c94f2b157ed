#ifndef KELBO_BENCH_REFERENCES_H
#define KELBO_BENCH_REFERENCES_H

#include <cstdint>

#include "fib.h"

// The references on the kernel's call tree besides the floor (fib_floor.h), with its calls.

// Calls that one evaluation of fib(n) makes: 2 * fib(n) - 1, fib(n) without wrapping.
inline double calls_of(std::int64_t n)
{
	double value = 1, previous = 1;
	for (std::int64_t i = 2; i <= n; i++) {
		double next = value + previous;
		previous = value;
		value = next;
	}
	return 2 * value - 1;
}

// The same recursion compiled without optimisation.
std::int32_t fib_unoptimised(std::int32_t n);

#if defined(_WIN64)
// The kernel's source built under each of the two conventions a Windows x64 program can use.
__attribute__((ms_abi)) std::int32_t fib_ms_abi(std::int32_t n);
__attribute__((sysv_abi)) std::int32_t fib_sysv_abi(std::int32_t n);
#endif

#if defined(KELBO_HAS_X86_FORMS)
// The x86 kernel's source in each of its two forms, under the kernel's convention
// (src/x86/fib.cpp): one subtraction first, or GCC's compare first.
FIB_CALL std::int32_t fib_subtract(std::int32_t n);
FIB_CALL std::int32_t fib_compare(std::int32_t n);
#endif

#endif
