#!/usr/bin/env bash
# Makes the release of one commit twice with release/build.sh and checks that every file of
# it is the same bytes. The two builds differ in the folder (at two depths), the time, the
# umask, TZ and LC_ALL; SOURCE_DATE_EPOCH is left unset, so that both take the commit's time.
# Each is made --untested, without the suite, which ships nothing: where the first is the
# tested release that CI or release/build.sh made, the same bytes prove as well that the
# suite leaves the packages alone.
#
# usage: reproducible.sh [--make FOLDER | --with FOLDER] [COMMIT], from inside the repository;
# COMMIT defaults to HEAD. Where the checkout's dist/ already holds the release of COMMIT, as
# release/build.sh left it there (CI's release stage), that release is the first of the two,
# and only the second is made. --make only makes the second, in FOLDER, and --with compares
# the first with the one made there: CI makes the second while the targets' stages run.
set -euo pipefail
second=""
case ${1:-} in
--make | --with)
	option=$1 second=${2:?usage: reproducible.sh [--make FOLDER | --with FOLDER] [COMMIT]}
	shift 2
	;;
esac
commit=$(git rev-parse "${1:-HEAD}")
repository=$(git rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset SOURCE_DATE_EPOCH

# build FOLDER UMASK TZ LC_ALL: the release of the commit, made in FOLDER. Its log is kept
# aside; release/build.sh's own lines, which say each target's start and end, are shown as
# they come, marked as CI's step (.ci/stage.sh).
build() {
	local folder=$1
	mkdir -p "$folder"
	git clone -q --no-checkout "$repository" "$folder"
	git -C "$folder" checkout -q "$commit"
	(
		cd "$folder"
		umask "$2"
		export TZ=$3 LC_ALL=$4
		bash release/build.sh --untested
	) 2>&1 | tee "$work/log" | sed -u -n 's|^release/build\.sh: |== step: release/build.sh: |p' ||
		{ cat "$work/log"; echo "FAIL: the build in $folder failed"; exit 1; }
}

a=$work/a b=${second:-$work/one/two/three/b}
if [ "${option:-}" == --make ]; then
	rm -rf "$b"
	build "$b" 077 Pacific/Kiritimati C.UTF-8
	echo "the second release is in $b/dist"
	exit 0
fi
if grep -qsx "Source-Commit: $commit" "$repository"/dist/*.buildinfo; then
	a=$repository
	echo "the first release is the one in $a/dist, of $commit"
else
	build "$a" 022 UTC C
fi
if [ "${option:-}" == --with ]; then
	grep -qsx "Source-Commit: $commit" "$b"/dist/*.buildinfo ||
		{ echo "FAIL: $b/dist holds no release of $commit: make it with --make $b"; exit 1; }
else
	sleep 2
	build "$b" 077 Pacific/Kiritimati C.UTF-8
fi

status=0
# Every package that a release build names is in the release.
for facts in "$a"/build/*/release.env; do
	for package in $(. "$facts" && echo "$KELBO_PACKAGES"); do
		[ -f "$a/dist/$package" ] || { echo "FAIL: $package is not in dist/"; status=1; }
	done
done
# The same files, each the same bytes.
files=$(cd "$a/dist" && ls | LC_ALL=C sort)
[ "$files" == "$(cd "$b/dist" && ls | LC_ALL=C sort)" ] ||
	{ echo "FAIL: the two releases hold other files"; status=1; }
for file in $files; do
	if cmp -s "$a/dist/$file" "$b/dist/$file"; then
		echo "same bytes: $(cd "$a/dist" && sha256sum "$file")"
	else
		echo "FAIL: $file differs between the two builds"
		status=1
	fi
done
exit $status
