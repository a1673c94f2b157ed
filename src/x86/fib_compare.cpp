// The kernel's source in its compare-first form, as fib_compare, for the benchmark: GCC's
// compare of n with 1, then n - 1 and n - 2 each made from n (4 and 11 on 32-bit x86).
#define FIB_SUBTRACT_FIRST 0
#define fib fib_compare
#include "fib.cpp"
