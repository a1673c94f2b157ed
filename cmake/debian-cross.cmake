# What every toolchain file of a Debian cross compiler for Linux shares, included once it has
# set cross_triplet (the compilers' prefix, aarch64-linux-gnu), cross_qemu (the statically
# linked qemu-user of its architecture), CMAKE_SYSTEM_PROCESSOR, KELBO_PACKAGE_PLATFORM only
# where release/packaging.cmake's default will not do, and, if qemu's default processor will
# not do, cross_qemu_cpus: the tests' processor, then any more that the release's check runs
# the packages on as well. The tests run the programs under qemu-user (qemu-user-static), with
# the cross libraries as the guest's system.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet} /usr/lib/${cross_triplet}/cmake)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# The statically linked qemu: a preloaded library in the environment is the guest's alone.
# The guest's loader is the cross package's, and its libraries are taken from beside it: the
# loader would otherwise take the C library of the multiarch libc6:ARCH where that is
# installed, another build of glibc, which can crash every program at start (ppc64el's does).
set(cross_guest -L /usr/${cross_triplet} -E LD_LIBRARY_PATH=/usr/${cross_triplet}/lib)
set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_qemu} ${cross_guest})
if(cross_qemu_cpus)
  set(KELBO_CHECK_EMULATORS "")
  list(JOIN cross_guest " " guest)
  foreach(cpu IN LISTS cross_qemu_cpus)
    list(APPEND KELBO_CHECK_EMULATORS "${cross_qemu} -cpu ${cpu} ${guest}")
  endforeach()
  list(GET cross_qemu_cpus 0 cpu)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${cross_qemu} -cpu ${cpu} ${cross_guest})
endif()
