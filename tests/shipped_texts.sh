#!/usr/bin/env bash
# The texts that ship name only what ships with them: every path in the FILES section of the
# manual is a file of the package, and every link of a README leads to a file beside it in
# the package. A path that begins with / is the package's own (a Debian package's root).
#
# usage: shipped_texts.sh ROOT MANUAL [README...], with MANUAL and each README a path in ROOT,
#        the folder that the package unpacks into; MANUAL is roff, gzipped roff (.gz) or the
#        plain rendering of it (.txt).
#    or: shipped_texts.sh --installed BUILD MANUAL [README...], with CMAKE naming cmake: ROOT
#        is a folder that BUILD's program component is first installed into.
set -u
if [ "${1:-}" == --installed ]; then
	build=${2:?usage: shipped_texts.sh --installed BUILD MANUAL [README...]}
	shift 2
	root=$(mktemp -d) || exit 1
	trap 'rm -rf "$root"' EXIT
	"${CMAKE:?CMAKE names cmake}" --install "$build" --component program --prefix "$root" >/dev/null ||
		{ echo "FAIL: cmake --install $build --component program"; exit 1; }
	# No list of the installed files left behind in the build folder.
	rm -f "$build/install_manifest_program.txt"
else
	root=${1:?usage: shipped_texts.sh ROOT MANUAL [README...]}
	shift
fi
manual=${1:?usage: shipped_texts.sh ROOT MANUAL [README...]}
shift
failed=0

# The tags of the FILES section: .It Pa lines in roff; in the rendering, the lines that hold
# one word at the section's indent of five spaces, with the item's text indented below them.
case $manual in
*.gz) paths=$(gzip -dc "$root/$manual" | awk '/^\.Sh / { f = $2 == "FILES" } f && /^\.It Pa / { print $3 }') ;;
*.txt) paths=$(tr -d '\r' <"$root/$manual" | awk '/^[^ ]/ { f = $0 == "FILES"; tag = ""; next }
	f && tag != "" && /^      / { print tag } { tag = f && /^     [^ ]+ *$/ ? $1 : "" }') ;;
*) paths=$(awk '/^\.Sh / { f = $2 == "FILES" } f && /^\.It Pa / { print $3 }' "$root/$manual") ;;
esac
[ -n "$paths" ] || { echo "FAIL: $manual names no file in its FILES section"; failed=1; }
for path in $paths; do
	if [ -f "$root/${path#/}" ]; then
		echo "ok: $manual names $path, which the package holds"
	else
		echo "FAIL: $manual names $path, which the package does not hold"
		failed=1
	fi
done

# A README's links, outside code: inline ones and reference definitions, less their titles
# and fragments; a link to a page elsewhere (a scheme such as https:) or within itself is fine.
for readme in "$@"; do
	folder=$(dirname "$root/$readme")
	links=$(awk '/^ *```/ { code = !code; next } !code {
			gsub(/`[^`]*`/, "")
			if (match($0, /^ *\[[^]]+\]: */)) print substr($0, RLENGTH + 1)
			while (match($0, /\]\([^)]*\)/)) { print substr($0, RSTART + 2, RLENGTH - 3); $0 = substr($0, RSTART + RLENGTH) }
		}' "$root/$readme" | sed -e 's/ .*//' -e 's/#.*//' | grep -v -E '^$|^[a-z]+:')
	for link in $links; do
		target=$(realpath -m "$folder/$link")
		if [[ $target == "$(realpath "$root")"/* ]] && [ -e "$target" ]; then
			echo "ok: $readme links $link, which the package holds"
		else
			echo "FAIL: $readme links $link, which the package does not hold"
			failed=1
		fi
	done
	[ -n "$links" ] || echo "ok: $readme links no file"
done
exit $failed
