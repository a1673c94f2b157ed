#ifndef KELBO_BENCH_REFERENCES_H
#define KELBO_BENCH_REFERENCES_H

#include <cstdint>

// Two references on the kernel's call tree, with its values and its calls.

// The same recursion compiled without optimisation.
std::int32_t fib_unoptimised(std::int32_t n);

// Hand-written assembly with the fewest instructions per call (x86-64, 32- and 64-bit ARM).
extern "C" std::int32_t fib_floor(std::int32_t n);

#endif
