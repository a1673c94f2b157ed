# 32-bit x86, Linux's and Windows': the kernel calls nothing but itself and needs no aligned
# stack, so it keeps the stack at 4 bytes, where the 16 that the System V ABI asks at a call
# cost every inner call two instructions and 8 bytes of frame.
set(kelbo_kernel_options -mpreferred-stack-boundary=2)
# Both forms of the kernel, for the benchmark to time side by side.
include(${CMAKE_CURRENT_LIST_DIR}/forms.cmake)
