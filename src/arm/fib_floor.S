@ The kernel's call tree in the fewest instructions a call of it can have on 32-bit ARM, in
@ the instruction set the build compiles to: A32 where it is ARMv5 or ARMv6 (Debian's
@ armel), Thumb-2 where it is ARMv7 (Debian's armhf). One subtraction makes n - 2, the first
@ sub-call's argument, and its flags tell n < 2 with no n wrapping. In A32 a leaf is that
@ subtraction, a conditional load of 1 and a conditional return, which every inner call
@ passes over; in Thumb-2 an IT block would cost an instruction of its own, so a branch
@ leads to the leaf. An inner call saves two registers with the link register, one holding
@ n - 1 across the first sub-call and the other fib(n - 2) across the second, so that
@ neither value has to be swapped through a third. A fourth register is pushed with them,
@ at no cost in instructions, to keep the stack aligned to 8 bytes as the shipped kernel
@ does. It is the floor against which the shipped kernel is measured, and it starts on a
@ cache line of its own, as the shipped kernel does, so that placement favours neither.

	.syntax	unified
#if defined(__thumb2__)
	.thumb
#else
	.arm
#endif
	.text
	.globl	fib_floor
	.type	fib_floor, %function
	.p2align 6
#if defined(__thumb2__)
	.thumb_func
#endif
fib_floor:
	subs	r0, r0, #2		@ n - 2; less than 0 with overflow taken in: n < 2
#if defined(__thumb2__)
	blt	.Lleaf
#else
	movlt	r0, #1
	bxlt	lr
#endif
	push	{r3, r4, r5, lr}
	adds	r5, r0, #1		@ n - 1, for the second sub-call
	bl	fib_floor		@ fib(n - 2)
	mov	r4, r0			@ fib(n - 2), kept across the second sub-call
	mov	r0, r5
	bl	fib_floor		@ fib(n - 1)
	add	r0, r0, r4		@ wraps modulo 2^32
	pop	{r3, r4, r5, pc}
#if defined(__thumb2__)
.Lleaf:
	movs	r0, #1
	bx	lr
#endif
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",%progbits
