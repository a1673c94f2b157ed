@ The kernel's call tree in the fewest instructions a call of it can have on 32-bit ARM
@ (ARMv7, Thumb-2, as Debian's armhf builds): a leaf is compare, branch, load 1, return; an
@ inner call saves two registers with the link register, one holding n - 1 across the first
@ sub-call and the other fib(n - 2) across the second, so that neither value has to be
@ swapped through a third. A fourth register is pushed with them, at no cost in
@ instructions, to keep the stack aligned to 8 bytes as the shipped kernel does. It is the
@ floor against which the shipped kernel is measured, and it starts on a cache line of its
@ own, as the shipped kernel does, so that placement favours neither.

	.syntax	unified
	.thumb
	.text
	.globl	fib_floor
	.type	fib_floor, %function
	.p2align 6
	.thumb_func
fib_floor:
	cmp	r0, #1
	ble	.Lleaf
	push	{r3, r4, r5, lr}
	subs	r5, r0, #1		@ n - 1, for the second sub-call
	subs	r0, r0, #2
	bl	fib_floor		@ fib(n - 2)
	mov	r4, r0			@ fib(n - 2), kept across the second sub-call
	mov	r0, r5
	bl	fib_floor		@ fib(n - 1)
	add	r0, r0, r4		@ wraps modulo 2^32
	pop	{r3, r4, r5, pc}
.Lleaf:
	movs	r0, #1
	bx	lr
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",%progbits
