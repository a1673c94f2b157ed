# GCC keeps a frame pointer on 64-bit ARM by default; the kernel, which nothing unwinds, does
# without it: two instructions fewer on every inner call.
set(kelbo_kernel_options -fomit-frame-pointer)
