# Cross-compiles for 32-bit ARM Linux as Debian's armel port builds it (ARMv5TE, soft float,
# A32) with Debian's cross toolchain (g++-arm-linux-gnueabi): a program for every 32-bit ARM
# Linux from ARMv5 on, the Raspberry Pi 1 and Zero's ARMv6 included. Its tests run on that
# ARM1176, and the release's check runs the packages on an ARMv5 ARM926 too.
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(cross_triplet arm-linux-gnueabi)
set(cross_qemu qemu-arm-static)
set(cross_qemu_cpus arm1176 arm926)
# The tarball is named after Debian's port, which names the ABI besides the processor.
set(KELBO_PACKAGE_PLATFORM linux-armel)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
