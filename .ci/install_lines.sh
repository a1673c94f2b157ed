#!/usr/bin/env bash
# Every line of the documents that installs Debian packages and runs a preset (or the
# release) installs exactly the packages that CMakePresets.json lists for it, with the
# architectures they need: the line that cmake/presets.cmake writes for the same command. A
# line for a normal user may put sudo before dpkg and apt-get.
#
# usage: install_lines.sh, from anywhere in the tree.
set -u
cd "$(dirname "$0")/.." || exit 1
passed=0 failed=0
while IFS=: read -r file number line; do
	as_root=${line//sudo /}
	# The packages end at the first &&, after the options; the command follows.
	command=${as_root#*--no-install-recommends }
	command=${command#* && }
	if ! expected=$(cmake -D QUERY=install-line -D "ARGUMENT=$command" -P cmake/presets.cmake 2>&1); then
		echo "FAIL: $file:$number: $expected"
		failed=$((failed + 1))
	elif [ "$as_root" == "$expected" ]; then
		passed=$((passed + 1))
	else
		echo "FAIL: $file:$number installs other packages than the presets list for it:"
		echo "  it says:  $as_root"
		echo "  presets:  $expected"
		failed=$((failed + 1))
	fi
done < <(grep -n -E '^(sudo )?(dpkg --add-architecture|apt-get update) .*apt-get install ' README.md CONTRIBUTING.md doc/*.md)
echo "install lines: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ "$passed" -gt 0 ]
