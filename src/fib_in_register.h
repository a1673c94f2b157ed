#ifndef KELBO_FIB_IN_REGISTER_H
#define KELBO_FIB_IN_REGISTER_H

#include <cstdint>

#include "keep.h"

// The kernel as an ABI that passes and returns an int sign-extended in a 64-bit register sees
// it (64-bit POWER, IBM Z): fib(int) itself, by its symbol (KELBO_KERNEL_SYMBOL, given by the
// build), taking and returning that register. A room's form of the kernel defines it, so that
// GCC hands each sub-call the 64-bit n - 2 or n - 1 it has made, which cannot have overflowed,
// instead of extending it from 32 bits again; the int it returns it extends itself.
KEEP_BARE std::int64_t fib_in_register(std::int64_t n) asm(KELBO_KERNEL_SYMBOL);

#endif
