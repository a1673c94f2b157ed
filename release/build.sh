#!/usr/bin/env bash
# Makes the whole release of the checked-out commit into dist/: each target's workflow
# (CMakePresets.json's targets, which cmake/presets.cmake reads) configures its one build,
# builds the program, its test helpers and the suite, runs the suite, packages the very
# objects it ran on and runs the package checks on the packages; then the source tarball, the
# build record (.buildinfo) and one SHA256SUMS over them all.
# The version, the commit, its time and the package names come from the release.env that
# CMake writes into each target's build; the record names the Debian package, version and
# checksum of every tool, header and library that went into the bytes.
#
# usage: build.sh [--untested | --built], in a git checkout whose tracked files are committed.
#   --untested  runs each workflow's steps but its tests, and builds no suite: the packages'
#               bytes, which the suite does not touch, for a second build of a release that
#               is already tested (release/reproducible.sh, which compares the two)
#   --built     runs no step: it collects the release from the builds that each target's
#               workflow left, of this commit (CI runs the workflows as stages of their own)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"

die() { echo "release/build.sh: $*" >&2; exit 1; }
mode=${1:-}
[[ $mode =~ ^(|--untested|--built)$ ]] || die "usage: build.sh [--untested | --built]"

# What the presets say, by cmake -P: the one tool every build needs reads them.
command -v cmake >/dev/null || die "missing: cmake (cmake), which reads the targets from CMakePresets.json"
presets() { cmake -D QUERY="$1" ${2:+-D "ARGUMENT=$2"} -P "$root/cmake/presets.cmake"; }
builds=($(presets targets)) || die "cannot read the targets from CMakePresets.json"

# CPack writes the owner of every file into the archives (CPACK_ARCHIVE_UID comes with CMake
# 4.3): a normal user's packages are made under fakeroot, so that every entry is 0:0 as root's.
fakeroot=()
if [ "$(id -u)" -ne 0 ]; then
	command -v fakeroot >/dev/null || die "not root and no fakeroot (Debian's fakeroot): the archives would carry your owner"
	fakeroot=(fakeroot --)
fi

# Every Debian package that the targets and this script need, as the presets list them.
query=packages
[ "$mode" != --untested ] || query=build-packages
missing=""
for package in $(presets $query release); do
	[ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" == installed ] ||
		missing+=" $package"
done
[ -z "$missing" ] || die "missing Debian packages:$missing; bash .ci/deps.sh release installs them"
git rev-parse --verify -q HEAD >/dev/null || die "not a git checkout: the source tarball is made by git archive"
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
	die "the tracked files differ from the commit: a release is made of a commit"

# The steps of the target's workflow, as cmake --workflow runs them, but the package step
# under fakeroot for a normal user, and neither the suite nor a test step when untested.
untested=()
[ "$mode" != --untested ] || untested=(-DBUILD_TESTING=OFF)
workflow() {
	local type name
	while read -r type name; do
		case $type in
		configure) cmake --preset "$name" --fresh "${untested[@]}" ;;
		build) cmake --build --preset "$name" ;;
		test) [ "$mode" == --untested ] || ctest --preset "$name" ;;
		package) "${fakeroot[@]}" cpack --preset "$name" ;;
		*) die "the workflow $1 has a step of the unknown type $type" ;;
		esac || die "the $type step $name of the workflow $1 failed"
	done < <(presets steps "$1")
}

if [ "$mode" == --built ]; then
	for build in "${builds[@]}"; do
		[ -f "build/$build/release.env" ] && (
			. "build/$build/release.env"
			[ "$KELBO_SOURCE_COMMIT" == "$(git rev-parse HEAD)" ]
		) || die "build/$build is not of this commit: run its workflow, cmake --workflow --preset $build"
	done
else
	rm -rf dist
	for build in "${builds[@]}"; do
		workflow "$build"
	done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The facts of the first build; every build must agree with them, and dist/ holds their packages.
