# GCC's 32-bit ARM has no stack-clash protection of its own: -fstack-clash-protection makes
# it probe the page beneath every frame, three instructions on every inner call, and no
# attribute turns that off. The kernel's frame of 16 bytes cannot step over a guard page.
set(kelbo_kernel_options -fno-stack-clash-protection)
