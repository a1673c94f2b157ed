// 32-bit x86. The kernel takes its argument in a register rather than on the stack: the
// same call tree, measured a fifth to a third faster per call.
#if !defined(FIB_CALL)
#define FIB_CALL __attribute__((regparm(1)))
#endif

// The stack that one level of the recursion takes: the return address and the one saved
// register, with no alignment to 16 (room.cmake); the same in the Windows program.
constexpr std::size_t fib_frame_bytes = 8;
// Under ulimit -s 64 with an empty environment the bound K is 4024 on Linux; the Windows
// program's is always 10000 (doc/stack-bound.md).
