// 64-bit POWER, little-endian (ELFv2). The stack that one level of the recursion takes: the
// ABI's 32-byte frame header, in which the callee saves the link register, and the two
// doublewords in which n - 1 and fib(n - 2) wait (fib.cpp).
constexpr std::size_t fib_frame_bytes = 48;
// Under ulimit -s 64, with only qemu's LD_LIBRARY_PATH in the environment, the bound K is 669
// (doc/stack-bound.md).
