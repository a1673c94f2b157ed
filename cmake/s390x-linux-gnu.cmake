# Cross-compiles for 64-bit IBM Z Linux (big-endian) as Debian's s390x port builds it with
# Debian's cross toolchain (g++-s390x-linux-gnu).
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(cross_triplet s390x-linux-gnu)
set(cross_qemu qemu-s390x-static)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
