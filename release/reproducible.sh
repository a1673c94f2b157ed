#!/usr/bin/env bash
# Builds the release packages of one commit twice and checks that they are the same bytes.
# The two builds differ in the folder (at two depths), the time, the umask, TZ and LC_ALL;
# SOURCE_DATE_EPOCH is left unset, so that both take the commit's time.
#
# usage: reproducible.sh [COMMIT], from inside the repository; COMMIT defaults to HEAD.
set -euo pipefail
commit=$(git rev-parse "${1:-HEAD}")
repository=$(git rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH

# build FOLDER UMASK TZ LC_ALL: the release packages of the commit, made in FOLDER.
build() {
	local folder=$1
	mkdir -p "$folder"
	git clone -q --no-checkout "$repository" "$folder"
	git -C "$folder" checkout -q "$commit"
	(
		cd "$folder"
		umask "$2"
		export TZ=$3 LC_ALL=$4
		cmake --workflow --preset release-linux
		cmake --workflow --preset release-linux-aarch64
		cmake --workflow --preset release-windows-x86
	) >"$work/log" 2>&1 || { cat "$work/log"; echo "FAIL: the build in $folder failed"; exit 1; }
}

build "$work/a" 022 UTC C
sleep 2
build "$work/one/two/three/b" 077 Pacific/Kiritimati C.UTF-8

cd "$work/a/dist"
packages=(*.deb *.tar.gz *.zip)
[ ${#packages[@]} -eq 5 ] || { echo "FAIL: packages ${packages[*]}"; exit 1; }
status=0
for package in "${packages[@]}"; do
	if cmp -s "$package" "$work/one/two/three/b/dist/$package" &&
		cmp -s "$package.sha256" "$work/one/two/three/b/dist/$package.sha256"; then
		echo "same bytes: $(cat "$package.sha256")"
	else
		echo "FAIL: $package differs between the two builds"
		status=1
	fi
done
exit $status
