#!/usr/bin/env bash
# Checks the Windows program's headers: a 32-bit console program, the stated stack
# reservation, and no DLL but the system's own, so that it runs with nothing beside it.
#
# usage: pe_headers.sh, with KELBO naming the program, OBJDUMP the target's objdump and
# STACK_RESERVE the reservation in bytes.
set -u
headers=$("${OBJDUMP:?}" -p "${KELBO:?}") || exit 1
fail() {
	echo "FAIL: $*"
	exit 1
}

grep -q 'file format pei-i386' <<<"$headers" || fail "not a PE32 program for Intel 80386"
grep -Eq '^Subsystem[[:space:]]+0+3[[:space:]]' <<<"$headers" || fail "not a console program"
reserve=$(awk '$1 == "SizeOfStackReserve" { print $2 }' <<<"$headers")
[ $((16#$reserve)) -eq "${STACK_RESERVE:?}" ] || fail "stack reserve 0x$reserve, want $STACK_RESERVE"

dlls=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
[ -n "$dlls" ] || fail "no DLL imports found"
while read -r dll; do
	case ${dll,,} in
	kernel32.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) echo "imports $dll" ;;
	*) fail "imports $dll, which is not the system's" ;;
	esac
done <<<"$dlls"
echo "PE32 console program, stack reserve $STACK_RESERVE bytes"
