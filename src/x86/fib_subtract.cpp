// The kernel's source in its subtract-first form, as fib_subtract, for the benchmark: n - 2
// and the test n < 2 from one subtraction, n - 1 made from n - 2 (fib.cpp).
#define FIB_SUBTRACT_FIRST 1
#define fib fib_subtract
#include "fib.cpp"
