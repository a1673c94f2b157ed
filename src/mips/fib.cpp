#include "fib.h"

#include "keep.h"

// GCC calls a function of position-independent code through $t9 and the GOT, which costs every
// call the set-up of $gp. The recursion calls itself by bal instead, PC-relative, needing
// neither: the kernel reads nothing global. The argument goes in $a0 and the value comes back
// in $v0; every other register that the ABI lets a callee change is taken as changed. The
// call is assembled in the reordering mode, in which the assembler moves the instruction
// before it into its delay slot where that is safe.
// No option of GCC 12 gives a direct call in a position-independent program: -mno-abicalls is
// refused there, -mno-shared gives jal on o32, which is absolute, and changes nothing on n64,
// and hidden visibility or the near attribute still call through the GOT.
#define KELBO_CALL \
	".set push\n\t.set reorder\n\tbal " KELBO_KERNEL_SYMBOL "\n\t.set pop"
#define KELBO_CALL_CLOBBERS \
	"$1", "$3", "$5", "$6", "$7", "$8", "$9", "$10", "$11", "$12", "$13", "$14", "$15", \
	"$24", "$25", "$31", "hi", "lo", "memory", \
	"$f0", "$f1", "$f2", "$f3", "$f4", "$f5", "$f6", "$f7", "$f8", "$f9", "$f10", "$f11", \
	"$f12", "$f13", "$f14", "$f15", "$f16", "$f17", "$f18", "$f19" KELBO_CALL_CLOBBERS_N64

#if _MIPS_SIM == _ABIO32

#define KELBO_CALL_CLOBBERS_N64

// o32 has every caller leave 16 bytes at the bottom of its frame in which the callee may store
// its argument registers. They come first in the frame's one object, so that nothing that lives
// across a call is ever within 16 bytes of the stack pointer.
struct frame {
	std::uint32_t argument_area[4];
	std::uint32_t held, first;
};

inline std::uint32_t call_fib(std::uint32_t n, std::uint32_t (&argument_area)[4])
{
	register std::uint32_t argument asm("$4") = n;
	register std::uint32_t value asm("$2");
	asm volatile(KELBO_CALL
		     : "=r"(value), "+r"(argument), "=m"(argument_area) : : KELBO_CALL_CLOBBERS);
	return value;
}

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE FIB_CALL std::int32_t fib(std::int32_t n)
{
	// Made before the test, so that it fills the branch's delay slot, which the leaf ignores.
	std::uint32_t less = static_cast<std::uint32_t>(n) - 2u;
	if (n < 2)
		return 1;
	less = keep_value(less);
	// n - 1 and fib(n - 2) wait in the frame, a store and a load each, where a saved register
	// would cost its save and restore besides the moves.
	frame f;
	f.held = less + 1u;
	keep_in_frame(f.held);
	f.first = call_fib(less, f.argument_area);
	keep_in_frame(f.first);
	std::uint32_t second = call_fib(f.held, f.argument_area);
	// Unsigned, so that the sum wraps (addu) instead of overflowing from fib(46) on.
	return static_cast<std::int32_t>(f.first + second);
}

#elif _MIPS_SIM == _ABI64

#include "fib_in_register.h"

// n64 lets a callee change four floating-point registers more than o32.
#define KELBO_CALL_CLOBBERS_N64 , "$f20", "$f21", "$f22", "$f23"

inline std::int32_t call_fib(std::int64_t n)
{
	register std::int64_t argument asm("$4") = n;
	register std::int32_t value asm("$2");
	asm volatile(KELBO_CALL : "=r"(value), "+r"(argument) : : KELBO_CALL_CLOBBERS);
	return value;
}

// On a cache line of its own, as on every processor (src/fib.cpp says why).
__attribute__((aligned(64))) KEEP_CALLS KEEP_BARE std::int64_t fib_in_register(std::int64_t n)
{
	// n - 2 in 64 bits, where it cannot wrap, is the test and the first sub-call's argument;
	// n - 1 is made from it before the test, so that it fills the branch's delay slot.
	std::int64_t rest = keep_value(n - 2);
	std::int64_t less = keep_value(rest + 1);
	if (rest < 0)
		return 1;
	// n - 1 and fib(n - 2) wait in the frame, a store and a load each, where a saved register
	// would cost its save and restore besides the moves.
	std::int32_t held = static_cast<std::int32_t>(less);
	keep_in_frame(held);
	std::int32_t first = call_fib(rest);
	keep_in_frame(first);
	std::int32_t second = call_fib(held);
	// The halves' sum wraps modulo 2^32 (addu) and comes back sign-extended.
	return static_cast<std::int32_t>(static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(second));
}

#else
#error "kelbo's MIPS kernel is written for o32 and n64"
#endif
