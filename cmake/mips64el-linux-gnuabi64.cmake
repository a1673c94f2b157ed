# Cross-compiles for 64-bit little-endian MIPS Linux as Debian's mips64el port builds it
# (MIPS64R2, n64, hard float: the compiler's defaults) with Debian's cross toolchain
# (g++-mips64el-linux-gnuabi64).
set(CMAKE_SYSTEM_PROCESSOR mips64el)
set(cross_triplet mips64el-linux-gnuabi64)
set(cross_qemu qemu-mips64el-static)
# qemu's oldest model with an FPU: one without stops at the first floating-point instruction.
set(cross_qemu_cpus 5KEf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
