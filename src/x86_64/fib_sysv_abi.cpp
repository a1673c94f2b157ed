// The shipped kernel's source built again, as fib_sysv_abi, under the System V convention
// that a function of a Windows program may take: the code of the x86-64 Linux kernel.
#define FIB_CALL __attribute__((sysv_abi))
#define fib fib_sysv_abi
#include "../x86/fib.cpp"
