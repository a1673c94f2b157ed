# 32-bit x86, Linux's and Windows': the form of the kernel of both x86 rooms under its own
# convention (room.h), and the floor. A -m32 build on an x86-64 machine keeps the machine's
# processor name, so the pointers tell it apart. The kernel calls nothing but itself and
# needs no aligned stack, so it keeps the stack at 4 bytes, where the 16 that the System V
# ABI asks at a call cost every inner call two instructions and 8 bytes of frame.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86|x86_64|AMD64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  kelbo_room(KERNEL fib.cpp KERNEL_OPTIONS -mpreferred-stack-boundary=2 FLOOR fib_floor.S)
endif()
