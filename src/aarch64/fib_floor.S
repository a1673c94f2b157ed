// The kernel's call tree in the fewest instructions a call of it can have on 64-bit ARM: a
// leaf is compare, branch, load 1, return; an inner call saves one register with the link
// register, and that one register holds n - 1 in its low half across the first sub-call and
// fib(n - 2) in its high half across the second, since the argument and the result share
// w0. It is the floor against which the shipped kernel is measured, and it starts on a
// cache line of its own, as the shipped kernel does, so that placement favours neither.

	.text
	.globl	fib_floor
	.type	fib_floor, %function
	.p2align 6
fib_floor:
	cmp	w0, #1
	b.le	.Lleaf
	stp	x19, x30, [sp, #-16]!
	sub	w19, w0, #1			// n - 1, for the second sub-call
	sub	w0, w0, #2
	bl	fib_floor			// fib(n - 2)
	orr	x19, x19, x0, lsl #32		// fib(n - 2) beside n - 1
	mov	w0, w19
	bl	fib_floor			// fib(n - 1)
	add	x0, x0, x19, lsr #32		// the low half wraps modulo 2^32
	ldp	x19, x30, [sp], #16
	ret
.Lleaf:
	mov	w0, #1
	ret
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",%progbits
