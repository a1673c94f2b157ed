# The kernel's call tree in the fewest instructions a call of it can have on x86-64: a leaf
# is compare, branch, load 1, return; an inner call keeps one register, which holds n - 1
# across the first sub-call and fib(n - 2) across the second. It calls nothing but itself
# and needs no stack alignment, so it keeps none. No compiler can beat it without dropping
# calls: it is the floor against which the shipped kernel is measured. It starts on a
# cache line of its own, as the shipped kernel does, so that placement favours neither.
# In a Windows program it is the same code, called by the System V convention; a PE object
# has no symbol types or sizes and no note on the stack.

	.text
	.globl	fib_floor
#ifdef __ELF__
	.type	fib_floor, @function
#endif
	.p2align 6
fib_floor:
	cmpl	$1, %edi
	jle	.Lleaf
	pushq	%rbx
	leal	-1(%rdi), %ebx		# n - 1, for the second sub-call
	subl	$2, %edi
	call	fib_floor		# fib(n - 2)
	movl	%ebx, %edi
	movl	%eax, %ebx		# fib(n - 2), kept across the second sub-call
	call	fib_floor		# fib(n - 1)
	addl	%ebx, %eax		# wraps modulo 2^32
	popq	%rbx
	ret
.Lleaf:
	movl	$1, %eax
	ret
#ifdef __ELF__
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",@progbits
#endif
