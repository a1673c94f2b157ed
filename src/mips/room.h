// MIPS, o32 (Debian's mipsel) and n64 (mips64el). The stack that one level of the recursion
// takes, as GCC lays out the frame of the room's form of the kernel (fib.cpp): the two words
// in which n - 1 and fib(n - 2) wait, $ra, and a slot that GCC keeps for $gp but never uses,
// each part rounded to the stack's alignment; on o32 the callee's 16-byte argument area too.
// Under -fstack-protector-strong, as the release and Debian build the other functions, GCC
// lays the o32 frame out without the $gp slot, in 32 bytes; the bound keeps the larger figure.
#if _MIPS_SIM == _ABIO32
constexpr std::size_t fib_frame_bytes = 40;
#else
constexpr std::size_t fib_frame_bytes = 32;
#endif
// Under ulimit -s 64 with an empty environment the bound K is 804 on o32 and 1005 on n64
// (doc/stack-bound.md).
