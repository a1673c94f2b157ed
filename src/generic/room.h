// A processor without a room of its own. The stack that one level of the recursion takes is
// unknown, so it is taken as more than any ABI's that kelbo knows needs (s390x gives every
// frame 160 bytes).
constexpr std::size_t fib_frame_bytes = 256;
