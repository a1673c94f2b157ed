# 64-bit IBM Z, big-endian (Debian's s390x): its own form of the kernel and the floor.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "s390x")
  kelbo_room(KERNEL fib.cpp FLOOR fib_floor.S)
endif()
