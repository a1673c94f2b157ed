# The kernel's call tree in the fewest instructions a call of it can have on x86-64, as far
# as is known: a leaf is subtract, branch, load 1, return; an inner call is 10. One
# subtraction makes n - 2, the first sub-call's argument, and its flags tell n < 2 (less
# than: SF != OF, with overflow taken in). The argument's register is not the result's, so
# every call returns n - 2 in %edi beside its value, a leaf for free: after the first
# sub-call %edi holds n - 4, and one add makes n - 1 of it. fib(n - 2) waits on the stack
# across the second sub-call, pushed and popped, so nothing callee-saved is used, and one
# increment gives %edi back as n - 2 for the caller. No compiler knows what value a callee
# leaves in a register it may clobber, so none can do this; the shipped kernel, which keeps one
# saved register, takes 11. It calls nothing but itself and needs no stack alignment, so it
# keeps none. It is the floor against which the shipped kernel is measured, and it starts
# on a cache line of its own, as the shipped kernel does, so that placement favours
# neither. In a Windows program it is the same code, called by the System V convention; a
# PE object has no symbol types or sizes and no note on the stack.

	.text
	.globl	fib_floor
#ifdef __ELF__
	.type	fib_floor, @function
#endif
	.p2align 6
fib_floor:
	subl	$2, %edi		# n - 2; less than 0 with overflow taken in: n < 2
	jl	.Lleaf
	call	fib_floor		# fib(n - 2), and n - 4 in %edi
	addl	$3, %edi		# n - 1
	pushq	%rax			# fib(n - 2), kept across the second sub-call
	call	fib_floor		# fib(n - 1), and n - 3 in %edi
	popq	%rcx
	addl	%ecx, %eax		# wraps modulo 2^32
	incl	%edi			# n - 2, as every call leaves it
	ret
.Lleaf:
	movl	$1, %eax
	ret
#ifdef __ELF__
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",@progbits
#endif
