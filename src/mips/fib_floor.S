# The kernel's call tree in the fewest instructions a call of it can have on MIPS, counting
# every delay slot, under o32 (Debian's mipsel) or n64 (mips64el), with each slot filled. The
# recursion calls itself by bal, PC-relative, with neither $t9 nor $gp. A leaf is the test,
# its branch with a slot that does the inner call's work, and the return with the 1 loaded in
# its slot. An inner call saves nothing callee-saved: n - 1 waits across the first sub-call in
# the frame beside $ra, and fib(n - 2) in the same word across the second. On o32 the test is
# a comparison apart, since n - 2 wraps in 32 bits, and the frame keeps the 16-byte argument
# area that o32 has every caller leave; on n64 n - 2 is made in 64 bits, where it cannot wrap,
# and is the test. The sum is made by addu, which wraps where add would trap. It is the floor
# against which the shipped kernel is measured, and it starts on a cache line of its own, as
# the shipped kernel does, so that placement favours neither.

	.text
	.globl	fib_floor
	.type	fib_floor, @function
	.p2align 6
	.set	noreorder
	.set	nomacro
fib_floor:
#if _MIPS_SIM == _ABIO32
	slti	$t0, $a0, 2
	bnez	$t0, .Lleaf		# n < 2
	addiu	$a0, $a0, -2		# n - 2
	addiu	$sp, $sp, -24		# the argument area, a word, $ra
	sw	$ra, 20($sp)
	addiu	$t0, $a0, 1		# n - 1, for the second sub-call
	bal	fib_floor		# fib(n - 2)
	sw	$t0, 16($sp)
	lw	$a0, 16($sp)
	bal	fib_floor		# fib(n - 1)
	sw	$v0, 16($sp)		# fib(n - 2), kept across the second sub-call
	lw	$t0, 16($sp)
	lw	$ra, 20($sp)
	addu	$v0, $v0, $t0		# wraps modulo 2^32
	jr	$ra
	addiu	$sp, $sp, 24
#elif _MIPS_SIM == _ABI64
	daddiu	$a0, $a0, -2		# n - 2, below 0 when n < 2
	bltz	$a0, .Lleaf
	daddiu	$t0, $a0, 1		# n - 1, for the second sub-call
	daddiu	$sp, $sp, -16		# a word, $ra
	sd	$ra, 8($sp)
	bal	fib_floor		# fib(n - 2)
	sw	$t0, 0($sp)
	lw	$a0, 0($sp)
	bal	fib_floor		# fib(n - 1)
	sw	$v0, 0($sp)		# fib(n - 2), kept across the second sub-call
	lw	$t0, 0($sp)
	ld	$ra, 8($sp)
	addu	$v0, $v0, $t0		# wraps modulo 2^32, sign-extended
	jr	$ra
	daddiu	$sp, $sp, 16
#else
#error "kelbo's MIPS floor is written for o32 and n64"
#endif
.Lleaf:
	jr	$ra
	li	$v0, 1
	.set	macro
	.set	reorder
	.size	fib_floor, .-fib_floor

	.section	.note.GNU-stack,"",@progbits
