# The form of the kernel of both x86 rooms, src/x86/fib.cpp, without a frame pointer, which
# nothing unwinds. The floor is called by the System V convention on 64-bit Windows too, as
# the kernel is; the kernel's source under each convention a 64-bit Windows program can use
# is a library of its own, which the benchmark times beside it.
set(kelbo_kernel_source ${PROJECT_SOURCE_DIR}/src/x86/fib.cpp)
set(kelbo_kernel_options -fomit-frame-pointer)
if(WIN32)
  add_library(kelbo_abi_forms STATIC EXCLUDE_FROM_ALL
    ${CMAKE_CURRENT_LIST_DIR}/fib_ms_abi.cpp ${CMAKE_CURRENT_LIST_DIR}/fib_sysv_abi.cpp)
  target_link_libraries(kelbo_abi_forms PRIVATE kelbo_core)
endif()
# Both forms of the kernel, for the benchmark to time side by side.
include(${PROJECT_SOURCE_DIR}/src/x86/forms.cmake)
