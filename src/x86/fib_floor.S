# The kernel's call tree in the fewest instructions a call of it can have on 32-bit x86, as far
# as is known, under the kernel's convention, regparm(1): the argument and the value share
# %eax. A leaf is subtract, branch, load 1, return; an inner call is 10. One subtraction makes
# n - 2, the first sub-call's argument, and its flags tell n < 2 (less than: SF != OF, with
# overflow taken in). One saved register holds n - 1 across the first sub-call, and one
# exchange hands n - 1 over as the second sub-call's argument and keeps fib(n - 2) in its place
# across it, where GCC moves the two through a third register. On the stack instead they would
# cost a load and a store more, or a memory exchange, which locks the bus. It calls nothing but
# itself and needs no stack alignment, so it keeps none. It is the floor against which the
# shipped kernel is measured, and it starts on a cache line of its own, as the shipped kernel
# does, so that placement favours neither. The same code serves Linux and Windows: a PE object
# names the C function with a leading underscore, and has no symbol types or sizes and no note
# on the stack.

#ifdef __ELF__
#define FIB_FLOOR fib_floor
#else
#define FIB_FLOOR _fib_floor
#endif

	.text
	.globl	FIB_FLOOR
#ifdef __ELF__
	.type	FIB_FLOOR, @function
#endif
	.p2align 6
FIB_FLOOR:
	subl	$2, %eax		# n - 2; less than 0 with overflow taken in: n < 2
	jl	.Lleaf
	pushl	%ebx
	leal	1(%eax), %ebx		# n - 1, for the second sub-call
	call	FIB_FLOOR		# fib(n - 2)
	xchgl	%eax, %ebx		# n - 1 handed over, fib(n - 2) kept across the second sub-call
	call	FIB_FLOOR		# fib(n - 1)
	addl	%ebx, %eax		# wraps modulo 2^32
	popl	%ebx
	ret
.Lleaf:
	movl	$1, %eax
	ret
#ifdef __ELF__
	.size	FIB_FLOOR, .-FIB_FLOOR

	.section	.note.GNU-stack,"",@progbits
#endif
