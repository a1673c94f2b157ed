# 32-bit ARM (Debian's armhf: ARMv7, Thumb-2): its own form of the kernel and the floor.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "arm64")
  kelbo_room(KERNEL fib.cpp FLOOR fib_floor.S)
endif()
