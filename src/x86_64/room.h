// x86-64. On 64-bit Windows the kernel takes the System V convention: a leaf returns before
// any prologue and no call reserves home space, under wine as fast as the Windows form or a
// hair faster, in a third of its frame.
#if defined(_WIN64) && !defined(FIB_CALL)
#define FIB_CALL __attribute__((sysv_abi))
#endif

// The stack that one level of the recursion takes: the return address and the one saved
// register, which keep the stack aligned to 16 at each sub-call; the same under the
// sanitizers (the kernel is built without a frame pointer, room.cmake) and in the 64-bit
// Windows program.
constexpr std::size_t fib_frame_bytes = 16;
// Under ulimit -s 64 with an empty environment the bound K is 2012 on Linux; the Windows
// program's is always 10000 (doc/stack-bound.md).
