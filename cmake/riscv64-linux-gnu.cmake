# Cross-compiles for 64-bit RISC-V Linux (RV64GC, as Debian's riscv64 port builds it) with
# Debian's cross toolchain (g++-riscv64-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(cross_triplet riscv64-linux-gnu)
set(cross_qemu qemu-riscv64-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
