#ifndef KELBO_FIB_H
#define KELBO_FIB_H

#include <cstdint>

// The Fibonacci function by plain double recursion: fib(n) is 1 for every n below 2, else
// fib(n - 2) + fib(n - 1), the first evaluated first, the sum wrapping modulo 2^32.
// One evaluation makes exactly 2 * fib(n) - 1 calls (fib(n) taken without wrapping).
std::int32_t fib(std::int32_t n);

#endif
