#!/usr/bin/env bash
# Makes the whole release of the checked-out commit into dist/: each target's workflow
# (CMakePresets.json's targets, which cmake/presets.cmake reads) configures its one build,
# builds the program, its test helpers and the suite, runs the suite, packages the very
# objects it ran on and runs the package checks on the packages; then the source tarball, the
# build record (.buildinfo) and one SHA256SUMS over them all.
# The targets run side by side, as many at a time as release/side_by_side.sh says (or -j
# TARGETS), each with the parallel jobs its presets give and its log in
# build/release/TARGET.log and a line when it starts and when it ends. A target that passed
# for this commit is kept: a failed release, run again, runs only the targets that did not pass.
# The version, the commit, its time and the package names come from the release.env that
# CMake writes into each target's build; the record names the Debian package, version and
# checksum of every tool, header and library that went into the bytes.
#
# usage: build.sh [--untested | --built] [-j TARGETS], in a git checkout whose tracked files are committed.
#   --untested  runs each workflow's steps but its tests, and builds no suite: the packages'
#               bytes, which the suite does not touch, for a second build of a release that
#               is already tested (release/reproducible.sh, which compares the two)
#   --built     runs no step: it collects the release from the builds that each target's
#               workflow left, of this commit (CI runs the workflows as stages of their own)
#   -j TARGETS  the targets at a time, by default release/side_by_side.sh's
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd -P)
cd "$root"

die() { echo "release/build.sh: $*" >&2; exit 1; }
say() { echo "release/build.sh: $*"; }
usage="usage: build.sh [--untested | --built] [-j TARGETS]"
mode="" jobs=$(bash "$root/release/side_by_side.sh")
while (($#)); do
	case $1 in
	--untested | --built) [ -z "$mode" ] || die "$usage"; mode=$1 ;;
	-j) [[ ${2:-} =~ ^[1-9][0-9]*$ ]] || die "$usage"; jobs=$2; shift ;;
	*) die "$usage" ;;
	esac
	shift
done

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
	die "the tracked files differ from the commit: a release is made of a commit; commit the change (a new commit's release runs every target) or undo it"

# What would stop a release late, said before it starts: the package checks install the .deb
# of this machine's architecture into a throwaway root (release/package_check.sh), which needs
# root, a mount namespace and an overlay; without them those checks are skipped, saying so.
if [ -z "$mode" ]; then
	probe=$(mktemp -d)
	mkdir "$probe/upper" "$probe/work" "$probe/root"
	if [ "$(id -u)" -ne 0 ]; then
		say "note: not root, so the package checks that install the .deb in a throwaway root will be skipped; sudo bash release/check.sh TARGET runs them after"
	elif ! error=$(unshare --mount mount -t overlay kelbo-probe \
		-o "lowerdir=/,upperdir=$probe/upper,workdir=$probe/work" "$probe/root" 2>&1); then
		say "note: no overlay in a mount namespace here ($error), so the package checks that install the .deb in a throwaway root will be skipped"
	fi
	rm -rf "$probe"
fi
# A whole tested release's build folders and packages took 2.3 GiB, most of it the wine
# prefixes (doc/measurements.md): 3 GiB leaves room for a newer wine or compiler.
need_kib=$((3 * 1024 * 1024))
mkdir -p build
free_kib=$(df -P -k build | awk 'NR == 2 { print $4 }')
[ -n "$mode" ] || [ "$free_kib" -ge "$need_kib" ] ||
	die "$((free_kib / 1024)) MiB free where build/ is, and a tested release takes about $((need_kib / 1024)) MiB"

# The steps of the target's workflow, as cmake --workflow runs them, but the package step
# under fakeroot for a normal user, and neither the suite nor a test step when untested.
untested=()
[ "$mode" != --untested ] || untested=(-DBUILD_TESTING=OFF)
workflow() {
	local type name
	while read -r type name; do
		echo "$type $name" >"$logs/$1.step"
		case $type in
		configure) cmake --preset "$name" --fresh "${untested[@]}" ;;
		build) cmake --build --preset "$name" ;;
		test) [ "$mode" == --untested ] || ctest --preset "$name" ;;
		package) "${fakeroot[@]}" cpack --preset "$name" ;;
		*) echo "the workflow $1 has a step of the unknown type $type"; false ;;
		esac || { echo "release/build.sh: the $type step $name of the workflow $1 failed"; return 1; }
	done < <(presets steps "$1")
	rm -f "$logs/$1.step"
}

# The mark of a target that passed: the commit and how it was built ("tested" or --untested).
logs=build/release
commit=$(git rev-parse HEAD)
how=${mode:-tested}
passed_mark() { echo "build/$1/release.passed"; }

