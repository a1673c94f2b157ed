# 32-bit x86, Linux's and Windows': the generic kernel under its own convention (room.h),
# and no floor. A -m32 build on an x86-64 machine keeps the machine's processor name, so
# the pointers tell it apart.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86|i[3-6]86|x86_64|AMD64)$" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  kelbo_room()
endif()
