# Cross-compiles for 32-bit ARM Linux as Debian's armhf port builds it (ARMv7, hard float,
# Thumb-2 by default) with Debian's cross toolchain (g++-arm-linux-gnueabihf).
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(cross_triplet arm-linux-gnueabihf)
set(cross_qemu qemu-arm-static)
# The tarball is named after Debian's port, which names the ABI besides the processor.
set(KELBO_PACKAGE_PLATFORM linux-armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