# A target is kept when it passed for this commit, built the same way, and its packages in
# dist/ are the bytes that its package step wrote (their .sha256 files).
kept() {
	[ "$(cat "$(passed_mark "$1")" 2>/dev/null)" == "$commit $how" ] && [ -f "build/$1/release.env" ] || return 1
	local package
	for package in $(. "build/$1/release.env" && echo "$KELBO_PACKAGES"); do
		(cd dist 2>/dev/null && sha256sum --quiet -c "$package.sha256" >/dev/null 2>&1) || return 1
	done
}

# TIME in seconds, as minutes and seconds.
duration() { printf '%d min %02d s' $(($1 / 60)) $(($1 % 60)); }

if [ "$mode" == --built ]; then
	for build in "${builds[@]}"; do
		[ -f "build/$build/release.env" ] && (
			. "build/$build/release.env"
			[ "$KELBO_SOURCE_COMMIT" == "$(git rev-parse HEAD)" ]
		) || die "build/$build is not of this commit: run its workflow, cmake --workflow --preset $build"
	done
else
	mkdir -p "$logs"
	# The packages of the kept targets stay in dist/, and nothing else.
	keep=() run=()
	for build in "${builds[@]}"; do
		if kept "$build"; then keep+=("$build"); else run+=("$build"); fi
	done
	if ((${#keep[@]})); then
		keep_files=$(for build in "${keep[@]}"; do
			for package in $(. "build/$build/release.env" && echo "$KELBO_PACKAGES"); do
				echo "$package"
				echo "$package.sha256"
			done
		done)
		for file in dist/*; do
			grep -qxF "${file#dist/}" <<<"$keep_files" || rm -rf "$file"
		done
	else
		rm -rf dist
	fi
	say "${#builds[@]} targets, ${#run[@]} to run and ${#keep[@]} kept, at most $jobs at a time; logs in $logs/"
	declare -A number=() started=() of_pid=()
	for index in "${!builds[@]}"; do number[${builds[$index]}]=$((index + 1)); done
	for build in "${keep[@]}"; do
		say "target ${number[$build]} of ${#builds[@]}, $build: kept, it passed for this commit"
	done
	failed=()
	# Waits for one running target, and says how it ended.
	finish() {
		local pid status=0 build seconds
		wait -n -p pid "${!of_pid[@]}" || status=$?
		build=${of_pid[$pid]}
		unset "of_pid[$pid]"
		seconds=$((SECONDS - started[$build]))
		if [ "$status" -eq 0 ]; then
			echo "$commit $how" >"$(passed_mark "$build")"
			say "target ${number[$build]} of ${#builds[@]}, $build: passed in $(duration "$seconds")"
		else
			failed+=("$build")
			say "target ${number[$build]} of ${#builds[@]}, $build: FAILED in $(duration "$seconds"), at its step $(cat "$logs/$build.step" 2>/dev/null || echo "?"); log: $logs/$build.log"
		fi
	}
	for build in "${run[@]}"; do
		while ((${#of_pid[@]} >= jobs)); do finish; done
		rm -f "$(passed_mark "$build")"
		started[$build]=$SECONDS
		say "target ${number[$build]} of ${#builds[@]}, $build: started"
		(workflow "$build") >"$logs/$build.log" 2>&1 </dev/null &
		of_pid[$!]=$build
	done
	while ((${#of_pid[@]})); do finish; done
	if ((${#failed[@]})); then
		echo
		say "the release FAILED: ${#failed[@]} of ${#builds[@]} targets (${failed[*]}); dist/ is not a release"
		for build in "${builds[@]}"; do
			[[ " ${failed[*]} " == *" $build "* ]] || continue
			bash release/failure_summary.sh "$build" "build/$build" "$logs/$build.log" \
				"$(cat "$logs/$build.step" 2>/dev/null || echo "unknown step")"
		done
		passed=$((${#builds[@]} - ${#failed[@]}))
		kept_too="it runs ${failed[*]} again"
		((passed == 0)) || kept_too="it keeps what passed ($passed of ${#builds[@]} targets) and runs only ${failed[*]} again"
		echo "To go on: where the mend is outside the tree (a package installed, room made, a test that failed by chance), run bash release/build.sh again on this commit: $kept_too. A mend to a tracked file must be committed, and a new commit's release runs every target."
		exit 1
	fi
fi

say "collecting the release: the source tarball, the build record and SHA256SUMS"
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

# What the collection writes is written anew: a release collected again (--built twice, or
# a failed release gone on) must not count the last collection's files among its own.
source=kelbo-$version.tar.gz record=kelbo-$version.buildinfo
rm -f "dist/$source" "dist/$source.sha256" "dist/$record" dist/SHA256SUMS

# The source release, which a build needs no git for (release/source_tarball.sh).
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
