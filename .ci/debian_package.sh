#!/usr/bin/env bash
# The Debian source package (debian/) as Debian's own tools build and check it, in a fresh
# root that .ci/fresh_root.sh --debian made and throws away afterwards: dpkg-buildpackage with
# the suite, in a clone where the README's build ran first, lintian on the .changes,
# autopkgtest on the built package (null server: the root is the testbed), piuparts (install,
# upgrade from the release's own CPack package, remove, purge), blhc on the build log and
# reprotest on the source package. Each tool's line says how long it took; every tool runs
# even when one before it failed, and the script fails at the end naming each that did.
#
# usage: debian_package.sh BASE_TARBALL README_LINE BUILD_LINE, as root, at the top of a clone
# of the tree, on the Debian release that the root is of; BASE_TARBALL is the root as
# debootstrap made it, for piuparts' own roots; README_LINE is a file that holds the README's
# line that builds and runs kelbo, which runs first, so that the clone holds a build as a
# user's clone does; BUILD_LINE is a file that holds CONTRIBUTING.md's line that builds the
# source package with the suite, which runs next, exactly as written, in the same clone.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: debian_package.sh BASE_TARBALL README_LINE BUILD_LINE" >&2; exit 2; }
base=$1 readme_line=$2 build_line=$3
tree=$PWD
[ -f "$base" ] || { echo "FAIL: no base tarball $base"; exit 1; }
[ -f "$readme_line" ] || { echo "FAIL: no README line $readme_line"; exit 1; }
[ -f "$build_line" ] || { echo "FAIL: no build line $build_line"; exit 1; }
suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
mirror=$(awk '$1 == "deb" && $3 == suite { print $2; exit }' suite="$suite" /etc/apt/sources.list)
[ -n "$mirror" ] || { echo "FAIL: no $suite entry in /etc/apt/sources.list"; exit 1; }
out=$(dirname "$tree")
export DEBIAN_FRONTEND=noninteractive
jobs=$(nproc)
failed=()

# Runs a tool's command, marked as the stage's step (.ci/stage.sh), prints a line with its
# time, and records it when it fails.
timed() {
	local name=$1 start=$SECONDS status=0
	shift
	echo "== step: $name ($*)"
	"$@" || status=$?
	echo "== time: $name took $((SECONDS - start)) s$([ "$status" -eq 0 ] || echo ", FAILED with status $status")"
	[ "$status" -eq 0 ] || failed+=("$name")
	return 0
}

# The packages that the build's line leaves to others: the tools' own from the presets, the
# build's from debian/control (again, where the line failed before it had them), the
# release's package build's from the presets.
install_all() {
	bash .ci/deps.sh debian &&
		apt-get -q -o DPkg::Lock::Timeout=600 build-dep -y ./ &&
		bash .ci/deps.sh --build linux-x86_64
}

# The README's build first, in the clone itself: its build/ is what dpkg-source must leave out
# of the source package (debian/source/options), as git does.
readme_build() {
	sh -e "$readme_line" >"$out/readme-build.log" 2>&1 || { tail -30 "$out/readme-build.log"; return 1; }
	tail -1 "$out/readme-build.log"
}
timed readme-build readme_build

