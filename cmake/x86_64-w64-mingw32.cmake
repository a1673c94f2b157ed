# Cross-compiles the 64-bit Windows console program with mingw-w64; its tests run under wine
# in a 64-bit prefix.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(mingw_triplet x86_64-w64-mingw32)
set(KELBO_PACKAGE_PLATFORM win64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
