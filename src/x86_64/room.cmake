# x86-64, Linux's and 64-bit Windows': the form of the kernel of both x86 rooms
# (src/x86/fib.cpp), and the floor, which a Windows program calls by the System V convention
# as it does the kernel. A -m32 build on an x86-64 machine keeps the machine's processor
# name, so the pointers tell it apart.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 8)
  kelbo_room(KERNEL ../x86/fib.cpp KERNEL_OPTIONS -fomit-frame-pointer FLOOR fib_floor.S)
  if(WIN32)
    # The kernel's source under each convention a 64-bit Windows program can use, which the
    # benchmark times beside it.
    add_library(kelbo_abi_forms STATIC EXCLUDE_FROM_ALL
      ${CMAKE_CURRENT_LIST_DIR}/fib_ms_abi.cpp ${CMAKE_CURRENT_LIST_DIR}/fib_sysv_abi.cpp)
    target_link_libraries(kelbo_abi_forms PRIVATE kelbo_core)
  endif()
endif()
