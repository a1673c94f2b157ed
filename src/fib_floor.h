#ifndef KELBO_FIB_FLOOR_H
#define KELBO_FIB_FLOOR_H

#include <cstdint>

#include "fib.h"

// The kernel's call tree in the fewest instructions a call of it can have on this processor,
// hand-written in its room (src/PROCESSOR/fib_floor.S) under the kernel's calling convention.
// Only where the room has one: the library kelbo_floor, which defines KELBO_HAS_FLOOR.
extern "C" FIB_CALL std::int32_t fib_floor(std::int32_t n);

#endif
