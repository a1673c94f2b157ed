# 64-bit ARM: its own form of the kernel and the floor. GCC keeps a frame pointer there by
# default; the kernel, which nothing unwinds, does without it: two instructions fewer on
# every inner call.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
  kelbo_room(KERNEL fib.cpp KERNEL_OPTIONS -fomit-frame-pointer FLOOR fib_floor.S)
endif()
