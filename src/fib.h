#ifndef KELBO_FIB_H
#define KELBO_FIB_H

#include <cstddef>
#include <cstdint>

// The processor's facts about the kernel, from its room (src/PROCESSOR/room.h, or
// src/generic/room.h for a processor without one): fib_frame_bytes and, where the platform's
// own calling convention is not the fastest for it, FIB_CALL.
#include "room.h"

#include "keep.h"

// The kernel's calling convention: the platform's own unless the room names another. The
// benchmark defines it to build the kernel's source under another convention.
#if !defined(FIB_CALL)
#define FIB_CALL
#endif

// The Fibonacci function by plain double recursion: fib(n) is 1 for every n below 2, else
// fib(n - 2) + fib(n - 1), the first evaluated first, the sum wrapping modulo 2^32.
// One evaluation makes exactly 2 * fib(n) - 1 calls (fib(n) taken without wrapping).
// Called only directly, never through a pointer: it has no landing for an indirect call.
KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n);

#endif