. "build/${builds[0]}/release.env"
version=$KELBO_VERSION commit=$KELBO_SOURCE_COMMIT epoch=$KELBO_SOURCE_DATE_EPOCH
for build in "${builds[@]}"; do
	(
		. "build/$build/release.env"
		[ "$KELBO_VERSION $KELBO_SOURCE_COMMIT $KELBO_SOURCE_DATE_EPOCH" == "$version $commit $epoch" ]
	) || die "build/$build/release.env is of another version, commit or time"
	for package in $(. "build/$build/release.env" && echo "$KELBO_PACKAGES"); do
		[ -f "dist/$package" ] || die "dist/$package of build/$build is missing"
	done
done

# The source release, which a build needs no git for (release/source_tarball.sh).
source=kelbo-$version.tar.gz
bash release/source_tarball.sh "$version" "$commit" "dist/$source"
(cd dist && sha256sum "$source" >"$source.sha256")

# Of the packages in the list OWNERS, one a line, and of a header that several architectures'
# packages share, the build architecture's.
one_architecture() {
	local owners native
	owners=$(tr -d ' ' <<<"$1" | tr ',' '\n')
	native=$(grep -v ':' <<<"$owners"; grep ":$(dpkg --print-architecture)\$" <<<"$owners") ||
		native=$owners
	echo "$native"
}

