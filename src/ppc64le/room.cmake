# 64-bit POWER, little-endian (Debian's ppc64el, ELFv2): its own form of the kernel and the floor.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "ppc64le")
  kelbo_room(KERNEL fib.cpp FLOOR fib_floor.S)
endif()
