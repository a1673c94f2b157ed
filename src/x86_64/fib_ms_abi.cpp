// The shipped kernel's source built again, as fib_ms_abi, under the Windows x64 convention,
// where every call reserves 32 bytes of home space for its callee, 40 with the register it
// saves.
#define FIB_CALL __attribute__((ms_abi))
#define fib fib_ms_abi
#include "../x86/fib.cpp"
