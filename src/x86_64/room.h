// x86-64. On 64-bit Windows the kernel takes the System V convention: a leaf returns before
// any prologue and no call reserves home space, under wine as fast as the Windows form or a
// hair faster, in half its frame.
#if defined(_WIN64) && !defined(FIB_CALL)
#define FIB_CALL __attribute__((sysv_abi))
#endif

// The stack that one level of the recursion takes: the return address, two saved registers
// and 8 bytes that keep the stack aligned to 16; the same under the sanitizers (a frame
// pointer instead of the alignment) and in the 64-bit Windows program.
constexpr std::size_t fib_frame_bytes = 32;
