// 64-bit ARM. The stack that one level of the recursion takes at most, as four pointers.
constexpr std::size_t fib_frame_bytes = 32;