# The build with the suite, by CONTRIBUTING.md's line as it stands, next in the same clone: it
# installs what it needs, makes the orig tarball beside the tree and runs dpkg-buildpackage.
# When it fails, once more without the suite, so that the tools after it have a package to
# check (the stage fails all the same).
build() {
	local status=0
	DEB_BUILD_OPTIONS="parallel=$jobs" sh -e "$build_line" >"$out/build.log" 2>&1 || status=$?
	grep -E '^[0-9]+% tests passed|^The following tests FAILED|^[[:space:]]*[0-9]+ - ' "$out/build.log" || true
	# No warnings in any build: the compiler's, as GCC writes them.
	local warned=0
	if grep -E '^[^ ]+:[0-9]+:([0-9]+:)? warning: ' "$out/build.log"; then
		echo "FAIL: the build has the compiler's warnings above"
		warned=1
	fi
	if [ "$status" -ne 0 ]; then
		# Each failed test's output, which CTest prints after its line (CTEST_OUTPUT_ON_FAILURE).
		awk '/Test +#[0-9]+: .*\*\*\*|Test +#[0-9]+: .*(Failed|Timeout|Not Run)/ { on = 1 }
			on && /^ *[0-9]+\/[0-9]+ Test +#/ && !/\*\*\*|Failed|Timeout|Not Run/ { on = 0 }
			on' "$out/build.log"
		tail -30 "$out/build.log"
		echo "== the build with the suite failed; once more with nocheck, for the other tools"
		install_all >>"$out/build-nocheck.log" 2>&1 || { tail -60 "$out/build-nocheck.log"; return 1; }
		bash release/source_tarball.sh --orig >>"$out/build-nocheck.log" 2>&1 || return 1
		DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -us -uc >"$out/build-nocheck.log" 2>&1 ||
			{ tail -60 "$out/build-nocheck.log"; echo "the build with nocheck failed too"; }
	fi
	[ "$warned" -eq 0 ] || return 1
	return "$status"
}
timed dpkg-buildpackage build
timed install install_all >"$out/install.log" 2>&1
tail -1 "$out/install.log"
[ ${#failed[@]} -eq 0 ] || { cat "$out/install.log"; echo "FAIL: the packages could not be installed"; exit 1; }
version=$(dpkg-parsechangelog -S Version)
upstream=${version%-*}

# debian/copyright is release/debian/copyright, which the release's package ships: one text.
cmp debian/copyright release/debian/copyright ||
	{ echo "FAIL: debian/copyright differs from release/debian/copyright"; failed+=(copyright); }

changes=$out/kelbo_${version}_$(dpkg --print-architecture).changes
deb=$out/kelbo_${version}_$(dpkg --print-architecture).deb
[ -f "$changes" ] || { echo "FAIL: no $changes: nothing to check"; exit 1; }
echo "== the Debian package's files:"
dpkg-deb -c "$deb"

# Every tag, and a failure for any error or warning but the one that no ITP bug leaves.
lint() {
	local tags status=0
	# Its status is 1 for an error tag, which the check below judges, and 2 for its own failure.
	tags=$(lintian -I -E --pedantic "$changes" 2>&1) || status=$?
	echo "$tags"
	[ "$status" -le 1 ] || { echo "lintian itself failed, status $status"; return 1; }
	! grep -E '^[EW]: ' <<<"$tags" | grep -v ' initial-upload-closes-no-bugs '
}
timed lintian lint

# The e2e table on the installed /usr/bin/kelbo (debian/tests/control).
timed autopkgtest autopkgtest "$changes" -- null

# The release's own package, from the linux-x86_64 preset's package step in a clone of its
# own (dpkg-source takes what is in the tree into the source package), as the version that
# piuparts upgrades from: a local archive that holds it alone.
# (timed runs it where set -e stops nothing: each step is checked.)
cpack_package() {
	rm -rf /root/cpack /root/cpack-archive && git clone -q "$tree" /root/cpack || return 1
	(cd /root/cpack && cmake --preset linux-x86_64 -DBUILD_TESTING=OFF &&
		cmake --build --preset linux-x86_64 && cpack --preset linux-x86_64) >"$out/cpack.log" 2>&1 ||
		{ tail -40 "$out/cpack.log"; return 1; }
	mkdir /root/cpack-archive && cp /root/cpack/dist/kelbo_"$upstream"_*.deb /root/cpack-archive/ &&
		(cd /root/cpack-archive && dpkg-scanpackages . >Packages) || return 1
	echo "== the release's package's files:"
	dpkg-deb -c /root/cpack-archive/kelbo_"$upstream"_*.deb
}
timed cpack cpack_package
# piuparts installs kelbo from the local archive (the CPack package), upgrades it to the
# Debian package, removes and purges it, and installs and purges the Debian package alone.
# Its log is long: here its verdicts and kelbo's own dpkg lines, all of it when it fails.
upgrade_and_purge() {
	local status=0
	piuparts --basetgz="$base" --distribution="$suite" --mirror="$mirror main" \
		--bindmount=/root/cpack-archive --extra-repo="deb [trusted=yes] file:///root/cpack-archive ./" \
		"$deb" >"$out/piuparts.log" 2>&1 || status=$?
	grep -E 'INFO: (PASS|FAIL|apt-cache)|ERROR|(Unpacking|Setting up|Removing|Purging configuration files for) kelbo' \
		"$out/piuparts.log" || true
	[ "$status" -eq 0 ] || cat "$out/piuparts.log"
	return "$status"
}
timed piuparts upgrade_and_purge

# The build log's compiler and linker lines against dpkg-buildflags'.
timed blhc blhc "$out/build.log"

# Two builds of the source package, the second varied in all that needs no root-only kernel
# feature: not the user (a user of its own), the file order (disorderfs, FUSE) nor the host
# and domain names (a UTS namespace). The suite ran in the first build above; here it would
# only double the time.
rebuild() {
	local status=0
	env DEB_BUILD_OPTIONS="nocheck parallel=$jobs" reprotest --verbosity 1 --no-diffoscope \
		--vary=-user_group,-fileordering,-domain_host "$out/kelbo_$version.dsc" -- null \
		>"$out/reprotest.log" 2>&1 || status=$?
	# What each build varied and fixed, and the verdict.
	grep -E '^(WARNING|ERROR):reprotest|^INFO:reprotest:(build "|No differences)|^Reproduc|^Binary files' \
		"$out/reprotest.log" || true
	[ "$status" -eq 0 ] || tail -60 "$out/reprotest.log"
	return "$status"
}
timed reprotest rebuild

if [ ${#failed[@]} -gt 0 ]; then
	echo "FAIL: the Debian package's checks on $suite: ${failed[*]}"
	exit 1
fi
echo "ok: the Debian package's checks on $suite"
