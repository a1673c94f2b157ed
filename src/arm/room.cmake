# 32-bit ARM, Debian's armhf (ARMv7, Thumb-2) and armel (ARMv5TE, A32): its own form of the
# kernel, and the floor, which is written for the instruction set the build compiles to.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND NOT CMAKE_SYSTEM_PROCESSOR STREQUAL "arm64")
  kelbo_room(KERNEL fib.cpp FLOOR fib_floor.S)
endif()
