#include "fib.h"

#include "keep.h"

// Two forms, and the subtract-first one ships. It makes n - 2 and the test n < 2 in one
// subtraction and n - 1 from n - 2: 4 instructions for a leaf and 10 for an inner call on
// 32-bit x86, the floor's, and 4 and 11 on x86-64. The compare-first form, GCC's own, tests
// n against 1 and makes n - 1 and n - 2 from n side by side, none waiting on the other: 4 and
// 11, and 4 and 12. An out-of-order processor's time is not its count, so the benchmark
// times both, interleaved, on every x86 build (fib_subtract.cpp, fib_compare.cpp). On the
// AMD EPYC measured they ran within a percent of each other on all four, less than placement
// alone moves either, with the same taken branches a call (doc/measurements.md, 2027-01-03):
// time gives no reason to leave the floor's count, so the form with fewer instructions stays.
#if !defined(FIB_SUBTRACT_FIRST)
#define FIB_SUBTRACT_FIRST 1
#endif

// The form of the kernel of both x86 rooms, 32-bit and 64-bit, under any of their
// conventions. On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n)
{
#if FIB_SUBTRACT_FIRST
	// One subtraction gives n - 2 and, in its flags, whether n < 2, signed and with overflow
	// taken in. GCC compares n with 1 and subtracts apart: an instruction more on every inner
	// call.
	std::uint32_t less;
	bool leaf;
	asm("subl $2, %0" : "=r"(less), "=@ccl"(leaf) : "0"(n));
	if (leaf)
		return 1;
	// One saved register holds n - 1 across the first sub-call and fib(n - 2) across the
	// second, where GCC would otherwise save a register for each.
	std::uint32_t held = less + 1u;
#else
	// GCC's own test, n compared with 1, then n - 1 and n - 2 each made from n.
	if (n < 2)
		return 1;
	std::uint32_t less = static_cast<std::uint32_t>(n) - 2u;
	// n - 1, held as in the other form.
	std::uint32_t held = static_cast<std::uint32_t>(n) - 1u;
#endif
	std::uint32_t first = static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(less)));
	std::uint32_t next;
#if defined(__x86_64__)
	// The argument's register is not the value's: the empty assembly statement hands n - 1
	// over as the argument and takes fib(n - 2) into the same variable, two moves.
	asm("" : "=r"(next), "=r"(held) : "0"(held), "1"(first));
#else
	// The argument and the value share %eax: one exchange hands n - 1 over and keeps
	// fib(n - 2), where GCC would move the two through a third register.
	asm("xchgl %0, %1" : "=r"(next), "=r"(held) : "0"(first), "1"(held));
#endif
	std::uint32_t second = static_cast<std::uint32_t>(fib(static_cast<std::int32_t>(next)));
	// Opaque, so that the second call stays a call and not a jump back with a running sum.
	held = keep_value(held);
	// Unsigned, so that the sum wraps instead of overflowing from fib(46) on.
	return static_cast<std::int32_t>(held + second);
}
