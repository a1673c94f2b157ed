// 64-bit RISC-V. The stack that one level of the recursion takes: its own form of the kernel
// (fib.cpp) keeps n - 1 and fib(n - 2) in the frame beside the return address, which GCC
// lays out in 32 bytes to keep the stack aligned to 16.
constexpr std::size_t fib_frame_bytes = 32;
// Under ulimit -s 64 with an empty environment the bound K is 1005 (doc/stack-bound.md).
