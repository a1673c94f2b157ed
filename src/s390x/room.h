// 64-bit IBM Z. The stack that one level of the recursion takes: the 160-byte register save
// area that the ABI has every caller provide for its callees, where the kernel's saved
// registers go.
constexpr std::size_t fib_frame_bytes = 160;
// Under ulimit -s 64 with an empty environment the bound K is 201 (doc/stack-bound.md).
