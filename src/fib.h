#ifndef KELBO_FIB_H
#define KELBO_FIB_H

#include <cstddef>
#include <cstdint>

// The kernel's calling convention. On 32-bit x86 the argument travels in a register rather
// than on the stack: the same call tree, measured a fifth to a third faster per call. On
// 64-bit Windows the System V convention lets a leaf return before any prologue and reserves
// no home space: under wine as fast as the Windows form or a hair faster, in half its frame.
// The benchmark defines it to build the kernel's source under another convention.
#if defined(FIB_CALL)
#elif defined(__i386__)
#define FIB_CALL __attribute__((regparm(1)))
#elif defined(_WIN64)
#define FIB_CALL __attribute__((sysv_abi))
#else
#define FIB_CALL
#endif

// The Fibonacci function by plain double recursion: fib(n) is 1 for every n below 2, else
// fib(n - 2) + fib(n - 1), the first evaluated first, the sum wrapping modulo 2^32.
// One evaluation makes exactly 2 * fib(n) - 1 calls (fib(n) taken without wrapping).
FIB_CALL std::int32_t fib(std::int32_t n);

// The stack that one level of the recursion takes at most: a return address, two saved
// registers and the alignment. Measured: 32 bytes on x86-64 (sanitized builds included), 16 on
// 32-bit x86, on 32-bit ARM and on 64-bit ARM; 32 in the 64-bit Windows program, by the
// System V convention (64 by the Windows one).
constexpr std::size_t fib_frame_bytes = 4 * sizeof(void *);

#endif
