# Cross-compiles the 32-bit Windows console program with mingw-w64.
set(CMAKE_SYSTEM_PROCESSOR x86)
set(mingw_triplet i686-w64-mingw32)
set(KELBO_PACKAGE_PLATFORM win32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
