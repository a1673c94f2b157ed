// The kernel's source in its compare-first form, as fib_compare, for the benchmark: GCC's
// compare of n with 1, then n - 1 and n - 2 each made from n (fib.cpp).
#define FIB_SUBTRACT_FIRST 0
#define fib fib_compare
#include "fib.cpp"
