// A processor without a room of its own. The stack that one level of the recursion takes is
// unknown, so it is taken as more than any ABI's that kelbo knows needs (s390x gives every
// frame 160 bytes); the frame test fails where that is more than twice the real one, which
// asks for the processor's room, src/PROCESSOR/, with its real figure.
constexpr std::size_t fib_frame_bytes = 256;
