# Cross-compiles for 32-bit little-endian MIPS Linux as Debian's mipsel port builds it (MIPS32R2,
# o32, hard float: the compiler's defaults) with Debian's cross toolchain (g++-mipsel-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(cross_triplet mipsel-linux-gnu)
set(cross_qemu qemu-mipsel-static)
# qemu's oldest model with an FPU: one without stops at the first floating-point instruction.
set(cross_qemu_cpus 24Kf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
