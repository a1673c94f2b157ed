// 32-bit ARM. The stack that one level of the recursion takes: two saved registers and the
// link register, with a fourth that keeps the stack aligned to 8 bytes.
constexpr std::size_t fib_frame_bytes = 16;