# The Debian packages that own FILE..., one "package[:architecture]" a line: the owners of
# the path given and of the file it leads to (a link such as /usr/bin/as is one package's,
# the program another's); on a merged /usr dpkg may know the real path without /usr.
owners() {
	local -A owner=()
	local file real path line
	local -a paths=()
	for file in "$@"; do
		real=$(realpath -m "$file")
		paths+=("$file" "$real" "${real#/usr}")
	done
	while IFS= read -r line; do
		[[ $line == diversion* ]] && continue
		owner[${line#*: }]=${line%%: /*}
	done < <(dpkg-query -S "${paths[@]}" 2>/dev/null)
	local found
	for file in "$@"; do
		real=$(realpath -m "$file") found=""
		for path in "$file" "$real" "${real#/usr}"; do
			[ -n "${owner[$path]:-}" ] && found+=$(one_architecture "${owner[$path]}")$'\n'
		done
		[ -n "$found" ] || die "no Debian package owns $file, which went into the release"
		echo -n "$found"
	done
}

# Every file that went into the bytes of BUILD: the compiler and the programs it runs, the
# headers that the packaged programs' objects were compiled from (ninja's record of them: not
# those of the tests, which ship nothing), every file that the links read (the linker's own
# record of them, less the build's objects), and the release's own tools with their libraries.
inputs() {
	local build=build/$1 program file record
	(
		. "$build/release.env"
		echo "$KELBO_CXX_COMPILER"
		for program in cc1plus as ld collect2 lto-wrapper; do
			file=$("$KELBO_CXX_COMPILER" -print-prog-name=$program)
			[[ $file == /* ]] || file=$(command -v "$file")
			echo "$file"
		done
		for record in $KELBO_LINK_RECORDS; do
			[ -f "$record" ] || die "no $record: the linker did not write down what it read"
			# Make's form, "program: \" and then a file a line; a relative one is the build's.
			sed -n 's/^  \(.*[^ \\]\) *\\\{0,1\}$/\1/p' "$record" | (cd "$build" && xargs -r realpath -m --)
		done | grep -v "^$root/"
		ninja -C "$build" -t deps | awk '
			/^[^ ]/ { shipped = $0 ~ /^CMakeFiles\/(kelbo|kelbo_static|kelbo_core)\.dir\// }
			shipped && sub(/^    /, "") { print }' | grep -v "^$root/"
		# The tools, and the libraries with which CPack writes and compresses the archives.
		for file in $KELBO_TOOLS; do
			[[ $file == /* ]] || file=$(command -v "$file")
			echo "$file"
			{ ldd "$file" 2>/dev/null || true; } | sed -n 's/.*=> \(\/[^ ]*\(libarchive\|libz\)\.[^ ]*\) .*/\1/p'
		done
	) | LC_ALL=C sort -u
}

# The packages that dpkg-shlibdeps took the .debs' dependencies from, as package:architecture,
# less those that a release build fetched for their symbols, which no package here brought.
shlibs_packages() {
	local deb arch
	for deb in dist/*.deb; do
		arch=$(dpkg-deb -f "$deb" Architecture)
		dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *\([^ ]*\).*/\1/' | sed "s/\$/:$arch/"
	done | grep -v -x -F -f <(fetched_packages | cut -d' ' -f1) || true
}

# The packages whose symbols a release build fetched (release/deb_libraries.sh), one a line:
# package:architecture, version, SHA-256 of the .deb.
fetched_packages() {
	local build
	for build in "${builds[@]}"; do
		(
			. "build/$build/release.env"
			[ -z "$KELBO_DEB_LIBRARIES_RECORD" ] || cat "$KELBO_DEB_LIBRARIES_RECORD"
		)
	done | LC_ALL=C sort -u
}

record=kelbo-$version.buildinfo
# Beside the builds' inputs: git, which wrote the source tarball, and the Perl modules with
# which dpkg-shlibdeps reads the libraries' symbols.
shlibs_module=$(perl -MDpkg::Shlibs -e 'print $INC{"Dpkg/Shlibs.pm"}')
files=()
for build in "${builds[@]}"; do
	listed=$(inputs "$build") || die "cannot tell which files went into $build"
	files+=($listed)
done
packages=$(owners "${files[@]}" "$(command -v git)" "$shlibs_module") || exit 1
packages+=$'\n'$(shlibs_packages)
packages=$(LC_ALL=C sort -u <<<"$packages")
{
	echo "Format: 1.0"
	echo "Source: kelbo"
	echo "Version: $version"
	echo "Source-Commit: $commit"
	echo "Source-Date-Epoch: $epoch"
	echo "Build-Architecture: $(dpkg --print-architecture)"
	echo "Build-Origin: $(. /etc/os-release && echo "$PRETTY_NAME")"
	echo "Checksums-Sha256:"
	(cd dist && for file in $(ls | LC_ALL=C sort); do
		echo " $(sha256sum <"$file" | cut -d' ' -f1) $(stat -c %s "$file") $file"
	done)
	echo "Installed-Build-Depends:"
	dpkg-query -W -f=' ${Package}:${Architecture} (= ${Version}),\n' $packages | sed '$ s/,$//'
	# The checksum of each package's .deb, as the package index gives it.
	echo "Installed-Build-Depends-Sha256:"
	apt-cache show $(dpkg-query -W -f='${Package}:${Architecture}=${Version}\n' $packages) 2>/dev/null |
		awk '/^Package: / { name = $2 } /^Architecture: / { arch = $2 } /^Version: / { version = $2 }
			/^SHA256: / { sub(/^[0-9]+:/, "", version); print " " $2 " " name "_" version "_" arch ".deb" }' |
		LC_ALL=C sort -k2 -u
	# The packages of other releases or architectures whose symbols files gave .debs their
	# dependencies, fetched from the Debian archive: their versions and the checksums of their .debs.
	if [ -n "$(fetched_packages)" ]; then
		echo "Symbols-Packages:"
		fetched_packages | awk '{ print " " $1 " (= " $2 ")," }' | sed '$ s/,$//'
		echo "Symbols-Packages-Sha256:"
		fetched_packages | awk '{ split($1, name, ":"); v = $2; sub(/^[0-9]+:/, "", v)
			print " " $3 " " name[1] "_" v "_" name[2] ".deb" }'
	fi
} >"$work/$record"
mv "$work/$record" "dist/$record"

(cd dist && sha256sum $(ls | grep -v '^SHA256SUMS$' | LC_ALL=C sort) >SHA256SUMS)
echo "release/build.sh: the release of kelbo $version ($commit) is in dist/:"
ls -l dist
