# The kernel's file has no debug information: the labels that GCC's -g writes between its
# instructions stop the assembler from moving one into a call's or a branch's delay slot, a
# nop more in the leaf and three in an inner call on n64, one in an inner call on o32.
set(kelbo_kernel_options -g0)
