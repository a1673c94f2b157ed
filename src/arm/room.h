// 32-bit ARM. The stack that one level of the recursion takes: two saved registers and the
// link register, with a fourth that keeps the stack aligned to 8 bytes.
constexpr std::size_t fib_frame_bytes = 16;
// Under ulimit -s 64 with an empty environment the bound K is 2012, on armhf and armel alike
// (doc/stack-bound.md).
