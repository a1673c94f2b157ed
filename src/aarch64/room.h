// 64-bit ARM. The stack that one level of the recursion takes: the one saved register and
// the link register, its own form of the kernel (fib.cpp) built without a frame pointer.
constexpr std::size_t fib_frame_bytes = 16;
// Under ulimit -s 64 with an empty environment the bound K is 2011 (doc/stack-bound.md).
