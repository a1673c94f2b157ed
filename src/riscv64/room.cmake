# 64-bit RISC-V (Debian's riscv64, RV64GC): its own form of the kernel and the floor.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "riscv64")
  kelbo_room(KERNEL fib.cpp FLOOR fib_floor.S)
endif()
