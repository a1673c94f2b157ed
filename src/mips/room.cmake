# MIPS, Debian's mipsel (o32) and mips64el (n64): its own form of the kernel and the floor,
# each written for the ABI that the build compiles to.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^mips")
  kelbo_room(KERNEL fib.cpp FLOOR fib_floor.S)
endif()
