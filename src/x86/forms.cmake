# Both forms of the kernel's source (fib.cpp), each under a name of its own and with the
# kernel's options, for the benchmark, which times them beside the kernel; fib.cpp says which
# ships and why.
add_library(kelbo_x86_forms STATIC EXCLUDE_FROM_ALL
  ${CMAKE_CURRENT_LIST_DIR}/fib_subtract.cpp ${CMAKE_CURRENT_LIST_DIR}/fib_compare.cpp)
target_compile_options(kelbo_x86_forms PRIVATE ${kelbo_kernel_options})
target_compile_definitions(kelbo_x86_forms INTERFACE KELBO_HAS_X86_FORMS)
target_link_libraries(kelbo_x86_forms PRIVATE kelbo_core)
