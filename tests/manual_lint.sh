#!/usr/bin/env bash
# Lints the manual page with mandoc, every level down to style. The one note allowed is the
# explicit operating system of .Os, which carries kelbo's version into the page's footer.
#
# usage: manual_lint.sh PAGE, with MANDOC naming mandoc when it is installed.
set -u
page=${1:?usage: manual_lint.sh PAGE}
[ -n "${MANDOC:-}" ] || { echo "SKIP: mandoc is not installed (Debian's mandoc)"; exit 77; }
# Notes about the machine's manual database name no page; only the page's own count.
notes=$("$MANDOC" -T lint -W style "$page" 2>&1 | grep -F "$page:" |
	grep -v 'STYLE: operating system explicitly specified: Os kelbo')
if [ -n "$notes" ]; then
	printf 'FAIL: mandoc -T lint on %s:\n%s\n' "$page" "$notes"
	exit 1
fi
echo "mandoc -T lint: $page is clean"
