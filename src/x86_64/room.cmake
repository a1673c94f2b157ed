# The kernel's source under each convention a 64-bit Windows program can use, which the
# benchmark times beside it; the floor is called by the System V convention there too.
if(WIN32)
  add_library(kelbo_abi_forms STATIC EXCLUDE_FROM_ALL
    ${CMAKE_CURRENT_LIST_DIR}/fib_ms_abi.cpp ${CMAKE_CURRENT_LIST_DIR}/fib_sysv_abi.cpp)
  target_link_libraries(kelbo_abi_forms PRIVATE kelbo_core)
endif()
