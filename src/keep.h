#ifndef KELBO_KEEP_H
#define KELBO_KEEP_H

// The one place where the code tells the optimiser what it must keep. Every call of the
// kernel is the workload, so neither compiler may fold, memoise, inline or turn the
// recursion into a loop, and neither may do so without a single instruction being added.

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)

// A function the optimiser must call, never copy into its callers or into itself.
#define KEEP_CALLS __attribute__((noinline))

// Returns `value` made opaque: the optimiser must have it in a register here and must
// assume that it changed, so nothing computed before this point can be combined with what
// follows. The empty assembly statement emits no instruction. Taken and returned by value,
// so that the variable never needs an address (a sanitizer would give it a stack slot).
template <class T> inline T keep_value(T value)
{
	asm volatile("" : "+r"(value));
	return value;
}

// Returns the 32-bit `value` as the low half of a 64-bit one whose high half the optimiser
// must take as unknown: it keeps the value opaque, as keep_value does, and lets 64-bit
// arithmetic whose low half alone is used take the register as it is, with no extension.
inline std::uint64_t keep_widened(std::uint32_t value)
{
	std::uint64_t wide;
	asm volatile("" : "=r"(wide) : "0"(value));
	return wide;
}

// Makes `value` live in memory here: the optimiser must store it and must load it again
// where it is next read, instead of holding it in a register that it would have to save.
template <class T> inline void keep_in_memory(T &value)
{
	asm volatile("" : "+m"(value));
}

#else
#error "kelbo needs GCC or Clang to keep the kernel's call tree"
#endif

#endif
