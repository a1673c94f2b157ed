# The kernel's call tree in the fewest instructions a call of it can have on 64-bit RISC-V:
# the test is made on n - 2, the first sub-call's argument, computed in 64 bits so that no
# n wraps (the argument arrives sign-extended and n - 2 of an n from 2 up is a valid int
# again). A leaf is that subtraction, branch, load 1, return. An inner call saves nothing
# callee-saved: n - 2 waits across the first sub-call in the frame beside the return address,
# and fib(n - 2) in the same slot across the second. It is the floor against which the
# shipped kernel is measured, and it starts on a cache line of its own, as the shipped
# kernel does, so that placement favours neither.

	.text
	.globl	fib_floor
	.type	fib_floor, @function
	.p2align 6
fib_floor:
	addi	a0, a0, -2
	bltz	a0, .Lleaf		# n < 2
	addi	sp, sp, -16
	sd	ra, 8(sp)
	sd	a0, 0(sp)		# n - 2, for the second sub-call
	call	fib_floor		# fib(n - 2)
	ld	a1, 0(sp)
	sd	a0, 0(sp)		# fib(n - 2), kept across the second sub-call
	addiw	a0, a1, 1
	call	fib_floor		# fib(n - 1)
	ld	a1, 0(sp)
	ld	ra, 8(sp)
	addw	a0, a0, a1		# wraps modulo 2^32
	addi	sp, sp, 16
	ret
.Lleaf:
	li	a0, 1
	ret
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",@progbits
