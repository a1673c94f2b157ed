#!/usr/bin/env bash
# Checks the Windows program's headers: a console program of the build's PE format, the
# stated stack reservation, and no DLL but KERNEL32 and msvcrt, which every Windows has, so
# that it runs with nothing beside it.
#
# usage: pe_headers.sh, with KELBO naming the program, OBJDUMP the target's objdump,
# PE_FORMAT objdump's name of the format (pei-i386, pei-x86-64), PE_MAGIC the optional
# header's kind (PE32, PE32+) and STACK_RESERVE the reservation in bytes.
set -u
headers=$("${OBJDUMP:?}" -p "${KELBO:?}") || exit 1
fail() {
	echo "FAIL: $*"
	exit 1
}

grep -q "file format ${PE_FORMAT:?}\$" <<<"$headers" || fail "not of the format $PE_FORMAT"
magic=$(awk '$1 == "Magic" { print $3 }' <<<"$headers")
[ "$magic" == "(${PE_MAGIC:?})" ] || fail "the optional header is $magic, want ($PE_MAGIC)"
grep -Eq '^Subsystem[[:space:]]+0+3[[:space:]]' <<<"$headers" || fail "not a console program"
reserve=$(awk '$1 == "SizeOfStackReserve" { print $2 }' <<<"$headers")
[ $((16#$reserve)) -eq "${STACK_RESERVE:?}" ] || fail "stack reserve 0x$reserve, want $STACK_RESERVE"

dlls=$(awk '/DLL Name:/ { print $3 }' <<<"$headers")
[ -n "$dlls" ] || fail "no DLL imports found"
while read -r dll; do
	case ${dll,,} in
	kernel32.dll | msvcrt.dll) echo "imports $dll" ;;
	*) fail "imports $dll, which is not the system's" ;;
	esac
done <<<"$dlls"
echo "$PE_MAGIC ($PE_FORMAT) console program, stack reserve $STACK_RESERVE bytes"
