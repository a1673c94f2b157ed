#!/usr/bin/env bash
# Lints the manual page with mandoc, every level down to style. The one note allowed is the
# explicit operating system of .Os, which carries kelbo's version into the page's footer.
#
# usage: manual_lint.sh PAGE, with MANDOC naming mandoc when it is installed.
set -u
page=${1:?usage: manual_lint.sh PAGE}
[ -n "${MANDOC:-}" ] || { echo "SKIP: mandoc is not installed (Debian's mandoc)"; exit 77; }
# The lint judges the page, not the machine: notes about the machine's manual database name
# no page, and a reference to a manual that this machine lacks is no fault of the page.
notes=$("$MANDOC" -T lint -W style "$page" 2>&1 | grep -F "$page:" |
	grep -v -e 'STYLE: operating system explicitly specified: Os kelbo' \
		-e 'STYLE: referenced manual not found: Xr ')
if [ -n "$notes" ]; then
	printf 'FAIL: mandoc -T lint on %s:\n%s\n' "$page" "$notes"
	exit 1
fi
echo "mandoc -T lint: $page is clean"
