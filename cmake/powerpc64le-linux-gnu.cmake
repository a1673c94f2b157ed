# Cross-compiles for 64-bit little-endian POWER Linux as Debian's ppc64el port builds it
# (POWER8, ELFv2) with Debian's cross toolchain (g++-powerpc64le-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(cross_triplet powerpc64le-linux-gnu)
set(cross_qemu qemu-ppc64le-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
