#!/usr/bin/env bash
# Checks the Windows program's version resource as Windows reads it, through the version
# reader run under KELBO_EMULATOR.
#
# usage: version_resource.sh, with KELBO naming the program, KELBO_VERSION_READER the reader
# and KELBO_VERSION the version, as 1.0.0.
set -u
read -r -a emulator <<<"${KELBO_EMULATOR:-}"
version=${KELBO_VERSION:?}
got=$("${emulator[@]}" "${KELBO_VERSION_READER:?}" "${KELBO:?}" | tr -d '\r') || { echo "FAIL: no version read"; exit 1; }
want="fixed FileVersion $version.0
fixed ProductVersion $version.0
CompanyName: the kelbo authors
FileDescription: Recursive Fibonacci micro-benchmark
FileVersion: $version.0
InternalName: kelbo
LegalCopyright: Copyright (c) 2026 the kelbo authors. MIT License.
OriginalFilename: kelbo.exe
ProductName: kelbo
ProductVersion: $version.0"
if [ "$got" != "$want" ]; then
	printf 'FAIL: the version resource reads\n%s\nwant\n%s\n' "$got" "$want"
	exit 1
fi
printf '%s\n' "$got"
