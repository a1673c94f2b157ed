#ifndef KELBO_BENCH_REFERENCES_H
#define KELBO_BENCH_REFERENCES_H

#include <cstdint>

// Two references on the kernel's call tree, with its values and its calls.

// The same recursion compiled without optimisation.
std::int32_t fib_unoptimised(std::int32_t n);

// Hand-written assembly with the fewest instructions per call (x86-64, 32- and 64-bit ARM).
// On x86-64 it takes the System V convention, in a Windows program too.
#if defined(__x86_64__)
extern "C" __attribute__((sysv_abi)) std::int32_t fib_floor(std::int32_t n);
#else
extern "C" std::int32_t fib_floor(std::int32_t n);
#endif

#if defined(_WIN64)
// The kernel's source built under each of the two conventions a Windows x64 program can use.
__attribute__((ms_abi)) std::int32_t fib_ms_abi(std::int32_t n);
__attribute__((sysv_abi)) std::int32_t fib_sysv_abi(std::int32_t n);
#endif

#endif
