#ifndef KELBO_KEEP_H
#define KELBO_KEEP_H

// The one place where the code tells the optimiser what it must keep. Every call of the
// kernel is the workload, so neither compiler may fold, memoise, inline or turn the
// recursion into a loop, and neither may do so without a single instruction being added.

#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)

// A function the optimiser must call, never copy into its callers or into itself.
#define KEEP_CALLS __attribute__((noinline))

// The kernel's own, on its declaration and its definition: none of the instructions that a
// build's hardening adds to each call of a function, so that the kernel's calls stay the
// floor's under the distribution's flags; every other function keeps them.
// No stack canary, no signed return address (-fstack-protector-strong; paciasp, autiasp of
// -mbranch-protection): the kernel writes nothing but its frame's fixed slots.
// No landing for indirect branches (endbr of -fcf-protection, bti c): nothing calls it but
// directly. The object keeps its property notes, so that the program stays marked; GCC 12
// writes the 64-bit ARM one after the file's last function, the kernel, so before GCC 14
// (13 untried) the kernel keeps its branch protection. What only the options of the
// kernel's file undo: src/arm/room.cmake (the stack-clash probe), src/mips/room.cmake (-g's
// labels in the delay slots).
#if defined(__CET__) && (__CET__ & 1)
#define KEEP_BARE_BRANCHES __attribute__((nocf_check))
#elif (defined(__ARM_FEATURE_BTI_DEFAULT) || defined(__ARM_FEATURE_PAC_DEFAULT)) && \
	!defined(__clang__) && __GNUC__ >= 14
#define KEEP_BARE_BRANCHES __attribute__((target("branch-protection=none")))
#else
#define KEEP_BARE_BRANCHES
#endif
#define KEEP_BARE __attribute__((no_stack_protector)) KEEP_BARE_BRANCHES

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

// Keeps `value` in the frame: the optimiser must have it in memory here and must assume that
// it changed there, so it stores it now and loads it where it is next used, instead of
// keeping it in a register that the function would have to save across calls.
template <class T> inline void keep_in_frame(T &value)
{
	asm volatile("" : "+m"(value));
}

#else
#error "kelbo needs GCC or Clang to keep the kernel's call tree"
#endif

#endif
