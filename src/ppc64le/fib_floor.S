# The kernel's call tree in the fewest instructions a call of it can have on 64-bit POWER
# (little-endian, ELFv2), where an int travels and returns sign-extended to 64 bits: a leaf
# is the test, its branch, load 1, return, the test made by a recording add on n - 2 itself,
# which is the first sub-call's argument. An inner call keeps nothing in a callee-saved
# register, whose save and restore would cost two more: n - 1 waits in the frame across the
# first sub-call and fib(n - 2) across the second, so that each value costs one store and
# one load. The 48-byte frame is the ABI's 32-byte header with those two doublewords. It
# needs no TOC, so its global entry point is its local one. It is the floor against which
# the shipped kernel is measured, and it starts on a cache line of its own, as the shipped
# kernel does, so that placement favours neither.

	.abiversion 2
	.text
	.globl	fib_floor
	.type	fib_floor, @function
	.p2align 6
fib_floor:
	addic.	3, 3, -2		# n - 2, compared with 0 as it is made
	blt	0, .Lleaf
	mflr	0
	std	0, 16(1)
	stdu	1, -48(1)
	addi	4, 3, 1			# n - 1, for the second sub-call
	std	4, 32(1)
	bl	fib_floor		# fib(n - 2)
	std	3, 40(1)		# fib(n - 2), kept across the second sub-call
	ld	3, 32(1)
	bl	fib_floor		# fib(n - 1)
	ld	4, 40(1)
	add	3, 3, 4
	extsw	3, 3			# the sum wraps modulo 2^32, returned sign-extended
	addi	1, 1, 48
	ld	0, 16(1)
	mtlr	0
	blr
.Lleaf:
	li	3, 1
	blr
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",@progbits
