# Cross-compiles for 32-bit little-endian MIPS Linux as Debian's mipsel port builds it (MIPS32R2,
# o32, the compiler's defaults) with Debian's cross toolchain (g++-mipsel-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(cross_triplet mipsel-linux-gnu)
set(cross_qemu qemu-mipsel-static)
set(KELBO_PACKAGE_PLATFORM linux-mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
