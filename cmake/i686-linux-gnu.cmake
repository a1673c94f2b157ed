# Builds 32-bit x86 Linux code with the native compilers (Debian's g++-multilib). The
# programs still run here, so this is not a cross build: the whole native suite runs.
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# The code is i686's, as g++ -m32 makes it here and as Debian's i386 C library is built: it
# needs a Pentium Pro or later, and stops on a Pentium with an illegal instruction (cmov).
# The release's check runs the packages here, then on qemu's oldest i686, the Pentium II.
set(KELBO_CHECK_EMULATORS "" "qemu-i386-static -cpu pentium2")
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_ASM_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
# The tarball is named after the processor the code is for, not the build machine's.
set(KELBO_PACKAGE_PLATFORM linux-i686)
