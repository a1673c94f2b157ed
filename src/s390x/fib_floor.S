# The kernel's call tree in the fewest instructions a call of it can have on 64-bit IBM Z,
# where an int travels and returns sign-extended to 64 bits: a leaf is the test, its branch,
# load 1, return, the test being the condition code of the 64-bit add that makes n - 2, the
# first sub-call's argument, already sign-extended. An inner call saves the two registers it
# keeps with the return address and the stack pointer in one store-multiple, into the save
# area that its caller provides, and gives its own sub-calls the 160 bytes of theirs, as the
# ABI requires of every frame: n - 1 is kept in one saved register across the first sub-call
# and fib(n - 2) in the other across the second; one load-multiple restores them all. It is
# the floor against which the shipped kernel is measured, and it starts on a cache line of
# its own, as the shipped kernel does, so that placement favours neither.

	.text
	.globl	fib_floor
	.type	fib_floor, @function
	.p2align 6
fib_floor:
	aghi	%r2, -2			# n - 2, compared with 0 as it is made
	jl	.Lleaf
	stmg	%r10, %r15, 80(%r15)
	aghi	%r15, -160
	aghik	%r10, %r2, 1		# n - 1, for the second sub-call
	brasl	%r14, fib_floor		# fib(n - 2)
	lgr	%r11, %r2		# fib(n - 2), kept across the second sub-call
	lgr	%r2, %r10
	brasl	%r14, fib_floor		# fib(n - 1)
	ar	%r2, %r11		# wraps modulo 2^32
	lgfr	%r2, %r2		# returned sign-extended
	lmg	%r10, %r15, 240(%r15)
	br	%r14
.Lleaf:
	lghi	%r2, 1
	br	%r14
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",@progbits
